// The movement modes of UCharacterMovementComponent: velocity updates, the walking move along the
// floor with step-up, floor finding, falling and landing, flying, and sliding along surfaces.

#include "Framework/CharacterMovementComponent.h"

#include "Core/Math/MathUtility.h"
#include "Framework/Character.h"
#include "Framework/Components/PrimitiveComponent.h"

#include <cmath>

namespace
{
constexpr float MinTickTime = 1e-6f;
// The capsule floats this far above the floor (cm): below the minimum it is lifted, above the
// maximum lowered, so sweeps along the floor do not scrape it.
constexpr float MinFloorDist = 1.9f;
constexpr float MaxFloorDist = 2.4f;
// Below this speed braking stops the character (cm/s).
constexpr float BrakeToStopVelocity = 10.0f;
// Floor hits this close to the capsule's rim count as side contacts (cm).
constexpr float SweepEdgeRejectDistance = 0.15f;
// A step whose side leans more than this (normal Z) must leave a floor to perch on.
constexpr float MaxStepSideZ = 0.08f;
constexpr float VerticalSlopeNormalZ = 0.001f;

// Delta without its horizontal part into the face of Normal (vertical part and the part along
// the face kept).
FVector WithoutPushInto(const FVector& Delta, const FVector& Normal)
{
    const FVector Across = Normal.GetSafeNormal2D();
    const double Into = Delta.X * Across.X + Delta.Y * Across.Y;
    return Into < 0.0 ? Delta - Across * Into : Delta;
}

bool IsWithinEdgeTolerance(const FVector& CapsuleLocation, const FVector& TestImpactPoint, float CapsuleRadius)
{
    const double DistFromCenterSq = (TestImpactPoint - CapsuleLocation).SizeSquared2D();
    const double ReducedRadius = FMath::Max(double(SweepEdgeRejectDistance) + UE_KINDA_SMALL_NUMBER,
                                            double(CapsuleRadius) - double(SweepEdgeRejectDistance));
    return DistFromCenterSq < ReducedRadius * ReducedRadius;
}
}

// ---- Dispatch -----------------------------------------------------------------------------------

void UCharacterMovementComponent::StartNewPhysics(float DeltaTime, int32 Iterations)
{
    if (DeltaTime < MinTickTime || Iterations >= MaxSimulationIterations || !UpdatedComponent.Get())
        return;
    switch (MovementMode)
    {
    case MOVE_Walking:
    case MOVE_NavWalking:
        PhysWalking(DeltaTime, Iterations);
        break;
    case MOVE_Falling:
        PhysFalling(DeltaTime, Iterations);
        break;
    case MOVE_Flying:
    case MOVE_Custom:
        PhysFlying(DeltaTime, Iterations);
        break;
    default:
        break;
    }
}

float UCharacterMovementComponent::GetSimulationTimeStep(float RemainingTime, int32 Iterations) const
{
    const float MaxStep = FMath::Max(MaxSimulationTimeStep, 0.0005f);
    if (RemainingTime > MaxStep && Iterations < MaxSimulationIterations)
        RemainingTime = FMath::Min(MaxStep, RemainingTime * 0.5f);
    return FMath::Max(MinTickTime, RemainingTime);
}

// ---- Velocity -----------------------------------------------------------------------------------

void UCharacterMovementComponent::CalcVelocity(float DeltaTime, float Friction, float BrakingDeceleration, FVector* OutMeanVelocity)
{
    if (OutMeanVelocity)
        *OutMeanVelocity = Velocity;
    if (DeltaTime < MinTickTime)
        return;
    Friction = FMath::Max(0.0f, Friction);
    const double MaxSpeed = GetMaxSpeed();
    const double MaxInputSpeed = MaxSpeed * double(AnalogInputModifier);
    const bool bZeroAcceleration = Acceleration.IsZero();
    const bool bVelocityOverMax = Velocity.SizeSquared() > MaxSpeed * MaxSpeed * 1.01 * 1.01;
    const FVector StartVelocity = Velocity;

    if (bZeroAcceleration || bVelocityOverMax)
    {
        const FVector OldVelocity = Velocity;
        const float ActualBrakingFriction = bUseSeparateBrakingFriction ? BrakingFriction : Friction;
        ApplyVelocityBraking(DeltaTime, ActualBrakingFriction, BrakingDeceleration, OutMeanVelocity);
        // Braking from above the speed limit while pushing on stops at the limit.
        if (bVelocityOverMax && Velocity.SizeSquared() < MaxSpeed * MaxSpeed && (Acceleration | OldVelocity) > 0.0)
            Velocity = OldVelocity.GetSafeNormal() * MaxSpeed;
    }
    else
    {
        // Friction turns the velocity toward the acceleration (at once, for the whole update).
        const FVector AccelDir = Acceleration.GetSafeNormal();
        const double VelSize = Velocity.Size();
        Velocity = Velocity - (Velocity - AccelDir * VelSize) * FMath::Min(double(DeltaTime) * Friction, 1.0);
        if (OutMeanVelocity)
            *OutMeanVelocity = Velocity;
    }

    if (!bZeroAcceleration)
    {
        const bool bOverInput = Velocity.SizeSquared() > MaxInputSpeed * MaxInputSpeed * 1.01 * 1.01;
        const double NewMaxInputSpeed = bOverInput ? Velocity.Size() : MaxInputSpeed;
        const FVector From = Velocity;
        Velocity += Acceleration * double(DeltaTime);
        Velocity = Velocity.GetClampedToMaxSize(NewMaxInputSpeed);
        if (OutMeanVelocity)
        {
            if (bVelocityOverMax)
                *OutMeanVelocity = (StartVelocity + Velocity) * 0.5;
            else
            {
                // Accelerating at a constant rate until the speed limit, then holding it.
                const double A2 = Acceleration.SizeSquared();
                const double B = From | Acceleration;
                const double C = From.SizeSquared() - NewMaxInputSpeed * NewMaxInputSpeed;
                double Reach = double(DeltaTime);
                if ((From + Acceleration * double(DeltaTime)).SizeSquared() > NewMaxInputSpeed * NewMaxInputSpeed)
                    Reach = C >= 0.0 ? 0.0 : FMath::Clamp((-B + std::sqrt(FMath::Max(B * B - A2 * C, 0.0))) / A2, 0.0, double(DeltaTime));
                const FVector Reached = From + Acceleration * Reach;
                *OutMeanVelocity = ((From + Reached) * (0.5 * Reach) + Velocity * (double(DeltaTime) - Reach)) / double(DeltaTime);
            }
        }
    }
}

