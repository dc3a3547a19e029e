/*
 * Moves a component by sweeping, pushes it out when it starts inside something and slides a
 * blocked move along the surface. SafeMoveUpdatedComponent is the basic step: it sweeps and, on a
 * penetrating start, works out a push, resolves it and sweeps once more. SlideAlongSurface makes
 * up to two such moves, turning the second with TwoWallAdjust. Each move passes through
 * MoveUpdated, which keeps it in the constraint plane; a zero plane normal means no constraint.
 * Results come back in the caller's hit, which each sweep overwrites.
 */
#include "Framework/Components/ComponentMovement.h"

#include "Framework/Actor.h"
#include "Framework/Components/PrimitiveComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
// Serves twice in GetPenetrationAdjustment: as the depth when none is reported and as a margin
// added to the depth.
constexpr double PenetrationPullbackDistance = 0.125;
// The fit test uses a slightly larger shape, so a place that passes leaves a little room around
// the body.
constexpr float PenetrationOverlapCheckInflation = 0.1f;

// Callers may pass a delta that is already constrained; projecting it again changes nothing.
bool MoveUpdated(USceneComponent* Component, const FVector& Delta, const FQuat& Rotation, bool bSweep, FHitResult* OutHit,
                 ETeleportType Teleport, const FVector& PlaneNormal)
{
    return Component->MoveComponent(FComponentMovement::ConstrainDirectionToPlane(Delta, PlaneNormal), Rotation, bSweep, OutHit,
                                    MOVECOMP_NoFlags, Teleport);
}
}

FVector FComponentMovement::ConstrainDirectionToPlane(const FVector& Direction, const FVector& PlaneNormal)
{
    return PlaneNormal.IsZero() ? Direction : FVector::VectorPlaneProject(Direction, PlaneNormal);
}

FVector FComponentMovement::ConstrainNormalToPlane(const FVector& Normal, const FVector& PlaneNormal)
{
    // Projection shortens a tilted normal, so it is brought back to unit length: (0.6, 0, 0.8)
    // with plane normal (0, 0, 1) becomes (1, 0, 0).
    return PlaneNormal.IsZero() ? Normal : FVector::VectorPlaneProject(Normal, PlaneNormal).GetSafeNormal();
}

bool FComponentMovement::SafeMoveUpdatedComponent(USceneComponent* Component, const FVector& Delta, const FQuat& NewRotation,
                                                   bool bSweep, FHitResult& OutHit, ETeleportType Teleport, const FVector& PlaneNormal)
{
    if (!Component)
    {
        // Reset so the caller does not read a hit left from an earlier move.
        OutHit = FHitResult();
        return false;
    }
    bool bMoveResult = MoveUpdated(Component, Delta, NewRotation, bSweep, &OutHit, Teleport, PlaneNormal);
    if (OutHit.bStartPenetrating)
    {
        const FVector Adjustment = GetPenetrationAdjustment(OutHit, PlaneNormal);
        // The full Delta is tried again from the pushed-out place. If the push fails, OutHit still
        // describes the penetrating start.
        if (ResolvePenetration(Component, Adjustment, OutHit, NewRotation, PlaneNormal))
            bMoveResult = MoveUpdated(Component, Delta, NewRotation, bSweep, &OutHit, Teleport, PlaneNormal);
    }
    return bMoveResult;
}

FVector FComponentMovement::GetPenetrationAdjustment(const FHitResult& Hit, const FVector& PlaneNormal)
{
    if (!Hit.bStartPenetrating)
        return FVector::ZeroVector;
    // A depth of 2 gives a push of 2.125; a depth of 0 falls back to 0.125 and gives 0.25.
    const double Depth = Hit.PenetrationDepth > 0.0f ? double(Hit.PenetrationDepth) : PenetrationPullbackDistance;
    return ConstrainDirectionToPlane(Hit.Normal * (Depth + PenetrationPullbackDistance), PlaneNormal);
}

