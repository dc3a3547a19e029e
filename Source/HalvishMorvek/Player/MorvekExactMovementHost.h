#pragma once
// What the exact movement model (FMorvekExactMovement) reads and asks of the player it moves: the
// profile's numbers, the player's input and state, the character movement that carries out the
// move, the collision probes, and the movement facts it keeps current on the player. The movement
// profile component implements it for the player character; tests implement it on a flat world.
// Lengths in cm, speeds in cm/s, times in seconds; 2D vectors are horizontal (X, Y).

#include "CoreMinimal.h"
#include "Player/CombatComponent.h"

// A wall found by a probe: a blocking, near-vertical surface the direction pushes into, not a
// pawn and not sword-hittable. Normal is its unit horizontal normal.
struct FMorvekWallProbe
{
    bool bHit = false;
    FVector2D Normal = FVector2D(0.0, 0.0);
    bool bNoWallKick = false;   // the actor or component carries the tag "NoWallKick"
};

class IMorvekExactMovementHost
{
public:
    virtual ~IMorvekExactMovementHost() = default;

    // ---- Profile ----
    // The selected profile's value for Key (letter case ignored), else Default.
    [[nodiscard]] virtual float GetValue(const FString& Key, float Default) const = 0;

    // ---- Player ----
    [[nodiscard]] virtual bool Is3D() const = 0;
    [[nodiscard]] virtual FVector2D GetMoveInput() const = 0;
    // The control rotation's yaw in degrees; false without a controller.
    [[nodiscard]] virtual bool GetControlYaw(double& OutYaw) const = 0;
    // The root component's forward vector.
    [[nodiscard]] virtual FVector GetForwardVector() const = 0;
    [[nodiscard]] virtual float GetFacing() const = 0;
    virtual void SetFacing(float NewFacing) = 0;
    // Input blocked (shifting, dead, held) or frozen.
    [[nodiscard]] virtual bool IsBusy() const = 0;
    [[nodiscard]] virtual ESwordState GetSwordState() const = 0;
    // The guard is held, or the last parry press is younger than the perfect-parry window.
    [[nodiscard]] virtual bool IsGuarding() const = 0;
    [[nodiscard]] virtual bool IsSuperRunning() const = 0;
    virtual void CancelAttack() = 0;
    // The player's own time dilation (below 0.5 during the sword's hit-stop).
    [[nodiscard]] virtual float GetTimeDilation() const = 0;

    // ---- Character movement ----
    // Movement mode is not None.
    [[nodiscard]] virtual bool IsMovementEnabled() const = 0;
    [[nodiscard]] virtual bool IsMovingOnGround() const = 0;
    [[nodiscard]] virtual bool IsFalling() const = 0;
    virtual void SetFalling() = 0;
    virtual void SetWalking() = 0;
    [[nodiscard]] virtual FVector GetMovementVelocity() const = 0;
    virtual void SetMovementVelocity(const FVector& Velocity) = 0;
    // Gravity scale, ground friction and walking braking to 0.
    virtual void ClearMovementForces() = 0;
    [[nodiscard]] virtual FVector GetLocation() const = 0;

    // ---- Probes (from the actor's location, the player ignored) ----
    [[nodiscard]] virtual FMorvekWallProbe ProbeWall(const FVector2D& Direction, float Distance) const = 0;
    // A blocking ceiling (impact normal Z below -0.5) within 3 cm above.
    [[nodiscard]] virtual bool ProbeCeiling() const = 0;
    // A floor (blocking, not started inside, impact normal Z above 0.7) between From and To;
    // OutTime 0..1 along the way.
    [[nodiscard]] virtual bool ProbeFloor(const FVector& From, const FVector& To, float& OutTime) const = 0;

    // ---- Facts kept on the player ----
    // LastDashTime = the world's time.
    virtual void NoteDashStarted() = 0;
    // WallJumpCount + 1, WallNormal = (Normal, 0), LastWallTime = -1000, the wall-jump cue.
    virtual void NoteWallJump(const FVector2D& Normal) = 0;
    // bDashing, DashElapsed, DashDirection (when bSetDashDirection), bWallSliding, WallNormal and
    // LastWallTime while sliding, the slide cue when the slide began, bJumpedSinceGrounded cleared
    // on the ground.
    struct FFacts
    {
        bool bDashing = false;
        // Started at its press, its first step still to come (a frame without a step, a hit-stop).
        bool bDashStarting = false;
        float DashElapsed = 0.0f;
        bool bSetDashDirection = false;
        FVector DashDirection = FVector(1.0, 0.0, 0.0);
        bool bWallSliding = false;
        FVector WallNormal = FVector::ZeroVector;
        bool bSlideBegan = false;
        bool bOnGround = false;
    };
    virtual void MirrorFacts(const FFacts& Facts) = 0;
    // bDashing and, when bWallSliding too, bWallSliding cleared; the dash's evade ends at the
    // world's time, or where the movement stopped if it is stopped.
    virtual void ClearDashFacts(bool bWallSliding) = 0;
    // A running dash (or one started at its press) was cut short SecondsAfterNow after the world's
    // time (0 for a cut between steps, more for a step of this frame): its evade ends there.
    virtual void NoteDashCut(double SecondsAfterNow) = 0;
};
