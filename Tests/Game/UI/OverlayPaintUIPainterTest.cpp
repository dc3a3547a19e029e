/*
 * Checks the UI painter by letting it draw into a window element list and reading back the
 * elements it left there. Shapes go in as local units and are compared as window pixels, taken
 * from the vertices. BoundsOf and ColourNear reduce an element's vertices to a box and a sampled
 * colour, so no test depends on the vertex order. The painter keeps its layer and opacity between
 * draw calls, so the order of the calls matters.
 */
#include "UIKit/MorvekUIPainter.h"

#include "Slate/Geometry.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateWindowElementList.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct FBounds
{
    // Starts inside out, so the first vertex replaces both corners; an element without vertices
    // keeps Min above Max and fails the box checks.
    FVector2f Min{1e9f, 1e9f};
    FVector2f Max{-1e9f, -1e9f};
};

FBounds BoundsOf(const FSlateDrawElement& E)
{
    FBounds B;
    for (const FOverlayVertex& V : E.GetVertices())
    {
        B.Min = B.Min.ComponentMin(V.Position);
        B.Max = B.Max.ComponentMax(V.Position);
    }
    return B;
}

// The vertex colour nearest to a window point.
FColor ColourNear(const FSlateDrawElement& E, const FVector2f& P)
{
    // Needs at least one vertex, since front() on an empty list is undefined. On a tie the earlier
    // vertex stays, as only a strictly smaller distance replaces it.
    const FOverlayVertex* Best = &E.GetVertices().front();
    for (const FOverlayVertex& V : E.GetVertices())
        if ((V.Position - P).SizeSquared() < (Best->Position - P).SizeSquared())
            Best = &V;
    return Best->Color;
}
}

TEST(MorvekUIPainter, HexColorTurnsEachSRGBChannelLinear)
{
    struct FCase { int32 Rgb; float Alpha; FLinearColor Out; };
    // 0x80 is 128 / 255 = 0.50196, and ((0.50196 + 0.055) / 1.055) ^ 2.4 gives 0.21586. 0x0A is
    // 0.0392, under the knee at 0.04045.
    const FCase Cases[] = {
        {0x808080, 0.5f, {0.2158605f, 0.2158605f, 0.2158605f, 0.5f}},
        {0x000000, 1.f, {0.f, 0.f, 0.f, 1.f}},
        {0xFFFFFF, 0.25f, {1.f, 1.f, 1.f, 0.25f}},
        {0x0A0000, 1.f, {0.0030353f, 0.f, 0.f, 1.f}},    // below the curve's knee: c / 12.92
        {0x00FF00, 1.f, {0.f, 1.f, 0.f, 1.f}},
        {0xE8B850, 1.f, {0.8069523f, 0.4793202f, 0.0802198f, 1.f}},   // gold
        {0x07050C, 0.75f, {0.0021247f, 0.0015176f, 0.0036765f, 0.75f}},
        {0x12345678, 1.f, {0.0343398f, 0.0930590f, 0.1878208f, 1.f}},   // only the low 24 bits count
    };
    for (const FCase& C : Cases)
    {
        const FLinearColor L = FMorvekUIPainter::HexColor(C.Rgb, C.Alpha);
        EXPECT_NEAR(L.R, C.Out.R, 1e-6f) << std::hex << C.Rgb;
        EXPECT_NEAR(L.G, C.Out.G, 1e-6f) << std::hex << C.Rgb;
        EXPECT_NEAR(L.B, C.Out.B, 1e-6f) << std::hex << C.Rgb;
        // Alpha is not on the sRGB curve, so it must come back exactly as given.
        EXPECT_EQ(L.A, C.Out.A);
        // Back through the engine's encoding gives the bytes again.
        const FColor Back = L.ToFColor(true);
        EXPECT_EQ((int32(Back.R) << 16) | (int32(Back.G) << 8) | int32(Back.B), C.Rgb & 0xFFFFFF);
    }
}

