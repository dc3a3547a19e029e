#pragma once
// Everything that strikes the player. The player's combat component tells the attacker how each
// blow it delivered was answered, after its own listeners; the attacker may stagger itself or end
// its attack inside the call. A class that is also hittable lists ISwordHittable first.

#include "CoreMinimal.h"
#include "Player/DefenseOutcome.h"

struct FAttackTiming;

class IMorvekAttacker
{
public:
    virtual ~IMorvekAttacker() = default;
    // The object that implements the interface.
    [[nodiscard]] virtual UObject* GetInterfaceObject() const { return dynamic_cast<UObject*>(const_cast<IMorvekAttacker*>(this)); }
    // Attack is the strike the attacker passed in, unchanged (find the hit by HitIndex / AttackID).
    virtual void OnDefenseOutcome(EDefenseOutcome Outcome, const FAttackTiming* Attack) = 0;
};

MORVEK_INTERFACE(UMorvekAttacker, IMorvekAttacker)
