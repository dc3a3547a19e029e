#pragma once
// UMorvekLookAnimInstance: the boss figure's anim instance: the engine's single-node play, a
// cross-fade whenever the figure switches clips (PoseSerial), an arms-out overlay (both arms on
// one line tilted by ArmsOutDegrees) and a head look toward LookDirection spread over "Spine02",
// "neck" and "Head". The figure writes the fields directly each frame; directions are in the
// Body's component space.

#include "Anim/AnimSingleNodeInstance.h"
#include "CoreMinimal.h"

class UMorvekLookAnimInstance : public UAnimSingleNodeInstance
{
    MORVEK_CLASS(UMorvekLookAnimInstance, UAnimSingleNodeInstance)
public:
    FVector LookDirection = FVector::ZeroVector;   // zero: no look
    float LookWeight = 0.0f;                       // clamped to 0..1 when used
    float SpineShare = 0.15f;
    float NeckShare = 0.35f;
    int32 PoseSerial = 0;
    float PoseBlendSeconds = 0.2f;                 // s
    float ArmsOutWeight = 0.0f;
    float ArmsOutDegrees = 0.0f;

protected:
    FAnimInstanceProxy* CreateAnimInstanceProxy() override;
};
