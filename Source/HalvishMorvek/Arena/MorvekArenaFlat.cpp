#include "Arena/MorvekArenaFlat.h"

#include "Arena/MorvekArenaDirector.h"
#include "Arena/MorvekArenaHazards.h"

#include "Framework/SceneComponent.h"

MORVEK_IMPLEMENT_CLASS(AMorvekArenaFlat, CLASS_None)
{
    MORVEK_PROPERTY(Director);
    MORVEK_PROPERTY(Hazards);
}

AMorvekArenaFlat::AMorvekArenaFlat()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bStartWithTickEnabled = true;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    Root->SetMobility(EComponentMobility::Movable);
    SetRootComponent(Root);
}

void AMorvekArenaFlat::Setup(AMorvekArenaDirector* InDirector, AMorvekArenaHazards* InHazards)
{
    if (bSetUp)
        return;
    bSetUp = true;
    Director = InDirector;
    Hazards = InHazards;
}
