#pragma once
// Pose operations on local bone poses (one FTransform per bone of a skeleton, relative to the
// parent) and component-space poses (relative to the mesh): space changes, blending, turning a
// bone in component space and two-bone IK. All functions ignore bones out of range.

#include "Anim/ReferenceSkeleton.h"

#include <vector>

namespace AnimPose
{
// Component-space transforms of a local pose.
void LocalToComponent(const FReferenceSkeleton& Skeleton, const std::vector<FTransform>& Local,
                      std::vector<FTransform>& OutComponent);
// Local transform of Bone from its component-space transform and its parent's.
[[nodiscard]] FTransform ComponentToLocalBone(const FReferenceSkeleton& Skeleton, const std::vector<FTransform>& Component,
                                              int32 Bone);

// InOut = From blended toward InOut by Alpha (0: From, 1: InOut unchanged); locations and scales
// linearly, rotations by the shortest arc. Nothing when the bone counts differ.
void BlendFrom(const std::vector<FTransform>& From, float Alpha, std::vector<FTransform>& InOut);

// Turns Bone by Rotation about its own position, in component space; its children follow.
// Component is brought up to date with Local afterwards.
void RotateBoneInComponentSpace(const FReferenceSkeleton& Skeleton, int32 Bone, const FQuat& Rotation,
                                std::vector<FTransform>& Local, std::vector<FTransform>& Component);

// Two-bone IK in component space: moves Joint and End so End reaches Effector (or points at it,
// fully stretched, when out of reach; the bones never stretch), bending Joint toward JointTarget.
// Root keeps its location; Root and Joint turn to follow; End keeps its rotation.
void SolveTwoBoneIK(FTransform& Root, FTransform& Joint, FTransform& End, const FVector& Effector,
                    const FVector& JointTarget);
}
