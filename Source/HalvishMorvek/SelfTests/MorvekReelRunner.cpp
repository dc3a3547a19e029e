/*
 * Plays queued steps in order against a clock the caller passes in: Begin sets the start, and
 * repeated Advance calls run what is due until it returns true.
 */
#include "SelfTests/MorvekReelRunner.h"

void FMorvekReelRunner::AddStep(float DelaySeconds, std::function<void()> Action, std::function<bool()> WaitUntil, float TimeoutSeconds)
{
    FMorvekReelStep Step;
    Step.DelaySeconds = DelaySeconds;
    Step.TimeoutSeconds = TimeoutSeconds;
    Step.WaitUntil = std::move(WaitUntil);
    Step.Action = std::move(Action);
    Steps.push_back(std::move(Step));
}

void FMorvekReelRunner::Begin(float Now)
{
    StepIndex = 0;
    StepClock = Now;
}

bool FMorvekReelRunner::Advance(float Now)
{
    while (!IsDone())
    {
        const float Elapsed = Now - StepClock;
        const size_t Index = size_t(StepIndex);
        if (Elapsed < Steps[Index].DelaySeconds)
            return false;
        // The timeout counts after the delay: with 0.4 and 14 s, the step runs at 14.4 s even if
        // its condition still fails.
        if (Steps[Index].WaitUntil && !Steps[Index].WaitUntil() && Elapsed < Steps[Index].DelaySeconds + Steps[Index].TimeoutSeconds)
            return false;
        // A copy: an action that adds steps may move the list.
        const std::function<void()> Action = Steps[Index].Action;
        // Moving on before the action keeps the step from running twice should the action call
        // Advance.
        ++StepIndex;
        StepClock = Now;
        if (Action)
            Action();
    }
    return true;
}
