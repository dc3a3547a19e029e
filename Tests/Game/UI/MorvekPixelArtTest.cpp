/*
 * Checks the pixel-art headings from the letter table up to the painted word. A table row names a
 * picture and the columns a letter takes in it; letters are built as rows of packed 32-bit pixels,
 * words are joined from them into shared grids, and a grid is painted at a whole number of device
 * pixels per letter pixel. The tests follow that path in order and end with the tinting of single
 * pixels. The fixture adds the generated content root before each test body runs.
 */
#include "Support/UIKitTestSupport.h"

#include "UI/MorvekPixelArt.h"
#include "UIKit/MorvekUIPainter.h"

#include "Slate/Geometry.h"

namespace
{
// Alpha is the top byte, so 0xFF333333 is opaque and 0 is fully clear.
uint8 Alpha(uint32 P) { return uint8(P >> 24); }
float Brightness(uint32 P)
{
    // The weights add up to 1, so white gives 1 and 0x333333 gives 51 / 255 = 0.2, which counts as
    // dark below. Alpha is ignored: a clear pixel of value 0 also reads as dark, so callers test
    // alpha separately.
    return (0.299f * float((P >> 16) & 0xFF) + 0.587f * float((P >> 8) & 0xFF) + 0.114f * float(P & 0xFF)) / 255.f;
}

class MorvekPixelArt : public ::testing::Test
{
protected:
    void SetUp() override { AddGeneratedContentRoot(); }
};
}

TEST_F(MorvekPixelArt, TheLetterTableMatchesTheHeadingPictures)
{
    for (const FMorvekHeadingLetter& Row : FMorvekPixelArt::GetHeadingLetters())
    {
        const FMorvekPixelImage* Image = FMorvekPixelArt::LoadImage(Row.Picture);
        ASSERT_NE(Image, nullptr) << Row.Picture.ToString();
        // Stops the test here because the loops below read pixels by column; a span past the
        // picture's width would run into the next row or off the end of the buffer.
        ASSERT_LE(Row.X + Row.Width, Image->Width) << char(Row.Letter);
        EXPECT_GE(Row.Width, 6);
        EXPECT_LE(Row.Width, 21);
        // Columns outside the picture count as clear, so a letter at X = 0 passes the check of
        // column -1.
        auto ColumnLit = [&](int32 X) {
            for (int32 Y = 0; Y < FMorvekPixelArt::LetterRows; ++Y)
                if (X >= 0 && X < Image->Width && Alpha(Image->Pixels[size_t(Y * Image->Width + X)]) != 0)
                    return true;
            return false;
        };
        // The letter's first and last columns are drawn and the columns beside it are clear.
        EXPECT_TRUE(ColumnLit(Row.X)) << char(Row.Letter);
        EXPECT_TRUE(ColumnLit(Row.X + Row.Width - 1)) << char(Row.Letter);
        EXPECT_FALSE(ColumnLit(Row.X - 1)) << char(Row.Letter);
        EXPECT_FALSE(ColumnLit(Row.X + Row.Width)) << char(Row.Letter);
        // Bodies light, outlines dark.
        for (int32 Y = 0; Y < FMorvekPixelArt::LetterRows; ++Y)
            for (int32 X = Row.X; X < Row.X + Row.Width; ++X)
            {
                const uint32 P = Image->Pixels[size_t(Y * Image->Width + X)];
                if (Alpha(P) != 0)
                {
                    // Two tones are allowed, a body near 0.73 and an outline under 0.25; a blended
                    // edge of 0.5 would fail.
                    EXPECT_TRUE(std::fabs(Brightness(P) - 0.73f) < 0.02f || Brightness(P) < 0.25f) << char(Row.Letter);
                }
            }
    }
}

TEST_F(MorvekPixelArt, TheEHasTheShapeTheFIsCutFrom)
{
    int32 W = 0;
    std::vector<uint32> E;
    ASSERT_TRUE(FMorvekPixelArt::BuildHeadingLetter(U'e', W, E));
    // Pixels are stored row by row, and the width is passed in because the E and the F may differ
    // in it.
    auto At = [&](const std::vector<uint32>& G, int32 Width, int32 Row, int32 Col) { return G[size_t(Row * Width + Col)]; };
    // The stem's body lies in columns 1..5 and its outline in column 0; the middle arm ends above row 12.
    for (int32 Row = 1; Row <= 17; ++Row)
        for (int32 Col = 1; Col <= 5; ++Col)
            EXPECT_GT(Brightness(At(E, W, Row, Col)), 0.5f) << Row << "," << Col;
    EXPECT_LT(Brightness(At(E, W, 16, 0)), 0.25f);
    // The brightness check alone would pass on a clear pixel, so this one shows that the outline
    // is really drawn.
    EXPECT_NE(Alpha(At(E, W, 16, 0)), 0);
    EXPECT_GT(Brightness(At(E, W, 11, 8)), 0.5f);
    EXPECT_EQ(Alpha(At(E, W, 13, 8)), 0);

    int32 FW = 0;
    std::vector<uint32> F;
    ASSERT_TRUE(FMorvekPixelArt::BuildHeadingLetter(U'F', FW, F));
    const uint32 Outline = At(E, W, 16, 0);
    // The comparisons below index the E with the F's columns, which needs an F no wider than the
    // E.
    EXPECT_LE(FW, W);
    // The stem's columns 0 to 5 are the E's own in all 19 rows, apart from one pixel at row 14,
    // column 5, which repeats the E's pixel from the row above.
    for (int32 Col = 0; Col < 6; ++Col)
        for (int32 Row = 0; Row < 19; ++Row)
            if (!(Row == 14 && Col == 5))
            {
                EXPECT_EQ(At(F, FW, Row, Col), At(E, W, Row, Col)) << Row << "," << Col;
            }
    EXPECT_EQ(At(F, FW, 14, 5), At(E, W, 13, 5));
    for (int32 Col = 6; Col < FW; ++Col)
    {
        for (int32 Row = 0; Row <= 11; ++Row)
            EXPECT_EQ(At(F, FW, Row, Col), At(E, W, Row, Col));
        // Row 12 closes the middle arm from below with outline up to column 9. Under it only the
        // stem's right outline in column 6 remains, and row 18 is clear, so nothing of the E's
        // bottom arm is left.
        EXPECT_EQ(At(F, FW, 12, Col), Col <= 9 ? Outline : 0u);
        for (int32 Row = 13; Row <= 17; ++Row)
            EXPECT_EQ(At(F, FW, Row, Col), Col == 6 ? Outline : 0u);
        EXPECT_EQ(At(F, FW, 18, Col), 0u);
    }
}

