/*
 * Returns seconds from the application clock in fixed-step mode and from steady_clock otherwise,
 * adding the same offset to both.
 */
#include "Core/PlatformTime.h"

#include "Core/App.h"

#include <chrono>

namespace
{
constexpr double ClockOffsetSeconds = 16777216.0;
}

double FPlatformTime::Seconds()
{
    if (FApp::IsFixedStep())
        return ClockOffsetSeconds + FApp::GetCurrentTime();
    return WallSeconds();
}

double FPlatformTime::WallSeconds()
{
    using namespace std::chrono;
    return ClockOffsetSeconds + duration<double>(steady_clock::now().time_since_epoch()).count();
}
