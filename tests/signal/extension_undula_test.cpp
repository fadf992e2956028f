// Sweeps and bursts through the signal object: the two Query codes, the plan
// queries answering for them, the worker thread, the copy and the completion, the
// extension kept per object, Cancel during a long sweep, and the specified
// behaviour untouched when the extension is off.

#include "signal/burst.h"
#include "signal/sine.h"
#include "signal/sweep.h"
#include "signal/undula.h"
#include "tests/signal/board_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Fill value for client buffers, so any point written beyond the planned length shows up as a
// changed value.
constexpr int16_t Untouched = 0x5A5A;

// The board arguments every Prepare here receives: the 15-entry standard clock table, a capacity
// in points (1 << 20 unless a test lowers it), and the even and single-play flags, both off by
// default.
struct Board {
    std::array<double, 15> clocks = StandardClocks();
    int32_t capacity = 1 << 20;
    uint8_t even = 0;
    uint8_t single = 0;
};

// The size field must equal sizeof(UndulaExtension), because QuerySetExtension refuses a record
// whose size is 8 smaller with -1.
UndulaExtension SweepExtension(double start, double stop, double seconds, int32_t spacing) {
    UndulaExtension e{};
    e.size = sizeof(UndulaExtension);
    e.mode = ExtensionSweep;
    e.startFrequency = start;
    e.stopFrequency = stop;
    e.sweepTime = seconds;
    e.spacing = spacing;
    return e;
}

// The size is filled in as for a sweep record; the cycle count is only checked at Prepare, where 0
// cycles gives -1.
UndulaExtension BurstExtension(int32_t cycles, double period) {
    UndulaExtension e{};
    e.size = sizeof(UndulaExtension);
    e.mode = ExtensionBurst;
    e.cycles = cycles;
    e.burstPeriod = period;
    return e;
}

// A bipolar request that writes into `buffer`, which must outlive it; duration, delay and
// sampleCount stay zero unless the caller sets them.
UndulaRequest Request(int32_t kind, double frequency, int32_t amplitude,
                      std::vector<int16_t>& buffer) {
    UndulaRequest r{};
    r.kind = kind;
    r.amplitude = amplitude;
    r.frequency = frequency;
    r.polarity = PolarityBipolar;
    r.samples = buffer.data();
    return r;
}

// Copies the planned point count into r.sampleCount, so Start and the later checks use the length
// Prepare chose. `points` starts at 0, and a refused plan leaves sampleCount at 0 in the test
// below.
int32_t Prepare(IUndula& u, UndulaRequest& r, const Board& b) {
    int32_t points = 0;
    const int32_t result = u.Prepare(&r, StandardMinClock, StandardMaxClock, b.clocks.data(), 15,
                                     b.capacity, b.even, &points, b.single);
    r.sampleCount = points;
    return result;
}

// The record's size must be set before the query; a size of 0 or a null pointer makes
// QueryExtensionResult return -1.
UndulaExtensionResult Realised(IUndula& u) {
    UndulaExtensionResult r{};
    r.size = sizeof(UndulaExtensionResult);
    EXPECT_EQ(u.Query(QueryExtensionResult, &r), 1);
    return r;
}

// Prepares and generates `wave` (a sweep or burst) as the object should have.
std::vector<int16_t> Reference(__MSignal& wave, UndulaRequest request, const Board& b,
                               int32_t base) {
    int32_t points = 0;
    EXPECT_EQ(wave.Prepare(&request, StandardMinClock, StandardMaxClock, b.clocks.data(), 15,
                           b.capacity, b.even, &points, b.single),
              1);
    // Generation goes into a vector of its own, so the reference never touches the client buffer
    // that `request.samples` points into.
    std::vector<int16_t> codes(static_cast<size_t>(points));
    // Uses 14 bits and phase 0, as the Start calls do; the base is passed in so it can match the
    // base given to Start.
    EXPECT_EQ(wave.Generate(codes.data(), base, 14, 0.0), 1);
    return codes;
}

// Atomic because OnDone runs on the object's worker thread, while the test thread reads the fields
// after QueryWait.
struct CompletionLog {
    std::atomic<int> calls{0};
    std::atomic<int32_t> count{0};
};

