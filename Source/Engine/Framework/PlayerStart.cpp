/*
 * Registers PlayerStartTag for reflection and roots the actor on a plain scene component.
 */
#include "Framework/PlayerStart.h"

#include "Framework/SceneComponent.h"

MORVEK_IMPLEMENT_CLASS(APlayerStart, CLASS_None)
{
    MORVEK_PROPERTY(PlayerStartTag);
}

APlayerStart::APlayerStart()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>(FName("SceneComponent")));
}
