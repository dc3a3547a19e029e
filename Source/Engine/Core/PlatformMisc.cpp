#include "Core/PlatformMisc.h"

#include "Core/Log.h"

#include <atomic>
#include <cstdlib>

namespace
{
std::atomic<bool> GExitRequested{false};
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

bool FPlatformMisc::IsExitRequested() { return GExitRequested.load(); }

void FPlatformMisc::ClearExitRequest() { GExitRequested.store(false); }
