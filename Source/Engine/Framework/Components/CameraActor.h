#pragma once
// ACameraActor: a camera placed in the world (its root component); a view target for the player's camera.

#include "Framework/Actor.h"
#include "Framework/Components/CameraComponent.h"
#include "Object/ObjectPtr.h"

class ACameraActor : public AActor
{
    MORVEK_CLASS(ACameraActor, AActor)
public:
    ACameraActor();

    [[nodiscard]] UCameraComponent* GetCameraComponent() const { return CameraComponent.Get(); }

private:
    TObjectPtr<UCameraComponent> CameraComponent;
};
