#pragma once
// Locks that let instances of the program share one folder of settings and saved
// signals (flock(2): advisory, released by the kernel when the process ends, also
// when it is killed).
//
// FolderLock: held only while a file of the folder is checked and replaced, so two
// instances never check and replace the same file at the same time. Best effort:
// when the folder cannot be locked the save goes on without it.
//
// InstanceLock: held for a whole run on the file "generator.lock" in the folder;
// an instance that finds it held knows that another one runs on the same files.
// The lock file stays (removing it would race with an instance that just opened
// it); it is empty.

#include <string>

namespace params {

inline constexpr const char* kInstanceLockFileName = "generator.lock";

class FolderLock {
public:
    // Waits for the lock on `folder` (other holders keep it for a save only).
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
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
