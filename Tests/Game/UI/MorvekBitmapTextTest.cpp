/*
 * Checks the canvas's bitmap text against widths read from the kit's own font metrics: measuring,
 * aligned and shadowed drawing, scaled drawing, drawing with a callback per letter, and wrapping.
 * The fixture's canvas draws through a painter into one element list, so a test draws and then
 * reads boxes, layers and vertices back from that list. Where a test draws again it resets the
 * list first, so that indices count from the newest text. The last test builds its own canvas
 * without a kit.
 */
#include "Support/UIKitTestSupport.h"

#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIPainter.h"

#include "Slate/Geometry.h"

namespace
{
// The shipped kit on a 384 x 216 device canvas (one art pixel = one window pixel).
class MorvekBitmapText : public FUIKitTest
{
protected:
    void SetUp() override
    {
        FUIKitTest::SetUp();
        Geometry = FGeometry::MakeViewportRoot(FIntPoint(384, 216));
        Painter = std::make_unique<FMorvekUIPainter>(List, Geometry, 0);
        Canvas = std::make_unique<FMorvekUIPixelCanvas>(Painter.get(), &MakeKit(), Geometry, 384, 216);
    }
    int32 GlyphWidth(EMorvekUIFont F, char32_t C) const
    {
        // The index from FindChar goes straight into the width table with no check, so ask for
        // characters the font holds.
        const FMorvekBitmapFont& Font = Kit->GetFont(F);
        return Font.GlyphWidth[size_t(Font.FindChar(C))];
    }

    // Declared in order of dependence: members are destroyed in reverse, so the canvas goes before
    // the painter it points to, and the painter before the list it draws into.
    FSlateWindowElementList List;
    FGeometry Geometry;
    std::unique_ptr<FMorvekUIPainter> Painter;
    std::unique_ptr<FMorvekUIPixelCanvas> Canvas;
};
}

