#pragma once
// FMorvekLookAnimProxy: the single-node pose, cross-faded at clip switches, with the arms-out
// overlay and the head look applied from the copies PreUpdate took.

#include "Anim/AnimSingleNodeInstanceProxy.h"
#include "Core/Math/Vector.h"

#include <vector>

class FMorvekLookAnimProxy : public FAnimSingleNodeInstanceProxy
{
public:
    void PreUpdate(UAnimInstance* InAnimInstance, float DeltaSeconds) override;
    void Evaluate(FPoseContext& Output) override;

    FVector LookDirection = FVector::ZeroVector;
    float LookWeight = 0.0f;
    float SpineShare = 0.15f;
    float NeckShare = 0.35f;
    int32 PoseSerial = 0;
    float PoseBlendSeconds = 0.2f;
    float ArmsOutWeight = 0.0f;
    float ArmsOutDegrees = 0.0f;
    float DeltaSeconds = 0.0f;
    std::vector<FTransform> LastPose;
    std::vector<FTransform> FromPose;
    int32 LastSerial = 0;
    float BlendLeft = 0.0f;

private:
    void ApplyArmsOut(FPoseContext& Output);
    void ApplyLook(FPoseContext& Output);
    std::vector<FTransform> Component;
};
