#pragma once
// Small formulas shared by the overlay painting kit's implementation files.

#include "CoreMinimal.h"
#include "Core/Math/Vector2f.h"

#include <cmath>

namespace MorvekOverlayPaintMath
{
// Turns V by Angle radians (x toward y); an angle of exactly 0 leaves V untouched.
[[nodiscard]] inline FVector2f Rotate(const FVector2f& V, float Angle)
{
    if (Angle == 0.f)
        return V;
    const float C = std::cos(Angle);
    const float S = std::sin(Angle);
    return FVector2f(V.X * C - V.Y * S, V.X * S + V.Y * C);
}

// Where field point P of a flat shard (centre O) lies in painter space: the shard scaled by
// Scale and turned by Angle about its centre, shifted by Offset (picture fractions), on a picture
// of FittedSize centred at PictureCentre and turned by PlacementAngle.
[[nodiscard]] inline FVector2f PlaceCellPoint(const FVector2f& P, const FVector2f& O, const FVector2f& Offset, float Scale,
                                              float Angle, const FVector2f& FittedSize, float PlacementAngle,
                                              const FVector2f& PictureCentre)
{
    const FVector2f D = Rotate((P - O) * FittedSize * Scale, Angle);
    return PictureCentre + Rotate((O + Offset - 0.5f) * FittedSize + D, PlacementAngle);
}
}
