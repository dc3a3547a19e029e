#pragma once
// One body found by an overlap query.

#include "Physics/CollisionBodyHandle.h"
#include "Physics/CollisionObjectId.h"

struct FOverlapResult
{
    FCollisionBodyHandle Body;
    uint64 OwnerId = 0;
    uint64 UserId = 0;
    // The body blocks the query (by channel), or matched one of the object types (by object type).
    bool bBlockingHit = false;

    // The actor and component of the body in a world (null once destroyed, or without a world).
    [[nodiscard]] AActor* GetActor() const { return FCollisionObjectId::ResolveActor(OwnerId); }
    [[nodiscard]] UPrimitiveComponent* GetComponent() const { return FCollisionObjectId::ResolveComponent(UserId); }
};
