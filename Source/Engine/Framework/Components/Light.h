#pragma once
// ALight and its kinds: an actor that is one light component (its root). APointLight,
// ASpotLight and ADirectionalLight make the matching component; GetLightComponent answers it.

#include "Framework/Actor.h"
#include "Framework/Components/LightComponent.h"
#include "Object/ObjectPtr.h"

class ALight : public AActor
{
    MORVEK_CLASS(ALight, AActor)
public:
    [[nodiscard]] ULightComponent* GetLightComponent() const { return LightComponent.Get(); }
    // The light's own switch (not the actor's hidden flag).
    void SetEnabled(bool bSetEnabled);
    [[nodiscard]] bool IsEnabled() const;

protected:
    TObjectPtr<ULightComponent> LightComponent;
};
