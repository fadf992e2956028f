/*
 * Reads and writes the program's settings file, one keyed value per line. ReadSettings reads each
 * key through KeyReader, which gives the caller's "absent" value for a missing or unreadable key.
 * It then repairs out-of-range values key by key, or hands whole groups to CheckedSweepBurst,
 * CheckedWaveShape and CheckedModulation. LoadSettings wraps ReadSettings, skipping a reader
 * without data and turning an exception into -6. SaveSettings writes every key through one
 * ConfigWriter in a fixed order and fails if Create or Close fails. The Program variants find the
 * file through ProgramFilePath, and the argument-free ones build their location context from the
 * running program's folder.
 */
#include "app/params/settings.h"

#include "app/params/config_writer.h"
#include "app/params/program_files.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

namespace params {

namespace {

constexpr std::size_t KeyWidth = 17;
constexpr int ValueWidth = 60;
constexpr std::string_view Comment = "//";
constexpr int ListValuesPerLine = 4;
// Byte limits passed to GetString for the language and the device name.
constexpr std::size_t LanguageBufferSize = 150;
constexpr std::size_t DeviceNameBufferSize = 30;
// A list value takes at least two bytes of the file (digit and blank), so no
// readable file holds more values than this.
constexpr std::size_t MaxListValues = ConfigReader::MaxFileSize / 2;

// The device name whose BaseNumber is kept one higher in the file than in Settings; it is also the
// absent DeviceName.
constexpr std::string_view UsbDriver = "KORD77USB";

// Reads one key; a missing or unreadable value gives `absent`.
class KeyReader {
public:
    // Holds a reference, so the ConfigReader must outlive this object; here both live only inside
    // ReadSettings.
    explicit KeyReader(const ConfigReader& reader) : reader_(reader) {}

    // Only a GetInt result of exactly 1 takes the read value; any other result gives `absent`.
    int Int(std::string_view key, int absent) const {
        int value = absent;
        return reader_.GetInt(key, value) == 1 ? value : absent;
    }
    // Flag is true for any nonzero value, so -1 reads true; PositiveFlag needs a value above 0, so
    // -1 reads false.
    bool Flag(std::string_view key, int absent) const { return Int(key, absent) != 0; }
    bool PositiveFlag(std::string_view key, int absent) const { return Int(key, absent) > 0; }
    double Double(std::string_view key, double absent) const {
        double value = absent;
        return reader_.GetDouble(key, value) == 1 ? value : absent;
    }
    // `size` bounds the text GetString reads; any result other than 1 gives `absent` as a string.
    std::string Text(std::string_view key, std::size_t size, std::string_view absent) const {
        std::string value;
        return reader_.GetString(key, value, size) == 1 ? value : std::string(absent);
    }

private:
    const ConfigReader& reader_;
};

// Lengths must match, and only ASCII a to z fold to upper case: "english" matches "ENGLISH", other
// bytes compare as they are.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto upper = [](char c) {
            return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        };
        return upper(x) == upper(y);
    });
}

// Any value other than 0, 1, 3 or 100 becomes 3: 2 gives 3, -1 gives 3.
int CheckQuality(int value) {
    return (value == 0 || value == 1 || value == 3 || value == 100) ? value : 3;
}

