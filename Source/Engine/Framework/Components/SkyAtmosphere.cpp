/*
 * Builds an actor whose root is the sky component, so the sky follows that component's
 * registration and visibility.
 */
#include "Framework/Components/SkyAtmosphere.h"

#include "Framework/Components/SkyAtmosphereComponent.h"

MORVEK_IMPLEMENT_CLASS(ASkyAtmosphere, CLASS_None) {}

ASkyAtmosphere::ASkyAtmosphere()
{
    SkyAtmosphereComponent = CreateDefaultSubobject<USkyAtmosphereComponent>("SkyAtmosphereComponent");
    RootComponent = SkyAtmosphereComponent.Get();
}
