#pragma once
// UMorvekFigureVisual: what the player's and the boss's 3D figures share. A figure is assembled
// from the visual slot table: a skinned Body, clips read from animation slots, static meshes hung
// on Body bones. Clips are shown on a single-node Body, either as still frames or played; a
// change of clip name is a pose switch, which a look instance on the Body cross-fades.
// Ticks after physics. Game thread only.

#include "CoreMinimal.h"
#include "Figures/MorvekFigureClip.h"
#include "Figures/MorvekFadePart.h"
#include "Framework/ActorComponent.h"

class USkeletalMeshComponent;
class UStaticMeshComponent;

// from + (to - from) * clamp(rate * seconds, 0, 1); to itself when seconds <= 0 or the two are
// within 1e-4 (squared difference below 1e-8). The figures' eased approach.
[[nodiscard]] float MorvekBlendToward(float From, float To, float Rate, float Seconds);
// x^2 (3 - 2x), 0 below 0, 1 above 1.
[[nodiscard]] float MorvekSmoothStep(float X);

class UMorvekFigureVisual : public UActorComponent
{
    MORVEK_CLASS(UMorvekFigureVisual, UActorComponent)
public:
    UMorvekFigureVisual();

    TObjectPtr<USkeletalMeshComponent> Body;   // set only when a slot gave it a skeletal mesh
    float LoopSeconds = 0.0f;                  // s, play head of PlayClip's ping-pong loop
    FName CurrentClipName;

    // The clip of an animation slot; empty (no Anim, zero times) when the slot is missing or its
    // asset is no animation sequence.
    [[nodiscard]] FMorvekClip LoadClip(FName Slot) const;
    // Makes Mesh the Body from a slot naming a skeletal mesh; false (nothing changed) otherwise.
    bool UseSlotFigure(USkeletalMeshComponent* Mesh, FName Slot);
    // A static mesh of the owner on the Body bone the slot names; none without a Body or slot,
    // or when the mesh does not load.
    UStaticMeshComponent* AttachSlotMesh(FName Slot, FName ComponentName);
    // One still frame of Clip on the single-node Body (Seconds clamped to the animation).
    void ShowClipFrame(FName Name, const FMorvekClip& Clip, float Seconds);
    // Plays Clip: a sub-range with bPingPong rocks smoothly through it, anything else loops.
    void PlayClip(FName Name, const FMorvekClip& Clip, float Rate, bool bPingPong);
    // Raises the Body's look instance's pose serial (a pose switch to cross-fade).
    void NotePoseChange();

protected:
    [[nodiscard]] float GetFrameSeconds() const;
};
