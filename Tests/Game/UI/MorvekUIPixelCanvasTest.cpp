/*
 * Checks how the pixel canvas fits a 384 x 216 art canvas onto a screen and which boxes its
 * drawing calls emit. Each test stacks a canvas on a painter that writes into an element list,
 * draws, then reads back box sizes, texture coordinates and the painter's layer. Outside the scale
 * test, geometry and canvas have the same size, so one box unit is one art pixel. Tests that need
 * pictures write them to disk before MakeKit.
 */
#include "Support/UIKitTestSupport.h"

#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIPainter.h"

#include "Slate/Geometry.h"
#include "Slate/SlateBrush.h"

namespace
{
FImage Solid(int32 W, int32 H)
{
    return FImage(W, H, FImagePixel{200, 200, 200, 255});
}

// Widths (art pixels at scale 1) of the boxes drawn, in order.
std::vector<int32> Widths(const FSlateWindowElementList& List)
{
    std::vector<int32> Out;
    for (const FSlateDrawElement& E : List.GetDrawElements())
        Out.push_back(int32(std::lround(BoxOf(E).Size().X)));
    return Out;
}

// Smallest U of each element in draw order, which tells the picture column a piece starts at: U
// times the picture's width. The search starts at 2, above the 0 to 1 range of a picture.
std::vector<float> LeftUVs(const FSlateWindowElementList& List)
{
    std::vector<float> Out;
    for (const FSlateDrawElement& E : List.GetDrawElements())
    {
        float U = 2.f;
        for (const FOverlayVertex& V : E.GetVertices())
            U = std::min(U, V.UV.X);
        Out.push_back(U);
    }
    return Out;
}
}

TEST(MorvekUIPixelCanvas, WholeScalesFitTheDesignedCanvas)
{
    struct FCase { FVector2f Size; float GeometryScale; int32 Scale, VW, VH, OX, OY; float OriginX; };
    // The scale is the largest whole number that fits both ways, never below 1: 1366 x 768 gives
    // 3.55, so 3, which shows 455 x 256 art pixels and leaves (455 - 384) / 2 = 35 at the left. At
    // 200 x 100 the scale stays 1 and the offsets turn negative, cropping the canvas evenly.
    const FCase Cases[] = {
        {{1920.f, 1080.f}, 1.f, 5, 384, 216, 0, 0, 0.f},
        {{2560.f, 1080.f}, 1.f, 5, 512, 216, 64, 0, 0.f},
        {{1366.f, 768.f}, 1.f, 3, 455, 256, 35, 20, 0.f},
        {{200.f, 100.f}, 1.f, 1, 200, 100, -92, -58, 0.f},
        {{1920.f, 1080.f}, 0.5f, 2, 480, 270, 48, 27, 0.f},
    };
    for (const FCase& C : Cases)
    {
        FSlateWindowElementList List;
        const FGeometry Geometry(C.Size, FSlateRenderTransform(C.GeometryScale, FVector2f::ZeroVector));
        FMorvekUIPainter Painter(List, Geometry, 0);
        const FMorvekUIPixelCanvas Canvas(&Painter, nullptr, Geometry, 384, 216);
        EXPECT_EQ(Canvas.Scale, C.Scale) << C.Size.X;
        EXPECT_EQ(Canvas.VisibleWidth, C.VW) << C.Size.X;
        EXPECT_EQ(Canvas.VisibleHeight, C.VH) << C.Size.X;
        EXPECT_EQ(Canvas.CanvasOffsetX, C.OX) << C.Size.X;
        EXPECT_EQ(Canvas.CanvasOffsetY, C.OY) << C.Size.X;
        EXPECT_FLOAT_EQ(Canvas.LocalOriginX, C.OriginX) << C.Size.X;
        // Local units shrink with the geometry's own scale: at 0.5 and canvas scale 2 an art pixel
        // is 4 units.
        EXPECT_FLOAT_EQ(Canvas.UnitsPerArtPixel * C.GeometryScale, float(C.Scale));
    }
}

