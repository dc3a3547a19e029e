#include "Core/PlatformMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

TEST(PlatformMemory, ALargeBlockFreedAfterALargerOneStillGoesBackToTheSystem)
{
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the allocator is not glibc's";
#else
    FPlatformMemory::ReturnLargeBlocksAtOnce();
    // A frame-sized buffer freed first: left to itself glibc would map only larger blocks from now on.
    constexpr size_t Frame = 16u << 20, Block = 1u << 20;
    volatile char* Big = static_cast<volatile char*>(std::malloc(Frame));
    ASSERT_NE(Big, nullptr);
    for (size_t At = 0; At < Frame; At += 4096)
        Big[At] = 1;
    std::free(const_cast<char*>(Big));
    const size_t MappedBefore = mallinfo2().hblkhd;
    void* Next = std::malloc(Block);
    ASSERT_NE(Next, nullptr);
    const size_t MappedWith = mallinfo2().hblkhd;
    std::free(Next);
    EXPECT_GE(MappedWith - MappedBefore, Block);   // mapped on its own, so its free unmaps it
    EXPECT_EQ(mallinfo2().hblkhd, MappedBefore);
#endif
}

TEST(PlatformMemory, ThePeakRestartsAtTheResidentSet)
{
    // A 64 MiB high-water mark, then given back: the restarted peak no longer holds it.
    constexpr size_t Size = 64u << 20;
    volatile char* Block = static_cast<volatile char*>(std::malloc(Size));
    ASSERT_NE(Block, nullptr);
    for (size_t At = 0; At < Size; At += 4096)
        Block[At] = 1;
    std::free(const_cast<char*>(Block));
    FPlatformMemory::TrimHeap();
    if (!FPlatformMemory::ResetPeak())
        GTEST_SKIP() << "the kernel does not restart the peak";
    EXPECT_LT(FPlatformMemory::GetPeakResidentKiB(), FPlatformMemory::GetResidentKiB() + 16 * 1024);
    EXPECT_GT(FPlatformMemory::GetResidentKiB(), 0);
}
