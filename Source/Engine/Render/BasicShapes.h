#pragma once
// The engine's basic shapes, built in code. All are 100 cm across, in local centimetres:
//   Cube      100 x 100 x 100, centred on the pivot; each face maps the whole texture (U 0..1, V 0..1).
//   Sphere    100 cm across, centred; U runs once around (from +X toward +Y), V from the top pole (0)
//             to the bottom pole (1).
//   Cylinder  100 cm across, 100 cm high, centred (Z -50..50); caps included.
//   Cone      base 100 cm across at Z -50, apex at Z +50: the pivot is the centre of its box.
//   Plane     100 x 100 in X-Y at Z 0, one-sided, facing +Z; U = (X + 50) / 100, V = (Y + 50) / 100,
//             so a card whose Y axis points down shows its texture upright.
// Each has one material slot, named "Material". Normals point outward.

#include "Render/MeshData.h"

#include <memory>
#include <string_view>

namespace BasicShapes
{
inline constexpr std::string_view CubePath = "/Engine/BasicShapes/Cube";
inline constexpr std::string_view SpherePath = "/Engine/BasicShapes/Sphere";
inline constexpr std::string_view CylinderPath = "/Engine/BasicShapes/Cylinder";
inline constexpr std::string_view ConePath = "/Engine/BasicShapes/Cone";
inline constexpr std::string_view PlanePath = "/Engine/BasicShapes/Plane";

[[nodiscard]] FMeshData MakeCube();
[[nodiscard]] FMeshData MakeSphere();
[[nodiscard]] FMeshData MakeCylinder();
[[nodiscard]] FMeshData MakeCone();
[[nodiscard]] FMeshData MakePlane();
}
