#pragma once
// What a collision query looks for. Defaults give a simple-collision query that ignores nothing.
//   FCollisionQueryParams Params(TEXT("MorvekFootShadow"), false);
//   Params.AddIgnoredOwner(PlayerId);

#include "Core/Name.h"
#include "Physics/CollisionBodyHandle.h"
#include "Physics/CollisionObjectId.h"
#include "Physics/CollisionResponseContainer.h"

#include <initializer_list>
#include <type_traits>
#include <vector>

struct FCollisionQueryParams
{
    FCollisionQueryParams() = default;
    explicit FCollisionQueryParams(FName InTraceTag, bool bInTraceComplex = false, uint64 InIgnoreOwner = 0)
        : TraceTag(InTraceTag), bTraceComplex(bInTraceComplex)
    {
        AddIgnoredOwner(InIgnoreOwner);
    }
    // Ignoring an engine actor: FCollisionQueryParams Params(TEXT("MorvekWallSlide"), false, Player).
    template <class TActor>
        requires std::is_class_v<TActor>
    FCollisionQueryParams(FName InTraceTag, bool bInTraceComplex, const TActor* InIgnoreActor)
        : TraceTag(InTraceTag), bTraceComplex(bInTraceComplex)
    {
        AddIgnoredActor(InIgnoreActor);
    }

    // A label naming the query in logs; it changes nothing.
    FName TraceTag;
    // Line traces test per-triangle collision where a body has it (simple collision otherwise).
    bool bTraceComplex = false;
    // Sweeps report shapes that start inside a body (bStartPenetrating); without it they are skipped.
    bool bFindInitialOverlaps = true;
    // Per-triangle hits fill FHitResult::FaceIndex.
    bool bReturnFaceIndex = false;
    // Multi queries leave out overlap (touch) results.
    bool bIgnoreTouches = false;

    // Bodies whose owner id is listed are invisible to the query (owner id 0 is never matched).
    std::vector<uint64> IgnoredOwners;
    std::vector<FCollisionBodyHandle> IgnoredBodies;

    void AddIgnoredOwner(uint64 OwnerId)
    {
        if (OwnerId != 0)
            IgnoredOwners.push_back(OwnerId);
    }
    // An engine actor (through its id, see FCollisionObjectId): every body it owns is ignored.
    template <class TActor>
    void AddIgnoredActor(const TActor* Actor)
    {
        AddIgnoredOwner(FCollisionObjectId::Of(Actor));
    }
    template <class TActor>
    void AddIgnoredActors(const std::vector<TActor*>& Actors)
    {
        for (const TActor* Actor : Actors)
            AddIgnoredActor(Actor);
    }
    // An engine primitive component: its body is ignored (GetBodyHandle gives it).
    template <class TComponent>
    void AddIgnoredComponent(const TComponent* Component)
    {
        if (Component)
            AddIgnoredBody(Component->GetBodyHandle());
    }
    void AddIgnoredOwners(const std::vector<uint64>& OwnerIds)
    {
        for (uint64 OwnerId : OwnerIds)
            AddIgnoredOwner(OwnerId);
    }
    void AddIgnoredBody(FCollisionBodyHandle Body)
    {
        if (Body.IsSet())
            IgnoredBodies.push_back(Body);
    }
    void ClearIgnoredSourceObjects()
    {
        IgnoredOwners.clear();
        IgnoredBodies.clear();
    }

    static const FCollisionQueryParams DefaultQueryParam;
};

// The object types (channels) a query by object type accepts.
struct FCollisionObjectQueryParams
{
    FCollisionObjectQueryParams() = default;
    explicit FCollisionObjectQueryParams(ECollisionChannel ObjectType) { AddObjectTypesToQuery(ObjectType); }
    FCollisionObjectQueryParams(std::initializer_list<ECollisionChannel> ObjectTypes)
    {
        for (ECollisionChannel ObjectType : ObjectTypes)
            AddObjectTypesToQuery(ObjectType);
    }

    void AddObjectTypesToQuery(ECollisionChannel ObjectType)
    {
        if (ObjectType < ECC_MAX)
            ObjectTypesToQuery |= ECC_TO_BITFIELD(ObjectType);
    }
    void RemoveObjectTypesToQuery(ECollisionChannel ObjectType)
    {
        if (ObjectType < ECC_MAX)
            ObjectTypesToQuery &= ~ECC_TO_BITFIELD(ObjectType);
    }
    [[nodiscard]] bool IsValid() const { return ObjectTypesToQuery != 0; }
    [[nodiscard]] bool Contains(ECollisionChannel ObjectType) const
    {
        return ObjectType < ECC_MAX && (ObjectTypesToQuery & ECC_TO_BITFIELD(ObjectType)) != 0;
    }

    uint32 ObjectTypesToQuery = 0;
};

// The query's own responses to the object types it meets (what a moving body would answer):
// a body counts as the weaker of its response to the query channel and this response to its
// object type. The default blocks everything, so only the bodies' responses matter.
struct FCollisionResponseParams
{
    FCollisionResponseParams() = default;
    explicit FCollisionResponseParams(ECollisionResponse DefaultResponse) : CollisionResponse(DefaultResponse) {}
    explicit FCollisionResponseParams(const FCollisionResponseContainer& Responses) : CollisionResponse(Responses) {}

    FCollisionResponseContainer CollisionResponse;

    static const FCollisionResponseParams DefaultResponseParam;
};
