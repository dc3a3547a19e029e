#pragma once
// USpotLightComponent: a point light limited to a cone along the component's forward axis: full
// inside InnerConeAngle, fading to nothing at OuterConeAngle (half-angles, degrees).

#include "Framework/Components/PointLightComponent.h"

class USpotLightComponent : public UPointLightComponent
{
    MORVEK_CLASS(USpotLightComponent, UPointLightComponent)
public:
    USpotLightComponent();

    float InnerConeAngle = 0.0f;
    float OuterConeAngle = 44.0f;

    void SetInnerConeAngle(float NewInnerConeAngle);
    void SetOuterConeAngle(float NewOuterConeAngle);

protected:
    void FillLightDesc(FLightDesc& Desc) const override;
};
