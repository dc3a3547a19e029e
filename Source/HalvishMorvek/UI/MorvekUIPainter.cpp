/*
 * Draws gradients, edge fades and polylines into a Slate element list. The drawing methods add
 * Origin to positions, scale alpha by Opacity and raise Layer after adding an element, so later
 * calls land above earlier ones. Callers may change Opacity between calls to fade a group of
 * shapes.
 */
#include "UI/MorvekUIPainter.h"

#include "Slate/Geometry.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateWindowElementList.h"

#include <array>
#include <cmath>

namespace
{
// The table is built on the first call and then reused, which spares three pow calls per colour.
const std::array<float, 256>& SRGBToLinearTable()
{
    static const std::array<float, 256> Table = [] {
        std::array<float, 256> T{};
        for (int32 C = 0; C < 256; ++C)
        {
            // The sRGB curve is linear near black: 10 / 255 = 0.039 is divided by 12.92, while 11
            // / 255 = 0.043 already takes the power branch.
            const double V = double(C) / 255.0;
            T[size_t(C)] = float(V <= 0.04045 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4));
        }
        return T;
    }();
    return Table;
}
}

FMorvekUIPainter::FMorvekUIPainter(FSlateWindowElementList& InElementList, const FGeometry& InGeometry, int32 InLayer,
                                   float InOpacity, const FVector2f& InOrigin)
    : ElementList(InElementList), Geometry(InGeometry), Layer(InLayer), Opacity(InOpacity), Origin(InOrigin)
{
}

FLinearColor FMorvekUIPainter::HexColor(int32 Rgb, float Alpha)
{
    const std::array<float, 256>& Table = SRGBToLinearTable();
    // Masking keeps each index within 0..255, whatever the upper bits hold. 0x24123D reads entries
    // 36, 18 and 61.
    return FLinearColor(Table[size_t((Rgb >> 16) & 0xFF)], Table[size_t((Rgb >> 8) & 0xFF)], Table[size_t(Rgb & 0xFF)], Alpha);
}

void FMorvekUIPainter::DrawGradient(const FVector2f& Position, const FVector2f& Size, const FLinearColor& First,
                                    const FLinearColor& Second, bool bVertical)
{
    // Written as a negated comparison so that NaN sizes are rejected along with zero and negative
    // ones.
    if (!(Size.X > 0.f) || !(Size.Y > 0.f))
        return;
    // Stop positions are distances in local units from the corner of the box, not fractions.
    const FVector2f End = bVertical ? FVector2f(0.f, Size.Y) : FVector2f(Size.X, 0.f);
    const std::vector<FSlateGradientStop> Stops = {
        FSlateGradientStop(FVector2f::ZeroVector, First.CopyWithNewOpacity(First.A * Opacity)),
        FSlateGradientStop(End, Second.CopyWithNewOpacity(Second.A * Opacity))};
    FSlateDrawElement::MakeGradient(ElementList, Layer, Geometry.ToPaintGeometry(Position + Origin, Size), Stops,
                                    bVertical ? EOrientation::Orient_Vertical : EOrientation::Orient_Horizontal);
    ++Layer;
}

void FMorvekUIPainter::DrawEdgeFade(const FVector2f& AreaSize, const FLinearColor& Colour, float FadeWidth)
{
    const float W = AreaSize.X, H = AreaSize.Y, D = FadeWidth;
    const FLinearColor Clear = Colour.CopyWithNewOpacity(0.f);
    // The bottom and right strips swap the two colours because their outer edge is at the far end.
    // The strips overlap in the corners, where the colour is laid on twice. A FadeWidth of zero
    // draws nothing.
    DrawGradient(FVector2f(0.f, 0.f), FVector2f(W, D), Colour, Clear, true);
    DrawGradient(FVector2f(0.f, H - D), FVector2f(W, D), Clear, Colour, true);
    DrawGradient(FVector2f(0.f, 0.f), FVector2f(D, H), Colour, Clear, false);
    DrawGradient(FVector2f(W - D, 0.f), FVector2f(D, H), Clear, Colour, false);
}

void FMorvekUIPainter::DrawPolyline(const std::vector<FVector2f>& Points, const FLinearColor& Colour, float Thickness)
{
    // A line needs two points; returning here also leaves Layer unchanged.
    if (Points.size() < 2 || !PassesAlpha(Colour))
        return;
    std::vector<FVector2f> Moved;
    Moved.reserve(Points.size());
    for (const FVector2f& P : Points)
        Moved.push_back(P + Origin);
    FSlateDrawElement::MakeLines(ElementList, Layer, Geometry.ToPaintGeometry(), Moved, ESlateDrawEffect::None,
                                 Colour.CopyWithNewOpacity(Colour.A * Opacity), true, Thickness);
    ++Layer;
}