void UCharacterMovementComponent::ApplyVelocityBraking(float DeltaTime, float Friction, float BrakingDeceleration,
                                                       FVector* OutMeanVelocity)
{
    if (OutMeanVelocity)
        *OutMeanVelocity = Velocity;
    if (Velocity.IsZero() || DeltaTime < MinTickTime)
        return;
    const double FrictionFactor = FMath::Max(0.0f, BrakingFrictionFactor);
    const double EffectiveFriction = FMath::Max(0.0, double(Friction) * FrictionFactor);
    const double Deceleration = FMath::Max(0.0f, BrakingDeceleration);
    const bool bZeroFriction = EffectiveFriction == 0.0;
    const bool bZeroBraking = Deceleration == 0.0;
    if (bZeroFriction && bZeroBraking)
        return;

    const FVector OldVel = Velocity;
    // Sub-steps keep strong friction stable at large deltas. Within each the velocity changes at
    // a constant rate, so the distance is the mean of its two ends; a stop ends the distance there.
    double RemainingTime = DeltaTime;
    FVector Distance = FVector::ZeroVector;
    const double MaxTimeStep = FMath::Clamp(double(BrakingSubStepTime), 1.0 / 75.0, 1.0 / 20.0);
    const FVector RevAccel = bZeroBraking ? FVector::ZeroVector : Velocity.GetSafeNormal() * -Deceleration;
    while (RemainingTime >= MinTickTime)
    {
        const double Dt = (RemainingTime > MaxTimeStep && !bZeroFriction) ? FMath::Min(MaxTimeStep, RemainingTime * 0.5) : RemainingTime;
        RemainingTime -= Dt;
        const FVector From = Velocity;
        Velocity = Velocity + (Velocity * -EffectiveFriction + RevAccel) * Dt;
        if ((Velocity | OldVel) <= 0.0)
        {
            // Along the braking direction the speed reaches zero part of the way through.
            const double Along = From | OldVel;
            const double Drop = Along - (Velocity | OldVel);
            const double ToStop = Drop > 0.0 ? Dt * Along / Drop : 0.0;
            Distance += From * (0.5 * ToStop);
            Velocity = FVector::ZeroVector;
            if (OutMeanVelocity)
                *OutMeanVelocity = Distance / double(DeltaTime);
            return;
        }
        Distance += (From + Velocity) * (0.5 * Dt);
    }
    if (OutMeanVelocity)
        *OutMeanVelocity = Distance / double(DeltaTime);
    if (Velocity.SizeSquared() <= UE_KINDA_SMALL_NUMBER ||
        (!bZeroBraking && Velocity.SizeSquared() <= double(BrakeToStopVelocity) * BrakeToStopVelocity))
        Velocity = FVector::ZeroVector;
}

FVector UCharacterMovementComponent::GetFallingLateralAcceleration(float DeltaTime) const
{
    FVector FallAcceleration(Acceleration.X, Acceleration.Y, 0.0);
    // Boost air control from a near standstill, so a jump straight up can still be steered.
    if (!FallAcceleration.IsZero())
    {
        double TickAirControl = AirControl;
        if (TickAirControl != 0.0 && Velocity.SizeSquared2D() < double(AirControlBoostVelocityThreshold) * AirControlBoostVelocityThreshold)
            TickAirControl = FMath::Min(1.0, double(AirControlBoostMultiplier) * TickAirControl);
        FallAcceleration = FallAcceleration * TickAirControl;
    }
    (void)DeltaTime;
    return FallAcceleration;
}

// ---- Walking ------------------------------------------------------------------------------------

void UCharacterMovementComponent::PhysWalking(float DeltaTime, int32 Iterations)
{
    float RemainingTime = DeltaTime;
    while (RemainingTime >= MinTickTime && Iterations < MaxSimulationIterations && IsMovingOnGround())
    {
        ++Iterations;
        bJustTeleported = false;
        const float TimeTick = GetSimulationTimeStep(RemainingTime, Iterations);
        RemainingTime -= TimeTick;

        const FVector OldLocation = GetLocation();
        const FFindFloorResult OldFloor = CurrentFloor;
        Velocity.Z = 0.0;
        Acceleration.Z = 0.0;
        FVector MeanVelocity;
        CalcVelocity(TimeTick, GroundFriction, GetMaxBrakingDeceleration(), &MeanVelocity);
        Velocity = ConstrainDirectionToPlane(Velocity);

        const FVector MoveVelocity = ConstrainDirectionToPlane(FVector(MeanVelocity.X, MeanVelocity.Y, 0.0));
        const FVector Delta = MoveVelocity * double(TimeTick);
        const bool bZeroDelta = Delta.IsNearlyZero();
        FFindFloorResult StepDownFloor;
        if (bZeroDelta)
            RemainingTime = 0.0f;
        else
        {
            MoveAlongFloor(MoveVelocity, TimeTick, &StepDownFloor);
            if (IsFalling())
            {
                // Something during the move made the character fall: the part not walked falls.
                const double DesiredDist = Delta.Size();
                if (DesiredDist > UE_KINDA_SMALL_NUMBER)
                    RemainingTime += TimeTick * float(1.0 - FMath::Min(1.0, (GetLocation() - OldLocation).Size2D() / DesiredDist));
                StartNewPhysics(RemainingTime, Iterations);
                return;
            }
            if (!IsMovingOnGround())
                return;
        }

        // A step up already found the floor it stepped onto.
        if (StepDownFloor.IsWalkableFloor())
            CurrentFloor = StepDownFloor;
        else
            FindFloor(GetLocation(), CurrentFloor);

        if (!CurrentFloor.IsWalkableFloor() && !CurrentFloor.HitResult.bStartPenetrating)
        {
            if (!bCanWalkOffLedges)
            {
                // Back to where this step began; the wall of the ledge stops the character.
                if (USceneComponent* Updated = UpdatedComponent.Get())
                    Updated->SetWorldLocation(OldLocation);
                CurrentFloor = OldFloor;
                Velocity = FVector::ZeroVector;
                RemainingTime = 0.0f;
                break;
            }
            StartFalling(Iterations, RemainingTime, TimeTick, Delta, OldLocation);
            return;
        }
        if (CurrentFloor.IsWalkableFloor())
            AdjustFloorHeight();
        else if (CurrentFloor.HitResult.bStartPenetrating && RemainingTime <= 0.0f)
        {
            // Inside the floor: push up out of it.
            FHitResult Hit(CurrentFloor.HitResult);
            Hit.TraceEnd = Hit.TraceStart + FVector(0.0, 0.0, MaxFloorDist);
            const FVector Adjustment = Hit.Normal.GetSafeNormal() * (double(Hit.PenetrationDepth) + 0.125);
            ResolvePenetration(Adjustment, Hit);
        }

        // Where walls or steps changed the move, the velocity is what the capsule actually did,
        // plus this update's gain along it (the move used the mean velocity, not the end one); an
        // unhindered move keeps the velocity the update ended at.
        if (IsMovingOnGround())
        {
            if (!bJustTeleported && TimeTick >= MinTickTime)
            {
                const FVector Moved = GetLocation() - OldLocation;
                if ((Moved - Delta).SizeSquared2D() > 1e-6)
                {
                    const FVector Along = FVector(Moved.X, Moved.Y, 0.0).GetSafeNormal();
                    Velocity = Moved / double(TimeTick) + Along * ((Velocity - MoveVelocity) | Along);
                }
                Velocity.Z = 0.0;
            }
        }
        if (GetLocation().Equals(OldLocation, 1e-6))
        {
            RemainingTime = 0.0f;
            break;
        }
    }
}

