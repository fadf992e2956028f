#pragma once
// The transfer thread: the part of a start that waits for the board or the signal
// library, off the main thread. It runs one of three jobs:
// - a file block: sends the converted block in chunks of 1024 samples
//   (SendSamples), then starts the output;
// - a computed signal: waits for the signal library's computation (QueryWait),
//   hands the board its settings again with the library's clock (ApplySettings),
//   loads the computed samples (LoadSamples, format 2, one call) and starts the
//   output;
// - a replay: starts the output with what the board holds.
// These are the driver calls a start always made, in the same order and with the
// same arguments; only the thread that makes them is another.
//
// It shares with the main thread an abort byte (the main thread writes it), a
// progress counter and two completion bytes (the thread writes them); each is an
// atomic with one writer. The thread calls only the driver and the signal library
// and never a window: what it did comes back as a TransferOutcome when the main
// thread joins it, and the main thread shows any message. The main thread learns
// that the job has ended from `ended`, called by the thread as its last step (it
// must only post a notice to the main thread).
//
// An aborted computed job does not load or start the board after it sees the abort
// (the main thread cancels the signal object, which ends the library's wait).
//
// At most one thread at a time; Join waits without time limit. The destructor
// aborts and joins, so the thread never outlives its owner.

#include "app/board/completion_copy.h"
#include "app/device/iadc_device.h"
#include "signal/iundula.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

inline constexpr int32_t kTransferChunk = 1024;

// Sends `count` samples in consecutive LoadSamples calls of at most 1024 samples.
// Stops after a call that fails (result below 1), when `abort` is set, or after the
// last chunk. `progress` gets 0 first and then, after each full chunk, the samples
// sent before it. Returns the last LoadSamples result; -1 for a null address or a
// count below 1, and -1 with `exceptionRaised` set when a call threw.
int32_t SendSamples(IADCDevice& device, int32_t format, const int16_t* samples, int32_t count,
                    const std::atomic<uint8_t>& abort, std::atomic<int32_t>& progress,
                    bool& exceptionRaised);

enum class TransferJob { None, FileBlock, Computed, Replay };

// What a transfer did, read after the thread has ended.
struct TransferOutcome {
    TransferJob job = TransferJob::None;
    bool aborted = false;        // the abort byte was set before the start: not started
    int32_t sendResult = 0;      // SendSamples, or the computed job's LoadSamples
    bool sendException = false;  // a LoadSamples call threw
    bool startAttempted = false; // StartOutput was called
    int32_t startResult = 0;     // its result
};

// The computed job's phases, as its progress counter shows them (of kComputedPhases).
inline constexpr int32_t kComputedPhases = 3; // computing, loading, starting

class TransferThread {
public:
    TransferThread() = default;
    ~TransferThread();
    TransferThread(const TransferThread&) = delete;
    TransferThread& operator=(const TransferThread&) = delete;

    // Starts a thread that sends `block` in `format` and starts the output unless
    // aborted; `copy`, when given, is freed after sending. A thread still recorded
    // is aborted and joined first.
    void Begin(IADCDevice& device, int32_t format, std::vector<int16_t> block,
               CompletionCopy* copy);
    // Starts a thread for a computation already started on `signal` into
    // `samples`: waits for it, then ApplySettings(1, settings with the library's
    // clock), LoadSamples(2, samples, count, 0) and StartOutput. `settings` and
    // `samples` must stay valid until the join.
    void BeginComputed(IADCDevice& device, IUndula& signal, BoardSettings& settings,
                       const int16_t* samples, int32_t count);
    // Starts a thread that only starts the output.
    void BeginReplay(IADCDevice& device);

    // Called by the thread as its last step (any thread may call it; it must not
    // touch a window). Set it before Begin.
    std::function<void()> ended;

    // A thread was started and not yet joined.
    bool Exists() const { return thread_.joinable(); }
    // The job of the thread that exists (None when none does). Main thread only.
    TransferJob Job() const { return Exists() ? job_ : TransferJob::None; }
    void Abort() { abort_.store(1); }
    // Abort was called since the thread that exists began. Main thread only.
    bool AbortAsked() const { return abort_.load() != 0; }
    // Waits for the thread without time limit and forgets it. A default outcome
    // when there is none.
    TransferOutcome Join();

    int32_t Progress() const { return progress_.load(); }
    // The thread has done its work (set as its last step).
    bool Done() const { return done_.load() != 0; }
    // No transfer runs (the board poll may talk to the board); set before any
    // transfer and at the end of each.
    bool Finished() const { return finished_.load() != 0; }

private:
    // Resets the shared state for a new job (joining a recorded one first).
    void Prepare();
    void Run(IADCDevice& device, int32_t format, CompletionCopy* copy);
    void RunComputed(IADCDevice& device, IUndula& signal, BoardSettings& settings,
                     const int16_t* samples, int32_t count);
    void RunReplay(IADCDevice& device);
    // The thread's last steps: the outcome, the bytes, the notice.
    void Finish(const TransferOutcome& outcome);

    std::thread thread_;
    TransferJob job_ = TransferJob::None;
    std::vector<int16_t> block_; // owned by the running thread until it is joined
    TransferOutcome outcome_;    // written by the thread, read after the join
    std::atomic<uint8_t> abort_{0};
    std::atomic<int32_t> progress_{0};
    std::atomic<uint8_t> done_{0};
    std::atomic<uint8_t> finished_{1};
};
