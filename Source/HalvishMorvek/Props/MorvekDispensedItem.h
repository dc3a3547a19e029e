#pragma once
// One item thrown by the dispenser: its prop and the arc it flies from the chute to the floor.

#include "CoreMinimal.h"

class AMorvekPropActor;

struct FMorvekDispensedItem
{
    MORVEK_STRUCT(FMorvekDispensedItem)

    TObjectPtr<AMorvekPropActor> Item;
    // Run time, not reflected.
    FVector Start = FVector(0.0, 0.0, 0.0);    // world location where it left the chute
    FVector Target = FVector(0.0, 0.0, 0.0);   // world location where it lands
    float Elapsed = 0.0f;                      // seconds of flight so far
    bool bLanded = false;
};