void UCharacterMovementComponent::StartFalling(int32 Iterations, float RemainingTime, float TimeTick, const FVector& Delta,
                                               const FVector& SubLocation)
{
    (void)Delta;
    (void)SubLocation;
    const float DesiredDist = float(Delta.Size());
    const float ActualDist = float((GetLocation() - SubLocation).Size2D());
    // The part of the step not walked is spent falling.
    const float FallTime = RemainingTime + (DesiredDist < UE_KINDA_SMALL_NUMBER ? 0.0f
                                                                                 : TimeTick * (1.0f - FMath::Min(1.0f, ActualDist / DesiredDist)));
    if (IsMovingOnGround())
        SetMovementMode(MOVE_Falling);
    StartNewPhysics(FallTime, Iterations);
}

FVector UCharacterMovementComponent::ComputeGroundMovementDelta(const FVector& Delta, const FHitResult& RampHit,
                                                               bool bHitFromLineTrace) const
{
    const FVector FloorNormal = RampHit.ImpactNormal;
    const FVector ContactNormal = RampHit.Normal;
    if (FloorNormal.Z < 1.0 - UE_KINDA_SMALL_NUMBER && FloorNormal.Z > UE_KINDA_SMALL_NUMBER && ContactNormal.Z > UE_KINDA_SMALL_NUMBER &&
        !bHitFromLineTrace && IsWalkable(RampHit))
    {
        // Up or down the ramp along its surface.
        const double FloorDotDelta = FloorNormal | Delta;
        const FVector RampMovement(Delta.X, Delta.Y, -FloorDotDelta / FloorNormal.Z);
        if (bMaintainHorizontalGroundVelocity)
            return RampMovement;
        return RampMovement.GetSafeNormal() * Delta.Size();
    }
    return Delta;
}

void UCharacterMovementComponent::MoveAlongFloor(const FVector& InVelocity, float DeltaSeconds, FFindFloorResult* OutStepDownFloor)
{
    if (!CurrentFloor.IsWalkableFloor())
        return;
    const FVector Delta(InVelocity.X * DeltaSeconds, InVelocity.Y * DeltaSeconds, 0.0);
    FHitResult Hit;
    FVector RampVector = ComputeGroundMovementDelta(Delta, CurrentFloor.HitResult, CurrentFloor.bLineTrace);
    SafeMoveUpdatedComponent(RampVector, Hit);
    float LastMoveTimeSlice = DeltaSeconds;

    if (Hit.bStartPenetrating)
    {
        SlideAlongSurface(Delta, 1.0f, Hit.Normal, Hit);
        return;
    }
    if (!Hit.IsValidBlockingHit())
        return;

    float PercentTimeApplied = Hit.Time;
    if (Hit.Time > 0.0f && Hit.Normal.Z > UE_KINDA_SMALL_NUMBER && IsWalkable(Hit))
    {
        // Onto a walkable ramp: the rest of the move follows it.
        const float InitialPercentRemaining = 1.0f - PercentTimeApplied;
        RampVector = ComputeGroundMovementDelta(Delta * double(InitialPercentRemaining), Hit, false);
        LastMoveTimeSlice = InitialPercentRemaining * LastMoveTimeSlice;
        SafeMoveUpdatedComponent(RampVector, Hit);
        const float SecondHitPercent = Hit.Time * InitialPercentRemaining;
        PercentTimeApplied = FMath::Clamp(PercentTimeApplied + SecondHitPercent, 0.0f, 1.0f);
    }
    (void)LastMoveTimeSlice;

    if (!Hit.IsValidBlockingHit())
        return;
    if (CanStepUp(Hit))
    {
        const FVector PreStepUpLocation = GetLocation();
        if (!StepUp(Delta * double(1.0f - PercentTimeApplied), Hit, OutStepDownFloor))
            SlideAlongSurface(Delta, 1.0f - PercentTimeApplied, Hit.Normal, Hit);
        else if (!bMaintainHorizontalGroundVelocity)
        {
            // Speed along the step, not over it, counts.
            bJustTeleported = true;
            const float StepUpTimeSlice = (1.0f - PercentTimeApplied) * DeltaSeconds;
            if (StepUpTimeSlice >= UE_KINDA_SMALL_NUMBER)
            {
                Velocity = (GetLocation() - PreStepUpLocation) / double(StepUpTimeSlice);
                Velocity.Z = 0.0;
            }
        }
    }
    else
        SlideAlongSurface(Delta, 1.0f - PercentTimeApplied, Hit.Normal, Hit);
}

