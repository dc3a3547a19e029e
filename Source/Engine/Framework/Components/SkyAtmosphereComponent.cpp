/*
 * Switches the scene's gradient sky on and off as the component is registered, hidden or removed.
 */
#include "Framework/Components/SkyAtmosphereComponent.h"

#include "Framework/Components/RenderSceneSubsystem.h"

MORVEK_IMPLEMENT_CLASS(USkyAtmosphereComponent, CLASS_None) {}

USkyAtmosphereComponent::USkyAtmosphereComponent() = default;

void USkyAtmosphereComponent::SetSkyShown(bool bShown)
{
    if (FRenderScene* Scene = URenderSceneSubsystem::FindScene(this))
    {
        // The description also carries the sky light's values, so it is read, changed in one field
        // and written back whole.
        FSkyDesc Sky = Scene->GetSky();
        Sky.bSkyAtmosphere = bShown;
        Scene->SetSky(Sky);
    }
}

void USkyAtmosphereComponent::OnRegister()
{
    USceneComponent::OnRegister();
    SetSkyShown(IsVisibleInGame());
}

void USkyAtmosphereComponent::OnUnregister()
{
    SetSkyShown(false);
    USceneComponent::OnUnregister();
}

void USkyAtmosphereComponent::OnVisibilityChanged()
{
    USceneComponent::OnVisibilityChanged();
    if (IsRegistered())
        SetSkyShown(IsVisibleInGame());
}
