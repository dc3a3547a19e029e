#pragma once
// Actors with collision for the framework's collision tests.

#include "Framework/Actor.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/SphereComponent.h"
#include "Framework/World.h"

#include <memory>
#include <vector>

class FCollisionTriangleMesh;

// A box root ("BlockAll", 50 cm half size by default).
class ABlockTestActor : public AActor
{
    MORVEK_CLASS(ABlockTestActor, AActor)
public:
    ABlockTestActor();
    UBoxComponent* Box = nullptr;
};

// A capsule root on the "Pawn" profile, 34 x 88 cm.
class APawnShapeTestActor : public AActor
{
    MORVEK_CLASS(APawnShapeTestActor, AActor)
public:
    APawnShapeTestActor();
    UCapsuleComponent* Capsule = nullptr;
};

// A sphere root with the shape defaults (overlap all, overlap events), recording its events
// as "+Other" and "-Other" (the other actor's name).
class ATriggerTestActor : public AActor
{
    MORVEK_CLASS(ATriggerTestActor, AActor)
public:
    ATriggerTestActor();
    void BeginPlay() override;
    USphereComponent* Sphere = nullptr;
    std::vector<FString> Events;

private:
    void OnBegin(UPrimitiveComponent* Overlapped, AActor* Other, UPrimitiveComponent* OtherComp, int32 BodyIndex,
                 bool bFromSweep, const FHitResult& Sweep);
    void OnEnd(UPrimitiveComponent* Overlapped, AActor* Other, UPrimitiveComponent* OtherComp, int32 BodyIndex);
};

// A primitive with only per-triangle collision: a square floor of two triangles, 400 cm across,
// in its local X-Y plane ("BlockAll", overlap events on).
class UFloorMeshTestComponent : public UPrimitiveComponent
{
    MORVEK_CLASS(UFloorMeshTestComponent, UPrimitiveComponent)
public:
    UFloorMeshTestComponent();

protected:
    [[nodiscard]] std::shared_ptr<const FCollisionTriangleMesh> GetBodyComplexMesh() const override;
};

class AFloorMeshTestActor : public AActor
{
    MORVEK_CLASS(AFloorMeshTestActor, AActor)
public:
    AFloorMeshTestActor();
    UFloorMeshTestComponent* Floor = nullptr;
};
