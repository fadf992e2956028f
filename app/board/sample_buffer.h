#pragma once
// A buffer of 16-bit samples that reads as zeros until written, and whose memory
// is taken only as it is written: the block comes from calloc, which hands a large
// block out as fresh pages of the system without writing them. The program keeps
// a board memory of samples (32 MiB on a board of 16M samples) from its start;
// until a signal is computed into it, it costs neither memory nor the time of
// writing zeros.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace board {

class SampleBuffer {
public:
    // Replaces the buffer by `count` zero samples; false, and the buffer empty, when
    // they cannot be had. The old block is freed first, so that the two never take
    // memory at once.
    bool Allocate(std::size_t count) {
        Free();
        if (count == 0) {
            return true;
        }
        samples_.reset(static_cast<int16_t*>(std::calloc(count, sizeof(int16_t))));
        if (!samples_) {
            return false;
        }
        size_ = count;
        return true;
    }
    void Free() {
        samples_.reset();
        size_ = 0;
    }

    int16_t* data() { return samples_.get(); }
    const int16_t* data() const { return samples_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const int16_t* begin() const { return samples_.get(); }
    const int16_t* end() const { return samples_.get() + size_; }

private:
    struct FreeBlock {
        void operator()(int16_t* block) const { std::free(block); }
    };
    std::unique_ptr<int16_t[], FreeBlock> samples_;
    std::size_t size_ = 0;
};

} // namespace board
