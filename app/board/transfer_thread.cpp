/*
 * Runs the board's transfer jobs on a std::thread and reports what they did. Each Begin function
 * first calls Prepare, which aborts and joins any earlier thread and resets the outcome and the
 * shared atomics, then starts a thread on Run, RunComputed or RunReplay. Each job ends in Finish,
 * which stores the outcome, sets the done and finished bytes and calls `ended`. Join waits for the
 * thread and returns the outcome it wrote.
 */
#include "app/board/transfer_thread.h"

#include <algorithm>
#include <utility>

int32_t SendSamples(IADCDevice& device, int32_t format, const int16_t* samples, int32_t count,
                    const std::atomic<uint8_t>& abort, std::atomic<int32_t>& progress,
                    bool& exceptionRaised) {
    exceptionRaised = false;
    // A null address or a count below 1 returns before progress is touched.
    if (samples == nullptr || count < 1) {
        return -1;
    }
    try {
        progress.store(0);
        int32_t remaining = count;
        const int16_t* at = samples;
        int32_t result = 0;
        while (remaining > 0) {
            result = device.LoadSamples(format, at, std::min(kTransferChunk, remaining), 0);
            // The loop ends after the short last chunk: 2500 samples go as 1024, 1024 and 452, and
            // the third call breaks because 452 is below 1024. An exact multiple such as 2048 ends
            // when remaining reaches 0.
            if (result < 1 || abort.load() != 0 || remaining < kTransferChunk) {
                break;
            }
            // The progress holds the samples sent before this chunk, so it lags one chunk behind;
            // for 2500 it reads 0 and then 1024.
            progress.store(count - remaining);
            remaining -= kTransferChunk;
            at += kTransferChunk;
        }
        return result;
    } catch (...) {
        exceptionRaised = true;
        return -1;
    }
}

TransferThread::~TransferThread() {
    Abort();
    Join();
}

void TransferThread::Prepare() {
    if (Exists()) {
        Abort();
        Join();
    }
    // The reset follows the join, so no thread is writing these fields.
    outcome_ = TransferOutcome{};
    abort_.store(0);
    done_.store(0);
    progress_.store(0);
    // Zero means a transfer runs; Finish and Join set it back to 1.
    finished_.store(0);
}

void TransferThread::Begin(IADCDevice& device, int32_t format, std::vector<int16_t> block,
                           CompletionCopy* copy) {
    Prepare();
    job_ = TransferJob::FileBlock;
    block_ = std::move(block);
    // The device is captured by reference and `copy` by pointer, so both must outlive the thread.
    thread_ = std::thread([this, &device, format, copy] { Run(device, format, copy); });
}

void TransferThread::BeginComputed(IADCDevice& device, IUndula& signal, BoardSettings& settings,
                                   const int16_t* samples, int32_t count) {
    Prepare();
    job_ = TransferJob::Computed;
    thread_ = std::thread([this, &device, &signal, &settings, samples, count] {
        RunComputed(device, signal, settings, samples, count);
    });
}

void TransferThread::BeginReplay(IADCDevice& device) {
    Prepare();
    job_ = TransferJob::Replay;
    thread_ = std::thread([this, &device] { RunReplay(device); });
}

void TransferThread::Finish(const TransferOutcome& outcome) {
    outcome_ = outcome;
    done_.store(1);
    finished_.store(1);
    if (ended) {
        ended();
    }
}

void TransferThread::Run(IADCDevice& device, int32_t format, CompletionCopy* copy) {
    TransferOutcome outcome;
    outcome.job = TransferJob::FileBlock;
    outcome.sendResult =
        SendSamples(device, format, block_.data(), static_cast<int32_t>(block_.size()), abort_,
                    progress_, outcome.sendException);
    if (copy != nullptr) {
        // The copy is cleared after sending, whether the send succeeded, failed or was aborted.
        copy->Clear();
    }
    if (abort_.load() != 0) {
        outcome.aborted = true;
    } else if (outcome.sendResult >= 1) {
        // A block that did not reach the board whole is not played.
        outcome.startAttempted = true;
        try {
            outcome.startResult = device.StartOutput();
        } catch (...) {
            outcome.startResult = -1;
        }
    }
    block_.clear();
    // shrink_to_fit asks for the capacity to be released too, so the block's memory need not wait
    // for the next job.
    block_.shrink_to_fit();
    Finish(outcome);
}

void TransferThread::RunComputed(IADCDevice& device, IUndula& signal, BoardSettings& settings,
                                 const int16_t* samples, int32_t count) {
    TransferOutcome outcome;
    outcome.job = TransferJob::Computed;
    try {
        // Blocks until the library's computation ends; the main thread's cancel of the signal
        // object ends it early.
        signal.Query(QueryWait, nullptr);
        if (abort_.load() != 0) {
            outcome.aborted = true;
            Finish(outcome);
            return;
        }
        // The progress reads 1 after the wait, 2 before the load, and kComputedPhases after a
        // start attempt.
        progress_.store(1);
        // The board's settings once more with the library's clock. Into a local:
        // the record's clock is a packed, possibly misaligned field.
        double clock = settings.clock;
        signal.Query(QuerySampleClock, &clock);
        settings.clock = clock;
        float boardClock = 0;
        device.ApplySettings(1, &settings, &boardClock);
        progress_.store(2);
        outcome.sendResult = device.LoadSamples(Format2, samples, count, 0);
    } catch (...) {
        outcome.sendException = true;
        outcome.sendResult = -1;
    }
    if (abort_.load() != 0) {
        outcome.aborted = true;
    } else if (outcome.sendResult >= 1) {
        // A buffer that did not reach the board is not played.
        outcome.startAttempted = true;
        try {
            outcome.startResult = device.StartOutput();
        } catch (...) {
            outcome.startResult = -1;
        }
        // The full count is reached only when StartOutput was attempted.
        progress_.store(kComputedPhases);
    }
    Finish(outcome);
}

void TransferThread::RunReplay(IADCDevice& device) {
    TransferOutcome outcome;
    outcome.job = TransferJob::Replay;
    outcome.startAttempted = true;
    try {
        outcome.startResult = device.StartOutput();
    } catch (...) {
        outcome.startResult = -1;
    }
    Finish(outcome);
}

TransferOutcome TransferThread::Join() {
    if (!thread_.joinable()) {
        return TransferOutcome{};
    }
    thread_.join();
    // Finish has already set it; setting it here as well makes Finished true after every join.
    finished_.store(1);
    return outcome_;
}
