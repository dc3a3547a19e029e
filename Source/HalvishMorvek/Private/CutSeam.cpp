/*
 * Builds an actor with just a bare root component and registers no properties.
 */
#include "CutSeam.h"

#include "Framework/SceneComponent.h"

ACutSeam::ACutSeam()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
}

MORVEK_IMPLEMENT_CLASS(ACutSeam, CLASS_None) {}
