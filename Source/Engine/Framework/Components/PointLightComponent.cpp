/*
 * Adds reach, source size and falloff to the base light's description. Each setter stores its
 * value and calls MarkRenderStateDirty, which, once registered, rebuilds the whole description and
 * comes back to FillLightDesc for the point light's part.
 */
#include "Framework/Components/PointLightComponent.h"

#include "Core/Math/MathUtility.h"
#include "Render/RenderScene.h"

MORVEK_IMPLEMENT_CLASS(UPointLightComponent, CLASS_None)
{
    MORVEK_PROPERTY(AttenuationRadius);
    MORVEK_PROPERTY(SourceRadius);
    MORVEK_PROPERTY(bUseInverseSquaredFalloff);
    MORVEK_PROPERTY(LightFalloffExponent);
}

UPointLightComponent::UPointLightComponent() = default;

void UPointLightComponent::SetIntensityUnits(ELightUnits NewUnits)
{
    IntensityUnits = NewUnits;
    MarkRenderStateDirty();
}

void UPointLightComponent::SetAttenuationRadius(float NewRadius)
{
    AttenuationRadius = NewRadius;
    MarkRenderStateDirty();
}

void UPointLightComponent::SetSourceRadius(float NewRadius)
{
    SourceRadius = NewRadius;
    MarkRenderStateDirty();
}

void UPointLightComponent::SetUseInverseSquaredFalloff(bool bNewValue)
{
    bUseInverseSquaredFalloff = bNewValue;
    MarkRenderStateDirty();
}

void UPointLightComponent::SetLightFalloffExponent(float NewLightFalloffExponent)
{
    LightFalloffExponent = NewLightFalloffExponent;
    MarkRenderStateDirty();
}

void UPointLightComponent::FillLightDesc(FLightDesc& Desc) const
{
    Desc.Type = ELightType::Point;
    // Lumens are spread over the full sphere's 4 pi steradians, so 1000 lumens give about 79.6
    // candelas. Without inverse-square falloff, or in another unit, the Intensity already filled
    // in by the base class stands.
    if (bUseInverseSquaredFalloff && IntensityUnits == ELightUnits::Lumens)
        Desc.Intensity = Intensity / (4.0f * float(UE_PI));
    Desc.AttenuationRadius = AttenuationRadius;
    Desc.SourceRadius = SourceRadius;
    Desc.bUseInverseSquaredFalloff = bUseInverseSquaredFalloff;
    Desc.LightFalloffExponent = LightFalloffExponent;
}
