/*
 * Turns vertex and index spans into an immutable Bullet triangle mesh. Both Create overloads pass
 * a fresh object to one template, which checks the indices, copies the geometry into FLocal and
 * builds the Bullet shape over those copies. A rejected input returns null, and the partly filled
 * object is dropped with its last pointer.
 */
#include "Physics/CollisionTriangleMesh.h"

#include "Physics/CollisionSceneLocal.h"

namespace
{
template <typename VertexType>
std::shared_ptr<const FCollisionTriangleMesh> CreateMesh(std::span<const VertexType> Vertices,
                                                         std::span<const int32> Indices,
                                                         std::shared_ptr<FCollisionTriangleMesh> Mesh)
{
    if (Indices.empty() || Indices.size() % 3 != 0)
    {
        UE_LOG(LogPhysics, Warning, "Triangle mesh rejected: %zu indices is not a positive multiple of 3",
               Indices.size());
        return nullptr;
    }
    // Bullet does not range-check indices, so a bad one would read outside the positions. With 4
    // vertices, 0 to 3 pass and 4 is rejected.
    for (int32 Index : Indices)
    {
        if (Index < 0 || static_cast<size_t>(Index) >= Vertices.size())
        {
            UE_LOG(LogPhysics, Warning, "Triangle mesh rejected: index %d outside %zu vertices", Index,
                   Vertices.size());
            return nullptr;
        }
    }

    FCollisionTriangleMesh::FLocal& Local = Mesh->GetLocal();
    Local.Positions.reserve(Vertices.size() * 3);
    for (const VertexType& V : Vertices)
    {
        const FVector P(V);
        if (P.ContainsNaN())
        {
            UE_LOG(LogPhysics, Warning, "Triangle mesh rejected: a vertex is not finite");
            return nullptr;
        }
        Local.Positions.push_back(btScalar(P.X));
        Local.Positions.push_back(btScalar(P.Y));
        Local.Positions.push_back(btScalar(P.Z));
        // Unreferenced vertices widen the bounds too.
        Local.LocalBounds += P;
    }
    Local.Indices.assign(Indices.begin(), Indices.end());

    // Bullet keeps these raw pointers instead of copying, so both arrays must be complete here and
    // never reallocate afterwards. Strides are in bytes: 12 per triangle of int32 indices.
    Local.MeshInterface = std::make_unique<btTriangleIndexVertexArray>(
        int(Local.Indices.size() / 3), Local.Indices.data(), int(3 * sizeof(int32)), int(Vertices.size()),
        Local.Positions.data(), int(3 * sizeof(btScalar)));
    // The flags request quantized bounds compression and build the BVH immediately, which reads
    // the arrays filled above.
    Local.Shape = std::make_unique<btBvhTriangleMeshShape>(Local.MeshInterface.get(), true, true);
    return Mesh;
}
}

FCollisionTriangleMesh::FCollisionTriangleMesh() : Local(std::make_unique<FLocal>()) {}

// Defaulted here because unique_ptr needs the complete FLocal to delete it.
FCollisionTriangleMesh::~FCollisionTriangleMesh() = default;

std::shared_ptr<const FCollisionTriangleMesh> FCollisionTriangleMesh::Create(std::span<const FVector> Vertices,
                                                                           std::span<const int32> Indices)
{
    // The constructor is private, so make_shared could not call it.
    return CreateMesh(Vertices, Indices, std::shared_ptr<FCollisionTriangleMesh>(new FCollisionTriangleMesh()));
}

std::shared_ptr<const FCollisionTriangleMesh> FCollisionTriangleMesh::Create(std::span<const FVector3f> Vertices,
                                                                           std::span<const int32> Indices)
{
    return CreateMesh(Vertices, Indices, std::shared_ptr<FCollisionTriangleMesh>(new FCollisionTriangleMesh()));
}

int32 FCollisionTriangleMesh::GetNumTriangles() const
{
    return int32(Local->Indices.size() / 3);
}

int32 FCollisionTriangleMesh::GetNumVertices() const
{
    return int32(Local->Positions.size() / 3);
}

FBox FCollisionTriangleMesh::GetLocalBounds() const
{
    return Local->LocalBounds;
}
