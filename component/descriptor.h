#pragma once
// A file descriptor closed when it goes out of scope (and with it, any flock it holds).

#include <unistd.h>

#include <utility>

namespace quorvel {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }
    // Keeps the descriptor open beyond this object; the caller closes it.
    int Release() { return std::exchange(fd_, -1); }
    // Closes now and reports whether the close succeeded (a late write error).
    bool Close() {
        const int result = ::close(std::exchange(fd_, -1));
        return result == 0;
    }

private:
    int fd_;
};

} // namespace quorvel
