#pragma once
// Everything the player's sword, dash strike and super shot can strike. Callers look the interface
// up on the actor and skip actors without it; the implementer alone decides what a hit means.

#include "CoreMinimal.h"

class AActor;

class ISwordHittable
{
public:
    virtual ~ISwordHittable() = default;
    // The object that implements the interface.
    [[nodiscard]] virtual UObject* GetInterfaceObject() const { return dynamic_cast<UObject*>(const_cast<ISwordHittable*>(this)); }
    // Striker is the player character; Damage in health points (the sword's 1, the dash strike's,
    // the super shot's 6). No answer comes back through the call.
    virtual void OnSwordHit(AActor* Striker, float Damage) = 0;
};

MORVEK_INTERFACE(USwordHittable, ISwordHittable)
