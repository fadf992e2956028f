// Nothing the operator keeps in "generator.cfg" and "generator.sav" is lost: two
// instances of the program (or the program and an editor) on one folder, files that
// cannot be read, an oversized settings file, symbolic links, the temporary files
// of a save that was killed, FIFOs and oversized stores in place of the files.

#include "app/params/atomic_file.h"
#include "app/params/config_reader.h"
#include "app/params/cslparams.h"
#include "app/params/file_locks.h"
#include "app/params/settings.h"
#include "app/params/settings_file.h"
#include "tests/app/params/signal_store_support.h"
#include "tests/app/params/temp_folder.h"
#include "tests/app/params/unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using params::Settings;
using params::SettingsFile;
using params::SignalRecordStore;
using storetest::Bytes;
using storetest::Names;
using storetest::Sine;

const params::WindowGeometry kFrame{0, 0, 348, 265};

// The file SaveSettings writes for `settings`, as text.
std::string Written(const Settings& settings, const TempFolder& folder) {
    const std::string file = folder.File("written.cfg");
    params::SaveSettings(settings, file);
    std::string text = ReadBytes(file);
    fs::remove(file);
    return text;
}

Settings Read(const std::string& text) {
    params::ConfigReader reader;
    reader.OpenBytes(text);
    Settings settings = params::DefaultSettings(kFrame);
    params::LoadSettings(settings, reader, kFrame);
    return settings;
}

// Three sets of values, each passing its check, where set 2 differs from sets 0
// and 1 in every key (a switch has two values: sets 0 and 1 share one).
Settings Values(int set) {
    Settings s = params::DefaultSettings(kFrame);
    const double d = set;
    const bool on = set == 2;
    s.english = on;
    s.deviceName = set == 0 ? "KORD77PCI" : set == 1 ? "KORD77ISA" : "KORD77USB";
    s.baseNumber = 1 + set;
    s.dacStartMode = on ? 4 : 0;
    s.dacUseExt = set;
    s.minVolts = -1 - d;
    s.maxVolts = 1 + d;
    s.rLoad = 60 + d;
    s.autoStart = on;
    s.information = on;
    s.filterActive = on;
    s.signalType = 1 + set;
    s.amplitude = 0.25 + d / 10;
    s.frequency = 100 + d;
    s.frequencyD = 7000 + d;
    s.duration = 0.5 + d;
    s.offset = -3 + d;
    s.blockStart = 10 + set;
    s.blockSize = 20 + set;
    s.playLoop = on;
    s.polarity = set;
    s.impulseOptimize = set;
    s.sinQuality = set == 0 ? 0 : set == 1 ? 1 : 100;
    s.impulseQuality = set == 0 ? 1 : set == 1 ? 100 : 0;
    s.meandrQuality = set == 0 ? 100 : set == 1 ? 0 : 1;
    s.triangleQuality = set == 0 ? 0 : set == 1 ? 100 : 1;
    s.sawQuality = set == 0 ? 1 : set == 1 ? 0 : 100;
    s.nullBits = on;
    s.data16 = !on;
    s.nonSigned = on;
    s.debugInformation = on;
    s.autoView = !on;
    s.mainWindow = {1 + set, 2 + set};
    s.keyboard = {3 + set, 4 + set};
    s.options = {5 + set, 6 + set};
    s.additional = {7 + set, 8 + set};
    s.save = {9 + set, 10 + set};
    s.view = {11 + set, 12 + set, 13 + set, 14 + set};
    for (int i = 0; i <= set; ++i) {
        s.rezistList.ListAppend(static_cast<float>(50 + 10 * set + i));
    }
    return s;
}

class KeptFiles : public ::testing::Test {
protected:
    std::string Cfg() const { return folder_.File("generator.cfg"); }
    std::string Sav() const { return folder_.File("generator.sav"); }
    // Loads Cfg() as the program does at its start.
    Settings Start(SettingsFile& file) {
        Settings settings = params::DefaultSettings(kFrame);
        EXPECT_EQ(file.LoadFile(settings, kFrame, Cfg()), 0);
        return settings;
    }

