#pragma once
// UDirectionalLightComponent: sunlight along the component's forward axis, intensity in lux.
// The atmosphere sun lights the sky gradient (see USkyAtmosphereComponent).

#include "Framework/Components/LightComponent.h"

class UDirectionalLightComponent : public ULightComponent
{
    MORVEK_CLASS(UDirectionalLightComponent, ULightComponent)
public:
    UDirectionalLightComponent();

    bool bAtmosphereSunLight = false;
    void SetAtmosphereSunLight(bool bNewValue);

protected:
    void FillLightDesc(FLightDesc& Desc) const override;
};