bool UCharacterMovementComponent::CanStepUp(const FHitResult& Hit) const
{
    if (!Hit.IsValidBlockingHit() || MovementMode == MOVE_Falling)
        return false;
    if (const UPrimitiveComponent* HitComponent = Hit.GetComponent())
        if (!HitComponent->CanCharacterStepUp(GetOwner()))
            return false;
    return true;
}

bool UCharacterMovementComponent::StepUp(const FVector& Delta, const FHitResult& InHit, FFindFloorResult* OutStepDownFloor)
{
    if (!CanStepUp(InHit) || MaxStepHeight <= 0.0f)
        return false;
    USceneComponent* Updated = UpdatedComponent.Get();
    const FVector OldLocation = GetLocation();
    float PawnRadius = 0.0f, PawnHalfHeight = 0.0f;
    GetCapsuleSize(PawnRadius, PawnHalfHeight);

    // Nothing to step onto when the top of the capsule is what hit.
    const double InitialImpactZ = InHit.ImpactPoint.Z;
    if (InitialImpactZ > OldLocation.Z + (PawnHalfHeight - PawnRadius))
        return false;

    double StepTravelUpHeight = MaxStepHeight;
    double StepTravelDownHeight = StepTravelUpHeight;
    const double StepSideZ = InHit.ImpactNormal.Z;
    double PawnInitialFloorBaseZ = OldLocation.Z - PawnHalfHeight;
    double PawnFloorPointZ = PawnInitialFloorBaseZ;
    if (IsMovingOnGround() && CurrentFloor.IsWalkableFloor())
    {
        // The step height counts from the floor, not from where the capsule floats.
        const double FloorDist = FMath::Max(0.0f, CurrentFloor.GetDistanceToFloor());
        PawnInitialFloorBaseZ -= FloorDist;
        StepTravelUpHeight = FMath::Max(StepTravelUpHeight - FloorDist, 0.0);
        StepTravelDownHeight = MaxStepHeight + MaxFloorDist * 2.0;
        const bool bHitVerticalFace = !IsWithinEdgeTolerance(InHit.Location, InHit.ImpactPoint, PawnRadius);
        if (!CurrentFloor.bLineTrace && !bHitVerticalFace)
            PawnFloorPointZ = CurrentFloor.HitResult.ImpactPoint.Z;
        else
            PawnFloorPointZ -= CurrentFloor.FloorDist;
    }
    if (InitialImpactZ <= PawnInitialFloorBaseZ)
        return false;

    auto Revert = [&]() {
        Updated->SetWorldLocation(OldLocation);
        return false;
    };

    // Up.
    FHitResult SweepUpHit;
    MoveUpdatedComponent(FVector(0.0, 0.0, StepTravelUpHeight), true, &SweepUpHit);
    if (SweepUpHit.bStartPenetrating)
        return Revert();

    // Forward.
    FHitResult Hit;
    MoveUpdatedComponent(Delta, true, &Hit);
    if (Hit.bBlockingHit)
    {
        if (Hit.bStartPenetrating)
            return Revert();
        const float ForwardHitTime = Hit.Time;
        const float ForwardSlideAmount = SlideAlongSurface(Delta, 1.0f - Hit.Time, Hit.Normal, Hit);
        if (IsFalling())
            return Revert();
        // Neither the forward move nor the slide got anywhere: no point stepping.
        if (ForwardHitTime == 0.0f && ForwardSlideAmount == 0.0f)
            return Revert();
    }

    // Down.
    MoveUpdatedComponent(FVector(0.0, 0.0, -StepTravelDownHeight), true, &Hit);
    if (Hit.bStartPenetrating)
        return Revert();
    FFindFloorResult StepDownFloor;
    if (Hit.IsValidBlockingHit())
    {
        RefineEdgeNormal(Hit);
        const double DeltaZ = Hit.ImpactPoint.Z - PawnFloorPointZ;
        if (DeltaZ > MaxStepHeight)
            return Revert();
        if (!IsWalkable(Hit))
        {
            if ((Delta | Hit.ImpactNormal) < 0.0)
                return Revert();
            if (Hit.Location.Z > OldLocation.Z)
                return Revert();
        }
        if (!IsWithinEdgeTolerance(Hit.Location, Hit.ImpactPoint, PawnRadius))
            return Revert();
        if (DeltaZ > 0.0 && !CanStepUp(Hit))
            return Revert();
        FindFloor(GetLocation(), StepDownFloor, &Hit);
        if (Hit.Location.Z > OldLocation.Z && !StepDownFloor.bBlockingHit && StepSideZ < MaxStepSideZ)
            return Revert();
        StepDownFloor.HitResult.bStartPenetrating = false;
    }
    if (OutStepDownFloor)
        *OutStepDownFloor = StepDownFloor;
    bJustTeleported |= !bMaintainHorizontalGroundVelocity;
    return true;
}

// ---- Floors -------------------------------------------------------------------------------------

void UCharacterMovementComponent::RefineEdgeNormal(FHitResult& Hit) const
{
    // A capsule resting on an edge reports the direction from the edge to its centre, which
    // leans; the surface it stands on is the one a short line finds just past the edge.
    if (!Hit.IsValidBlockingHit() || IsWalkable(Hit))
        return;
    const FVector Dir = (Hit.ImpactPoint - Hit.Location).GetSafeNormal2D();
    if (Dir.IsZero())
        return;
    const FVector Probe = Hit.ImpactPoint + Dir * 0.5;
    FHitResult Line;
    if (LineTrace(Line, Probe + FVector(0.0, 0.0, 2.0), Probe - FVector(0.0, 0.0, 2.0)) && IsWalkable(Line) &&
        std::fabs(Line.ImpactPoint.Z - Hit.ImpactPoint.Z) < 1.0)
        Hit.ImpactNormal = Line.ImpactNormal;
}