TEST(MorvekUIPainter, EdgeFadeIsFourGradientsFromTheEdgesInward)
{
    const FGeometry Geometry(FVector2f(1920.f, 1080.f), FSlateRenderTransform(0.5f, FVector2f::ZeroVector));
    FSlateWindowElementList List;
    FMorvekUIPainter Painter(List, Geometry, 4, 0.5f, FVector2f(10.f, 0.f));
    Painter.DrawEdgeFade(FVector2f(1920.f, 1080.f), FLinearColor(1.f, 0.72f, 0.28f, 0.8f), 100.f);
    ASSERT_EQ(List.Num(), 4);
    // Each gradient takes a layer of its own, 4 to 7, which leaves 8 as the next one.
    EXPECT_EQ(Painter.Layer, 8);
    // Boxes (window pixels, half scale, origin shifted 10 units right): top, bottom, left, right.
    const FVector2f Min[4] = {{5.f, 0.f}, {5.f, 490.f}, {5.f, 0.f}, {915.f, 0.f}};
    // The 100 unit fade is 50 pixels deep at half scale: the bottom box starts at 540 - 50 = 490,
    // the right one at 965 - 50 = 915. The side boxes run the full height and overlap the other
    // two in the corners.
    const FVector2f Max[4] = {{965.f, 50.f}, {965.f, 540.f}, {55.f, 540.f}, {965.f, 540.f}};
    // Where each box is at full colour (its outer edge) and where it is clear.
    const FVector2f Solid[4] = {{400.f, 0.f}, {400.f, 540.f}, {5.f, 300.f}, {965.f, 300.f}};
    const FVector2f Clear[4] = {{400.f, 50.f}, {400.f, 490.f}, {55.f, 300.f}, {915.f, 300.f}};
    const FColor Full = FLinearColor(1.f, 0.72f, 0.28f, 0.4f).ToFColor(true);   // alpha x opacity
    for (size_t I = 0; I < 4; ++I)
    {
        const FSlateDrawElement& E = List.GetDrawElements()[I];
        EXPECT_EQ(E.GetElementType(), ESlateDrawElementType::Gradient);
        EXPECT_EQ(E.GetLayer(), 4 + int32(I));
        const FBounds B = BoundsOf(E);
        EXPECT_TRUE(B.Min.Equals(Min[I], 1e-3f) && B.Max.Equals(Max[I], 1e-3f)) << I;
        EXPECT_EQ(ColourNear(E, Solid[I]), Full) << I;
        EXPECT_EQ(ColourNear(E, Clear[I]).A, 0) << I;
    }
}

TEST(MorvekUIPainter, PolylineFollowsTheOriginAndTheAlphaRule)
{
    const FGeometry Geometry(FVector2f(1920.f, 1080.f), FSlateRenderTransform());
    FSlateWindowElementList List;
    FMorvekUIPainter Painter(List, Geometry, 0, 1.f, FVector2f(100.f, 50.f));
    Painter.DrawPolyline({{0.f, 0.f}}, FLinearColor::White, 2.f);
    Painter.DrawPolyline({{0.f, 0.f}, {10.f, 0.f}}, FLinearColor(1.f, 1.f, 1.f, 0.002f), 2.f);
    Painter.Opacity = 0.5f;
    // 0.004 x 0.5 is the same 0.002 that was dropped above, so opacity counts before the alpha
    // test.
    Painter.DrawPolyline({{0.f, 0.f}, {10.f, 0.f}}, FLinearColor(1.f, 1.f, 1.f, 0.004f), 2.f);
    EXPECT_EQ(List.Num(), 0);
    EXPECT_EQ(Painter.Layer, 0);

    Painter.Opacity = 1.f;
    Painter.DrawPolyline({{0.f, 0.f}, {200.f, 0.f}, {200.f, 100.f}}, FLinearColor(1.f, 0.f, 0.f, 0.5f), 4.f);
    ASSERT_EQ(List.Num(), 1);
    const FSlateDrawElement& E = List.GetDrawElements()[0];
    EXPECT_EQ(E.GetElementType(), ESlateDrawElementType::Lines);
    EXPECT_EQ(Painter.Layer, 1);
    const FBounds B = BoundsOf(E);
    // Open (not closed back to the start), through the moved points, about 4 units wide.
    EXPECT_NEAR(B.Min.X, 100.f, 3.5f);
    // 200 + 100 = 300; the tolerance leaves 1.5 beyond the line's half width of 2.
    EXPECT_NEAR(B.Max.X, 300.f, 3.5f);
    EXPECT_NEAR(B.Min.Y, 50.f, 3.5f);
    EXPECT_NEAR(B.Max.Y, 150.f, 3.5f);
    // Red stays at 255 although alpha is one half: the vertex colour is not multiplied by its
    // alpha.
    EXPECT_EQ(ColourNear(E, FVector2f(150.f, 50.f)).R, 255);
}
