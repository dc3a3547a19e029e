/*
 * Reads and steers the process's resident memory through two Linux proc files and two glibc heap
 * calls. The two getters share one reader, which opens the status file afresh on each call.
 */
#include "Core/PlatformMemory.h"

#include <cstdio>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
int64 ReadStatusKiB(const char* Key)
{
    FILE* File = std::fopen("/proc/self/status", "r");
    if (!File)
        return 0;
    char Line[256];
    const size_t KeyLen = std::strlen(Key);
    long long Value = 0;
    // The ':' test keeps a key from matching a longer field name that begins with it.
    while (std::fgets(Line, sizeof(Line), File))
        if (std::strncmp(Line, Key, KeyLen) == 0 && Line[KeyLen] == ':')
        {
            std::sscanf(Line + KeyLen + 1, "%lld", &Value);
            break;
        }
    std::fclose(File);
    return int64(Value);
}
}

int64 FPlatformMemory::GetResidentKiB()
{
    return ReadStatusKiB("VmRSS");
}

int64 FPlatformMemory::GetPeakResidentKiB()
{
    return ReadStatusKiB("VmHWM");
}

bool FPlatformMemory::ResetPeak()
{
    // "5" resets the peak resident set (Linux 4.0 and later).
    FILE* File = std::fopen("/proc/self/clear_refs", "w");
    if (!File)
        return false;
    const bool bWritten = std::fputs("5", File) >= 0;
    // The write is buffered, so a refusal by the kernel may surface only in fclose, which also has
    // to run when fputs failed.
    return std::fclose(File) == 0 && bWritten;
}

void FPlatformMemory::ReturnLargeBlocksAtOnce()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, LargeBlockBytes);
#endif
}

void FPlatformMemory::TrimHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
