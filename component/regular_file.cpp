/*
 * Reads a whole small file into memory only when it is a regular file no larger than the caller's
 * limit, and reports any other outcome as a FileRead with a status and a reason. ReadRegularFile
 * checks the path with stat and then opens it. It hands the descriptor to ReadOpenedFile, which
 * checks again with fstat and reads in chunks. The Descriptor wrapper closes the file after that
 * call returns.
 */
#include "component/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

FileRead Failed(FileStatus status, std::string reason, std::uint64_t size = 0) {
    FileRead read;
    read.status = status;
    read.reason = std::move(reason);
    read.size = size;
    return read;
}

// ENOENT and ENOTDIR both mean nothing is at the path and become Missing; any other errno, such as
// EACCES or ELOOP, becomes Unreadable.
FileRead FromErrno(int error) {
    if (error == ENOENT || error == ENOTDIR) {
        return Failed(FileStatus::Missing, std::strerror(error));
    }
    return Failed(FileStatus::Unreadable, std::strerror(error));
}

std::string TooLargeReason(std::size_t limit) {
    return "larger than " + std::to_string(limit) + " bytes";
}

// Closes its descriptor when it leaves scope, so the opened file is closed on every return path
// after the open. A negative value from a failed open is never closed, and copying is deleted so
// the descriptor is closed at most once.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

} // namespace

const char* FileStatusText(FileStatus status) {
    switch (status) {
    case FileStatus::Ok:
        return "read";
    case FileStatus::Missing:
        return "missing";
    case FileStatus::NotRegular:
        return "not a regular file";
    case FileStatus::Unreadable:
        return "unreadable";
    case FileStatus::TooLarge:
        return "too large";
    }
    return "unreadable";
}

FileRead ReadRegularFile(const std::string& path, std::size_t limit) {
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) {
        return FromErrno(errno);
    }
    if (!S_ISREG(before.st_mode)) {
        return Failed(FileStatus::NotRegular, "not a regular file");
    }
    if (static_cast<std::uint64_t>(before.st_size) > limit) {
        return Failed(FileStatus::TooLarge, TooLargeReason(limit),
                      static_cast<std::uint64_t>(before.st_size));
    }
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.Get() < 0) {
        return FromErrno(errno);
    }
    // The descriptor is checked again there, because the path may name a different file by the
    // time it is opened.
    return ReadOpenedFile(file.Get(), limit);
}

FileRead ReadOpenedFile(int fd, std::size_t limit) {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        return Failed(FileStatus::Unreadable, std::strerror(errno));
    }
    if (!S_ISREG(opened.st_mode)) {
        return Failed(FileStatus::NotRegular, "not a regular file");
    }
    const auto size = static_cast<std::uint64_t>(opened.st_size);
    if (size > limit) {
        return Failed(FileStatus::TooLarge, TooLargeReason(limit), size);
    }
    FileRead read;
    // The fstat size is only a hint for the reservation. The loop reads to end of file, and the
    // reported size is what was actually read.
    read.bytes.reserve(static_cast<std::size_t>(size));
    // At most one byte past the limit: a file that grew while it was read is too large.
    char chunk[65536];
    while (true) {
        // With limit 10, a file that grew to 15 bytes yields 11 bytes, and the next pass finds
        // room 0 and reports TooLarge with size 11. A 10-byte file reads 10 bytes, then gets 0 at
        // end of file.
        const std::size_t room = limit + 1 - read.bytes.size();
        if (room == 0) {
            return Failed(FileStatus::TooLarge, TooLargeReason(limit), read.bytes.size());
        }
        const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, room));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Failed(FileStatus::Unreadable, std::strerror(errno), size);
        }
        if (n == 0) {
            break;
        }
        read.bytes.append(chunk, static_cast<std::size_t>(n));
    }
    read.size = read.bytes.size();
    read.status = FileStatus::Ok;
    return read;
}

} // namespace quorvel
