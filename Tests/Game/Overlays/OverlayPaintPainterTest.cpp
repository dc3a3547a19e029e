/*
 * Checks the overlay painter by the elements it leaves in the draw list, not by pixels. A paint
 * call that has something to show adds one element and raises the painter's layer by one; an empty
 * or invisible call leaves both as they were. Points are given in local units and stored after the
 * render transform, so expected points go through ToWindow and drawn ones come back through
 * ToLocal. Tests with several cases reset the shared list between them. The sway and noise
 * formulas are tested on their own, without a painter.
 */
#include "Support/OverlayPaintTestHelpers.h"

#include "OverlayKit/MorvekOverlayPaint.h"

#include "Slate/SlateBrush.h"
#include "Slate/SlateResourceHandle.h"

#include <algorithm>
#include <cmath>

using OverlayPainter = FOverlayPaintTest;

TEST_F(OverlayPainter, WhiteBrushIsAFourByFourOpaqueWhiteTexture)
{
    const FSlateBrush* White = FMorvekOverlayPaint::WhiteBrush();
    ASSERT_NE(White, nullptr);
    // The same pointer comes back on a second call, so the brush is shared and callers need not
    // keep a copy.
    EXPECT_EQ(White, FMorvekOverlayPaint::WhiteBrush());
    EXPECT_EQ(White->GetImageSize(), FVector2f(4.f, 4.f));
    const FSlateResourceHandle Handle = FSlateResourceHandle::FromBrush(White);
    ASSERT_TRUE(Handle.IsValid());
    EXPECT_EQ(Handle.GetResourceProxy()->ActualSize, FIntPoint(4, 4));
}

// Linear 0.5 becomes about 0.735 on the sRGB curve, which is 188 of 255. Alpha skips the curve and
// is cut, not rounded: 0.5 * 255 = 127.5 gives 127. Additive colours carry their strength in RGB
// and have alpha 0, so premultiplied blending keeps the background in full and adds the colour to
// it.
TEST_F(OverlayPainter, ColoursAreEncodedAsSRGBAndAdditiveOnesPremultipliedWithZeroAlpha)
{
    struct FCase { FLinearColor In; bool bAdditive; FColor Out; };
    const FCase Cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.5f}, false, FColor(188, 188, 188, 127)},   // RGB through the sRGB curve, alpha linear
        {{1.f, 0.f, 0.2158605f, 1.f}, false, FColor(255, 0, 128, 255)},
        {{1.f, 1.f, 1.f, 0.5f}, true, FColor(188, 188, 188, 0)},         // RGB * a, then encoded; alpha 0
        {{0.5f, 0.25f, 1.f, 2.f}, true, FColor(188, 137, 255, 0)},       // alpha 2 counts as 1
        {{1.f, 1.f, 1.f, -1.f}, true, FColor(0, 0, 0, 0)},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(FMorvekOverlayPaint::EncodeColour(C.In, C.bAdditive), C.Out) << C.In.ToString() << " " << C.bAdditive;
}

