/*
 * Spawns the boss arena and returns where the player starts. The director comes first because the
 * hazards take it in Setup and the flat picture takes both. The boss does not hang on them: she is
 * spawned even when the director is not.
 */
#include "Scenes/MorvekBossArenaScene.h"

#include "Arena/MorvekArenaDirector.h"
#include "Arena/MorvekArenaFlat.h"
#include "Arena/MorvekArenaHazards.h"
#include "Boss/MorvekBoss.h"

#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(AMorvekBossArenaScene, CLASS_None)
{
    MORVEK_PROPERTY(Flat);
    MORVEK_PROPERTY(Boss);
    MORVEK_PROPERTY(Arena);
    MORVEK_PROPERTY(Hazards);
}

FTransform AMorvekBossArenaScene::BuildScene()
{
    const FTransform Start(FQuat::Identity, FVector(-1300.0, 0.0, 100.0));
    UWorld* World = GetWorld();
    if (!World)
        return Start;
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;

    Arena = World->SpawnActor<AMorvekArenaDirector>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
    if (AMorvekArenaDirector* Director = Arena)
    {
        // Set before BuildArena so the build can use it. The boss below is spawned at the same X
        // and Y, so move both together.
        Director->PodiumLocation = FVector(900.0, 0.0, 0.0);
        Director->BuildArena();
        Hazards = World->SpawnActor<AMorvekArenaHazards>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
        if (AMorvekArenaHazards* Made = Hazards)
            Made->Setup(Director);
        Flat = World->SpawnActor<AMorvekArenaFlat>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
        if (AMorvekArenaFlat* Picture = Flat)
            Picture->Setup(Director, Hazards);
    }
    // Yaw 180 turns her toward -X, where the player starts at X = -1300.
    Boss = World->SpawnActor<AMorvekBoss>(FVector(900.0, 0.0, 150.0), FRotator(0.0, 180.0, 0.0), Params);
    return Start;
}
