#pragma once
// FMorvekReelRunner: plays a list of FMorvekReelStep against world time. Advance runs every step
// that is due in one call (a step whose wait holds, or has timed out, runs in the same frame as
// the one before it); each run step restarts the clock. No world needed. Game thread only.

#include "SelfTests/MorvekReelStep.h"

#include <vector>

class FMorvekReelRunner
{
public:
    std::vector<FMorvekReelStep> Steps;
    int32 StepIndex = 0;
    float StepClock = 0.0f;   // world time at which the list began or the last step ran

    void AddStep(float DelaySeconds, std::function<void()> Action, std::function<bool()> WaitUntil = {}, float TimeoutSeconds = 6.0f);
    // Starts the list at world time Now (the steps added so far and later ones alike).
    void Begin(float Now);
    // Runs the steps due at world time Now; true once every step has run.
    bool Advance(float Now);
    [[nodiscard]] bool IsDone() const { return StepIndex >= int32(Steps.size()); }
};
