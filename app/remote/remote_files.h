#pragma once
// The files a remote client may name (MMEMory:LOAD:DATA, :CATalog?, :DOWNload,
// :DELete): those of one folder, the remote data folder, and nothing else.
//
// A name is relative to the folder ("scope.csv", "runs/1.wav"). Refused with
// -257 "File name error": an empty name, a control character, an absolute path, a
// ".." component, a component of more than 255 bytes, a name of more than 1024
// bytes, a symbolic link anywhere on the way (so no link, and no link swapped in
// after a check, leads out of the folder), and anything but a regular file or a
// folder. A name that is not there: -256 "File name not found". The file is opened
// once, component by component from a descriptor of the folder without following
// links, and read through that descriptor (/proc/self/fd/N), so that what is read
// is exactly what was checked.
//
// The operator may open the whole file system instead (`anyFile`, --remote-any-file):
// then an absolute path, ".." and links are taken as the system resolves them (a
// relative name still starts in the folder); control characters are still refused,
// and only regular files are read.
//
// The folder is made (mode 0700, with its parents) when a command first needs it.
// Files stored by MMEMory:DOWNload are at most kMaxStoredFile bytes each, and the
// folder holds at most kMaxFolderBytes in all; they are written to a temporary file
// and renamed into place, never through a link. Not thread-safe; main thread.

#include "app/remote/scpi/errors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RemoteFileAccess {
    std::string folder;   // empty: DefaultRemoteFolder()
    bool anyFile = false; // the whole file system, as the operator chose
};

// $XDG_DATA_HOME/generator/remote, else ~/.local/share/generator/remote; "" when
// neither XDG_DATA_HOME nor HOME is set.
std::string DefaultRemoteFolder();

// What a file command met: code 0, or the SCPI error with its reason.
struct FileOutcome {
    int code = 0;
    std::string reason;

    bool Ok() const { return code == 0; }
};

// A regular file opened for reading; closes it when destroyed.
class OpenedFile {
public:
    OpenedFile() = default;
    OpenedFile(int descriptor, std::string shown) : fd_(descriptor), shown_(std::move(shown)) {}
    ~OpenedFile();
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // A path that opens this very file again ("/proc/self/fd/N"), for readers that
    // take a path.
    std::string Path() const;
    // The name as the client gave it, for messages.
    const std::string& Shown() const { return shown_; }

private:
    int fd_ = -1;
    std::string shown_;
};

struct CatalogEntry {
    std::string name;
    bool folder = false;
    int64_t bytes = 0;
};

struct Catalog {
    int64_t usedBytes = 0; // by the files listed
    int64_t freeBytes = 0; // on the file system of the folder
    std::vector<CatalogEntry> entries;
    bool cut = false; // more entries than kMaxCatalogEntries
};

class RemoteFiles {
public:
    static constexpr std::size_t kMaxName = 1024;
    static constexpr std::size_t kMaxComponent = 255;
    static constexpr std::size_t kMaxCatalogEntries = 1000;
    static constexpr int64_t kMaxStoredFile = 64LL << 20;
    static constexpr int64_t kMaxFolderBytes = 1LL << 30;

    explicit RemoteFiles(RemoteFileAccess access);

    const RemoteFileAccess& Access() const { return access_; }
    // The folder in use (absolute).
    const std::string& Folder() const { return folder_; }

    // Opens the regular file `name` for reading.
    FileOutcome Open(std::string_view name, OpenedFile& file) const;
    // The files and folders directly in the folder, by name.
    FileOutcome List(Catalog& catalog) const;
    // Whether `name` may name a stored file: a name alone (no folder), no control
    // character, not a temporary file's.
    FileOutcome CheckStoreName(std::string_view name) const;
    // Stores `bytes` as file `name` (replacing a regular file of that name).
    FileOutcome Store(std::string_view name, std::string_view bytes) const;
    // Deletes the regular file `name`.
    FileOutcome Delete(std::string_view name) const;

private:
    // A descriptor of the folder (made when missing), or -1 with the outcome.
    int OpenFolder(FileOutcome& outcome) const;
    // Checks `name` and opens the folder that holds its last component without
    // following links; returns that folder's descriptor (or -1) and the last
    // component in `last`.
    int OpenParent(std::string_view name, std::string& last, FileOutcome& outcome) const;

    RemoteFileAccess access_;
    std::string folder_;
};
