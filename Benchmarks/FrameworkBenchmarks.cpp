// Framework-level collision costs on a floor of 500 boxes: a character capsule's swept move
// (MoveComponent) next to the bare scene sweep it makes, and the per-frame overlap update of a
// moving trigger among 100 others.

#include "Framework/Actor.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/SphereComponent.h"
#include "Framework/World.h"
#include "Physics/CollisionProfile.h"
#include "Physics/CollisionScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
template <class T>
T* AddRootComponent(UWorld* World, const FVector& Location)
{
    AActor* Actor = World->SpawnActor<AActor>();
    T* Component = NewObject<T>(Actor);
    Actor->SetRootComponent(Component);
    Component->SetWorldLocation(Location);
    Component->RegisterComponent();
    return Component;
}

// 500 floor tiles of 100 x 100 cm (a 25 x 20 grid), top face at Z = 0.
struct FFloorWorld
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, nullptr);
    FFloorWorld()
    {
        World->BeginPlay();
        for (int32 I = 0; I < 500; ++I)
        {
            UBoxComponent* Tile = AddRootComponent<UBoxComponent>(World, FVector((I % 25) * 100.0, (I / 25) * 100.0, -50.0));
            Tile->SetBoxExtent(FVector(50, 50, 50));
            Tile->SetCollisionProfileName(FCollisionProfile::BlockAll_ProfileName);
        }
    }
    ~FFloorWorld()
    {
        World->DestroyWorld(EEndPlayReason::Quit, true);
        CollectGarbage();
    }
};

// The capsule walks back and forth over the tiles, pressing down a little each step as walking does.
FVector WalkDelta(int64 Step) { return FVector(((Step / 200) % 2 == 0) ? 10.0 : -10.0, 3.0 * ((Step / 50) % 2 == 0 ? 1 : -1), -1.0); }

void BM_CapsuleMoveComponent(benchmark::State& State)
{
    FFloorWorld F;
    UCapsuleComponent* Capsule = AddRootComponent<UCapsuleComponent>(F.World, FVector(200, 200, 88.2));
    Capsule->InitCapsuleSize(34, 88);
    Capsule->SetCollisionProfileName(FCollisionProfile::Pawn_ProfileName);
    Capsule->SetGenerateOverlapEvents(false);
    Capsule->RecreatePhysicsState();
    FHitResult Hit;
    int64 Step = 0;
    for (auto _ : State)
    {
        Capsule->MoveComponent(WalkDelta(Step++), Capsule->GetComponentQuat(), true, &Hit);
        if (Capsule->GetComponentLocation().Z < 88.0)
            Capsule->SetWorldLocation(Capsule->GetComponentLocation() + FVector(0, 0, 0.2));
        benchmark::DoNotOptimize(Hit);
    }
}
BENCHMARK(BM_CapsuleMoveComponent);

void BM_CapsuleSceneSweep(benchmark::State& State)
{
    // The same walk made with bare scene sweeps, for the cost of the component layer.
    FFloorWorld F;
    const FCollisionShape Shape = FCollisionShape::MakeCapsule(34, 88);
    FHitResult Hit;
    FVector Location(200, 200, 88.2);
    int64 Step = 0;
    for (auto _ : State)
    {
        const FVector Delta = WalkDelta(Step++);
        F.World->GetCollisionScene().SweepSingleByChannel(Hit, Location, Location + Delta, FQuat::Identity, ECC_Pawn, Shape);
        Location += Delta * double(Hit.bBlockingHit ? std::max(0.0, double(Hit.Time) - 0.1 / Delta.Size()) : 1.0);
        if (Location.Z < 88.0)
            Location.Z += 0.2;
        benchmark::DoNotOptimize(Hit);
    }
}
BENCHMARK(BM_CapsuleSceneSweep);

void BM_OverlapUpdateMovingTrigger(benchmark::State& State)
{
    FFloorWorld F;
    for (int32 I = 0; I < 100; ++I)
        AddRootComponent<USphereComponent>(F.World, FVector((I % 10) * 250.0, (I / 10) * 200.0, 100.0))->SetSphereRadius(60);
    USphereComponent* Mover = AddRootComponent<USphereComponent>(F.World, FVector(0, 0, 100));
    Mover->SetSphereRadius(80);
    F.World->UpdateOverlaps();
    int64 Step = 0;
    for (auto _ : State)
    {
        Mover->SetWorldLocation(FVector(double(Step % 2500), double((Step / 25) % 2000), 100.0));
        F.World->UpdateOverlaps();
        ++Step;
    }
}
BENCHMARK(BM_OverlapUpdateMovingTrigger);
}

BENCHMARK_MAIN();