TEST_F(OverlayPainter, FillScreenIsOneFanOverTheWholeAreaThroughTheRenderTransform)
{
    // The painter starts at layer 3: the element gets that layer, and the painter moves on to 4
    // for the next one.
    FMorvekOverlayPainter Painter = MakePainter(3);
    EXPECT_EQ(Painter.Size, FVector2f(1920.f, 1080.f));
    Painter.FillScreen(FLinearColor(0.5f, 0.f, 1.f, 0.25f));
    const FSlateDrawElement& E = Only();
    EXPECT_EQ(E.GetElementType(), ESlateDrawElementType::CustomVerts);
    EXPECT_EQ(E.GetLayer(), 3);
    EXPECT_EQ(Painter.Layer, 4);
    EXPECT_EQ(E.GetBatchKey().Blend, EOverlayBlend::Alpha);
    ASSERT_EQ(E.GetVertices().size(), 4u);
    const FVector2f Corners[4] = {{0.f, 0.f}, {1920.f, 0.f}, {1920.f, 1080.f}, {0.f, 1080.f}};
    for (size_t I = 0; I < 4; ++I)
    {
        ExpectNear(E.GetVertices()[I].Position, ToWindow(Corners[I]));
        // Alpha 0.25 is 63.75 of 255 and is cut to 63.
        EXPECT_EQ(E.GetVertices()[I].Color, FColor(188, 0, 255, 63));
        // All corners use the middle of the white texture, so the vertex colour alone decides what
        // is seen.
        ExpectNear(E.GetVertices()[I].UV, FVector2f(0.5f, 0.5f));
    }
    // Two triangles that share corner 0 cover the rectangle.
    EXPECT_EQ(E.GetIndices(), (std::vector<uint32>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(E.GetBatchKey().Texture, FMorvekOverlayPaint::WhiteBrush()->GetResourceObject());
}

// An alpha of 0.002 still counts as invisible, and 0.0021 is the first case here that draws. Two
// points enclose no area and draw nothing at any alpha.
TEST_F(OverlayPainter, FillPolygonNeedsThreePointsAndAVisibleAlpha)
{
    struct FCase { size_t Points; float Alpha; bool bDraws; };
    const FCase Cases[] = {{2, 1.f, false}, {3, 0.002f, false}, {3, 0.0021f, true}, {5, 1.f, true}, {6, 0.f, false}};
    for (const FCase& C : Cases)
    {
        List.Reset();
        FMorvekOverlayPainter Painter = MakePainter(0);
        std::vector<FVector2f> Points;
        // The points lie on a circle one radian apart. Six of them reach 5 radians, less than a
        // full turn, so the polygon is convex and its points are in order, as a fan needs.
        for (size_t I = 0; I < C.Points; ++I)
            Points.emplace_back(100.f * std::cos(float(I)), 100.f * std::sin(float(I)));
        FMorvekOverlayPaint::FillPolygon(Painter, Points, FLinearColor(1.f, 1.f, 1.f, C.Alpha));
        EXPECT_EQ(List.Num(), C.bDraws ? 1 : 0) << C.Points << " points, alpha " << C.Alpha;
        EXPECT_EQ(Painter.Layer, C.bDraws ? 1 : 0);
        if (C.bDraws)
        {
            // A fan over n points has n - 2 triangles: five points give 3 triangles and 9 indices.
            EXPECT_EQ(List.GetDrawElements()[0].GetIndices().size(), (C.Points - 2) * 3);   // a fan from point 0
        }
    }
}

TEST_F(OverlayPainter, AppendLineBuildsAQuadAcrossTheSegment)
{
    FMorvekOverlayPainter Painter = MakePainter();
    std::vector<FSlateVertex> Vertices(2);   // earlier content: new indices follow it
    std::vector<uint32> Indices;
    // The width of 10 is split into 5 on either side of the segment, hence y = 55 and 45. The new
    // indices start at 2, after the two vertices already there.
    Painter.AppendLine(Vertices, Indices, {100.f, 50.f}, {300.f, 50.f}, 10.f, FColor(1, 2, 3, 4));
    ASSERT_EQ(Vertices.size(), 6u);
    const FVector2f Expected[4] = {{100.f, 55.f}, {100.f, 45.f}, {300.f, 45.f}, {300.f, 55.f}};
    for (size_t I = 0; I < 4; ++I)
    {
        ExpectNear(Vertices[I + 2].Position, ToWindow(Expected[I]));
        EXPECT_EQ(Vertices[I + 2].Color, FColor(1, 2, 3, 4));
    }
    EXPECT_EQ(Indices, (std::vector<uint32>{2, 3, 4, 2, 4, 5}));

    // A segment without length has no direction to set the width against. The second call has a
    // length of 0.00005, which is treated the same way.
    Painter.AppendLine(Vertices, Indices, {7.f, 7.f}, {7.f, 7.f}, 10.f, FColor(1, 2, 3, 4));
    Painter.AppendLine(Vertices, Indices, {7.f, 7.f}, {7.f, 7.00005f}, 10.f, FColor(1, 2, 3, 4));
    EXPECT_EQ(Vertices.size(), 6u);   // no direction: nothing appended
    EXPECT_EQ(List.Num(), 0);         // appending never draws
}

// The points are taken two by two as separate lines, not as one connected path, and all the lines
// share one element and so one layer.
TEST_F(OverlayPainter, PaintLinesDrawsPairsInOneElement)
{
    FMorvekOverlayPainter Painter = MakePainter();
    Painter.PaintLines({{0.f, 0.f}, {10.f, 0.f}, {0.f, 5.f}, {0.f, 25.f}, {3.f, 3.f}}, FLinearColor(1.f, 1.f, 1.f, 0.5f), 2.f, true);
    const FSlateDrawElement& E = Only();
    EXPECT_EQ(E.GetVertices().size(), 8u);   // two lines; the odd last point is ignored
    EXPECT_EQ(E.GetBatchKey().Blend, EOverlayBlend::Premultiplied);
    // White at half strength, encoded for adding: 188 in each channel and alpha 0.
    for (const FOverlayVertex& V : E.GetVertices())
        EXPECT_EQ(V.Color, FColor(188, 188, 188, 0));

    List.Reset();
    // The middle point is not used twice: three points make one line of four vertices, not two
    // lines.
    Painter.PaintLines({{0.f, 0.f}, {10.f, 0.f}, {20.f, 0.f}}, FLinearColor::White, 2.f, false);
    EXPECT_EQ(Only().GetVertices().size(), 4u);
    EXPECT_EQ(Only().GetBatchKey().Blend, EOverlayBlend::Alpha);

    List.Reset();
    // The limit for a visible alpha is the same 0.002 as for polygons.
    Painter.PaintLines({{0.f, 0.f}, {10.f, 0.f}}, FLinearColor(1.f, 1.f, 1.f, 0.002f), 2.f, false);
    EXPECT_EQ(List.Num(), 0);
}

// Each end has three vertices: side, centre, side. The centre ones carry the colour and the side
// ones are zero, so blending between the vertices makes the glow fade out across its width.
TEST_F(OverlayPainter, GlowLineIsBrightOnItsCentreAndClearAtItsSides)
{
    FMorvekOverlayPainter Painter = MakePainter();
    Painter.PaintGlowLine({100.f, 100.f}, {100.f, 300.f}, 8.f, FLinearColor(1.f, 0.5f, 0.f, 0.5f));
    const FSlateDrawElement& E = Only();
    EXPECT_EQ(E.GetBatchKey().Blend, EOverlayBlend::Premultiplied);
    ASSERT_EQ(E.GetVertices().size(), 6u);
    // d = (0, 1): h = (d.y, -d.x) * 4 = (4, 0).
    const FVector2f Expected[6] = {{104.f, 100.f}, {100.f, 100.f}, {96.f, 100.f}, {104.f, 300.f}, {100.f, 300.f}, {96.f, 300.f}};
    const FColor Line = FMorvekOverlayPaint::EncodeColour(FLinearColor(1.f, 0.5f, 0.f, 0.5f), true);
    for (size_t I = 0; I < 6; ++I)
    {
        ExpectNear(E.GetVertices()[I].Position, ToWindow(Expected[I]));
        EXPECT_EQ(E.GetVertices()[I].Color, (I == 1 || I == 4) ? Line : FColor(0, 0, 0, 0)) << I;
    }
    // Four triangles, two for each half of the line, which share the two centre vertices.
    EXPECT_EQ(E.GetIndices(), (std::vector<uint32>{0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4}));

    // A width that is not positive draws nothing; a negative one must not give a mirrored strip.
    for (const float Width : {0.f, -3.f})
    {
        List.Reset();
        Painter.PaintGlowLine({0.f, 0.f}, {10.f, 0.f}, Width, FLinearColor::White);
        EXPECT_EQ(List.Num(), 0) << Width;
    }
    Painter.PaintGlowLine({5.f, 5.f}, {5.f, 5.f}, 4.f, FLinearColor::White);
    Painter.PaintGlowLine({0.f, 0.f}, {10.f, 0.f}, 4.f, FLinearColor(1.f, 1.f, 1.f, 0.002f));
    EXPECT_EQ(List.Num(), 0);
}

// The larger of the two ratios wins, so no part of the area stays bare. For a 1000 x 1000 picture
// they are 1.92 and 1.08, giving 1920 x 1920 with the surplus above and below. The placement's
// scale is applied afterwards: 2560 x 1080 with a 16:9 picture is 2560 x 1440, and doubled it is
// 5120 x 2880.
TEST_F(OverlayPainter, FitCoverScalesThePictureToCoverTheArea)
{
    struct FCase { FVector2f Area; FVector2f Picture; float Scale; FVector2f Out; };
    const FCase Cases[] = {
        {{1920.f, 1080.f}, {1000.f, 1000.f}, 1.f, {1920.f, 1920.f}},
        {{1920.f, 1080.f}, {1920.f, 1080.f}, 1.f, {1920.f, 1080.f}},
        {{1920.f, 1080.f}, {640.f, 480.f}, 1.f, {1920.f, 1440.f}},
        {{1920.f, 1080.f}, {100.f, 400.f}, 1.f, {1920.f, 7680.f}},
        {{1920.f, 1080.f}, {3840.f, 1080.f}, 1.f, {3840.f, 1080.f}},
        {{1920.f, 1080.f}, {1920.f, 1080.f}, 1.25f, {2400.f, 1350.f}},
        {{1920.f, 1080.f}, {0.f, 5.f}, 1.f, {1920.f, 1080.f}},     // not positive: 16:9
        {{1350.f, 1080.f}, {-4.f, 9.f}, 1.f, {1920.f, 1080.f}},
        {{2560.f, 1080.f}, {16.f, 9.f}, 2.f, {5120.f, 2880.f}},
    };
    for (const FCase& C : Cases)
    {
        // Each case has its own area, so the painter is built here with an identity transform and
        // not by MakePainter.
        const FGeometry G(C.Area, FSlateRenderTransform());
        FMorvekOverlayPainter Painter(List, G, 0);
        FMorvekPicturePlacement Placement;
        Placement.Scale = C.Scale;
        ExpectNear(Painter.FitCover(Placement, C.Picture), C.Out, 1e-2f);
    }
}

TEST_F(OverlayPainter, PictureCentreIsAFractionOfTheAreaPlusAnOffset)
{
    FMorvekOverlayPainter Painter = MakePainter();
    FMorvekPicturePlacement Placement;
    ExpectNear(Painter.PictureCentre(Placement), FVector2f(960.f, 540.f));
    Placement.Centre = FVector2f(0.25f, 1.f);
    Placement.Offset = FVector2f(-10.f, 5.f);
    // 0.25 * 1920 - 10 = 470 and 1 * 1080 + 5 = 1085. The offset is in local units and not a share
    // of the area.
    ExpectNear(Painter.PictureCentre(Placement), FVector2f(470.f, 1085.f));
}

// Later calls have to lie above earlier ones. The invisible fill in the middle must not leave a
// gap, so the three elements get layers 10, 11 and 12.
TEST_F(OverlayPainter, LayersRiseByOnePerElementInCallOrder)
{
    FMorvekOverlayPainter Painter = MakePainter(10);
    Painter.FillScreen(FLinearColor::Black);
    Painter.PaintLines({{0.f, 0.f}, {1.f, 1.f}}, FLinearColor::White, 1.f, false);
    Painter.FillScreen(FLinearColor(0.f, 0.f, 0.f, 0.f));   // invisible: no element, no layer
    Painter.PaintGlowLine({0.f, 0.f}, {5.f, 0.f}, 2.f, FLinearColor::White);
    ASSERT_EQ(List.Num(), 3);
    for (int32 I = 0; I < 3; ++I)
        EXPECT_EQ(Elements()[size_t(I)].GetLayer(), 10 + I);
    EXPECT_EQ(Painter.Layer, 10 + List.Num());
}

// The first four calls each lack one thing: the brush, its texture, the vertices or the indices.
// None of them may add an element or use up a layer.
TEST_F(OverlayPainter, DrawVerticesNeedsABrushWithALiveTextureAndSomethingToDraw)
{
    FMorvekOverlayPainter Painter = MakePainter(0);
    std::vector<FSlateVertex> Three(3);
    const std::vector<uint32> Triangle = {0, 1, 2};
    std::vector<FSlateVertex> None;
    FSlateBrush NoTexture;   // a brush without a texture has no resource to draw custom vertices with
    Painter.DrawVertices(nullptr, Three, Triangle, false, false);
    Painter.DrawVertices(&NoTexture, Three, Triangle, false, false);
    Painter.DrawVertices(FMorvekOverlayPaint::WhiteBrush(), None, Triangle, false, false);
    Painter.DrawVertices(FMorvekOverlayPaint::WhiteBrush(), Three, {}, false, false);
    EXPECT_EQ(List.Num(), 0);
    EXPECT_EQ(Painter.Layer, 0);

    // The two flags end up in the batch key: the first selects premultiplied blending, the second
    // ignores the alpha of the texture.
    Painter.DrawVertices(FMorvekOverlayPaint::WhiteBrush(), Three, Triangle, true, true);
    ASSERT_EQ(List.Num(), 1);
    EXPECT_EQ(Elements()[0].GetBatchKey().Blend, EOverlayBlend::Premultiplied);
    EXPECT_TRUE(Elements()[0].GetBatchKey().bIgnoreTextureAlpha);
    EXPECT_EQ(Painter.Layer, 1);
}

// There are two ways to the same element: DrawVertices takes finished arrays, while EditVertices
// hands out the element's own arrays for the caller to fill. The test sends one quad through both
// and compares the results.
TEST_F(OverlayPainter, EditVerticesMakesTheElementDrawVerticesMakes)
{
    const FSlateBrush& Region = *FMorvekOverlayPaint::WhiteBrush();
    FMorvekOverlayPainter Painter = MakePainter(4);
    std::vector<FSlateVertex> Quad = {Painter.MakeVertex(FVector2f(0.f, 0.f), FVector2f(0.f, 0.f), FColor(1, 2, 3, 4)),
                                      Painter.MakeVertex(FVector2f(9.f, 0.f), FVector2f(1.f, 0.f), FColor(5, 6, 7, 8)),
                                      Painter.MakeVertex(FVector2f(9.f, 9.f), FVector2f(1.f, 1.f), FColor(9, 9, 9, 9)),
                                      Painter.MakeVertex(FVector2f(0.f, 9.f), FVector2f(0.5f, 0.5f), FColor(0, 0, 0, 0))};
    const std::vector<uint32> Indices = {0, 1, 2, 0, 2, 3};
    // DrawVertices gets a copy, so the quad is intact for the second way whatever the call does
    // with its vector.
    std::vector<FSlateVertex> Copy = Quad;
    Painter.DrawVertices(&Region, Copy, Indices, true, false);
    const FMorvekOverlayPainter::FInPlaceVertices InPlace =
        Painter.EditVertices(&Region, int32(Quad.size()), int32(Indices.size()), true, false);
    ASSERT_EQ(InPlace.Vertices.size(), Quad.size());
    ASSERT_EQ(InPlace.Indices.size(), Indices.size());
    for (size_t I = 0; I < Quad.size(); ++I)
        InPlace.Vertices[I] = {Quad[I].Position, InPlace.MapUV(Quad[I].TexCoords[0], Quad[I].TexCoords[1]), Quad[I].Color};
    std::copy(Indices.begin(), Indices.end(), InPlace.Indices.begin());
    EXPECT_EQ(Painter.Layer, 6);
    ASSERT_EQ(List.Num(), 2);
    const FSlateDrawElement& A = Elements()[0];
    const FSlateDrawElement& B = Elements()[1];
    EXPECT_EQ(A.GetLayer() + 1, B.GetLayer());
    FOverlayBatchKey KeyA = A.GetBatchKey();
    // The layer is part of the batch key and differs by one between the two elements, so it is
    // made equal before the keys are compared.
    KeyA.Layer = B.GetLayer();
    EXPECT_EQ(KeyA, B.GetBatchKey());
    EXPECT_EQ(A.GetIndices(), B.GetIndices());
    ASSERT_EQ(A.GetVertices().size(), B.GetVertices().size());
    for (size_t I = 0; I < A.GetVertices().size(); ++I)
    {
        // Exact equality is meant: both ways have to do the same arithmetic, not just come close.
        EXPECT_EQ(A.GetVertices()[I].Position, B.GetVertices()[I].Position) << I;
        EXPECT_EQ(A.GetVertices()[I].UV, B.GetVertices()[I].UV) << I;
        EXPECT_EQ(A.GetVertices()[I].Color, B.GetVertices()[I].Color) << I;
    }

    // Nothing to draw or nothing to draw with: no element, no arrays, the layer stays.
    FSlateBrush NoTexture;
    EXPECT_TRUE(Painter.EditVertices(nullptr, 3, 3, false, false).Indices.empty());
    EXPECT_TRUE(Painter.EditVertices(&NoTexture, 3, 3, false, false).Indices.empty());
    EXPECT_TRUE(Painter.EditVertices(&Region, 0, 3, false, false).Indices.empty());
    EXPECT_TRUE(Painter.EditVertices(&Region, 3, 0, false, false).Indices.empty());
    EXPECT_EQ(List.Num(), 2);
    EXPECT_EQ(Painter.Layer, 6);
}

TEST(OverlayPaintFormulas, WobbleIsASmallSway)
{
    // At time 0 the second sine of X is 0, so just the phase terms remain.
    ExpectNear(FMorvekOverlayPaint::Wobble(0.f), FVector2f(0.008f * std::sin(1.f), 0.013f * std::sin(0.6f)), 1e-6f);
    const float T = 2.5f;
    ExpectNear(FMorvekOverlayPaint::Wobble(T),
               FVector2f(0.008f * std::sin(2.9f * T + 1.f) + 0.02f * std::sin(1.15f * T), 0.013f * std::sin(0.85f * T + 0.6f)),
               1e-6f);
    for (float Time = 0.f; Time < 60.f; Time += 0.37f)
    {
        const FVector2f W = FMorvekOverlayPaint::Wobble(Time);
        // The limits are the sums of the amplitudes: 0.008 + 0.02 = 0.028 for X, and 0.013 for Y.
        EXPECT_LE(std::abs(W.X), 0.028f + 1e-6f);
        EXPECT_LE(std::abs(W.Y), 0.013f + 1e-6f);
    }
}

TEST(OverlayPaintFormulas, ValueNoiseAtLatticePointsIsTheHash)
{
    // Keeps the fraction of a large multiple of a sine. Subtracting the floor keeps the result
    // from going negative when the sine does.
    const auto Hash = [](float P) {
        const float V = std::sin(P) * 43758.547f;
        return V - std::floor(V);
    };
    struct FCase { int32 I, J; };
    for (const FCase C : {FCase{0, 0}, FCase{1, 0}, FCase{0, 1}, FCase{3, 7}, FCase{-2, 5}, FCase{-4, -9}})
        EXPECT_FLOAT_EQ(FMorvekOverlayPaint::ValueNoise(float(C.I), float(C.J)),
                        Hash(127.1f * float(C.I) + 311.7f * float(C.J)))
            << C.I << ", " << C.J;
    EXPECT_FLOAT_EQ(FMorvekOverlayPaint::ValueNoise(0.f, 0.f), 0.f);   // sin(0) = 0
    // Halfway along x the two corners are averaged (smoothstep(0.5) = 0.5).
    EXPECT_NEAR(FMorvekOverlayPaint::ValueNoise(2.5f, 1.f), 0.5f * (Hash(254.2f + 311.7f) + Hash((254.2f + 127.1f) + 311.7f)), 1e-5f);
}

TEST(OverlayPaintFormulas, ValueNoiseIsRepeatableBoundedAndContinuous)
{
    // The ranges start below zero, so cells with negative coordinates are covered too.
    for (float Y = -7.3f; Y < 7.f; Y += 0.731f)
    {
        for (float X = -11.1f; X < 11.f; X += 0.377f)
        {
            const float N = FMorvekOverlayPaint::ValueNoise(X, Y);
            EXPECT_GE(N, 0.f);
            EXPECT_LE(N, 1.f);
            // The same point gives exactly the same value again, so the noise keeps no state
            // between calls.
            EXPECT_EQ(N, FMorvekOverlayPaint::ValueNoise(X, Y));
            // No jumps across cell borders: a tiny step moves it a tiny amount.
            EXPECT_NEAR(FMorvekOverlayPaint::ValueNoise(X + 1e-3f, Y), N, 0.02f);
            // Smoothstep rises by at most 1.5 per unit and two corners differ by at most 1, so a
            // step of 0.001 moves the value by about 0.0015; 0.02 leaves room for rounding.
            EXPECT_NEAR(FMorvekOverlayPaint::ValueNoise(X, Y + 1e-3f), N, 0.02f);
        }
    }
    // The two points lie in neighbouring cells, on either side of the border at x = 2.
    EXPECT_NEAR(FMorvekOverlayPaint::ValueNoise(1.9999f, 0.5f), FMorvekOverlayPaint::ValueNoise(2.f, 0.5f), 1e-3f);
}

// The number of pieces is kept between 6 and 128. A piece is a line of four vertices, so asking
// for 3 gives 24 vertices and asking for 500 gives 512.
TEST_F(OverlayPainter, DrawRingClampsItsPiecesAndDrawsThemInOneElementOnTheRadius)
{
    FMorvekOverlayPainter Painter = MakePainter();
    const struct
    {
        int32 Asked;
        size_t Pieces;
    } Cases[] = {{3, 6}, {48, 48}, {500, 128}};
    for (const auto& Case : Cases)
    {
        List.Reset();
        Painter.DrawRing({400.f, 300.f}, 50.f, FLinearColor::White, 2.f, false, Case.Asked);
        ASSERT_EQ(List.Num(), 1) << Case.Asked;
        EXPECT_EQ(Only().GetVertices().size(), 4 * Case.Pieces) << Case.Asked;
        for (const FOverlayVertex& V : Only().GetVertices())
        {
            // Brought back to local units, since the render transform would distort distances from
            // the centre.
            const FVector2f L = ToLocal(V);
            const float R = std::sqrt((L.X - 400.f) * (L.X - 400.f) + (L.Y - 300.f) * (L.Y - 300.f));
            EXPECT_NEAR(R, 50.f, 1.01f);   // the line's half width either side of the circle
        }
    }
    List.Reset();
    // A radius of 0 leaves no circle to draw, so no element is added.
    Painter.DrawRing({400.f, 300.f}, 0.f, FLinearColor::White, 2.f, false, 48);
    EXPECT_EQ(List.Num(), 0);
}

TEST_F(OverlayPainter, PicturePointPlacesPicturePointsLikeTheCoverFit)
{
    const FMorvekOverlayPainter Painter = MakePainter();
    FMorvekPicturePlacement Placement;
    // A 4:3 picture covering 1920 x 1080 is 1920 x 1440, centred.
    ExpectNear(Painter.PicturePoint(Placement, {4.f, 3.f}, {0.5f, 0.5f}), {960.f, 540.f});
    // The picture is 1440 high in an area of 1080. The surplus of 360 is split evenly, so its top
    // edge lies 180 above the area.
    ExpectNear(Painter.PicturePoint(Placement, {4.f, 3.f}, {0.f, 0.f}), {0.f, -180.f});
    Placement.Scale = 2.f;
    Placement.Offset = {10.f, -20.f};
    // At scale 2 the picture is 3840 x 2160, and its lower right corner lies 1920 and 1080 from
    // the centre. The offset is added afterwards and is not scaled.
    ExpectNear(Painter.PicturePoint(Placement, {16.f, 9.f}, {1.f, 1.f}), {960.f + 10.f + 1920.f, 540.f - 20.f + 1080.f});
    // A quarter turn takes the right edge's middle below the centre; no size gives 16:9.
    Placement = FMorvekPicturePlacement();
    Placement.Angle = 1.5707963f;
    ExpectNear(Painter.PicturePoint(Placement, {0.f, 0.f}, {1.f, 0.5f}), {960.f, 540.f + 960.f}, 1e-2f);
}