    TempFolder folder_;
};

// --- generator.cfg --------------------------------------------------------------------

TEST_F(KeptFiles, EveryValueMergesFromTheRunThatChangedIt) {
    // Read as set 0; another instance wrote set 1; this run ends with set 2.
    const Settings loaded = Read(Written(Values(0), folder_));
    const Settings newer = Read(Written(Values(1), folder_));
    const Settings current = Read(Written(Values(2), folder_));
    ASSERT_NE(Written(loaded, folder_), Written(newer, folder_));
    // Changed in every value: every value is this run's; the list of load impedances
    // merges value by value: this run's additions, then the newer list less this
    // run's removals (the newer file added 60 and 61 itself).
    Settings expected = current;
    expected.rezistList.Clear();
    for (const float value : {70.0f, 71.0f, 72.0f, 60.0f, 61.0f}) {
        expected.rezistList.ListAppend(value);
    }
    EXPECT_EQ(Written(params::MergeSettings(newer, loaded, current), folder_),
              Written(expected, folder_));
    // Changed in none: every value is the newer file's.
    EXPECT_EQ(Written(params::MergeSettings(newer, loaded, loaded), folder_),
              Written(newer, folder_));
}

// Two instances on one folder: A changes the amplitude and quits; B changes the
// frequency and quits later. Both changes are in the file, and B's untouched
// values did not undo A's.
TEST_F(KeptFiles, TwoInstancesEachWriteWhatTheyChanged) {
    WriteBytes(Cfg(), Written(Values(0), folder_));
    SettingsFile a;
    SettingsFile b;
    Settings atA = Start(a);
    Settings atB = Start(b);
    atA.amplitude = 0.75;
    atA.english = true;
    ASSERT_EQ(a.Save(atA), 0);
    EXPECT_FALSE(a.MergedWithNewerFile());
    atB.frequency = 4321;
    ASSERT_EQ(b.Save(atB), 0);
    EXPECT_TRUE(b.MergedWithNewerFile());

    Settings expected = Values(0);
    expected.amplitude = 0.75;
    expected.english = true;
    expected.frequency = 4321;
    EXPECT_EQ(ReadBytes(Cfg()), Written(expected, folder_));
}

TEST_F(KeptFiles, AnInstanceThatChangedNothingKeepsTheOthersFile) {
    SettingsFile a;
    SettingsFile b;
    Settings atA = Start(a); // no file yet: both start from the defaults
    const Settings atB = Start(b);
    atA.deviceName = "KORD77ISA";
    ASSERT_EQ(a.Save(atA), 0);
    ASSERT_EQ(b.Save(atB), 0);
    EXPECT_EQ(Read(ReadBytes(Cfg())).deviceName, "KORD77ISA");
}

TEST_F(KeptFiles, WhatTheOperatorEditedMeanwhileStays) {
    WriteBytes(Cfg(), "Language = \"English\"\r\nRezistCount = 1\r\nRezistList = 50\r\n");
    SettingsFile file;
    Settings settings = Start(file);
    WriteBytes(Cfg(), "Language = \"English\"\r\nRezistCount = 2\r\nRezistList = 50 600\r\n");
    settings.amplitude = 1.25;
    ASSERT_EQ(file.Save(settings), 0);
    const Settings saved = Read(ReadBytes(Cfg()));
    EXPECT_EQ(saved.rezistList.Values(), (std::vector<float>{50, 600}));
    EXPECT_EQ(saved.amplitude, 1.25);
    EXPECT_TRUE(saved.english);
}

// Keys that one field of the settings groups: each is changed to a value of its own.
struct KeyChange {
    const char* key;
    void (*change)(Settings&);
};

void RemoveValue(Settings& s, float value) {
    const std::vector<float> values = s.rezistList.Values();
    const auto found = std::find(values.begin(), values.end(), value);
    ASSERT_NE(found, values.end());
    s.rezistList.ListRemoveAt(static_cast<int>(found - values.begin()) + 1);
}

