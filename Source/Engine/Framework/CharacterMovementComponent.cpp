/*
 * Moves a character's capsule once per tick. PerformMovement turns input into acceleration, lets
 * the character jump, folds pending impulses and launches into the velocity, follows a moving
 * floor, then runs the physics of the current mode and turns the capsule. Impulses and launches
 * are only stored when requested and take effect at the next update. Mode changes go through
 * SetMovementMode, which refreshes or clears the floor before telling the character. The collision
 * helpers at the end sweep the capsule, stop it short of contacts and push it out of overlaps.
 */
#include "Framework/CharacterMovementComponent.h"

#include "Core/Math/MathUtility.h"
#include "Framework/Character.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/FrameworkLog.h"
#include "Framework/World.h"
#include "Framework/WorldSettings.h"

#include <cmath>

namespace
{
// Used when there are no world settings to ask; negative is down, in cm/s^2.
constexpr float DefaultGravityZ = -980.0f;
// Mass that turns an impulse (kg cm/s) into a velocity change.
constexpr float CharacterMass = 100.0f;
}

MORVEK_IMPLEMENT_CLASS(UCharacterMovementComponent, CLASS_None)
{
    MORVEK_PROPERTY(MaxWalkSpeed);
    MORVEK_PROPERTY(MaxFlySpeed);
    MORVEK_PROPERTY(MaxAcceleration);
    MORVEK_PROPERTY(BrakingDecelerationWalking);
    MORVEK_PROPERTY(BrakingDecelerationFalling);
    MORVEK_PROPERTY(BrakingDecelerationFlying);
    MORVEK_PROPERTY(GroundFriction);
    MORVEK_PROPERTY(BrakingFriction);
    MORVEK_PROPERTY(bUseSeparateBrakingFriction);
    MORVEK_PROPERTY(BrakingFrictionFactor);
    MORVEK_PROPERTY(FallingLateralFriction);
    MORVEK_PROPERTY(AirControl);
    MORVEK_PROPERTY(GravityScale);
    MORVEK_PROPERTY(JumpZVelocity);
    MORVEK_PROPERTY(MaxStepHeight);
    MORVEK_PROPERTY(bOrientRotationToMovement);
    MORVEK_PROPERTY(bConstrainToPlane);
}

void FFindFloorResult::SetFromSweep(const FHitResult& InHit, float InSweepFloorDist, bool bIsWalkableFloor)
{
    bBlockingHit = InHit.IsValidBlockingHit();
    bWalkableFloor = bIsWalkableFloor;
    bLineTrace = false;
    FloorDist = InSweepFloorDist;
    LineDist = 0.0f;
    HitResult = InHit;
}

// Changes nothing unless an earlier sweep and this line both hit, so it belongs after
// SetFromSweep. The surface data, such as the impact normal, then comes from the line, while the
// time and contact place stay those of the sweep.
void FFindFloorResult::SetFromLineTrace(const FHitResult& InHit, float InSweepFloorDist, float InLineDist, bool bIsWalkableFloor)
{
    // The line's hit stands in for the sweep's; the sweep's trace ends are kept.
    if (HitResult.bBlockingHit && InHit.bBlockingHit)
    {
        const FHitResult OldHit = HitResult;
        HitResult = InHit;
        HitResult.Time = OldHit.Time;
        HitResult.ImpactPoint = OldHit.ImpactPoint;
        HitResult.Location = OldHit.Location;
        HitResult.TraceStart = OldHit.TraceStart;
        HitResult.TraceEnd = OldHit.TraceEnd;
        bLineTrace = true;
        FloorDist = InSweepFloorDist;
        LineDist = InLineDist;
        bWalkableFloor = bIsWalkableFloor;
    }
}

UCharacterMovementComponent::UCharacterMovementComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickGroup = TG_PrePhysics;
    bAutoActivate = true;
}

// ---- Set-up -------------------------------------------------------------------------------------

