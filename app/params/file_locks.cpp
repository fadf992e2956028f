/*
 * Takes advisory exclusive flock locks. FolderLock tries for a bounded time to lock a directory,
 * records whether it got the lock or the wait ran out, and unlocks by closing the descriptor when
 * destroyed. InstanceLock takes a non-blocking lock on a lock file inside a folder and notes when
 * another holder has it. Both retry flock after EINTR.
 */
#include "app/params/file_locks.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace params {

namespace {

// flock, again after a signal interrupted the wait.
int Lock(int fd, int operation) {
    int result = 0;
    while ((result = ::flock(fd, operation)) != 0 && errno == EINTR) {
    }
    return result;
}

} // namespace

FolderLock::FolderLock(const std::string& folder, std::chrono::milliseconds wait) {
    // An empty folder name means the current directory.
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        if (Lock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if (errno != EWOULDBLOCK) {
            return; // locks unsupported here: the save goes on without one
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            busy_ = true;
            return;
        }
        // This polls every 5 ms until the lock is taken or the deadline passes; a 100 ms wait
        // makes about 20 tries.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) {
        ::close(fd_); // releases the lock
    }
}

bool InstanceLock::Acquire(const std::string& folder) {
    // Acquire may be called again; any lock held from before is dropped first.
    Release();
    other_ = false;
    std::string path = folder;
    if (!path.empty() && path.back() != '/') {
        path.push_back('/');
    }
    path += kInstanceLockFileName;
    // O_NOFOLLOW: a link put in its place is not followed (nor is anything written).
    fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd_ < 0) {
        return false;
    }
    struct stat status {};
    // Anything but a regular file, such as a directory or a device, is refused.
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        Release();
        return false;
    }
    if (Lock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // other_ is set only when the lock is busy, not for other failures.
        other_ = errno == EWOULDBLOCK;
        Release();
        return false;
    }
    held_ = true;
    return true;
}

void InstanceLock::Release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    held_ = false;
}

} // namespace params
