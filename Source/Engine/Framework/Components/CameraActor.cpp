/*
 * Creates the camera as a subobject and makes it the root, so the actor's transform is the
 * camera's.
 */
#include "Framework/Components/CameraActor.h"

#include "Framework/Components/CameraComponent.h"

MORVEK_IMPLEMENT_CLASS(ACameraActor, CLASS_None) {}

ACameraActor::ACameraActor()
{
    CameraComponent = CreateDefaultSubobject<UCameraComponent>("CameraComponent");
    RootComponent = CameraComponent.Get();
}
