/*
 * Checks how viewport widgets are stored, ordered, painted and hit-tested. Each widget has one
 * slot with a z-order; painting goes through the visible slots from the lowest up and hands each
 * widget the layer after the last one used. The boxes come out as window elements from Paint, or
 * as batches keyed by z-order and layer from PaintToDrawList. The overlays note each OnPaint call,
 * so a test can tell a widget that was skipped from one that was painted.
 */
#include "Render/OverlayDrawList.h"
#include "Slate/LeafWidget.h"
#include "Slate/SlateBrush.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateWindowElementList.h"
#include "Slate/ViewportWidgets.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A full-screen overlay that fills its whole geometry with one colour on two layers and
// remembers what it was given.
class SFillOverlay : public SLeafWidget
{
public:
    explicit SFillOverlay(FLinearColor InColor) : Color(InColor) {}

    int32 OnPaint(const FPaintArgs&, const FGeometry& Geometry, const FSlateRect&, FSlateWindowElementList& Out, int32 LayerId,
                  const FWidgetStyle&, bool) const override
    {
        ++PaintCount;
        LastLayer = LayerId;
        LastLocalSize = Geometry.GetLocalSize();
        FSlateDrawElement::MakeBox(Out, LayerId, Geometry.ToPaintGeometry(), &Brush, ESlateDrawEffect::None, Color);
        // The second box sits one layer higher, so each overlay takes two layers and yields two
        // elements.
        FSlateDrawElement::MakeBox(Out, LayerId + 1, Geometry.ToPaintGeometry(FVector2f(0.f, 0.f), FVector2f(10.f, 10.f)), &Brush,
                                   ESlateDrawEffect::None, Color);
        // Returns the highest layer used. Returning LayerId would let the next widget start on the
        // layer of the small box.
        return LayerId + 1;
    }
    FVector2D ComputeDesiredSize(float) const override { return FVector2D(1920.0, 1080.0); }

    FLinearColor Color;
    FSlateBrush Brush;
    // Mutable because OnPaint is const and still has to record its call.
    mutable int32 PaintCount = 0;
    // Stays INDEX_NONE until the first paint, since 0 is a real layer.
    mutable int32 LastLayer = INDEX_NONE;
    mutable FVector2f LastLocalSize;
};

std::shared_ptr<SFillOverlay> MakeOverlay(float Red)
{
    auto W = std::make_shared<SFillOverlay>(FLinearColor(Red, 0.f, 0.f, 1.f));
    // This takes the overlay out of hit tests only; it still paints.
    W->SetVisibility(EVisibility::HitTestInvisible);
    return W;
}

TEST(ViewportWidgetsTest, PaintsInZOrderWithTiesInAddOrder)
{
    FViewportWidgets Viewport;
    const auto Fade = MakeOverlay(1.f);
    const auto Dissolve = MakeOverlay(0.2f);
    const auto Crack = MakeOverlay(0.4f);
    const auto Mercy = MakeOverlay(0.6f);
    // Added first with the highest z-order, so add order alone would give the wrong result.
    Viewport.AddViewportWidgetContent(Fade, 10000);
    Viewport.AddViewportWidgetContent(Dissolve, 5);
    Viewport.AddViewportWidgetContent(Crack, 7);
    Viewport.AddViewportWidgetContent(Mercy, 7);   // same z-order: above the crack, added later

    const auto Order = Viewport.GetWidgetsInPaintOrder();
    ASSERT_EQ(Order.size(), 4u);
    EXPECT_EQ(Order[0], Dissolve);
    EXPECT_EQ(Order[1], Crack);
    EXPECT_EQ(Order[2], Mercy);
    EXPECT_EQ(Order[3], Fade);

    FOverlayDrawList Out;
    Viewport.PaintToDrawList(FIntPoint(1280, 720), Out);
    // Each widget starts above the previous one's top layer, so equal z-orders never interleave.
    EXPECT_EQ(Dissolve->LastLayer, 0);
    // Dissolve takes layers 0 and 1 and returns 1, so Crack starts at 2.
    EXPECT_EQ(Crack->LastLayer, 2);
    EXPECT_EQ(Mercy->LastLayer, 4);
    EXPECT_EQ(Fade->LastLayer, 6);
    EXPECT_EQ(Crack->LastLocalSize, FVector2f(1920.f, 1080.f));

    const auto& Batches = Out.GetBatches();
    ASSERT_EQ(Batches.size(), 8u);
    // Pairs of z-order and layer. The layers keep counting across widgets and do not start again
    // at a new z-order.
    const int32 Expected[8][2] = {{5, 0}, {5, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}, {10000, 6}, {10000, 7}};
    for (size_t I = 0; I < 8; ++I)
    {
        EXPECT_EQ(Batches[I].Key.ZOrder, Expected[I][0]) << I;
        EXPECT_EQ(Batches[I].Key.Layer, Expected[I][1]) << I;
    }
    // The full-screen box of the top widget covers the whole viewport in pixels.
    const FOverlayVertex& Far = Out.GetVertices()[Out.GetIndices()[Batches[6].FirstIndex + 2]];
    // Batch 6 is Fade's full-size box. The third index of its first triangle has to be the
    // bottom-right corner, so this check depends on the index order of a box.
    EXPECT_TRUE(Far.Position.Equals(FVector2f(1280.f, 720.f), 1e-3f));
}

