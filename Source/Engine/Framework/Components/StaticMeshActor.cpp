/*
 * Builds the actor around one mesh subobject that is also its root, so moving the actor moves the
 * mesh.
 */
#include "Framework/Components/StaticMeshActor.h"

#include "Framework/Components/StaticMeshComponent.h"

MORVEK_IMPLEMENT_CLASS(AStaticMeshActor, CLASS_None) {}

AStaticMeshActor::AStaticMeshActor()
{
    StaticMeshComponent = CreateDefaultSubobject<UStaticMeshComponent>("StaticMeshComponent");
    RootComponent = StaticMeshComponent.Get();
}