// Completion callback: `context` is the log passed to Start. It stores the reported count, counts
// the call, and returns 0.
int32_t OnDone(void* context, int16_t*, int32_t count, const std::atomic<uint8_t>*) {
    auto* log = static_cast<CompletionLog*>(context);
    log->count = count;
    ++log->calls;
    return 0;
}

// ------------------------------------------------------------ through the object

struct ThroughCase {
    const char* name;
    UndulaExtension extension;
    int32_t kind;
    double frequency;
    Board board;
};

// 65536 points with both the even and single-play flags on, to exercise those planning paths for a
// sweep and a burst.
Board SinglePlayBoard() {
    Board b;
    b.capacity = 65536;
    b.even = 1;
    b.single = 1;
    return b;
}

// Sweeps pass frequency 0 because their start and stop frequencies come from the extension. Bursts
// pass the request frequency that r.frequency must still hold afterwards. The log sweep runs
// downward, from 20000 to 200.
const ThroughCase kThrough[] = {
    {"LinearSweep", SweepExtension(1000, 10000, 1, SpacingLinear), KindSine, 0, Board{}},
    {"LogSweepSinglePlay", SweepExtension(20000, 200, 0.01, SpacingLogarithmic), KindSine, 0,
     SinglePlayBoard()},
    {"SineBurst", BurstExtension(5, 0.01), KindSine, 1000, Board{}},
    {"TriangleBurstSinglePlay", BurstExtension(3, 0.0005), KindTriangle, 10000, SinglePlayBoard()},
    {"PulseBurst", BurstExtension(4, 0.001), KindPulse, 10000, Board{}},
};

class ThroughTheObject : public ::testing::TestWithParam<ThroughCase> {};

