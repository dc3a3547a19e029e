#pragma once
// One body found by an overlap query.

#include "Physics/CollisionBodyHandle.h"

struct FOverlapResult
{
    FCollisionBodyHandle Body;
    uint64 OwnerId = 0;
    uint64 UserId = 0;
    // The body blocks the query (by channel), or matched one of the object types (by object type).
    bool bBlockingHit = false;
};
