/*
 * Drives one pose per frame through a proxy: initialization stores the skeleton and builds the
 * proxy, each update runs the native step first so that the proxy copies fresh values, and
 * evaluation lets the proxy fill the pose.
 */
#include "Anim/AnimInstance.h"

#include "Anim/AnimInstanceProxy.h"
#include "Object/Class.h"

MORVEK_IMPLEMENT_CLASS(UAnimInstance, CLASS_None)
{
}

UAnimInstance::UAnimInstance() = default;
UAnimInstance::~UAnimInstance() = default;

void UAnimInstance::InitializeAnimation(const FReferenceSkeleton* InSkeleton)
{
    Skeleton = InSkeleton;
    Proxy.reset(CreateAnimInstanceProxy());
}

void UAnimInstance::UpdateAnimation(float DeltaSeconds)
{
    NativeUpdateAnimation(DeltaSeconds);
    if (Proxy)
        Proxy->PreUpdate(this, DeltaSeconds);
}

void UAnimInstance::EvaluateAnimation(FPoseContext& Output)
{
    Output.Skeleton = Skeleton;
    if (!Proxy || !Skeleton)
    {
        Output.ResetToRefPose();
        return;
    }
    Proxy->Evaluate(Output);
    // Subclasses may supply their own proxy, so a pose whose bone count does not match the
    // skeleton is replaced.
    if (Output.GetNumBones() != Skeleton->GetNum())
        Output.ResetToRefPose();
}

FAnimInstanceProxy* UAnimInstance::CreateAnimInstanceProxy()
{
    return new FAnimInstanceProxy();
}
