#pragma once
// FMorvekReelStep: one step of the demo reel's list. It may run DelaySeconds after the previous
// step (or the reel's start); with WaitUntil it then waits for it to hold, at most TimeoutSeconds
// more, and runs either way. Times in seconds of world time.

#include "CoreMinimal.h"

#include <functional>

struct FMorvekReelStep
{
    float DelaySeconds = 0.0f;
    float TimeoutSeconds = 6.0f;
    std::function<bool()> WaitUntil;   // may be empty: no wait
    std::function<void()> Action;      // may be empty: nothing done
};
