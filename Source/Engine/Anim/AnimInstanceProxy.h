#pragma once
// FAnimInstanceProxy: the half of an anim instance that builds the pose. PreUpdate runs on the
// game thread and copies what Evaluate needs from the instance; Evaluate reads only the proxy's
// own copies, so an engine may run it elsewhere. The base outputs the reference pose.

#include "Anim/PoseContext.h"

class UAnimInstance;

class FAnimInstanceProxy
{
public:
    virtual ~FAnimInstanceProxy() = default;

    // Game thread, once per animation update, after the instance's own update.
    virtual void PreUpdate(UAnimInstance* InAnimInstance, float DeltaSeconds);
    // Output.Skeleton is set; fill Output.Pose.
    virtual void Evaluate(FPoseContext& Output);

    [[nodiscard]] const FReferenceSkeleton* GetSkeleton() const { return Skeleton; }

protected:
    const FReferenceSkeleton* Skeleton = nullptr;
};
