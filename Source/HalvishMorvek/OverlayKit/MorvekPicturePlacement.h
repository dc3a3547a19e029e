#pragma once
// FMorvekPicturePlacement: where an overlay's picture lies. The picture is fitted to cover the
// painter's area (FMorvekOverlayPainter::FitCover), scaled by Scale, turned by Angle about its
// centre, which is at (W * Centre.X + Offset.X, H * Centre.Y + Offset.Y) in painter space.

#include "CoreMinimal.h"
#include "Core/Math/Vector2f.h"

struct FMorvekPicturePlacement
{
    FVector2f Centre = FVector2f(0.5f, 0.5f);   // fractions of the painter's width and height
    float Scale = 1.f;                          // 1 = exactly covering
    float Angle = 0.f;                          // radians, positive turns x toward y (clockwise on screen)
    FVector2f Offset = FVector2f::ZeroVector;   // pixels added to the centre
};
