#pragma once
// UCharacterMovementComponent: moves its character's capsule by collision sweeps, from the
// pawn's movement input, its velocity and gravity. It ticks after its character's actor tick
// (both pre-physics), so what the character's Tick sets (velocity, input, mode) is applied in the
// same frame.
//
// Each tick: the pending movement input becomes an acceleration (MaxAcceleration times the input
// clamped to length 1); a pending jump, impulse or launch is applied; then the mode's physics
// runs in sub-steps of at most MaxSimulationTimeStep:
//   Walking  the velocity update (CalcVelocity: acceleration, friction, braking to a stop, speed
//            capped at MaxWalkSpeed), then the move by the update's mean velocity (so distances
//            do not depend on the frame rate) along the floor: up ramps, stepping up onto
//            ledges no higher than MaxStepHeight whose component allows it, sliding along walls;
//            then the floor is found again (keeping the capsule 1.9..2.4 cm above it, following
//            it down steps); with no walkable floor the character starts falling.
//   Falling  the lateral velocity update with AirControl, gravity (world gravity Z times
//            GravityScale), the move with midpoint integration, sliding along what it hits (air
//            control never pushes it up a face it did not land on, such as a ledge's edge, so it
//            slides down and off; two faces that close in are slid along their crease), and
//            landing (Walking) on a walkable floor, which calls ACharacter::Landed.
//   Flying   the velocity update without gravity, sliding along what it hits.
//   None     nothing moves.
// With all accelerations, frictions and gravity at zero the velocity is applied unchanged, with
// collision and sliding. With the plane constraint on, velocity, acceleration and moves are kept
// in the plane (the capsule stays at its distance from the plane's origin).
//
// Collision: sweeps of the character's capsule on its object type (Pawn) with its responses,
// ignoring the character. SetCollisionQueries replaces the world (tests).
//
// Movement base: the component a walking character stands on, when that component lets it stand
// there (CanCharacterStepUp). When the base has moved or turned since the last update, the
// character is first carried rigidly with it (a teleport of its location; its rotation is kept),
// so it rides a moving prop instead of being left behind.
//
// Units: cm, cm/s, cm/s², seconds; a floor is walkable when its normal's Z is at least
// WalkableFloorZ (from WalkableFloorAngle in degrees).

#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Framework/ActorComponent.h"
#include "Object/Enum.h"
#include "Object/WeakObjectPtr.h"
#include "Physics/CollisionShape.h"
#include "Physics/HitResult.h"

#include <functional>

class ACharacter;
class UPrimitiveComponent;
class USceneComponent;

// Values keep their engine numbers (read by tests as numbers).
enum EMovementMode : uint8
{
    MOVE_None = 0,
    MOVE_Walking = 1,
    MOVE_NavWalking = 2,
    MOVE_Falling = 3,
    MOVE_Swimming = 4,
    MOVE_Flying = 5,
    MOVE_Custom = 6,
    MOVE_MAX = 7,
};
MORVEK_ENUM(EMovementMode, MOVE_None, MOVE_Walking, MOVE_NavWalking, MOVE_Falling, MOVE_Swimming, MOVE_Flying, MOVE_Custom, MOVE_MAX)

// The floor under the capsule, as last found.
struct FFindFloorResult
{
    bool bBlockingHit = false;     // something is below within reach
    bool bWalkableFloor = false;   // and it can be stood on
    bool bLineTrace = false;       // found by the line from the capsule's centre, not the sweep
    float FloorDist = 0.0f;        // cm from the capsule's bottom down to the floor (sweep)
    float LineDist = 0.0f;         // cm, the same for the line trace
    FHitResult HitResult;

    [[nodiscard]] bool IsWalkableFloor() const { return bBlockingHit && bWalkableFloor; }
    [[nodiscard]] float GetDistanceToFloor() const { return bLineTrace ? LineDist : FloorDist; }
    void Clear() { *this = FFindFloorResult(); }
    void SetFromSweep(const FHitResult& InHit, float InSweepFloorDist, bool bIsWalkableFloor);
    void SetFromLineTrace(const FHitResult& InHit, float InSweepFloorDist, float InLineDist, bool bIsWalkableFloor);
};

