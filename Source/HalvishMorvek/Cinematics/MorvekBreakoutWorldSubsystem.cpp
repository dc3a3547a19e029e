/*
 * Sets up each world at begin-play for the scripted scenes of the boss fight. OnWorldBeginPlay
 * gathers three reasons for the axe moment, namely the pending flag, the travel option and the
 * switch, and WantsEntry weighs them. A yes spawns the entry actor, and a Boss world normally gets
 * its ending director too. The begin-play hooks run last, in Boss worlds and others alike.
 */
#include "Cinematics/MorvekBreakoutWorldSubsystem.h"

#include "Cinematics/MorvekBreakoutEntry.h"
#include "Cinematics/MorvekEndingDirector.h"
#include "Flow/MorvekBreakoutSubsystem.h"
#include "Scenes/MorvekSceneBuilder.h"
#include "Scenes/MorvekSceneHost.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/EngineGlobals.h"
#include "Framework/GameModeBase.h"
#include "Core/TravelOptions.h"
#include "Framework/World.h"

DEFINE_LOG_CATEGORY_STATIC(LogMorvekBreakoutWorld);

bool UMorvekBreakoutWorldSubsystem::bEntrySwitchUsed = false;

namespace
{
bool HasSwitch(std::string_view Switch)
{
    return FParse::Param(FCommandLine::Get(), Switch);
}
}

bool UMorvekBreakoutWorldSubsystem::WantsEntry(bool bPendingTaken, bool bTravelOption, bool bSwitch)
{
    if (bPendingTaken || bTravelOption)
        return true;
    // The switch is spent only when it decides the answer. With bPendingTaken and bSwitch both
    // true the result is true and bEntrySwitchUsed stays as it was, so a later Boss world can
    // still open by the switch.
    if (bSwitch && !bEntrySwitchUsed)
    {
        bEntrySwitchUsed = true;
        return true;
    }
    return false;
}

void UMorvekBreakoutWorldSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    // Returning here leaves bEntryPending untouched and runs no hooks.
    if (IsRunningDedicatedServer() || HasSwitch("MorvekAutoTest"))
        return;

    const AGameModeBase* GameMode = InWorld.GetAuthGameMode();
    const AMorvekSceneBuilder* Scene = IMorvekSceneHost::FindActiveScene(&InWorld);
    bBossWorld = Scene && Scene->GetSceneName() == FName("Boss");

    bool bPendingTaken = false;
    if (UMorvekBreakoutSubsystem* Breakout = UMorvekBreakoutSubsystem::Get(&InWorld))
    {
        bPendingTaken = Breakout->bEntryPending;
        Breakout->bEntryPending = false;
    }
    const bool bTravelOption = GameMode && FTravelOptions::HasOption(GameMode->OptionsString, "BreakoutEntry");

    if (bBossWorld)
    {
        bEntryWanted = WantsEntry(bPendingTaken, bTravelOption, HasSwitch("MorvekBreakoutEntry"));
        if (bEntryWanted)
        {
            UE_LOG(LogMorvekBreakoutWorld, Log, "Boss world opens on the axe moment");
            Entry = InWorld.SpawnActor<AMorvekBreakoutEntry>(FVector::ZeroVector, FRotator::ZeroRotator);
        }
        if (!HasSwitch("MorvekBossTest"))
            InWorld.SpawnActor<AMorvekEndingDirector>(FVector::ZeroVector, FRotator::ZeroRotator);
    }

    BeginPlayHooks().Run(InWorld);
}

FWorldHookList& UMorvekBreakoutWorldSubsystem::BeginPlayHooks()
{
    static FWorldHookList Hooks;
    return Hooks;
}

MORVEK_IMPLEMENT_CLASS(UMorvekBreakoutWorldSubsystem, CLASS_None)
{
    MORVEK_PROPERTY(Entry);
}
