#pragma once
// Which opaque draws a view's depth pre-pass takes. The pre-pass draws their triangles a second
// time, depth only, so the colour pass shades each pixel's nearest surface once: it gains where
// opaque surfaces overlap and only costs where they do not (a grid of small quads doubles its
// vertex and raster work and saves no shading). It runs for the whole view or not at all, so every
// draw keeps one depth rule and equal depths resolve as without it: the first drawn keeps the pixel.

#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"

#include <vector>

struct FMeshDrawItem;
struct FViewDrawList;
struct FViewMatrices;

namespace DepthPrePass
{
// The expected number of opaque fragments a pixel at or above which the pre-pass runs: the sum of
// the draws' screen shares (below it most pixels are covered once and nothing is left to save).
inline constexpr double MinDepthComplexity = 1.5;

// An opaque draw whose depth a depth-only program gives (its material neither masks nor discards).
[[nodiscard]] bool CanDraw(const FMeshDrawItem& Item);
// The share of the view (0..1) a world sphere covers: 1 when it holds the camera.
[[nodiscard]] double ScreenShare(const FViewMatrices& Matrices, const FVector& Centre, double Radius);
// The sum of the screen shares of the draws CanDraw takes: a static mesh by the sphere around its
// bounds box, an instanced mesh by each instance's in view, skinned and dynamic meshes by the draw's. Stops adding once the sum reaches StopAt.
[[nodiscard]] double ExpectedDepthComplexity(const FViewDrawList& List, const FViewMatrices& Matrices,
                                             double StopAt = 1e300);
// Parallel to List.Items: the draws the pre-pass takes (all false when it does not pay).
[[nodiscard]] std::vector<bool> PickDraws(const FViewDrawList& List, const FViewMatrices& Matrices);
}
