#include "app/board/completion_copy.h"

#include "signal/stream_copy.h"

#include <algorithm>
#include <new>

int32_t CompletionCopy::Completion(void* context, int16_t* samples, int32_t count,
                                   const std::atomic<uint8_t>* /*cancel*/) {
    auto* self = static_cast<CompletionCopy*>(context);
    if (self == nullptr) {
        return 1;
    }
    std::lock_guard lock(self->mutex_);
    ++self->completions_;
    const auto wanted =
        samples == nullptr || count < 1 ? std::size_t{0} : static_cast<std::size_t>(count);
    // The previous copy's block takes the new one when it is large enough and not
    // more than twice as large: a Start after a Start copies into memory already
    // mapped instead of faulting in a fresh block of the same size. Otherwise it is
    // freed before the new one is allocated.
    self->size_ = 0;
    if (wanted == 0 || self->capacity_ < wanted || self->capacity_ / 2 > wanted) {
        self->FreeBlock();
    }
    if (wanted == 0) {
        return 1;
    }
    if (!self->block_) {
        // Not value-initialised: the copy below writes every sample once.
        self->block_.reset(new (std::nothrow) int16_t[wanted]);
        if (!self->block_) {
            return 1;
        }
        self->capacity_ = wanted;
    }
    // Nothing reads the copy: a board memory of it is stored around the caches.
    if (wanted >= samplecopy::kAroundCachesFrom) {
        samplecopy::CopyAroundCaches(self->block_.get(), samples, wanted);
    } else {
        std::copy(samples, samples + wanted, self->block_.get());
    }
    self->size_ = wanted;
    return 1;
}

void CompletionCopy::FreeBlock() {
    block_.reset();
    capacity_ = 0;
    size_ = 0;
}

void CompletionCopy::Clear() {
    std::lock_guard lock(mutex_);
    FreeBlock();
}

std::size_t CompletionCopy::Size() const {
    std::lock_guard lock(mutex_);
    return size_;
}

std::size_t CompletionCopy::Capacity() const {
    std::lock_guard lock(mutex_);
    return capacity_;
}

int CompletionCopy::Completions() const {
    std::lock_guard lock(mutex_);
    return completions_;
}
