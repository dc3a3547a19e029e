#pragma once
// The per-world list of registered tick functions and the frame's schedule (see TickFunction.h
// for the ordering rules). Owned by UWorld; game code never uses it directly.

#include "Framework/TickFunction.h"

#include <array>
#include <vector>

class FTickTaskManager
{
public:
    FTickTaskManager() = default;
    FTickTaskManager(const FTickTaskManager&) = delete;
    FTickTaskManager& operator=(const FTickTaskManager&) = delete;
    ~FTickTaskManager();

    // Schedules the enabled functions for this frame. When paused only those that tick while
    // paused are scheduled.
    void StartFrame(float InDeltaSeconds, bool bInPaused);
    // Runs the functions scheduled in Group.
    void RunTickGroup(ETickingGroup Group);
    void EndFrame();

    [[nodiscard]] int32 NumRegistered() const;

private:
    friend struct FTickFunction;
    void Add(FTickFunction* Function);
    void Remove(FTickFunction* Function);
    void Schedule(FTickFunction* Function);

    std::vector<FTickFunction*> Registered;   // registration order; null where removed
    std::array<std::vector<FTickFunction*>, TG_MAX> Groups;
    uint64 FrameId = 0;
    float DeltaSeconds = 0.0f;
    bool bPaused = false;
    bool bInFrame = false;
    int32 NumRemoved = 0;
};
