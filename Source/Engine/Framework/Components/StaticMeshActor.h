#pragma once
// AStaticMeshActor: an actor that is one static mesh component (its root); movable, so the game may move it.

#include "Framework/Actor.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Object/ObjectPtr.h"

class AStaticMeshActor : public AActor
{
    MORVEK_CLASS(AStaticMeshActor, AActor)
public:
    AStaticMeshActor();

    [[nodiscard]] UStaticMeshComponent* GetStaticMeshComponent() const { return StaticMeshComponent.Get(); }

private:
    TObjectPtr<UStaticMeshComponent> StaticMeshComponent;
};
