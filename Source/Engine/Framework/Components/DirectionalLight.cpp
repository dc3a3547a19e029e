/*
 * Builds the directional light actor: one default subobject serves as the base's LightComponent,
 * as the root and as the typed member.
 */
#include "Framework/Components/DirectionalLight.h"

#include "Framework/Components/DirectionalLightComponent.h"

MORVEK_IMPLEMENT_CLASS(ADirectionalLight, CLASS_None) {}

ADirectionalLight::ADirectionalLight()
{
    DirectionalLightComponent = CreateDefaultSubobject<UDirectionalLightComponent>("LightComponent0");
    LightComponent = DirectionalLightComponent.Get();
    RootComponent = DirectionalLightComponent.Get();
}
