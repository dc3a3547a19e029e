#pragma once
// Everything a collision scene needs to make a body. Components keep one of these and the
// handle the scene returns; the scene owns the Bullet objects.

#include "Core/Math/Transform.h"
#include "Physics/CollisionResponseContainer.h"
#include "Physics/CollisionShape.h"

#include <memory>

class FCollisionTriangleMesh;

struct FCollisionBodyDesc
{
    // Simple collision in the body's local space, before scale. A line means none: the body
    // then uses ComplexMesh for every query ("complex as simple").
    FCollisionShape Shape;
    // Per-triangle collision, used by line traces with bTraceComplex (and by everything when the
    // body has no simple shape). Meshes are immutable and may be shared by many bodies.
    std::shared_ptr<const FCollisionTriangleMesh> ComplexMesh;

    // World transform. Scale sizes the shape: box half extents per axis; sphere radius by the
    // smallest axis; capsule, cylinder and cone radius by the smaller of X and Y, half height by
    // Z; meshes exactly (negative scale mirrors them).
    FTransform Transform;

    ECollisionChannel ObjectType = ECC_WorldStatic;
    FCollisionResponseContainer Responses;
    ECollisionEnabled CollisionEnabled = ECollisionEnabled::QueryAndPhysics;

    // Opaque ids for the caller: OwnerId groups bodies for ignore lists (an actor), UserId maps a
    // result back (a component). Both come back in every hit and overlap; 0 means none.
    uint64 OwnerId = 0;
    uint64 UserId = 0;

    // The body's place in the scene's creation order (which orders ties and overlaps): 0 for the
    // next, or a place FCollisionScene::ReserveCreationOrder gave, so that a body made later (or
    // made again) sorts where it would have had it been made then. One live body per place.
    uint32 CreationOrder = 0;
};
