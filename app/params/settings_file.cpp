#include "app/params/settings_file.h"

#include "app/params/atomic_file.h"
#include "app/params/config_reader.h"
#include "app/params/file_locks.h"
#include "component/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace params {

namespace {

// The reader ignores files of this size or more.
constexpr std::size_t kLargestRead = ConfigReader::MaxFileSize - 1;
constexpr int kMaxBackupNumber = 99;

template <class T> bool Same(const T& a, const T& b) {
    return a == b;
}

// Takes `member` of `field` from `current` when this run changed it: every key of the
// file is merged on its own, also the keys that one field of Settings groups.
template <class T, class M>
void TakeChangedKey(Settings& merged, const Settings& loaded, const Settings& current,
                    T Settings::*field, M T::*member) {
    if (!Same(loaded.*field.*member, current.*field.*member)) {
        merged.*field.*member = current.*field.*member;
    }
}

template <class T>
void TakeChanged(Settings& merged, const Settings& loaded, const Settings& current,
                 T Settings::*field) {
    if (!Same(loaded.*field, current.*field)) {
        merged.*field = current.*field;
    }
}

// `list` less one occurrence of each value of `taken` (a value it lacks is skipped).
std::vector<float> Without(std::vector<float> list, const std::vector<float>& taken) {
    for (const float value : taken) {
        const auto found = std::find(list.begin(), list.end(), value);
        if (found != list.end()) {
            list.erase(found);
        }
    }
    return list;
}

// The load impedance list: the values this run removed go from the newer list, the
// values it added (the options window adds at the front) are put before it, so that a
// value another instance added or removed meanwhile keeps that change too.
ValueList MergedList(const ValueList& newer, const ValueList& loaded, const ValueList& current) {
    const std::vector<float> before = loaded.Values();
    const std::vector<float> after = current.Values();
    if (before == after) {
        return newer;
    }
    if (newer.Values() == before) {
        return current;
    }
    const std::vector<float> removed = Without(before, after);
    const std::vector<float> added = Without(after, before);
    ValueList merged;
    for (const float value : added) {
        merged.ListAppend(value);
    }
    for (const float value : Without(newer.Values(), removed)) {
        merged.ListAppend(value);
    }
    return merged;
}

} // namespace

Settings MergeSettings(const Settings& newer, const Settings& loaded, const Settings& current) {
    Settings merged = newer;
    const auto take = [&](auto field) { TakeChanged(merged, loaded, current, field); };
    // Every field of Settings, in the order of the file.
    take(&Settings::english);
    take(&Settings::deviceName);
    take(&Settings::baseNumber);
    take(&Settings::dacStartMode);
    take(&Settings::dacUseExt);
    take(&Settings::minVolts);
    take(&Settings::maxVolts);
    take(&Settings::rLoad);
    take(&Settings::autoStart);
    take(&Settings::information);
    take(&Settings::filterActive);
    take(&Settings::signalType);
    take(&Settings::amplitude);
    take(&Settings::frequency);
    take(&Settings::frequencyD);
    take(&Settings::duration);
    take(&Settings::offset);
    take(&Settings::blockStart);
    take(&Settings::blockSize);
    take(&Settings::playLoop);
    take(&Settings::polarity);
    take(&Settings::impulseOptimize);
    take(&Settings::sinQuality);
    take(&Settings::impulseQuality);
    take(&Settings::meandrQuality);
    take(&Settings::triangleQuality);
    take(&Settings::sawQuality);
    take(&Settings::nullBits);
    take(&Settings::data16);
    take(&Settings::nonSigned);
    take(&Settings::debugInformation);
    take(&Settings::autoView);
    const auto position = [&](WindowPosition Settings::*field) {
        TakeChangedKey(merged, loaded, current, field, &WindowPosition::x);
        TakeChangedKey(merged, loaded, current, field, &WindowPosition::y);
    };
    position(&Settings::mainWindow);
    position(&Settings::keyboard);
    position(&Settings::options);
    position(&Settings::additional);
    position(&Settings::save);
    for (int WindowGeometry::*key : {&WindowGeometry::left, &WindowGeometry::top,
                                     &WindowGeometry::width, &WindowGeometry::height}) {
        TakeChangedKey(merged, loaded, current, &Settings::view, key);
    }
    merged.rezistList = MergedList(newer.rezistList, loaded.rezistList, current.rezistList);
    take(&Settings::remoteControl);
    take(&Settings::remotePort);
    const auto sweep = [&](auto key) {
        TakeChangedKey(merged, loaded, current, &Settings::sweepBurst, key);
    };
    sweep(&SweepBurst::mode);
    sweep(&SweepBurst::stopFrequency);
    sweep(&SweepBurst::sweepTime);
    sweep(&SweepBurst::spacing);
    sweep(&SweepBurst::cycles);
    sweep(&SweepBurst::burstPeriod);
    const auto shape = [&](auto key) {
        TakeChangedKey(merged, loaded, current, &Settings::shape, key);
    };
    shape(&WaveShape::rampSymmetry);
    shape(&WaveShape::dutyCycle);
    shape(&WaveShape::leadingEdge);
    shape(&WaveShape::trailingEdge);
    shape(&WaveShape::startPhase);
    shape(&WaveShape::prbsOrder);
    take(&Settings::fileChannel);
    take(&Settings::fileColumn);
    take(&Settings::remoteAllow);
    take(&Settings::remoteFolder);
    take(&Settings::remoteIdleLimit);
    take(&Settings::remoteIdleGrace);
    take(&Settings::modulation);
    return merged;
}

