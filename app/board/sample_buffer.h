#pragma once
// A buffer of 16-bit samples that reads as zeros until written, and whose memory
// is taken only as it is written: the block is mapped from the system as fresh
// pages, which read as zeros and take memory only when first written. The program
// keeps a board memory of samples (32 MiB on a board of 16M samples) from its
// start; until a signal is computed into it, it costs neither memory nor the time
// of writing zeros.
//
// The block is mapped here, not taken from malloc: the program keeps large freed
// blocks in its heap for reuse (large_blocks.h), and a block handed out again from
// there would have to be cleared by writing it.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace board {

class SampleBuffer {
public:
    SampleBuffer() = default;
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;
    ~SampleBuffer() { Free(); }

    // Replaces the buffer by `count` zero samples; false, and the buffer empty, when
    // they cannot be had. The old block is freed first, so that the two never take
    // memory at once.
    bool Allocate(std::size_t count) {
        Free();
        if (count == 0) {
            return true;
        }
        if (count > SIZE_MAX / sizeof(int16_t)) {
            return false;
        }
        void* block = ::mmap(nullptr, count * sizeof(int16_t), PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) {
            return false;
        }
        samples_ = static_cast<int16_t*>(block);
        size_ = count;
        return true;
    }
    void Free() {
        if (samples_ != nullptr) {
            ::munmap(samples_, size_ * sizeof(int16_t));
        }
        samples_ = nullptr;
        size_ = 0;
    }

    int16_t* data() { return samples_; }
    const int16_t* data() const { return samples_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const int16_t* begin() const { return samples_; }
    const int16_t* end() const { return samples_ + size_; }

private:
    int16_t* samples_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace board