TEST_F(MorvekPixelArt, WordsAreBuiltOnceWithoutRegardToCase)
{
    const FMorvekGlyphGrid* Upper = FMorvekPixelArt::GetGlyphGrid("PERFECT");
    const FMorvekGlyphGrid* Lower = FMorvekPixelArt::GetGlyphGrid("perfect");
    // The pointers are compared, not the pixels: both spellings must give the very same grid.
    EXPECT_EQ(Upper, Lower);
    ASSERT_TRUE(Upper->bReady);
    EXPECT_EQ(Upper->Height, 19);

    const FMorvekGlyphGrid* Spaced = FMorvekPixelArt::GetGlyphGrid("A A");
    int32 AW = 0;
    std::vector<uint32> A;
    ASSERT_TRUE(FMorvekPixelArt::BuildHeadingLetter(U'A', AW, A));
    ASSERT_TRUE(Spaced->bReady);
    // The two letters stand 6 clear columns apart, so the second starts at AW + 6.
    EXPECT_EQ(Spaced->Width, 2 * AW + 6);
    for (int32 Row = 0; Row < 19; ++Row)
        for (int32 Col = AW; Col < AW + 6; ++Col)
            EXPECT_EQ(Spaced->Pixels[size_t(Row * Spaced->Width + Col)], 0u);

    // A digit makes the whole word not ready, and so does an empty text; the grid pointer can
    // still be read in both cases.
    EXPECT_FALSE(FMorvekPixelArt::GetGlyphGrid("ROUND 2")->bReady);
    EXPECT_FALSE(FMorvekPixelArt::GetGlyphGrid("")->bReady);
}

TEST_F(MorvekPixelArt, PaintingSnapsToDevicePixelsAndTintsTheBodies)
{
    FSlateWindowElementList List;
    // 960 x 540 local units at scale 2, so one local unit is two device pixels.
    const FGeometry Geometry(FVector2f(960.f, 540.f), FSlateRenderTransform(2.f, FVector2f::ZeroVector));
    FMorvekUIPainter Painter(List, Geometry, 4);
    const FMorvekGlyphGrid* Grid = FMorvekPixelArt::GetGlyphGrid("PAUSED");
    const FVector2f Size = FMorvekPixelArt::PaintGlyphGrid(Painter, "PAUSED", FVector2f(480.f, 270.f), 4, FMorvekUIPainter::Gold());
    // Four device pixels per letter pixel are 2 local units, so 19 rows give a height of 38.
    EXPECT_EQ(Size, FVector2f(2.f * float(Grid->Width), 38.f));
    EXPECT_GT(List.Num(), 0);
    EXPECT_EQ(Painter.Layer, 5);
    for (const FSlateDrawElement& E : List.GetDrawElements())
    {
        const FElementBox B = BoxOf(E);
        EXPECT_NEAR(B.Size().Y, 4.f, 1e-3f);   // one letter pixel is 4 device pixels
        EXPECT_NEAR(B.Min.X, std::round(B.Min.X), 1e-3f);
    }
    List.Reset();
    // A pixel size of 0 is raised to one device pixel, which is 0.5 local units: 19 x 0.5 = 9.5.
    EXPECT_EQ(FMorvekPixelArt::PaintGlyphGrid(Painter, "PAUSED", FVector2f(480.f, 270.f), 0, FMorvekUIPainter::Gold()),
              FVector2f(0.5f * float(Grid->Width), 9.5f));
    // A word with no ready grid takes up no space.
    EXPECT_EQ(FMorvekPixelArt::PaintGlyphGrid(Painter, "LEVEL 9", FVector2f(0.f, 0.f), 2, FMorvekUIPainter::Gold()), FVector2f::ZeroVector);

    // White moves about 59 % of the way from the tint to white; a dark pixel keeps its colour.
    const FLinearColor Gold = FMorvekUIPainter::Gold();
    const FColor G = Gold.ToFColor(true);
    const FColor Lit = FMorvekPixelArt::TintPixel(0xFFFFFFFFu, Gold).ToFColor(true);
    // The share of the way from tint to white, measured on the blue byte after conversion to sRGB:
    // a tint of 55 would land near 55 + 0.59 x 200 = 173. The tolerance leaves room for rounding
    // to bytes.
    EXPECT_NEAR((float(Lit.B) - float(G.B)) / (255.f - float(G.B)), 0.59f, 0.02f);
    const FLinearColor Dark = FMorvekPixelArt::TintPixel(0xFF333333u, Gold);
    // The tinted colour is linear, so the source byte 0x33 is converted before the comparison.
    EXPECT_NEAR(Dark.R, FMorvekUIPainter::SRGBToLinear(0x33), 1e-6f);
    EXPECT_NEAR(Dark.B, FMorvekUIPainter::SRGBToLinear(0x33), 1e-6f);
}
