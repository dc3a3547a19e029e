/*
 * Keeps the application clock in one shared state that the getters read and AdvanceFrame moves. In
 * normal mode the time is a running sum of clamped deltas; in fixed step it is worked out afresh
 * each frame from a base time and base frame, which SetFixedStep records.
 */
#include "Core/App.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Core/PlatformMisc.h"

#include <algorithm>

namespace
{
struct FAppClock
{
    double CurrentTime = 0.0;
    double DeltaTime = 0.0;
    uint64 FrameCount = 0;
    double FixedFps = 0.0;
    // Fixed-step time is BaseTime + (FrameCount - BaseFrame) / FixedFps.
    double BaseTime = 0.0;
    uint64 BaseFrame = 0;
};

FAppClock& Clock()
{
    static FAppClock State;
    return State;
}
}

void FApp::SetFixedStep(double Fps)
{
    FAppClock& C = Clock();
    C.FixedFps = Fps > 0.0 ? Fps : 0.0;
    // Rebasing keeps the time continuous when the rate changes. Switched to 100 fps at time 2.0
    // and frame 50, frame 51 reads 2.0 + 1 / 100 = 2.01.
    C.BaseTime = C.CurrentTime;
    C.BaseFrame = C.FrameCount;
}

bool FApp::IsFixedStep() { return Clock().FixedFps > 0.0; }

double FApp::GetFixedDeltaTime() { return IsFixedStep() ? 1.0 / Clock().FixedFps : 0.0; }

void FApp::AdvanceFrame(double RealDeltaSeconds)
{
    FAppClock& C = Clock();
    // Counted before the time is computed, so the first fixed frame is already one step past
    // BaseTime.
    ++C.FrameCount;
    if (C.FixedFps > 0.0)
    {
        C.DeltaTime = 1.0 / C.FixedFps;
        C.CurrentTime = C.BaseTime + double(C.FrameCount - C.BaseFrame) / C.FixedFps;
    }
    else
    {
        // A negative delta counts as 0, so the clock does not run backwards.
        C.DeltaTime = std::clamp(RealDeltaSeconds, 0.0, MaxDeltaSeconds);
        C.CurrentTime += C.DeltaTime;
    }
}

double FApp::GetCurrentTime() { return Clock().CurrentTime; }
double FApp::GetDeltaTime() { return Clock().DeltaTime; }
uint64 FApp::GetFrameCount() { return Clock().FrameCount; }

void FApp::RequestExit() { FPlatformMisc::RequestExit(false); }
bool FApp::IsExitRequested() { return FPlatformMisc::IsExitRequested(); }

bool FApp::IsUnattended() { return FParse::Param(FCommandLine::Get(), "Unattended"); }

void FApp::ResetClock() { Clock() = FAppClock(); }
