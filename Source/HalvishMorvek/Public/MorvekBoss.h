#pragma once
// The boss "MORVEK, THE QUILLOW". For now only what the gray-box room sets on her: a harmless
// boss repeating one attack is the parry dummy.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

class AMorvekBoss : public AActor
{
    MORVEK_CLASS(AMorvekBoss, AActor)
public:
    AMorvekBoss();

    // Never damages the player (the parry dummy, the training dummy).
    bool bHarmless = false;
    // The attack rows she may choose from; empty means every row of her phases.
    std::vector<FName> AttackIDs;
};
