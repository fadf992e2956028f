/*
 * Replaces a file as a whole by writing a uniquely named temporary beside its link-resolved target
 * and renaming it over that target, so the target holds either the old or the new bytes. Calls go
 * Create, then any number of Write, then Commit or Discard; fd_, failed_, path_ and tempPath_
 * carry the state between them. RemoveStaleTemporaries deletes the temporaries of processes that
 * no longer exist, recognised by the pid in their name.
 */
#include "app/params/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace params {

namespace {

// "a" gives ".", "/a" gives "/", and "x/y/a" gives "x/y".
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Most links followed before a chain counts as a loop (as the kernel's limit).
constexpr int kMaxLinks = 40;

std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process of a temporary file name "<name>.tmp<pid>_<n>"; 0 when `entry` is
// not one of `name`'s.
long TemporaryOwner(std::string_view entry, std::string_view name) {
    const std::string prefix = std::string(name) + ".tmp";
    if (!entry.starts_with(prefix)) {
        return 0;
    }
    entry.remove_prefix(prefix.size());
    const auto underscore = entry.find('_');
    // "set.ini.tmp123_4" gives 123; the pid part must be all digits and at most ten characters,
    // and the counter part all digits, so "set.ini.tmp_4" gives 0.
    if (underscore == std::string_view::npos || underscore > 10 ||
        !AllDigits(entry.substr(0, underscore)) || !AllDigits(entry.substr(underscore + 1))) {
        return 0;
    }
    return std::stol(std::string(entry.substr(0, underscore)));
}

// Flushes the folder entry of a rename; failures only weaken crash safety.
void SyncFolder(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// Follows symbolic links one at a time, resolving a relative target against the folder of the
// link. It stops at the first path that is not a link, at a link it cannot read, or after
// kMaxLinks steps, and returns the path reached.
std::string WriteTargetOf(const std::string& path) {
    std::string current = path;
    for (int link = 0; link < kMaxLinks; ++link) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
            return current;
        }
        target.resize(static_cast<std::size_t>(length));
        current = target.front() == '/' ? target : FolderOf(current) + "/" + target;
    }
    return current;
}

int RemoveStaleTemporaries(const std::string& path) {
    const std::string target = WriteTargetOf(path);
    const std::string name = FileNameOf(target);
    if (name.empty()) {
        return 0;
    }
    int removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FolderOf(target), error)) {
        const long owner = TemporaryOwner(entry.path().filename().string(), name);
        // 0 means the name is not a temporary of this file; values beyond INT_MAX are skipped
        // because they would not survive the pid_t cast.
        if (owner <= 0 || owner > INT_MAX) {
            continue;
        }
        // Signal 0 only asks whether the process exists.
        if (::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH &&
            ::unlink(entry.path().c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

bool AtomicFile::Create(const std::string& requested) {
    // A second Create first drops the temporary of the first.
    Discard();
    if (requested.empty()) {
        return false;
    }
    const std::string path = WriteTargetOf(requested);
    // Only a regular file is ever replaced: a device, a FIFO or a folder at the end
    // of a link stays what it is (as root, a link to /dev/null must not replace it).
    if (struct stat existing{};
        ::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        errno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // The counter is shared by every AtomicFile of the process, so two Creates in the same process
    // get different names; O_EXCL together with up to 100 retries on EEXIST covers a name that is
    // already taken.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        struct stat old {};
        // The temporary takes over the permission bits of the file it replaces; otherwise it keeps
        // 0666 as reduced by the umask.
        if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
            ::fchmod(fd, old.st_mode & 07777);
        }
        fd_ = fd;
        failed_ = false;
        path_ = path;
        tempPath_ = candidate;
        return true;
    }
    return false;
}

bool AtomicFile::Write(std::string_view bytes) {
    if (fd_ < 0) {
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        // An interrupted write is retried, and a partial write continues with the rest; any other
        // failure sets failed_ so that Commit refuses the file.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool AtomicFile::Commit() {
    if (fd_ < 0) {
        return false;
    }
    // fsync runs before the rename so the new contents are on disk before they replace the old.
    // close is evaluated first, so it runs even when the fsync failed or was skipped.
    bool ok = !failed_ && ::fsync(fd_) == 0;
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    // SyncFolder makes the rename itself lasting.
    if (ok && ::rename(tempPath_.c_str(), path_.c_str()) == 0) {
        SyncFolder(path_);
        tempPath_.clear();
        return true;
    }
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
    return false;
}

void AtomicFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

} // namespace params
