/*
 * Orders and runs tick functions frame by frame. StartFrame sorts the runnable functions into
 * group lists, following prerequisites; RunTickGroup then executes one list, and EndFrame clears
 * them all, so the caller must go StartFrame, the groups in ascending order, EndFrame. A function
 * is due only while its ScheduledFrame equals the manager's FrameId, so disabling it,
 * unregistering it or having run it cancels it by writing zero. Registration links both sides: the
 * manager lists the function and the function points back at the manager.
 */
#include "Framework/TickTaskManager.h"

#include <algorithm>

namespace
{
// Rounding slack when comparing accumulated time with a tick interval.
constexpr double IntervalSlack = 1e-6;

bool IsRunnable(const FTickFunction* F, bool bPaused)
{
    return F->IsTickFunctionRegistered() && F->IsTickFunctionEnabled() && (!bPaused || F->bTickEvenWhenPaused);
}
}

// ---- FTickFunction ------------------------------------------------------------------------------

FTickFunction::~FTickFunction() { UnRegisterTickFunction(); }

void FTickFunction::SetTickFunctionEnable(bool bInEnabled)
{
    if (!Manager)
    {
        bStartWithTickEnabled = bInEnabled;
        return;
    }
    // Turning it back on starts a full new interval; enabling a function that is already enabled
    // keeps its countdown.
    if (bInEnabled && !bEnabled)
    {
        bIntervalStarted = false;
    }
    bEnabled = bInEnabled;
    // Drops it from the running frame; enabling it again before its group runs does not bring it
    // back.
    if (!bEnabled)
        ScheduledFrame = 0;
}

void FTickFunction::AddPrerequisite(const UObject* TargetObject, FTickFunction& Target)
{
    if (&Target == this || !TargetObject)
        return;
    for (const FPrerequisite& P : Prerequisites)
        if (P.Function == &Target)
            return;
    Prerequisites.push_back({TWeakObjectPtr<UObject>(TargetObject), &Target});
}

void FTickFunction::RemovePrerequisite(const UObject* TargetObject, FTickFunction& Target)
{
    (void)TargetObject;
    std::erase_if(Prerequisites, [&](const FPrerequisite& P) { return P.Function == &Target; });
}

void FTickFunction::RegisterTickFunction(FTickTaskManager& InManager)
{
    if (Manager || !bCanEverTick)
        return;
    Manager = &InManager;
    bEnabled = bStartWithTickEnabled;
    bIntervalStarted = false;
    ScheduledFrame = 0;
    InManager.Add(this);
}

void FTickFunction::UnRegisterTickFunction()
{
    if (!Manager)
        return;
    Manager->Remove(this);
    Manager = nullptr;
    ScheduledFrame = 0;
}

// ---- FTickTaskManager ---------------------------------------------------------------------------

FTickTaskManager::~FTickTaskManager()
{
    // Functions that outlive the manager must not call back into it when they unregister.
    for (FTickFunction* F : Registered)
        if (F)
            F->Manager = nullptr;
}

void FTickTaskManager::Add(FTickFunction* Function) { Registered.push_back(Function); }

void FTickTaskManager::Remove(FTickFunction* Function)
{
    auto It = std::find(Registered.begin(), Registered.end(), Function);
    if (It == Registered.end())
        return;
    // Mid-frame the slot is only blanked and counted, and NumRegistered subtracts the blanks until
    // the list is compacted.
    if (bInFrame)
    {
        *It = nullptr;
        ++NumRemoved;
    }
    else
    {
        Registered.erase(It);
    }
}

int32 FTickTaskManager::NumRegistered() const { return int32(Registered.size()) - NumRemoved; }

void FTickTaskManager::StartFrame(float InDeltaSeconds, bool bInPaused)
{
    if (NumRemoved > 0)
    {
        std::erase(Registered, nullptr);
        NumRemoved = 0;
    }
    ++FrameId;
    DeltaSeconds = InDeltaSeconds;
    bPaused = bInPaused;
    bInFrame = true;
    for (auto& G : Groups)
        G.clear();
    // Functions registered while the frame runs wait for the next one.
    const size_t Count = Registered.size();
    for (size_t I = 0; I < Count; ++I)
        if (FTickFunction* F = Registered[I])
            Schedule(F);
}

// Depth-first: prerequisites are placed (and their group found) before the function itself, so
// every group list is in a valid order and the dependent's group is at least its prerequisites'.
void FTickTaskManager::Schedule(FTickFunction* F)
{
    if (F->VisitedFrame == FrameId)
        return;
    F->VisitedFrame = FrameId;
    F->ScheduledFrame = 0;
    // Prerequisites of a function that won't run are not followed: if A waits on disabled B and B
    // on C, A gets no order against C through B.
    if (!IsRunnable(F, bPaused))
        return;
    F->bVisiting = true;
    ETickingGroup Group = F->TickGroup;
    for (const FTickFunction::FPrerequisite& P : F->Prerequisites)
    {
        FTickFunction* Pre = P.Function;
        // A prerequisite still being visited is further up this recursion, so skipping it breaks
        // the cycle: with A and B waiting on each other, scheduling A places B first, then A.
        if (!P.Object.IsValid() || Pre->Manager != this || Pre->bVisiting)
            continue;
        Schedule(Pre);
        // A PrePhysics function waiting on one placed in PostPhysics moves to PostPhysics.
        if (Pre->ScheduledFrame == FrameId)
            Group = std::max(Group, Pre->ActualGroup);
    }
    F->bVisiting = false;
    F->ActualGroup = Group;
    F->ScheduledFrame = FrameId;
    Groups[Group].push_back(F);
}

void FTickTaskManager::RunTickGroup(ETickingGroup Group)
{
    const ELevelTick TickType = bPaused ? LEVELTICK_PauseTick : LEVELTICK_All;
    // Index loop: the list is never changed while it runs, but a tick may unregister later entries.
    std::vector<FTickFunction*>& List = Groups[Group];
    for (size_t I = 0; I < List.size(); ++I)
    {
        FTickFunction* F = List[I];
        if (F->ScheduledFrame != FrameId || !IsRunnable(F, bPaused))
            continue;
        // Cleared before the tick, so it is considered once even if the group is run again this
        // frame.
        F->ScheduledFrame = 0;
        double Delta = DeltaSeconds;
        if (F->TickInterval > 0.0f)
        {
            if (!F->bIntervalStarted)
            {
                F->bIntervalStarted = true;
                F->CooldownLeft = F->TickInterval;
                F->AccumulatedDelta = 0.0;
            }
            F->AccumulatedDelta += DeltaSeconds;
            F->CooldownLeft -= DeltaSeconds;
            // With an interval of 0.1 and frames of 0.04, the cooldown falls to 0.06, 0.02, then
            // -0.02: the third frame ticks with a delta of 0.12 and the next cooldown is 0.08.
            if (F->CooldownLeft > IntervalSlack)
                continue;
            Delta = F->AccumulatedDelta;
            F->AccumulatedDelta = 0.0;
            // Catch up at most one interval so a long frame does not cause a burst of ticks.
            F->CooldownLeft = std::max(F->CooldownLeft + F->TickInterval, 0.0);
        }
        F->ExecuteTick(float(Delta), TickType);
    }
}

void FTickTaskManager::EndFrame()
{
    for (auto& G : Groups)
        G.clear();
    bInFrame = false;
    if (NumRemoved > 0)
    {
        std::erase(Registered, nullptr);
        NumRemoved = 0;
    }
}
