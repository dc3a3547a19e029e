/*
 * Copies the component's ambient light values into the scene's sky description. The setters,
 * registration and visibility changes all go through MarkRenderStateDirty, which writes at once
 * instead of setting a flag. Values set before registration are kept and sent by OnRegister.
 */
#include "Framework/Components/SkyLightComponent.h"

#include "Framework/Components/RenderSceneSubsystem.h"

MORVEK_IMPLEMENT_CLASS(USkyLightComponent, CLASS_None)
{
    MORVEK_PROPERTY(Intensity);
    MORVEK_PROPERTY(bLowerHemisphereIsBlack);
}

USkyLightComponent::USkyLightComponent() = default;

void USkyLightComponent::SetIntensity(float NewIntensity)
{
    Intensity = NewIntensity;
    MarkRenderStateDirty();
}

void USkyLightComponent::SetLightColor(const FLinearColor& NewLightColor)
{
    LightColor = NewLightColor;
    MarkRenderStateDirty();
}

void USkyLightComponent::SetLowerHemisphereColor(const FLinearColor& InLowerHemisphereColor)
{
    LowerHemisphereColor = InLowerHemisphereColor;
    MarkRenderStateDirty();
}

void USkyLightComponent::RecaptureSky()
{
    FRenderScene* Scene = IsRegistered() ? URenderSceneSubsystem::FindScene(this) : nullptr;
    if (!Scene)
        return;
    FSkyDesc Sky = Scene->GetSky();
    // The raised count is stored first; MarkRenderStateDirty then reads the description afresh and
    // keeps it.
    ++Sky.CaptureCount;
    Scene->SetSky(Sky);
    MarkRenderStateDirty();
}

void USkyLightComponent::MarkRenderStateDirty()
{
    FRenderScene* Scene = IsRegistered() ? URenderSceneSubsystem::FindScene(this) : nullptr;
    if (!Scene)
        return;
    FSkyDesc Sky = Scene->GetSky();
    Sky.bSkyLight = IsVisibleInGame();
    Sky.SkyLightIntensity = Intensity;
    Sky.SkyLightColor = LightColor;
    // Despite the flag's name, true selects LowerHemisphereColor, which may be any colour.
    Sky.LowerHemisphereColor = bLowerHemisphereIsBlack ? LowerHemisphereColor : LightColor;
    Scene->SetSky(Sky);
}

void USkyLightComponent::OnRegister()
{
    USceneComponent::OnRegister();
    MarkRenderStateDirty();
}

void USkyLightComponent::OnUnregister()
{
    // MarkRenderStateDirty would not do here: it takes the flag from visibility, so a visible
    // light would stay on after removal.
    if (FRenderScene* Scene = URenderSceneSubsystem::FindScene(this))
    {
        FSkyDesc Sky = Scene->GetSky();
        Sky.bSkyLight = false;
        Scene->SetSky(Sky);
    }
    USceneComponent::OnUnregister();
}

void USkyLightComponent::OnVisibilityChanged()
{
    USceneComponent::OnVisibilityChanged();
    MarkRenderStateDirty();
}
