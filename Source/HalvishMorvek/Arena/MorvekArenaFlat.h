#pragma once
// AMorvekArenaFlat: the arena as a flat layered pixel picture for the 2D side view. Set up once
// from Data/arena_2d.json after the director and the hazards; while the side view shows it, the
// 3D arena is hidden from the player's camera and the hazards draw as its sprites.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

class AMorvekArenaDirector;
class AMorvekArenaHazards;

class AMorvekArenaFlat : public AActor
{
    MORVEK_CLASS(AMorvekArenaFlat, AActor)
public:
    AMorvekArenaFlat();

    // Once; a second call does nothing. Without a readable data file the flat view stays off.
    void Setup(AMorvekArenaDirector* InDirector, AMorvekArenaHazards* InHazards);

    TObjectPtr<AMorvekArenaDirector> Director;
    TObjectPtr<AMorvekArenaHazards> Hazards;
    bool bSetUp = false;
    bool bShown = false;

private:
    TObjectPtr<class USceneComponent> Root;
};