const std::vector<std::vector<KeyChange>>& KeyGroups() {
    static const std::vector<std::vector<KeyChange>> groups{
        {{"SweepBurstMode", [](Settings& s) { s.sweepBurst.mode = sweep_mode::Burst; }},
         {"SweepStop", [](Settings& s) { s.sweepBurst.stopFrequency = 2500; }},
         {"SweepTime", [](Settings& s) { s.sweepBurst.sweepTime = 0.5; }},
         {"SweepSpacing", [](Settings& s) { s.sweepBurst.spacing = sweep_spacing::Logarithmic; }},
         {"BurstCycles", [](Settings& s) { s.sweepBurst.cycles = 9; }},
         {"BurstPeriod", [](Settings& s) { s.sweepBurst.burstPeriod = 0.02; }}},
        {{"Main_X", [](Settings& s) { s.mainWindow.x = 111; }},
         {"Main_Y", [](Settings& s) { s.mainWindow.y = 222; }}},
        {{"Keyboard_X", [](Settings& s) { s.keyboard.x = 111; }},
         {"Keyboard_Y", [](Settings& s) { s.keyboard.y = 222; }}},
        {{"Options_X", [](Settings& s) { s.options.x = 111; }},
         {"Options_Y", [](Settings& s) { s.options.y = 222; }}},
        {{"Additional_X", [](Settings& s) { s.additional.x = 111; }},
         {"Additional_Y", [](Settings& s) { s.additional.y = 222; }}},
        {{"Save_X", [](Settings& s) { s.save.x = 111; }},
         {"Save_Y", [](Settings& s) { s.save.y = 222; }}},
        {{"View_X", [](Settings& s) { s.view.left = 111; }},
         {"View_Y", [](Settings& s) { s.view.top = 222; }},
         {"View_DX", [](Settings& s) { s.view.width = 333; }},
         {"View_DY", [](Settings& s) { s.view.height = 444; }}},
        // The list of load impedances (base 70, 71, 72): the options window adds at
        // the front and removes at a position.
        {{"RezistListAdd600", [](Settings& s) { s.rezistList.ListPushFront(600); }},
         {"RezistListAdd1000", [](Settings& s) { s.rezistList.ListPushFront(1000); }},
         {"RezistListRemove71", [](Settings& s) { RemoveValue(s, 71); }},
         {"RezistListRemove72", [](Settings& s) { RemoveValue(s, 72); }}},
    };
    return groups;
}

struct PairCase {
    KeyChange a;
    KeyChange b;
    bool aQuitsFirst;
};

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.a.key << " and " << c.b.key << (c.aQuitsFirst ? ", A first" : ", B first");
}

// Every pair of keys within each group, quitting in both orders.
std::vector<PairCase> GroupedPairs() {
    std::vector<PairCase> cases;
    for (const auto& group : KeyGroups()) {
        for (std::size_t i = 0; i < group.size(); ++i) {
            for (std::size_t j = i + 1; j < group.size(); ++j) {
                cases.push_back({group[i], group[j], true});
                cases.push_back({group[i], group[j], false});
            }
        }
    }
    return cases;
}

// The list's order depends on who quit first; what it holds does not.
Settings WithSortedList(Settings s) {
    std::vector<float> values = s.rezistList.Values();
    std::sort(values.begin(), values.end());
    s.rezistList.Clear();
    for (const float value : values) {
        s.rezistList.ListAppend(value);
    }
    return s;
}

class GroupedKeys : public KeptFiles, public ::testing::WithParamInterface<PairCase> {};