TEST(MorvekUIPixelCanvas, AlphaMultipliesThroughAndOnlyDrawBrushKeepsTheLayer)
{
    FSlateWindowElementList List;
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(384, 216));
    FMorvekUIPainter Painter(List, Geometry, 10);
    FMorvekUIPixelCanvas Canvas(&Painter, nullptr, Geometry, 384, 216);
    Painter.Opacity = 0.5f;
    Canvas.Opacity = 0.01f;
    Canvas.DrawBrush(&FMorvekUIPainter::GetWhiteBrush(), 0, 0, 4, 4, FLinearColor(1, 1, 1, 0.5f));   // 0.0025: too faint
    EXPECT_EQ(List.Num(), 0);
    Canvas.Opacity = 1.f;
    // Painter, canvas and tint alpha multiply: 0.5 x 1 x 0.5 = 0.25, about 64 of 255.
    Canvas.DrawBrush(&FMorvekUIPainter::GetWhiteBrush(), 2, 3, 4, 5, FLinearColor(1, 1, 1, 0.5f));
    ASSERT_EQ(List.Num(), 1);
    EXPECT_EQ(Painter.Layer, 10);
    EXPECT_NEAR(List.GetDrawElements()[0].GetVertices()[0].Color.A, 64, 1);
    Canvas.FillRect(0, 0, 0, 4, FLinearColor::White);   // empty: nothing drawn, the layer still moves
    EXPECT_EQ(List.Num(), 1);
    EXPECT_EQ(Painter.Layer, 11);
    // Without its picture an operation draws nothing and keeps the layer.
    Canvas.DrawPicture(FName("test/none"), 0, 0);
    Canvas.DrawThreeSlice(FName("test/none"), 0, 0, 40);
    EXPECT_EQ(Painter.Layer, 11);
}

using MorvekUIPixelCanvasPictures = FUIKitTest;

TEST_F(MorvekUIPixelCanvasPictures, TilesRepeatWithPartialPiecesAtTheEdges)
{
    WritePicture("kit/test/tile.png", Solid(16, 8));
    FMorvekUIKit& K = MakeKit();
    FSlateWindowElementList List;
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(384, 216));
    FMorvekUIPainter Painter(List, Geometry, 0);
    FMorvekUIPixelCanvas Canvas(&Painter, &K, Geometry, 384, 216);
    // 40 x 10 from a 16 x 8 tile makes columns of 16, 16 and 8 in rows of 8 and 2, drawn row by
    // row. All six boxes share one layer step.
    Canvas.DrawTiledBox(FName("test/tile"), FIntRect(0, 0, 16, 8), 0, 0, 40, 10);
    EXPECT_EQ(Widths(List), (std::vector<int32>{16, 16, 8, 16, 16, 8}));
    EXPECT_NEAR(BoxOf(List.GetDrawElements()[5]).Size().Y, 2.f, 1e-4f);
    EXPECT_EQ(Painter.Layer, 1);
}