void UCharacterMovementComponent::FindFloor(const FVector& CapsuleLocation, FFindFloorResult& OutFloorResult,
                                            const FHitResult* DownwardSweepResult) const
{
    float PawnRadius = 0.0f, PawnHalfHeight = 0.0f;
    GetCapsuleSize(PawnRadius, PawnHalfHeight);
    if (PawnRadius <= 0.0f)
    {
        OutFloorResult.Clear();
        return;
    }
    // On the ground the floor is looked for down a step, so walking down stairs keeps the feet on them.
    const float HeightCheckAdjust = IsMovingOnGround() ? MaxFloorDist + float(UE_KINDA_SMALL_NUMBER) : -MaxFloorDist;
    const float FloorSweepTraceDist = FMath::Max(MaxFloorDist, MaxStepHeight + HeightCheckAdjust);
    ComputeFloorDist(CapsuleLocation, FloorSweepTraceDist, FloorSweepTraceDist, OutFloorResult, PawnRadius, DownwardSweepResult);
}

void UCharacterMovementComponent::ComputeFloorDist(const FVector& CapsuleLocation, float LineDistance, float SweepDistance,
                                                   FFindFloorResult& OutFloorResult, float SweepRadius,
                                                   const FHitResult* DownwardSweepResult) const
{
    OutFloorResult.Clear();
    float PawnRadius = 0.0f, PawnHalfHeight = 0.0f;
    GetCapsuleSize(PawnRadius, PawnHalfHeight);

    // A sweep straight down that was just made answers already.
    if (DownwardSweepResult && DownwardSweepResult->IsValidBlockingHit() &&
        DownwardSweepResult->TraceStart.Z > DownwardSweepResult->TraceEnd.Z &&
        (DownwardSweepResult->TraceStart - DownwardSweepResult->TraceEnd).SizeSquared2D() <= UE_KINDA_SMALL_NUMBER &&
        IsWithinEdgeTolerance(DownwardSweepResult->Location, DownwardSweepResult->ImpactPoint, PawnRadius))
    {
        const bool bIsWalkable = IsWalkable(*DownwardSweepResult);
        const float FloorDist = float(CapsuleLocation.Z - DownwardSweepResult->Location.Z);
        OutFloorResult.SetFromSweep(*DownwardSweepResult, FloorDist, bIsWalkable);
        if (bIsWalkable)
            return;
    }

    if (SweepDistance > 0.0f && SweepRadius > 0.0f)
    {
        // A shorter capsule starts above a floor it touches and can measure small penetrations.
        constexpr float ShrinkScale = 0.9f;
        constexpr float ShrinkScaleOverlap = 0.1f;
        float ShrinkHeight = (PawnHalfHeight - PawnRadius) * (1.0f - ShrinkScale);
        float TraceDist = SweepDistance + ShrinkHeight;
        FCollisionShape Shape = FCollisionShape::MakeCapsule(SweepRadius, FMath::Max(PawnHalfHeight - ShrinkHeight, SweepRadius));
        FHitResult Hit;
        bool bBlockingHit = SweepCapsule(Hit, CapsuleLocation, CapsuleLocation - FVector(0.0, 0.0, TraceDist), Shape);
        if (bBlockingHit && (Hit.bStartPenetrating || !IsWithinEdgeTolerance(CapsuleLocation, Hit.ImpactPoint, SweepRadius)))
        {
            // A side contact: again, thinner and shorter, to look past it.
            const double Radius = FMath::Max(0.0, double(SweepRadius) - SweepEdgeRejectDistance - UE_KINDA_SMALL_NUMBER);
            if (Radius > UE_KINDA_SMALL_NUMBER)
            {
                ShrinkHeight = (PawnHalfHeight - PawnRadius) * (1.0f - ShrinkScaleOverlap);
                TraceDist = SweepDistance + ShrinkHeight;
                Shape = FCollisionShape::MakeCapsule(Radius, FMath::Max(double(PawnHalfHeight - ShrinkHeight), Radius));
                bBlockingHit = SweepCapsule(Hit, CapsuleLocation, CapsuleLocation - FVector(0.0, 0.0, TraceDist), Shape);
            }
        }
        if (bBlockingHit)
        {
            const float MaxPenetrationAdjust = FMath::Max(MaxFloorDist, PawnRadius);
            const float SweepResult = FMath::Max(-MaxPenetrationAdjust, Hit.Time * TraceDist - ShrinkHeight);
            OutFloorResult.SetFromSweep(Hit, SweepResult, false);
            OutFloorResult.HitResult.bStartPenetrating = Hit.bStartPenetrating;
            if (Hit.IsValidBlockingHit() && IsWalkable(Hit) && SweepResult <= SweepDistance)
            {
                OutFloorResult.bWalkableFloor = true;
                return;
            }
        }
    }

    // Nothing below at all: no line trace needed.
    if (!OutFloorResult.bBlockingHit && !OutFloorResult.HitResult.bStartPenetrating)
    {
        OutFloorResult.FloorDist = SweepDistance;
        return;
    }

    // The sweep met an edge or a steep face: the line from the centre decides.
    if (LineDistance > 0.0f)
    {
        const float ShrinkHeight = PawnHalfHeight;
        const float TraceDist = LineDistance + ShrinkHeight;
        FHitResult Hit;
        if (LineTrace(Hit, CapsuleLocation, CapsuleLocation - FVector(0.0, 0.0, TraceDist)) && Hit.Time > 0.0f)
        {
            const float MaxPenetrationAdjust = FMath::Max(MaxFloorDist, PawnRadius);
            const float LineResult = FMath::Max(-MaxPenetrationAdjust, Hit.Time * TraceDist - ShrinkHeight);
            OutFloorResult.bBlockingHit = true;
            if (LineResult <= LineDistance && IsWalkable(Hit))
            {
                OutFloorResult.SetFromLineTrace(Hit, OutFloorResult.FloorDist, LineResult, true);
                return;
            }
        }
    }
    OutFloorResult.bWalkableFloor = false;
}

