/*
 * Builds the fog actor from one default subobject, the height fog component, which is also its
 * root.
 */
#include "Framework/Components/ExponentialHeightFog.h"

#include "Framework/Components/ExponentialHeightFogComponent.h"

MORVEK_IMPLEMENT_CLASS(AExponentialHeightFog, CLASS_None) {}

AExponentialHeightFog::AExponentialHeightFog()
{
    Component = CreateDefaultSubobject<UExponentialHeightFogComponent>("HeightFogComponent");
    RootComponent = Component.Get();
}
