#pragma once
// USkeletalMesh: a skinned figure asset: its skeleton, the render module's FMeshData with four
// bone weights a vertex (in the reference pose, shared with the render scene) and one default
// material per slot. Made by the asset loader from a ".skmesh" figure file.

#include "Anim/ReferenceSkeleton.h"
#include "Assets/StaticMesh.h"
#include "Core/Math/Matrix.h"

class USkeletalMesh : public UObject
{
    MORVEK_CLASS(USkeletalMesh, UObject)
public:
    // Set once by whoever makes the object; Materials as for UStaticMesh::SetMesh.
    void SetMesh(FReferenceSkeleton InSkeleton, std::shared_ptr<const FMeshData> InMesh, std::vector<FStaticMaterial> Materials);

    [[nodiscard]] const FReferenceSkeleton& GetRefSkeleton() const { return Skeleton; }
    [[nodiscard]] const std::shared_ptr<const FMeshData>& GetMeshData() const { return Mesh; }
    // Per bone: mesh space to the bone's reference-pose space (the inverse of its component-space
    // reference transform), so a palette entry is InverseBind * posed bone.
    [[nodiscard]] const std::vector<FMatrix>& GetInverseBindMatrices() const { return InverseBind; }
    [[nodiscard]] FMeshBounds GetBounds() const { return Mesh ? Mesh->Bounds : FMeshBounds(); }
    [[nodiscard]] const std::vector<FStaticMaterial>& GetMaterials() const { return Materials; }
    [[nodiscard]] UMaterialInterface* GetMaterial(int32 Index) const;

private:
    FReferenceSkeleton Skeleton;
    std::shared_ptr<const FMeshData> Mesh;
    std::vector<FMatrix> InverseBind;
    std::vector<FStaticMaterial> Materials;
};
