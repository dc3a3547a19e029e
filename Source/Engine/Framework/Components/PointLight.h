/*
 * Declares a light actor that also keeps its component under the point light type.
 */
#pragma once
// APointLight: see Light.h.

#include "Framework/Components/Light.h"
#include "Framework/Components/PointLightComponent.h"

class APointLight : public ALight
{
    MORVEK_CLASS(APointLight, ALight)
public:
    APointLight();

    TObjectPtr<UPointLightComponent> PointLightComponent;
};
