/*
 * Adds the sun flag to the light component: the setter stores it and marks the render state dirty,
 * and FillLightDesc copies it into the description with the directional type.
 */
#include "Framework/Components/DirectionalLightComponent.h"

#include "Render/RenderScene.h"

MORVEK_IMPLEMENT_CLASS(UDirectionalLightComponent, CLASS_None)
{
    MORVEK_PROPERTY(bAtmosphereSunLight);
}

UDirectionalLightComponent::UDirectionalLightComponent()
{
    Intensity = 10.0f;
}

void UDirectionalLightComponent::SetAtmosphereSunLight(bool bNewValue)
{
    bAtmosphereSunLight = bNewValue;
    MarkRenderStateDirty();
}

void UDirectionalLightComponent::FillLightDesc(FLightDesc& Desc) const
{
    Desc.Type = ELightType::Directional;
    Desc.bAtmosphereSunLight = bAtmosphereSunLight;
}
