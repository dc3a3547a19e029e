/*
 * Gives the hazards' blows a bodiless, movable source and passes each defence outcome to its
 * owner's list, where they queue in order of arrival.
 */
#include "Arena/MorvekArenaStriker.h"

#include "Arena/MorvekArenaHazards.h"

#include "Framework/SceneComponent.h"

MORVEK_IMPLEMENT_CLASS(AMorvekArenaStriker, CLASS_None) {}

AMorvekArenaStriker::AMorvekArenaStriker()
{
    USceneComponent* Root = CreateDefaultSubobject<USceneComponent>("Root");
    Root->SetMobility(EComponentMobility::Movable);
    SetRootComponent(Root);
    SetActorEnableCollision(false);
}

void AMorvekArenaStriker::OnDefenseOutcome(EDefenseOutcome Outcome, const FAttackTiming* Attack)
{
    (void)Attack;
    // The pointer is weak: with the hazards unset or destroyed, the outcome is dropped.
    if (AMorvekArenaHazards* Owner = Hazards.Get())
        Owner->Outcomes.push_back(Outcome);
}