// The order matters: MaxVolts is read before Amplitude because Amplitude is capped by it, and
// Main_X/Main_Y before the View keys because the preview's absent place is derived from them.
void ReadSettings(Settings& s, const ConfigReader& reader, const WindowGeometry& mainWindow) {
    const KeyReader read(reader);

    // Unquoted text reads as upper case, so the language names compare without case.
    std::string language = read.Text("Language", LanguageBufferSize, "STANDARD");
    // An empty value counts as "STANDARD"; a name that matches neither language leaves `english`
    // as the caller set it.
    if (language.empty()) {
        language = "STANDARD";
    }
    if (EqualsIgnoringCase(language, "English")) {
        s.english = true;
    } else if (EqualsIgnoringCase(language, "STANDARD")) {
        s.english = false;
    }

    s.deviceName = read.Text("DeviceName", DeviceNameBufferSize, UsbDriver);

    s.baseNumber = read.Int("BaseNumber", 0);
    // With the USB driver a stored 1 becomes index 0, and a stored 0 stays 0; any negative result
    // is raised to 0 just below.
    if (s.deviceName == UsbDriver && s.baseNumber > 0) {
        --s.baseNumber; // stored 1-based for the USB driver
    }
    s.baseNumber = std::max(s.baseNumber, 0);

    s.dacStartMode = read.Int("DACStartMode", 0);
    if (s.dacStartMode != 0 && s.dacStartMode != 4) {
        s.dacStartMode = 0;
    }
    s.dacUseExt = read.Int("DACUseExt", 0);

    // Each limit is only held inside ±10 V; nothing here keeps MinVolts below MaxVolts.
    s.minVolts = std::max(read.Double("MinVolts", -10.0), -10.0);
    s.maxVolts = std::min(read.Double("MaxVolts", 10.0), 10.0);
    s.rLoad = read.Double("RLoad", 50.0);
    // Either a number at or above kOpenLoadOhms or the text "INF" gives infinity.
    if (s.rLoad >= kOpenLoadOhms || read.Text("RLoad", LanguageBufferSize, "") == "INF") {
        s.rLoad = std::numeric_limits<double>::infinity(); // "INF": as an earlier version wrote it
    }
    // The negated test also catches NaN: a zero, negative or NaN load becomes 50.
    if (!(s.rLoad > 0.0)) {
        s.rLoad = 50.0; // the full-scale voltage divides by RLoad + 50
    }

    s.autoStart = read.Flag("AutoStart", 0);
    s.information = read.Flag("Information", 0);
    s.filterActive = read.Flag("FilterActive", 0);

    // A type that IsSignalType rejects falls back to 0.
    s.signalType = read.Int("SignalType", 0);
    if (!IsSignalType(s.signalType)) {
        s.signalType = 0;
    }

    s.amplitude = read.Double("Amplitude", 0.0);
    // Amplitude ends inside [0, maxVolts]; if maxVolts were below 0 the second test wins: maxVolts
    // -5 and amplitude 3 give -5, then 0.
    if (s.amplitude > s.maxVolts) {
        s.amplitude = s.maxVolts;
    }
    if (s.amplitude < 0.0) {
        s.amplitude = 0.0;
    }
    // Clamped to the nearest edge: Frequency 2e7 gives 1e7, 0 gives 0.025.
    s.frequency = std::clamp(read.Double("Frequency", 0.025), 0.025, 1e7);
    s.frequencyD = std::clamp(read.Double("FrequencyD", 6103.515625), 6103.515625, 1e8);
    s.duration = std::clamp(read.Double("Duration", 0.0), 0.0, 40.0);
    s.offset = read.Double("Offset", 0.0);
    // Unlike the clamps above, an offset outside ±20 V resets to 0: 25 gives 0, not 20.
    if (s.offset < -20.0 || s.offset > 20.0) {
        s.offset = 0.0;
    }

    s.blockStart = read.Int("BlockStart", 0);
    // A negative BlockStart becomes 0 and a negative BlockSize becomes 2; zero is kept for both.
    if (s.blockStart < 0) {
        s.blockStart = 0;
    }
    s.blockSize = read.Int("BlockSize", 2);
    if (s.blockSize < 0) {
        s.blockSize = 2;
    }

    s.playLoop = read.Flag("PlayLoop", 0);
    // Clamped, not reset: 5 gives 2, -1 gives 0.
    s.polarity = std::clamp(read.Int("Polarity", 2), 0, 2);
    s.impulseOptimize = read.Int("ImpulseOptimize", 1);
    // Values outside 0 to 3 reset to 1 rather than to the nearest edge.
    if (s.impulseOptimize < 0 || s.impulseOptimize > 3) {
        s.impulseOptimize = 1;
    }
    s.sinQuality = CheckQuality(read.Int("SinQuality", 3));
    s.impulseQuality = CheckQuality(read.Int("ImpulseQuality", 3));
    s.meandrQuality = CheckQuality(read.Int("MeandrQuality", 3));
    s.triangleQuality = CheckQuality(read.Int("TriangleQuality", 3));
    s.sawQuality = CheckQuality(read.Int("SawQuality", 3));

    s.nullBits = read.PositiveFlag("NullBits", 0);
    s.data16 = read.PositiveFlag("Data16", 1);
    s.nonSigned = read.PositiveFlag("NonSigned", 0);
    s.debugInformation = read.Flag("DebugInformation", 0);
    s.autoView = read.Flag("AutoView", 1);

    // Window positions are taken as read, without any range check.
    s.mainWindow = {read.Int("Main_X", 0), read.Int("Main_Y", 0)};
    s.keyboard = {read.Int("Keyboard_X", 0), read.Int("Keyboard_Y", 0)};
    s.options = {read.Int("Options_X", 0), read.Int("Options_Y", 0)};
    s.additional = {read.Int("Additional_X", 0), read.Int("Additional_Y", 0)};
    s.save = {read.Int("Save_X", 0), read.Int("Save_Y", 0)};

    // The main window's position has just been applied, so the preview's absent
    // place is right of the main window where it now stands.
    const long long rightOfMain =
        static_cast<long long>(s.mainWindow.x) + static_cast<long long>(mainWindow.width);
    // The sum is done in long long so a large Main_X plus the width cannot overflow int: X =
    // INT_MAX - 10 with width 100 gives INT_MAX.
    const int absentViewX = static_cast<int>(std::clamp<long long>(rightOfMain, INT_MIN, INT_MAX));
    s.view.left = read.Int("View_X", absentViewX);
    // The other absent View values come from the saved main window's Y and the passed frame's
    // width and height.
    s.view.top = read.Int("View_Y", s.mainWindow.y);
    s.view.width = read.Int("View_DX", mainWindow.width);
    s.view.height = read.Int("View_DY", mainWindow.height);

    // Newer keys: a file without them keeps the defaults.
    s.remoteControl = read.Flag("RemoteControl", 0);
    const int port = read.Int("RemotePort", kDefaultRemotePort);
    // An out-of-range port falls back to the default rather than clamping; 0 is kept, which the
    // header reads as any free port.
    s.remotePort = port >= 0 && port <= 65535 ? port : kDefaultRemotePort;
    s.remoteAllow = read.Text("RemoteAllow", kMaxRemoteText, "");
    s.remoteFolder = read.Text("RemoteFolder", kMaxRemoteText, "");
    const int idle = read.Int("RemoteIdleLimit", kDefaultRemoteIdleLimit);
    // Both idle times accept 0 to kMaxRemoteSeconds; anything else restores its default.
    s.remoteIdleLimit = idle >= 0 && idle <= kMaxRemoteSeconds ? idle : kDefaultRemoteIdleLimit;
    const int grace = read.Int("RemoteIdleGrace", kDefaultRemoteIdleGrace);
    s.remoteIdleGrace = grace >= 0 && grace <= kMaxRemoteSeconds ? grace : kDefaultRemoteIdleGrace;
    // The sweep keys are only gathered here with the defaults as absent values; CheckedSweepBurst
    // decides the final values as a whole, as CheckedWaveShape and CheckedModulation do below.
    const SweepBurst sweepDefaults;
    SweepBurst sweep;
    sweep.mode = read.Int("SweepBurstMode", sweepDefaults.mode);
    sweep.stopFrequency = read.Double("SweepStop", sweepDefaults.stopFrequency);
    sweep.sweepTime = read.Double("SweepTime", sweepDefaults.sweepTime);
    sweep.spacing = read.Int("SweepSpacing", sweepDefaults.spacing);
    sweep.cycles = read.Int("BurstCycles", sweepDefaults.cycles);
    sweep.burstPeriod = read.Double("BurstPeriod", sweepDefaults.burstPeriod);
    s.sweepBurst = CheckedSweepBurst(sweep);
    const WaveShape shapeDefaults;
    WaveShape entered;
    entered.rampSymmetry = read.Double("RampSymmetry", shapeDefaults.rampSymmetry);
    entered.dutyCycle = read.Double("DutyCycle", shapeDefaults.dutyCycle);
    entered.leadingEdge = read.Double("LeadingEdge", shapeDefaults.leadingEdge);
    entered.trailingEdge = read.Double("TrailingEdge", shapeDefaults.trailingEdge);
    entered.startPhase = read.Double("StartPhase", shapeDefaults.startPhase);
    entered.prbsOrder = read.Int("PrbsOrder", shapeDefaults.prbsOrder);
    s.shape = CheckedWaveShape(entered);
    const Modulation modulationDefaults;
    Modulation modulation;
    // Builds one modulating source from a shape key and a frequency key, each falling back to the
    // matching field of `defaults`.
    const auto source = [&read](const char* shape, const char* frequency,
                                const ModulatingSource& defaults) {
        return ModulatingSource{read.Int(shape, defaults.shape),
                                read.Double(frequency, defaults.frequency)};
    };
    modulation.mode = read.Int("ModulationMode", modulationDefaults.mode);
    modulation.am = source("AmShape", "AmFrequency", modulationDefaults.am);
    modulation.amDepth = read.Double("AmDepth", modulationDefaults.amDepth);
    // Only exactly 1 selects DSSC; 2 or -1 read false, unlike Flag.
    modulation.amSuppressed = read.Int("AmDssc", 0) == 1;
    modulation.fm = source("FmShape", "FmFrequency", modulationDefaults.fm);
    modulation.fmDeviation = read.Double("FmDeviation", modulationDefaults.fmDeviation);
    modulation.pm = source("PmShape", "PmFrequency", modulationDefaults.pm);
    modulation.pmDeviation = read.Double("PmDeviation", modulationDefaults.pmDeviation);
    modulation.fskHop = read.Double("FskHop", modulationDefaults.fskHop);
    modulation.fskRate = read.Double("FskRate", modulationDefaults.fskRate);
    modulation.pwm = source("PwmShape", "PwmFrequency", modulationDefaults.pwm);
    modulation.pwmDeviation = read.Double("PwmDeviation", modulationDefaults.pwmDeviation);
    modulation.pwmDuty = read.Double("PwmDutyDeviation", modulationDefaults.pwmDuty);
    s.modulation = CheckedModulation(modulation);
    const int channel = read.Int("FileChannel", 1);
    // A channel or column outside 1 to kMaxFileChoice becomes 1.
    s.fileChannel = channel >= 1 && channel <= kMaxFileChoice ? channel : 1;
    const int column = read.Int("FileColumn", 1);
    s.fileColumn = column >= 1 && column <= kMaxFileChoice ? column : 1;

    // RezistCount sizes the buffer: 10 gives 10 slots, a huge count is cut to MaxListValues, and
    // zero or less skips the list; GetDoubleList's result is how many slots it filled.
    const int count = read.Int("RezistCount", 0);
    if (count > 0) {
        std::vector<double> values(std::min(static_cast<std::size_t>(count), MaxListValues));
        const int read_count = reader.GetDoubleList("RezistList", values);
        for (int i = 0; i < read_count; ++i) {
            const double value = values[static_cast<std::size_t>(i)];
            // The negated test also stops on NaN and infinity; a value of 1e39 ends the list
            // there, keeping the values before it.
            if (!(std::fabs(value) <= static_cast<double>(FLT_MAX))) {
                break; // cannot be stored as a float
            }
            // A nonzero result from ListAppend ends the reading; values appended so far stay.
            if (s.rezistList.ListAppend(static_cast<float>(value)) != 0) {
                break;
            }
        }
    }
}

} // namespace

