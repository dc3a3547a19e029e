/*
 * Keeps the collision bodies of a world and mirrors each into Bullet. A body lives in a slot; its
 * handle pairs the slot index with a serial, and Find compares both, so a reused slot turns old
 * handles away. BuildObjects makes up to two Bullet objects (simple shape and mesh) from the
 * slot's description and stamps the slot index on them, so FQueryFilter can get from a Bullet
 * object back to the description. Setters change the description, then rebuild, move or
 * re-register the Bullet side. Responses and object type are read per query and need no such step.
 */
#include "Physics/CollisionScene.h"

#include "Physics/CollisionSceneLocal.h"

#include <algorithm>

DEFINE_LOG_CATEGORY(LogPhysics);

const FCollisionQueryParams FCollisionQueryParams::DefaultQueryParam{};
const FCollisionResponseParams FCollisionResponseParams::DefaultResponseParam{};

namespace
{
// Bullet keeps a skin of this size inside boxes and cylinders; thin shapes get a thinner one.
constexpr btScalar DefaultConvexMargin = btScalar(0.04);
// A mesh scaled below this on any axis gets no complex object: Bullet divides by the scale to
// carry query boxes into mesh space.
constexpr double MinMeshScale = 1e-6;

bool IsSolid(const FCollisionShape& Shape)
{
    return !Shape.IsNearlyZero();
}

bool DescribesCollision(const FCollisionBodyDesc& Desc)
{
    // Judged without the scale: a sphere scaled to 0 passes here, yet MakeConvexShape returns null
    // for it and the body then has no Bullet object for it.
    return IsSolid(Desc.Shape) || Desc.ComplexMesh != nullptr;
}

bool IsFiniteTransform(const FTransform& Transform)
{
    return !Transform.ContainsNaN() && Transform.GetRotation().SizeSquared() > 1e-8;
}

void FitMargin(btConvexInternalShape& Shape, btScalar SmallestHalfSize)
{
    // A plate of half thickness 0.01 gets margin 0.01, and one of 0 gets 0; a margin above the
    // half size would leave a negative core inside the skin.
    if (SmallestHalfSize < DefaultConvexMargin)
        Shape.setMargin(SmallestHalfSize > btScalar(0) ? SmallestHalfSize : btScalar(0));
}
}

// ---- Shapes ------------------------------------------------------------------------------------

std::unique_ptr<btConvexShape> MakeConvexShape(const FCollisionShape& Shape, const FVector& Scale)
{
    if (!IsSolid(Shape))
        return nullptr;
    const FVector AbsScale = Scale.GetAbs();
    // Round shapes keep a round cross-section, so the smaller of the X and Y scales sizes the
    // radius: scale (2, 3, 1) turns radius 10 into 20.
    const double RadialScale = FMath::Min(AbsScale.X, AbsScale.Y);
    switch (Shape.ShapeType)
    {
    case ECollisionShape::Box:
    {
        // Absolute values let a mirrored scale give the same box. A zero extent still makes a flat
        // box here, while the round shapes below return null.
        const FVector Half = Shape.HalfExtent.GetAbs() * AbsScale;
        auto Box = std::make_unique<btBoxShape>(ToBullet(Half));
        FitMargin(*Box, btScalar(Half.GetMin()));
        return Box;
    }
    case ECollisionShape::Sphere:
    {
        const double Radius = Shape.Radius * AbsScale.GetMin();
        return Radius > 0.0 ? std::make_unique<btSphereShape>(btScalar(Radius)) : nullptr;
    }
    case ECollisionShape::Capsule:
    {
        const double Radius = Shape.Radius * RadialScale;
        // HalfHeight includes the caps, but Bullet wants only the cylinder between them: radius 30
        // and half height 90 give 2 * (90 - 30) = 120. A capsule squashed below its radius becomes
        // a sphere, with length 0.
        const double HalfHeight = FMath::Max(Shape.HalfHeight * AbsScale.Z, Radius);
        if (Radius <= 0.0)
            return nullptr;
        return std::make_unique<btCapsuleShapeZ>(btScalar(Radius), btScalar(2.0 * (HalfHeight - Radius)));
    }
    case ECollisionShape::Cylinder:
    {
        const FVector Half(Shape.Radius * RadialScale, Shape.Radius * RadialScale, Shape.HalfHeight * AbsScale.Z);
        if (Half.GetMin() <= 0.0)
            return nullptr;
        auto Cylinder = std::make_unique<btCylinderShapeZ>(ToBullet(Half));
        FitMargin(*Cylinder, btScalar(Half.GetMin()));
        return Cylinder;
    }
    case ECollisionShape::Cone:
    {
        const double Radius = Shape.Radius * RadialScale;
        const double Height = 2.0 * Shape.HalfHeight * AbsScale.Z;
        if (Radius <= 0.0 || Height <= 0.0)
            return nullptr;
        auto Cone = std::make_unique<btConeShapeZ>(btScalar(Radius), btScalar(Height));
        // The cone's margin lies outside it; keep it small so the cone keeps its size.
        Cone->setMargin(btScalar(0.01));
        return Cone;
    }
    case ECollisionShape::Line: break;
    }
    return nullptr;
}

