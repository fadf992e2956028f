// Data files as the program reads them, each against an anchor timed in the same
// iteration:
//
//   data_files/wav_16M       a 16-bit mono WAV of 16,777,216 samples read as a data
//                            block (ReadSoundFile keeps the first 524,288 samples),
//                            against libsndfile opening the file and reading the
//                            same frames as 16-bit samples into a new buffer (as
//                            the block is one)
//   data_files/csv_1M_rows   the numbers of the second column of a CSV text of
//                            1,048,576 rows (ParseCsv keeps the first 524,288 and
//                            checks the rest), against a plain strtod pass over the
//                            same text that reads both numbers of every row
//
// Counters (medians over the iterations):
//   ms          the program's read, milliseconds
//   anchor_ms   the anchor's
//   x_anchor    program time / anchor time of the same iteration (lower is better)

#include "app/files/csv_numbers.h"
#include "app/files/sound_file.h"
#include "bench/summary_reporter.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// A folder of the run's own, removed at the end.
class Folder {
public:
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "data-files-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::filesystem::path Path() const { return path_; }

private:
    std::filesystem::path path_;
};

constexpr sf_count_t kWavFrames = sf_count_t{1} << 24;

bool WriteWav(const std::string& path) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    std::vector<short> chunk(65536);
    bool ok = true;
    for (sf_count_t at = 0; at < kWavFrames && ok; at += static_cast<sf_count_t>(chunk.size())) {
        for (size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<short>(std::lround(
                30000 * std::sin(static_cast<double>(at + static_cast<sf_count_t>(i)) * 0.001)));
        ok = sf_writef_short(file, chunk.data(), static_cast<sf_count_t>(chunk.size())) ==
             static_cast<sf_count_t>(chunk.size());
    }
    return sf_close(file) == 0 && ok;
}

// libsndfile alone: open, read the frames the program keeps as 16-bit samples into
// a new buffer, close.
int64_t LibsndfileRead(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return -1;
    std::vector<short> frames(static_cast<size_t>(kMaxDataSamples));
    const sf_count_t got =
        sf_readf_short(file, frames.data(), static_cast<sf_count_t>(frames.size()));
    benchmark::DoNotOptimize(frames.data());
    sf_close(file);
    return got;
}

void Wav16M(benchmark::State& state) {
    const Folder folder;
    const std::string path = (folder.Path() / "long.wav").string();
    if (!WriteWav(path)) {
        state.SkipWithError("the WAV file was not written");
        return;
    }
    // Once each, so that both find the file in the page cache.
    if (LibsndfileRead(path) != kMaxDataSamples ||
        ReadSoundFile(path, 1).words.size() != static_cast<size_t>(kMaxDataSamples)) {
        state.SkipWithError("the WAV file was not read");
        return;
    }
    std::vector<double> ratios;
    std::vector<double> programMs;
    std::vector<double> anchorMs;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(LibsndfileRead(path));
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        const SoundRead read = ReadSoundFile(path, 1);
        benchmark::DoNotOptimize(read.words.data());
        const auto t2 = Clock::now();
        if (!read.Read() || read.words.size() != static_cast<size_t>(kMaxDataSamples)) {
            state.SkipWithError("the program did not read the file");
            return;
        }
        ratios.push_back(Seconds(t1, t2) / Seconds(t0, t1));
        programMs.push_back(Seconds(t1, t2) * 1e3);
        anchorMs.push_back(Seconds(t0, t1) * 1e3);
        state.SetIterationTime(Seconds(t1, t2));
    }
    state.counters["ms"] = Median(programMs);
    state.counters["anchor_ms"] = Median(anchorMs);
    state.counters["x_anchor"] = Median(ratios);
}

constexpr int kCsvRows = 1 << 20;

// A header and rows of a time and a level, as a scope or a script writes them.
std::string CsvText() {
    std::string text = "time,volts\n";
    char row[64];
    for (int i = 0; i < kCsvRows; ++i) {
        std::snprintf(row, sizeof row, "%.9g,%.6f\n", i * 1e-6, 4.5 * std::sin(i * 0.0123));
        text += row;
    }
    return text;
}

// strtod over every number of every row, the way a plain reader of this file would.
double StrtodPass(const std::string& text, int64_t& numbers) {
    const char* at = text.c_str();
    const char* const end = at + text.size();
    double sum = 0;
    numbers = 0;
    at = static_cast<const char*>(std::memchr(at, '\n', text.size())) + 1; // the header
    while (at < end) {
        char* stop = nullptr;
        sum += std::strtod(at, &stop); // the time
        at = stop + 1;                 // the comma
        sum += std::strtod(at, &stop); // the level
        at = stop + 1;                 // the line feed
        numbers += 2;
    }
    return sum;
}

void Csv1MRows(benchmark::State& state) {
    const std::string text = CsvText();
    int64_t numbers = 0;
    StrtodPass(text, numbers);
    const CsvRead first = ParseCsv(text, 2, static_cast<size_t>(kMaxDataSamples));
    if (numbers != 2 * int64_t{kCsvRows} || first.problem != CsvProblem::None ||
        first.rows != kCsvRows || first.values.size() != static_cast<size_t>(kMaxDataSamples)) {
        state.SkipWithError("the CSV text was not read whole");
        return;
    }
    std::vector<double> ratios;
    std::vector<double> programMs;
    std::vector<double> anchorMs;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(StrtodPass(text, numbers));
        const auto t1 = Clock::now();
        const CsvRead read = ParseCsv(text, 2, static_cast<size_t>(kMaxDataSamples));
        benchmark::DoNotOptimize(read.values.data());
        const auto t2 = Clock::now();
        ratios.push_back(Seconds(t1, t2) / Seconds(t0, t1));
        programMs.push_back(Seconds(t1, t2) * 1e3);
        anchorMs.push_back(Seconds(t0, t1) * 1e3);
        state.SetIterationTime(Seconds(t1, t2));
    }
    state.counters["ms"] = Median(programMs);
    state.counters["anchor_ms"] = Median(anchorMs);
    state.counters["x_anchor"] = Median(ratios);
}

} // namespace

int main(int argc, char** argv) {
    bench::RegisterTimed("data_files/wav_16M", Wav16M, 30);
    bench::RegisterTimed("data_files/csv_1M_rows", Csv1MRows, 10);
    bench::SummaryReporter reporter(
        "Data files against their anchors: libsndfile's own read, a plain strtod pass",
        {{"ms", "ms", 2}, {"anchor_ms", "anchor ms", 2}, {"x_anchor", "x anchor", 2}},
        {{"WAV of 16M samples (524,288 kept), time over libsndfile reading the same frames",
          "data_files/wav_16M", "x_anchor", 1.5, true},
         {"CSV of 1M rows, time over a plain strtod pass of the same text",
          "data_files/csv_1M_rows", "x_anchor", 1, true}});
    return bench::RunAll(argc, argv, reporter, "data_files_bench");
}