TEST_F(MorvekUIPixelCanvasPictures, ThreeSliceKeepsItsCapsAndTilesTheMiddleStrip)
{
    WritePicture("kit/test/plate24.png", Solid(24, 6));
    WritePicture("kit/test/plate3.png", Solid(3, 6));
    FMorvekUIKit& K = MakeKit();
    FSlateWindowElementList List;
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(384, 216));
    FMorvekUIPainter Painter(List, Geometry, 0);
    FMorvekUIPixelCanvas Canvas(&Painter, &K, Geometry, 384, 216);

    // The two caps of 12 come first in the list, so the tiles of the middle start at index 2 and
    // must fill 100 - 24 = 76.
    Canvas.DrawThreeSlice(FName("test/plate24"), 0, 0, 100);
    std::vector<int32> W = Widths(List);
    ASSERT_GE(W.size(), 3u);
    EXPECT_EQ(W[0], 12);
    EXPECT_EQ(W[1], 12);
    int32 Middle = 0;
    for (size_t I = 2; I < W.size(); ++I)
        Middle += W[I];
    EXPECT_EQ(Middle, 76);
    EXPECT_NEAR(LeftUVs(List)[2], 10.f / 24.f, 1e-4f);   // the strip at columns 10..14
    EXPECT_EQ(Painter.Layer, 1);

    List.Reset();
    // Too narrow for both caps: two pieces share the 10 pixels and no middle is drawn.
    Canvas.DrawThreeSlice(FName("test/plate24"), 0, 0, 10);
    EXPECT_EQ(Widths(List), (std::vector<int32>{4, 6}));

    // A picture narrower than the strip: every piece stays inside the picture.
    List.Reset();
    // A four-column strip centred on a 3-pixel picture would reach past both its edges, so the
    // coordinates are checked as well as the total width.
    Canvas.DrawThreeSlice(FName("test/plate3"), 0, 0, 30);
    ASSERT_FALSE(List.GetDrawElements().empty());
    int32 Total = 0;
    for (const FSlateDrawElement& E : List.GetDrawElements())
    {
        Total += int32(std::lround(BoxOf(E).Size().X));
        for (const FOverlayVertex& V : E.GetVertices())
        {
            EXPECT_GE(V.UV.X, -1e-5f);
            EXPECT_LE(V.UV.X, 1.f + 1e-5f);
        }
    }
    EXPECT_EQ(Total, 30);
}

TEST_F(MorvekUIPixelCanvasPictures, SheetCellsWrapAndHeadingsSitOverTheirDivider)
{
    WritePicture("kit/test/grid.png", Solid(32, 16));   // 4 x 2 cells of 8 x 8
    WritePicture("kit/test/heading.png", Solid(40, 19));
    FMorvekUIKit& K = MakeKit();
    FSlateWindowElementList List;
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(384, 216));
    FMorvekUIPainter Painter(List, Geometry, 0);
    FMorvekUIPixelCanvas Canvas(&Painter, &K, Geometry, 384, 216);
    // Index -1 wraps to 7, the last of 8 cells, whose left edge is 24 / 32 = 0.75.
    Canvas.DrawSheetCell(FName("test/grid"), 8, 8, -1, 0, 0);
    ASSERT_EQ(List.Num(), 1);
    EXPECT_NEAR(LeftUVs(List)[0], 0.75f, 1e-4f);   // the last cell: column 3 of row 1
    const FIntPoint Divider = Canvas.GetPictureSize(FName("ui/divider/divider"));
    ASSERT_GT(Divider.X, 0);
    // The returned Y is the divider's bottom edge: the top at 6, the heading's 19 rows and the
    // divider's height, less 4.
    EXPECT_EQ(Canvas.DrawHeading(FName("test/heading"), 192, 6), 6 + 19 + Divider.Y - 4);
}

TEST(MorvekUIPixelCanvas, DitherLightsTheCellsBelowTheCoverage)
{
    FSlateWindowElementList List;
    const FGeometry Geometry(FVector2f(8.f, 8.f), FSlateRenderTransform(1.f, FVector2f::ZeroVector));
    FMorvekUIPainter Painter(List, Geometry, 0);
    FMorvekUIPixelCanvas Canvas(&Painter, nullptr, Geometry, 8, 8);
    int32 Calls = 0;
    Canvas.FillDithered(FLinearColor::White, [&](int32, int32) { ++Calls; return 0.5f; });
    EXPECT_EQ(Calls, 16);
    int32 Lit = 0;
    // Cells are 2 x 2, so 8 x 8 pixels ask for coverage 16 times. Dividing each width by 2 counts
    // cells even when neighbours are joined in one box.
    for (const FSlateDrawElement& E : List.GetDrawElements())
        Lit += int32(std::lround(BoxOf(E).Size().X)) / 2;
    EXPECT_EQ(Lit, 8);
    EXPECT_EQ(Painter.Layer, 1);
}
