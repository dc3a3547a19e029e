#pragma once
// UMorvekBreakoutWorldSubsystem: at each world's begin-play it takes the breakout's one-shot
// bEntryPending (every world, so the flag reaches exactly the next world that begins play) and
// decides whether a Boss world opens on the axe moment: the flag, the travel option
// "BreakoutEntry", or the switch "MorvekBreakoutEntry" in the first Boss world of the process.
// Every Boss world gets the ending director, unless "MorvekBossTest" is given.
// Then it runs its begin-play hooks (the breakout test spawns itself through one). Idle under
// "MorvekAutoTest". Game and play-in-editor worlds only.

#include "CoreMinimal.h"
#include "Framework/WorldHookList.h"
#include "Framework/WorldSubsystem.h"

class AMorvekBreakoutEntry;

class UMorvekBreakoutWorldSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekBreakoutWorldSubsystem, UWorldSubsystem)
public:
    void OnWorldBeginPlay(UWorld& InWorld) override;

    // Whether a Boss world opens on the axe moment; consumes the switch's one use when it answers.
    [[nodiscard]] static bool WantsEntry(bool bPendingTaken, bool bTravelOption, bool bSwitch);

    bool bBossWorld = false;
    bool bEntryWanted = false;   // the axe moment is due in this world
    TObjectPtr<AMorvekBreakoutEntry> Entry;   // spawned for the axe moment, when it was

    // The switch "MorvekBreakoutEntry" has been honoured in this process.
    static bool bEntrySwitchUsed;

    // Run last at each begin-play that is not idle (HalvishMorvekModule adds the self-tests'
    // spawners, which sit above this folder).
    [[nodiscard]] static FWorldHookList& BeginPlayHooks();
};
