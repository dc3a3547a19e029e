/*
 * Appends bones to two parallel arrays, one of names with parents and one of local transforms, and
 * answers lookups by index or name. Because a parent must already exist when its child is added,
 * one forward pass can build the component-space pose.
 */
#include "Anim/ReferenceSkeleton.h"

#include "Anim/AnimLog.h"

int32 FReferenceSkeleton::AddBone(FName Name, int32 Parent, const FTransform& RefLocal)
{
    if (Parent < INDEX_NONE || Parent >= GetNum() || Name.IsNone() || FindBoneIndex(Name) != INDEX_NONE)
    {
        UE_LOG(LogAnim, Warning, "Skeleton: bone '%s' refused (parent %d of %d bones, or a repeated name)",
               Name.ToString().c_str(), Parent, GetNum());
        return INDEX_NONE;
    }
    Bones.push_back(FMeshBoneInfo{Name, Parent});
    RefPose.push_back(RefLocal);
    return GetNum() - 1;
}

int32 FReferenceSkeleton::FindBoneIndex(FName Name) const
{
    for (size_t I = 0; I < Bones.size(); ++I)
        if (Bones[I].Name == Name)
            return static_cast<int32>(I);
    return INDEX_NONE;
}

FName FReferenceSkeleton::GetBoneName(int32 Index) const
{
    return Index >= 0 && Index < GetNum() ? Bones[size_t(Index)].Name : FName();
}

int32 FReferenceSkeleton::GetParentIndex(int32 Index) const
{
    return Index >= 0 && Index < GetNum() ? Bones[size_t(Index)].ParentIndex : INDEX_NONE;
}

std::vector<FTransform> FReferenceSkeleton::GetRefComponentPose() const
{
    std::vector<FTransform> Out(RefPose.size());
    for (size_t I = 0; I < RefPose.size(); ++I)
    {
        const int32 Parent = Bones[I].ParentIndex;
        // Out[Parent] is already final, since AddBone accepts only an earlier bone as parent. With
        // parents -1, 0, 1, bone 2 becomes RefPose[2] * (RefPose[1] * RefPose[0]).
        Out[I] = Parent == INDEX_NONE ? RefPose[I] : RefPose[I] * Out[size_t(Parent)];
    }
    return Out;
}
