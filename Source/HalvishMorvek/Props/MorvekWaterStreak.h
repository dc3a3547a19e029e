#pragma once

#include "CoreMinimal.h"
#include "Object/ObjectPtr.h"

class UStaticMeshComponent;

// One foam streak on the flat slab. Offsets are in the actor's frame, measured across and along
// the flow from the box centre.
struct FMorvekWaterStreak
{
    MORVEK_STRUCT(FMorvekWaterStreak)

    TObjectPtr<UStaticMeshComponent> Mesh;
    float Across = 0.0f;   // cm across the flow
    float Along = 0.0f;    // cm along the flow, -L..L
    float Speed = 1.0f;    // share of FlowSpeed
};
