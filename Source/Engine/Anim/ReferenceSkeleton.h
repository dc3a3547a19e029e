#pragma once
// FReferenceSkeleton: a figure's bones in order, each after its parent, with the reference
// (bind) pose as local transforms relative to the parent (centimetres, the mesh's space for the
// root). Bone names compare without regard to case.

#include "Core/CoreTypes.h"
#include "Core/Math/Transform.h"
#include "Core/Name.h"

#include <vector>

struct FMeshBoneInfo
{
    FName Name;
    int32 ParentIndex = INDEX_NONE;
};

class FReferenceSkeleton
{
public:
    // Appends a bone; Parent must be an earlier bone or INDEX_NONE (a root). Returns its index,
    // or INDEX_NONE (logged) for a bad parent or a repeated name.
    int32 AddBone(FName Name, int32 Parent, const FTransform& RefLocal);

    [[nodiscard]] int32 GetNum() const { return static_cast<int32>(Bones.size()); }
    [[nodiscard]] int32 FindBoneIndex(FName Name) const;
    [[nodiscard]] FName GetBoneName(int32 Index) const;
    [[nodiscard]] int32 GetParentIndex(int32 Index) const;
    [[nodiscard]] const std::vector<FMeshBoneInfo>& GetBoneInfo() const { return Bones; }
    [[nodiscard]] const std::vector<FTransform>& GetRefBonePose() const { return RefPose; }
    // The reference pose in component space (each bone through its parents).
    [[nodiscard]] std::vector<FTransform> GetRefComponentPose() const;

private:
    std::vector<FMeshBoneInfo> Bones;
    std::vector<FTransform> RefPose;
};
