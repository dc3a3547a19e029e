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
#include "Player/RealityMode.h"

#include <functional>

class IMorvekCombatOwner;

DECLARE_MULTICAST_DELEGATE_ThreeParams(FRealityShiftStartedEvent, ERealityMode /*From*/, ERealityMode /*To*/, int32 /*ShiftCount*/);
DECLARE_MULTICAST_DELEGATE_TwoParams(FRealityShiftFinishedEvent, ERealityMode /*Mode*/, int32 /*ShiftCount*/);
// Lets a director adjust the final view: location (cm), rotation, horizontal field of view (degrees).
DECLARE_DELEGATE_ThreeParams(FRealityViewOverride, FVector& /*Location*/, FRotator& /*Rotation*/, float& /*FOV*/);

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

    // ---- View (RealityComponentView.cpp): the player's camera, placed every frame ----
    // The side view looks across the play plane from far away with a narrow lens, frames a nearby
    // focus target, fits its width to whole screen pixels per sprite art pixel and snaps to 4 cm
    // art pixels once settled; the 3D view is first person at the eyes or third person over the
    // shoulder; during a shift the two blend by the smoothstep of RealityBlend. Lengths in cm.
    float SideYaw = -90.0f;
    float SideDistance = 6000.0f;
    float SideFOV = 20.0f;
    float SidePivotHeight = 150.0f;
    float SideFocusRange = 3000.0f;
    float SideFocusMaxLead = 1150.0f;
    float SideFocusPivotHeight = 430.0f;
    float SideFocusMargin = 1100.0f;
    float SideFocusMaxWidth = 3400.0f;
    bool bSnapSideWidthToSprite = true;
    float SideNearClipMargin = 0.0f;   // > 0: the side view clips this far in front of the play plane
    float FirstPersonFOV = 90.0f;
    float EyeHeight = 64.0f;
    bool bThirdPerson = true;
    float ThirdPersonDistance = 520.0f;
    float ThirdPersonPivotHeight = 110.0f;
    float ThirdPersonSideOffset = 120.0f;
    float ThirdPersonFOV = 80.0f;
    // Radius of the sphere swept on the camera channel from the third-person pivot to the camera,
    // ignoring the player and every pawn; a hit puts the 3D camera there (in front of a wall behind
    // the player). One sweep an update, only while the view is partly 3D and third person; 0: none.
    float ThirdPersonProbeRadius = 12.0f;
    bool bSnapSideViewToArtPixels = true;
    bool bSmoothSideFollow = false;    // the art-pixel snap leaves the horizontal position alone

    float ThirdPersonBlend = 0.0f;
    float ThirdPersonFreeShare = 1.0f; // 0..1 of the third-person arm the last probe left free
    TWeakObjectPtr<AActor> FocusTarget;
    float FocusWeight = 0.0f;
    float FocusOffset = 0.0f;
    float SideViewWidth = 0.0f;        // 0 = not yet computed
    float ReferenceWidth = 0.0f;
    int32 ViewportPixelRatio = 0;
    int32 ReferencePixelRatio = 0;
    bool bFramingTarget = false;       // the last update framed the focus target
    int32 ArtPixelRatio = 0;
    bool bArtSnapped = false;
    bool bHeightTargetSet = false;
    float HeightTargetZ = 0.0f;
    float HeightTargetMaxDrop = 600.0f;
    float HeightTargetBlend = 0.0f;
    float HeightDrop = 0.0f;
    FRealityViewOverride ViewOverride;

    // Places the player's camera; DeltaSeconds 0 settles every smoothed value at once.
    void UpdateView(float DeltaSeconds);
    // Width fitted to whole screen pixels per sprite art pixel on the real viewport.
    float SnapSideViewWidth(float Width);
    [[nodiscard]] float GetSideViewWidth() const;
    // Holds the side view down at Z while the player is above it (one update unless set again).
    void SetHeightTarget(float Z, float MaxDrop);
    // The game viewport's size in pixels ((0, 0) without one); replaceable for tests.
    static std::function<FIntPoint()> ViewportSizeSource;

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