// What the movement asks of the world. Sweep: the upright Shape from Start to End, true on a
// blocking hit (OutHit filled). LineTrace: true on a blocking hit.
struct FCharacterMovementQueries
{
    std::function<bool(FHitResult& OutHit, const FVector& Start, const FVector& End, const FCollisionShape& Shape)> Sweep;
    std::function<bool(FHitResult& OutHit, const FVector& Start, const FVector& End)> LineTrace;
};

class UCharacterMovementComponent : public UActorComponent
{
    MORVEK_CLASS(UCharacterMovementComponent, UActorComponent)
public:
    UCharacterMovementComponent();

    // ---- Settings ----
    float MaxWalkSpeed = 600.0f;
    float MaxFlySpeed = 600.0f;
    float MaxCustomMovementSpeed = 600.0f;
    float MaxAcceleration = 2048.0f;
    float BrakingDecelerationWalking = 2048.0f;
    float BrakingDecelerationFalling = 0.0f;
    float BrakingDecelerationFlying = 0.0f;
    float GroundFriction = 8.0f;
    // Used in place of the mode's friction while braking when bUseSeparateBrakingFriction.
    float BrakingFriction = 0.0f;
    bool bUseSeparateBrakingFriction = false;
    // Multiplies the friction used while braking.
    float BrakingFrictionFactor = 2.0f;
    // Seconds per braking sub-step (kept within 1/75 .. 1/20).
    float BrakingSubStepTime = 1.0f / 33.0f;
    // Lateral friction while falling.
    float FallingLateralFriction = 0.0f;
    // Share of MaxAcceleration available for lateral control in the air (0..1, above 1 allowed).
    float AirControl = 0.05f;
    // Air control is multiplied by this while the lateral speed is below the threshold (cm/s).
    float AirControlBoostMultiplier = 2.0f;
    float AirControlBoostVelocityThreshold = 25.0f;
    float GravityScale = 1.0f;
    float JumpZVelocity = 420.0f;
    float MaxStepHeight = 45.0f;
    // Falling speed limit, cm/s.
    float TerminalVelocity = 4000.0f;
    float MaxSimulationTimeStep = 0.05f;
    int32 MaxSimulationIterations = 8;
    // Turn the character toward its acceleration at RotationRate (degrees per second per axis).
    bool bOrientRotationToMovement = false;
    FRotator RotationRate = FRotator(0.0, 360.0, 0.0);
    // Walking off ledges (else the character stops at them).
    bool bCanWalkOffLedges = true;
    // Ramps: keep the horizontal speed (not the speed along the ramp).
    bool bMaintainHorizontalGroundVelocity = true;

    [[nodiscard]] float GetWalkableFloorAngle() const { return WalkableFloorAngle; }
    [[nodiscard]] float GetWalkableFloorZ() const { return WalkableFloorZ; }
    void SetWalkableFloorAngle(float InWalkableFloorAngle);
    void SetWalkableFloorZ(float InWalkableFloorZ);

    // ---- Plane constraint ----
    bool bConstrainToPlane = false;
    void SetPlaneConstraintEnabled(bool bEnabled) { bConstrainToPlane = bEnabled; }
    // Normalized; a zero normal switches nothing but makes the constraint do nothing.
    void SetPlaneConstraintNormal(FVector PlaneNormal);
    void SetPlaneConstraintOrigin(FVector PlaneOrigin) { PlaneConstraintOrigin = PlaneOrigin; }
    [[nodiscard]] const FVector& GetPlaneConstraintNormal() const { return PlaneConstraintNormal; }
    [[nodiscard]] const FVector& GetPlaneConstraintOrigin() const { return PlaneConstraintOrigin; }
    [[nodiscard]] FVector ConstrainDirectionToPlane(FVector Direction) const;
    [[nodiscard]] FVector ConstrainLocationToPlane(FVector Location) const;
    [[nodiscard]] FVector ConstrainNormalToPlane(FVector Normal) const;
    // Moves the capsule onto the plane (through its origin).
    void SnapUpdatedComponentToPlane();

    // ---- State ----
    FVector Velocity = FVector::ZeroVector;
    EMovementMode MovementMode = MOVE_Walking;
    uint8 CustomMovementMode = 0;
    FFindFloorResult CurrentFloor;

    [[nodiscard]] FVector GetCurrentAcceleration() const { return Acceleration; }
    [[nodiscard]] float GetMaxAcceleration() const { return MaxAcceleration; }
    [[nodiscard]] virtual float GetMaxSpeed() const;
    [[nodiscard]] float GetMaxBrakingDeceleration() const;
    // World gravity Z times GravityScale (negative: down).
    [[nodiscard]] float GetGravityZ() const;
    [[nodiscard]] FVector GetGravityDirection() const { return FVector(0.0, 0.0, -1.0); }