void UCharacterMovementComponent::OnRegister()
{
    Super::OnRegister();
    // A component chosen earlier with SetUpdatedComponent is kept; the root is only the fallback.
    if (!UpdatedComponent.Get())
        if (AActor* Owner = GetOwner())
            UpdatedComponent = Owner->GetRootComponent();
    // The character's own tick (movement input, jumps) comes first in every frame.
    if (AActor* Owner = GetOwner())
        AddTickPrerequisiteActor(Owner);
}

void UCharacterMovementComponent::BeginPlay()
{
    Super::BeginPlay();
    // SetMovementMode does nothing when the mode is unchanged, so a character that starts out
    // walking may not have looked for its floor yet. With no walkable floor below, it starts
    // falling.
    if (IsMovingOnGround() && UpdatedComponent.Get())
    {
        FindFloor(GetLocation(), CurrentFloor);
        if (!CurrentFloor.IsWalkableFloor())
            SetMovementMode(MOVE_Falling);
        else
            AdjustFloorHeight();
    }
}

ACharacter* UCharacterMovementComponent::GetCharacterOwner() const { return Cast<ACharacter>(GetOwner()); }

USceneComponent* UCharacterMovementComponent::GetUpdatedComponent() const { return UpdatedComponent.Get(); }

void UCharacterMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent) { UpdatedComponent = NewUpdatedComponent; }

void UCharacterMovementComponent::SetWalkableFloorAngle(float InWalkableFloorAngle)
{
    // The angle and its cosine are kept in step, since IsWalkable compares only the cosine with
    // the normal. 45 degrees gives a Z of about 0.707.
    WalkableFloorAngle = FMath::Clamp(InWalkableFloorAngle, 0.0f, 90.0f);
    WalkableFloorZ = float(std::cos(double(WalkableFloorAngle) * UE_PI / 180.0));
}

void UCharacterMovementComponent::SetWalkableFloorZ(float InWalkableFloorZ)
{
    // The clamp also keeps acos within its domain. A Z of 0.5 gives 60 degrees.
    WalkableFloorZ = FMath::Clamp(InWalkableFloorZ, 0.0f, 1.0f);
    WalkableFloorAngle = float(std::acos(double(WalkableFloorZ)) * 180.0 / UE_PI);
}

// ---- Plane constraint ---------------------------------------------------------------------------

void UCharacterMovementComponent::SetPlaneConstraintNormal(FVector PlaneNormal)
{
    PlaneConstraintNormal = PlaneNormal.GetSafeNormal();
}

FVector UCharacterMovementComponent::ConstrainDirectionToPlane(FVector Direction) const
{
    // A zero normal means no constraint even with the flag set. With the normal (0, 1, 0), the
    // direction (3, 4, 0) becomes (3, 0, 0).
    if (bConstrainToPlane && !PlaneConstraintNormal.IsZero())
        Direction = FVector::VectorPlaneProject(Direction, PlaneConstraintNormal);
    return Direction;
}

FVector UCharacterMovementComponent::ConstrainLocationToPlane(FVector Location) const
{
    // Unlike a direction, a location also depends on the plane's origin: with origin (0, 50, 0)
    // and normal (0, 1, 0), (10, 80, 5) moves to (10, 50, 5).
    if (bConstrainToPlane && !PlaneConstraintNormal.IsZero())
        Location = FVector::PointPlaneProject(Location, PlaneConstraintOrigin, PlaneConstraintNormal);
    return Location;
}

FVector UCharacterMovementComponent::ConstrainNormalToPlane(FVector Normal) const
{
    // Projection shortens a tilted normal, so it is brought back to unit length.
    if (bConstrainToPlane && !PlaneConstraintNormal.IsZero())
        Normal = FVector::VectorPlaneProject(Normal, PlaneConstraintNormal).GetSafeNormal();
    return Normal;
}

void UCharacterMovementComponent::SnapUpdatedComponentToPlane()
{
    // Sets the location directly, without a sweep, so obstacles on the way to the plane do not
    // stop it.
    if (USceneComponent* Updated = UpdatedComponent.Get(); Updated && bConstrainToPlane)
        Updated->SetWorldLocation(ConstrainLocationToPlane(Updated->GetComponentLocation()));
}

// ---- Modes and state ----------------------------------------------------------------------------

