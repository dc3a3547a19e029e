#pragma once
// ASkyLight: the scene's sky light as an actor (its root component).

#include "Framework/Actor.h"
#include "Framework/Components/SkyLightComponent.h"
#include "Object/ObjectPtr.h"

class ASkyLight : public AActor
{
    MORVEK_CLASS(ASkyLight, AActor)
public:
    ASkyLight();

    [[nodiscard]] USkyLightComponent* GetLightComponent() const { return LightComponent.Get(); }

private:
    TObjectPtr<USkyLightComponent> LightComponent;
};
