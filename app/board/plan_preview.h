#pragma once
// PlanPreview: the codes that a Start would play for the current plan, computed in
// the background on the planner signal object (the second IUndula, which has just
// planned the request), and a reduced copy of them to draw.
//
// Generation control plans on the planner as the parameters change; while the
// preview is wanted it then calls Start here with the planned request. The
// library computes the codes into this object's buffer on its worker thread; the
// completion (worker thread, under the planner's lock) reduces them to at most
// kTraceValues values, measures them (levels, frequency; a sweep's frequency law)
// and tells `ready`, which must only post to the main thread.
// There Collect() takes the new picture. A new plan cancels the planner first, so
// at most one computation writes the buffer, and a cancelled one never completes.
//
// The reduced copy ("trace"): every code when the buffer holds at most
// kTraceValues of them; else the buffer is cut into kTraceValues / 2 equal runs,
// and each gives its lowest and highest code in the order they occur. Drawn with
// one run per pixel column or more, that is the exact outline of the codes.
//
// Memory: the buffer holds the planned points (2 bytes each; up to the board's
// memory, 32 MiB on a board of 16M samples), the trace at most 128 KiB. Release()
// frees both.
//
// Lifetime: the owner cancels the planner before Release() and before this object
// goes (the completion's context is this object).
//
// Main thread, except the completion.

#include "app/params/modulation.h"
#include "app/params/signal_measurements.h"
#include "app/params/sweep_burst.h"
#include "signal/iundula.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

// What the plan says about the buffer, for the legend and the axes.
struct PreviewFacts {
    int type = 0;              // signal type (0-6) of the plan
    int32_t points = 0;        // codes in the buffer
    double clock = 0;          // the sample clock as the board realises it, Hz
    double frequency = 0;      // the realised frequency, Hz
    int32_t periods = 0;       // whole periods in the buffer (QueryPeriods)
    double voltsPerCode = 0;   // volts at the load per output code at the plan's stage
    SweepBurstPlan sweepBurst; // the sweep or burst the buffer holds (mode off: none)
    ModulationPlan modulation; // the modulation the buffer holds (mode off: none)
};

// Whether the picture has the frequency against time: a sweep, and the modulations
// of the frequency or phase (FM, PM, FSK).
inline bool HasFrequencyLaw(const PreviewFacts& facts) {
    const int m = facts.modulation.mode;
    return facts.sweepBurst.mode == sweep_mode::Sweep || m == modulation_mode::Fm ||
           m == modulation_mode::Pm || m == modulation_mode::Fsk;
}

struct PreviewPicture {
    uint64_t serial = 0; // which Start it belongs to
    PreviewFacts facts;
    std::vector<int16_t> trace; // the reduced copy (above)
    int16_t lowest = 0;         // lowest and highest code of the buffer
    int16_t highest = 0;
    // What a scope reads off the buffer (signal_measurements.h), and for a sweep its
    // frequency against time (at most kLawPoints points).
    SignalMeasurements measurements;
    std::vector<FrequencyPoint> law;
};

class PlanPreview {
public:
    // Enough for the viewer to draw a zoom of 32 times with a value per column.
    static constexpr std::size_t kTraceValues = 65536;
    // Points of a sweep's frequency law: more than a graph's width has pixels.
    static constexpr std::size_t kLawPoints = 1024;

    // `ready` is called on the library's worker thread when a computation has
    // finished; it must only post to the main thread (which then calls Collect).
    explicit PlanPreview(std::function<void()> ready);
    PlanPreview(const PlanPreview&) = delete;
    PlanPreview& operator=(const PlanPreview&) = delete;

    // Computes `request` on `planner`, which has just prepared it (and runs no
    // computation: the caller cancelled it before planning). Sets the request's
    // destination and count (the planner keeps its address: it must stay until the
    // next cancel). `base`, `bits` and `phase` as for the Start that plays it. False
    // when the buffer cannot be had or the library refused the start.
    bool Start(IUndula& planner, UndulaRequest& request, int32_t base, int32_t bits,
               const PreviewFacts& facts, double phase = 0);
    // The planner has been cancelled: a computation under way will not complete
    // (the picture drawn so far stays).
    void Cancelled() { collected_ = started_; }
    // The planner has been cancelled: forgets the picture and frees the memory.
    void Release();

    // Takes the finished computation of the last Start. True when the picture
    // changed (an earlier Start's result is dropped).
    bool Collect();
    // A Start whose picture has not been collected yet.
    bool Computing() const { return started_ != collected_; }
    // The last collected picture; null before the first one or after Release.
    const PreviewPicture* Picture() const { return picture_ ? &*picture_ : nullptr; }
    // Every code of that picture while it is the last Start's and no computation
    // runs; empty otherwise.
    std::span<const int16_t> Codes() const;
    // Bytes held now: the buffer and the traces.
    std::size_t MemoryBytes() const;

    // The reduction of the completion, for tests: `codes` into a trace of at most
    // `values` (even) values; empty when `cancel` is set meanwhile.
    static std::vector<int16_t> Reduce(std::span<const int16_t> codes, std::size_t values,
                                       const std::atomic<uint8_t>* cancel = nullptr);

private:
    static int32_t Completion(void* context, int16_t* samples, int32_t count,
                              const std::atomic<uint8_t>* cancel);

    std::function<void()> ready_;
    std::vector<int16_t> buffer_;
    // The Start the worker computes: written before IUndula::Start, read by the
    // completion (the planner is cancelled before it is written again).
    uint64_t pendingSerial_ = 0;
    PreviewFacts pendingFacts_;
    uint64_t started_ = 0;   // serial of the last Start
    uint64_t collected_ = 0; // serial of the last picture taken (or dropped)

    mutable std::mutex mutex_;
    std::optional<PreviewPicture> finished_; // guarded by mutex_

    std::optional<PreviewPicture> picture_;
};
