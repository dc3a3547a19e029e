#pragma once
// FMorvekUIPainter: the paint context through which widgets and overlays draw simple shapes with
// Slate. Positions and sizes are in the widget's local units; Origin is added to every position
// and Opacity multiplies every alpha. Every drawing call that draws puts one element on Layer and
// then raises it by one; one whose final alpha is 0.002 or less draws nothing and keeps the layer
// (gradients are not tested, only their size).

#include "CoreMinimal.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Vector2f.h"

#include <vector>

class FSlateWindowElementList;
struct FGeometry;

class FMorvekUIPainter
{
public:
    FSlateWindowElementList& ElementList;
    const FGeometry& Geometry;
    int32 Layer = 0;
    float Opacity = 1.f;
    FVector2f Origin = FVector2f::ZeroVector;

    FMorvekUIPainter(FSlateWindowElementList& InElementList, const FGeometry& InGeometry, int32 InLayer,
                     float InOpacity = 1.f, const FVector2f& InOrigin = FVector2f::ZeroVector);

    // Linear colour of a packed sRGB 0xRRGGBB (each channel through the sRGB curve), with Alpha.
    [[nodiscard]] static FLinearColor HexColor(int32 Rgb, float Alpha);

    // Four gradients along the edges of an area of AreaSize at Origin, each from Colour at the
    // edge to clear (Colour with alpha 0) over FadeWidth inward: top, bottom, left, right.
    void DrawEdgeFade(const FVector2f& AreaSize, const FLinearColor& Colour, float FadeWidth);
    // One anti-aliased open polyline through Points (moved by Origin), Thickness local units wide.
    void DrawPolyline(const std::vector<FVector2f>& Points, const FLinearColor& Colour, float Thickness);

private:
    [[nodiscard]] bool PassesAlpha(const FLinearColor& Colour) const { return Colour.A * Opacity > 0.002f; }
    void DrawGradient(const FVector2f& Position, const FVector2f& Size, const FLinearColor& First,
                      const FLinearColor& Second, bool bVertical);
};