    void SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode = 0);
    // Walking or NavWalking.
    [[nodiscard]] bool IsMovingOnGround() const { return MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking; }
    [[nodiscard]] bool IsFalling() const { return MovementMode == MOVE_Falling; }
    [[nodiscard]] bool IsFlying() const { return MovementMode == MOVE_Flying; }
    [[nodiscard]] bool IsWalking() const { return IsMovingOnGround(); }
    // Mode None: nothing moves until the mode is set again.
    void DisableMovement() { SetMovementMode(MOVE_None); }
    // Zero velocity and nothing pending.
    void StopMovementImmediately();
    // Velocity change applied at the next tick (bVelocityChange), or Impulse / mass (mass 100 kg).
    void AddImpulse(FVector Impulse, bool bVelocityChange = false);
    // Replaces the velocity at the next tick and switches to falling.
    void Launch(const FVector& LaunchVelocity);
    [[nodiscard]] const FVector& GetPendingLaunchVelocity() const { return PendingLaunchVelocity; }
    [[nodiscard]] bool IsWalkable(const FHitResult& Hit) const;
    // Jumping is possible at all (walking or falling, and not in a plane whose normal is vertical).
    [[nodiscard]] bool CanAttemptJump() const;
    // Sets the jump's vertical speed and falls; false when a jump cannot start.
    virtual bool DoJump();

    // ---- Collision ----
    void SetCollisionQueries(FCharacterMovementQueries InQueries) { QueryOverride = std::move(InQueries); }
    [[nodiscard]] ACharacter* GetCharacterOwner() const;
    [[nodiscard]] USceneComponent* GetUpdatedComponent() const;
    void SetUpdatedComponent(USceneComponent* NewUpdatedComponent);
    // Finds the floor under a capsule at CapsuleLocation (see FFindFloorResult).
    void FindFloor(const FVector& CapsuleLocation, FFindFloorResult& OutFloorResult, const FHitResult* DownwardSweepResult = nullptr) const;

    // The component the character stood on as a base after the last update, or null.
    [[nodiscard]] UPrimitiveComponent* GetMovementBase() const;

    // Runs one movement update now (what TickComponent does).
    void PerformMovement(float DeltaTime);
    // Where the updated component stood at WorldTime (s), on a straight line through the last
    // update: its start at the update's world time minus its step, its end at that time. Before
    // the start, the start; after the end (asked before this frame's update ran), ahead along the
    // velocity, at most one step; without an update, or when it was moved since the update (a
    // teleport), where it stands now.
    [[nodiscard]] FVector GetLocationAt(double WorldTime) const;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    void BeginPlay() override;

