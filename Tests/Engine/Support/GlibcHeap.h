#pragma once
// What glibc's heap holds, for the tests that check memory given back. A sanitizer's allocator
// keeps its own heap, which these do not see, so those checks run only under glibc's
// (`bGlibcHeap`). The software rasteriser's textures and OpenAL Soft's buffers live in this heap.

#include <cstddef>
#include <cstdint>
#include <malloc.h>

namespace MorvekTest
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
inline constexpr bool bGlibcHeap = true;
#else
inline constexpr bool bGlibcHeap = false;
#endif

// Bytes handed out, small blocks and mapped ones.
inline int64_t HeapInUse()
{
    const struct mallinfo2 Info = mallinfo2();
    return int64_t(Info.uordblks) + int64_t(Info.hblkhd);
}

// Free blocks the heap holds, small and ordinary.
inline size_t FreeHeapBlocks()
{
    const struct mallinfo2 Info = mallinfo2();
    return Info.ordblks + Info.smblks;
}
}