// The returned shape belongs to the cache; a later Find may free it, so a query takes it, uses it
// and keeps no copy of the pointer.
const btConvexShape* FQueryShapeCache::Find(const FCollisionShape& Shape)
{
    const auto Same = [&Shape](const FEntry& E) {
        return E.Shape.ShapeType == Shape.ShapeType && E.Shape.HalfExtent == Shape.HalfExtent &&
               E.Shape.Radius == Shape.Radius && E.Shape.HalfHeight == Shape.HalfHeight;
    };
    const auto It = std::find_if(Entries.begin(), Entries.end(), Same);
    if (It != Entries.end())
        return It->Bullet.get();
    std::unique_ptr<btConvexShape> Made = MakeConvexShape(Shape, FVector::OneVector);
    if (!Made)
        return nullptr;
    if (Entries.size() < MaxEntries)
        return Entries.emplace_back(FEntry{Shape, std::move(Made)}).Bullet.get();
    // When full, entries are replaced in turn: the 17th different shape takes entry 0, the 18th
    // entry 1. Finding a shape again does not put off its entry's turn.
    FEntry& Replaced = Entries[NextReplaced];
    NextReplaced = (NextReplaced + 1) % MaxEntries;
    Replaced = FEntry{Shape, std::move(Made)};
    return Replaced.Bullet.get();
}

// ---- Query filter ------------------------------------------------------------------------------

ECollisionResponse FQueryFilter::Classify(const btCollisionObject* Object) const
{
    const FBodySlot& Slot = Scene->SlotOf(Object);
    // A body with one part only answers both kinds of query with it.
    const bool bIsComplexPart = Object->getUserIndex2() == int(EBodyPart::Complex);
    // A body with both parts answers simple queries with one and complex traces with the other.
    if (bIsComplexPart ? (!bComplex && Slot.SimpleObject) : (bComplex && Slot.ComplexObject))
        return ECR_Ignore;

    const FCollisionBodyDesc& Desc = Slot.Desc;
    // Owner 0 stands for no owner, so a 0 in the ignore list does not hide every unowned body.
    if (Desc.OwnerId != 0 &&
        std::find(Params->IgnoredOwners.begin(), Params->IgnoredOwners.end(), Desc.OwnerId) != Params->IgnoredOwners.end())
        return ECR_Ignore;
    if (!Params->IgnoredBodies.empty())
    {
        // The serial is part of the comparison, so an ignored handle of a removed body does not
        // hide the newer body in the same slot.
        const FCollisionBodyHandle Handle{uint32(Object->getUserIndex()), Slot.Serial};
        if (std::find(Params->IgnoredBodies.begin(), Params->IgnoredBodies.end(), Handle) != Params->IgnoredBodies.end())
            return ECR_Ignore;
    }

    // Responses play no part here, which is why QueryResponses may be null for these queries.
    if (bByObjectType)
        return (ObjectTypeMask & ECC_TO_BITFIELD(Desc.ObjectType)) != 0 ? ECR_Block : ECR_Ignore;
    const ECollisionResponse BodyResponse = Desc.Responses.GetResponse(Channel);
    const ECollisionResponse QueryResponse = QueryResponses->GetResponse(Desc.ObjectType);
    // The weaker answer wins, which needs the enum ordered from Ignore through Overlap to Block: a
    // blocking body met by an overlapping query gives Overlap.
    return BodyResponse < QueryResponse ? BodyResponse : QueryResponse;
}

