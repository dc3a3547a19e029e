// UWorld's collision queries and overlap updates (the rest of UWorld is in World.cpp).
#include "Framework/Components/PrimitiveComponent.h"
#include "Framework/World.h"
#include "Physics/CollisionScene.h"

#include <algorithm>

// Line traces hold no logic of their own here: the arguments go to CollisionScene in the same
// order and its bool comes back unchanged, so the scene decides what counts as a hit.
// CollisionScene is dereferenced without a test and must exist before a query runs.
bool UWorld::LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                      const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
    return CollisionScene->LineTraceSingleByChannel(OutHit, Start, End, TraceChannel, Params, ResponseParam);
}

bool UWorld::LineTraceMultiByChannel(std::vector<FHitResult>& OutHits, const FVector& Start, const FVector& End,
                                     ECollisionChannel TraceChannel, const FCollisionQueryParams& Params,
                                     const FCollisionResponseParams& ResponseParam) const
{
    return CollisionScene->LineTraceMultiByChannel(OutHits, Start, End, TraceChannel, Params, ResponseParam);
}

bool UWorld::LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End,
                                         const FCollisionObjectQueryParams& ObjectQueryParams,
                                         const FCollisionQueryParams& Params) const
{
    return CollisionScene->LineTraceSingleByObjectType(OutHit, Start, End, ObjectQueryParams, Params);
}

bool UWorld::SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
                                  ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
                                  const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
    return CollisionScene->SweepSingleByChannel(OutHit, Start, End, Rot, TraceChannel, CollisionShape, Params, ResponseParam);
}

bool UWorld::SweepMultiByChannel(std::vector<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
                                 ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
                                 const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
    return CollisionScene->SweepMultiByChannel(OutHits, Start, End, Rot, TraceChannel, CollisionShape, Params, ResponseParam);
}

// Tests one place instead of a path, so there is a Pos and no Start or End. The returned bool and
// the contents of OutOverlaps are two separate answers, and the two tests below each use a
// different one.
bool UWorld::OverlapMultiByChannel(std::vector<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
                                   ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
                                   const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
    return CollisionScene->OverlapMultiByChannel(OutOverlaps, Pos, Rot, TraceChannel, CollisionShape, Params, ResponseParam);
}

bool UWorld::OverlapMultiByObjectType(std::vector<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
                                      const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
                                      const FCollisionQueryParams& Params) const
{
    return CollisionScene->OverlapMultiByObjectType(OutOverlaps, Pos, Rot, ObjectQueryParams, CollisionShape, Params);
}

// Answers with the scene's bool, not with whether something was found. If the scene lists one
// overlap but returns false, this gives false while OverlapAnyTestByChannel gives true for the
// same arguments.
bool UWorld::OverlapBlockingTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
                                          const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
                                          const FCollisionResponseParams& ResponseParam) const
{
    // Needed only because the query writes its results somewhere; the list is dropped on return.
    std::vector<FOverlapResult> Overlaps;
    return CollisionScene->OverlapMultiByChannel(Overlaps, Pos, Rot, TraceChannel, CollisionShape, Params, ResponseParam);
}

bool UWorld::OverlapAnyTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
                                     const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
                                     const FCollisionResponseParams& ResponseParam) const
{
    std::vector<FOverlapResult> Overlaps;
    // The bool is ignored on purpose, since a listed overlap counts here whatever the scene
    // returned.
    CollisionScene->OverlapMultiByChannel(Overlaps, Pos, Rot, TraceChannel, CollisionShape, Params, ResponseParam);
    return !Overlaps.empty();
}

// Only queues the component; the work happens in UpdateOverlaps. Duplicates are not filtered, so a
// component requested twice before an update is computed twice in it.
void UWorld::RequestOverlapUpdate(UPrimitiveComponent* Component)
{
    if (Component && !bIsTearingDown)
        PendingOverlapUpdates.emplace_back(Component);
}

// Works in two phases: every live pending component adds to one shared event list, then the whole
// list is dispatched at once. Event handlers therefore run after all the ComputeOverlaps calls of
// this update.
void UWorld::UpdateOverlaps()
{
    // Events may move things again; those wait for the next update.
    std::vector<TWeakObjectPtr<UPrimitiveComponent>> Pending;
    // The swap empties the member, so a request made during this update is appended there and not
    // to the vector being looped over, where growth would invalidate the iterators.
    Pending.swap(PendingOverlapUpdates);
    std::vector<UPrimitiveComponent::FPendingOverlapEvent> Events;
    // The queue holds weak pointers, so a component destroyed since its request yields null and is
    // skipped.
    for (const TWeakObjectPtr<UPrimitiveComponent>& W : Pending)
        if (UPrimitiveComponent* C = W.Get())
            C->ComputeOverlaps(Events);
    UPrimitiveComponent::DispatchOverlapEvents(Events);
}