TEST_P(ThroughTheObject, ComputesWhatTheWaveformDoesAndAnswersForIt) {
    const ThroughCase& c = GetParam();
    Undula u;
    // Two points beyond the capacity, all Untouched, so the check after the last planned code has
    // room even at full capacity.
    std::vector<int16_t> buffer(static_cast<size_t>(c.board.capacity) + 2, Untouched);
    UndulaRequest r = Request(c.kind, c.frequency, 3000, buffer);
    // The same duration is set on `fresh`, so the reference prepares an identical request.
    r.duration = 2e-5;
    int32_t mode = ModeMostPoints;
    UndulaExtension extension = c.extension;
    // The extension, request and mode are all set before Prepare. The mode follows the request, as
    // in ExtensionModes, where the mode set for the request's kind chooses the clock.
    ASSERT_EQ(u.Query(QuerySetExtension, &extension), 1);
    ASSERT_EQ(u.Query(QuerySetRequest, &r), 1);
    ASSERT_EQ(u.Query(QuerySetMode, &mode), 1);
    ASSERT_EQ(Prepare(u, r, c.board), 1);
    const UndulaExtensionResult realised = Realised(u);
    EXPECT_EQ(realised.mode, c.extension.mode);
    EXPECT_EQ(realised.result, 1);
    EXPECT_EQ(realised.points, r.sampleCount);

    CompletionLog log;
    // Start runs on the worker with base 11, 14 bits and phase 0. QueryWait blocks until it ends,
    // after which OnDone must have run exactly once with the planned count.
    ASSERT_EQ(u.Start(&r, 11, 14, 0.0, OnDone, &log, 0), 1);
    ASSERT_EQ(u.Query(QueryWait, nullptr), 1);
    EXPECT_EQ(log.calls.load(), 1);
    EXPECT_EQ(log.count.load(), r.sampleCount);

    // The same plan and codes from a waveform object of our own.
    std::vector<int16_t> expected;
    UndulaRequest fresh = Request(c.kind, c.frequency, 3000, buffer);
    fresh.duration = 2e-5;
    SweepSignal sweep;
    BurstSignal burst;
    // The cast gives both branches of the conditional the common type __MSignal&. Both objects
    // receive the extension, but only the one matching the mode is used.
    __MSignal& wave = c.extension.mode == ExtensionSweep ? static_cast<__MSignal&>(sweep) : burst;
    sweep.SetExtension(c.extension);
    burst.SetExtension(c.extension);
    expected = Reference(wave, fresh, c.board, 11);
    ASSERT_EQ(expected.size(), static_cast<size_t>(r.sampleCount));
    // The object's codes must equal the reference, and the point just past them must still be
    // Untouched, so nothing was copied beyond sampleCount.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    EXPECT_EQ(buffer[expected.size()], Untouched);

    int32_t value = 0;
    double real = 0;
    EXPECT_EQ(u.Query(QueryPrepared, &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(u.Query(QueryResult, &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(u.Query(QuerySampleClock, &real), 1);
    // The clock must agree three ways: the Query, the realised record, and the reference waveform.
    EXPECT_DOUBLE_EQ(real, realised.clock);
    EXPECT_DOUBLE_EQ(real, wave.SampleClock());
    EXPECT_EQ(u.Query(QueryPointsPerPeriod, &real), 1);
    EXPECT_EQ(u.Query(QueryPeriods, &value), 1);
    if (c.extension.mode == ExtensionSweep) {
        // A sweep answers as one period spanning the whole sweep. With a clock of 1e8 and 100000
        // sweep points, realisedFrequency would be 1e8 / 100000 = 1000.
        EXPECT_DOUBLE_EQ(real, realised.sweepPoints);
        EXPECT_EQ(value, 1);
        EXPECT_DOUBLE_EQ(r.realisedFrequency, realised.clock / realised.sweepPoints);
    } else {
        // A burst reports its cycles as periods and its burst frequency as realised, while
        // r.frequency keeps the requested value.
        EXPECT_DOUBLE_EQ(real, realised.periodPoints);
        EXPECT_EQ(value, realised.cycles);
        EXPECT_DOUBLE_EQ(r.realisedFrequency, realised.burstFrequency);
        EXPECT_DOUBLE_EQ(r.frequency, c.frequency);
    }
    EXPECT_EQ(u.Query(QueryLowestWritten, &value), 1);
    EXPECT_EQ(value, *std::min_element(expected.begin(), expected.end()));
    EXPECT_EQ(u.Query(QueryHighestWritten, &value), 1);
    EXPECT_EQ(value, *std::max_element(expected.begin(), expected.end()));
    EXPECT_EQ(u.Query(QueryHighestAllowed, &value), 1);
    // 8191 equals 2^13 − 1 for the 14 bits passed to Start.
    EXPECT_EQ(value, 8191);
}

// Names each instantiated case after its `name` field.
struct CaseName {
    std::string operator()(const ::testing::TestParamInfo<ThroughCase>& param) const {
        return param.param.name;
    }
};

INSTANTIATE_TEST_SUITE_P(Extensions, ThroughTheObject, ::testing::ValuesIn(kThrough), CaseName());

// ------------------------------------------------------------ the interface

TEST(ExtensionQueries, CheckTheirRecordsAndNeedNoRequest) {
    // QuerySetExtension is accepted before any request exists; the result record reports mode 0
    // until a Prepare has run.
    Undula u;
    UndulaExtension e = SweepExtension(1000, 2000, 0.01, SpacingLinear);
    EXPECT_EQ(u.Query(QuerySetExtension, &e), 1);
    UndulaExtensionResult realised{};
    realised.size = sizeof realised;
    EXPECT_EQ(u.Query(QueryExtensionResult, &realised), 1);
    EXPECT_EQ(realised.mode, 0); // nothing prepared yet

    // Refusals tested here: a wrong size, an unknown mode 3, a result record of size 0, and a null
    // result pointer.
    UndulaExtension wrong = e;
    wrong.size = sizeof(UndulaExtension) - 8;
    EXPECT_EQ(u.Query(QuerySetExtension, &wrong), -1);
    wrong = e;
    wrong.mode = 3;
    EXPECT_EQ(u.Query(QuerySetExtension, &wrong), -1);
    realised.size = 0;
    EXPECT_EQ(u.Query(QueryExtensionResult, &realised), -1);
    EXPECT_EQ(u.Query(QueryExtensionResult, nullptr), -1);
    // The other codes still need a request.
    int32_t value = 0;
    EXPECT_EQ(u.Query(QueryPrepared, &value), -1);

    // A refused record leaves the one before in force.
    Board board;
    // The two refused records did not replace the sweep set first, so Prepare still realises a
    // sweep.
    std::vector<int16_t> buffer(static_cast<size_t>(board.capacity) + 2);
    UndulaRequest r = Request(KindSine, 1000, 100, buffer);
    ASSERT_EQ(Prepare(u, r, board), 1);
    EXPECT_EQ(Realised(u).mode, ExtensionSweep);
    // A null record turns the extension off.
    EXPECT_EQ(u.Query(QuerySetExtension, nullptr), 1);
    ASSERT_EQ(Prepare(u, r, board), 1);
    EXPECT_EQ(Realised(u).mode, ExtensionOff);
    // Once the extension is off, a plain sine's realised frequency is exactly the requested 1000.
    EXPECT_DOUBLE_EQ(r.realisedFrequency, 1000);
}

// With the extension off (never set, turned off, or mode 0) the object is the one
// the specified interface describes: the same codes, plans and failures.
TEST(ExtensionOff, LeavesTheSpecifiedBehaviour) {
    Board board;
    std::vector<int16_t> plain(static_cast<size_t>(board.capacity) + 2, Untouched);
    std::vector<int16_t> extended(plain.size(), Untouched);
    Undula fresh;
    // `used` has prepared once with an extension, then had it switched off through mode
    // ExtensionOff rather than a null record; `fresh` never had one.
    Undula used;
    UndulaExtension off = SweepExtension(1000, 2000, 0.5, SpacingLogarithmic);
    ASSERT_EQ(used.Query(QuerySetExtension, &off), 1);
    UndulaRequest warmUp = Request(KindSine, 1000, 100, extended);
    ASSERT_EQ(Prepare(used, warmUp, board), 1);
    off.mode = ExtensionOff;
    ASSERT_EQ(used.Query(QuerySetExtension, &off), 1);

    // Both objects reuse their buffers across kinds, so the whole-vector comparison also covers
    // points left over from earlier kinds.
    for (const int32_t kind : {KindSine, KindTriangle, KindMeander, KindPulse}) {
        UndulaRequest a = Request(kind, 1234, 2000, plain);
        UndulaRequest b = Request(kind, 1234, 2000, extended);
        a.duration = b.duration = 1e-4;
        ASSERT_EQ(Prepare(fresh, a, board), Prepare(used, b, board)) << kind;
        ASSERT_EQ(a.sampleCount, b.sampleCount);
        ASSERT_EQ(fresh.Start(&a, 0, 14, 0, nullptr, nullptr, 0), 1);
        ASSERT_EQ(used.Start(&b, 0, 14, 0, nullptr, nullptr, 0), 1);
        fresh.Query(QueryWait, nullptr);
        used.Query(QueryWait, nullptr);
        EXPECT_EQ(plain, extended) << kind;
        double clockA = 0;
        double clockB = 0;
        fresh.Query(QuerySampleClock, &clockA);
        used.Query(QuerySampleClock, &clockB);
        EXPECT_EQ(clockA, clockB);
    }
    // A failing sine still fails with -1.
    UndulaRequest bad = Request(KindSine, -5, 100, extended);
    EXPECT_EQ(Prepare(used, bad, board), -1);
}

// The sweep and burst plan with the mode the client set for the request's kind
// (Query 100); that mode stays the kind's own.
TEST(ExtensionModes, TheRequestKindsModeChoosesTheClock) {
    // The same request and sweep are prepared twice, with only the mode changed between them, so
    // any change in the realised clock comes from the mode.
    Board board;
    std::vector<int16_t> buffer(static_cast<size_t>(board.capacity) + 2);
    Undula u;
    UndulaRequest r = Request(KindSine, 1000, 100, buffer);
    UndulaExtension sweep = SweepExtension(1000, 10000, 0.1, SpacingLinear);
    ASSERT_EQ(u.Query(QuerySetExtension, &sweep), 1);
    ASSERT_EQ(u.Query(QuerySetRequest, &r), 1);
    int32_t mode = ModeSynthesiser;
    ASSERT_EQ(u.Query(QuerySetMode, &mode), 1);
    ASSERT_EQ(Prepare(u, r, board), 1);
    EXPECT_DOUBLE_EQ(Realised(u).clock, 83.75e6 / 8); // a synthesiser clock
    mode = ModeMostPoints;
    ASSERT_EQ(u.Query(QuerySetMode, &mode), 1);
    ASSERT_EQ(Prepare(u, r, board), 1);
    EXPECT_DOUBLE_EQ(Realised(u).clock, 1e8 / 16); // from the table
}

// A 10 s linear sweep cannot fit 65536 points, so Prepare returns -2 and reports the longest time
// that fits.
TEST(ExtensionResults, NothingFitsFailsWithMinusTwoAndTheLimits) {
    Board board;
    board.capacity = 65536;
    std::vector<int16_t> buffer(static_cast<size_t>(board.capacity) + 2);
    Undula u;
    UndulaRequest r = Request(KindSine, 1000, 100, buffer);
    UndulaExtension sweep = SweepExtension(1000, 10000, 10, SpacingLinear);
    ASSERT_EQ(u.Query(QuerySetExtension, &sweep), 1);
    EXPECT_EQ(Prepare(u, r, board), -2);
    EXPECT_EQ(r.sampleCount, 0);
    UndulaExtensionResult realised = Realised(u);
    EXPECT_EQ(realised.result, -2);
    // 65536 points divided by a 195312.5 clock gives 0.33554432 s, far below the 10 s asked.
    EXPECT_DOUBLE_EQ(realised.longestTime, 65536 / 195312.5);
    EXPECT_EQ(realised.points, 0);
    int32_t value = 1;
    // The query itself succeeds with 1, but reports 0 because the failed plan left nothing
    // prepared.
    EXPECT_EQ(u.Query(QueryPrepared, &value), 1);
    EXPECT_EQ(value, 0);

    UndulaExtension burst = BurstExtension(25, 0.01);
    ASSERT_EQ(u.Query(QuerySetExtension, &burst), 1);
    EXPECT_EQ(Prepare(u, r, board), -2);
    realised = Realised(u);
    // A 25-cycle burst does not fit either; the record gives 10 as the largest cycle count that
    // does.
    EXPECT_EQ(realised.largestCycles, 10);
    // An invalid record: -1.
    UndulaExtension none = BurstExtension(0, 0.01);
    // A record with 0 cycles is accepted by the query; only Prepare rejects it, returning -1
    // rather than -2.
    ASSERT_EQ(u.Query(QuerySetExtension, &none), 1);
    EXPECT_EQ(Prepare(u, r, board), -1);
    EXPECT_EQ(Realised(u).result, -1);
}

// ------------------------------------------------------------ threads

// Two objects, each with its own extension: one plans and computes bursts while the
// other computes a long sweep; each gets its own plan and codes.
TEST(ExtensionThreads, EachObjectKeepsItsOwnExtension) {
    Board big;
    // 1 << 24 points, so the sweep is still being computed on its worker while the other object
    // runs its rounds.
    big.capacity = 1 << 24;
    std::vector<int16_t> sweepBuffer(static_cast<size_t>(big.capacity) + 2);
    Undula generating;
    UndulaExtension sweep = SweepExtension(1000, 10000, 1, SpacingLogarithmic);
    UndulaRequest s = Request(KindSine, 0, 8000, sweepBuffer);
    ASSERT_EQ(generating.Query(QuerySetExtension, &sweep), 1);
    ASSERT_EQ(Prepare(generating, s, big), 1);
    const UndulaExtensionResult sweepPlan = Realised(generating);
    ASSERT_EQ(generating.Start(&s, 0, 14, 0, nullptr, nullptr, 0), 1);

    Board small;
    small.capacity = 65536;
    Undula planning;
    std::vector<int16_t> burstBuffer(static_cast<size_t>(small.capacity) + 2);
    BurstSignal reference;
    // Cycles run from 1 to 5. Each round must realise its own count and match a BurstSignal given
    // the same extension, unaffected by the sweep in progress.
    for (int round = 0; round < 5; ++round) {
        UndulaExtension burst = BurstExtension(1 + round, 0.001);
        reference.SetExtension(burst);
        UndulaRequest b = Request(KindMeander, 5000, 1000, burstBuffer);
        ASSERT_EQ(planning.Query(QuerySetExtension, &burst), 1);
        ASSERT_EQ(Prepare(planning, b, small), 1);
        EXPECT_EQ(Realised(planning).cycles, 1 + round);
        ASSERT_EQ(planning.Start(&b, 0, 14, 0, nullptr, nullptr, 0), 1);
        ASSERT_EQ(planning.Query(QueryWait, nullptr), 1);
        const std::vector<int16_t> expected =
            Reference(reference, Request(KindMeander, 5000, 1000, burstBuffer), small, 0);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), burstBuffer.begin()));
    }
    // After the long sweep ends, its plan, its result and its codes must be those of its own
    // extension.
    ASSERT_EQ(generating.Query(QueryWait, nullptr), 1);
    const UndulaExtensionResult after = Realised(generating);
    EXPECT_EQ(after.mode, ExtensionSweep);
    EXPECT_EQ(after.sweepPoints, sweepPlan.sweepPoints);
    int32_t result = 0;
    generating.Query(QueryResult, &result);
    EXPECT_EQ(result, 1);
    SweepSignal mine;
    mine.SetExtension(sweep);
    const std::vector<int16_t> expected =
        Reference(mine, Request(KindSine, 0, 8000, sweepBuffer), big, 0);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sweepBuffer.begin()));
}

