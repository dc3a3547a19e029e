#pragma once
// FPoseContext: the pose an animation evaluation writes: one local transform per bone of its
// skeleton (relative to the parent bone; the root relative to the mesh).

#include "Anim/ReferenceSkeleton.h"

#include <vector>

struct FPoseContext
{
    const FReferenceSkeleton* Skeleton = nullptr;
    std::vector<FTransform> Pose;
    bool bExpectsAdditive = false;   // the output is an additive pose (identity means "no change")

    [[nodiscard]] int32 GetNumBones() const { return static_cast<int32>(Pose.size()); }
    void ResetToRefPose()
    {
        if (Skeleton)
            Pose = Skeleton->GetRefBonePose();
        else
            Pose.clear();
    }
    void ResetToAdditiveIdentity() { Pose.assign(Skeleton ? size_t(Skeleton->GetNum()) : 0, FTransform::Identity); }
};
