/*
 * Declares a light actor that also exposes its component under the spot type.
 */
#pragma once
// ASpotLight: see Light.h.

#include "Framework/Components/Light.h"
#include "Framework/Components/SpotLightComponent.h"

class ASpotLight : public ALight
{
    MORVEK_CLASS(ASpotLight, ALight)
public:
    ASpotLight();

    TObjectPtr<USpotLightComponent> SpotLightComponent;
};
