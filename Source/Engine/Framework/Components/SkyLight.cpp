/*
 * Builds an actor whose root component is the sky light that feeds the scene.
 */
#include "Framework/Components/SkyLight.h"

#include "Framework/Components/SkyLightComponent.h"

MORVEK_IMPLEMENT_CLASS(ASkyLight, CLASS_None) {}

ASkyLight::ASkyLight()
{
    LightComponent = CreateDefaultSubobject<USkyLightComponent>("SkyLightComponent");
    RootComponent = LightComponent.Get();
}