// Two instances change two keys of one group: whoever quits first, both changes are
// in the file.
TEST_P(GroupedKeys, BothInstancesChangesAreKept) {
    const PairCase& c = GetParam();
    const Settings base = Values(2);
    WriteBytes(Cfg(), Written(base, folder_));
    SettingsFile a;
    SettingsFile b;
    Settings atA = Start(a);
    Settings atB = Start(b);
    c.a.change(atA);
    c.b.change(atB);
    if (c.aQuitsFirst) {
        ASSERT_EQ(a.Save(atA), 0);
        ASSERT_EQ(b.Save(atB), 0);
    } else {
        ASSERT_EQ(b.Save(atB), 0);
        ASSERT_EQ(a.Save(atA), 0);
    }
    Settings expected = base;
    c.a.change(expected);
    c.b.change(expected);
    EXPECT_EQ(Written(WithSortedList(Read(ReadBytes(Cfg()))), folder_),
              Written(WithSortedList(expected), folder_));
}

INSTANTIATE_TEST_SUITE_P(Pairs, GroupedKeys, ::testing::ValuesIn(GroupedPairs()),
                         [](const ::testing::TestParamInfo<PairCase>& p) {
                             return std::string(p.param.a.key) + "_" + p.param.b.key +
                                    (p.param.aQuitsFirst ? "_AFirst" : "_BFirst");
                         });

// The operator edits SweepTime while the program runs; the program changed SweepStop.
TEST_F(KeptFiles, AnEditedSweepKeyStaysBesideTheRunsChange) {
    WriteBytes(Cfg(), "SweepBurstMode = 1\r\nSweepStop = 20000\r\nSweepTime = 1\r\n");
    SettingsFile file;
    Settings settings = Start(file);
    WriteBytes(Cfg(), "SweepBurstMode = 1\r\nSweepStop = 20000\r\nSweepTime = 3\r\n");
    settings.sweepBurst.stopFrequency = 5000;
    ASSERT_EQ(file.Save(settings), 0);
    const Settings saved = Read(ReadBytes(Cfg()));
    EXPECT_EQ(saved.sweepBurst.sweepTime, 3.0);
    EXPECT_EQ(saved.sweepBurst.stopFrequency, 5000.0);
    EXPECT_EQ(saved.sweepBurst.mode, sweep_mode::Sweep);
}

// The program's own rewrite of the whole file at the end stays when nobody else wrote.
TEST_F(KeptFiles, AnUnchangedFileIsRewrittenWhole) {
    WriteBytes(Cfg(), "Amplitude=3\n");
    SettingsFile file;
    const Settings settings = Start(file);
    ASSERT_EQ(file.Save(settings), 0);
    EXPECT_FALSE(file.MergedWithNewerFile());
    EXPECT_EQ(ReadBytes(Cfg()), Written(settings, folder_));
}

// A file that exists but cannot be read is never written, and is told once.
struct UnreadableCase {
    const char* name;
    void (*make)(const std::string& path);
};

