#pragma once
// The process's resident memory as the kernel counts it, and giving freed heap back to it.
// Sizes in KiB; 0 where the platform cannot tell.

#include "Core/CoreTypes.h"

class FPlatformMemory
{
public:
    // Resident set now (VmRSS) and its high-water mark since start or the last ResetPeak (VmHWM).
    [[nodiscard]] static int64 GetResidentKiB();
    [[nodiscard]] static int64 GetPeakResidentKiB();
    // Restarts the high-water mark at the current resident set; false where the kernel refuses.
    static bool ResetPeak();
    // Large blocks (256 KiB and up) are mapped on their own, so each goes back to the system when it
    // is freed. Left to itself glibc raises that threshold to the size of every mapped block freed,
    // after which a scene's frame-sized buffers come from the heap and stay resident once freed.
    // Called once at start-up.
    static void ReturnLargeBlocksAtOnce();
    static constexpr int32 LargeBlockBytes = 256 * 1024;
    // Returns the allocator's free pages to the system (after a scene's worth of frees, which the
    // allocator otherwise keeps for reuse however big they were).
    static void TrimHeap();
};
