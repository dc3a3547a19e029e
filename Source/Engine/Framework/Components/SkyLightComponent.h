#pragma once
// USkyLightComponent: ambient light from the sky over the whole scene, with a separate colour
// for light from below. One per scene: the last registered one applies; unregistering switches
// the sky light off. RecaptureSky counts captures (the ambient follows the values at once).

#include "Core/Math/LinearColor.h"
#include "Framework/SceneComponent.h"

class USkyLightComponent : public USceneComponent
{
    MORVEK_CLASS(USkyLightComponent, USceneComponent)
public:
    USkyLightComponent();

    float Intensity = 1.0f;
    FLinearColor LightColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // With bLowerHemisphereIsBlack, light from below is LowerHemisphereColor (black by default);
    // otherwise the lower half takes the sky's colour too.
    bool bLowerHemisphereIsBlack = true;
    FLinearColor LowerHemisphereColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    bool bRealTimeCapture = false;   // kept for the callers

    void SetIntensity(float NewIntensity);
    void SetLightColor(const FLinearColor& NewLightColor);
    void SetLowerHemisphereColor(const FLinearColor& InLowerHemisphereColor);
    void RecaptureSky();
    void MarkRenderStateDirty();

protected:
    void OnRegister() override;
    void OnUnregister() override;
    void OnVisibilityChanged() override;
};
