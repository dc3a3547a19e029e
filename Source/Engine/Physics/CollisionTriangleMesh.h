#pragma once
// Per-triangle collision for a mesh: positions in the mesh's local space (cm) and three vertex
// indices per triangle. Immutable once made; to change a run-time mesh, make a new one and give
// it to the body (FCollisionScene::SetShape). Both faces of every triangle collide.

#include "Core/Math/Box.h"
#include "Core/Math/Vector3f.h"

#include <memory>
#include <span>

class FCollisionTriangleMesh
{
public:
    // Null (with a warning) when there is no triangle, the index count is not a multiple of
    // three or an index is out of range. FaceIndex in hits is the triangle's position in Indices / 3.
    [[nodiscard]] static std::shared_ptr<const FCollisionTriangleMesh> Create(std::span<const FVector> Vertices,
                                                                              std::span<const int32> Indices);
    [[nodiscard]] static std::shared_ptr<const FCollisionTriangleMesh> Create(std::span<const FVector3f> Vertices,
                                                                              std::span<const int32> Indices);

    ~FCollisionTriangleMesh();
    FCollisionTriangleMesh(const FCollisionTriangleMesh&) = delete;
    FCollisionTriangleMesh& operator=(const FCollisionTriangleMesh&) = delete;

    [[nodiscard]] int32 GetNumTriangles() const;
    [[nodiscard]] int32 GetNumVertices() const;
    [[nodiscard]] FBox GetLocalBounds() const;

    // Bullet's side of the mesh (CollisionSceneLocal.h); only the collision scene reads it.
    struct FLocal;
    [[nodiscard]] FLocal& GetLocal() const { return *Local; }

private:
    FCollisionTriangleMesh();
    std::unique_ptr<FLocal> Local;
};
