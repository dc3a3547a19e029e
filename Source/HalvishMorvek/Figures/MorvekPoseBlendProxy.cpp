/*
 * Turns the instance's stored pose into the final bone transforms. PreUpdate copies the instance's
 * values and works out how far the cross-fade has come; Evaluate then samples the clip, blends it
 * from the pose shown at the last switch and bends the limbs on top. The two share the snapshot
 * flag: PreUpdate raises it on a switch, and Evaluate clears it once the old pose is saved.
 */
#include "Figures/MorvekPoseBlendProxy.h"

#include "Anim/AnimPose.h"
#include "Anim/AnimSequence.h"
#include "Figures/MorvekFigureVisual.h"

#include <algorithm>

namespace
{
const char* const LimbBoneNames[UMorvekPoseBlendInstance::NumLimbs][3] = {
    {"LeftArm", "LeftForeArm", "LeftHand"},
    {"RightArm", "RightForeArm", "RightHand"},
    {"LeftUpLeg", "LeftLeg", "LeftFoot"},
    {"RightUpLeg", "RightLeg", "RightFoot"},
};
}

void FMorvekPoseBlendProxy::PreUpdate(UAnimInstance* InAnimInstance, float DeltaSeconds)
{
    FAnimInstanceProxy::PreUpdate(InAnimInstance, DeltaSeconds);
    const auto* Instance = Cast<UMorvekPoseBlendInstance>(InAnimInstance);
    if (!Instance)
        return;
    Anim = Instance->Anim.Get();
    Time = Instance->Time;
    MaxLimbWeight = Instance->MaxLimbWeight;
    for (int32 I = 0; I < UMorvekPoseBlendInstance::NumLimbs; ++I)
    {
        LimbWeights[I] = Instance->LimbWeights[I];
        LimbTargets[I] = Instance->LimbTargets[I];
        LimbPoles[I] = Instance->LimbPoles[I];
    }
    if (Instance->PoseSerial == LastSerial)
        BlendElapsed += DeltaSeconds;
    else
    {
        LastSerial = Instance->PoseSerial;
        BlendSeconds = Instance->BlendSeconds;
        BlendElapsed = 0.0f;
        bSnapshotPending = true;
    }
    // A near-zero blend time counts as finished, which also avoids dividing by it. At 0.04 s into
    // a 0.1 s fade the value is 0.4 before smoothing.
    BlendAlpha = BlendSeconds <= 0.0001f ? 1.0f : MorvekSmoothStep(std::clamp(BlendElapsed / BlendSeconds, 0.0f, 1.0f));
}

void FMorvekPoseBlendProxy::Evaluate(FPoseContext& Output)
{
    if (!Anim || !Output.Skeleton)
    {
        FAnimInstanceProxy::Evaluate(Output);
        return;
    }
    Anim->SamplePose(Time, *Output.Skeleton, Output.Pose);
    if (bSnapshotPending)
    {
        bSnapshotPending = false;
        // LastPose still holds the previous evaluation's result, half-finished blend included, so
        // an interrupted fade continues from what was shown. On the first evaluation it is empty,
        // and the size test below skips the blend.
        FromPose = LastPose;
    }
    if (BlendAlpha < 1.0f && FromPose.size() == Output.Pose.size())
        AnimPose::BlendFrom(FromPose, BlendAlpha, Output.Pose);
    // Saved before the limbs are bent, so IK results do not leak into the next cross-fade.
    LastPose = Output.Pose;
    if (MaxLimbWeight > 0.001f)
        SolveLimbs(Output);
}

void FMorvekPoseBlendProxy::SolveLimbs(FPoseContext& Output)
{
    const FReferenceSkeleton& Skeleton = *Output.Skeleton;
    // Bone indices are looked up again only when the skeleton changes; a limb with a missing bone
    // is skipped below.
    if (LimbSkeleton != &Skeleton)
    {
        LimbSkeleton = &Skeleton;
        for (int32 L = 0; L < UMorvekPoseBlendInstance::NumLimbs; ++L)
            for (int32 B = 0; B < 3; ++B)
                LimbBones[L][B] = Skeleton.FindBoneIndex(FName(LimbBoneNames[L][B]));
    }
    AnimPose::LocalToComponent(Skeleton, Output.Pose, Component);
    for (int32 L = 0; L < UMorvekPoseBlendInstance::NumLimbs; ++L)
    {
        const int32 Root = LimbBones[L][0], Joint = LimbBones[L][1], End = LimbBones[L][2];
        if (LimbWeights[L] <= 0.001f || Root == INDEX_NONE || Joint == INDEX_NONE || End == INDEX_NONE)
            continue;
        FTransform& R = Component[size_t(Root)];
        FTransform& J = Component[size_t(Joint)];
        FTransform& E = Component[size_t(End)];
        // The weight moves the goal, not the solved pose: at 0.25 the end bone aims a quarter of
        // the way from its animated place to the target.
        const FVector Effector = E.GetLocation() + (LimbTargets[L] - E.GetLocation()) * double(LimbWeights[L]);
        AnimPose::SolveTwoBoneIK(R, J, E, Effector, LimbPoles[L]);
        // The limb's three bones move; what hangs below the end follows it through its local pose.
        for (int32 Bone : {Root, Joint, End})
            Output.Pose[size_t(Bone)] = AnimPose::ComponentToLocalBone(Skeleton, Component, Bone);
    }
}