class UnreadableSettings : public KeptFiles,
                           public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableSettings, IsNotOverwrittenAndIsToldOnce) {
    GetParam().make(Cfg());
    struct stat before {};
    ASSERT_EQ(::lstat(Cfg().c_str(), &before), 0);
    SettingsFile file;
    Settings settings = Start(file);
    EXPECT_EQ(settings.deviceName, "KORD77PCI") << "the start-up defaults";
    ASSERT_TRUE(file.Notice().has_value());
    EXPECT_EQ(file.Notice()->kind, params::FileNotice::SettingsUnreadable);
    EXPECT_FALSE(file.Notice()->detail.empty());
    EXPECT_NE(params::FileNoticeText(file.Notice()->kind, true, file.Notice()->file,
                                     file.Notice()->detail)
                  .find(Cfg()),
              std::string::npos);

    settings.amplitude = 2;
    EXPECT_EQ(file.Save(settings), -1);
    EXPECT_FALSE(file.Problem().empty());
    struct stat after {};
    ASSERT_EQ(::lstat(Cfg().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableSettings,
    ::testing::Values(
        UnreadableCase{"LinkLoop", [](const std::string& p) { fs::create_symlink(p, p); }},
        UnreadableCase{"Folder", [](const std::string& p) { fs::create_directory(p); }},
        UnreadableCase{"Fifo", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }}),
    [](const ::testing::TestParamInfo<UnreadableCase>& p) { return p.param.name; });

// Without permission to read them, the settings and the store are told and never
// written; a read-only folder fails their saves and says why. These run as an
// unprivileged user, since root reads and writes whatever the modes say.
TEST(PermissionCases, ASettingsFileWithoutReadPermissionIsKept) {
    EXPECT_EQ(unprivileged::Run([](const TempFolder& folder) -> std::string {
                  const std::string cfg = folder.File("generator.cfg");
                  WriteBytes(cfg, "Amplitude = 5\n");
                  ::chmod(cfg.c_str(), 0);
                  SettingsFile file;
                  Settings settings = params::DefaultSettings(kFrame);
                  file.LoadFile(settings, kFrame, cfg);
                  if (!file.WriteProtected() || !file.Notice() ||
                      file.Notice()->kind != params::FileNotice::SettingsUnreadable) {
                      return "the unreadable file was not told";
                  }
                  settings.amplitude = 2;
                  if (file.Save(settings) != -1) {
                      return "the unreadable file was written";
                  }
                  ::chmod(cfg.c_str(), 0600);
                  return ReadBytes(cfg) == "Amplitude = 5\n" ? "" : "the file changed";
              }),
              "");
}

TEST(PermissionCases, AStoreWithoutReadPermissionIsNeverWritten) {
    EXPECT_EQ(unprivileged::Run([](const TempFolder& folder) -> std::string {
                  const std::string sav = folder.File("generator.sav");
                  const std::string bytes = Bytes({Sine("kept")});
                  WriteBytes(sav, bytes);
                  ::chmod(sav.c_str(), 0);
                  SignalRecordStore store;
                  if (store.Open(sav) != -1 || !store.WriteProtected()) {
                      return "the unreadable store was not protected";
                  }
                  store.Append(Sine("new"));
                  if (store.Write() != -3 || store.Close() != -3) {
                      return "the unreadable store was written";
                  }
                  ::chmod(sav.c_str(), 0600);
                  return ReadBytes(sav) == bytes ? "" : "the store changed";
              }),
              "");
}

TEST(PermissionCases, InAReadOnlyFolderSavesFailAndSaySo) {
    EXPECT_EQ(unprivileged::Run([](const TempFolder& folder) -> std::string {
                  const std::string cfg = folder.File("generator.cfg");
                  const std::string sav = folder.File("generator.sav");
                  WriteBytes(cfg, "Amplitude = 5\n");
                  WriteBytes(sav, Bytes({Sine("kept")}));
                  SettingsFile file;
                  Settings settings = params::DefaultSettings(kFrame);
                  file.LoadFile(settings, kFrame, cfg);
                  SignalRecordStore store;
                  store.Open(sav);
                  ::chmod(folder.Path().c_str(), 0555);
                  settings.amplitude = 2;
                  const int saved = file.Save(settings);
                  store.Append(Sine("new"));
                  const int written = store.Write();
                  ::chmod(folder.Path().c_str(), 0700);
                  if (saved != -1 || file.Problem().empty()) {
                      return "the settings save did not fail with a reason";
                  }
                  if (written != -1) {
                      return "the store write gave " + std::to_string(written);
                  }
                  return Names(storetest::FileRecords(sav)) == std::vector<std::string>{"kept"}
                             ? ""
                             : "the store changed";
              }),
              "");
}

// 131,072 bytes or more: ignored as always, kept as "generator.cfg.bak", told;
// the file written at the end holds the run's settings.
TEST_F(KeptFiles, AnOversizedSettingsFileIsKeptAsBakAndTold) {
    const std::string big =
        "Amplitude = 5\n;" + std::string(params::ConfigReader::MaxFileSize, 'x') + "\n";
    WriteBytes(Cfg(), big);
    WriteBytes(Cfg() + ".bak", "an older copy");
    SettingsFile file;
    Settings settings = Start(file);
    EXPECT_EQ(settings.amplitude, 0.0) << "ignored as always";
    ASSERT_TRUE(file.Notice().has_value());
    EXPECT_EQ(file.Notice()->kind, params::FileNotice::SettingsTooLarge);
    EXPECT_EQ(file.Notice()->detail, Cfg() + ".bak.2");
    EXPECT_EQ(ReadBytes(Cfg() + ".bak.2"), big);
    EXPECT_EQ(ReadBytes(Cfg() + ".bak"), "an older copy");

    settings.amplitude = 1.5;
    ASSERT_EQ(file.Save(settings), 0);
    EXPECT_EQ(Read(ReadBytes(Cfg())).amplitude, 1.5);
    EXPECT_EQ(ReadBytes(Cfg() + ".bak.2"), big);
}

TEST_F(KeptFiles, AnOversizedFileThatCannotBeKeptAsideIsNeverWritten) {
    const std::string big(params::ConfigReader::MaxFileSize, ' ');
    WriteBytes(Cfg(), big);
    WriteBytes(Cfg() + ".bak", "1");
    for (int n = 2; n <= 99; ++n) {
        WriteBytes(Cfg() + ".bak." + std::to_string(n), "1");
    }
    SettingsFile file;
    const Settings settings = Start(file);
    ASSERT_TRUE(file.Notice().has_value());
    EXPECT_EQ(file.Notice()->kind, params::FileNotice::SettingsTooLargeKept);
    EXPECT_EQ(file.Save(settings), -1);
    EXPECT_EQ(ReadBytes(Cfg()), big);
}

// A file with CR-only line ends keeps its language through a save.
TEST_F(KeptFiles, ACrOnlyFileKeepsItsLanguage) {
    WriteBytes(Cfg(), "Language = \"English\"\rDeviceName = \"KORD77ISA\"\rAmplitude = 2.5\r");
    SettingsFile file;
    const Settings settings = Start(file);
    EXPECT_TRUE(settings.english);
    EXPECT_EQ(settings.deviceName, "KORD77ISA");
    EXPECT_EQ(settings.amplitude, 2.5);
    ASSERT_EQ(file.Save(settings), 0);
    EXPECT_TRUE(Read(ReadBytes(Cfg())).english);
}

// --- symbolic links, killed saves ------------------------------------------------------

TEST_F(KeptFiles, ASymlinkedSettingsFileIsWrittenThroughItsLink) {
    fs::create_directory(folder_.File("real"));
    const std::string target = folder_.File("real/settings.cfg");
    WriteBytes(target, "Amplitude = 1\n");
    fs::create_symlink("real/settings.cfg", Cfg()); // relative, as operators write them
    SettingsFile file;
    Settings settings = Start(file);
    EXPECT_EQ(settings.amplitude, 1.0);
    settings.amplitude = 4;
    ASSERT_EQ(file.Save(settings), 0);
    EXPECT_TRUE(fs::is_symlink(Cfg()));
    EXPECT_EQ(Read(ReadBytes(target)).amplitude, 4.0);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.File("real")), fs::directory_iterator()),
              1)
        << "no temporary file left in the target's folder";
}