// Only the preview is placed here, right of the main window with its size; every other field keeps
// the Settings member defaults.
Settings DefaultSettings(const WindowGeometry& mainWindow) {
    Settings s;
    s.view.left = mainWindow.left + mainWindow.width;
    s.view.top = mainWindow.top;
    s.view.width = mainWindow.width;
    s.view.height = mainWindow.height;
    return s;
}

// Without data, 0 is returned and `settings` is untouched; a std::exception from reading gives -6
// and leaves the fields already assigned.
int LoadSettings(Settings& settings, const ConfigReader& reader, const WindowGeometry& mainWindow) {
    if (!reader.HasData()) {
        return 0;
    }
    try {
        ReadSettings(settings, reader, mainWindow);
    } catch (const std::exception&) {
        return -6;
    }
    return 0;
}

// Each helper pads the key with PadKey and passes the same value width and comment marker, so
// every line is written the same way.
int SaveSettings(const Settings& s, const std::string& path) {
    ConfigWriter writer;
    if (!writer.Create(path)) {
        return -1;
    }
    const auto text = [&](std::string_view key, std::string_view value) {
        writer.WriteString(PadKey(key, KeyWidth), value, true, ValueWidth, Comment);
    };
    const auto integer = [&](std::string_view key, int value) {
        writer.WriteInt(PadKey(key, KeyWidth), value, false, ValueWidth, Comment);
    };
    const auto real = [&](std::string_view key, double value) {
        writer.WriteDouble(PadKey(key, KeyWidth), Comment, ValueWidth, value);
    };

    double minVolts = s.minVolts;
    double maxVolts = s.maxVolts;
    // Limits that are both zero are written as -10 and 10; any other pair is written unchanged.
    if (minVolts == 0.0 && maxVolts == 0.0) {
        minVolts = -10.0;
        maxVolts = 10.0;
    }

    text("Language", s.english ? "English" : "STANDART");
    text("DeviceName", s.deviceName);
    int baseNumber = s.baseNumber;
    // The reverse of the load step: USB index 0 is written as 1, and INT_MAX is left as is so the
    // increment cannot overflow.
    if (s.deviceName == UsbDriver && baseNumber < INT_MAX) {
        ++baseNumber;
    }
    integer("BaseNumber", baseNumber);
    integer("DACStartMode", s.dacStartMode);
    integer("DACUseExt", s.dacUseExt);
    real("MinVolts", minVolts);
    real("MaxVolts", maxVolts);
    // Infinity is written as kOpenLoadOhms, which the load turns back into infinity because it is
    // at or above the threshold.
    real("RLoad", std::isinf(s.rLoad) ? kOpenLoadOhms : s.rLoad);
    integer("AutoStart", s.autoStart ? 1 : 0);
    integer("Information", s.information ? 1 : 0);
    integer("FilterActive", s.filterActive ? 1 : 0);
    integer("SignalType", s.signalType);
    real("Amplitude", s.amplitude);
    real("Frequency", s.frequency);
    real("FrequencyD", s.frequencyD);
    real("Duration", s.duration);
    real("Offset", s.offset);
    integer("BlockStart", s.blockStart);
    integer("BlockSize", s.blockSize);
    integer("PlayLoop", s.playLoop ? 1 : 0);
    integer("Polarity", s.polarity);
    integer("ImpulseOptimize", s.impulseOptimize);
    integer("SinQuality", s.sinQuality);
    integer("ImpulseQuality", s.impulseQuality);
    integer("MeandrQuality", s.meandrQuality);
    integer("TriangleQuality", s.triangleQuality);
    integer("SawQuality", s.sawQuality);
    integer("NullBits", s.nullBits ? 1 : 0);
    integer("Data16", s.data16 ? 1 : 0);
    integer("NonSigned", s.nonSigned ? 1 : 0);
    integer("DebugInformation", s.debugInformation ? 1 : 0);
    integer("AutoView", s.autoView ? 1 : 0);
    integer("Main_X", s.mainWindow.x);
    integer("Main_Y", s.mainWindow.y);
    integer("Keyboard_X", s.keyboard.x);
    integer("Keyboard_Y", s.keyboard.y);
    integer("Options_X", s.options.x);
    integer("Options_Y", s.options.y);
    integer("Additional_X", s.additional.x);
    integer("Additional_Y", s.additional.y);
    integer("Save_X", s.save.x);
    integer("Save_Y", s.save.y);
    integer("View_X", s.view.left);
    integer("View_Y", s.view.top);
    integer("View_DX", s.view.width);
    integer("View_DY", s.view.height);

    // RezistCount holds the true size; an empty list still writes one 0 on the RezistList line,
    // which the load ignores because the count is 0.
    std::vector<float> list = s.rezistList.Values();
    integer("RezistCount", static_cast<int>(list.size()));
    if (list.empty()) {
        list.push_back(0.0f);
    }
    writer.WriteFloatList(PadKey("RezistList", KeyWidth), list, ValueWidth, Comment,
                          ListValuesPerLine);
    // Newer keys after the classic ones.
    integer("RemoteControl", s.remoteControl ? 1 : 0);
    integer("RemotePort", s.remotePort);
    integer("SweepBurstMode", s.sweepBurst.mode);
    real("SweepStop", s.sweepBurst.stopFrequency);
    real("SweepTime", s.sweepBurst.sweepTime);
    integer("SweepSpacing", s.sweepBurst.spacing);
    integer("BurstCycles", s.sweepBurst.cycles);
    real("BurstPeriod", s.sweepBurst.burstPeriod);
    integer("FileChannel", s.fileChannel);
    integer("FileColumn", s.fileColumn);
    text("RemoteAllow", s.remoteAllow);
    text("RemoteFolder", s.remoteFolder);
    integer("RemoteIdleLimit", s.remoteIdleLimit);
    integer("RemoteIdleGrace", s.remoteIdleGrace);
    real("RampSymmetry", s.shape.rampSymmetry);
    real("DutyCycle", s.shape.dutyCycle);
    real("LeadingEdge", s.shape.leadingEdge);
    real("TrailingEdge", s.shape.trailingEdge);
    real("StartPhase", s.shape.startPhase);
    integer("PrbsOrder", s.shape.prbsOrder);
    const Modulation& m = s.modulation;
    integer("ModulationMode", m.mode);
    integer("AmShape", m.am.shape);
    real("AmFrequency", m.am.frequency);
    real("AmDepth", m.amDepth);
    integer("AmDssc", m.amSuppressed ? 1 : 0);
    integer("FmShape", m.fm.shape);
    real("FmFrequency", m.fm.frequency);
    real("FmDeviation", m.fmDeviation);
    integer("PmShape", m.pm.shape);
    real("PmFrequency", m.pm.frequency);
    real("PmDeviation", m.pmDeviation);
    real("FskHop", m.fskHop);
    real("FskRate", m.fskRate);
    integer("PwmShape", m.pwm.shape);
    real("PwmFrequency", m.pwm.frequency);
    real("PwmDeviation", m.pwmDeviation);
    real("PwmDutyDeviation", m.pwmDuty);

    // A line that failed leaves the previous file in place.
    return writer.Close() ? 0 : -1;
}