TEST(ViewportWidgetsTest, RemovedAndInvisibleWidgetsDoNotPaint)
{
    FViewportWidgets Viewport;
    const auto A = MakeOverlay(1.f);
    const auto B = MakeOverlay(0.5f);
    Viewport.AddViewportWidgetContent(A, 1);
    Viewport.AddViewportWidgetContent(B, 2);
    FSlateWindowElementList Elements;
    Viewport.Paint(FIntPoint(1920, 1080), Elements);
    // Two widgets with two boxes each.
    EXPECT_EQ(Elements.Num(), 4);

    Viewport.RemoveViewportWidgetContent(A);
    EXPECT_FALSE(Viewport.HasWidget(A.get()));
    // Emptied before each repaint, so that the count covers that paint alone.
    Elements.Reset();
    Viewport.Paint(FIntPoint(1920, 1080), Elements);
    EXPECT_EQ(Elements.Num(), 2);
    EXPECT_EQ(A->PaintCount, 1);
    EXPECT_EQ(B->PaintCount, 2);

    for (EVisibility Hidden : {EVisibility::Collapsed, EVisibility::Hidden})
    {
        B->SetVisibility(Hidden);
        Elements.Reset();
        Viewport.Paint(FIntPoint(1920, 1080), Elements);
        EXPECT_EQ(Elements.Num(), 0);
    }
    // The count has not moved since before the loop: a hidden widget's OnPaint is not called at
    // all, rather than its output being thrown away.
    EXPECT_EQ(B->PaintCount, 2);
    B->SetVisibility(EVisibility::Visible);
    Elements.Reset();
    Viewport.Paint(FIntPoint(1920, 1080), Elements);
    EXPECT_EQ(Elements.Num(), 2);

    // Clearing the viewport drops its references, which leaves the local B as the sole owner.
    Viewport.RemoveAllViewportWidgets();
    EXPECT_EQ(Viewport.Num(), 0);
    // The widget outlives its slot; its owner still holds it.
    EXPECT_EQ(B.use_count(), 1);
}

TEST(ViewportWidgetsTest, ReAddingMovesToTheNewZOrder)
{
    FViewportWidgets Viewport;
    const auto A = MakeOverlay(1.f);
    const auto B = MakeOverlay(0.5f);
    Viewport.AddViewportWidgetContent(A, 70);
    Viewport.AddViewportWidgetContent(B, 8);
    // A second add of the same widget moves its slot from 70 to 7 and creates no new one, so the
    // count stays at two and A now paints before B at 8.
    Viewport.AddViewportWidgetContent(A, 7);
    EXPECT_EQ(Viewport.Num(), 2);
    EXPECT_EQ(Viewport.GetZOrder(A.get()), 7);
    EXPECT_EQ(Viewport.GetWidgetsInPaintOrder().front(), A);
    // A null widget is ignored and takes no slot.
    Viewport.AddViewportWidgetContent(nullptr, 3);
    EXPECT_EQ(Viewport.Num(), 2);
}

TEST(ViewportWidgetsTest, HitTestSkipsHitTestInvisibleWidgets)
{
    FViewportWidgets Viewport;
    const auto Overlay = MakeOverlay(1.f);            // hit-test invisible, on top
    // Built directly, not through MakeOverlay, which would make it hit-test invisible.
    const auto Menu = std::make_shared<SFillOverlay>(FLinearColor::White);   // visible
    Viewport.AddViewportWidgetContent(Menu, 100);
    Viewport.AddViewportWidgetContent(Overlay, 10000);
    FSlateWindowElementList Elements;
    // The hit tests below rely on this paint, the only call here that gives the viewport a size.
    Viewport.Paint(FIntPoint(1280, 720), Elements);
    const auto Under = Viewport.GetWidgetsUnder(FVector2D(640.0, 360.0));
    ASSERT_EQ(Under.size(), 1u);
    EXPECT_EQ(Under[0], Menu);
    // One pixel past the right edge at 1280, so even the full-screen menu is not under it.
    EXPECT_TRUE(Viewport.GetWidgetsUnder(FVector2D(1281.0, 10.0)).empty());
    EXPECT_DOUBLE_EQ(Menu->GetDesiredSize().X, 1920.0);
}
}
