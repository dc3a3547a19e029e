/*
 * Checks the black fade laid over the game viewport and the art-pixel canvas the kit's widgets
 * draw on. The fade test follows one overlay widget from game start through a scene change to
 * shutdown, painting the whole viewport and picking out the fade's elements by their z-order. The
 * canvas tests need no running game: they build a painter and a canvas on a bare geometry, then
 * read the canvas's fields or the elements it drew. An element list holds what was painted into it
 * until it is reset, so each count depends on a fresh or emptied list.
 */
#include "UIKit/MorvekFadeDither.h"
#include "Support/MorvekFlowTestFixture.h"
#include "UI/MorvekUIFade.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIKit.h"
#include "UIKit/MorvekUIPainter.h"

#include "Slate/SlateApplication.h"
#include "Slate/SlateWindowElementList.h"

using FlowFade = FMorvekFlowTest;

namespace
{
// Paints every viewport widget into List, then keeps the elements at the fade's z-order. The
// pointers returned lead into List itself, so List must outlive them and must not be painted into
// or reset while they are used.
std::vector<const FSlateDrawElement*> PaintFade(const FIntPoint& Size, FSlateWindowElementList& List)
{
    FSlateApplication::Get().GetGameViewportWidgets().Paint(Size, List);
    std::vector<const FSlateDrawElement*> Out;
    for (const FSlateDrawElement& E : List.GetDrawElements())
        if (E.GetZOrder() == SMorvekUIFade::ZOrder)
            Out.push_back(&E);
    return Out;
}
}

TEST_F(FlowFade, OverlayIsAddedOnceAndFollowsTheFlowsFade)
{
    Start("?Scene=Intro");
    FViewportWidgets& Viewport = FSlateApplication::Get().GetGameViewportWidgets();
    const std::shared_ptr<SWidget> Fade = Flow->GetFadeWidget();
    ASSERT_NE(Fade, nullptr);
    EXPECT_EQ(Viewport.GetZOrder(Fade.get()), 10000);
    EXPECT_FALSE(Fade->IsHitTestVisible());
    EXPECT_EQ(Fade->GetDesiredSize(), FVector2D(1920.0, 1080.0));

    {
        FSlateWindowElementList List;
        const auto Elements = PaintFade(FIntPoint(1920, 1080), List);
        ASSERT_EQ(Elements.size(), 1u);   // one opaque black box at the start
        for (const FOverlayVertex& V : Elements[0]->GetVertices())
            EXPECT_EQ(V.Color, FColor(0, 0, 0, 255));
    }
    SettleTravel();
    {
        FSlateWindowElementList List;
        EXPECT_TRUE(PaintFade(FIntPoint(1920, 1080), List).empty());   // clear: nothing drawn
    }

    Flow->StartScene("Prologue");
    SettleTravel();
    EXPECT_EQ(Flow->GetFadeWidget(), Fade);   // a map load keeps the same overlay
    EXPECT_EQ(Viewport.GetZOrder(Fade.get()), 10000);

    Stop();
    // Fade still owns the widget here, so the lookup uses a live pointer and INDEX_NONE can only
    // mean that the viewport has let the overlay go.
    EXPECT_EQ(Viewport.GetZOrder(Fade.get()), INDEX_NONE);
}

TEST(MorvekUIPixelCanvas, LaysWholeArtPixelsOverTheViewport)
{
    struct FCase { FIntPoint Size; int32 Scale, VisibleW, VisibleH, OffsetX, OffsetY; };
    // Scale is the largest whole number at which 480 x 270 fits, but at least 1; the offsets
    // centre the canvas in the visible area. For 1280 x 720 the fit is 2.67, so Scale is 2, 640 x
    // 360 art pixels are visible and the offsets are (640 - 480) / 2 = 80 and (360 - 270) / 2 =
    // 45. At 320 x 200 the canvas is larger than the view and the offsets turn negative.
    const FCase Cases[] = {
        {{1920, 1080}, 4, 480, 270, 0, 0},
        {{1280, 720}, 2, 640, 360, 80, 45},
        {{2560, 1080}, 4, 640, 270, 80, 0},
        {{320, 200}, 1, 320, 200, -80, -35},
    };
    for (const FCase& C : Cases)
    {
        FSlateWindowElementList List;
        const FGeometry Geometry = FGeometry::MakeViewportRoot(C.Size);
        FMorvekUIPainter Painter(List, Geometry, 0);
        const FMorvekUIPixelCanvas Canvas(&Painter, nullptr, Geometry, 480, 270);
        EXPECT_EQ(Canvas.Scale, C.Scale) << C.Size.X;
        EXPECT_EQ(Canvas.VisibleWidth, C.VisibleW) << C.Size.X;
        EXPECT_EQ(Canvas.VisibleHeight, C.VisibleH) << C.Size.X;
        EXPECT_EQ(Canvas.CanvasOffsetX, C.OffsetX) << C.Size.X;
        EXPECT_EQ(Canvas.CanvasOffsetY, C.OffsetY) << C.Size.X;
        // One art pixel is exactly Scale device pixels.
        const FGeometry Root = FGeometry::MakeViewportRoot(C.Size);
        EXPECT_NEAR(Canvas.ToLocalScale(1.f) * Root.Scale, float(C.Scale), 1e-4);
    }
}

TEST(MorvekUIPixelCanvas, DitheredFillDrawsRunsOfTwoPixelCells)
{
    FSlateWindowElementList List;
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    FMorvekUIPainter Painter(List, Geometry, 5);
    FMorvekUIPixelCanvas Canvas(&Painter, nullptr, Geometry, 480, 270);
    EXPECT_EQ(Canvas.GetCellColumns(), 240);
    EXPECT_EQ(Canvas.GetCellRows(), 135);
    // The callback gives each cell's strength, and 2 fills them all, so the cells of a row join
    // into one element. The whole fill takes a single layer, from the painter's 5 to 6.
    Canvas.FillDithered(FLinearColor(1, 1, 1, 1), [](int32, int32) { return 2.f; });
    EXPECT_EQ(List.Num(), 135);   // a full row is one run
    EXPECT_EQ(Canvas.GetLayer(), 6);
    // Each run is 2 art pixels (8 device pixels) high and spans the width.
    const auto& V = List.GetDrawElements()[0].GetVertices();
    ASSERT_EQ(V.size(), 4u);
    float MinY = 1e9f, MaxY = -1e9f, MinX = 1e9f, MaxX = -1e9f;
    for (const FOverlayVertex& P : V)
    {
        MinY = std::min(MinY, P.Position.Y);
        MaxY = std::max(MaxY, P.Position.Y);
        MinX = std::min(MinX, P.Position.X);
        MaxX = std::max(MaxX, P.Position.X);
    }
    EXPECT_NEAR(MaxY - MinY, 8.f, 1e-3);
    EXPECT_NEAR(MaxX - MinX, 1920.f, 1e-3);

    // Emptying the list leaves the canvas's own layer at 6, which is why the skipped rectangle
    // below must bring it to 7.
    List.Reset();
    Canvas.Opacity = 0.002f;   // too faint: nothing drawn, the layer still moves
    Canvas.FillRect(0, 0, 10, 10, FLinearColor(1, 1, 1, 1));
    EXPECT_EQ(List.Num(), 0);
    EXPECT_EQ(Canvas.GetLayer(), 7);
}
