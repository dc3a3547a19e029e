/*
 * Builds the spot light actor, with one component serving as root, base-class light and typed spot
 * light.
 */
#include "Framework/Components/SpotLight.h"

#include "Framework/Components/SpotLightComponent.h"

MORVEK_IMPLEMENT_CLASS(ASpotLight, CLASS_None) {}

ASpotLight::ASpotLight()
{
    SpotLightComponent = CreateDefaultSubobject<USpotLightComponent>("LightComponent0");
    LightComponent = SpotLightComponent.Get();
    RootComponent = SpotLightComponent.Get();
}
