#pragma once
// UPointLightComponent: light from a point (a sphere of SourceRadius cm) out to AttenuationRadius
// cm. With inverse-square falloff the intensity is physical (IntensityUnits); without it the
// light fades as (1 - (d/r)^2)^LightFalloffExponent and the intensity is a plain brightness.

#include "Framework/Components/LightComponent.h"

class UPointLightComponent : public ULightComponent
{
    MORVEK_CLASS(UPointLightComponent, ULightComponent)
public:
    UPointLightComponent();

    ELightUnits IntensityUnits = ELightUnits::Candelas;
    float AttenuationRadius = 1000.0f;
    float SourceRadius = 0.0f;
    bool bUseInverseSquaredFalloff = true;
    float LightFalloffExponent = 8.0f;

    void SetIntensityUnits(ELightUnits NewUnits);
    void SetAttenuationRadius(float NewRadius);
    void SetSourceRadius(float NewRadius);
    void SetUseInverseSquaredFalloff(bool bNewValue);
    void SetLightFalloffExponent(float NewLightFalloffExponent);

protected:
    void FillLightDesc(FLightDesc& Desc) const override;
};
