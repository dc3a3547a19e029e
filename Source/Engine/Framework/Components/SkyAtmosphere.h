#pragma once
// ASkyAtmosphere: the gradient sky as an actor (its root component).

#include "Framework/Actor.h"
#include "Framework/Components/SkyAtmosphereComponent.h"
#include "Object/ObjectPtr.h"

class ASkyAtmosphere : public AActor
{
    MORVEK_CLASS(ASkyAtmosphere, AActor)
public:
    ASkyAtmosphere();

    [[nodiscard]] USkyAtmosphereComponent* GetComponent() const { return SkyAtmosphereComponent.Get(); }

private:
    TObjectPtr<USkyAtmosphereComponent> SkyAtmosphereComponent;
};
