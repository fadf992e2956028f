#pragma once
// Reading a small file that someone else may have put in place: the program's
// settings and saved signals, the simulated board's files, registry.location.
//
// Only a regular file is ever opened. The path is checked with stat(2) first, and
// opened with O_NONBLOCK, so that a FIFO or a device put in its place between the
// check and the open cannot block the caller (a FIFO with no writer would wait for
// ever, /dev/zero would never end); the opened file is checked again with fstat.
// A file larger than the caller's limit is not read at all, and one that grows past
// the limit while it is read is reported as too large, so memory stays bounded.

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel {

enum class FileStatus {
    Ok,
    Missing,    // no such file (or a folder on the way is missing)
    NotRegular, // a folder, FIFO, device or socket
    Unreadable, // exists but cannot be opened or read (permissions, a link loop, I/O)
    TooLarge,   // larger than the limit
};

struct FileRead {
    FileStatus status = FileStatus::Missing;
    std::string bytes;      // the whole file, when Ok
    std::string reason;     // why not, for every other status (for messages)
    std::uint64_t size = 0; // the size found (also when TooLarge)
};

// Reads the whole regular file `path` of at most `limit` bytes.
FileRead ReadRegularFile(const std::string& path, std::size_t limit);
// The same from a file already opened (read from its current position; not closed).
FileRead ReadOpenedFile(int fd, std::size_t limit);

// "missing", "not a regular file", ... for messages.
const char* FileStatusText(FileStatus status);

} // namespace quorvel
