#pragma once
// AMorvekPropMotes: small glowing motes filling a box of air around the prop (dust in a beam,
// fireflies). Each mote is one camera-facing quad of an instanced component with the effects'
// glow material, wandering slowly around its home; the same world location always gives the same
// motes.

#include "CoreMinimal.h"
#include "Props/MorvekPropActor.h"

#include <vector>

class UInstancedStaticMeshComponent;

class AMorvekPropMotes : public AMorvekPropActor
{
    MORVEK_CLASS(AMorvekPropMotes, AMorvekPropActor)
public:
    AMorvekPropMotes();

    FVector Extent = FVector(800.0, 150.0, 320.0);   // half size of the box (cm, around the actor)
    int32 Count = 110;                               // 0 or less: none
    FLinearColor Color = FLinearColor(0.85f, 1.0f, 0.6f, 1.0f);
    float SizeCm = 6.0f;                             // largest mote
    float Brightness = 1.3f;
    float WanderCm = 34.0f;
    TObjectPtr<UInstancedStaticMeshComponent> Motes;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    // One per mote, relative to the actor; and (phase, speed, size).
    std::vector<FVector> HomePositions;
    std::vector<FVector> MoteParams;
};
