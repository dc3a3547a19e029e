#pragma once
// Bullet's side of the collision scene. Included only by this module's .cpp files.

#include "Physics/CollisionScene.h"
#include "Physics/CollisionTriangleMesh.h"
#include "Physics/PhysicsLog.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <memory>
#include <vector>

// ---- Conversions (Bullet works in single precision, in the same cm, Z-up frame) --------------
inline btVector3 ToBullet(const FVector& V)
{
    return btVector3(btScalar(V.X), btScalar(V.Y), btScalar(V.Z));
}
inline btQuaternion ToBullet(const FQuat& Q)
{
    return btQuaternion(btScalar(Q.X), btScalar(Q.Y), btScalar(Q.Z), btScalar(Q.W));
}
inline btTransform ToBullet(const FQuat& Rotation, const FVector& Location)
{
    return btTransform(ToBullet(Rotation.GetNormalized()), ToBullet(Location));
}
inline FVector ToVector(const btVector3& V)
{
    return FVector(V.x(), V.y(), V.z());
}

struct FCollisionTriangleMesh::FLocal
{
    std::vector<btScalar> Positions; // x, y, z per vertex
    std::vector<int32> Indices;
    std::unique_ptr<btTriangleIndexVertexArray> MeshInterface;
    std::unique_ptr<btBvhTriangleMeshShape> Shape;
    FBox LocalBounds;
};

// Which of a body's two Bullet objects a btCollisionObject is (its user index 2).
enum class EBodyPart : int
{
    Simple = 0,
    Complex = 1
};

struct FBodySlot
{
    uint32 Serial = 0; // 0: free
    FCollisionBodyDesc Desc;
    FVector BuiltScale = FVector::OneVector; // the scale the shapes were sized with
    std::unique_ptr<btCollisionShape> SimpleShape;
    std::unique_ptr<btCollisionShape> ScaledMeshShape; // null when the mesh's own shape serves unscaled
    std::unique_ptr<btCollisionObject> SimpleObject;
    std::unique_ptr<btCollisionObject> ComplexObject;
    bool bInWorld = false;
};

// Which bodies a query accepts and how it answers them.
struct FQueryFilter
{
    const struct FCollisionSceneLocal* Scene = nullptr;
    const FCollisionQueryParams* Params = nullptr;
    bool bByObjectType = false;
    ECollisionChannel Channel = ECC_WorldStatic;
    uint32 ObjectTypeMask = 0;
    const FCollisionResponseContainer* QueryResponses = nullptr;
    bool bComplex = false;

    // Ignore when the object is not the part this query reads, its owner or body is ignored,
    // or the responses ignore each other.
    [[nodiscard]] ECollisionResponse Classify(const btCollisionObject* Object) const;
};

// Query shapes made once by their description: a frame sweeps the same few capsules and boxes
// many times. Holds the last MaxEntries shapes asked for.
struct FQueryShapeCache
{
    static constexpr size_t MaxEntries = 16;

    // Null for a line or a shape with no volume, as MakeConvexShape.
    [[nodiscard]] const btConvexShape* Find(const FCollisionShape& Shape);

private:
    struct FEntry
    {
        FCollisionShape Shape;
        std::unique_ptr<btConvexShape> Bullet;
    };
    std::vector<FEntry> Entries;
    size_t NextReplaced = 0;
};

struct FCollisionSceneLocal
{
    FCollisionSceneLocal();
    ~FCollisionSceneLocal();

    btDefaultCollisionConfiguration Configuration;
    btCollisionDispatcher Dispatcher;
    // No pair cache: the scene never steps, so overlapping pairs would only cost memory.
    btNullPairCache PairCache;
    btDbvtBroadphase Broadphase;
    btCollisionWorld World;

    std::vector<FBodySlot> Slots;
    mutable FQueryShapeCache QueryShapes;   // queries are const; the cache only saves allocations
    std::vector<uint32> FreeSlots;
    uint32 NextSerial = 1;
    int32 NumBodies = 0;

    [[nodiscard]] FBodySlot* Find(FCollisionBodyHandle Handle);
    [[nodiscard]] const FBodySlot* Find(FCollisionBodyHandle Handle) const;
    [[nodiscard]] const FBodySlot& SlotOf(const btCollisionObject* Object) const { return Slots[Object->getUserIndex()]; }

    // (Re)makes the Bullet shapes and objects from the slot's description.
    void BuildObjects(FBodySlot& Slot, uint32 Index);
    void DestroyObjects(FBodySlot& Slot);
    // In the broadphase exactly while queries may see the body.
    void SyncWorldMembership(FBodySlot& Slot);
    void ApplyTransform(FBodySlot& Slot);
};

// A convex Bullet shape for a simple shape sized by the absolute Scale; null for a line or a
// shape with no volume.
std::unique_ptr<btConvexShape> MakeConvexShape(const FCollisionShape& Shape, const FVector& Scale);
