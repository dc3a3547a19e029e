#pragma once
// FMinimalViewInfo: a camera's view as the world hands it to the renderer and the audio
// listener: where it is, where it looks, its lens and its post-process settings.
// FOV is horizontal, in degrees. Location in cm, world space.

#include "Core/CoreTypes.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Render/PostProcessSettings.h"
#include "Render/SceneView.h"

namespace ECameraProjectionMode
{
enum Type : uint8
{
    Perspective,
    Orthographic,
};
}

struct FMinimalViewInfo
{
    FVector Location = FVector(0.0, 0.0, 0.0);
    FRotator Rotation = FRotator(0.0, 0.0, 0.0);
    float FOV = 90.0f;
    ECameraProjectionMode::Type ProjectionMode = ECameraProjectionMode::Perspective;
    float OrthoWidth = 512.0f;             // cm across, orthographic only
    float AspectRatio = 1.777778f;         // used only with bConstrainAspectRatio
    bool bConstrainAspectRatio = false;    // false: the viewport's own aspect
    float PerspectiveNearClipPlane = -1.0f;   // cm; below 0 the engine's default near plane
    FPostProcessSettings PostProcessSettings;
    float PostProcessBlendWeight = 0.0f;   // 0: the camera's settings are not applied
    uint64 ViewOwnerId = 0;                // the actor whose owner-no-see parts this view hides
    std::vector<FPrimitiveHandle> HiddenPrimitives;   // never drawn in this view
    float FadeAmount = 0.0f;                          // the camera fade: 0 none .. 1 all FadeColor
    FLinearColor FadeColor = FLinearColor::Black;

    // The renderer's view of this camera.
    [[nodiscard]] FSceneView ToSceneView() const
    {
        FSceneView View;
        View.Location = Location;
        View.Rotation = Rotation;
        View.FOV = FOV;
        View.OrthoWidth = ProjectionMode == ECameraProjectionMode::Orthographic ? OrthoWidth : 0.0f;
        View.AspectRatio = bConstrainAspectRatio ? AspectRatio : 0.0f;
        if (PerspectiveNearClipPlane > 0.0f)
            View.NearClipPlane = PerspectiveNearClipPlane;
        View.ViewOwnerId = ViewOwnerId;
        View.HiddenPrimitives = HiddenPrimitives;
        View.PostProcess = PostProcessSettings;
        View.PostProcessBlendWeight = PostProcessBlendWeight;
        View.FadeAmount = FadeAmount;
        View.FadeColor = FadeColor;
        return View;
    }
};