// ---- Scene internals ---------------------------------------------------------------------------

namespace
{
// Bullet's default pools hold 4,096 contact manifolds and as many pair algorithms, made and
// written through when the configuration is made: 4.4 MB resident in every world. The scene never
// steps and its queries run their own narrow phase, so the dispatcher takes almost nothing from
// them; past a pool's end it allocates from the heap.
btDefaultCollisionConstructionInfo SmallPools()
{
    btDefaultCollisionConstructionInfo Info;
    Info.m_defaultMaxPersistentManifoldPoolSize = 16;
    Info.m_defaultMaxCollisionAlgorithmPoolSize = 16;
    return Info;
}
}

FCollisionSceneLocal::FCollisionSceneLocal()
    : Configuration(SmallPools()), Dispatcher(&Configuration), Broadphase(&PairCache), World(&Dispatcher, &Broadphase, &Configuration)
{
    // Inserting a body would otherwise look for overlapping pairs at once, work that no query
    // uses.
    Broadphase.m_deferedcollide = true;
    World.setForceUpdateAllAabbs(false);
}

FCollisionSceneLocal::~FCollisionSceneLocal()
{
    // Slots are destroyed before World, whose destructor still visits its registered objects, so
    // they must be taken out first.
    for (FBodySlot& Slot : Slots)
        DestroyObjects(Slot);
}

// The pointer leads into Slots and goes bad when AddBody grows that vector.
FBodySlot* FCollisionSceneLocal::Find(FCollisionBodyHandle Handle)
{
    if (!Handle.IsSet() || Handle.Index >= Slots.size())
        return nullptr;
    FBodySlot& Slot = Slots[Handle.Index];
    return Slot.Serial == Handle.Serial ? &Slot : nullptr;
}

const FBodySlot* FCollisionSceneLocal::Find(FCollisionBodyHandle Handle) const
{
    return const_cast<FCollisionSceneLocal*>(this)->Find(Handle);
}

void FCollisionSceneLocal::BuildObjects(FBodySlot& Slot, uint32 Index)
{
    DestroyObjects(Slot);
    const FCollisionBodyDesc& Desc = Slot.Desc;
    const FVector Scale = Desc.Transform.GetScale3D();
    Slot.BuiltScale = Scale;

    Slot.SimpleShape = MakeConvexShape(Desc.Shape, Scale);
    btCollisionShape* ComplexShape = nullptr;
    if (Desc.ComplexMesh)
    {
        // A raw pointer is enough: the slot's description holds a share of the mesh while the
        // objects exist.
        btBvhTriangleMeshShape* MeshShape = Desc.ComplexMesh->GetLocal().Shape.get();
        // Bodies at scale one share the mesh's own shape; others wrap it in a small scaled shape
        // that reuses its triangle tree.
        if (Scale.Equals(FVector::OneVector, 1e-9))
            ComplexShape = MeshShape;
        else if (Scale.GetAbsMin() >= MinMeshScale)
        {
            Slot.ScaledMeshShape = std::make_unique<btScaledBvhTriangleMeshShape>(MeshShape, ToBullet(Scale));
            ComplexShape = Slot.ScaledMeshShape.get();
        }
    }

    auto MakeObject = [Index](btCollisionShape* Shape, EBodyPart Part) {
        auto Object = std::make_unique<btCollisionObject>();
        Object->setCollisionShape(Shape);
        Object->setUserIndex(int(Index));
        Object->setUserIndex2(int(Part));
        Object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        return Object;
    };
    if (Slot.SimpleShape)
        Slot.SimpleObject = MakeObject(Slot.SimpleShape.get(), EBodyPart::Simple);
    if (ComplexShape)
        Slot.ComplexObject = MakeObject(ComplexShape, EBodyPart::Complex);
    // The transform goes in before registration, because Bullet works out an object's broadphase
    // box as it is added.
    ApplyTransform(Slot);
    SyncWorldMembership(Slot);
}

