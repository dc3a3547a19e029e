#pragma once
// UMorvekUIWorldSubsystem: the UI's presence in every game world. At world begin-play it tells
// the flow which scene is now current (which ends a travel and starts the fade up) and spawns the
// world's UI director, then runs its begin-play hooks (the UI self-test's spawner, bound by the
// game module). Nothing of it runs under "MorvekAutoTest" or on a dedicated server.

#include "CoreMinimal.h"
#include "Framework/WorldHookList.h"
#include "Framework/WorldSubsystem.h"

class AMorvekUIDirector;

class UMorvekUIWorldSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekUIWorldSubsystem, UWorldSubsystem)
public:
    [[nodiscard]] static UMorvekUIWorldSubsystem* Get(const UObject* WorldContext);

    void OnWorldBeginPlay(UWorld& InWorld) override;

    TWeakObjectPtr<AMorvekUIDirector> Director;   // none before begin-play

    // Run after the director is spawned at each begin-play (HalvishMorvekModule adds the
    // self-test's spawner, which sits above this folder).
    [[nodiscard]] static FWorldHookList& BeginPlayHooks();
};