float UCharacterMovementComponent::GetMaxSpeed() const
{
    switch (MovementMode)
    {
    case MOVE_Walking:
    case MOVE_NavWalking:
    // Sideways speed in the air has the same limit as walking.
    case MOVE_Falling:
        return MaxWalkSpeed;
    case MOVE_Flying:
        return MaxFlySpeed;
    case MOVE_Custom:
        return MaxCustomMovementSpeed;
    default:
        return 0.0f;
    }
}

float UCharacterMovementComponent::GetMaxBrakingDeceleration() const
{
    switch (MovementMode)
    {
    case MOVE_Walking:
    case MOVE_NavWalking:
        return BrakingDecelerationWalking;
    case MOVE_Falling:
        return BrakingDecelerationFalling;
    case MOVE_Flying:
        return BrakingDecelerationFlying;
    // Custom modes end up here too and get no braking deceleration.
    default:
        return 0.0f;
    }
}

float UCharacterMovementComponent::GetGravityZ() const
{
    const UWorld* World = GetWorld();
    const AWorldSettings* Settings = World ? World->GetWorldSettings() : nullptr;
    // The scale applies to the fallback as well: a GravityScale of 2 without world settings gives
    // -1960.
    return (Settings ? Settings->GetGravityZ() : DefaultGravityZ) * GravityScale;
}

void UCharacterMovementComponent::SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode)
{
    // Dropping a custom mode that has no meaning here lets the comparison below recognise an
    // unchanged mode, whatever number was passed with it.
    if (NewMovementMode != MOVE_Custom)
        NewCustomMode = 0;
    if (MovementMode == NewMovementMode && CustomMovementMode == NewCustomMode)
        return;
    const EMovementMode PrevMode = MovementMode;
    const uint8 PrevCustomMode = CustomMovementMode;
    // Both fields change before the notification, so handlers that ask for the mode get the new
    // one and receive the old one as arguments.
    MovementMode = NewMovementMode;
    CustomMovementMode = NewCustomMode;
    OnMovementModeChanged(PrevMode, PrevCustomMode);
}

void UCharacterMovementComponent::OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode)
{
    if (IsMovingOnGround())
    {
        // Entering the ground: no vertical speed, and the floor is known from the first frame.
        Velocity.Z = 0.0;
        if (UpdatedComponent.Get())
        {
            FindFloor(GetLocation(), CurrentFloor);
            AdjustFloorHeight();
        }
    }
    else
    {
        // Off the ground, the old floor and base are forgotten, so a platform that was left behind
        // cannot carry the character.
        CurrentFloor.Clear();
        MovementBase = nullptr;
        if (MovementMode == MOVE_None)
            PendingLaunchVelocity = FVector::ZeroVector;
    }
    // The character is told last, when the velocity and floor already fit the new mode.
    if (ACharacter* Character = GetCharacterOwner())
        Character->OnMovementModeChanged(PreviousMovementMode, PreviousCustomMode);
}

void UCharacterMovementComponent::StopMovementImmediately()
{
    Velocity = FVector::ZeroVector;
    Acceleration = FVector::ZeroVector;
    // Pending pushes go as well; otherwise the next update would set the character moving again.
    PendingImpulseToApply = FVector::ZeroVector;
    PendingLaunchVelocity = FVector::ZeroVector;
}

void UCharacterMovementComponent::AddImpulse(FVector Impulse, bool bVelocityChange)
{
    if (Impulse.IsZero() || MovementMode == MOVE_None || Impulse.ContainsNaN())
        return;
    // Impulses add up until the next update. One of 5000 kg cm/s adds 50 cm/s, or 5000 cm/s when
    // given as a velocity change.
    PendingImpulseToApply += bVelocityChange ? Impulse : Impulse / double(CharacterMass);
}

void UCharacterMovementComponent::Launch(const FVector& LaunchVelocity)
{
    // A later launch replaces an earlier one still waiting. PerformMovement takes a zero vector
    // for no launch, so launching with zero cancels a pending one.
    if (MovementMode != MOVE_None && !LaunchVelocity.ContainsNaN())
        PendingLaunchVelocity = LaunchVelocity;
}

