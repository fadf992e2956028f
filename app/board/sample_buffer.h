#pragma once
// A buffer of 16-bit samples that reads as zeros until written, and whose memory
// is taken only as it is written: the block is mapped from the system as fresh
// pages, which read as zeros and take memory only when first written. The program
// keeps a board memory of samples (32 MiB on a board of 16M samples) from its
// start; until a signal is computed into it, it costs neither memory nor the time
// of writing zeros.
//
// The block is mapped here, not taken from malloc: the program keeps large freed
// blocks in its heap for reuse (large_blocks.h), and calloc handing out such a
// block again would have to clear it by writing it. In a sanitizer's build the
// block comes from calloc after all: that allocator maps large blocks fresh too,
// and it reports an access beyond the buffer, which a mapping would not.

#include "app/board/large_blocks.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
        void* block = nullptr;
        if constexpr (kSanitizedAllocator) {
            block = std::calloc(count, sizeof(int16_t));
        } else {
            block = ::mmap(nullptr, count * sizeof(int16_t), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            block = block == MAP_FAILED ? nullptr : block;
        }
        if (block == nullptr) {
            return false;
        }
        samples_ = static_cast<int16_t*>(block);
        size_ = count;
        return true;
    }
    void Free() {
        if (samples_ != nullptr) {
            if constexpr (kSanitizedAllocator) {
                std::free(samples_);
            } else {
                ::munmap(samples_, size_ * sizeof(int16_t));
            }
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
