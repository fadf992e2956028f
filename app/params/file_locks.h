#pragma once
// Locks that let instances of the program share one folder of settings and saved
// signals (flock(2): advisory, released by the kernel when the process ends, also
// when it is killed).
//
// FolderLock: held only while a file of the folder is checked and replaced, so two
// instances never check and replace the same file at the same time. The folder is
// readable by others, so anyone can hold its lock: the wait is bounded
// (kFolderLockWait), and a lock still held then is Busy(): the caller keeps its data
// for a later save instead of waiting on. When the folder cannot be opened at all
// the save goes on without the lock.
//
// InstanceLock: held for a whole run on the file "generator.lock" in the folder;
// an instance that finds it held knows that another one runs on the same files.
// The lock file stays (removing it would race with an instance that just opened
// it); it is empty.

#include <chrono>
#include <string>

namespace params {

inline constexpr const char* kInstanceLockFileName = "generator.lock";
// Longest wait for the folder lock: an instance of the program holds it for one save.
inline constexpr std::chrono::milliseconds kFolderLockWait{2000};

class FolderLock {
public:
    // Waits at most `wait` for the lock on `folder`, asking again every few
    // milliseconds (a signal never extends the wait).
    explicit FolderLock(const std::string& folder,
                        std::chrono::milliseconds wait = kFolderLockWait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Held() const { return held_; }
    // Another process (or another open of the folder) held the lock for the whole wait.
    bool Busy() const { return busy_; }

private:
    int fd_ = -1;
    bool held_ = false;
    bool busy_ = false;
};

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock in `folder` (ending in "/" or not) without waiting. False when
    // another process (or another InstanceLock of this one) holds it; also false,
    // with OtherInstance() false, when the lock file cannot be made.
    bool Acquire(const std::string& folder);
    void Release();

    bool Held() const { return fd_ >= 0 && held_; }
    // Whether Acquire found the lock held by another instance.
    bool OtherInstance() const { return other_; }

private:
    int fd_ = -1;
    bool held_ = false;
    bool other_ = false;
};

} // namespace params
