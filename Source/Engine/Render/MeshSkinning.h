#pragma once
// The skinning the GPU does for skinned primitives, on the CPU: each vertex moved by the weighted
// sum of its bones' palette matrices (row vectors). Used where a posed mesh is needed as plain
// geometry, and as the reference the GPU's output is checked against.

#include "Core/Math/Matrix.h"
#include "Render/MeshData.h"

#include <span>

namespace MeshSkinning
{
// A copy of Mesh (without skin) posed by Palette; bones past the palette stay at rest.
[[nodiscard]] FMeshData SkinMesh(const FMeshData& Mesh, std::span<const FMatrix> Palette);
}
