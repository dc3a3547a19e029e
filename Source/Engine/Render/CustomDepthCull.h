#pragma once
// Which custom-depth draws can change the custom depth a post material reads, and where. A
// primitive marked bCustomDepthOnlyHides is in custom depth only to hide what lies behind it: its
// readers take its depth and stencil for "nothing there". It is left out where nothing else in
// custom depth can lie behind it: wholly when it lies behind everything else, and outside the
// screen rectangles of the draws that can lie behind it otherwise. Leaving it out there gives the
// readers the same picture.

#include "Core/CoreTypes.h"

#include <vector>

struct FMeshDrawItem;
struct FViewMatrices;

namespace CustomDepthCull
{
// Where a custom-depth draw goes: nowhere, everywhere, or inside a rectangle of normalised
// device coordinates (-1..1, y up) that holds every pixel it can matter at.
struct FDraw
{
    bool bDraw = true;
    bool bWhole = true;
    double MinX = -1.0, MinY = -1.0, MaxX = 1.0, MaxY = 1.0;
};

// Where one draw can cover pixels: everywhere when its bounds reach behind the camera, else the
// rectangle its bounds project to.
[[nodiscard]] FDraw ScreenBounds(const FMeshDrawItem& Item, const FViewMatrices& Matrices);

// Parallel to Items (the view's custom-depth draws).
[[nodiscard]] std::vector<FDraw> PickDraws(const std::vector<const FMeshDrawItem*>& Items, const FViewMatrices& Matrices);
}
