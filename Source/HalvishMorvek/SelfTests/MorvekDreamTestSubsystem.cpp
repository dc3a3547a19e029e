/*
 * Ties the dream self-test to the command line: without one of its two switches the subsystem is
 * not created, and with one it spawns the test actor only in worlds that hold a dream scene.
 */
#include "SelfTests/MorvekDreamTestSubsystem.h"

#include "SelfTests/MorvekDreamTest.h"

#include "Dream/MorvekDreamScene.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/ActorIterator.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekDreamTestSubsystem, CLASS_None)
{
}

bool UMorvekDreamTestSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    const FString& Line = FCommandLine::Get();
    // The parent class can still refuse the world.
    return (FParse::Param(Line, "MorvekDreamTest") || FParse::Param(Line, "MorvekDreamShots")) &&
           Super::ShouldCreateSubsystem(Outer);
}

void UMorvekDreamTestSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    if (!TActorIterator<AMorvekDreamScene>(&InWorld))
        return;
    FActorSpawnParameters Params;
    // Keeps an overlap at the origin from cancelling the spawn.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    if (AMorvekDreamTest* Test = InWorld.SpawnActor<AMorvekDreamTest>(FVector::ZeroVector, FRotator(0.0, 0.0, 0.0), Params))
        Test->bShots = FParse::Param(FCommandLine::Get(), "MorvekDreamShots");
}
