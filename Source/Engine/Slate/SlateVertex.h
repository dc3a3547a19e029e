#pragma once
// FSlateVertex: one vertex of a custom-vertex draw element. Position is already in absolute
// (viewport) pixels: callers pass local points through their geometry's render transform.
// TexCoords are (u, v, 1, 1); Color is 8-bit sRGB (see FLinearColor::ToFColorSRGB). The
// secondary colour, material coordinates and pixel size are carried for completeness and ignored.

#include "Core/Math/Color.h"
#include "Core/Math/Vector2f.h"
#include "Slate/SlateRenderTransform.h"

struct FSlateVertex
{
    float TexCoords[4] = {0.f, 0.f, 1.f, 1.f};
    FVector2f MaterialTexCoords = FVector2f::ZeroVector;
    FVector2f Position = FVector2f::ZeroVector;
    FColor Color = FColor(255, 255, 255, 255);
    FColor SecondaryColor = FColor(0, 0, 0, 0);
    uint16 PixelSize[2] = {0, 0};

    // A vertex at LocalPosition through Transform.
    [[nodiscard]] static FSlateVertex Make(const FSlateRenderTransform& Transform, const FVector2f& LocalPosition,
                                           const FVector2f& UV, const FColor& Color)
    {
        FSlateVertex V;
        V.Position = Transform.TransformPoint(LocalPosition);
        V.TexCoords[0] = UV.X;
        V.TexCoords[1] = UV.Y;
        V.Color = Color;
        return V;
    }
};
