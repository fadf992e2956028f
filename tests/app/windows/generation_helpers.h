#pragma once
// Helpers of the window tests of generation: the realised values read from the
// labels, the Start/Stop button, data files loaded through File / Load, what the
// board plays.

#include "app/board/generation_control.h"
#include "app/board/generation_host.h"
#include "app/params/file_conversion.h"
#include "app/params/signal_types.h"
#include "app/windows/Fileconfig.h"
#include "app/windows/generation_panel.h"
#include "app/windows/window_pictures.h"
#include "tests/app/windows/program_run.h"
#include "ui_Fileconfig.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace windowtest {

// Timeouts of the waits below, milliseconds: generous, since a start on a board of
// 16M samples takes seconds under the sanitizers on a busy machine; a state reached
// sooner ends the wait at once.
inline constexpr int kWaitMs = 60000;

// The number of a realised-value label: "12.3456 kHz" with unit "Hz" is 12345.6.
inline double LabelValue(const QString& text, const QString& unit) {
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 2 || !parts[1].endsWith(unit)) {
        return std::nan("");
    }
    const QString prefix = parts[1].left(parts[1].size() - unit.size());
    double scale = 1;
    if (prefix == QStringLiteral("n")) {
        scale = 1e-9;
    } else if (prefix == QStringLiteral("µ")) {
        scale = 1e-6;
    } else if (prefix == QStringLiteral("m")) {
        scale = 1e-3;
    } else if (prefix == QStringLiteral("k")) {
        scale = 1e3;
    } else if (prefix == QStringLiteral("M")) {
        scale = 1e6;
    } else if (prefix == QStringLiteral("G")) {
        scale = 1e9;
    } else if (!prefix.isEmpty()) {
        return std::nan("");
    }
    bool ok = false;
    const double number = parts[0].toDouble(&ok);
    return ok ? number * scale : std::nan("");
}

// Whether `button` shows the picture `path`.
inline bool ShowsPicture(const QAbstractButton* button, const QString& path) {
    const QImage picture = QPixmap(path).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage shown =
        button->icon().pixmap(picture.size()).toImage().convertToFormat(QImage::Format_ARGB32);
    return !picture.isNull() && shown == picture;
}

// Periods in a cyclic record: upward crossings of the middle level.
inline int CountPeriods(const std::vector<int16_t>& codes, int lowest, int highest) {
    const double middle = (lowest + highest) / 2.0;
    int periods = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        const double next = codes[(i + 1) % codes.size()];
        periods += codes[i] < middle && next >= middle ? 1 : 0;
    }
    return periods;
}

inline std::vector<int32_t> LoadCounts(const Run& run) {
    std::vector<int32_t> counts;
    for (const auto& entry : run.env.Calls("LoadSamples")) {
        counts.push_back(std::stoi(entry.Arg("count")));
    }
    return counts;
}

// Control calls of one code in the journal.
inline size_t ControlCalls(const Run& run, int32_t code) {
    const auto calls = run.env.Calls("Control");
    return static_cast<size_t>(std::count_if(
        calls.begin(), calls.end(), [code](const auto& entry) { return entry.Code() == code; }));
}

// Whether the board plays now (as the driver says).
inline bool BoardPlays(Run& run) {
    int32_t playing = 0;
    IADCDevice* device = run.Main().Core().Board().Driver();
    return device != nullptr && device->Control(ctl::Playing, &playing) == 1 && playing != 0;
}

// A little-endian 16-bit data file of `count` words: a ramp over the whole range.
inline std::vector<uint8_t> RampFile(size_t count) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        const auto word = static_cast<uint16_t>((i * 37) % 65536);
        bytes.push_back(static_cast<uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return bytes;
}

inline ParameterModel& Model(Run& run) {
    return *run.Main().Core().Model();
}

// The operator's choice of a synthesised signal, as the entry would make it.
inline void ChooseSignal(Run& run, int type, double frequency, double amplitude, double offset,
                         int polarity) {
    ParameterModel& model = Model(run);
    model.SelectType(type);
    run.Main().SelectSignalType(type);
    model.SetPolarity(polarity);
    model.SetAdditional(kind::Offset, offset);
    model.SetFrequency(frequency);
    model.SetAmplitude(amplitude);
}

// Writes a data file of `words` ramp samples into the run's folder.
inline std::string WriteDataFile(Run& run, size_t words) {
    const std::filesystem::path path = run.env.Folder() / "samples.dat";
    const std::vector<uint8_t> bytes = RampFile(words);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// File / Load of a data file of `words` samples, accepted in the file settings
// window, then the block and sample clock chosen. The boxes of the load are
// forgotten. False when the load did not go as the operator sees it.
inline bool LoadDataFile(Run& run, size_t words, int32_t blockStart, int32_t blockSize,
                         double sampleClock) {
    run.dialogs.ScriptOpenFile(WriteDataFile(run, words));
    run.Form().N6->trigger();
    TForm7* fileSettings = run.windows->FileSettings();
    if (!fileSettings->isVisible() || run.Main().isVisible()) {
        return false;
    }
    QTest::mouseClick(fileSettings->Form().Agree, Qt::LeftButton);
    if (fileSettings->isVisible() || !run.Main().isVisible() || run.Shown().size() != 1 ||
        run.Main().FileData().size() != words * 2) {
        return false;
    }
    run.dialogs.Reset();
    ParameterModel& model = Model(run);
    model.SetSampleClock(sampleClock);
    model.SetFileAmplitude(4.0);
    model.SetBlockSize(blockSize);
    model.SetBlockStart(blockStart);
    model.SetBlockSize(blockSize);
    const SignalParameters& p = model.Params();
    return p.fileLoaded && p.type == signal_type::File && p.blockStart == blockStart &&
           p.blockSize == blockSize;
}

inline std::vector<int16_t> ConvertedBlock(Run& run) {
    const SignalParameters& p = Model(run).Params();
    return ConvertFileBlock(
        run.Main().FileData(), p.blockStart, p.blockSize,
        FileConversionOf(Model(run), FileLayoutOf(run.Main().Core().Settings())), false);
}

// Clicks Start/Stop and waits until a start it made has ended on the transfer
// thread (the button says "Starting..." meanwhile); false when it did not in time.
inline bool ClickStart(Run& run) {
    QTest::mouseClick(run.Form().StartButton, Qt::LeftButton);
    const GenerationControl* generation = run.Main().Generation();
    return generation != nullptr &&
           QTest::qWaitFor([generation] { return !generation->StartUnderWay(); }, kWaitMs);
}

inline bool ShowsStart(Run& run) {
    return run.Form().StartButton->text() == QStringLiteral("Start") &&
           ShowsPicture(run.Form().StartButton, pictures::kStart);
}

inline bool ShowsStop(Run& run) {
    return run.Form().StartButton->text() == QStringLiteral("Stop") &&
           ShowsPicture(run.Form().StartButton, pictures::kStop);
}

} // namespace windowtest
