/*
 * Turns the command-line switch into a capture run: once the base class has begun play, the hook
 * returns without the switch or outside a game world, and otherwise spawns the actor that takes
 * the pictures.
 */
#include "SelfTests/MorvekFlipShotsSubsystem.h"

#include "SelfTests/MorvekFlipShotsActor.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekFlipShotsSubsystem, CLASS_None)
{
}

void UMorvekFlipShotsSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    if (!FParse::Param(FCommandLine::Get(), "MorvekFlipShots") || !InWorld.IsGameWorld())
        return;
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    InWorld.SpawnActor<AMorvekFlipShotsActor>(FVector::ZeroVector, FRotator(0.0, 0.0, 0.0), Params);
}
