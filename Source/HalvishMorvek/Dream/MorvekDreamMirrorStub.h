#pragma once
// AMorvekDreamMirrorStub: the plain pane that stands where the level's mirror could not be made.
// It is a 48 x 30 x 256 cm slab that blocks and answers the sword; the Dream scene that spawned it
// counts the hits (three, at least 0.2 s apart, leave the level).

#include "CoreMinimal.h"
#include "Player/SwordHittable.h"

#include "Framework/Actor.h"

class AMorvekDreamScene;
class UStaticMeshComponent;

class AMorvekDreamMirrorStub : public AActor, public ISwordHittable
{
    MORVEK_CLASS(AMorvekDreamMirrorStub, AActor)
public:
    AMorvekDreamMirrorStub();

    void OnSwordHit(AActor* Striker, float Damage) override;

    TObjectPtr<UStaticMeshComponent> Pane;
    TWeakObjectPtr<AMorvekDreamScene> Scene;   // set by the scene that spawns it
};
