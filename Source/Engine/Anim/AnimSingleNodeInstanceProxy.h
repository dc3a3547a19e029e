#pragma once
// FAnimSingleNodeInstanceProxy: samples the single-node instance's animation at its play head
// (copied in PreUpdate); the reference pose without an animation.

#include "Anim/AnimInstanceProxy.h"

class UAnimSequence;

class FAnimSingleNodeInstanceProxy : public FAnimInstanceProxy
{
public:
    void PreUpdate(UAnimInstance* InAnimInstance, float DeltaSeconds) override;
    void Evaluate(FPoseContext& Output) override;

protected:
    const UAnimSequence* Asset = nullptr;
    float CurrentTime = 0.0f;
};
