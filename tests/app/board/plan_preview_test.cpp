// PlanPreview against a signal object that completes when the test says so: the
// reduced copy is the outline of the codes, a picture is taken only from the last
// start, a cancelled computation leaves no codes to read, and Release frees the
// memory. (The codes against what the board plays: preview_window_test.)

#include "app/board/plan_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

// Start remembers the destination and completion; Complete() writes `codes` there
// and calls the completion as the library's worker would.
class ManualSignal final : public IUndula {
public:
    int32_t Prepare(UndulaRequest*, float, float, const double*, int32_t, int32_t, uint8_t,
                    int32_t*, uint8_t) override {
        return 1;
    }
    int32_t Start(UndulaRequest* request, int32_t base, int32_t bits, double, UndulaCompletion c,
                  void* context, int32_t) override {
        if (refuse) {
            return -1;
        }
        destination = request->samples;
        count = request->sampleCount;
        lastBase = base;
        lastBits = bits;
        completion = c;
        context_ = context;
        cancel = 0;
        return 1;
    }
    int32_t Query(int32_t, void*) override { return 1; }
    int32_t Cancel() override {
        cancel = 1;
        return 1;
    }
    void Complete(const std::vector<int16_t>& codes) {
        std::copy_n(codes.begin(), count, destination);
        completion(context_, destination, count, &cancel);
    }

    bool refuse = false;
    int16_t* destination = nullptr;
    int32_t count = 0;
    int32_t lastBase = 0;
    int32_t lastBits = 0;
    UndulaCompletion completion = nullptr;
    void* context_ = nullptr;
    std::atomic<uint8_t> cancel{0};
};

std::vector<int16_t> Ramp(int32_t n) {
    std::vector<int16_t> codes(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        codes[static_cast<std::size_t>(i)] = static_cast<int16_t>(i % 8000 - 4000);
    }
    return codes;
}

PreviewFacts Facts(int32_t points) {
    PreviewFacts facts;
    facts.points = points;
    facts.clock = 1e6;
    facts.frequency = 1000;
    facts.periods = 3;
    facts.voltsPerCode = 1e-3;
    return facts;
}

class PlanPreviewTest : public ::testing::Test {
protected:
    ManualSignal signal;
    UndulaRequest request{};
    int ready = 0;
    PlanPreview preview{[this] { ++ready; }};
};

TEST(PlanPreviewReduce, FewCodesAreKeptAsTheyAre) {
    const std::vector<int16_t> codes = {5, -3, 7, 0};
    EXPECT_EQ(PlanPreview::Reduce(codes, 8), codes);
    EXPECT_EQ(PlanPreview::Reduce(codes, 4), codes);
}

TEST(PlanPreviewReduce, ManyCodesGiveEachRunsOutlineInOrder) {
    // 10 codes into 2 runs of 5: a rising run, then a falling one.
    const std::vector<int16_t> codes = {0, 1, 9, 2, 3, 50, 40, -20, 10, 5};
    EXPECT_EQ(PlanPreview::Reduce(codes, 4), (std::vector<int16_t>{0, 9, 50, -20}));
    // Runs of unequal length cover every code: 7 codes into 3 runs (2, 2, 3).
    const std::vector<int16_t> odd = {1, 2, 3, 4, 5, 6, -7};
    EXPECT_EQ(PlanPreview::Reduce(odd, 6), (std::vector<int16_t>{1, 2, 3, 4, 6, -7}));
}

TEST(PlanPreviewReduce, TheOutlineHoldsEveryExtremeOfABigBuffer) {
    std::vector<int16_t> codes = Ramp(1 << 22);
    codes[123457] = 8191;
    codes[900001] = -8192;
    const std::vector<int16_t> trace = PlanPreview::Reduce(codes, PlanPreview::kTraceValues);
    ASSERT_EQ(trace.size(), PlanPreview::kTraceValues);
    EXPECT_EQ(*std::max_element(trace.begin(), trace.end()), 8191);
    EXPECT_EQ(*std::min_element(trace.begin(), trace.end()), -8192);
    // The run of code 123457 (128 codes per run) holds it.
    const std::size_t run = 123457 / ((1 << 22) / (PlanPreview::kTraceValues / 2));
    EXPECT_TRUE(trace[2 * run] == 8191 || trace[2 * run + 1] == 8191);
}

TEST(PlanPreviewReduce, ACancelStopsIt) {
    const std::atomic<uint8_t> cancelled{1};
    EXPECT_TRUE(PlanPreview::Reduce(Ramp(100000), 100, &cancelled).empty());
}

