#pragma once
// UDynamicMeshComponent: a mesh the game writes at run time. The topology (triangles, UVs,
// sections and slot names) is sent once by SetMesh / NotifyMeshUpdated; afterwards positions and
// colours of the same vertex count are edited in GetMesh() and sent with FastNotify* (normals
// and bounds are recomputed by the scene). Collision: none, unless SetComplexCollision(true) makes
// the mesh's own triangles its collision (rebuilt by SetMesh; the usual collision settings then
// say what it blocks and whether it is enabled).

#include "Framework/Components/MeshComponent.h"

class UDynamicMeshComponent : public UMeshComponent
{
    MORVEK_CLASS(UDynamicMeshComponent, UMeshComponent)
public:
    UDynamicMeshComponent();

    // Replaces the whole mesh; a mesh without sections gets one section in slot 0.
    void SetMesh(FMeshData NewMesh);
    [[nodiscard]] FMeshData& GetMesh() { return *Mesh; }
    [[nodiscard]] const FMeshData& GetMesh() const { return *Mesh; }

    // Sends the edited positions (and colours); false when the vertex count changed (use
    // NotifyMeshUpdated) or nothing is registered. Normals and UVs follow from the scene's side.
    bool FastNotifyPositionsUpdated(bool bNormals = false, bool bColors = false, bool bUVs = false);
    bool FastNotifyColorsUpdated() { return FastNotifyPositionsUpdated(false, true); }
    // Sends the whole mesh again (after a change of topology).
    void NotifyMeshUpdated();

    // The triangles of the mesh (as last set by SetMesh) become its collision shape.
    void SetComplexCollision(bool bEnable);
    [[nodiscard]] bool HasComplexCollision() const { return bComplexCollision; }

    FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

protected:
    std::shared_ptr<const FCollisionTriangleMesh> GetBodyComplexMesh() const override { return bComplexCollision ? CollisionMesh : nullptr; }
    std::shared_ptr<const FMeshData> GetRenderMesh() const override { return Mesh; }
    EPrimitiveKind GetPrimitiveKind() const override { return EPrimitiveKind::DynamicMesh; }
    void OnRenderStateCreated(FRenderScene& Scene) override;

private:
    void RebuildCollisionMesh();

    std::shared_ptr<FMeshData> Mesh;
    std::shared_ptr<const FCollisionTriangleMesh> CollisionMesh;
    bool bComplexCollision = false;
};
