#pragma once
// The record of one effect quad, FMorvekVfxParticle, with its shape and facing codes, and the view
// the effects field draws a frame with (FMorvekVfxView). Effects start from the default record and
// change only what they need; the field either keeps it as a particle (aged, moved by gravity and
// drag, bounced on a floor until its lifetime ends) or draws it for one frame only.
//
// Conventions: lengths in cm, speeds in cm/s, times in seconds, colours linear (channels above 1
// glow brighter). Width (size X) runs along the quad's axis, height (size Y) across it.

#include "CoreMinimal.h"

// Passed to the materials as the fifth custom float.
enum class EMorvekVfxShape : uint8
{
    Dot,     // soft circular glow, puff, mote, flash
    Ring,    // circle outline; Softness is the ring's thickness share
    Line,    // bar or straight stroke
    Disc,    // filled circle
    Spark,   // narrow bright streak
    Sector,  // slice of a disc; Softness is the slice's share of the full circle
    Shadow,  // the player's soft foot shadow
};
MORVEK_ENUM(EMorvekVfxShape, Dot, Ring, Line, Disc, Spark, Sector, Shadow)

enum class EMorvekVfxFacing : uint8
{
    Camera,  // width along the camera's right axis, height along its up axis
    Axis,    // width along Axis (else Velocity), turned about it toward the camera
    Ground,  // flat, facing up, width along Axis flattened to the ground
    Fixed,   // the record's own Rotation
};
MORVEK_ENUM(EMorvekVfxFacing, Camera, Axis, Ground, Fixed)

struct FMorvekVfxParticle
{
    FVector Location = FVector(0.0, 0.0, 0.0);
    FVector Velocity = FVector(0.0, 0.0, 0.0);    // also the fallback direction of facing Axis
    FVector Axis = FVector(0.0, 0.0, 0.0);        // need not be normalised
    FQuat Rotation = FQuat::Identity;             // facing Fixed only
    FVector2D StartSize = FVector2D(10.0, 10.0);  // (width, height) at birth
    FVector2D EndSize = FVector2D(10.0, 10.0);
    FLinearColor StartColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    FLinearColor EndColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float Age = 0.0f;                             // negative delays the start (not drawn meanwhile)
    float Lifetime = 0.3f;
    float Gravity = 0.0f;                         // cm/s², taken off Velocity.Z
    float Drag = 0.0f;                            // velocity × exp(−Drag × dt) per step
    float FadePower = 1.0f;                       // alpha × (1 − t)^FadePower over the life share t
    float FadeIn = 0.0f;                          // linear fade-in at birth (particles only)
    float StretchBySpeed = 0.0f;                  // width += speed × this
    float FloorZ = -1000000000.0f;                // bounces below this height
    float Softness = 0.3f;                        // sixth custom float (see the shapes)
    float HaloShare = 0.0f;                       // alpha share of a soft copy behind a glow quad
    EMorvekVfxShape Shape = EMorvekVfxShape::Dot;
    EMorvekVfxFacing Facing = EMorvekVfxFacing::Camera;
    bool bSoftOnly = false;                       // true: soft component only; false: glow (+ halo)
};

// What the director knows of the frame's view.
struct FMorvekVfxView
{
    FVector CameraLocation = FVector(0.0, 0.0, 0.0);
    FQuat CameraRotation = FQuat::Identity;
    float ArtPixelScale = 0.0f;     // world size of one art pixel per cm of depth
    float TowardCamera = 0.0f;      // every quad is drawn this much nearer the camera, cm
    float GlowIntensity = 1.0f;
    float FirstPersonWeight = 0.0f; // 0..1: the 3D camera in the player's eyes
    float FirstPersonGlow = 1.0f;   // glow factor at full first-person weight

    [[nodiscard]] FVector Forward() const { return CameraRotation.RotateVector(FVector(1.0, 0.0, 0.0)); }
    [[nodiscard]] FVector Right() const { return CameraRotation.RotateVector(FVector(0.0, 1.0, 0.0)); }
    [[nodiscard]] FVector Up() const { return CameraRotation.RotateVector(FVector(0.0, 0.0, 1.0)); }
};
