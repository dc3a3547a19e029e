/*
 * Supplies the base pose that derived proxies fall back to: the additive identity when the caller
 * expects an additive pose, else the reference pose.
 */
#include "Anim/AnimInstanceProxy.h"

#include "Anim/AnimInstance.h"

void FAnimInstanceProxy::PreUpdate(UAnimInstance* InAnimInstance, float DeltaSeconds)
{
    (void)DeltaSeconds;
    Skeleton = InAnimInstance ? InAnimInstance->GetSkeleton() : nullptr;
}

void FAnimInstanceProxy::Evaluate(FPoseContext& Output)
{
    if (Output.bExpectsAdditive)
        Output.ResetToAdditiveIdentity();
    else
        Output.ResetToRefPose();
}
