/*
 * Holds a mesh that is edited in place and sends it to the render scene. SetMesh and
 * NotifyMeshUpdated send everything, FastNotifyPositionsUpdated normally sends only vertices, and
 * RebuildCollisionMesh makes the collision triangles from the same data when complex collision is
 * on.
 */
#include "Framework/Components/DynamicMeshComponent.h"

#include "Physics/CollisionTriangleMesh.h"

MORVEK_IMPLEMENT_CLASS(UDynamicMeshComponent, CLASS_None) {}

UDynamicMeshComponent::UDynamicMeshComponent() : Mesh(std::make_shared<FMeshData>())
{
    CollisionEnabled = ECollisionEnabled::NoCollision;
}

void UDynamicMeshComponent::SetMesh(FMeshData NewMesh)
{
    NewMesh.EnsureSingleSection();
    // CalcBounds reads these stored bounds, so they must be fresh before NotifyMeshUpdated.
    NewMesh.ComputeBounds();
    *Mesh = std::move(NewMesh);
    NotifyMeshUpdated();
    if (bComplexCollision)
        RebuildCollisionMesh();
}

void UDynamicMeshComponent::SetComplexCollision(bool bEnable)
{
    if (bComplexCollision == bEnable)
        return;
    bComplexCollision = bEnable;
    RebuildCollisionMesh();
}

void UDynamicMeshComponent::RebuildCollisionMesh()
{
    CollisionMesh.reset();
    if (bComplexCollision && !Mesh->Indices.empty())
    {
        const std::vector<int32> Indices(Mesh->Indices.begin(), Mesh->Indices.end());
        CollisionMesh = FCollisionTriangleMesh::Create(Mesh->Positions, Indices);
    }
    // Also runs when no collision mesh was made, so that the physics state does not keep the old
    // triangles.
    RecreatePhysicsState();
}

bool UDynamicMeshComponent::FastNotifyPositionsUpdated(bool bNormals, bool bColors, bool bUVs)
{
    (void)bNormals;
    (void)bUVs;
    Mesh->ComputeBounds();
    UpdateBounds();
    FRenderScene* Scene = GetRenderScene();
    if (!Scene)
        return false;
    // OnRenderStateCreated skips an empty mesh, so the scene may have no dynamic mesh to update
    // yet; then the whole mesh is sent.
    if (!Scene->FindPrimitive(RenderHandle)->DynamicMesh)
    {
        NotifyMeshUpdated();
        return true;
    }
    return Scene->UpdateDynamicMeshVertices(RenderHandle, Mesh->Positions,
                                            bColors ? std::span<const FColor>(Mesh->Colors) : std::span<const FColor>());
}

void UDynamicMeshComponent::NotifyMeshUpdated()
{
    UpdateBounds();
    MarkRenderStateDirty();
    if (FRenderScene* Scene = GetRenderScene())
        OnRenderStateCreated(*Scene);
}

void UDynamicMeshComponent::OnRenderStateCreated(FRenderScene& Scene)
{
    if (!Mesh->Positions.empty())
        Scene.SetDynamicMesh(RenderHandle, *Mesh);
}

FBoxSphereBounds UDynamicMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    // Without vertices the mesh has no bounds of its own, so the base's are used.
    if (Mesh->Positions.empty())
        return UMeshComponent::CalcBounds(LocalToWorld);
    return FBoxSphereBounds(Mesh->Bounds.Origin, Mesh->Bounds.BoxExtent, Mesh->Bounds.SphereRadius).TransformBy(LocalToWorld);
}