bool UCharacterMovementComponent::IsWalkable(const FHitResult& Hit) const
{
    if (!Hit.IsValidBlockingHit())
        return false;
    // The small lower bound keeps vertical walls unwalkable even when WalkableFloorZ is 0. With a
    // limit of 0.707, a 40 degree slope (Z 0.766) passes and a 50 degree one (Z 0.643) does not.
    return Hit.ImpactNormal.Z >= UE_KINDA_SMALL_NUMBER && Hit.ImpactNormal.Z >= double(WalkableFloorZ);
}

bool UCharacterMovementComponent::CanAttemptJump() const
{
    // In a horizontal plane the vertical speed of a jump would be projected away.
    if (bConstrainToPlane && std::fabs(PlaneConstraintNormal.Z) == 1.0)
        return false;
    return IsMovingOnGround() || IsFalling();
}

bool UCharacterMovementComponent::DoJump()
{
    if (!CanAttemptJump())
        return false;
    // A faster rise is kept. With a JumpZVelocity of 420, falling at -300 becomes 420, but rising
    // at 600 stays 600.
    Velocity.Z = FMath::Max(Velocity.Z, double(JumpZVelocity));
    SetMovementMode(MOVE_Falling);
    return true;
}

// ---- The update ---------------------------------------------------------------------------------

void UCharacterMovementComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    PerformMovement(DeltaTime);
}

FVector UCharacterMovementComponent::GetLocationAt(double WorldTime) const
{
    const USceneComponent* Updated = UpdatedComponent.Get();
    if (!Updated)
        return FVector::ZeroVector;
    const FVector Now = Updated->GetComponentLocation();
    // The recorded path counts only while the component is still where the last move left it;
    // after a teleport, or before any move, the present location is the answer.
    if (LastMoveWorldTime < 0.0 || LastMoveSeconds <= 0.0f || !Now.Equals(LastMoveEnd, 1e-3))
        return Now;
    // Looks ahead along the velocity by at most one frame. At X 10 with a speed of 100 and a last
    // frame of 0.1 s, 0.03 s later gives 13, and any time beyond 0.1 s gives 20.
    if (WorldTime >= LastMoveWorldTime)
        return Now + Velocity * FMath::Min(WorldTime - LastMoveWorldTime, double(LastMoveSeconds));
    // Blends back along the last move. For a move from X 0 to 10 lasting 0.1 s, a time 0.04 s
    // before its end gives a share of 0.6 and X 6; times before the move give its start.
    const double Share = 1.0 - (LastMoveWorldTime - WorldTime) / double(LastMoveSeconds);
    return Share <= 0.0 ? LastMoveStart : LastMoveStart + (Now - LastMoveStart) * Share;
}

