#pragma once
// Undula: the library's working object. It owns one waveform object per kind and a
// work buffer, plans a request (Prepare) and computes it on a worker thread (Start),
// copying the result into the client's buffer.
//
// Threads and ownership:
// - Every Start makes a Computation with its own cancel flag and its own copy of
//   the destination and count. Cancel sets that flag (under `lock_`, so no copy or
//   completion call can begin afterwards, and one under way has ended when Cancel
//   returns), stops the waveform's generation loop and sets the done
//   event; the thread is kept in `forgotten_`. Start and the destructor join every
//   thread they know of before anything else touches the work buffer, so two
//   computations never write the same buffer and no worker outlives the object.
// - `waveLock_` is held by a worker while it generates and copies. Prepare and the
//   queries of waveform results take it too, so they wait for a generation in
//   progress instead of racing it.
// - Lock order: waveLock_ before lock_.
// - The kinds whose generation is a fill (meander, pulse, constant level) cost no
//   more to generate than to copy: when the client takes every planned point they
//   are generated straight into its buffer, under `lock_` like the copy they
//   replace, so Cancel still waits for at most one pass over the buffer and nothing
//   is written after it returns.
// - A long sine tells of each block of its chains as it is done (on both of its
//   threads); the block is copied into the client's buffer at once, while it is
//   still in the cache, under a shared hold of `copyLock_` (so both threads copy
//   at once), unless the computation was cancelled. Cancel takes `copyLock_` alone
//   after setting the flag. So the copy costs no second pass over the memory,
//   Cancel waits for at most one block's copy on each thread, and nothing is
//   written after it returns; a computation cancelled half way leaves the blocks
//   copied before.
//
// Prepare returns what the waveform returned (1, or 2 when the request was moved),
// not always 1: callers test for less than 1, and 2 tells them the realised values
// were written back.
//
// Sweeps and bursts (iundula_ext.h): the extension record set by QuerySetExtension lives in
// the object (under `lock_`, like the request address); while its mode is a sweep
// or a burst, Prepare, Start and the plan queries use the object's SweepSignal or
// BurstSignal instead of the request kind's waveform, which keeps its mode and pulse
// option (Queries 100 and 102). Their computations take the same path as the sine:
// generation into the work buffer, copy under `lock_`, completion, Cancel.
//
// Shapes (iundula_shape.h): the shape record set by QuerySetShape lives beside the
// extension record. Without a sweep, a request whose kind the shape applies to plans
// and plays with the object's ShapedPeriodic or PrbsSignal; a burst takes the shape
// for its periods.
//
// Modulation (iundula_mod.h) is kept the same way in its own record (QuerySetModulation)
// and answered by the object's ModulationSignal; while its mode is not off it takes
// the place of the sweep or burst.

#include "signal/burst.h"
#include "signal/iundula.h"
#include "signal/iundula_ext.h"
#include "signal/iundula_mod.h"
#include "signal/iundula_shape.h"
#include "signal/manual_reset_event.h"
#include "signal/modulation.h"
#include "signal/msignal.h"
#include "signal/prbs.h"
#include "signal/shaped_period.h"
#include "signal/sweep.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

class Undula final : public IUndula {
public:
    Undula();
    ~Undula();
    Undula(const Undula&) = delete;
    Undula& operator=(const Undula&) = delete;

    int32_t Prepare(UndulaRequest* request, float minClock, float maxClock, const double* clocks,
                    int32_t clockCount, int32_t capacity, uint8_t evenFlag, int32_t* pointCount,
                    uint8_t singlePlay) override;
    int32_t Start(UndulaRequest* request, int32_t base, int32_t bits, double phase,
                  UndulaCompletion completion, void* context, int32_t reserved) override;
    int32_t Query(int32_t code, void* data) override;
    int32_t Cancel() override;

    // Codes the work buffer can hold (points + 2 of the largest plan so far at least).
    size_t WorkCapacity() const { return workSize_; }

private:
    struct Computation {
        std::thread thread;
        std::atomic<uint8_t> cancel{0};
        std::atomic<bool> finished{false};
        __MSignal* wave = nullptr;
        int16_t* destination = nullptr;
        int32_t count = 0;
        int32_t base = 0;
        int32_t bits = 14;
        double phase = 0;
        UndulaCompletion completion = nullptr;
        void* context = nullptr;
        // The kind is generated straight into the client's buffer (see Run).
        bool direct = false;
    };

    void Run(Computation& job);
    // Cancels the current computation (if any) and moves it to `forgotten_`.
    void Forget();
    // Joins every computation this object started.
    void JoinAll();
    // The waveform that answers for the remembered request: the sweep or burst
    // while the extension names one, else the request kind's; null without a
    // request of a valid kind.
    __MSignal* CurrentWave();
    // The waveform of the remembered request's kind, or null.
    __MSignal* KindWave();
    // The waveform that plans and generates `kind` under extension mode `mode`,
    // modulation mode `modulation` and shape `shape`.
    __MSignal* WaveFor(int32_t kind, int32_t mode, int32_t modulation, const UndulaShape& shape);
    int32_t SetShape(const UndulaShape* shape);
    int32_t ShapeResult(UndulaShapeResult* result);
    int32_t SetExtension(const UndulaExtension* extension);
    int32_t ExtensionResult(UndulaExtensionResult* result);
    int32_t SetModulation(const UndulaModulation* modulation);
    int32_t ModulationResult(UndulaModulationResult* result);

    std::array<std::unique_ptr<__MSignal>, WaveformKindCount> waves_;
    SweepSignal sweep_;
    BurstSignal burst_;
    ShapedPeriodic shaped_;
    PrbsSignal prbs_;
    ModulationSignal modulation_;
    // The work buffer. Prepare allocates it without writing it: a plan needs no
    // codes, so an object that only plans (the program's planner of realised values)
    // never makes its pages resident; the first generation does.
    std::unique_ptr<int16_t[]> work_;
    size_t workSize_ = 0;
    int32_t points_ = 0;

    // Guarded by lock_ (the critical section): the request address, the Start
    // arguments and the copy into the client's buffer.
    std::mutex lock_;
    // Held shared by the block copies of a long sine's threads, alone by Cancel.
    std::shared_mutex copyLock_;
    UndulaRequest* request_ = nullptr;
    int32_t base_ = 0;
    int32_t bits_ = 12;
    double phase_ = 0;
    UndulaCompletion completion_ = nullptr;
    void* context_ = nullptr;
    UndulaExtension extension_{};         // mode ExtensionOff until QuerySetExtension
    UndulaShape shape_{};                 // mode ShapeOff until QuerySetShape
    UndulaModulation modulationRecord_{}; // mode ModulationOff until QuerySetModulation

    std::mutex waveLock_;
    // Guarded by waveLock_: what the last Prepare planned (QueryExtensionResult).
    UndulaExtensionResult report_{};
    UndulaShapeResult shapeReport_{};
    UndulaModulationResult modulationReport_{};
    std::atomic<int32_t> result_{0};
    ManualResetEvent done_;
    // Prepare, Start, Cancel and destruction come from one client thread at a time;
    // only they touch these. Queries may come from any thread.
    std::unique_ptr<Computation> current_;
    std::vector<std::unique_ptr<Computation>> forgotten_;
};
