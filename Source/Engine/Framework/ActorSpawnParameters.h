#pragma once
// How UWorld::SpawnActor makes an actor.

#include "Core/Name.h"
#include "Framework/EngineTypes.h"

class AActor;

struct FActorSpawnParameters
{
    // Name of the new actor; empty picks a unique one. A name already held by a live actor of the
    // same world fails the spawn.
    FName Name;
    AActor* Owner = nullptr;
    // The responsible pawn (any actor is accepted here).
    AActor* Instigator = nullptr;
    ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::Undefined;
    // When set, construction stops before OnConstruction and BeginPlay: set properties on the
    // actor, then call FinishSpawning.
    bool bDeferConstruction = false;
};
