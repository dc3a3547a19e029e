#pragma once
// UStaticMeshComponent: a UStaticMesh drawn with its slots' materials (see UMeshComponent).
// Bounds come from the mesh (local bounds through the world transform, times BoundsScale).
// Collision: the mesh's triangles, both faces, in the component's space, built (and shared by
// every component of that mesh) once a component of it has collision on.

#include "Framework/Components/MeshComponent.h"

class FCollisionTriangleMesh;
class UStaticMesh;

class UStaticMeshComponent : public UMeshComponent
{
    MORVEK_CLASS(UStaticMeshComponent, UMeshComponent)
public:
    UStaticMeshComponent();

    // False when NewMesh is already set. Keeps the override materials; rebuilds render state,
    // collision and bounds.
    virtual bool SetStaticMesh(UStaticMesh* NewMesh);
    [[nodiscard]] UStaticMesh* GetStaticMesh() const { return StaticMesh.Get(); }

    // Local bounds of the mesh (zero without one), unscaled.
    void GetLocalBounds(FVector& OutMin, FVector& OutMax) const;

    FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

    // At a travel, once the old world is gone: forgets the collision meshes no body holds (the
    // next use makes them again from the render mesh). Returns how many were forgotten.
    static int32 ReleaseUnusedCollisionMeshes();

protected:
    std::shared_ptr<const FMeshData> GetRenderMesh() const override;
    UMaterialInterface* GetDefaultMaterial(int32 ElementIndex) const override;
    FCollisionShape GetBodyShape() const override;
    std::shared_ptr<const FCollisionTriangleMesh> GetBodyComplexMesh() const override;
    bool HasBodyComplexMesh() const override;

    TObjectPtr<UStaticMesh> StaticMesh;
};
