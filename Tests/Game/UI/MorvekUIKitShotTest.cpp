// The whole kit on one offscreen 1920 x 1080 frame, painted through the game viewport's widget
// stack: a heading, all five fonts, key hints and keys, a plate and a heading word. The glyph
// pixels land where the fonts' metrics put them. The frame is written to ui_kit_shot.png in the
// test's working folder.

#include "Support/MorvekFxTestSupport.h"
#include "Support/UIKitTestSupport.h"

#include "UI/MorvekPixelArt.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIPainter.h"

#include "Input/Keys.h"
#include "Slate/Geometry.h"
#include "Slate/LeafWidget.h"
#include "Slate/SlateApplication.h"

namespace
{
// In canvas pixels, shared by OnPaint and the test's sampling so the two cannot drift apart: 20,
// 120 is screen pixel 100, 600. The spot is kept free of the other text, keys and plate.
constexpr int32 GlyphX = 20;   // where the measured "A" sits on the canvas
constexpr int32 GlyphY = 120;

class STestKitWidget : public SLeafWidget
{
public:
    // The kit is held by raw pointer and not owned, so it must outlive every paint of this widget.
    explicit STestKitWidget(FMorvekUIKit* InKit) : Kit(InKit) {}

    int32 OnPaint(const FPaintArgs&, const FGeometry& Geometry, const FSlateRect&, FSlateWindowElementList& Elements, int32 LayerId,
                  const FWidgetStyle&, bool) const override
    {
        FMorvekUIPainter Painter(Elements, Geometry, LayerId);
        FMorvekUIPixelCanvas Canvas(&Painter, Kit, Geometry, 384, 216);
        // The test samples at GlyphX * 5 without these offsets, so its check relies on them adding
        // nothing here: 384 x 5 = 1920 and 216 x 5 = 1080 fill the frame exactly.
        const int32 X0 = Canvas.CanvasOffsetX, Y0 = Canvas.CanvasOffsetY;
        Canvas.DrawBackdrop(FLinearColor(0.6f, 0.6f, 0.7f, 1.f));
        Canvas.DrawHeading(FName("logo/headings/paused"), X0 + 192, Y0 + 4);
        // The ellipsis at the end is character 84, the last of this font's 85, so the line reaches
        // the end of its sheet.
        Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, "Serif white: Settings, 0123 \u2014 \u201CQuiet\u201D\u2026", X0 + 12, Y0 + 40,
                                FMorvekUIPainter::Cream());
        Canvas.DrawShadowedText(EMorvekUIFont::SerifItalic, "Serif italic: the tide will turn.", X0 + 12, Y0 + 54, FMorvekUIPainter::Lavender());
        Canvas.DrawShadowedText(EMorvekUIFont::TinyWhite, "tiny white: hp 42/100 \u2191\u2193\u2190\u2192", X0 + 12, Y0 + 68, FMorvekUIPainter::Parchment());
        Canvas.DrawShadowedText(EMorvekUIFont::ContractLarge, "CONTRACT LARGE: Clause I \u2726", X0 + 12, Y0 + 78, FMorvekUIPainter::Gold());
        Canvas.DrawShadowedText(EMorvekUIFont::ContractSmall, "contract small: {sign} [here] #1 @ 50%", X0 + 12, Y0 + 90, FMorvekUIPainter::Parchment());
        Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, "A", X0 + GlyphX, Y0 + GlyphY, FLinearColor::White, -1, false);

        Canvas.DrawKeyName("SPACE", X0 + 200, Y0 + 112, true);
        Canvas.DrawKey(EKeys::LeftMouseButton, X0 + 260, Y0 + 111);
        Canvas.DrawKey(FKey("Gamepad_LeftShoulder"), X0 + 290, Y0 + 111);
        int32 X = X0 + 200;
        // Each key's returned width moves X on, while the 24 is a fixed indent that does not add
        // up: the first key starts at 224, the next at 224 plus the first one's width.
        for (const char* Face : {"Gamepad_FaceButton_Bottom", "Gamepad_FaceButton_Right", "Gamepad_FaceButton_Left", "Gamepad_FaceButton_Top"})
            X += Canvas.DrawKey(FKey(Face), X + 24, Y0 + 128);
        // Painted before its text so the words lie on top. It spans 112 to 272, which puts its
        // middle at 192, the X given to the text.
        Canvas.DrawThreeSlice(FName("ui/plates/01_gilded_veil/w200"), X0 + 112, Y0 + 150, 160);
        Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, "On a plate", X0 + 192, Y0 + 151, FMorvekUIPainter::Cream(), 0);
        Canvas.DrawKeyHints(X0 + 192, Y0 + 204,
                            {{{FName("ui/keycaps/w"), FName("ui/keycaps/s")}, "Select"}, {{FName("ui/keycaps/enter")}, "Change"}, {{FName("ui/keycaps/esc")}, "Back"}});
        FMorvekPixelArt::PaintGlyphGrid(Painter, "PERFECT", Canvas.ToLocal(float(X0 + 192), float(Y0 + 182)), Canvas.Scale / 2, FMorvekUIPainter::Gold());
        // Canvas paints through this same Painter, so its layer accounts for both and whatever
        // Slate paints next can go above.
        return Painter.Layer;
    }
    FVector2D ComputeDesiredSize(float) const override { return FVector2D(1920.0, 1080.0); }

    FMorvekUIKit* Kit = nullptr;
};

