/*
 * Ties the ground-bands test to worlds started with its switch: creation is refused without it,
 * and a world that holds a dream scene then gets one test actor at begin play.
 */
#include "SelfTests/MorvekDreamBandsTestSubsystem.h"

#include "SelfTests/MorvekDreamBandsTest.h"

#include "Dream/MorvekDreamScene.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/ActorIterator.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekDreamBandsTestSubsystem, CLASS_None)
{
}

bool UMorvekDreamBandsTestSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    return FParse::Param(FCommandLine::Get(), "MorvekDreamBandsTest") && Super::ShouldCreateSubsystem(Outer);
}

void UMorvekDreamBandsTestSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    if (!TActorIterator<AMorvekDreamScene>(&InWorld))
        return;
    FActorSpawnParameters Params;
    // The actor goes to the origin, so its spawn must not fail because level geometry overlaps
    // that point.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    InWorld.SpawnActor<AMorvekDreamBandsTest>(FVector::ZeroVector, FRotator(0.0, 0.0, 0.0), Params);
}