void UCharacterMovementComponent::AdjustFloorHeight()
{
    if (!CurrentFloor.IsWalkableFloor())
        return;
    float OldFloorDist = CurrentFloor.FloorDist;
    if (CurrentFloor.bLineTrace)
    {
        if (OldFloorDist < MinFloorDist && CurrentFloor.LineDist >= MinFloorDist)
            return;
        OldFloorDist = CurrentFloor.LineDist;
    }
    if (OldFloorDist >= MinFloorDist && OldFloorDist <= MaxFloorDist)
        return;

    const double InitialZ = GetLocation().Z;
    const float AvgFloorDist = (MinFloorDist + MaxFloorDist) * 0.5f;
    const float MoveDist = AvgFloorDist - OldFloorDist;
    FHitResult AdjustHit;
    SafeMoveUpdatedComponent(FVector(0.0, 0.0, MoveDist), AdjustHit);
    if (!AdjustHit.IsValidBlockingHit())
        CurrentFloor.FloorDist += MoveDist;
    else if (MoveDist > 0.0f)
        CurrentFloor.FloorDist += float(GetLocation().Z - InitialZ);
    else
    {
        CurrentFloor.FloorDist = float(GetLocation().Z - AdjustHit.Location.Z);
        if (IsWalkable(AdjustHit))
            CurrentFloor.SetFromSweep(AdjustHit, CurrentFloor.FloorDist, true);
    }
    if (CurrentFloor.bLineTrace)
        CurrentFloor.LineDist = CurrentFloor.FloorDist;
    // A height adjustment is not movement.
    bJustTeleported |= !bMaintainHorizontalGroundVelocity || OldFloorDist < 0.0f;
}

// ---- Falling ------------------------------------------------------------------------------------

bool UCharacterMovementComponent::IsValidLandingSpot(const FVector& CapsuleLocation, const FHitResult& Hit) const
{
    if (!Hit.bBlockingHit)
        return false;
    float PawnRadius = 0.0f, PawnHalfHeight = 0.0f;
    GetCapsuleSize(PawnRadius, PawnHalfHeight);
    if (!Hit.bStartPenetrating)
    {
        if (!IsWalkable(Hit))
            return false;
        // A hit on the upper part of the capsule is a wall slid along, not a floor.
        const double LowerHemisphereZ = Hit.Location.Z - PawnHalfHeight + PawnRadius;
        if (Hit.ImpactPoint.Z >= LowerHemisphereZ)
            return false;
        if (!IsWithinEdgeTolerance(Hit.Location, Hit.ImpactPoint, PawnRadius))
            return false;
    }
    else if (Hit.Normal.Z < UE_KINDA_SMALL_NUMBER)
        return false;
    FFindFloorResult FloorResult;
    FindFloor(CapsuleLocation, FloorResult, &Hit);
    return FloorResult.IsWalkableFloor();
}

void UCharacterMovementComponent::ProcessLanded(const FHitResult& Hit, float RemainingTime, int32 Iterations)
{
    if (ACharacter* Character = GetCharacterOwner())
        Character->Landed(Hit);
    if (IsFalling())
        SetMovementMode(MOVE_Walking);
    StartNewPhysics(RemainingTime, Iterations);
}

