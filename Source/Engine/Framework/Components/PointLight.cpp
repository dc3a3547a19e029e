/*
 * Builds the point light actor, whose single component serves as typed member, inherited light and
 * root alike.
 */
#include "Framework/Components/PointLight.h"

#include "Framework/Components/PointLightComponent.h"

MORVEK_IMPLEMENT_CLASS(APointLight, CLASS_None) {}

APointLight::APointLight()
{
    PointLightComponent = CreateDefaultSubobject<UPointLightComponent>("LightComponent0");
    LightComponent = PointLightComponent.Get();
    RootComponent = PointLightComponent.Get();
}
