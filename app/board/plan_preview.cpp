/*
 * Runs the preview computation and hands its result from the worker thread to the main thread.
 * Each Start takes a new serial. The completion builds a picture tagged with that serial, puts it
 * under the mutex and calls ready_. Collect keeps the picture only if it belongs to the last Start
 * and has not been collected or dropped, and equal started_ and collected_ mean nothing is
 * awaited. Starts reuse one buffer, which Codes exposes only while the collected picture is
 * current.
 */
#include "app/board/plan_preview.h"

#include <algorithm>
#include <new>
#include <utility>

PlanPreview::PlanPreview(std::function<void()> ready) : ready_(std::move(ready)) {}

bool PlanPreview::Start(IUndula& planner, UndulaRequest& request, int32_t base, int32_t bits,
                        const PreviewFacts& facts, double phase) {
    if (facts.points < 1) {
        return false;
    }
    try {
        // The buffer only grows; a smaller plan reuses the larger storage, and Codes limits itself
        // to the picture's points.
        if (buffer_.size() < static_cast<std::size_t>(facts.points)) {
            buffer_.clear();
            buffer_.shrink_to_fit(); // never both buffers at once
            buffer_.resize(static_cast<std::size_t>(facts.points));
        }
    } catch (const std::bad_alloc&) {
        // Failing to grow also drops the last picture, since the emptied buffer no longer holds
        // its codes.
        Release();
        return false;
    }
    request.samples = buffer_.data();
    request.sampleCount = facts.points;
    // The serial and facts are stored before the worker starts, because the completion reads them
    // without the lock.
    pendingSerial_ = started_ + 1;
    pendingFacts_ = facts;
    // From here the buffer no longer holds the codes of the last picture.
    started_ = pendingSerial_;
    if (planner.Start(&request, base, bits, phase, &PlanPreview::Completion, this, 0) < 1) {
        collected_ = started_; // nothing to wait for
        return false;
    }
    return true;
}

void PlanPreview::Release() {
    collected_ = started_;
    picture_.reset();
    {
        std::lock_guard lock(mutex_);
        finished_.reset();
    }
    buffer_.clear();
    buffer_.shrink_to_fit();
}

bool PlanPreview::Collect() {
    std::optional<PreviewPicture> finished;
    {
        std::lock_guard lock(mutex_);
        finished = std::move(finished_);
        finished_.reset();
    }
    // A result from an older Start, or one that arrives after Cancelled or Release marked it
    // collected, is thrown away.
    if (!finished || finished->serial != started_ || collected_ == started_) {
        return false; // an earlier start's, or none
    }
    picture_ = std::move(finished);
    collected_ = started_;
    return true;
}

std::span<const int16_t> PlanPreview::Codes() const {
    // Empty while a newer Start is computing, because the buffer then holds, or is about to hold,
    // other codes.
    if (!picture_ || picture_->serial != started_ || Computing()) {
        return {};
    }
    const auto points = static_cast<std::size_t>(picture_->facts.points);
    return std::span<const int16_t>(buffer_.data(), std::min(points, buffer_.size()));
}

std::size_t PlanPreview::MemoryBytes() const {
    std::size_t bytes = buffer_.capacity() * sizeof(int16_t);
    if (picture_) {
        bytes += picture_->trace.capacity() * sizeof(int16_t) +
                 picture_->law.capacity() * sizeof(FrequencyPoint);
    }
    return bytes;
}

std::vector<int16_t> PlanPreview::Reduce(std::span<const int16_t> codes, std::size_t values,
                                         const std::atomic<uint8_t>* cancel) {
    if (codes.size() <= values) {
        return std::vector<int16_t>(codes.begin(), codes.end());
    }
    // The runs split the codes as evenly as integer division allows: 10 codes with values 6 give 3
    // runs bounded at 0, 3, 6 and 10, and each run adds two values.
    const std::size_t runs = std::max<std::size_t>(values / 2, 1);
    std::vector<int16_t> trace;
    trace.reserve(runs * 2);
    for (std::size_t run = 0; run < runs; ++run) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed) != 0) {
            return {};
        }
        const std::size_t begin = run * codes.size() / runs;
        const std::size_t end = (run + 1) * codes.size() / runs;
        const auto [low, high] =
            std::minmax_element(codes.begin() + static_cast<std::ptrdiff_t>(begin),
                                codes.begin() + static_cast<std::ptrdiff_t>(end));
        // In the order they occur, so that a line through the trace follows the codes.
        if (low <= high) {
            trace.push_back(*low);
            trace.push_back(*high);
        } else {
            trace.push_back(*high);
            trace.push_back(*low);
        }
    }
    return trace;
}

int32_t PlanPreview::Completion(void* context, int16_t* samples, int32_t count,
                                const std::atomic<uint8_t>* cancel) {
    auto* self = static_cast<PlanPreview*>(context);
    // With nothing usable to measure, no picture is made and the last one stays; every path
    // returns 1.
    if (self == nullptr || samples == nullptr || count < 1) {
        return 1;
    }
    try {
        PreviewPicture picture;
        picture.serial = self->pendingSerial_;
        picture.facts = self->pendingFacts_;
        const std::span<const int16_t> codes(samples, static_cast<std::size_t>(count));
        picture.trace = Reduce(codes, kTraceValues, cancel);
        if (picture.trace.empty()) {
            return 1; // cancelled meanwhile
        }
        // The trace holds every run's lowest and highest code, so its extremes are those of the
        // whole buffer.
        const auto [low, high] = std::minmax_element(picture.trace.begin(), picture.trace.end());
        picture.lowest = *low;
        picture.highest = *high;
        // Measured on every code, here on the worker: millions of them take longer
        // than the main thread may wait.
        picture.measurements =
            MeasureCodes(codes, picture.facts.clock, picture.facts.voltsPerCode, cancel);
        if (HasFrequencyLaw(picture.facts)) {
            picture.law = FrequencyLaw(codes, picture.facts.clock, kLawPoints, cancel);
        }
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed) != 0) {
            return 1; // cancelled meanwhile
        }
        {
            std::lock_guard lock(self->mutex_);
            self->finished_ = std::move(picture);
        }
    } catch (const std::bad_alloc&) {
        return 1; // no picture: the last one stays
    }
    // ready_ is called after the mutex is released, so the main thread's Collect can take the lock
    // at once.
    if (self->ready_) {
        self->ready_();
    }
    return 1;
}
