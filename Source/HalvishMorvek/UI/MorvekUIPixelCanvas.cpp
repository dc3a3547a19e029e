#include "UI/MorvekUIPixelCanvas.h"

#include "Overlays/MorvekFadeDither.h"

#include "Core/Math/MathUtility.h"
#include "Slate/SlateBrush.h"
#include "Slate/SlateDrawElement.h"

#include <cmath>

namespace
{
const FSlateBrush& WhiteBrush()
{
    static const FSlateBrush Brush;
    return Brush;
}
}

FMorvekUIPixelCanvas::FMorvekUIPixelCanvas(FSlateWindowElementList& InElements, const FGeometry& InGeometry, int32 InLayer,
                                           int32 DesignWidth, int32 DesignHeight)
    : Elements(InElements), Geometry(InGeometry), Layer(InLayer)
{
    const float S = FMath::Max(Geometry.Scale, 0.01f);
    const float DeviceWidth = S * Geometry.GetLocalSize().X;
    const float DeviceHeight = S * Geometry.GetLocalSize().Y;
    const float Fit = FMath::Min(DeviceWidth / float(FMath::Max(DesignWidth, 1)), DeviceHeight / float(FMath::Max(DesignHeight, 1)));
    // The tolerance keeps an exact fit from being lost to rounding.
    Scale = FMath::Max(1, int32(std::floor(Fit + 0.01f)));
    VisibleWidth = int32(std::floor(DeviceWidth / float(Scale) + 0.01f));
    VisibleHeight = int32(std::floor(DeviceHeight / float(Scale) + 0.01f));
    CanvasOffsetX = (VisibleWidth - DesignWidth) / 2;
    CanvasOffsetY = (VisibleHeight - DesignHeight) / 2;
    UnitsPerArtPixel = float(Scale) / S;
    // Leftover device pixels split evenly, the first half rounded down to a whole device pixel.
    LocalOriginX = std::floor((DeviceWidth - float(Scale * VisibleWidth)) * 0.5f) / S;
    LocalOriginY = std::floor((DeviceHeight - float(Scale * VisibleHeight)) * 0.5f) / S;
    Opacity = 1.f;
}

FVector2f FMorvekUIPixelCanvas::ToLocal(float X, float Y) const
{
    return FVector2f(LocalOriginX + X * UnitsPerArtPixel, LocalOriginY + Y * UnitsPerArtPixel);
}

void FMorvekUIPixelCanvas::DrawBox(float X, float Y, float Width, float Height, const FLinearColor& Color)
{
    const float Alpha = Opacity * Color.A;
    if (Width <= 0.f || Height <= 0.f || Alpha <= 0.003f)
        return;
    FLinearColor Tint = Color;
    Tint.A = Alpha;
    FSlateDrawElement::MakeBox(Elements, Layer, Geometry.ToPaintGeometry(ToLocal(X, Y), FVector2f(ToLocalScale(Width), ToLocalScale(Height))),
                               &WhiteBrush(), ESlateDrawEffect::None, Tint);
}

void FMorvekUIPixelCanvas::FillRect(int32 X, int32 Y, int32 Width, int32 Height, const FLinearColor& Color)
{
    DrawBox(float(X), float(Y), float(Width), float(Height), Color);
    ++Layer;
}

void FMorvekUIPixelCanvas::FillDithered(const FLinearColor& Color, const std::function<float(int32, int32)>& CoverageOf)
{
    for (const FMorvekFadeDither::FRun& Run : FMorvekFadeDither::FilledRuns(GetCellColumns(), GetCellRows(), CoverageOf))
        DrawBox(float(Run.X * 2), float(Run.Y * 2), float(Run.Length * 2), 2.f, Color);
    ++Layer;
}