void UCharacterMovementComponent::PerformMovement(float DeltaTime)
{
    USceneComponent* Updated = UpdatedComponent.Get();
    ACharacter* Character = GetCharacterOwner();
    // Returning this early leaves input, impulses and launches waiting for the next update.
    if (!Updated || DeltaTime < 1e-6f)
        return;
    LastMoveStart = Updated->GetComponentLocation();
    LastMoveWorldTime = GetWorld() ? GetWorld()->GetTimeSeconds() : -1.0;
    // The world's frame time rather than DeltaTime, which carries the owner's time dilation,
    // because GetLocationAt works in world time.
    LastMoveSeconds = GetWorld() ? GetWorld()->GetDeltaSeconds() : DeltaTime;
    // A velocity that is not a number would spread to the capsule's location, and from there into
    // each later update.
    if (Velocity.ContainsNaN())
    {
        UE_LOG(LogFramework, Warning, "%s: velocity was not a number; zeroed", GetName().c_str());
        Velocity = FVector::ZeroVector;
    }

    FVector InputVector = FVector::ZeroVector;
    if (Character)
    {
        InputVector = Character->ConsumeMovementInputVector();
        // A jump may switch to falling here, so the mode tests below must come after it.
        Character->CheckJumpInput(DeltaTime);
    }
    // Ground and air movement ignore the vertical part of the input.
    if (IsMovingOnGround() || IsFalling())
        InputVector.Z = 0.0;
    InputVector = ConstrainDirectionToPlane(InputVector);
    // Input longer than 1 is cut to 1, so a diagonal of (1, 1) is no faster than straight ahead,
    // while half input gives half the acceleration and a modifier of 0.5.
    Acceleration = InputVector.GetClampedToMaxSize(1.0) * double(MaxAcceleration);
    AnalogInputModifier = MaxAcceleration > 0.0f ? float(FMath::Clamp(Acceleration.Size() / double(MaxAcceleration), 0.0, 1.0)) : 0.0f;

    if (MovementMode == MOVE_None)
    {
        // Impulses stored before movement was switched off are dropped, so they cannot act when it
        // is switched on again.
        PendingImpulseToApply = FVector::ZeroVector;
        if (Character)
            Character->ClearJumpInput(DeltaTime);
        return;
    }

    // Impulses, then a launch, which replaces the velocity.
    if (!PendingImpulseToApply.IsZero())
    {
        // An upward push first takes the character off the ground; a sideways or downward one
        // leaves the mode as it is.
        if (IsMovingOnGround() && PendingImpulseToApply.Z > 0.0)
            SetMovementMode(MOVE_Falling);
        Velocity += PendingImpulseToApply;
        PendingImpulseToApply = FVector::ZeroVector;
    }
    if (!PendingLaunchVelocity.IsZero())
    {
        Velocity = PendingLaunchVelocity;
        PendingLaunchVelocity = FVector::ZeroVector;
        // A launch goes over to falling from flying and custom modes too.
        SetMovementMode(MOVE_Falling);
    }

    // The floor's own motion comes before the physics, which then starts from where the floor has
    // carried the capsule.
    FollowMovementBase();
    // Projected only now, so that the jump, impulse and launch added above are constrained as
    // well.
    Velocity = ConstrainDirectionToPlane(Velocity);
    StartNewPhysics(DeltaTime, 0);
    // The jump request is aged after the physics, so it still stands if the mode changes during
    // the move.
    if (Character)
        Character->ClearJumpInput(DeltaTime);
    PhysicsRotation(DeltaTime);
    UpdateMovementBase();
    // Taken after all movement, as GetLocationAt compares it with the present location to detect
    // outside changes.
    LastMoveEnd = Updated->GetComponentLocation();
}

UPrimitiveComponent* UCharacterMovementComponent::GetMovementBase() const
{
    return MovementBase.Get();
}

void UCharacterMovementComponent::FollowMovementBase()
{
    UPrimitiveComponent* Base = MovementBase.Get();
    USceneComponent* Updated = UpdatedComponent.Get();
    // Cleared in advance, so each early return leaves no base; UpdateMovementBase sets it again at
    // the end of the update if the character still stands on one.
    MovementBase = nullptr;
    if (!Base || !Updated || !IsMovingOnGround())
        return;
    const FTransform& Now = Base->GetComponentTransform();
    if (Now.Equals(MovementBaseTransform, 1e-6))
        return;
    const FVector Location = Updated->GetComponentLocation();
    // The location is taken into the base's old local space and out through its new transform, so
    // a turning base carries the character around its pivot. If the base went from X 0 to 5 with
    // the character at 2, the local 2 becomes 7 and the move is 5. The character's own rotation
    // stays.
    const FVector Carried = Now.TransformPosition(MovementBaseTransform.InverseTransformPosition(Location));
    // Not swept, so nothing blocks the carrying.
    MoveUpdatedComponent(Carried - Location, false, nullptr);
}

void UCharacterMovementComponent::UpdateMovementBase()
{
    MovementBase = nullptr;
    if (!IsMovingOnGround() || !CurrentFloor.IsWalkableFloor())
        return;
    UPrimitiveComponent* Base = CurrentFloor.HitResult.GetComponent();
    // A component that refuses to be stepped on can be stood on but does not carry the character.
    if (!Base || !Base->CanCharacterStepUp(GetCharacterOwner()))
        return;
    MovementBase = Base;
    // Next update's FollowMovementBase measures the base's motion against this transform.
    MovementBaseTransform = Base->GetComponentTransform();
}

