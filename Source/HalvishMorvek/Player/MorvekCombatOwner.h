#pragma once
// What the player's combat, health and reality components need of the character that owns them.
// The player character implements it; a component whose owner does not is not on the player and
// does nothing. Kept to what the components read and ask, so they can be driven without the
// character's movement (tests use a small owner of their own).

#include "CoreMinimal.h"
#include "Player/RealityMode.h"

class IMorvekCombatOwner
{
public:
    virtual ~IMorvekCombatOwner() = default;

    // ---- State, read every time it is needed ----
    [[nodiscard]] virtual bool IsDead() const = 0;
    // A shift or its post-cut grace, or the super move's raise or strike.
    [[nodiscard]] virtual bool IsInvulnerable() const = 0;
    // Dashing while clause II is in force, judged for a blow that made contact at WorldSeconds (the
    // world's game time, s, at most a frame before now): the dash's window is read at that instant.
    [[nodiscard]] virtual bool IsDashEvadingAt(double WorldSeconds) const = 0;
    // A shift in progress, dead, or held by a cinematic.
    [[nodiscard]] virtual bool IsInputBlocked() const = 0;
    [[nodiscard]] virtual ERealityMode GetRealityMode() const = 0;
    // The view direction with its pitch in 3D; (±1, 0, 0) in the side view.
    [[nodiscard]] virtual FVector GetFacingVector() const = 0;
    // +1 facing +X, -1 facing -X (the side view's facing).
    [[nodiscard]] virtual float GetFacing() const = 0;
    // Movement input, Y below -0.5 = holding down.
    [[nodiscard]] virtual FVector2D GetMoveInput() const = 0;
    [[nodiscard]] virtual bool IsMovingOnGround() const = 0;
    // cm/s.
    [[nodiscard]] virtual FVector GetVelocity() const = 0;
    // The capsule's half height times the actor's scale, cm.
    [[nodiscard]] virtual float GetScaledCapsuleHalfHeight() const = 0;
    // The controller's rotation; false without a controller.
    [[nodiscard]] virtual bool GetControlRotation(FRotator& OutRotation) const = 0;

    // ---- Requests ----
    virtual void SetFacing(float NewFacing) = 0;
    virtual void SetControlRotation(const FRotator& NewRotation) = 0;
    // A pogo bounce: X and Y are the horizontal velocity to keep, Z the upward speed (cm/s). The
    // character either switches to falling with this velocity or hands it to the exact model.
    virtual void LaunchPogo(const FVector& Velocity) = 0;
    // Push-back of the movement profile after a dream-level strike or defence (cm/s, s).
    virtual void StartRecoil(float Speed, float Seconds) = 0;
    // Plane constraint and controller yaw for a finished mode change.
    virtual void ApplyViewMode(ERealityMode Mode) = 0;
    // The super move's gauge: one sword strike, one perfect parry.
    virtual void AddSuperHitCharge() {}
    virtual void AddSuperParryCharge() {}
};

MORVEK_INTERFACE(UMorvekCombatOwner, IMorvekCombatOwner)
