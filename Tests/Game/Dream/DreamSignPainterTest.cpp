// The sign painter on the shipped pictures: the one-row sign's size, the gaps around an inline key
// cap and between joined keys, the body wrap at 151 pixels, the key captions, and the icon clamp.

#include "Dream/MorvekSignPainter.h"

#include <gtest/gtest.h>

namespace
{
// A constructor cannot return the result of loading, so bLoaded keeps it, and each test asserts it
// before it measures or paints.
struct FLoadedPainter : FMorvekSignPainter
{
    FLoadedPainter() { bLoaded = LoadPainterImages(); }
    bool bLoaded = false;
};

// Tokenizing comes first because the layout works on the row's tokens; the tests then read the X
// and Height it leaves.
FMorvekSignRow Row(const FMorvekSignPainter& P, const FString& Text, int32 Font)
{
    FMorvekSignRow R;
    R.Tokens = P.TokenizeSignText(Text, Font);
    P.LayoutSignRow(R);
    return R;
}

// The first pixel after token I, so the next token's X minus this is the gap between them. The
// width is worked out here again and has to follow the painter's own rule: 11 for a mouse picture,
// otherwise the caption plus 7 but at least 11. A caption 3 pixels wide gives 11, one of 20 gives
// 27.
int32 End(const FMorvekSignPainter& P, const FMorvekSignRow& R, size_t I)
{
    const FMorvekSignToken& T = R.Tokens[I];
    const int32 W = T.bKey ? (P.bMouse && GetMouseButtonCell(T.Text) >= 0 ? 11 : std::max(11, P.MeasureSignText(T.Text, 1) + 7))
                           : P.MeasureSignText(T.Text, T.bPlus ? 1 : T.Font);
    return T.X + W;
}
}

TEST(DreamSignPainter, AOneRowSignIsThirtyPixelsTall)
{
    FLoadedPainter P;
    ASSERT_TRUE(P.bLoaded);
    const FMorvekPixelBuffer B = P.PaintSignBuffer("Heal", "", "", 6, 1);
    EXPECT_EQ(B.Height, 30);
    const FMorvekPixelBuffer Wide = P.PaintSignBuffer("Heal", "", "", 6, 1);
    EXPECT_EQ(Wide.Width, P.MeasureSignText("Heal", 0) + 36);
}

TEST(DreamSignPainter, InlineKeysSitOnePixelFromSpacedTextAndTwoFromEachOther)
{
    FLoadedPainter P;
    ASSERT_TRUE(P.bLoaded);
    const FMorvekSignRow Hold = Row(P, "Hold {jump} to jump higher", 1);
    ASSERT_EQ(Hold.Tokens.size(), 3u);
    // The spaces stay in the text tokens and already part the words from the cap, so the layout
    // adds just one pixel on each side.
    EXPECT_EQ(Hold.Tokens[0].Text, "Hold ");
    EXPECT_TRUE(Hold.Tokens[1].bKey);
    EXPECT_EQ(Hold.Tokens[1].Text, "Space");
    EXPECT_EQ(Hold.Tokens[2].Text, " to jump higher");
    EXPECT_EQ(Hold.Tokens[1].X - End(P, Hold, 0), 1);
    EXPECT_EQ(Hold.Tokens[2].X - End(P, Hold, 1), 1);
    EXPECT_EQ(Hold.Height, 12);

    // One pair of braces with a plus inside becomes three tokens: a key, the plus and a key.
    const FMorvekSignRow Keys = Row(P, "{dash+attack}", 1);
    ASSERT_EQ(Keys.Tokens.size(), 3u);
    EXPECT_EQ(Keys.Tokens[0].Text, "Shift");
    EXPECT_TRUE(Keys.Tokens[1].bPlus);
    EXPECT_EQ(Keys.Tokens[2].Text, "LMB");
    EXPECT_EQ(Keys.Tokens[1].X - End(P, Keys, 0), 2);
    EXPECT_EQ(Keys.Tokens[2].X - End(P, Keys, 1), 2);
    EXPECT_EQ(End(P, Keys, 2) - Keys.Tokens[2].X, P.bMouse ? 11 : std::max(11, P.MeasureSignText("LMB", 1) + 7));
}

TEST(DreamSignPainter, BodiesWrapBelowOneHundredFiftyOnePixelsAndLongWordsStandAlone)
{
    FLoadedPainter P;
    ASSERT_TRUE(P.bLoaded);
    const std::vector<FString> Lines = P.WrapSignBody("In the air, strike its cap as you come down and keep going further on");
    ASSERT_GT(Lines.size(), 1u);
    for (const FString& Line : Lines)
        EXPECT_LE(P.MeasureSignText(Line, 1), 150) << Line;
    // A word too wide for a line is not broken up: it gets a line to itself, which pushes "a" and
    // "b" onto their own.
    const FString Long(40, 'W');
    const std::vector<FString> Alone = P.WrapSignBody("a " + Long + " b");
    ASSERT_EQ(Alone.size(), 3u);
    EXPECT_EQ(Alone[1], Long);
    // A body of nothing but spaces still gives one line, not an empty list.
    EXPECT_EQ(P.WrapSignBody("   ").size(), 1u);
}

TEST(DreamSignPainter, CaptionsCellsAndTheIconClamp)
{
    EXPECT_EQ(GetKeyCaption("JUMP"), "Space");
    EXPECT_EQ(GetKeyCaption("ability"), "RMB");
    // A name with no caption of its own is shown in capitals.
    EXPECT_EQ(GetKeyCaption("q"), "Q");
    EXPECT_EQ(GetMouseButtonCell("lmb"), 0);
    EXPECT_EQ(GetMouseButtonCell("Mouse"), 3);
    EXPECT_EQ(GetMouseButtonCell("F"), -1);
    FLoadedPainter P;
    ASSERT_TRUE(P.bLoaded);
    const auto IconOf = [&](int32 Icon) {
        const FMorvekPixelBuffer B = P.PaintSignBuffer("A", "", "", Icon, 1);
        return std::vector<uint32>(B.Pixels.begin(), B.Pixels.end());
    };
    EXPECT_EQ(IconOf(20), IconOf(11));
    EXPECT_EQ(IconOf(-3), IconOf(0));
    // Shows that the icon does change the picture; without this, the two clamp checks would pass
    // even if the number were ignored.
    EXPECT_NE(IconOf(0), IconOf(11));
}