void UCharacterMovementComponent::PhysicsRotation(float DeltaTime)
{
    if (!bOrientRotationToMovement || MovementMode == MOVE_None)
        return;
    USceneComponent* Updated = UpdatedComponent.Get();
    // Without input the character keeps facing the way it did.
    if (!Updated || Acceleration.SizeSquared() < UE_KINDA_SMALL_NUMBER)
        return;
    const FRotator Current = Updated->GetComponentRotation().GetNormalized();
    FRotator Desired = Acceleration.GetSafeNormal().Rotation();
    Desired.Pitch = 0.0;
    Desired.Roll = 0.0;
    // A negative rate turns at once, as 360 exceeds the largest possible difference of 180. A rate
    // of 540 at 1/60 s allows 9 degrees per update.
    const double MaxYaw = RotationRate.Yaw < 0.0 ? 360.0 : RotationRate.Yaw * double(DeltaTime);
    // Normalising picks the short way round: from 170 to -170 the raw difference of -340 becomes
    // 20.
    const double DeltaYaw = FRotator::NormalizeAxis(Desired.Yaw - Current.Yaw);
    const double Step = FMath::Clamp(DeltaYaw, -MaxYaw, MaxYaw);
    if (std::fabs(Step) > 1e-4)
        Updated->SetWorldRotation(FRotator(Current.Pitch, FRotator::NormalizeAxis(Current.Yaw + Step), Current.Roll));
}

// ---- Collision ----------------------------------------------------------------------------------

FVector UCharacterMovementComponent::GetLocation() const
{
    const USceneComponent* Updated = UpdatedComponent.Get();
    return Updated ? Updated->GetComponentLocation() : FVector::ZeroVector;
}

void UCharacterMovementComponent::GetCapsuleSize(float& OutRadius, float& OutHalfHeight) const
{
    if (const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(UpdatedComponent.Get()))
    {
        Capsule->GetScaledCapsuleSize(OutRadius, OutHalfHeight);
        return;
    }
    // A zero radius tells MoveUpdatedComponent that there is no capsule to sweep, and it then
    // moves without collision.
    OutRadius = 0.0f;
    OutHalfHeight = 0.0f;
}

bool UCharacterMovementComponent::SweepCapsule(FHitResult& OutHit, const FVector& Start, const FVector& End,
                                               const FCollisionShape& Shape) const
{
    // Filled in first, so a query without a world still returns a hit with valid trace ends.
    OutHit = FHitResult(Start, End);
    if (QueryOverride.Sweep)
        return QueryOverride.Sweep(OutHit, Start, End, Shape);
    const UWorld* World = GetWorld();
    if (!World)
        return false;
    static const FName Tag("CharacterMovement");   // made once: a name lookup per sweep adds up
    // The owner is ignored; otherwise the sweep would start inside the character's own capsule.
    FCollisionQueryParams Params(Tag, false, GetOwner());
    ECollisionChannel Channel = ECC_Pawn;
    FCollisionResponseParams Responses;
    // The moving component's own channel and responses decide what blocks it; the pawn channel is
    // only the fallback.
    if (const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(UpdatedComponent.Get()))
    {
        Channel = Primitive->GetCollisionObjectType();
        Responses = FCollisionResponseParams(Primitive->GetCollisionResponseToChannels());
    }
    return World->SweepSingleByChannel(OutHit, Start, End, FQuat::Identity, Channel, Shape, Params, Responses);
}

bool UCharacterMovementComponent::LineTrace(FHitResult& OutHit, const FVector& Start, const FVector& End) const
{
    OutHit = FHitResult(Start, End);
    if (QueryOverride.LineTrace)
        return QueryOverride.LineTrace(OutHit, Start, End);
    // With only the sweep overridden, lines go to it with a default shape, so floor checks do not
    // mix the override with the real world.
    if (QueryOverride.Sweep)
        return QueryOverride.Sweep(OutHit, Start, End, FCollisionShape());
    const UWorld* World = GetWorld();
    if (!World)
        return false;
    static const FName Tag("CharacterMovementFloor");
    FCollisionQueryParams Params(Tag, false, GetOwner());
    ECollisionChannel Channel = ECC_Pawn;
    FCollisionResponseParams Responses;
    if (const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(UpdatedComponent.Get()))
    {
        Channel = Primitive->GetCollisionObjectType();
        Responses = FCollisionResponseParams(Primitive->GetCollisionResponseToChannels());
    }
    return World->LineTraceSingleByChannel(OutHit, Start, End, Channel, Params, Responses);
}

