#include "Framework/Components/StaticMeshComponent.h"

#include "Assets/StaticMesh.h"
#include "Physics/CollisionTriangleMesh.h"
#include "Render/MeshRegistry.h"

#include <map>

MORVEK_IMPLEMENT_CLASS(UStaticMeshComponent, CLASS_None)
{
    MORVEK_PROPERTY(StaticMesh);
}

namespace
{
// One collision mesh per render mesh, made on first use. Meshes live for the process (assets
// belong to the asset manager), so entries are never stale; a freed mesh's entry just expires.
using FCollisionMeshCache =
    std::map<const FMeshData*, std::pair<std::weak_ptr<const FMeshData>, std::shared_ptr<const FCollisionTriangleMesh>>>;

FCollisionMeshCache& CollisionMeshes()
{
    static FCollisionMeshCache Cache;
    return Cache;
}

std::shared_ptr<const FCollisionTriangleMesh> CollisionMeshFor(const std::shared_ptr<const FMeshData>& Mesh)
{
    FCollisionMeshCache& Cache = CollisionMeshes();
    if (!Mesh || Mesh->GetNumTriangles() == 0)
        return nullptr;
    auto It = Cache.find(Mesh.get());
    if (It != Cache.end() && !It->second.first.expired())
        return It->second.second;
    // A mesh drawn before its collision turned on may have given its streams to the renderer.
    FMeshRegistry& Registry = FMeshRegistry::Get();
    const bool bGivenBack = Mesh->bStreamsGivenBack;
    if (!Registry.RestoreStreams(*Mesh))
        return nullptr;
    std::vector<int32> Indices(Mesh->Indices.begin(), Mesh->Indices.end());
    std::shared_ptr<const FCollisionTriangleMesh> Collision = FCollisionTriangleMesh::Create(Mesh->Positions, Indices);
    if (bGivenBack)
        Registry.GiveBackStreams(*Mesh);
    Cache[Mesh.get()] = {Mesh, Collision};
    return Collision;
}
}

int32 UStaticMeshComponent::ReleaseUnusedCollisionMeshes()
{
    int32 Released = 0;
    FCollisionMeshCache& Cache = CollisionMeshes();
    for (auto It = Cache.begin(); It != Cache.end();)
    {
        // Held by the cache alone: no body of any world collides with it now.
        if (It->second.first.expired() || It->second.second.use_count() <= 1)
        {
            Released += It->second.second ? 1 : 0;
            It = Cache.erase(It);
        }
        else
            ++It;
    }
    return Released;
}

UStaticMeshComponent::UStaticMeshComponent() = default;

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
    if (NewMesh == StaticMesh.Get())
        return false;
    StaticMesh = NewMesh;
    MarkRenderStateDirty();
    if (IsRegistered())
        RecreatePhysicsState();
    else
        UpdateBounds();
    return true;
}

void UStaticMeshComponent::GetLocalBounds(FVector& OutMin, FVector& OutMax) const
{
    const FMeshBounds Local = StaticMesh ? StaticMesh->GetBounds() : FMeshBounds();
    OutMin = Local.Origin - Local.BoxExtent;
    OutMax = Local.Origin + Local.BoxExtent;
}

FBoxSphereBounds UStaticMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    if (!StaticMesh || !StaticMesh->GetMeshData())
        return UMeshComponent::CalcBounds(LocalToWorld);
    const FMeshBounds Local = StaticMesh->GetBounds();
    FBoxSphereBounds Bounds(Local.Origin, Local.BoxExtent, Local.SphereRadius);
    // Unscaled, as every CalcBounds: GetBounds applies BoundsScale once.
    return Bounds.TransformBy(LocalToWorld);
}

std::shared_ptr<const FMeshData> UStaticMeshComponent::GetRenderMesh() const
{
    return StaticMesh ? StaticMesh->GetMeshData() : nullptr;
}

UMaterialInterface* UStaticMeshComponent::GetDefaultMaterial(int32 ElementIndex) const
{
    return StaticMesh ? StaticMesh->GetMaterial(ElementIndex) : nullptr;
}

FCollisionShape UStaticMeshComponent::GetBodyShape() const
{
    // A box-filling mesh sweeps as one box instead of a dozen triangles; other meshes have no
    // simple shape and use their triangles for everything.
    const std::shared_ptr<const FMeshData> Mesh = GetRenderMesh();
    if (Mesh && Mesh->bFillsBoundsBox && Mesh->Bounds.Origin.IsNearlyZero())
        return FCollisionShape::MakeBox(Mesh->Bounds.BoxExtent);
    return FCollisionShape();
}

std::shared_ptr<const FCollisionTriangleMesh> UStaticMeshComponent::GetBodyComplexMesh() const
{
    return CollisionMeshFor(GetRenderMesh());
}

bool UStaticMeshComponent::HasBodyComplexMesh() const
{
    const std::shared_ptr<const FMeshData> Mesh = GetRenderMesh();
    return Mesh && Mesh->GetNumTriangles() > 0;
}