// A user file without data is not an error: LoadSettings then returns 0 with the settings
// unchanged.
int LoadProgramSettings(Settings& settings, const WindowGeometry& mainWindow,
                        std::string_view programPath, const FileLocationContext& context) {
    const auto path = ProgramFilePath(programPath, SettingsFileName, context);
    if (!path) {
        return -1;
    }
    ConfigReader reader(*path);
    if (!reader.HasData() && !context.programFolderWritable) {
        // A system-wide install may ship a file beside the program.
        if (const auto folder = FolderOfPath(programPath)) {
            reader.Open(*folder + std::string(SettingsFileName));
        }
    }
    return LoadSettings(settings, reader, mainWindow);
}

int SaveProgramSettings(const Settings& settings, std::string_view programPath,
                        const FileLocationContext& context) {
    const auto path = ProgramFilePath(programPath, SettingsFileName, context);
    if (!path) {
        return -1;
    }
    // The folder is created only when the program's folder is not writable; if that fails, -1 is
    // returned before anything is written.
    if (!context.programFolderWritable && !EnsureFolderOf(*path)) {
        return -1;
    }
    return SaveSettings(settings, *path);
}

// A missing program path or one without a folder gives -1; otherwise the context comes from the
// environment and that folder.
int LoadProgramSettings(Settings& settings, const WindowGeometry& mainWindow) {
    const auto program = ProgramPath();
    const auto folder = program ? FolderOfPath(*program) : std::nullopt;
    if (!folder) {
        return -1;
    }
    return LoadProgramSettings(settings, mainWindow, *program,
                               FileLocationContext::FromEnvironment(*folder));
}

int SaveProgramSettings(const Settings& settings) {
    const auto program = ProgramPath();
    const auto folder = program ? FolderOfPath(*program) : std::nullopt;
    if (!folder) {
        return -1;
    }
    return SaveProgramSettings(settings, *program, FileLocationContext::FromEnvironment(*folder));
}

} // namespace params
