#pragma once
// ULightComponent: a light of its world's render scene (URenderSceneSubsystem), one light
// description kept in step with the component: added on register, updated on every setter,
// transform and visibility change, removed on unregister. The light shines along the
// component's forward axis (directional and spot lights). Colours given as sRGB by default
// (SetLightColor); the scene receives them linear.

#include "Core/Math/Color.h"
#include "Core/Math/LinearColor.h"
#include "Framework/Components/LightingChannels.h"
#include "Framework/SceneComponent.h"
#include "Object/WeakObjectPtr.h"
#include "Render/RenderHandles.h"

struct FLightDesc;
class URenderSceneSubsystem;

enum class ELightUnits : uint8
{
    Unitless,   // a plain brightness (lights without inverse-square falloff use this)
    Candelas,
    Lumens,     // converted to candelas over the full sphere
};

class ULightComponent : public USceneComponent
{
    MORVEK_CLASS(ULightComponent, USceneComponent)
public:
    ULightComponent();

    // Point and spot: IntensityUnits. Directional: lux.
    float Intensity = 8.0f;
    FColor LightColor = FColor(255, 255, 255, 255);   // sRGB bytes
    bool CastShadows = true;
    bool bAffectsWorld = true;
    FLightingChannels LightingChannels;
    float VolumetricScatteringIntensity = 1.0f;       // kept for the callers; no volumetric fog here

    void SetIntensity(float NewIntensity);
    // bSRGB: NewLightColor is stored as its sRGB bytes (the scene decodes them); otherwise its
    // values are taken as the bytes' fractions.
    void SetLightColor(const FLinearColor& NewLightColor, bool bSRGB = true);
    [[nodiscard]] FLinearColor GetLightColor() const { return FLinearColor::FromSRGBColor(LightColor); }
    void SetCastShadows(bool bNewValue);
    void SetAffectsWorld(bool bNewAffectsWorld);
    void SetLightingChannels(bool bChannel0, bool bChannel1, bool bChannel2);
    void SetVolumetricScatteringIntensity(float NewIntensity) { VolumetricScatteringIntensity = NewIntensity; }

    // Sends the component's current values to the scene.
    void MarkRenderStateDirty();
    [[nodiscard]] FLightHandle GetLightHandle() const { return LightHandle; }

protected:
    void OnRegister() override;
    void OnUnregister() override;
    void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags) override;
    void OnVisibilityChanged() override;
    // The subclass's type and values.
    virtual void FillLightDesc(FLightDesc& Desc) const;

private:
    [[nodiscard]] FLightDesc BuildLightDesc() const;

    FLightHandle LightHandle;
    TWeakObjectPtr<URenderSceneSubsystem> RenderSubsystem;
};