void FCollisionSceneLocal::DestroyObjects(FBodySlot& Slot)
{
    if (Slot.bInWorld)
    {
        if (Slot.SimpleObject)
            World.removeCollisionObject(Slot.SimpleObject.get());
        if (Slot.ComplexObject)
            World.removeCollisionObject(Slot.ComplexObject.get());
        Slot.bInWorld = false;
    }
    // Objects go before the shapes they point to.
    Slot.SimpleObject.reset();
    Slot.ComplexObject.reset();
    Slot.SimpleShape.reset();
    Slot.ScaledMeshShape.reset();
}

void FCollisionSceneLocal::SyncWorldMembership(FBodySlot& Slot)
{
    // A disabled body keeps its objects, so GetBodyBounds and LineTraceComponent go on working.
    const bool bWanted = CollisionEnabled::HasQuery(Slot.Desc.CollisionEnabled);
    if (bWanted == Slot.bInWorld)
        return;
    for (btCollisionObject* Object : {Slot.SimpleObject.get(), Slot.ComplexObject.get()})
    {
        if (!Object)
            continue;
        if (bWanted)
            World.addCollisionObject(Object);
        else
            World.removeCollisionObject(Object);
    }
    Slot.bInWorld = bWanted;
}

void FCollisionSceneLocal::ApplyTransform(FBodySlot& Slot)
{
    const btTransform Transform = ToBullet(Slot.Desc.Transform.GetRotation(), Slot.Desc.Transform.GetLocation());
    for (btCollisionObject* Object : {Slot.SimpleObject.get(), Slot.ComplexObject.get()})
    {
        if (!Object)
            continue;
        Object->setWorldTransform(Transform);
        // An object outside the world has no broadphase box to refresh; it gets one when added.
        if (Slot.bInWorld)
            World.updateSingleAabb(Object);
    }
}

// ---- Bodies ------------------------------------------------------------------------------------

FCollisionScene::FCollisionScene() : Local(std::make_unique<FCollisionSceneLocal>()) {}

FCollisionScene::~FCollisionScene() = default;

FCollisionBodyHandle FCollisionScene::AddBody(const FCollisionBodyDesc& Desc)
{
    if (!DescribesCollision(Desc))
    {
        UE_LOG(LogPhysics, Warning, "AddBody: the description has neither a shape nor a mesh");
        return {};
    }
    if (!IsFiniteTransform(Desc.Transform))
    {
        UE_LOG(LogPhysics, Warning, "AddBody: the transform is not finite");
        return {};
    }

    uint32 Index;
    if (!Local->FreeSlots.empty())
    {
        Index = Local->FreeSlots.back();
        Local->FreeSlots.pop_back();
    }
    else
    {
        Index = uint32(Local->Slots.size());
        Local->Slots.emplace_back();
    }
    FBodySlot& Slot = Local->Slots[Index];
    // A reserved number lies below NextSerial. If 5 was reserved and another body has since taken
    // 6, a body made with 5 still sorts before it.
    if (Desc.CreationOrder != 0 && Desc.CreationOrder < Local->NextSerial)
        Slot.Serial = Desc.CreationOrder;
    else
    {
        if (Desc.CreationOrder != 0)
            UE_LOG(LogPhysics, Warning, "AddBody: creation order %u was never reserved", Desc.CreationOrder);
        Slot.Serial = Local->NextSerial++;
    }
    Slot.Desc = Desc;
    Slot.Desc.CreationOrder = Slot.Serial;
    Local->BuildObjects(Slot, Index);
    ++Local->NumBodies;
    return {Index, Slot.Serial};
}

bool FCollisionScene::RemoveBody(FCollisionBodyHandle Body)
{
    FBodySlot* Slot = Local->Find(Body);
    if (!Slot)
        return false;
    Local->DestroyObjects(*Slot);
    // Dropping the description releases the slot's share of the mesh, so it has to wait until the
    // Bullet objects are gone.
    Slot->Desc = FCollisionBodyDesc();
    Slot->Serial = 0;
    Local->FreeSlots.push_back(Body.Index);
    --Local->NumBodies;
    return true;
}