void UCharacterMovementComponent::PhysFalling(float DeltaTime, int32 Iterations)
{
    FVector FallAcceleration = GetFallingLateralAcceleration(DeltaTime);
    FallAcceleration.Z = 0.0;
    {
        // The air-control boost holds only until the lateral speed reaches its threshold: over
        // this update it counts for the time that takes, so the speed gained does not depend on
        // the step length.
        const FVector Lateral(Velocity.X, Velocity.Y, 0.0);
        const double Threshold = AirControlBoostVelocityThreshold;
        const FVector Unboosted = FVector(Acceleration.X, Acceleration.Y, 0.0) * double(AirControl);
        if (!FallAcceleration.IsZero() && Lateral.SizeSquared() < Threshold * Threshold && FallAcceleration != Unboosted)
        {
            const double A2 = FallAcceleration.SizeSquared();
            const double B = Lateral | FallAcceleration;
            const double C = Lateral.SizeSquared() - Threshold * Threshold;
            const double Cross = (-B + std::sqrt(FMath::Max(B * B - A2 * C, 0.0))) / A2;
            if (Cross < double(DeltaTime))
                FallAcceleration = (FallAcceleration * Cross + Unboosted * (double(DeltaTime) - Cross)) / double(DeltaTime);
        }
    }
    float RemainingTime = DeltaTime;
    while (RemainingTime >= MinTickTime && Iterations < MaxSimulationIterations)
    {
        ++Iterations;
        const float TimeTick = GetSimulationTimeStep(RemainingTime, Iterations);
        RemainingTime -= TimeTick;
        bJustTeleported = false;

        const FVector OldVelocity = Velocity;
        {
            // Lateral velocity under air control; the vertical part is gravity's alone.
            const FVector SavedAcceleration = Acceleration;
            Acceleration = FallAcceleration;
            Velocity.Z = 0.0;
            CalcVelocity(TimeTick, FallingLateralFriction, GetMaxBrakingDeceleration());
            Velocity.Z = OldVelocity.Z;
            Acceleration = SavedAcceleration;
        }
        Velocity.Z += double(GetGravityZ()) * TimeTick;
        if (Velocity.Z < -double(TerminalVelocity))
            Velocity.Z = -double(TerminalVelocity);
        Velocity = ConstrainDirectionToPlane(Velocity);

        // Midpoint of the step's velocities: a jump's apex is exactly v² / 2g.
        FVector Adjusted = (OldVelocity + Velocity) * (0.5 * TimeTick);
        FHitResult Hit;
        SafeMoveUpdatedComponent(Adjusted, Hit);
        float SubTimeTickRemaining = TimeTick * (1.0f - Hit.Time);

        if (Hit.bBlockingHit)
        {
            if (IsValidLandingSpot(GetLocation(), Hit))
            {
                ProcessLanded(Hit, RemainingTime + SubTimeTickRemaining, Iterations);
                return;
            }
            // Standing on an edge the sweep saw as steep: the floor may still hold.
            if (!Hit.bStartPenetrating && Hit.Normal.Z > VerticalSlopeNormalZ)
            {
                FFindFloorResult FloorResult;
                FindFloor(GetLocation(), FloorResult);
                if (FloorResult.IsWalkableFloor() && IsValidLandingSpot(GetLocation(), FloorResult.HitResult))
                {
                    ProcessLanded(FloorResult.HitResult, RemainingTime + SubTimeTickRemaining, Iterations);
                    return;
                }
            }
            if (!IsFalling())
                return;

            const FVector OldHitNormal = Hit.Normal;
            const FVector OldHitImpactNormal = Hit.ImpactNormal;
            // Air control's share of the move, which may not push it up a face it did not land on.
            const FVector AirPush = FVector(Velocity.X - OldVelocity.X, Velocity.Y - OldVelocity.Y, 0.0) * double(TimeTick);
            Adjusted = AirMoveAgainst(Velocity * double(TimeTick), AirPush, OldHitNormal);
            // What is left of the move at the first face: a crease met next is slid along from it.
            const double LeftAtFirst = 1.0 - double(Hit.Time);
            FVector Delta = ComputeSlideVector(Adjusted, 1.0f - Hit.Time, OldHitNormal, Hit);
            if (SubTimeTickRemaining > UE_KINDA_SMALL_NUMBER && !bJustTeleported)
                Velocity = Delta / double(SubTimeTickRemaining);

            if (SubTimeTickRemaining > UE_KINDA_SMALL_NUMBER && (Delta | Adjusted) > 0.0)
            {
                SafeMoveUpdatedComponent(Delta, Hit);
                if (Hit.bBlockingHit)
                {
                    // A second surface.
                    SubTimeTickRemaining = SubTimeTickRemaining * (1.0f - Hit.Time);
                    if (IsValidLandingSpot(GetLocation(), Hit))
                    {
                        ProcessLanded(Hit, RemainingTime + SubTimeTickRemaining, Iterations);
                        return;
                    }
                    const FVector WholeMove = AirMoveAgainst(Adjusted * LeftAtFirst, AirPush * LeftAtFirst, Hit.Normal);
                    TwoWallAdjust(Delta, Hit, OldHitNormal, &WholeMove);
                    if (SubTimeTickRemaining > UE_KINDA_SMALL_NUMBER && !bJustTeleported)
                        Velocity = Delta / double(SubTimeTickRemaining);
                    // Wedged between two slopes it cannot stand on.
                    const bool bDitch = OldHitImpactNormal.Z > 0.0 && Hit.ImpactNormal.Z > 0.0 &&
                                        std::fabs(Delta.Z) <= UE_KINDA_SMALL_NUMBER && (Hit.ImpactNormal | OldHitImpactNormal) < 0.0;
                    SafeMoveUpdatedComponent(Delta, Hit);
                    if (Hit.Time == 0.0f)
                    {
                        // Stuck: try a small side step.
                        FVector SideDelta = (OldHitNormal + Hit.ImpactNormal).GetSafeNormal2D();
                        if (SideDelta.IsNearlyZero())
                            SideDelta = FVector(OldHitNormal.Y, -OldHitNormal.X, 0.0).GetSafeNormal();
                        SafeMoveUpdatedComponent(SideDelta, Hit);
                    }
                    if (bDitch || IsValidLandingSpot(GetLocation(), Hit) || Hit.Time == 0.0f)
                    {
                        if (Hit.bBlockingHit && (bDitch || IsValidLandingSpot(GetLocation(), Hit)))
                        {
                            ProcessLanded(Hit, 0.0f, Iterations);
                            return;
                        }
                    }
                }
            }
        }
        if (Velocity.SizeSquared2D() <= UE_KINDA_SMALL_NUMBER * 10.0)
        {
            Velocity.X = 0.0;
            Velocity.Y = 0.0;
        }
        if (!IsFalling())
            return;
    }
}

// ---- Flying -------------------------------------------------------------------------------------

void UCharacterMovementComponent::PhysFlying(float DeltaTime, int32 Iterations)
{
    (void)Iterations;
    CalcVelocity(DeltaTime, 0.0f, GetMaxBrakingDeceleration());
    Velocity = ConstrainDirectionToPlane(Velocity);
    const FVector OldLocation = GetLocation();
    const FVector Adjusted = Velocity * double(DeltaTime);
    FHitResult Hit;
    SafeMoveUpdatedComponent(Adjusted, Hit);
    if (Hit.Time < 1.0f)
        SlideAlongSurface(Adjusted, 1.0f - Hit.Time, Hit.Normal, Hit);
    if (!bJustTeleported)
        Velocity = (GetLocation() - OldLocation) / double(DeltaTime);
}

// ---- Sliding ------------------------------------------------------------------------------------

FVector UCharacterMovementComponent::ComputeSlideVector(const FVector& Delta, float Time, const FVector& Normal,
                                                       const FHitResult& Hit) const
{
    (void)Hit;
    FVector Result = FVector::VectorPlaneProject(Delta, Normal) * double(Time);
    if (IsFalling() && Result.Z > 0.0)
    {
        // Sliding up a slope in the air never rises more than the move itself did.
        const double ZLimit = Delta.Z * Time;
        if (Result.Z - ZLimit > UE_KINDA_SMALL_NUMBER)
        {
            if (ZLimit > 0.0)
                Result *= ZLimit / Result.Z;
            else
                Result = FVector::ZeroVector;
        }
    }
    return ConstrainDirectionToPlane(Result);
}

FVector UCharacterMovementComponent::AirMoveAgainst(const FVector& Delta, const FVector& AirPush, const FVector& Normal) const
{
    if (!IsFalling() || Normal.Z <= UE_KINDA_SMALL_NUMBER)
        return Delta;
    // Pressed into an upward face, air control would lift the character along it.
    const FVector Across = Normal.GetSafeNormal2D();
    const double AirInto = AirPush.X * Across.X + AirPush.Y * Across.Y;
    FVector Move = AirInto < 0.0 ? Delta - Across * AirInto : Delta;
    // So would the speed it came in with, on a move that does not rise by itself.
    if (Move.Z <= 0.0 && FVector::VectorPlaneProject(Move, Normal).Z > UE_KINDA_SMALL_NUMBER)
        Move = WithoutPushInto(Move, Normal);
    return Move;
}