// Cancel during a long sweep: once it returns nothing more reaches the client's
// buffer, the stopped computation is not reported, and the next one is.
TEST(ExtensionThreads, CancelDuringALongSweep) {
    Board big;
    big.capacity = 1 << 24;
    Undula u;
    for (int round = 0; round < 4; ++round) {
        std::vector<int16_t> first(static_cast<size_t>(big.capacity) + 2, Untouched);
        // The start frequency changes every round, so each of the four long sweeps is a different
        // plan.
        UndulaExtension sweep = SweepExtension(100 + round, 20000, 1.3, SpacingLogarithmic);
        UndulaRequest a = Request(KindSine, 0, 8000, first);
        ASSERT_EQ(u.Query(QuerySetExtension, &sweep), 1);
        ASSERT_EQ(Prepare(u, a, big), 1);
        ASSERT_EQ(u.Start(&a, 0, 14, 0, nullptr, nullptr, 0), 1);
        // On odd rounds, yielding gives the worker a chance to start writing before Cancel; even
        // rounds cancel at once.
        if (round % 2 != 0)
            std::this_thread::yield();
        EXPECT_EQ(u.Cancel(), 1);
        // Snapshot taken as soon as Cancel returns. If `first` differs from it later, a write
        // reached the buffer after Cancel.
        const std::vector<int16_t> atCancel = first;

        std::vector<int16_t> second(4096, Untouched);
        UndulaExtension shortSweep = SweepExtension(1000, 2000, 0.001, SpacingLinear);
        Board small;
        // 4000 points into a 4096-point buffer, so the point at sampleCount can be checked as
        // still Untouched.
        small.capacity = 4000;
        UndulaRequest b = Request(KindSine, 0, 100, second);
        ASSERT_EQ(u.Query(QuerySetExtension, &shortSweep), 1);
        ASSERT_EQ(Prepare(u, b, small), 1);
        ASSERT_EQ(u.Start(&b, 0, 14, 0, nullptr, nullptr, 0), 1);
        ASSERT_EQ(u.Query(QueryWait, nullptr), 1);
        int32_t result = 0;
        u.Query(QueryResult, &result);
        // The result is that of the short sweep, which must be reported even though the cancelled
        // one was not.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(first, atCancel) << "round " << round;
        EXPECT_NE(second[5], Untouched);
        EXPECT_EQ(second[static_cast<size_t>(b.sampleCount)], Untouched);
    }
}

} // namespace
