#pragma once
// The application clock and frame counter, advanced once per frame by the engine loop before
// anything ticks. Game thread only.
//
// Normal mode: the frame's delta is the real elapsed time clamped to [0, MaxDeltaSeconds] (0.1 s),
// so a stall (a shader compile, a debugger break) slows the game for a frame instead of letting
// everything jump. Fixed-step mode (-FixedFPS=N): every frame's delta is exactly 1/N and the
// time is computed as frames / N from the moment fixed step was switched on, never as a running
// sum, so frame 13 at 100 fps reads exactly 0.13 on every machine.

#include "Core/CoreTypes.h"

class FApp
{
public:
    static constexpr double MaxDeltaSeconds = 0.1;

    // Fps > 0 turns fixed step on with a delta of 1/Fps; 0 or less turns it off. The clock carries
    // on from its current time either way.
    static void SetFixedStep(double Fps);
    [[nodiscard]] static bool IsFixedStep();
    [[nodiscard]] static double GetFixedDeltaTime();   // 0 when fixed step is off

    // Starts a new frame: counts it and moves the clock (RealDeltaSeconds is ignored in fixed step).
    static void AdvanceFrame(double RealDeltaSeconds);

    [[nodiscard]] static double GetCurrentTime();   // seconds since start-up on the application clock
    [[nodiscard]] static double GetDeltaTime();     // this frame's delta
    [[nodiscard]] static uint64 GetFrameCount();    // frames begun so far; 0 before the first

    // The platform's normal exit request (see FPlatformMisc): the loop ends after the frame.
    static void RequestExit();
    [[nodiscard]] static bool IsExitRequested();

    // True with the "-Unattended" switch: no user is present (automated runs).
    [[nodiscard]] static bool IsUnattended();

    // Back to the start-up state: time 0, no frames, fixed step off (tests).
    static void ResetClock();
};