TEST_F(KeptFiles, ASymlinkedStoreIsWrittenThroughItsLink) {
    fs::create_directory(folder_.File("real"));
    const std::string target = folder_.File("real/signals.sav");
    WriteBytes(target, Bytes({Sine("a")}));
    fs::create_symlink(target, Sav());
    SignalRecordStore store;
    ASSERT_EQ(store.Open(Sav()), 1);
    store.Append(Sine("b"));
    ASSERT_EQ(store.Write(), 1);
    EXPECT_TRUE(fs::is_symlink(Sav()));
    EXPECT_EQ(Names(storetest::FileRecords(target)), (std::vector<std::string>{"a", "b"}));
}

TEST_F(KeptFiles, TemporaryFilesOfKilledSavesAreRemoved) {
    // 2147483646 is no process: above any pid the kernel gives.
    const std::string stale = Sav() + ".tmp2147483646_0";
    const std::string own = Sav() + ".tmp" + std::to_string(::getpid()) + "_7";
    const std::string other = Sav() + ".tmpx_1";
    const std::string otherFile = Cfg() + ".tmp2147483646_3";
    for (const std::string& file : {stale, own, other, otherFile}) {
        WriteBytes(file, std::string(1000, 'x'));
    }
    EXPECT_EQ(params::RemoveStaleTemporaries(Sav()), 1);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(own)) << "a save of a running process";
    EXPECT_TRUE(fs::exists(other)) << "not a name of ours";
    EXPECT_TRUE(fs::exists(otherFile)) << "another file's";

    // The settings file's are removed when the settings are read.
    SettingsFile file;
    Start(file);
    EXPECT_FALSE(fs::exists(otherFile));
}

