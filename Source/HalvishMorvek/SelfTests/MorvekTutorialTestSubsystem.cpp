/*
 * Spawns the tutorial self-test's actor when a game or play-in-editor world begins play, provided
 * the command line switch is present. Without the switch no subsystem is created, so normal runs
 * are untouched.
 */
#include "SelfTests/MorvekTutorialTestSubsystem.h"

#include "SelfTests/MorvekTutorialTest.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekTutorialTestSubsystem, CLASS_None) {}

bool UMorvekTutorialTestSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    return Super::ShouldCreateSubsystem(Outer) && FParse::Param(FCommandLine::Get(), "MorvekTutorialTest");
}

bool UMorvekTutorialTestSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return WorldType == EWorldType::Game || WorldType == EWorldType::PIE;
}

void UMorvekTutorialTestSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    FActorSpawnParameters Params;
    // Whatever occupies the world's origin can't block the spawn.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    InWorld.SpawnActor<AMorvekTutorialTest>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
}
