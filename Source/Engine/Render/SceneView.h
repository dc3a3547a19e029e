#pragma once
// FSceneView: one camera's view of a render scene (the player's camera, or a scene capture).
// Rotation is the camera's world rotation (its X forward, Y right, Z up; roll turns the picture).
// FOV is the horizontal field of view in degrees across the target's width.
// Custom projection matrices use the engine's convention: row vectors (clip = view * M), view
// space X right, Y up, Z forward, reversed depth (near plane at depth 1, 0 at infinity).

#include "Core/CoreTypes.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Render/PostProcessSettings.h"
#include "Render/RenderHandles.h"

#include <vector>

struct FSceneView
{
    FVector Location = FVector(0.0, 0.0, 0.0);
    FRotator Rotation = FRotator(0.0, 0.0, 0.0);
    float FOV = 90.0f;
    float OrthoWidth = 0.0f;         // above 0: orthographic, this many centimetres across
    float AspectRatio = 0.0f;        // width / height; 0 takes the target's
    float NearClipPlane = 10.0f;     // centimetres
    float OrthoFarPlane = 1.0e6f;    // centimetres, orthographic only

    bool bUseCustomProjection = false;
    FMatrix CustomProjection = FMatrix::Identity;

    // Optional user clip plane: world points where dot(P - ClipPlanePoint, ClipPlaneNormal) < 0
    // are cut away.
    bool bUseClipPlane = false;
    FVector ClipPlanePoint = FVector(0.0, 0.0, 0.0);
    FVector ClipPlaneNormal = FVector(1.0, 0.0, 0.0);

    uint64 ViewOwnerId = 0;                         // for owner-no-see / only-owner-see primitives
    std::vector<FPrimitiveHandle> HiddenPrimitives; // never drawn in this view
    bool bIsSceneCapture = false;                   // capture-only primitives show, hidden-in-capture ones don't

    FPostProcessSettings PostProcess;               // the camera's own settings, blended last
    float PostProcessBlendWeight = 1.0f;

    // The camera's fade: 0 none .. 1 all FadeColor. Blended over the finished picture and the
    // overlays, so a fade to black or a white flash covers the HUD as well. Ignored by scene
    // captures and the scene-only screenshot (a frozen frame shown as an overlay is faded again).
    float FadeAmount = 0.0f;
    FLinearColor FadeColor = FLinearColor::Black;
};
