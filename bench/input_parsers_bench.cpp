// The two parsers of outside text that run at every start-up, on the largest inputs
// they accept: the settings reader (a file just under 131,072 bytes, loaded with
// every key the program reads) and the component registry parser (up to the 4 MiB
// the reader accepts). Each case is timed against one plain pass over the same
// bytes in the same iteration, so a parser whose time grows faster than its input
// shows as a ratio that grows with the input.
//
// Counters (medians over the iterations):
//   ms       one load or parse, milliseconds (target: well under 100 for every case)
//   MB_s     megabytes of input per second
//   x_pass   parse time / plain pass time (the settings text's normalisation, or a
//            split of the registry text into lines)

#include "app/params/config_reader.h"
#include "app/params/config_text.h"
#include "app/params/settings.h"
#include "bench/summary_reporter.h"
#include "component/registry_text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Settings files of at most 131,071 bytes.
constexpr std::size_t kSettingsBytes = params::ConfigReader::MaxFileSize - 1;
const params::WindowGeometry kFrame{0, 0, 348, 265};

std::string CommentSettings(std::size_t commentBytes) {
    std::string text = ";" + std::string(commentBytes, ' ') + "\n";
    text += "Language = \"English\"\nDeviceName = \"KORD77PCI\"\nAmplitude = 2.5\n";
    return text;
}

std::string BlankSettings() {
    std::string text(kSettingsBytes - 64, ' ');
    text += "\nDeviceName = \"KORD77PCI\"\n";
    return text;
}

// Many short lines, none of them a key the program reads until the last ones.
std::string ManyLineSettings() {
    std::string text;
    for (int i = 0; text.size() < kSettingsBytes - 200; ++i) {
        text += "Filler" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    }
    text += "Language = \"English\"\nAmplitude = 2.5\n";
    return text;
}

// `keys` keys, or (with a limit) as many as fit below `limit` bytes.
std::string RegistryKeys(int keys, std::size_t limit = 0) {
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    for (int i = 0; limit != 0 ? text.size() < limit - 200 : i < keys; ++i) {
        const std::string n = std::to_string(i);
        text += "[SOFTWARE\\Quorvel LTD\\Drivers\\1.0\\Filler" + n +
                "]\n\"path\"=\"/opt/filler/lib" + n + ".so\"\n\"UIName\"=\"IADCDevice\"\n\n";
    }
    return text;
}

std::string RegistryValues(int values) {
    std::string text = "[SOFTWARE\\Quorvel LTD\\Base library\\1.0\\UndulaN]\n";
    for (int i = 0; i < values; ++i) {
        text += "\"value" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\n";
    }
    return text;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Times `parse` and `pass` on the same input in every iteration.
void Measure(benchmark::State& state, const std::string& input,
             const std::function<void(std::string_view)>& parse,
             const std::function<void(std::string_view)>& pass) {
    std::vector<double> parseTimes;
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto begin = Clock::now();
        pass(input);
        const auto middle = Clock::now();
        parse(input);
        const auto end = Clock::now();
        const double passTime = std::chrono::duration<double>(middle - begin).count();
        const double parseTime = std::chrono::duration<double>(end - middle).count();
        parseTimes.push_back(parseTime);
        ratios.push_back(passTime > 0 ? parseTime / passTime : 0);
        state.SetIterationTime(parseTime);
    }
    const double median = Median(parseTimes);
    state.counters["ms"] = median * 1e3;
    state.counters["MB_s"] = median > 0 ? static_cast<double>(input.size()) / median / 1e6 : 0;
    state.counters["x_pass"] = Median(ratios);
    state.counters["bytes"] = static_cast<double>(input.size());
}

void LoadSettings(std::string_view text) {
    params::ConfigReader reader;
    reader.OpenBytes(text);
    params::Settings settings = params::DefaultSettings(kFrame);
    params::LoadSettings(settings, reader, kFrame);
    benchmark::DoNotOptimize(settings.amplitude);
}

void NormaliseOnly(std::string_view text) {
    std::string normalised = params::NormaliseConfigText(text);
    benchmark::DoNotOptimize(normalised.data());
}

void ParseRegistry(std::string_view text) {
    quorvel::RegistryParse parse = quorvel::ParseRegistry(text);
    benchmark::DoNotOptimize(parse.document.keys.data());
}

void SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    benchmark::DoNotOptimize(lines.data());
}

void Register(const std::string& name, std::string input, void (*parse)(std::string_view),
              void (*pass)(std::string_view)) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [input = std::move(input), parse, pass](benchmark::State& state) {
                                     Measure(state, input, parse, pass);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
}

} // namespace

int main(int argc, char** argv) {
    Register(
        "settings/written_file",
        [] {
            // The file the program writes: about 4 KiB.
            std::string text;
            for (int i = 0; i < 50; ++i) {
                text += "Key" + std::to_string(i) + std::string(14, ' ') + " = " +
                        std::to_string(i) + std::string(58, ' ') + "//\r\n";
            }
            return text;
        }(),
        LoadSettings, NormaliseOnly);
    Register("settings/comment_64KiB", CommentSettings(65536), LoadSettings, NormaliseOnly);
    Register("settings/comment_128KiB", CommentSettings(kSettingsBytes - 100), LoadSettings,
             NormaliseOnly);
    Register("settings/blanks_128KiB", BlankSettings(), LoadSettings, NormaliseOnly);
    Register("settings/lines_128KiB", ManyLineSettings(), LoadSettings, NormaliseOnly);
    Register("registry/keys_6", RegistryKeys(6), ParseRegistry, SplitLines);
    Register("registry/keys_20000", RegistryKeys(20000), ParseRegistry, SplitLines);
    Register("registry/keys_50000", RegistryKeys(50000), ParseRegistry, SplitLines);
    Register("registry/keys_4MiB", RegistryKeys(0, 4 * 1024 * 1024), ParseRegistry, SplitLines);
    Register("registry/values_50000", RegistryValues(50000), ParseRegistry, SplitLines);

    bench::SummaryReporter reporter(
        "Settings reader and registry parser on their largest inputs, against one plain pass",
        {{"bytes", "bytes", 0}, {"ms", "ms", 2}, {"MB_s", "MB/s", 1}, {"x_pass", "x pass", 1}});
    return bench::RunAll(argc, argv, reporter, "input_parsers_bench");
}
