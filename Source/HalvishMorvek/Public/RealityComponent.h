#pragma once
// URealityComponent: the player's 2D/3D state. A shift (the cut) from one mode to the other takes
// CutDurationSeconds, during which RealityBlend runs linearly from the old mode to the new one
// (0 = side view, 1 = 3D), the player is pulled onto the side lane when going to the side view,
// and input is blocked; the player stays invulnerable for PostCutGraceSeconds after it ends, and a
// new shift is refused for CutCooldownSeconds. Mode keeps the old value until a shift finishes.
//
// The owner must implement IMorvekCombatOwner (the player character); with any other owner shifts
// are refused and nothing moves. Ticks in the post-physics group, after the character has moved.
// World times are the world's seconds as floats (0 without a world). Game thread only.

#include "CoreMinimal.h"
#include "Framework/ActorComponent.h"
#include "RealityMode.h"

class IMorvekCombatOwner;

DECLARE_MULTICAST_DELEGATE_ThreeParams(FRealityShiftStartedEvent, ERealityMode /*From*/, ERealityMode /*To*/, int32 /*ShiftCount*/);
DECLARE_MULTICAST_DELEGATE_TwoParams(FRealityShiftFinishedEvent, ERealityMode /*Mode*/, int32 /*ShiftCount*/);

class URealityComponent : public UActorComponent
{
    MORVEK_CLASS(URealityComponent, UActorComponent)
public:
    URealityComponent();

    // ---- Reflected ----
    float CutDurationSeconds = 0.9f;   // <= 0: a shift finishes in its first tick
    float PostCutGraceSeconds = 0.35f;
    float CutCooldownSeconds = 0.4f;   // after the last shift ended
    float EntryPitchDegrees = 9.0f;    // control pitch when a shift into 3D starts

    // ---- Events ----
    FRealityShiftStartedEvent OnShiftStarted;
    // Once per started shift: when it finishes, or when SetModeImmediate cuts it short.
    FRealityShiftFinishedEvent OnShiftFinished;

    // ---- State ----
    ERealityMode Mode = ERealityMode::Side2D;
    ERealityMode FromMode = ERealityMode::Side2D;
    ERealityMode ToMode = ERealityMode::Side2D;
    bool bShifting = false;
    float ShiftSeconds = 0.0f;
    float RealityBlend = 0.0f;         // linear, 0 side view .. 1 3D
    float LastShiftEndTime = -1000.0f;
    int32 ShiftCount = 0;
    // The side lane: the plane the side view shows, set once by the arena; a player inside the
    // capture region (a circle of SideLaneRadius around the anchor, as tall as wide) is held on it.
    bool bHasSideLane = false;
    float SideLaneY = 0.0f;
    FVector SideLaneAnchor = FVector::ZeroVector;
    float SideLaneRadius = 0.0f;

    // Starts a shift to Target; false (nothing changes) when the owner is not the player, without a
    // world, during a shift, for the current mode, or inside the cooldown.
    bool RequestShift(ERealityMode Target);
    bool ToggleMode();
    // Jumps to a mode without a shift and without a following grace; a running shift ends here.
    void SetModeImmediate(ERealityMode NewMode);
    // Smoothstep of RealityBlend: 0 in the side view, 1 in 3D.
    [[nodiscard]] float GetShiftBlend() const;
    // Shifting, or less than PostCutGraceSeconds since the last shift ended.
    [[nodiscard]] bool IsInCutGrace() const;
    // Moves the player the share Alpha (0..1, 1 = all the way) of its offset toward the lane.
    void SnapToLane(float Alpha);
    // The share of the remaining lane offset this frame closes during a shift into the side view; 1 otherwise.
    [[nodiscard]] float GetSnapBlend(float DeltaSeconds) const;
    // LaneY = SideLaneY always; true when a lane is set and the player is captured by it.
    bool GetLaneAnchor(float& LaneY) const;

    void BeginPlay() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
    void FinishShift();
    [[nodiscard]] float GetWorldTime() const;
    [[nodiscard]] IMorvekCombatOwner* GetOwnerPlayer() const;
    [[nodiscard]] bool IsCaptured() const;
    // Of a smoothstep from t0 to t1, the share of what was still left at t0.
    [[nodiscard]] static float LanePullShare(float T0, float T1);
};
