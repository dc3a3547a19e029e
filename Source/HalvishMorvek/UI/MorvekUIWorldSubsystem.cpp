/*
 * Ties a world's begin-play to the interface: the flow hears of the new world first, then the
 * director is spawned, then the registered hooks run, so a hook can already read Director.
 */
#include "UI/MorvekUIWorldSubsystem.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIDirector.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/EngineGlobals.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekUIWorldSubsystem, CLASS_None) {}

UMorvekUIWorldSubsystem* UMorvekUIWorldSubsystem::Get(const UObject* WorldContext)
{
    return GetWorldSubsystem<UMorvekUIWorldSubsystem>(WorldContext);
}

void UMorvekUIWorldSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    if (IsRunningDedicatedServer() || FParse::Param(FCommandLine::Get(), "MorvekAutoTest"))
        return;
    if (UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(&InWorld))
        Flow->NotifyWorldBeginPlay(&InWorld);
    Director = InWorld.SpawnActor<AMorvekUIDirector>();
    BeginPlayHooks().Run(InWorld);
}

FWorldHookList& UMorvekUIWorldSubsystem::BeginPlayHooks()
{
    // Built on the first call, so a hook can be added however early in start-up the caller runs.
    static FWorldHookList Hooks;
    return Hooks;
}
