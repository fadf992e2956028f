#pragma once
// What the program tells the operator about its own files ("generator.cfg",
// "generator.sav") when it cannot keep them as usual. The text table has no such
// texts, so they are given here in both languages; the caller picks the language of
// the settings and shows them with caption 3 "Attention!".

#include <string>
#include <string_view>

namespace params {

enum class FileNotice {
    AnotherInstance,      // `file`: the folder another running instance uses too
    SettingsUnreadable,   // `file`, `detail`: why it cannot be read
    SettingsTooLarge,     // `file`, `detail`: where the ignored file was kept
    SettingsTooLargeKept, // `file`, `detail`: why it could not be moved aside
    StoreUnreadable,      // `file`, `detail`: why it cannot be read
    StoreTooLarge,        // `file`
    StoreChanged,         // `file`: changed by another program; the change was not written
    StoreFull,            // no file: the list holds the most records it can
    StoreNotWritten,      // `file`, `detail`: why a change was not written
    FolderBusy,           // `file`: the folder whose lock another process holds
    SweepsUnreadable,     // `file`, `detail`: the sweeps file cannot be read
    SweepsNotWritten,     // `file`, `detail`: why the sweeps were not written
};

std::string FileNoticeText(FileNotice notice, bool english, std::string_view file,
                           std::string_view detail = {});

} // namespace params
