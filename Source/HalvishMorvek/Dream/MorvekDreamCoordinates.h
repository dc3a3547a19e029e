#pragma once
// Dream coordinates: the dream pixel is 4 cm, x grows to the right, y downward, and depth (cm)
// toward the back of the scene. One process-wide origin, the world position of dream pixel (0, 0),
// is (0, 0, 0) until the Dream scene's build puts the grid's bottom edge at world Z 0.

#include "CoreMinimal.h"
#include "Core/Math/Vector.h"

inline constexpr double DreamCmPerPixel = 4.0;

void SetDreamOrigin(const FVector& Origin);
[[nodiscard]] FVector GetDreamOrigin();
// World point of dream pixel (X, Y) at Depth cm behind the level plane:
// (origin.X + 4 X, origin.Y - Depth, origin.Z - 4 Y).
[[nodiscard]] FVector DreamPixelToWorld(float X, float Y, float Depth);
// The same point snapped to the 4 cm art grid in X and Z.
[[nodiscard]] FVector SnapToDreamArtGrid(const FVector& World);
