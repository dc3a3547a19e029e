/*
 * Runs two overlay frames on the null renderer and inspects the record of the last one. The HUD
 * canvas and the viewport widget both append to the renderer's own draw list, and RenderFrame
 * turns that list into the record. The size is read from the renderer each time, so canvas and
 * widgets work on the same 1280 x 720 pixels.
 */
#include "Render/Renderer.h"
#include "Slate/Canvas.h"
#include "Slate/LeafWidget.h"
#include "Slate/SlateBrush.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateWindowElementList.h"
#include "Slate/ViewportWidgets.h"

#include <gtest/gtest.h>

namespace
{
class SCornerBox : public SLeafWidget
{
public:
    int32 OnPaint(const FPaintArgs&, const FGeometry& G, const FSlateRect&, FSlateWindowElementList& L, int32 Layer,
                  const FWidgetStyle&, bool) const override
    {
        // The size is in layout units: at 720 pixels high the box is about 67 pixels wide.
        FSlateDrawElement::MakeBox(L, Layer, G.ToPaintGeometry(FVector2f(0.f, 0.f), FVector2f(100.f, 100.f)), &Brush);
        return Layer;
    }
    FVector2D ComputeDesiredSize(float) const override { return FVector2D(1920.0, 1080.0); }
    FSlateBrush Brush;
};

// The frame as the loop runs it on the null back end: reset the overlay list, the HUD draws,
// the widgets paint, the renderer records what it would have drawn.
TEST(FrameOverlayTest, NullRendererRecordsHudThenWidgets)
{
    FRenderer Renderer;
    FRenderInitParams Params;
    Params.Mode = ERenderMode::Null;
    Params.ResX = 1280;
    Params.ResY = 720;
    Renderer.Init(Params);
    ASSERT_TRUE(Renderer.IsNullRender());

    FViewportWidgets Viewport;
    // The test keeps no pointer to the widget, so the viewport has to keep it alive through both
    // frames.
    Viewport.AddViewportWidgetContent(std::make_shared<SCornerBox>(), 10);
    for (int32 Frame = 0; Frame < 2; ++Frame)
    {
        Renderer.GetOverlays().Reset();
        FCanvas Canvas(Renderer.GetOverlays(), Renderer.GetViewportSize());
        Canvas.DrawRect(FLinearColor::Black, 0.f, 0.f, Canvas.ClipX, Canvas.ClipY);
        Viewport.PaintToDrawList(Renderer.GetViewportSize(), Renderer.GetOverlays());
        Renderer.RenderFrame(nullptr);
    }
    const FRenderFrameRecord& Frame = Renderer.GetLastFrame();
    ASSERT_EQ(Frame.OverlayBatches.size(), 2u);   // reset each frame: nothing doubles up
    EXPECT_EQ(Frame.OverlayBatches[0].Key.ZOrder, FCanvas::HudZOrder);
    EXPECT_EQ(Frame.OverlayBatches[1].Key.ZOrder, 10);
    // Two triangles for the canvas rectangle and two for the widget's box.
    EXPECT_EQ(Frame.OverlayTriangles, 4);
    // The scale is 720 / 1080 = 2/3, so 1920 becomes 1280 and 1080 becomes 720.
    EXPECT_TRUE(Viewport.GetViewportGeometry().LocalToAbsolute(FVector2f(1920.f, 1080.f)).Equals(FVector2f(1280.f, 720.f), 1e-3f));
    Renderer.Shutdown();
}
}