FVector UCharacterMovementComponent::SlideAlongCrease(const FVector& Delta, float Time, const FVector& NormalA,
                                                      const FVector& NormalB) const
{
    const FVector Crease = (NormalA ^ NormalB).GetSafeNormal();
    if (Crease.IsZero())
        return FVector::ZeroVector;
    FVector Along = Crease * ((Delta | Crease) * double(Time));
    if (IsFalling() && Along.Z > FMath::Max(0.0, Delta.Z * double(Time)) + UE_KINDA_SMALL_NUMBER)
    {
        // Up the crease of two faces it cannot stand on: without the push into them it runs down.
        const FVector Move = WithoutPushInto(WithoutPushInto(Delta, NormalA), NormalB);
        Along = Crease * ((Move | Crease) * double(Time));
        if (Along.Z > FMath::Max(0.0, Move.Z * double(Time)) + UE_KINDA_SMALL_NUMBER)
            Along = FVector::ZeroVector;
    }
    return ConstrainDirectionToPlane(Along);
}

void UCharacterMovementComponent::TwoWallAdjust(FVector& Delta, const FHitResult& Hit, const FVector& OldHitNormal,
                                                const FVector* WholeMove) const
{
    const FVector InDelta = Delta;
    const FVector HitNormal = Hit.Normal;
    if ((OldHitNormal | HitNormal) <= 0.0)
    {
        // A corner of 90 degrees or less: along the crease.
        Delta = SlideAlongCrease(WholeMove ? *WholeMove : InDelta, 1.0f - Hit.Time, HitNormal, OldHitNormal);
    }
    else if (WholeMove && (FVector::VectorPlaneProject(*WholeMove, OldHitNormal) | HitNormal) < 0.0 &&
             (FVector::VectorPlaneProject(*WholeMove, HitNormal) | OldHitNormal) < 0.0)
    {
        // The move slid along either face runs into the other: only the crease is free.
        Delta = SlideAlongCrease(*WholeMove, 1.0f - Hit.Time, HitNormal, OldHitNormal);
    }
    else
    {
        const FVector DesiredDir = AirMoveAgainst(InDelta, FVector::ZeroVector, HitNormal);
        Delta = ComputeSlideVector(DesiredDir, 1.0f - Hit.Time, HitNormal, Hit);
        if ((Delta | DesiredDir) <= 0.0)
            Delta = FVector::ZeroVector;
        else if (std::fabs((HitNormal | OldHitNormal) - 1.0) < UE_KINDA_SMALL_NUMBER)
            Delta += HitNormal * 0.01;   // the same wall again: nudge off it
    }
    if (IsMovingOnGround())
    {
        // On the ground a two-wall slide never climbs a wall nor digs into the floor.
        if (Delta.Z > 0.0)
        {
            if ((Hit.Normal.Z >= WalkableFloorZ || IsWalkable(Hit)) && Hit.Normal.Z > UE_KINDA_SMALL_NUMBER)
            {
                const double Time = 1.0 - Hit.Time;
                const FVector ScaledDelta = Delta.GetSafeNormal() * InDelta.Size();
                Delta = FVector(InDelta.X, InDelta.Y, ScaledDelta.Z / Hit.Normal.Z) * Time;
            }
            else
                Delta.Z = 0.0;
        }
        else if (Delta.Z < 0.0 && CurrentFloor.FloorDist < MinFloorDist && CurrentFloor.bBlockingHit)
            Delta.Z = 0.0;
    }
    Delta = ConstrainDirectionToPlane(Delta);
}

float UCharacterMovementComponent::SlideAlongSurface(const FVector& Delta, float Time, const FVector& InNormal, FHitResult& Hit)
{
    if (!Hit.bBlockingHit)
        return 0.0f;
    FVector Normal = ConstrainNormalToPlane(InNormal);
    if (IsMovingOnGround())
    {
        if (Normal.Z > 0.0)
        {
            // A slope too steep to walk is a wall: slide sideways, never up it.
            if (!IsWalkable(Hit))
                Normal = Normal.GetSafeNormal2D();
        }
        else if (Normal.Z < -UE_KINDA_SMALL_NUMBER)
        {
            // A ceiling on the ground: do not push down into the floor.
            if (CurrentFloor.FloorDist < MinFloorDist && CurrentFloor.bBlockingHit)
            {
                const FVector FloorNormal = CurrentFloor.HitResult.Normal;
                const bool bFloorOpposedToMovement = (Delta | FloorNormal) < 0.0 && FloorNormal.Z < 1.0 - 1e-5;
                if (bFloorOpposedToMovement)
                    Normal = FloorNormal;
                Normal = Normal.GetSafeNormal2D();
            }
        }
    }

    float PercentTimeApplied = 0.0f;
    const FVector OldHitNormal = Normal;
    FVector SlideDelta = ComputeSlideVector(Delta, Time, Normal, Hit);
    if ((SlideDelta | Delta) > 0.0)
    {
        SafeMoveUpdatedComponent(SlideDelta, Hit);
        const float FirstHitPercent = Hit.Time;
        PercentTimeApplied = FirstHitPercent;
        if (Hit.IsValidBlockingHit())
        {
            TwoWallAdjust(SlideDelta, Hit, OldHitNormal);
            if (!SlideDelta.IsNearlyZero(1e-3) && (SlideDelta | Delta) > 0.0)
            {
                SafeMoveUpdatedComponent(SlideDelta, Hit);
                const float SecondHitPercent = Hit.Time * (1.0f - FirstHitPercent);
                PercentTimeApplied += SecondHitPercent;
            }
        }
        return FMath::Clamp(PercentTimeApplied, 0.0f, 1.0f);
    }
    return 0.0f;
}
