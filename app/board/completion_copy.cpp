#include "app/board/completion_copy.h"

#include <new>

int32_t CompletionCopy::Completion(void* context, int16_t* samples, int32_t count,
                                   const std::atomic<uint8_t>* /*cancel*/) {
    auto* self = static_cast<CompletionCopy*>(context);
    if (self == nullptr) {
        return 1;
    }
    std::lock_guard lock(self->mutex_);
    ++self->completions_;
    std::vector<int16_t>& copy = self->samples_;
    const auto wanted =
        samples == nullptr || count < 1 ? std::size_t{0} : static_cast<std::size_t>(count);
    // The previous copy's block takes the new one when it is large enough and not
    // more than twice as large: a Start after a Start copies into memory already
    // mapped instead of faulting in a fresh block of the same size. Otherwise it is
    // freed before the new one is allocated.
    copy.clear();
    if (wanted == 0 || copy.capacity() < wanted || copy.capacity() / 2 > wanted) {
        copy.shrink_to_fit();
    }
    if (wanted == 0) {
        return 1;
    }
    try {
        copy.assign(samples, samples + count);
    } catch (const std::bad_alloc&) {
        copy.clear();
    }
    return 1;
}

void CompletionCopy::Clear() {
    std::lock_guard lock(mutex_);
    samples_.clear();
    samples_.shrink_to_fit();
}

std::size_t CompletionCopy::Size() const {
    std::lock_guard lock(mutex_);
    return samples_.size();
}

std::size_t CompletionCopy::Capacity() const {
    std::lock_guard lock(mutex_);
    return samples_.capacity();
}

int CompletionCopy::Completions() const {
    std::lock_guard lock(mutex_);
    return completions_;
}