std::string SettingsBackupPath(const std::string& file) {
    const std::string first = file + ".bak";
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(first, error))) {
        return first;
    }
    for (int n = 2; n <= kMaxBackupNumber; ++n) {
        std::string candidate = first + "." + std::to_string(n);
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) {
            return candidate;
        }
    }
    return {};
}

int SettingsFile::Load(Settings& settings, const WindowGeometry& frame,
                       std::string_view programPath, const FileLocationContext& context) {
    const auto path = ProgramFilePath(programPath, SettingsFileName, context);
    if (!path) {
        return -1;
    }
    std::string fallback;
    if (!context.programFolderWritable) {
        // A system-wide install may ship a file beside the program.
        if (const auto folder = FolderOfPath(programPath)) {
            fallback = *folder + std::string(SettingsFileName);
        }
    }
    return LoadFile(settings, frame, *path, fallback);
}

int SettingsFile::LoadFile(Settings& settings, const WindowGeometry& frame, const std::string& path,
                           const std::string& fallback) {
    path_ = path;
    frame_ = frame;
    knownPresent_ = false;
    knownBytes_.clear();
    writeProtected_ = false;
    notice_.reset();
    RemoveStaleTemporaries(path_);

    ConfigReader reader;
    quorvel::FileRead read = quorvel::ReadRegularFile(path_, kLargestRead);
    switch (read.status) {
    case quorvel::FileStatus::Ok:
        knownPresent_ = true;
        knownBytes_ = std::move(read.bytes);
        reader.OpenBytes(knownBytes_);
        break;
    case quorvel::FileStatus::Missing:
        if (!fallback.empty()) {
            const quorvel::FileRead shipped = quorvel::ReadRegularFile(fallback, kLargestRead);
            if (shipped.status == quorvel::FileStatus::Ok) {
                reader.OpenBytes(shipped.bytes);
            }
        }
        break;
    case quorvel::FileStatus::TooLarge: {
        // Ignored as always, but kept: the file written at the end goes beside it.
        const std::string target = WriteTargetOf(path_);
        const std::string backup = SettingsBackupPath(target);
        if (!backup.empty() && std::rename(target.c_str(), backup.c_str()) == 0) {
            notice_ = SettingsNotice{FileNotice::SettingsTooLarge, path_, backup};
        } else {
            writeProtected_ = true;
            notice_ = SettingsNotice{FileNotice::SettingsTooLargeKept, path_,
                                     backup.empty() ? std::string("no free name for a copy")
                                                    : std::string(std::strerror(errno))};
        }
        break;
    }
    case quorvel::FileStatus::NotRegular:
    case quorvel::FileStatus::Unreadable:
        writeProtected_ = true;
        notice_ = SettingsNotice{FileNotice::SettingsUnreadable, path_, read.reason};
        break;
    }
    const int result = LoadSettings(settings, reader, frame);
    loaded_ = settings;
    return result;
}

int SettingsFile::Save(const Settings& current) {
    merged_ = false;
    problem_.clear();
    if (path_.empty()) {
        problem_ = "no settings file is known";
        return -1;
    }
    if (writeProtected_) {
        problem_ = path_ + " could not be read at the start, so it is not overwritten";
        return -1;
    }
    if (!EnsureFolderOf(path_)) {
        problem_ = "the folder of " + path_ + " cannot be made";
        return -1;
    }
    // Two instances of the program take turns between the check and the rename.
    // At the program's end there is no later save: a lock that someone held for the
    // whole bounded wait is gone without (the check below still keeps their file).
    const FolderLock lock(FolderOfPath(WriteTargetOf(path_)).value_or("."));
    writtenWithoutLock_ = lock.Busy();
    const quorvel::FileRead now = quorvel::ReadRegularFile(path_, kLargestRead);
    Settings toWrite = current;
    switch (now.status) {
    case quorvel::FileStatus::Missing:
        break;
    case quorvel::FileStatus::Ok:
        if (!knownPresent_ || now.bytes != knownBytes_) {
            // Someone else wrote the file since it was read: keep what they wrote,
            // except the values this run changed.
            ConfigReader reader;
            reader.OpenBytes(now.bytes);
            Settings newer = DefaultSettings(frame_);
            LoadSettings(newer, reader, frame_);
            toWrite = MergeSettings(newer, loaded_, current);
            merged_ = true;
        }
        break;
    case quorvel::FileStatus::TooLarge:
    case quorvel::FileStatus::NotRegular:
    case quorvel::FileStatus::Unreadable:
        problem_ = path_ + " is now " + quorvel::FileStatusText(now.status) + " (" + now.reason +
                   "), so it is not overwritten";
        return -1;
    }
    if (SaveSettings(toWrite, path_) != 0) {
        problem_ = path_ + " cannot be written";
        return -1;
    }
    // What the file now holds is the new starting point of this run.
    const quorvel::FileRead written = quorvel::ReadRegularFile(path_, kLargestRead);
    knownPresent_ = written.status == quorvel::FileStatus::Ok;
    knownBytes_ = written.bytes;
    loaded_ = toWrite;
    return 0;
}

} // namespace params