TEST_F(PlanPreviewTest, AStartComputesIntoItsBufferAndGivesAPicture) {
    ASSERT_TRUE(preview.Start(signal, request, 12, 14, Facts(1000)));
    EXPECT_EQ(signal.count, 1000);
    EXPECT_EQ(signal.lastBase, 12);
    EXPECT_EQ(signal.lastBits, 14);
    EXPECT_EQ(request.samples, signal.destination);
    EXPECT_TRUE(preview.Computing());
    EXPECT_TRUE(preview.Codes().empty()) << "nothing to read while it computes";
    EXPECT_FALSE(preview.Collect());

    const std::vector<int16_t> codes = Ramp(1000);
    signal.Complete(codes);
    EXPECT_EQ(ready, 1);
    ASSERT_TRUE(preview.Collect());
    EXPECT_FALSE(preview.Computing());
    ASSERT_NE(preview.Picture(), nullptr);
    EXPECT_EQ(preview.Picture()->trace, codes);
    EXPECT_EQ(preview.Picture()->facts.periods, 3);
    EXPECT_EQ(preview.Picture()->lowest, -4000);
    EXPECT_EQ(preview.Picture()->highest, 999 - 4000);
    EXPECT_TRUE(
        std::equal(codes.begin(), codes.end(), preview.Codes().begin(), preview.Codes().end()));
    EXPECT_FALSE(preview.Collect()) << "taken once";
}

TEST_F(PlanPreviewTest, OnlyTheLastStartsPictureIsTaken) {
    ASSERT_TRUE(preview.Start(signal, request, 0, 14, Facts(100)));
    signal.Complete(Ramp(100));
    // A new plan came before the main thread collected the first one.
    preview.Cancelled();
    ASSERT_TRUE(preview.Start(signal, request, 0, 14, Facts(200)));
    EXPECT_FALSE(preview.Collect()) << "the first start's picture is dropped";
    EXPECT_EQ(preview.Picture(), nullptr);
    signal.Complete(Ramp(200));
    ASSERT_TRUE(preview.Collect());
    EXPECT_EQ(preview.Picture()->facts.points, 200);
    EXPECT_EQ(preview.Codes().size(), 200u);
}

TEST_F(PlanPreviewTest, ACancelledComputationLeavesThePictureButNoCodes) {
    ASSERT_TRUE(preview.Start(signal, request, 0, 14, Facts(100)));
    signal.Complete(Ramp(100));
    ASSERT_TRUE(preview.Collect());
    // The next plan started a computation that was cancelled before it completed
    // (it may have written part of the buffer): the old picture stays to be drawn,
    // but its codes are no longer what the buffer holds.
    ASSERT_TRUE(preview.Start(signal, request, 0, 14, Facts(100)));
    preview.Cancelled();
    EXPECT_FALSE(preview.Computing());
    ASSERT_NE(preview.Picture(), nullptr);
    EXPECT_TRUE(preview.Codes().empty());

    // A start the library refuses into a larger buffer (made anew): the picture
    // stays to be drawn, but the buffer no longer holds its codes.
    ASSERT_TRUE(preview.Start(signal, request, 0, 14, Facts(100)));
    signal.Complete(Ramp(100));
    ASSERT_TRUE(preview.Collect());
    signal.refuse = true;
    EXPECT_FALSE(preview.Start(signal, request, 0, 14, Facts(5000)));
    EXPECT_FALSE(preview.Computing());
    ASSERT_NE(preview.Picture(), nullptr);
    EXPECT_TRUE(preview.Codes().empty());
}

TEST_F(PlanPreviewTest, ReleaseFreesTheMemoryAndARefusedStartLeavesNothingPending) {
    ASSERT_TRUE(preview.Start(signal, request, 0, 14, Facts(100000)));
    signal.Complete(Ramp(100000));
    ASSERT_TRUE(preview.Collect());
    EXPECT_GE(preview.MemoryBytes(), 100000u * 2);
    EXPECT_LE(preview.MemoryBytes(), 100000u * 2 + PlanPreview::kTraceValues * 2);
    preview.Release();
    EXPECT_EQ(preview.MemoryBytes(), 0u);
    EXPECT_EQ(preview.Picture(), nullptr);

    signal.refuse = true;
    EXPECT_FALSE(preview.Start(signal, request, 0, 14, Facts(100)));
    EXPECT_FALSE(preview.Computing());
    EXPECT_FALSE(preview.Start(signal, request, 0, 14, Facts(0))) << "no points";
}

} // namespace
