/*
 * A light actor that keeps its directional component in a pointer of the exact type, so that
 * GetComponent needs no cast.
 */
#pragma once
// ADirectionalLight: see Light.h.

#include "Framework/Components/Light.h"
#include "Framework/Components/DirectionalLightComponent.h"

class ADirectionalLight : public ALight
{
    MORVEK_CLASS(ADirectionalLight, ALight)
public:
    ADirectionalLight();

    [[nodiscard]] UDirectionalLightComponent* GetComponent() const { return DirectionalLightComponent.Get(); }

    TObjectPtr<UDirectionalLightComponent> DirectionalLightComponent;
};
