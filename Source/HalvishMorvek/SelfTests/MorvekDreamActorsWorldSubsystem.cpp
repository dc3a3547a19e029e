/*
 * Starts the dream-actors self-test: as a world begins play, one test actor is spawned at the
 * origin if either command-line switch is given.
 */
#include "SelfTests/MorvekDreamActorsWorldSubsystem.h"

#include "SelfTests/MorvekDreamActorsTest.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekDreamActorsWorldSubsystem, CLASS_None)
{
}

bool UMorvekDreamActorsWorldSubsystem::IsSwitchOn()
{
    const FString& Line = FCommandLine::Get();
    return FParse::Param(Line, "MorvekDreamActorsTest") || FParse::Param(Line, "MorvekDreamActorsShots");
}

void UMorvekDreamActorsWorldSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    if (!IsSwitchOn())
        return;
    FActorSpawnParameters Params;
    // AlwaysSpawn keeps anything that overlaps the origin from stopping the spawn.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    InWorld.SpawnActor<AMorvekDreamActorsTest>(FVector::ZeroVector, FRotator(0.0, 0.0, 0.0), Params);
}