// True does not mean the full distance was covered: a move stopped by a contact also returns true,
// and the caller learns of it from OutHit. False means there is nothing to move or the sweep began
// inside something.
bool UCharacterMovementComponent::MoveUpdatedComponent(const FVector& InDelta, bool bSweep, FHitResult* OutHit)
{
    USceneComponent* Updated = UpdatedComponent.Get();
    if (OutHit)
        *OutHit = FHitResult();
    if (!Updated)
        return false;
    const FVector Delta = ConstrainDirectionToPlane(InDelta);
    const FVector Start = Updated->GetComponentLocation();
    if (Delta.IsNearlyZero(1e-6))
    {
        if (OutHit)
            *OutHit = FHitResult(Start, Start);
        return true;
    }
    FVector End = Start + Delta;
    FHitResult Hit(Start, End);
    float Radius = 0.0f, HalfHeight = 0.0f;
    GetCapsuleSize(Radius, HalfHeight);
    if (bSweep && Radius > 0.0f && SweepCapsule(Hit, Start, End, FCollisionShape::MakeCapsule(Radius, HalfHeight)))
    {
        // Nothing has moved at this point; the caller has to push the capsule out before trying
        // again.
        if (Hit.bStartPenetrating)
        {
            if (OutHit)
                *OutHit = Hit;
            return false;
        }
        // Stop a hair short of the contact so the next sweep starts outside the surface.
        const double Length = Delta.Size();
        // A 10 cm move with a hit at time 0.5 travels 4.99 cm. A contact closer than 0.01 cm gives
        // no travel rather than a step backwards.
        const double Travel = FMath::Max(0.0, double(Hit.Time) * Length - 0.01);
        End = Start + Delta * (Length > 0.0 ? Travel / Length : 0.0);
        Hit.Location = End;
    }
    else
    {
        // Whatever the failed sweep wrote is discarded, and a time of 1 reports the whole path as
        // covered.
        Hit = FHitResult(Start, End);
        Hit.Time = 1.0f;
    }
    Updated->SetWorldLocation(End);
    if (OutHit)
        *OutHit = Hit;
    return true;
}

bool UCharacterMovementComponent::ResolvePenetration(const FVector& Adjustment, const FHitResult& Hit)
{
    (void)Hit;
    USceneComponent* Updated = UpdatedComponent.Get();
    if (!Updated || Adjustment.IsNearlyZero())
        return false;
    // The contact's separation direction and depth move the capsule out directly.
    Updated->SetWorldLocation(Updated->GetComponentLocation() + ConstrainDirectionToPlane(Adjustment));
    bJustTeleported = true;
    return true;
}

bool UCharacterMovementComponent::SafeMoveUpdatedComponent(const FVector& Delta, FHitResult& OutHit)
{
    bool bMoved = MoveUpdatedComponent(Delta, true, &OutHit);
    if (OutHit.bStartPenetrating)
    {
        // A depth of 2 gives a push of 2.125 along the normal, the extra 0.125 being clearance. An
        // unreported depth counts as 0.125 and gives 0.25.
        const double Depth = OutHit.PenetrationDepth > 0.0f ? double(OutHit.PenetrationDepth) : 0.125;
        const FVector Adjustment = OutHit.Normal.GetSafeNormal() * (Depth + 0.125);
        // The full move is tried once more from the new place. If the capsule is still inside
        // something, the result is false and OutHit still says so.
        if (ResolvePenetration(Adjustment, OutHit))
            bMoved = MoveUpdatedComponent(Delta, true, &OutHit);
    }
    return bMoved;
}
