#pragma once
// The settings file "generator.cfg" over one run of the program: read once at the
// start, written once at the end (settings.h), without losing what someone else
// keeps in it.
//
// - Only a regular file is read, and without blocking (component/regular_file.h):
//   a FIFO or a device in its place is "cannot be read".
// - A file that exists but cannot be read (permissions, a link loop, a folder or a
//   FIFO in its place) leaves the start-up defaults and is never written.
// - A file of 131,072 bytes or more is ignored, as the reader documents. It is
//   moved aside first, to "generator.cfg.bak" (or ".bak.2" ... ".bak.99" when those
//   exist), so that the file written at the end replaces nothing of the operator's;
//   when it cannot be moved it is never written.
// - At the end, when the file is as it was read (or there is none), every value is
//   written as before. When it changed since it was read (another instance of the
//   program, the operator with an editor), the newer file is read and only the
//   values this run changed are written over it; its other values stay.
// - A symbolic link is written through to the file it names (atomic_file.h), and
//   the temporary files of saves that were killed are removed when the file is
//   read.
// Notice() tells what the start-up has to tell the operator about the file, once.
//
// Main thread only.

#include "app/params/file_notices.h"
#include "app/params/program_files.h"
#include "app/params/settings.h"

#include <optional>
#include <string>
#include <string_view>

namespace params {

// Every key whose value differs between `loaded` (as read at the start) and `current`
// (as the run leaves it) comes from `current`; every other one from `newer`. Keys
// merge one by one, also those one field groups (a window's X and Y, the six sweep
// and burst keys); the load impedance list takes this run's additions and removals
// over the newer list.
Settings MergeSettings(const Settings& newer, const Settings& loaded, const Settings& current);

// "<file>.bak", or the first of "<file>.bak.2" .. "<file>.bak.99" that does not
// exist; empty when all do.
std::string SettingsBackupPath(const std::string& file);

struct SettingsNotice {
    FileNotice kind = FileNotice::SettingsUnreadable;
    std::string file;
    std::string detail;
};

class SettingsFile {
public:
    // Start-up: the file of the program at `programPath` (ProgramFilePath; for a
    // read-only program folder a file beside the program is read when the user has
    // none yet) into `settings`, every value checked (LoadSettings). Returns 0, -6
    // when reading raised an exception, -1 when the program path cannot be split.
    int Load(Settings& settings, const WindowGeometry& frame, std::string_view programPath,
             const FileLocationContext& context);
    // The same for the file at `path`; `fallback` (may be empty) is read instead
    // when there is no file at `path`.
    int LoadFile(Settings& settings, const WindowGeometry& frame, const std::string& path,
                 const std::string& fallback = {});

    // What the start-up must tell the operator about the file; empty when nothing.
    const std::optional<SettingsNotice>& Notice() const { return notice_; }

    // Program end: writes `current` (merged over a newer file, see above). 0 when
    // written; -1 when not: no path, the folder cannot be made, the file cannot be
    // read or replaced (Problem() says why).
    int Save(const Settings& current);

    const std::string& Path() const { return path_; }
    // The file exists but cannot be read (or was too large to be moved aside).
    bool WriteProtected() const { return writeProtected_; }
    // Whether the last Save found the file changed since it was read.
    bool MergedWithNewerFile() const { return merged_; }
    // Whether the last Save found the folder's lock held by another process for the
    // whole bounded wait (file_locks.h) and went on without it.
    bool WrittenWithoutLock() const { return writtenWithoutLock_; }
    const std::string& Problem() const { return problem_; }

private:
    std::string path_;
    WindowGeometry frame_;
    Settings loaded_;
    bool knownPresent_ = false; // the file as last read or written
    std::string knownBytes_;
    bool writeProtected_ = false;
    bool merged_ = false;
    bool writtenWithoutLock_ = false;
    std::optional<SettingsNotice> notice_;
    std::string problem_;
};

} // namespace params
