/*
 * Switches a light actor through its component's visibility flag; without a component, enabling
 * does nothing and the query answers false.
 */
#include "Framework/Components/Light.h"

#include "Framework/Components/LightComponent.h"

MORVEK_IMPLEMENT_CLASS(ALight, CLASS_Abstract) {}

void ALight::SetEnabled(bool bSetEnabled)
{
    if (LightComponent)
        LightComponent->SetVisibility(bSetEnabled);
}

bool ALight::IsEnabled() const
{
    return LightComponent && LightComponent->GetVisibleFlag();
}
