#pragma once
// AExponentialHeightFog: the scene's height fog as an actor (its root component).

#include "Framework/Actor.h"
#include "Framework/Components/ExponentialHeightFogComponent.h"
#include "Object/ObjectPtr.h"

class AExponentialHeightFog : public AActor
{
    MORVEK_CLASS(AExponentialHeightFog, AActor)
public:
    AExponentialHeightFog();

    [[nodiscard]] UExponentialHeightFogComponent* GetComponent() const { return Component.Get(); }

private:
    TObjectPtr<UExponentialHeightFogComponent> Component;
};
