#pragma once
// Which custom-depth draws can change the custom depth a post material reads. A primitive marked
// bCustomDepthOnlyHides is in custom depth only to hide what lies behind it: its readers take its
// depth and stencil for "nothing there". Where it lies behind every other custom-depth draw there
// is nothing for it to hide, and leaving it out gives the readers the same picture.

#include "Core/CoreTypes.h"

#include <vector>

struct FMeshDrawItem;
struct FViewMatrices;

namespace CustomDepthCull
{
// Parallel to Items (the view's custom-depth draws): false for a draw that only hides and lies,
// over all its bounds, farther from the camera than every draw that does not only hide.
[[nodiscard]] std::vector<bool> PickDraws(const std::vector<const FMeshDrawItem*>& Items, const FViewMatrices& Matrices);
}
