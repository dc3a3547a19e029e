/*
 * Copies the asset pointer and play head in PreUpdate, then samples that asset in Evaluate without
 * going back to the instance.
 */
#include "Anim/AnimSingleNodeInstanceProxy.h"

#include "Anim/AnimSequence.h"
#include "Anim/AnimSingleNodeInstance.h"

void FAnimSingleNodeInstanceProxy::PreUpdate(UAnimInstance* InAnimInstance, float DeltaSeconds)
{
    FAnimInstanceProxy::PreUpdate(InAnimInstance, DeltaSeconds);
    const auto* Single = Cast<UAnimSingleNodeInstance>(InAnimInstance);
    // An instance of another class casts to null, which clears the asset and leads Evaluate to the
    // base pose.
    Asset = Single ? Single->GetAnimationAsset() : nullptr;
    CurrentTime = Single ? Single->GetCurrentTime() : 0.0f;
}

void FAnimSingleNodeInstanceProxy::Evaluate(FPoseContext& Output)
{
    if (!Asset || !Output.Skeleton)
    {
        FAnimInstanceProxy::Evaluate(Output);
        return;
    }
    Asset->SamplePose(CurrentTime, *Output.Skeleton, Output.Pose);
}
