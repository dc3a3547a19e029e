#pragma once
// The player's camera: a camera whose view may carry its own near clip plane, so the side view
// can clip everything standing between the distant camera and the play plane.

#include "CoreMinimal.h"
#include "Framework/Components/CameraComponent.h"

class UMorvekCameraComponent : public UCameraComponent
{
    MORVEK_CLASS(UMorvekCameraComponent, UCameraComponent)
public:
    // cm; applied to the view's perspective near plane when above 0.
    float NearClipOverride = -1.0f;

    void GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView) override;
};
