/*
 * Holds a mesh with its default materials and answers lookups by slot. SetMesh forces the material
 * list to the mesh's slot count and names, so slot indices mean the same in both.
 */
#include "Assets/StaticMesh.h"

#include "Assets/MaterialInterface.h"
#include "Object/Class.h"

MORVEK_IMPLEMENT_CLASS(UStaticMesh, CLASS_None)
{
}

void UStaticMesh::SetMesh(std::shared_ptr<const FMeshData> InMesh, std::vector<FStaticMaterial> Materials)
{
    Mesh = std::move(InMesh);
    StaticMaterials = std::move(Materials);
    // With 3 slots and 1 material passed in, two entries without a material are added; with no
    // mesh the list ends up empty.
    const size_t NumSlots = Mesh ? Mesh->SlotNames.size() : 0;
    StaticMaterials.resize(NumSlots);
    for (size_t I = 0; I < NumSlots; ++I)
        StaticMaterials[I].MaterialSlotName = Mesh->SlotNames[I];
}

FMeshBounds UStaticMesh::GetBounds() const
{
    return Mesh ? Mesh->Bounds : FMeshBounds();
}

FBox UStaticMesh::GetBoundingBox() const
{
    const FMeshBounds B = GetBounds();
    return FBox(B.Origin - B.BoxExtent, B.Origin + B.BoxExtent);
}

UMaterialInterface* UStaticMesh::GetMaterial(int32 Index) const
{
    return (Index >= 0 && size_t(Index) < StaticMaterials.size()) ? StaticMaterials[size_t(Index)].MaterialInterface.Get() : nullptr;
}

int32 UStaticMesh::GetMaterialIndex(FName SlotName) const
{
    // When two slots share a name, the lower index wins.
    for (size_t I = 0; I < StaticMaterials.size(); ++I)
        if (StaticMaterials[I].MaterialSlotName == SlotName)
            return int32(I);
    return INDEX_NONE;
}
