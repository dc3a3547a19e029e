/*
 * Keeps an exit flag and an exit status in two atomics that the request, query and clear functions
 * share. A forced request logs and ends the process on the spot.
 */
#include "Core/PlatformMisc.h"

#include "Core/Log.h"

#include <atomic>
#include <cstdlib>

namespace
{
std::atomic<bool> GExitRequested{false};
std::atomic<int32> GExitStatus{0};
}

void FPlatformMisc::RequestExit(bool bForce)
{
    GExitRequested.store(true);
    if (bForce)
    {
        UE_LOG(LogEngine, Display, "Forced exit");
        std::exit(0);
    }
}

void FPlatformMisc::RequestExitWithStatus(bool bForce, int32 Status)
{
    // Stored before the flag, so a thread that sees the request also sees its status.
    GExitStatus.store(Status);
    GExitRequested.store(true);
    if (bForce)
    {
        UE_LOG(LogEngine, Display, "Forced exit with %d", Status);
        std::exit(Status);
    }
}

bool FPlatformMisc::IsExitRequested() { return GExitRequested.load(); }

void FPlatformMisc::SetExitStatus(int32 Status) { GExitStatus.store(Status); }

int32 FPlatformMisc::GetExitStatus() { return GExitStatus.load(); }

void FPlatformMisc::ClearExitRequest()
{
    GExitRequested.store(false);
    GExitStatus.store(0);
}
