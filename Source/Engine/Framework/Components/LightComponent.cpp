/*
 * Mirrors one light component into its world's render scene through a handle. Registering adds the
 * light and keeps the handle; setters, moves and visibility changes then send a whole new
 * description to it, and unregistering removes it. Before registration the setters only store
 * values, which the description built on registering picks up.
 */
#include "Framework/Components/LightComponent.h"

#include "Framework/Components/RenderSceneSubsystem.h"

MORVEK_IMPLEMENT_CLASS(ULightComponent, CLASS_Abstract)
{
    MORVEK_PROPERTY(Intensity);
    MORVEK_PROPERTY(CastShadows);
    MORVEK_PROPERTY(bAffectsWorld);
}

ULightComponent::ULightComponent() = default;

void ULightComponent::SetIntensity(float NewIntensity)
{
    Intensity = NewIntensity;
    MarkRenderStateDirty();
}

void ULightComponent::SetLightColor(const FLinearColor& NewLightColor, bool bSRGB)
{
    LightColor = NewLightColor.ToFColor(bSRGB);
    MarkRenderStateDirty();
}

void ULightComponent::SetCastShadows(bool bNewValue)
{
    CastShadows = bNewValue;
    MarkRenderStateDirty();
}

void ULightComponent::SetAffectsWorld(bool bNewAffectsWorld)
{
    bAffectsWorld = bNewAffectsWorld;
    MarkRenderStateDirty();
}

void ULightComponent::SetLightingChannels(bool bChannel0, bool bChannel1, bool bChannel2)
{
    LightingChannels = FLightingChannels{bChannel0, bChannel1, bChannel2};
    MarkRenderStateDirty();
}

void ULightComponent::FillLightDesc(FLightDesc& Desc) const
{
    (void)Desc;
}

FLightDesc ULightComponent::BuildLightDesc() const
{
    FLightDesc Desc;
    Desc.Location = GetComponentLocation();
    Desc.Direction = GetForwardVector();
    Desc.Color = GetLightColor();
    Desc.Intensity = Intensity;
    Desc.bCastShadows = CastShadows;
    // Either switch alone turns the light off; bAffectsWorld does so without touching the
    // visibility flag.
    Desc.bVisible = bAffectsWorld && IsVisibleInGame();
    Desc.LightingChannels = LightingChannels.ToMask();
    // Last, so that a subclass can overwrite the shared values, as the point light does with
    // Intensity for lumens.
    FillLightDesc(Desc);
    return Desc;
}

void ULightComponent::MarkRenderStateDirty()
{
    URenderSceneSubsystem* Subsystem = RenderSubsystem.Get();
    if (Subsystem && LightHandle.IsValid())
        Subsystem->GetScene().UpdateLight(LightHandle, BuildLightDesc());
}

void ULightComponent::OnRegister()
{
    USceneComponent::OnRegister();
    URenderSceneSubsystem* Subsystem = URenderSceneSubsystem::Get(this);
    // A valid handle means the light is already in a scene; adding again would lose the handle
    // needed to remove the first one.
    if (!Subsystem || LightHandle.IsValid())
        return;
    RenderSubsystem = Subsystem;
    LightHandle = Subsystem->GetScene().AddLight(BuildLightDesc());
}

void ULightComponent::OnUnregister()
{
    if (URenderSceneSubsystem* Subsystem = RenderSubsystem.Get(); Subsystem && LightHandle.IsValid())
        Subsystem->GetScene().RemoveLight(LightHandle);
    // Reset even when the subsystem has gone, or the next OnRegister would see a valid handle and
    // add no light.
    LightHandle.Reset();
    RenderSubsystem = nullptr;
    USceneComponent::OnUnregister();
}

void ULightComponent::OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags)
{
    USceneComponent::OnUpdateTransform(UpdateTransformFlags);
    MarkRenderStateDirty();
}

void ULightComponent::OnVisibilityChanged()
{
    USceneComponent::OnVisibilityChanged();
    MarkRenderStateDirty();
}
