/*
 * Assembles the boss encounter and returns the transform where the player starts. The director
 * comes first because the hazards are set up from it and the flat picture takes both. Once the
 * arena stands, a downward trace decides whether a substitute deck is needed, and the boss is
 * spawned last. If the director fails to spawn, the hazards and the picture are left out, but the
 * floor check and the boss still go ahead.
 */
#include "Arena/MorvekBossArenaScene.h"

#include "Arena/MorvekArenaDirector.h"
#include "Arena/MorvekArenaFlat.h"
#include "Arena/MorvekArenaHazards.h"
#include "Boss/MorvekBoss.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/StaticMeshActor.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"
#include "Physics/CollisionProfile.h"

MORVEK_IMPLEMENT_CLASS(AMorvekBossArenaScene, CLASS_None)
{
    MORVEK_PROPERTY(Flat);
    MORVEK_PROPERTY(Boss);
    MORVEK_PROPERTY(Arena);
    MORVEK_PROPERTY(Hazards);
}

void AMorvekBossArenaScene::EnsureFloor(const FVector& Start)
{
    UWorld* World = GetWorld();
    FHitResult Hit;
    // From the start at z 100 the trace reaches down to z -900; a blocking hit anywhere on that
    // line counts as a floor.
    if (!World || World->LineTraceSingleByChannel(Hit, Start, Start - FVector(0.0, 0.0, 1000.0), ECC_Visibility))
        return;
    // Nothing to stand on under the start: a plain deck the size of the arena's, so the fight can
    // be played whatever the arena has built.
    const double Side = 2.0 * (Arena ? Arena->DeckRadius : 3200.0);
    // The engine cube is 100 cm a side around its centre, so the scale is size / 100 and a centre
    // at z -50 puts the top at z 0. A radius of 3200 gives a side of 6400 and a scale of 64.
    const FTransform At(FQuat::Identity, FVector(0.0, 0.0, -50.0), FVector(Side / 100.0, Side / 100.0, 1.0));
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    AStaticMeshActor* Deck = World->SpawnActor<AStaticMeshActor>(AStaticMeshActor::StaticClass(), At, Params);
    UStaticMeshComponent* Mesh = Deck ? Deck->GetStaticMeshComponent() : nullptr;
    if (!Mesh)
        return;
    if (UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube")))
        Mesh->SetStaticMesh(Cube);
    if (UMaterialInterface* Material = LoadObject<UMaterialInterface>(nullptr, TEXT("/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial")))
        Mesh->SetMaterial(0, Material);
    // The instance is made after the material is set, and it tints this deck alone, not the shared
    // engine material.
    if (UMaterialInstanceDynamic* Tint = Mesh->CreateDynamicMaterialInstance(0))
        Tint->SetVectorParameterValue("Color", FLinearColor(0.2f, 0.18f, 0.22f, 1.0f));
    Mesh->SetCollisionProfileName(FCollisionProfile::BlockAll_ProfileName);
    UE_LOG(LogMorvekBoss, Log, "The arena has no floor under the start: a plain deck stands in");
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
        // Set before BuildArena so the value is in place while the arena is built; the boss spawns
        // over the same x and y.
        Director->PodiumLocation = FVector(900.0, 0.0, 0.0);
        Director->BuildArena();
        Hazards = World->SpawnActor<AMorvekArenaHazards>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
        if (AMorvekArenaHazards* Made = Hazards)
            Made->Setup(Director);
        Flat = World->SpawnActor<AMorvekArenaFlat>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
        // Hazards is null here if its spawn failed; the picture is set up all the same.
        if (AMorvekArenaFlat* Picture = Flat)
            Picture->Setup(Director, Hazards);
    }
    // Has to follow BuildArena: an earlier trace would miss the floor the arena builds and lay a
    // second deck.
    EnsureFloor(Start.GetLocation());
    Boss = World->SpawnActor<AMorvekBoss>(FVector(900.0, 0.0, 150.0), FRotator(0.0, 180.0, 0.0), Params);
    return Start;
}