bool FComponentMovement::ResolvePenetration(USceneComponent* Component, const FVector& ProposedAdjustment, const FHitResult& Hit,
                                            const FQuat& NewRotation, const FVector& PlaneNormal)
{
    const FVector Adjustment = ConstrainDirectionToPlane(ProposedAdjustment, PlaneNormal);
    if (!Component || Adjustment.IsZero())
        return false;

    // Does the shape fit at the pushed-out place? Then go there without sweeping.
    bool bEncroached = true;
    const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
    const UWorld* World = Component->GetWorld();
    if (Primitive && World)
    {
        FCollisionQueryParams Params(FName("ResolvePenetration"));
        Params.AddIgnoredActor(Component->GetOwner());
        Params.AddIgnoredComponent(Primitive);
        // The component and its owner are ignored, as they would otherwise block their own test.
        // The remaining test uses the component's own channel and responses.
        bEncroached = World->OverlapBlockingTestByChannel(Hit.TraceStart + Adjustment, NewRotation, Primitive->GetCollisionObjectType(),
                                                          Primitive->GetCollisionShape(PenetrationOverlapCheckInflation), Params,
                                                          FCollisionResponseParams(Primitive->GetCollisionResponseToChannels()));
    }
    if (!bEncroached)
    {
        MoveUpdated(Component, Adjustment, NewRotation, false, nullptr, ETeleportType::TeleportPhysics, PlaneNormal);
        return true;
    }

    // Sweep out as far as possible.
    FHitResult SweepOutHit;
    // Uses its own hit result because the trace in Hit is needed again for the last attempt.
    bool bMoved = MoveUpdated(Component, Adjustment, NewRotation, true, &SweepOutHit, ETeleportType::TeleportPhysics, PlaneNormal);
    if (!bMoved && SweepOutHit.bStartPenetrating)
    {
        // Stuck in a second body: both pushes together may get out of both.
        const FVector SecondAdjustment = GetPenetrationAdjustment(SweepOutHit, PlaneNormal);
        const FVector Combined = Adjustment + SecondAdjustment;
        // If both pushes are equal, the sum would only push further the same way; if they cancel
        // out, there is nowhere to go.
        if (!SecondAdjustment.Equals(Adjustment) && !Combined.IsZero())
            bMoved = MoveUpdated(Component, Combined, NewRotation, true, nullptr, ETeleportType::TeleportPhysics, PlaneNormal);
    }
    if (!bMoved)
    {
        // Last attempt: add the originally wanted move to the push, since moving on may lead out
        // of the body.
        const FVector MoveDelta = ConstrainDirectionToPlane(Hit.TraceEnd - Hit.TraceStart, PlaneNormal);
        if (!MoveDelta.IsZero())
            bMoved = MoveUpdated(Component, Adjustment + MoveDelta, NewRotation, true, nullptr, ETeleportType::TeleportPhysics, PlaneNormal);
    }
    return bMoved;
}

FVector FComponentMovement::ComputeSlideVector(const FVector& Delta, float Time, const FVector& Normal, const FVector& PlaneNormal)
{
    // Time is the share of Delta to use: (10, 0, -10) on a floor with normal (0, 0, 1) and Time
    // 0.5 gives (5, 0, 0).
    return FVector::VectorPlaneProject(Delta, ConstrainNormalToPlane(Normal, PlaneNormal)) * double(Time);
}

void FComponentMovement::TwoWallAdjust(FVector& InOutDelta, const FHitResult& Hit, const FVector& OldHitNormal, const FVector& PlaneNormal)
{
    const FVector Desired = InOutDelta;
    const FVector HitNormal = Hit.Normal;
    FVector Delta;
    if (FVector::DotProduct(OldHitNormal, HitNormal) <= 0.0)
    {
        // A corner of 90 degrees or less: along the crease.
        const FVector Crease = FVector::CrossProduct(HitNormal, OldHitNormal).GetSafeNormal();
        // Keeps the part of Desired along the crease for the time left. With walls facing X and Y,
        // (-3, -3, 4) and Hit.Time 0.25 give (0, 0, 3). Walls facing each other have no crease, so
        // the result is zero.
        Delta = Crease * (FVector::DotProduct(Desired, Crease) * (1.0 - double(Hit.Time)));
        if (FVector::DotProduct(Desired, Delta) < 0.0)
            Delta = -Delta;
    }
    else
    {
        Delta = ComputeSlideVector(Desired, 1.0f - Hit.Time, HitNormal, PlaneNormal);
        // A slide that gains nothing in the desired direction is dropped, so the component is not
        // sent back.
        if (FVector::DotProduct(Delta, Desired) <= 0.0)
            Delta = FVector::ZeroVector;
        else if (std::fabs(FVector::DotProduct(HitNormal, OldHitNormal) - 1.0) < UE_KINDA_SMALL_NUMBER)
            Delta += HitNormal * 0.01;   // the same wall again: nudge off it
    }
    InOutDelta = Delta;
}

float FComponentMovement::SlideAlongSurface(USceneComponent* Component, const FVector& Delta, float Time, const FVector& Normal,
                                            FHitResult& Hit, const FVector& PlaneNormal)
{
    if (!Component || !Hit.bBlockingHit)
        return 0.0f;
    FVector SlideDelta = ComputeSlideVector(Delta, Time, Normal, PlaneNormal);
    // Running straight into the surface leaves nothing to slide, and a move against Delta is
    // refused.
    if (FVector::DotProduct(SlideDelta, Delta) <= 0.0)
        return 0.0f;
    const FQuat Rotation = Component->GetComponentQuat();
    SafeMoveUpdatedComponent(Component, SlideDelta, Rotation, true, Hit, ETeleportType::None, PlaneNormal);
    const float FirstHitPercent = Hit.Time;
    float PercentTimeApplied = FirstHitPercent;
    if (Hit.IsValidBlockingHit())
    {
        TwoWallAdjust(SlideDelta, Hit, Normal, PlaneNormal);
        // The second move is skipped when it is tiny or would lead back against the original
        // Delta.
        if (!SlideDelta.IsNearlyZero(1e-3) && FVector::DotProduct(SlideDelta, Delta) > 0.0)
        {
            SafeMoveUpdatedComponent(Component, SlideDelta, Rotation, true, Hit, ETeleportType::None, PlaneNormal);
            // The second move covers only what the first left over: 0.4 and then 0.5 of the
            // remaining 0.6 give 0.7.
            PercentTimeApplied += Hit.Time * (1.0f - FirstHitPercent);
        }
    }
    return std::clamp(PercentTimeApplied, 0.0f, 1.0f);
}