protected:
    void OnRegister() override;
    virtual void OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode);

    // ---- Physics by mode (CharacterMovementComponentPhysics.cpp) ----
    void StartNewPhysics(float DeltaTime, int32 Iterations);
    void PhysWalking(float DeltaTime, int32 Iterations);
    void PhysFalling(float DeltaTime, int32 Iterations);
    void PhysFlying(float DeltaTime, int32 Iterations);
    // Both update Velocity over DeltaTime; OutMeanVelocity (when given) receives the mean velocity
    // over that time, the velocity changing at a constant rate between its updates and holding once
    // it stops or reaches the speed limit, so a move of OutMeanVelocity x DeltaTime covers the same
    // distance at any step length.
    void CalcVelocity(float DeltaTime, float Friction, float BrakingDeceleration, FVector* OutMeanVelocity = nullptr);
    void ApplyVelocityBraking(float DeltaTime, float Friction, float BrakingDeceleration, FVector* OutMeanVelocity = nullptr);
    [[nodiscard]] float GetSimulationTimeStep(float RemainingTime, int32 Iterations) const;
    [[nodiscard]] FVector GetFallingLateralAcceleration(float DeltaTime) const;
    void MoveAlongFloor(const FVector& InVelocity, float DeltaSeconds, FFindFloorResult* OutStepDownFloor);
    [[nodiscard]] FVector ComputeGroundMovementDelta(const FVector& Delta, const FHitResult& RampHit, bool bHitFromLineTrace) const;
    bool StepUp(const FVector& Delta, const FHitResult& InHit, FFindFloorResult* OutStepDownFloor);
    // A hit on an edge: takes the normal of the surface just past the edge when that is walkable.
    void RefineEdgeNormal(FHitResult& Hit) const;
    [[nodiscard]] bool CanStepUp(const FHitResult& Hit) const;
    float SlideAlongSurface(const FVector& Delta, float Time, const FVector& InNormal, FHitResult& Hit);
    [[nodiscard]] FVector ComputeSlideVector(const FVector& Delta, float Time, const FVector& Normal, const FHitResult& Hit) const;
    // Falling against an upward face it did not land on (an edge, a steep slope): Delta without
    // AirPush's horizontal part into the face (air control never lifts it along the face), and
    // without any horizontal push into it when what is left does not rise yet would slide up the
    // face. Delta as it is when not falling or against a wall or an overhang.
    [[nodiscard]] FVector AirMoveAgainst(const FVector& Delta, const FVector& AirPush, const FVector& Normal) const;
    // Delta x Time along the crease of two faces; falling, never up it further than Delta rises.
    [[nodiscard]] FVector SlideAlongCrease(const FVector& Delta, float Time, const FVector& NormalA, const FVector& NormalB) const;
    // Delta, slid along the first face and then blocked by Hit, slid along the second; where the two
    // close in, along their crease, from WholeMove (what was left of the move at the first face)
    // when given, else from Delta.
    void TwoWallAdjust(FVector& Delta, const FHitResult& Hit, const FVector& OldHitNormal, const FVector* WholeMove = nullptr) const;
    void AdjustFloorHeight();
    [[nodiscard]] bool IsValidLandingSpot(const FVector& CapsuleLocation, const FHitResult& Hit) const;
    void ProcessLanded(const FHitResult& Hit, float RemainingTime, int32 Iterations);
    void StartFalling(int32 Iterations, float RemainingTime, float TimeTick, const FVector& Delta, const FVector& SubLocation);
    void ComputeFloorDist(const FVector& CapsuleLocation, float LineDistance, float SweepDistance, FFindFloorResult& OutFloorResult,
                          float SweepRadius, const FHitResult* DownwardSweepResult) const;
    void PhysicsRotation(float DeltaTime);
    // Carries the character with its base's move since the last update; then forgets the base.
    void FollowMovementBase();
    // Remembers the walkable floor's component (when it allows a base) and where it is now.
    void UpdateMovementBase();

    // ---- Moving the capsule ----
    // Sweeps the capsule by Delta (a teleport without bSweep) and leaves it where it stopped.
    // True unless the move was blocked at its start.
    bool MoveUpdatedComponent(const FVector& Delta, bool bSweep, FHitResult* OutHit);
    // MoveUpdatedComponent that first pushes the capsule out of anything it starts inside.
    bool SafeMoveUpdatedComponent(const FVector& Delta, FHitResult& OutHit);
    bool ResolvePenetration(const FVector& Adjustment, const FHitResult& Hit);
    bool SweepCapsule(FHitResult& OutHit, const FVector& Start, const FVector& End, const FCollisionShape& Shape) const;
    bool LineTrace(FHitResult& OutHit, const FVector& Start, const FVector& End) const;
    void GetCapsuleSize(float& OutRadius, float& OutHalfHeight) const;
    [[nodiscard]] FVector GetLocation() const;

private:
    // The last update: where it started and ended, its world time and its world step (s).
    FVector LastMoveStart = FVector::ZeroVector;
    FVector LastMoveEnd = FVector::ZeroVector;
    double LastMoveWorldTime = -1.0;
    float LastMoveSeconds = 0.0f;

    float WalkableFloorAngle = 44.765f;
    float WalkableFloorZ = 0.71f;
    FVector PlaneConstraintNormal = FVector::ZeroVector;
    FVector PlaneConstraintOrigin = FVector::ZeroVector;

    FVector Acceleration = FVector::ZeroVector;
    float AnalogInputModifier = 0.0f;
    FVector PendingImpulseToApply = FVector::ZeroVector;
    FVector PendingLaunchVelocity = FVector::ZeroVector;
    bool bJustTeleported = false;
    FCharacterMovementQueries QueryOverride;
    TObjectPtr<USceneComponent> UpdatedComponent;
    TWeakObjectPtr<UPrimitiveComponent> MovementBase;
    FTransform MovementBaseTransform;
};
