#pragma once
// UExponentialHeightFogComponent: fog thinning with height above the component's Z. One per
// scene (the last registered applies); on while registered and visible.

#include "Core/Math/LinearColor.h"
#include "Framework/SceneComponent.h"

class UExponentialHeightFogComponent : public USceneComponent
{
    MORVEK_CLASS(UExponentialHeightFogComponent, USceneComponent)
public:
    UExponentialHeightFogComponent();

    float FogDensity = 0.02f;
    float FogHeightFalloff = 0.2f;
    FLinearColor FogInscatteringColor = FLinearColor(0.447f, 0.639f, 1.0f, 1.0f);
    float FogMaxOpacity = 1.0f;
    float StartDistance = 0.0f;       // cm from the camera
    float FogCutoffDistance = 0.0f;   // cm; 0: none
    FLinearColor DirectionalInscatteringColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    float DirectionalInscatteringExponent = 4.0f;

    void SetFogDensity(float Value);
    void SetFogHeightFalloff(float Value);
    void SetFogInscatteringColor(const FLinearColor& Value);
    void SetFogMaxOpacity(float Value);
    void SetStartDistance(float Value);
    void SetFogCutoffDistance(float Value);
    void SetDirectionalInscatteringColor(const FLinearColor& Value);
    void SetDirectionalInscatteringExponent(float Value);
    void MarkRenderStateDirty();

protected:
    void OnRegister() override;
    void OnUnregister() override;
    void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags) override;
    void OnVisibilityChanged() override;
};
