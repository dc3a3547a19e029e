#pragma once
// USkyAtmosphereComponent: the gradient sky behind the scene, lit by the directional light marked
// as the atmosphere sun. On while registered and visible.

#include "Framework/SceneComponent.h"

class USkyAtmosphereComponent : public USceneComponent
{
    MORVEK_CLASS(USkyAtmosphereComponent, USceneComponent)
public:
    USkyAtmosphereComponent();

protected:
    void OnRegister() override;
    void OnUnregister() override;
    void OnVisibilityChanged() override;

private:
    void SetSkyShown(bool bShown);
};