// --- generator.sav -----------------------------------------------------------------------

// Instance A saves a signal; instance B, untouched, ends later: A's signal stays.
TEST_F(KeptFiles, AStoreThatChangedNothingNeverUndoesAnotherInstance) {
    SignalRecordStore a;
    SignalRecordStore b;
    a.Open(Sav());
    b.Open(Sav());
    ASSERT_EQ(a.Append(Sine("from A")), 1);
    ASSERT_EQ(a.Write(), 1);
    EXPECT_EQ(a.Close(), 1);
    EXPECT_EQ(b.Close(), -4);
    EXPECT_EQ(Names(storetest::FileRecords(Sav())), std::vector<std::string>{"from A"});
}

TEST_F(KeptFiles, AStoreRefusesToOverwriteAFileChangedSinceItWasRead) {
    WriteBytes(Sav(), Bytes({Sine("a")}));
    SignalRecordStore store;
    ASSERT_EQ(store.Open(Sav()), 1);
    WriteBytes(Sav(), Bytes({Sine("a"), Sine("edited")}));
    store.Append(Sine("mine"));
    EXPECT_EQ(store.Write(), -4);
    EXPECT_EQ(Names(storetest::FileRecords(Sav())), (std::vector<std::string>{"a", "edited"}));
    ASSERT_EQ(store.Load(), 1); // read again, the next write goes through
    store.Append(Sine("mine"));
    EXPECT_EQ(store.Write(), 1);
    EXPECT_EQ(Names(storetest::FileRecords(Sav())),
              (std::vector<std::string>{"a", "edited", "mine"}));
}

struct UnreadableStoreCase {
    const char* name;
    void (*make)(const std::string& path);
    int load;
};

void PrintTo(const UnreadableStoreCase& c, std::ostream* os) {
    *os << c.name;
}

class UnreadableStore : public KeptFiles,
                        public ::testing::WithParamInterface<UnreadableStoreCase> {};

