/*
 * Checks what the HUD canvas draws by reading back the triangles, vertices and batches it appends
 * to an overlay draw list. Each test builds its own list and a canvas over it, so the counts start
 * from nothing. The first test also paints a Slate widget into the same list, which lets it
 * compare batch order between the two sources. The second measures and draws text, and is skipped
 * when the DejaVu font file is not installed.
 */
#include "Render/OverlayDrawList.h"
#include "Slate/Canvas.h"
#include "Slate/LeafWidget.h"
#include "Slate/SlateApplication.h"
#include "Slate/SlateBrush.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateWindowElementList.h"
#include "SlateTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
TEST(CanvasTest, RectanglesAreQuadsInPixelsUnderEveryWidget)
{
    FOverlayDrawList Out;
    FCanvas Canvas(Out, FIntPoint(1280, 720));
    EXPECT_FLOAT_EQ(Canvas.ClipX, 1280.f);
    EXPECT_FLOAT_EQ(Canvas.ClipY, 720.f);
    Canvas.DrawRect(FLinearColor(0.f, 0.f, 0.f, 0.6f), 37.f, 37.f, 386.f, 32.f);
    Canvas.DrawRect(FLinearColor(0.85f, 0.08f, 0.10f, 1.f), 40.f, 40.f, 0.f, 26.f);    // empty health: nothing
    Canvas.DrawRect(FLinearColor(1.f, 1.f, 1.f, 0.f), 40.f, 40.f, 10.f, 26.f);         // transparent: nothing
    // Two triangles make one quad, so only the first of the three rectangles added geometry.
    ASSERT_EQ(Out.GetNumTriangles(), 2);
    const FOverlayVertex& First = Out.GetVertices()[0];
    // Vertex 2 is the corner diagonally opposite vertex 0: 37 + 386 = 423 across and 37 + 32 = 69
    // down.
    const FOverlayVertex& Far = Out.GetVertices()[2];
    EXPECT_TRUE(First.Position.Equals(FVector2f(37.f, 37.f)));
    EXPECT_TRUE(Far.Position.Equals(FVector2f(423.f, 69.f)));
    // Alpha 0.6 becomes 0.6 * 255 = 153.
    EXPECT_EQ(First.Color.A, 153);
    EXPECT_EQ(Out.GetBatches()[0].Key.ZOrder, FCanvas::HudZOrder);

    // A widget painted afterwards at the lowest game z-order still draws above the canvas.
    struct SBox : SLeafWidget
    {
        int32 OnPaint(const FPaintArgs&, const FGeometry& G, const FSlateRect&, FSlateWindowElementList& L, int32 Layer,
                      const FWidgetStyle&, bool) const override
        {
            // The brush is passed by address; being a member, it outlives this call.
            FSlateDrawElement::MakeBox(L, Layer, G.ToPaintGeometry(), &Brush);
            return Layer;
        }
        FVector2D ComputeDesiredSize(float) const override { return FVector2D(1920.0, 1080.0); }
        FSlateBrush Brush;
    };
    FViewportWidgets Viewport;
    Viewport.AddViewportWidgetContent(std::make_shared<SBox>(), -1000);
    Viewport.PaintToDrawList(FIntPoint(1280, 720), Out);
    Canvas.DrawRect(FLinearColor::White, 0.f, 0.f, 5.f, 5.f);   // drawn later, still below
    const auto& Batches = Out.GetBatches();
    ASSERT_EQ(Batches.size(), 2u);
    EXPECT_EQ(Batches[0].Key.ZOrder, FCanvas::HudZOrder);
    // Two quads of six indices each: the later 5x5 rectangle joined the first one's batch although
    // the widget was painted between them.
    EXPECT_EQ(Batches[0].NumIndices, 12u);
    EXPECT_EQ(Batches[1].Key.ZOrder, -1000);
}

TEST(CanvasTest, TextIsGlyphQuadsAtTheScaledFontSize)
{
    if (!SlateTest::FileExists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    FOverlayDrawList Out;
    FCanvas Canvas(Out, FIntPoint(1920, 1080));
    Canvas.DrawText("HP 10.0", FLinearColor::White, 40.f, 72.f, nullptr, 1.2f);
    // Seven characters less the space leave six glyphs, each a quad of two triangles.
    EXPECT_EQ(Out.GetNumTriangles(), 2 * 6);   // the space draws nothing
    for (const FOverlayVertex& V : Out.GetVertices())
    {
        // The given position bounds the text at its top left; it is not a baseline, or glyphs
        // would rise above 72.
        EXPECT_GE(V.Position.X, 40.f);
        EXPECT_GE(V.Position.Y, 72.f);
    }
    for (const FOverlayBatch& B : Out.GetBatches())
    {
        EXPECT_TRUE(B.Key.Texture.IsValid());
        EXPECT_EQ(B.Key.ZOrder, FCanvas::HudZOrder);
    }

    const FVector2f One = Canvas.TextSize("DEAD");
    const FVector2f Four = Canvas.TextSize("DEAD", nullptr, 4.f);
    EXPECT_GT(One.X, 0.f);
    EXPECT_NEAR(Four.X, 4.f * One.X, 1e-2f);
    EXPECT_NEAR(Four.Y, 4.f * One.Y, 1e-2f);
    float W = 0.f, H = 0.f;
    Canvas.TextSize("", W, H);
    EXPECT_EQ(W, 0.f);
    EXPECT_EQ(H, 0.f);
    // The default HUD font's line fits the HUD's 24-pixel rows at scale 1.2.
    EXPECT_LT(Canvas.TextSize("Reality", nullptr, 1.2f).Y, 24.f);
}
}