bool FCollisionScene::IsValid(FCollisionBodyHandle Body) const
{
    return Local->Find(Body) != nullptr;
}

const FCollisionBodyDesc* FCollisionScene::GetBodyDesc(FCollisionBodyHandle Body) const
{
    const FBodySlot* Slot = Local->Find(Body);
    // Points into Slots: a later AddBody may move it, and RemoveBody resets what it shows.
    return Slot ? &Slot->Desc : nullptr;
}

int32 FCollisionScene::GetNumBodies() const
{
    return Local->NumBodies;
}

uint32 FCollisionScene::ReserveCreationOrder()
{
    return Local->NextSerial++;
}

bool FCollisionScene::UpdateTransform(FCollisionBodyHandle Body, const FTransform& WorldTransform)
{
    FBodySlot* Slot = Local->Find(Body);
    if (!Slot)
        return false;
    if (!IsFiniteTransform(WorldTransform))
    {
        UE_LOG(LogPhysics, Warning, "UpdateTransform: the transform is not finite");
        return false;
    }
    Slot->Desc.Transform = WorldTransform;
    // The comparison is with the scale last built, not last set, so many tiny changes cannot add
    // up unnoticed.
    if (!WorldTransform.GetScale3D().Equals(Slot->BuiltScale, 1e-9))
        Local->BuildObjects(*Slot, Body.Index);
    else
        Local->ApplyTransform(*Slot);
    return true;
}

bool FCollisionScene::SetShape(FCollisionBodyHandle Body, const FCollisionShape& Shape,
                               std::shared_ptr<const FCollisionTriangleMesh> ComplexMesh)
{
    FBodySlot* Slot = Local->Find(Body);
    if (!Slot)
        return false;
    FCollisionBodyDesc Desc = Slot->Desc;
    Desc.Shape = Shape;
    Desc.ComplexMesh = std::move(ComplexMesh);
    if (!DescribesCollision(Desc))
    {
        UE_LOG(LogPhysics, Warning, "SetShape: neither a shape nor a mesh");
        return false;
    }
    // The old Bullet objects may point into the old mesh: free them before it can go.
    Local->DestroyObjects(*Slot);
    Slot->Desc = std::move(Desc);
    Local->BuildObjects(*Slot, Body.Index);
    return true;
}

bool FCollisionScene::SetResponses(FCollisionBodyHandle Body, const FCollisionResponseContainer& Responses)
{
    FBodySlot* Slot = Local->Find(Body);
    if (!Slot)
        return false;
    Slot->Desc.Responses = Responses;
    return true;
}

bool FCollisionScene::SetObjectType(FCollisionBodyHandle Body, ECollisionChannel ObjectType)
{
    FBodySlot* Slot = Local->Find(Body);
    if (!Slot || ObjectType >= ECC_MAX)
        return false;
    Slot->Desc.ObjectType = ObjectType;
    return true;
}

bool FCollisionScene::SetCollisionEnabled(FCollisionBodyHandle Body, ECollisionEnabled CollisionEnabled)
{
    FBodySlot* Slot = Local->Find(Body);
    if (!Slot)
        return false;
    Slot->Desc.CollisionEnabled = CollisionEnabled;
    Local->SyncWorldMembership(*Slot);
    return true;
}

FBox FCollisionScene::GetBodyBounds(FCollisionBodyHandle Body) const
{
    const FBodySlot* Slot = Local->Find(Body);
    if (!Slot)
        return FBox();
    const btCollisionObject* Object = Slot->SimpleObject ? Slot->SimpleObject.get() : Slot->ComplexObject.get();
    if (!Object)
        return FBox();
    btVector3 Min, Max;
    // Read from the shape rather than the broadphase, so a disabled body has bounds too. A body
    // whose scale left it no object gets the default box above.
    Object->getCollisionShape()->getAabb(Object->getWorldTransform(), Min, Max);
    return FBox(ToVector(Min), ToVector(Max));
}