TEST_P(UnreadableStore, IsNeverWritten) {
    GetParam().make(Sav());
    struct stat before {};
    ASSERT_EQ(::lstat(Sav().c_str(), &before), 0);
    SignalRecordStore store;
    EXPECT_EQ(store.Open(Sav()), GetParam().load);
    EXPECT_TRUE(store.WriteProtected());
    EXPECT_EQ(store.Count(), 0);
    store.Append(Sine("x"));
    EXPECT_EQ(store.Write(), -3);
    EXPECT_EQ(store.Close(), -3);
    struct stat after {};
    ASSERT_EQ(::lstat(Sav().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableStore,
    ::testing::Values(
        UnreadableStoreCase{"LinkLoop", [](const std::string& p) { fs::create_symlink(p, p); }, -1},
        UnreadableStoreCase{"Fifo", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, -1},
        UnreadableStoreCase{"Folder", [](const std::string& p) { fs::create_directory(p); }, -1},
        // 2 GiB, sparse: refused from its size, never read into memory.
        UnreadableStoreCase{"TwoGiB",
                            [](const std::string& p) {
                                WriteBytes(p, "");
                                ::truncate(p.c_str(), off_t{2} << 30);
                            },
                            -3},
        UnreadableStoreCase{"OneRecordTooMany",
                            [](const std::string& p) {
                                WriteBytes(p, std::string((params::kMaxSignalRecords + 1) *
                                                              params::kSignalRecordSize,
                                                          '\0'));
                            },
                            -3}),
    [](const ::testing::TestParamInfo<UnreadableStoreCase>& p) { return p.param.name; });

TEST_F(KeptFiles, TheStoreHoldsAtMostItsLimit) {
    WriteBytes(Sav(),
               std::string(params::kMaxSignalRecords * params::kSignalRecordSize + 87, '\0'));
    SignalRecordStore store;
    ASSERT_EQ(store.Open(Sav()), 1);
    EXPECT_EQ(static_cast<std::size_t>(store.Count()), params::kMaxSignalRecords);
    EXPECT_EQ(store.Append(Sine("one more")), -1);
    EXPECT_EQ(store.InsertAt(Sine("one more"), 1), -1);
}

// --- the folder's lock, held by someone else ----------------------------------------------

// Holds the lock of a folder as another process would (flock on its own open of the
// folder conflicts with every other open, also in this process).
class HeldFolderLock {
public:
    explicit HeldFolderLock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
    }
    ~HeldFolderLock() { Release(); }
    HeldFolderLock(const HeldFolderLock&) = delete;
    HeldFolderLock& operator=(const HeldFolderLock&) = delete;
    bool Held() const { return held_; }
    void Release() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
    bool held_ = false;
};

// A lock held without end: the store waits a bounded time, writes nothing and keeps
// its records; once the lock is free the next write stores them. At the end (Close)
// the store is written without the lock.
TEST_F(KeptFiles, ALockHeldByAnotherUserNeverFreezesAWrite) {
    WriteBytes(Sav(), Bytes({Sine("a")}));
    SignalRecordStore store;
    ASSERT_EQ(store.Open(Sav()), 1);
    HeldFolderLock other(folder_.Path());
    ASSERT_TRUE(other.Held());
    store.Append(Sine("b"));
    EXPECT_EQ(store.Write(), -5);
    EXPECT_EQ(Names(storetest::FileRecords(Sav())), std::vector<std::string>{"a"});
    other.Release();
    EXPECT_EQ(store.Write(), 1);
    EXPECT_EQ(Names(storetest::FileRecords(Sav())), (std::vector<std::string>{"a", "b"}));

    HeldFolderLock again(folder_.Path());
    store.Append(Sine("c"));
    EXPECT_EQ(store.Close(), 1) << "the last chance goes on without the lock";
    EXPECT_EQ(Names(storetest::FileRecords(Sav())), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(KeptFiles, TheSettingsAtTheEndAreWrittenDespiteAHeldLock) {
    WriteBytes(Cfg(), "Amplitude = 5\n");
    SettingsFile file;
    Settings settings = Start(file);
    HeldFolderLock other(folder_.Path());
    ASSERT_TRUE(other.Held());
    settings.amplitude = 1.5;
    ASSERT_EQ(file.Save(settings), 0);
    EXPECT_TRUE(file.WrittenWithoutLock());
    EXPECT_EQ(Read(ReadBytes(Cfg())).amplitude, 1.5);
}

// --- another instance ----------------------------------------------------------------------

TEST_F(KeptFiles, ASecondInstanceIsToldThatTheFirstRuns) {
    params::InstanceLock first;
    params::InstanceLock second;
    ASSERT_TRUE(first.Acquire(folder_.Path()));
    EXPECT_FALSE(first.OtherInstance());
    EXPECT_FALSE(second.Acquire(folder_.Path()));
    EXPECT_TRUE(second.OtherInstance());
    first.Release();
    EXPECT_TRUE(second.Acquire(folder_.Path() + "/"));
    EXPECT_FALSE(second.OtherInstance());
}

} // namespace