TEST_F(MorvekBitmapText, MeasuresAdvancesLessTheLastSpacing)
{
    const int32 WA = GlyphWidth(EMorvekUIFont::SerifWhite, U'A');
    const int32 WB = GlyphWidth(EMorvekUIFont::SerifWhite, U'b');
    struct FCase { EMorvekUIFont Font; const char* Text; int32 Width; };
    // A letter advances by its width plus the font's spacing, and the spacing after the last
    // letter is taken back. SerifWhite spaces by 1, so a lone space is 4 - 1 = 3; the empty text
    // stays at 0 instead of falling to -1.
    const FCase Cases[] = {
        {EMorvekUIFont::SerifWhite, "", 0},
        {EMorvekUIFont::SerifWhite, " ", 3},
        {EMorvekUIFont::SerifWhite, "A", WA},
        {EMorvekUIFont::SerifWhite, "Ab", WA + 1 + WB},
        {EMorvekUIFont::SerifWhite, "A\u00E9", WA + 1 + 4 - 1},   // a letter outside the set advances by SpaceWidth
        {EMorvekUIFont::SerifItalic, "A", GlyphWidth(EMorvekUIFont::SerifItalic, U'A')},   // no spacing to take back
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(Canvas->MeasureText(C.Font, C.Text), C.Width) << C.Text;
    EXPECT_EQ(Canvas->MeasureText(EMorvekUIFont::TinyWhite, "pause"), Canvas->MeasureText(EMorvekUIFont::TinyWhite, "PAUSE"));
    // Equal widths would also pass if both words measured nothing, so five letters must come to
    // more than 15 pixels.
    EXPECT_GT(Canvas->MeasureText(EMorvekUIFont::TinyWhite, "pause"), 5 * 3);
}

TEST_F(MorvekBitmapText, ShadowedTextAlignsAndTypesOutWithoutShifting)
{
    const FString Word = "Hello";
    const int32 W = Canvas->MeasureText(EMorvekUIFont::SerifWhite, Word);
    // The halving drops the remainder: a word 23 wide centred on 100 starts at 89 and ends at 112.
    for (const auto& [Align, Left] : {std::pair{-1, 100}, std::pair{0, 100 - W / 2}, std::pair{1, 100 - W}})
    {
        List.Reset();
        // The final 3 limits how many letters are drawn, yet the width returned and the alignment
        // are those of the whole word. That keeps the letters in place while a text types out.
        EXPECT_EQ(Canvas->DrawShadowedText(EMorvekUIFont::SerifWhite, Word, 100, 50, FLinearColor::White, Align, true, 3), W);
        ASSERT_EQ(List.Num(), 6);   // three letters, each with its shadow
        // Shadows on the starting layer, glyphs one above; the layer ends two higher.
        EXPECT_EQ(List.GetDrawElements()[0].GetLayer() + 1, List.GetDrawElements()[1].GetLayer());
        EXPECT_NEAR(BoxOf(List.GetDrawElements()[1]).Min.X, float(Left), 1e-3f) << Align;
        EXPECT_NEAR(BoxOf(List.GetDrawElements()[0]).Min.X, float(Left + 1), 1e-3f);
        EXPECT_NEAR(BoxOf(List.GetDrawElements()[0]).Min.Y, 51.f, 1e-3f);
    }
    // Three draws raise the layer by two each, 3 x 2 = 6; resetting the list does not lower the
    // painter's layer.
    EXPECT_EQ(Painter->Layer, 6);
}

TEST_F(MorvekBitmapText, GlyphsAreDrawnWhereTheMetricsPutThem)
{
    // "AB" in SerifWhite: B starts one pixel after A's width; each glyph is its metric wide and a cell high.
    Canvas->DrawShadowedText(EMorvekUIFont::SerifWhite, "AB", 10, 20, FLinearColor::White, -1, false);
    ASSERT_EQ(List.Num(), 2);
    const int32 WA = GlyphWidth(EMorvekUIFont::SerifWhite, U'A');
    EXPECT_NEAR(BoxOf(List.GetDrawElements()[0]).Size().X, float(WA), 1e-3f);
    EXPECT_NEAR(BoxOf(List.GetDrawElements()[0]).Size().Y, 11.f, 1e-3f);
    EXPECT_NEAR(BoxOf(List.GetDrawElements()[1]).Min.X, float(10 + WA + 1), 1e-3f);
    // The texture part shown is glyph 10's cell (A is the 11th character: column 10, row 0).
    float U0 = 2.f;
    // The smallest U among the vertices is the left edge of the texture part; starting at 2 leaves
    // it above any coordinate within the texture.
    for (const FOverlayVertex& V : List.GetDrawElements()[0].GetVertices())
        U0 = std::min(U0, V.UV.X);
    // Column 10 of cells 11 pixels wide starts at pixel 110 of a texture 176 wide, which is U
    // 0.625.
    EXPECT_NEAR(U0, 110.f / 176.f, 1e-4f);
}

TEST_F(MorvekBitmapText, ScaledAndPerLetterTextFollowTheirRules)
{
    const int32 W = Canvas->MeasureText(EMorvekUIFont::ContractLarge, "Hi");
    EXPECT_EQ(Canvas->DrawScaledText(EMorvekUIFont::ContractLarge, "Hi", 0, 0, FLinearColor::White, 3), 3 * W);
    ASSERT_EQ(List.Num(), 2);
    // A cell 10 pixels high at scale 3.
    EXPECT_NEAR(BoxOf(List.GetDrawElements()[0]).Size().Y, 30.f, 1e-3f);
    EXPECT_EQ(Painter->Layer, 1);

    List.Reset();
    // A letter count of -1 draws nothing here and returns a pen of 0.
    EXPECT_EQ(Canvas->DrawTextPerLetter(EMorvekUIFont::SerifWhite, "abc", 0, 0, FLinearColor::White, -1, 0, nullptr), 0);
    EXPECT_EQ(List.Num(), 0);
    std::vector<int32> Seen;
    const int32 Pen = Canvas->DrawTextPerLetter(EMorvekUIFont::SerifWhite, "a c", 10, 10, FLinearColor::White, 3, 5,
                                                [&](int32 I, FIntPoint& Offset, FLinearColor&) { Seen.push_back(I); Offset.Y = -2; });
    EXPECT_EQ(Seen, (std::vector<int32>{5, 7}));   // the space calls nothing but counts
    // The pen is the distance moved from the start x and, unlike a measured width, keeps the
    // spacing after the last letter.
    EXPECT_EQ(Pen, GlyphWidth(EMorvekUIFont::SerifWhite, U'a') + 1 + 4 + GlyphWidth(EMorvekUIFont::SerifWhite, U'c') + 1);
    // Element 1 is the "c", since the space draws nothing; the callback's offset lifts it from 10
    // to 8.
    EXPECT_NEAR(BoxOf(List.GetDrawElements()[1]).Min.Y, 8.f, 1e-3f);
}

TEST_F(MorvekBitmapText, WrapBreaksOnlyAtSpaces)
{
    // The limit is exactly the width of two words, so this also shows that a line as wide as the
    // limit still fits.
    const int32 Two = Canvas->MeasureText(EMorvekUIFont::SerifWhite, "abc def");
    std::vector<FString> Lines;
    std::vector<int32> Starts;
    Canvas->WrapText(EMorvekUIFont::SerifWhite, "abc def ghi", Two, 5, Lines, Starts);
    EXPECT_EQ(Lines, (std::vector<FString>{"abc def", "ghi"}));
    // Starts index the source text: the space at 7 is dropped from the lines but still counted, so
    // "ghi" starts at 8.
    EXPECT_EQ(Starts, (std::vector<int32>{0, 8}));
    Lines.clear();
    Starts.clear();
    // With one line allowed, the words that do not fit are dropped without a mark.
    Canvas->WrapText(EMorvekUIFont::SerifWhite, "abc def ghi", Two, 1, Lines, Starts);
    EXPECT_EQ(Lines, std::vector<FString>{"abc def"});
    Lines.clear();
    Starts.clear();
    // A word wider than the limit is not split; it takes a line of its own.
    Canvas->WrapText(EMorvekUIFont::SerifWhite, "enormous ok", 3, 9, Lines, Starts);
    EXPECT_EQ(Lines, (std::vector<FString>{"enormous", "ok"}));
}

TEST(MorvekBitmapTextNoKit, WithoutAKitEveryLetterIsASpace)
{
    FSlateWindowElementList List;
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(384, 216));
    FMorvekUIPainter Painter(List, Geometry, 0);
    FMorvekUIPixelCanvas Canvas(&Painter, nullptr, Geometry, 384, 216);
    EXPECT_EQ(Canvas.MeasureText(EMorvekUIFont::SerifWhite, "abc"), 3 * 4 - 1);
    Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, "abc", 0, 0, FLinearColor::White);
    EXPECT_EQ(List.Num(), 0);
}
