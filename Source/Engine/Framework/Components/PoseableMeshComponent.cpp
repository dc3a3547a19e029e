/*
 * Poses a skeletal mesh from calls instead of an animation. The pose is held twice:
 * ComponentSpace, relative to the component, and LocalPose, relative to each bone's parent. An
 * edit writes one of them, derives the other from it and ends with FinalizeBoneTransforms, so both
 * must agree before that call.
 */
#include "Framework/Components/PoseableMeshComponent.h"

#include "Anim/AnimPose.h"
#include "Assets/SkeletalMesh.h"
#include "Object/Class.h"

MORVEK_IMPLEMENT_CLASS(UPoseableMeshComponent, CLASS_None)
{
}

UPoseableMeshComponent::UPoseableMeshComponent()
{
    // Posed from code: nothing to advance each frame.
    PrimaryComponentTick.bCanEverTick = false;
}

void UPoseableMeshComponent::SetBoneTransformByName(FName BoneName, const FTransform& Transform, EBoneSpaces Space)
{
    // The index is also checked against the pose array, so a bone without a slot there is ignored.
    const int32 Bone = GetBoneIndex(BoneName);
    if (Bone == INDEX_NONE || size_t(Bone) >= ComponentSpace.size())
        return;
    ComponentSpace[size_t(Bone)] =
        Space == EBoneSpaces::WorldSpace ? Transform.GetRelativeTransform(GetComponentTransform()) : Transform;
    const FReferenceSkeleton& Skeleton = SkeletalMesh->GetRefSkeleton();
    // Only this bone's local transform is derived again. Rebuilding component space from LocalPose
    // then carries its children along, as their own local transforms did not change.
    LocalPose[size_t(Bone)] = AnimPose::ComponentToLocalBone(Skeleton, ComponentSpace, Bone);
    AnimPose::LocalToComponent(Skeleton, LocalPose, ComponentSpace);
    FinalizeBoneTransforms();
}

void UPoseableMeshComponent::SetBoneLocationByName(FName BoneName, const FVector& Location, EBoneSpaces Space)
{
    // Reads, changes one part and writes back in the same space, so the bone's other parts
    // survive.
    FTransform T = GetBoneTransformByName(BoneName, Space);
    T.SetTranslation(Location);
    SetBoneTransformByName(BoneName, T, Space);
}

void UPoseableMeshComponent::SetBoneRotationByName(FName BoneName, const FRotator& Rotation, EBoneSpaces Space)
{
    FTransform T = GetBoneTransformByName(BoneName, Space);
    T.SetRotation(FQuat(Rotation));
    SetBoneTransformByName(BoneName, T, Space);
}

FTransform UPoseableMeshComponent::GetBoneTransformByName(FName BoneName, EBoneSpaces Space) const
{
    const int32 Bone = GetBoneIndex(BoneName);
    if (Bone == INDEX_NONE || size_t(Bone) >= ComponentSpace.size())
        return Space == EBoneSpaces::WorldSpace ? GetComponentTransform() : FTransform::Identity;
    return Space == EBoneSpaces::WorldSpace ? GetBoneTransform(Bone) : ComponentSpace[size_t(Bone)];
}

void UPoseableMeshComponent::ResetBoneTransformByName(FName BoneName)
{
    const int32 Bone = GetBoneIndex(BoneName);
    if (Bone == INDEX_NONE || size_t(Bone) >= LocalPose.size())
        return;
    const FReferenceSkeleton& Skeleton = SkeletalMesh->GetRefSkeleton();
    // Children keep their local transforms and so move with the bone.
    LocalPose[size_t(Bone)] = Skeleton.GetRefBonePose()[size_t(Bone)];
    AnimPose::LocalToComponent(Skeleton, LocalPose, ComponentSpace);
    FinalizeBoneTransforms();
}

void UPoseableMeshComponent::CopyPoseFromSkeletalComponent(const USkeletalMeshComponent* Source)
{
    if (!Source || !SkeletalMesh || Source->GetNumBones() != GetNumBones())
        return;
    const std::vector<FTransform>& SourceSpace = Source->GetComponentSpaceTransforms();
    if (SourceSpace.size() != ComponentSpace.size())
        return;
    // Component space arrives complete, so only the local pose has to be derived, bone by bone.
    // Without that, the next single-bone edit would rebuild from the old pose.
    ComponentSpace = SourceSpace;
    const FReferenceSkeleton& Skeleton = SkeletalMesh->GetRefSkeleton();
    for (int32 B = 0; B < Skeleton.GetNum(); ++B)
        LocalPose[size_t(B)] = AnimPose::ComponentToLocalBone(Skeleton, ComponentSpace, B);
    FinalizeBoneTransforms();
}
