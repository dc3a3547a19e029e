/*
 * Fills a skinned mesh asset in one call, sizing the material list to the mesh's slots and
 * deriving one inverse bind matrix per reference-pose bone.
 */
#include "Assets/SkeletalMesh.h"

#include "Assets/MaterialInterface.h"
#include "Object/Class.h"

MORVEK_IMPLEMENT_CLASS(USkeletalMesh, CLASS_None)
{
}

void USkeletalMesh::SetMesh(FReferenceSkeleton InSkeleton, std::shared_ptr<const FMeshData> InMesh,
                            std::vector<FStaticMaterial> InMaterials)
{
    Skeleton = std::move(InSkeleton);
    Mesh = std::move(InMesh);
    Materials = std::move(InMaterials);
    const size_t NumSlots = Mesh ? Mesh->SlotNames.size() : 0;
    Materials.resize(NumSlots);
    for (size_t I = 0; I < NumSlots; ++I)
        Materials[I].MaterialSlotName = Mesh->SlotNames[I];
    // Emptied first so a second call leaves no matrices of the earlier skeleton; entries follow
    // the order of GetRefComponentPose, one per bone.
    InverseBind.clear();
    for (const FTransform& Bone : Skeleton.GetRefComponentPose())
        InverseBind.push_back(Bone.Inverse().ToMatrixWithScale());
}

UMaterialInterface* USkeletalMesh::GetMaterial(int32 Index) const
{
    return (Index >= 0 && size_t(Index) < Materials.size()) ? Materials[size_t(Index)].MaterialInterface.Get() : nullptr;
}
