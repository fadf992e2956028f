// Large blocks kept for reuse, and the board's sample buffer beside them: a freed
// upload-sized block comes back from the heap as it was, while the sample buffer
// still reads as zeros and takes no memory until written.

#include "app/board/large_blocks.h"
#include "app/board/sample_buffer.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The bytes of a board of 16M samples with the buffer's reserve: the size of an
// upload's blocks.
constexpr std::size_t kSamples = (std::size_t{1} << 24) + 1024;
constexpr std::size_t kBytes = kSamples * sizeof(int16_t);

// Pages of [data, data + bytes) in memory; `data` is rounded up to a page.
std::size_t ResidentPages(const void* data, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    std::vector<unsigned char> pages((end - begin) / page);
    if (::mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()) != 0) {
        ADD_FAILURE() << "mincore failed";
        return 0;
    }
    std::size_t resident = 0;
    for (const unsigned char p : pages) {
        resident += p & 1;
    }
    return resident;
}

// A block of kBytes written and freed, so that the heap holds it for the next
// request of its size.
void WriteAndFreeABlock() {
    void* block = std::malloc(kBytes);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, kBytes);
    // The compiler may drop a block that is written and freed unread.
    asm volatile("" : : "r"(block) : "memory");
    std::free(block);
}

TEST(LargeBlocks, AFreedBlockComesBackWithoutFreshPages) {
    if (!board::KeepLargeBlocksForReuse()) {
        GTEST_SKIP() << "this allocator does not take the policy (a sanitizer's)";
    }
    WriteAndFreeABlock();
    void* again = std::malloc(kBytes);
    ASSERT_NE(again, nullptr);
    // Every page is in memory already: nothing is faulted in or cleared anew.
    const auto pageBytes = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    EXPECT_GE(ResidentPages(again, kBytes), kBytes / pageBytes - 1);
    std::free(again);
}

TEST(SampleBuffer, ReadsAsZerosAndTakesNoMemoryUntilWrittenAlsoBesideAFreedBlock) {
    board::KeepLargeBlocksForReuse();
    WriteAndFreeABlock();
    board::SampleBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(kSamples));
    ASSERT_EQ(buffer.size(), kSamples);
    EXPECT_EQ(ResidentPages(buffer.data(), kBytes), 0u);
    for (std::size_t i = 0; i < kSamples; i += 4093) {
        ASSERT_EQ(buffer.data()[i], 0) << "sample " << i;
    }
    EXPECT_EQ(buffer.data()[kSamples - 1], 0);

    // Written, then replaced: the new block reads as zeros again.
    std::memset(buffer.data(), 0x7F, kBytes);
    ASSERT_TRUE(buffer.Allocate(kSamples / 2));
    EXPECT_EQ(ResidentPages(buffer.data(), kBytes / 2), 0u);
    EXPECT_EQ(buffer.data()[0], 0);
    EXPECT_EQ(buffer.data()[kSamples / 2 - 1], 0);

    ASSERT_TRUE(buffer.Allocate(0));
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.data(), nullptr);
}

TEST(SampleBuffer, RefusesACountBeyondTheAddressSpace) {
    board::SampleBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(16));
    // Its bytes would wrap around to 16.
    EXPECT_FALSE(buffer.Allocate(SIZE_MAX / 2 + 9));
    EXPECT_TRUE(buffer.empty());
    // More than the system gives (a sanitizer's allocator ends the program instead).
    if (!board::kSanitizedAllocator) {
        EXPECT_FALSE(buffer.Allocate(SIZE_MAX / 4));
        EXPECT_TRUE(buffer.empty());
    }
}

} // namespace
