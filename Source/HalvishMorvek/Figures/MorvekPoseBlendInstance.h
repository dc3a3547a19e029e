#pragma once
// UMorvekPoseBlendInstance: the player figure's anim instance. Shows one frame of one animation
// chosen by the figure each frame, cross-fades between poses, and bends up to four limbs with
// two-bone IK toward targets in the Body's component space. Limbs in index order: left arm,
// right arm, left leg, right leg.

#include "Anim/AnimInstance.h"
#include "CoreMinimal.h"

class UAnimSequence;

class UMorvekPoseBlendInstance : public UAnimInstance
{
    MORVEK_CLASS(UMorvekPoseBlendInstance, UAnimInstance)
public:
    static constexpr int32 NumLimbs = 4;

    TObjectPtr<UAnimSequence> Anim;
    FName PoseName;
    float Time = 0.0f;            // s of Anim to show
    float BlendSeconds = 0.0f;    // cross-fade of the last pose switch
    int32 PoseSerial = 0;         // counts pose switches
    float MaxLimbWeight = 0.0f;
    float LimbWeights[NumLimbs] = {0.0f, 0.0f, 0.0f, 0.0f};
    FVector LimbTargets[NumLimbs];   // where each limb's end bone should be
    FVector LimbPoles[NumLimbs];     // where each limb's middle joint should point

    // A new name or animation is a pose switch (cross-faded over BlendSeconds); Seconds always.
    void SetPose(FName Name, UAnimSequence* NewAnim, float Seconds, float InBlendSeconds);
    // Weights clamped to 0..1.
    void SetLimbTargets(const float Weights[NumLimbs], const FVector Targets[NumLimbs], const FVector Poles[NumLimbs]);

protected:
    FAnimInstanceProxy* CreateAnimInstanceProxy() override;
};
