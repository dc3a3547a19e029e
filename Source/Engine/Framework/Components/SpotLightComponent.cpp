/*
 * Adds a cone to the point light's description. The setters store angles as given, and limits are
 * applied when the description is filled.
 */
#include "Framework/Components/SpotLightComponent.h"

#include "Render/RenderScene.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(USpotLightComponent, CLASS_None)
{
    MORVEK_PROPERTY(InnerConeAngle);
    MORVEK_PROPERTY(OuterConeAngle);
}

USpotLightComponent::USpotLightComponent() = default;

void USpotLightComponent::SetInnerConeAngle(float NewInnerConeAngle)
{
    InnerConeAngle = NewInnerConeAngle;
    MarkRenderStateDirty();
}

void USpotLightComponent::SetOuterConeAngle(float NewOuterConeAngle)
{
    OuterConeAngle = NewOuterConeAngle;
    MarkRenderStateDirty();
}

void USpotLightComponent::FillLightDesc(FLightDesc& Desc) const
{
    UPointLightComponent::FillLightDesc(Desc);
    Desc.Type = ELightType::Spot;
    // The outer angle is limited first because it bounds the inner one: outer 30 with inner 50
    // gives 30 for both.
    Desc.OuterConeAngle = std::clamp(OuterConeAngle, 1.0f, 89.0f);
    Desc.InnerConeAngle = std::clamp(InnerConeAngle, 0.0f, Desc.OuterConeAngle);
}
