#pragma once
// UStaticMesh: a triangle mesh asset: the render module's immutable FMeshData (shared with the
// render scene) plus one default material per material slot. Meshes are made by the asset loader
// from the mesh registry ("/Engine/BasicShapes/Cube" and meshes registered in code).

#include "Object/Object.h"
#include "Object/ObjectPtr.h"
#include "Render/MeshData.h"

#include <memory>
#include <vector>

class UMaterialInterface;

struct FStaticMaterial
{
    TObjectPtr<UMaterialInterface> MaterialInterface;
    FName MaterialSlotName;
};

class UStaticMesh : public UObject
{
    MORVEK_CLASS(UStaticMesh, UObject)
public:
    // Set once by whoever makes the object; Materials has one entry per slot of the mesh (missing
    // entries are added with no material, extra ones dropped).
    void SetMesh(std::shared_ptr<const FMeshData> Mesh, std::vector<FStaticMaterial> Materials);

    // Null for a mesh that was never set up.
    [[nodiscard]] const std::shared_ptr<const FMeshData>& GetMeshData() const { return Mesh; }

    // Local bounds in centimetres (box half size and sphere radius around the box centre).
    [[nodiscard]] FMeshBounds GetBounds() const;
    [[nodiscard]] FBox GetBoundingBox() const;

    [[nodiscard]] const std::vector<FStaticMaterial>& GetStaticMaterials() const { return StaticMaterials; }
    // The default material of slot Index; null out of range.
    [[nodiscard]] UMaterialInterface* GetMaterial(int32 Index) const;
    // Slot index of a slot name (without regard to case), or INDEX_NONE.
    [[nodiscard]] int32 GetMaterialIndex(FName SlotName) const;

private:
    std::shared_ptr<const FMeshData> Mesh;
    std::vector<FStaticMaterial> StaticMaterials;
};
