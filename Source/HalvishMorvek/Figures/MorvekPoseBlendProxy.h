#pragma once
// FMorvekPoseBlendProxy: builds the pose blend instance's pose from its copies: the sampled
// frame, a cross-fade from the pose frozen at the last switch, then the limb IK.

#include "Anim/AnimInstanceProxy.h"
#include "Figures/MorvekPoseBlendInstance.h"

#include <vector>

class FMorvekPoseBlendProxy : public FAnimInstanceProxy
{
public:
    void PreUpdate(UAnimInstance* InAnimInstance, float DeltaSeconds) override;
    void Evaluate(FPoseContext& Output) override;

    const UAnimSequence* Anim = nullptr;
    float Time = 0.0f;
    float MaxLimbWeight = 0.0f;
    float LimbWeights[UMorvekPoseBlendInstance::NumLimbs] = {0.0f, 0.0f, 0.0f, 0.0f};
    FVector LimbTargets[UMorvekPoseBlendInstance::NumLimbs];
    FVector LimbPoles[UMorvekPoseBlendInstance::NumLimbs];
    float BlendSeconds = 0.0f;
    float BlendAlpha = 1.0f;
    float BlendElapsed = 0.0f;
    int32 LastSerial = 0;
    bool bSnapshotPending = false;
    std::vector<FTransform> LastPose;
    std::vector<FTransform> FromPose;

private:
    void SolveLimbs(FPoseContext& Output);
    // Bone indices of the twelve limb bones, resolved once per skeleton.
    const FReferenceSkeleton* LimbSkeleton = nullptr;
    int32 LimbBones[UMorvekPoseBlendInstance::NumLimbs][3] = {};
    std::vector<FTransform> Component;
};
