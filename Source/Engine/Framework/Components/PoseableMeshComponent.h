#pragma once
// UPoseableMeshComponent: a skeletal mesh posed bone by bone from code, with no anim instance.
// A bone set in component or world space carries its children with it.

#include "Framework/Components/SkeletalMeshComponent.h"

enum class EBoneSpaces : uint8 { WorldSpace, ComponentSpace };

class UPoseableMeshComponent : public USkeletalMeshComponent
{
    MORVEK_CLASS(UPoseableMeshComponent, USkeletalMeshComponent)
public:
    UPoseableMeshComponent();

    // Unknown bones are ignored (and read as the component's transform).
    void SetBoneTransformByName(FName BoneName, const FTransform& Transform, EBoneSpaces Space);
    void SetBoneLocationByName(FName BoneName, const FVector& Location, EBoneSpaces Space);
    void SetBoneRotationByName(FName BoneName, const FRotator& Rotation, EBoneSpaces Space);
    [[nodiscard]] FTransform GetBoneTransformByName(FName BoneName, EBoneSpaces Space) const;
    // Back to the reference pose (local to its parent).
    void ResetBoneTransformByName(FName BoneName);
    // Takes the local pose of Source where both meshes share the skeleton, else nothing.
    void CopyPoseFromSkeletalComponent(const USkeletalMeshComponent* Source);
};