float Brightness(const FImagePixel& P)
{
    return (float(P.R) + float(P.G) + float(P.B)) / 3.f;
}
}

using MorvekUIKitShot = FUIKitTest;

TEST_F(MorvekUIKitShot, TheKitPaintsThroughTheViewportWithGlyphsWhereTheMetricsSay)
{
    FMorvekFxOffscreen Offscreen(1920, 1080);
    if (!Offscreen.Ok())
        GTEST_SKIP() << "no OpenGL context available";
    SettleTravel();   // the scene's fade lies above everything until it has lifted
    FMorvekUIKit& K = MakeKit();
    ASSERT_TRUE(K.IsKitPresent());
    auto Widget = std::make_shared<STestKitWidget>(&K);
    FViewportWidgets& Viewport = FSlateApplication::Get().GetGameViewportWidgets();
    Viewport.AddViewportWidgetContent(Widget, 100);
    const FImage Shot = Offscreen.Shoot();
    // Taken out before the first check on the frame: a failed ASSERT leaves the test at once and
    // would leave the widget in the viewport with its raw kit pointer.
    Viewport.RemoveViewportWidgetContent(Widget);
    ASSERT_EQ(Shot.Width, 1920);
    // Written before the glyph checks, so the picture is there to look at when they fail.
    ASSERT_TRUE(FImageLoader::WritePNG("ui_kit_shot.png", Shot));

    // The "A" of SerifWhite (character 10: cell column 10, row 0), one art pixel = 5 screen pixels.
    const FMorvekBitmapFont& Font = K.GetFont(EMorvekUIFont::SerifWhite);
    const int32 Index = Font.FindChar(U'A');
    FImage Sheet;
    // The expected shape is read from the file itself, since kit pictures keep no CPU copy once
    // sent.
    ASSERT_TRUE(FImageLoader::LoadFromFile(FMorvekUIKit::FindUIFile("kit/fonts/serif_white.png"), Sheet));
    int32 Lit = 0, Clear = 0;
    for (int32 GY = 0; GY < Font.CellHeight; ++GY)
        for (int32 GX = 0; GX < Font.GlyphWidth[size_t(Index)]; ++GX)
        {
            // Sixteen cells to a row: index 10 gives column 10, row 0, so with 11-pixel cells X
            // starts at 110 plus the glyph's own left edge.
            const bool bOn = Sheet.GetPixel(Index % 16 * Font.CellWidth + Font.GlyphX[size_t(Index)] + GX, Index / 16 * Font.CellHeight + GY).A > 128;
            // The + 2 picks the middle of each 5 x 5 block, away from its edges: GX 0, GY 0 reads
            // screen pixel 102, 602.
            const FImagePixel P = Shot.GetPixel((GlyphX + GX) * 5 + 2, (GlyphY + GY) * 5 + 2);
            if (bOn)
            {
                // Ink must be above 200 and gaps below 120, so a blurred or shifted glyph that
                // lands in between fails either way.
                EXPECT_GT(Brightness(P), 200.f) << GX << "," << GY;
                ++Lit;
            }
            else
            {
                EXPECT_LT(Brightness(P), 120.f) << GX << "," << GY;
                ++Clear;
            }
        }
    // Without these two counts a glyph of zero width would skip the loop and pass.
    EXPECT_GT(Lit, 5);
    EXPECT_GT(Clear, 5);
    // The heading, the plate and the word put their colours on the frame too.
    const int32 Gold = FMorvekFxOffscreen::Count(Shot, [](const FImagePixel& P) { return P.R > 180 && P.G > 120 && P.B < 110; });
    // One art pixel covers 25 screen pixels, so 500 is the area of just 20 of them.
    EXPECT_GT(Gold, 500);
}
