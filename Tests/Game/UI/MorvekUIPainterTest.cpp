/*
 * Calls the painter against a plain element list and checks the boxes, layers and number of
 * elements that come out, so no frame is rendered. The painter starts at a given layer and moves
 * its counter on as it draws, which is why many tests compare both the list and the counter. Tests
 * that measure or draw text first create an FSlateUp; one test leaves it out on purpose to pin the
 * behaviour without Slate. Lists are reset between steps so that the counts start from zero.
 */
#include "Support/UIKitTestSupport.h"

#include "UIKit/MorvekUIPainter.h"

#include "Core/Strings.h"

#include "Slate/Geometry.h"
#include "Slate/SlateApplication.h"
#include "Slate/SlateBrush.h"

namespace
{
// A geometry of local size 1920 x 1080 at the given device scale.
FGeometry Scaled(float Scale)
{
    return FGeometry(FVector2f(1920.f, 1080.f), FSlateRenderTransform(Scale, FVector2f::ZeroVector));
}

// Starts Slate for one scope. The destructor also runs when a failed ASSERT returns early, so
// later tests find Slate shut down again. Declare it before any text is measured.
struct FSlateUp
{
    FSlateUp() { FSlateApplication::Get().Initialize(); }
    ~FSlateUp() { FSlateApplication::Get().Shutdown(); }
};
}

TEST(MorvekUIPainter, FillsKeepOneDevicePixelAndSkipWhatCannotBeSeen)
{
    const FGeometry Geometry = Scaled(2.f);
    FSlateWindowElementList List;
    FMorvekUIPainter Painter(List, Geometry, 3);
    // A quarter unit at scale 2 is half a device pixel, too thin to show reliably, so the painter
    // widens it to a whole one.
    Painter.FillBox(FVector2f(10.f, 10.f), FVector2f(0.25f, 10.f), FLinearColor::White);
    ASSERT_EQ(List.Num(), 1);
    EXPECT_NEAR(BoxOf(List.GetDrawElements()[0]).Size().X, 1.f, 1e-4f);   // 0.5 units = one device pixel
    EXPECT_EQ(Painter.Layer, 4);

    struct FCase { float Alpha, Opacity; bool bDrawn; };
    // Alpha and opacity count together: 0.004 at opacity 0.5 comes to 0.002 and is dropped, while
    // 0.005 at full opacity is drawn.
    const FCase Cases[] = {{0.001f, 1.f, false}, {0.004f, 0.5f, false}, {0.005f, 1.f, true}, {1.f, 0.f, false}};
    for (const FCase& C : Cases)
    {
        List.Reset();
        Painter.Opacity = C.Opacity;
        // The layer is compared with its value just before the call, because the counter carries
        // on from case to case. A skipped fill must not use up a layer.
        const int32 Before = Painter.Layer;
        Painter.FillBox(FVector2f(0.f, 0.f), FVector2f(5.f, 5.f), FLinearColor(1.f, 1.f, 1.f, C.Alpha));
        EXPECT_EQ(List.Num(), C.bDrawn ? 1 : 0) << C.Alpha << " " << C.Opacity;
        EXPECT_EQ(Painter.Layer, Before + (C.bDrawn ? 1 : 0));
    }
    // Gradients have no alpha test: a clear one still takes its layer.
    List.Reset();
    Painter.Opacity = 1.f;
    Painter.DrawGradientV(FVector2f(0.f, 0.f), FVector2f(10.f, 10.f), FLinearColor(0, 0, 0, 0), FLinearColor(0, 0, 0, 0));
    // This gradient has no width, so it adds nothing and the count of 1 below belongs to the clear
    // one above.
    Painter.DrawGradientH(FVector2f(0.f, 0.f), FVector2f(0.f, 10.f), FLinearColor::White, FLinearColor::White);
    EXPECT_EQ(List.Num(), 1);
}

TEST(MorvekUIPainter, DiamondsAndOutlinesSitOnTheirCentre)
{
    const FGeometry Geometry = Scaled(1.f);
    FSlateWindowElementList List;
    // The last argument shifts all drawing by 100 in x: a centre at 50 lands at 150, and a radius
    // of 10 gives 140 to 160. Y stays unshifted.
    FMorvekUIPainter Painter(List, Geometry, 0, 1.f, FVector2f(100.f, 0.f));
    Painter.DrawDiamond(FVector2f(50.f, 50.f), 10.f, FLinearColor::White);
    ASSERT_EQ(List.Num(), 1);
    const FElementBox B = BoxOf(List.GetDrawElements()[0]);
    EXPECT_NEAR(B.Min.X, 140.f, 1e-3f);
    EXPECT_NEAR(B.Max.X, 160.f, 1e-3f);
    EXPECT_NEAR(B.Min.Y, 40.f, 1e-3f);
    Painter.DrawDiamond(FVector2f(50.f, 50.f), 0.f, FLinearColor::White);
    // The diamond of radius 0 draws nothing and the outline draws four edges, so the list goes
    // from 1 to 5, with one layer taken per element.
    Painter.DrawBoxOutline(FVector2f(0.f, 0.f), FVector2f(20.f, 10.f), FLinearColor::White, 2.f);
    EXPECT_EQ(List.Num(), 5);
    EXPECT_EQ(Painter.Layer, 5);
}

TEST(MorvekUIPainter, GlowBandDrawsEverySecondDeviceRowOnOneLayer)
{
    const FGeometry Geometry = Scaled(1.f);
    FSlateWindowElementList List;
    FMorvekUIPainter Painter(List, Geometry, 7);
    // The second vector holds half sizes: 40 and 2 around (100, 52) cover x 60 to 140 and y 50 to
    // 54. That height takes two strips of 2 pixels, starting at y 50 and 52.
    Painter.DrawGlowBand(FVector2f(100.f, 52.f), FVector2f(40.f, 2.f), FLinearColor(1.f, 1.f, 1.f, 0.8f));
    ASSERT_EQ(List.Num(), 2);
    EXPECT_EQ(Painter.Layer, 8);
    for (const FSlateDrawElement& E : List.GetDrawElements())
    {
        // The strips share a layer and the counter moves on by one for the whole band, however
        // many strips it has.
        EXPECT_EQ(E.GetLayer(), 7);
        const FElementBox B = BoxOf(E);
        EXPECT_NEAR(B.Size().Y, 2.f, 1e-4f);
        EXPECT_NEAR(B.Size().X, 80.f, 1e-3f);
        // Strongest in the middle of the band: 0.5625 of the colour's alpha.
        uint8 MaxA = 0;
        for (const FOverlayVertex& V : E.GetVertices())
            MaxA = std::max(MaxA, V.Color.A);
        // 0.5625 x 0.8 x 255 is about 114.8; the tolerance leaves room for rounding to whole
        // bytes.
        EXPECT_NEAR(MaxA, 0.5625f * 0.8f * 255.f, 1.5f);
    }
    EXPECT_NEAR(BoxOf(List.GetDrawElements()[0]).Min.Y, 50.f, 1e-4f);
    EXPECT_NEAR(BoxOf(List.GetDrawElements()[1]).Min.Y, 52.f, 1e-4f);
    Painter.DrawGlowBand(FVector2f(100.f, 52.f), FVector2f(40.f, 2.f), FLinearColor(1.f, 1.f, 1.f, 0.001f));
    EXPECT_EQ(List.Num(), 2);
}

TEST(MorvekUIPainter, BrushCoverFillsTheAreaKeepingTheAspect)
{
    const FGeometry Geometry = Scaled(1.f);
    FSlateWindowElementList List;
    FMorvekUIPainter Painter(List, Geometry, 0);
    FSlateBrush Brush;
    // Cover takes the larger of the two ratios, 200 / 100 and 100 / 100, so the square is drawn at
    // 200 x 200. Centred on y 50 it starts at -50.
    Brush.SetImageSize(FVector2f(100.f, 100.f));
    Painter.DrawBrushCover(&Brush, FVector2f(0.f, 0.f), FVector2f(200.f, 100.f), FLinearColor::White);
    ASSERT_EQ(List.Num(), 1);
    const FElementBox B = BoxOf(List.GetDrawElements()[0]);
    EXPECT_NEAR(B.Max.X - B.Min.X, 200.f, 1e-3f);   // 200 x 200, centred on the area and clipped to it
    EXPECT_NEAR(B.Min.Y, -50.f, 1e-3f);
    // A depth of 0 shows that the clip set for the overhang was popped again; a leftover one would
    // cut whatever is drawn next.
    EXPECT_EQ(List.GetClippingStackDepth(), 0);
    // An image without width has no aspect to keep and would mean a division by zero, so it is
    // skipped, as is a null brush.
    Brush.SetImageSize(FVector2f(0.f, 10.f));
    Painter.DrawBrushCover(&Brush, FVector2f(0.f, 0.f), FVector2f(200.f, 100.f), FLinearColor::White);
    Painter.DrawBrushCover(nullptr, FVector2f(0.f, 0.f), FVector2f(200.f, 100.f), FLinearColor::White);
    EXPECT_EQ(List.Num(), 1);
}

TEST(MorvekUIPainter, TextIsPlacedByItsAlignmentAndWrappedByWords)
{
    const FSlateUp Slate;
    const FGeometry Geometry = Scaled(1.f);
    FSlateWindowElementList List;
    FMorvekUIPainter Painter(List, Geometry, 0);
    const FSlateFontInfo Font = FMorvekUIPainter::EngineFont(20.f);
    const FVector2f Size = FMorvekUIPainter::MeasureText("Settings", Font);
    ASSERT_GT(Size.X, 0.f);
    // Alignment 0.5, 0.5 puts the text's middle on the given point. The call returns the same size
    // MeasureText gives, so callers can lay out what follows.
    EXPECT_EQ(Painter.DrawTintedText("Settings", Font, FVector2f(400.f, 300.f), FLinearColor::White, 0.5f, 0.5f), Size);
    ASSERT_EQ(List.Num(), 1);
    const FElementBox B = BoxOf(List.GetDrawElements()[0]);
    EXPECT_NEAR((B.Min.X + B.Max.X) * 0.5f, 400.f, Size.X * 0.1f);
    EXPECT_EQ(Painter.DrawTintedText("", Font, FVector2f(0.f, 0.f), FLinearColor::White), FVector2f::ZeroVector);

    // The limit is one unit more than two words need, so five words make lines of two, two and
    // one. The double space in the input comes out as a single one.
    const std::vector<FString> Lines = FMorvekUIPainter::WrapText("ab  ab ab ab ab", Font, FMorvekUIPainter::MeasureText("ab ab", Font).X + 1.f);
    EXPECT_EQ(Lines, (std::vector<FString>{"ab ab", "ab ab", "ab"}));
    // A word wider than the limit is kept whole on its own line, not split or dropped.
    EXPECT_EQ(FMorvekUIPainter::WrapText("Unbreakablewordhere", Font, 5.f), std::vector<FString>{"Unbreakablewordhere"});
    // The shadowed label is three texts: two shadows, then the text.
    List.Reset();
    Painter.DrawShadowedLabel("Hi", Font, FVector2f(10.f, 10.f), FLinearColor::White);
    EXPECT_EQ(List.Num(), 3);
}

TEST(MorvekUIPainter, TextCutToAWidthFitsWithItsEllipsisWhateverItsLength)
{
    const FSlateUp Slate;
    const FSlateFontInfo Font = FMorvekUIPainter::EngineFont(30.f, FName("Light"), 70);
    const float Room = 300.f;
    EXPECT_EQ(FMorvekUIPainter::CutToWidth("ASH", Font, Room), "ASH");
    // One unit has no room even for the ellipsis, so the result is empty and not an overlong "…".
    EXPECT_EQ(FMorvekUIPainter::CutToWidth("ASH", Font, 1.f), "");
    // A name of 100,000 letters, in one and in two bytes a letter: cut at a letter, with room to spare
    // for no further letter.
    for (const FString& Letter : {FString("W"), FString("Ж")})
    {
        FString Long;
        for (int32 I = 0; I < 100000; ++I)
            Long += Letter;
        const FString Cut = FMorvekUIPainter::CutToWidth(Long, Font, Room);
        ASSERT_TRUE(Str::EndsWith(Cut, "…")) << Letter;
        EXPECT_LE(FMorvekUIPainter::MeasureText(Cut, Font).X, Room);
        // Sizes here are bytes, not letters. Removing the ellipsis must leave a whole number of
        // letters; an odd byte count with the two-byte letter would mean a cut inside a character.
        const FString Body = Cut.substr(0, Cut.size() - FString("…").size());
        EXPECT_EQ(Body.size() % Letter.size(), 0u);
        EXPECT_GT(FMorvekUIPainter::MeasureText(Body + Letter + "…", Font).X, Room) << "one letter more would not fit";
    }
}

TEST(MorvekUIPainter, WithoutSlateTextMeasuresNothingAndWrapsToOneLine)
{
    // There is deliberately no FSlateUp here. Every width measures as zero, so no line is ever too
    // long and the text stays together even at a limit of 1.
    const FSlateFontInfo Font = FMorvekUIPainter::EngineFont(20.f);
    EXPECT_EQ(FMorvekUIPainter::MeasureText("Settings", Font), FVector2f::ZeroVector);
    EXPECT_EQ(FMorvekUIPainter::WrapText("a b c", Font, 1.f), std::vector<FString>{"a b c"});
}

TEST(MorvekUIPainter, TheGameFontIsTheShippedTrueType)
{
    AddGeneratedContentRoot();
    const FSlateFontInfo Font = FMorvekUIPainter::GameFont(24.f, 100);
    // The font file may be absent on a machine, so the test accepts either outcome but checks that
    // the returned font matches it.
    if (FMorvekUIPainter::GameFontFace())
    {
        EXPECT_NE(Font.GetFontFile().find("EBGaramond12-Regular.ttf"), FString::npos);
        EXPECT_EQ(Font.LetterSpacing, 100);
    }
    else
    {
        EXPECT_EQ(Font.TypefaceFontName, FName("Light"));   // no game font installed: the engine's Light
    }
}

TEST(MorvekUIPainter, DecorationsFollowTheirEdgeRules)
{
    const FSlateUp Slate;
    const FGeometry Geometry = Scaled(1.f);
    FSlateWindowElementList A, B;
    FMorvekUIPainter PA(A, Geometry, 0), PB(B, Geometry, 0);
    // The same moment one hour later must give the same picture, so the motes' movement repeats
    // within 3600 seconds. The counts are asserted first because the loop indexes both lists.
    PA.DrawRisingMotes(FVector2f(1920.f, 1080.f), 12.5f, 1.f);
    PB.DrawRisingMotes(FVector2f(1920.f, 1080.f), 12.5f + 3600.f, 1.f);
    ASSERT_EQ(A.Num(), B.Num());
    for (int32 I = 0; I < A.Num(); ++I)
        EXPECT_NEAR(BoxOf(A.GetDrawElements()[size_t(I)]).Min.X, BoxOf(B.GetDrawElements()[size_t(I)]).Min.X, 0.05f);

    A.Reset();
    PA.DrawTitleEmblem(FVector2f(960.f, 500.f), 200.f, 0.f, 3.f);
    EXPECT_EQ(A.Num(), 2);   // only the two (clear) haze gradients

    A.Reset();
    PA.DrawOrnamentRule(FVector2f(960.f, 500.f), 0.f, FLinearColor::White, 2.f);
    EXPECT_EQ(A.Num(), 0);
    PA.DrawOrnamentRule(FVector2f(960.f, 500.f), 100.f, FLinearColor::White, 2.f);
    EXPECT_EQ(A.Num(), 3);

    const FSlateFontInfo Font = FMorvekUIPainter::EngineFont(30.f);
    A.Reset();
    // An offset of 0.04 is too small to see and leaves the text in one piece. At 10 the first two
    // elements stand 20 apart, twice the offset.
    PA.DrawSlicedText("CUT", Font, FVector2f(500.f, 500.f), FLinearColor::White, 0.04f, FLinearColor::White);
    EXPECT_EQ(A.Num(), 1);
    A.Reset();
    PA.DrawSlicedText("CUT", Font, FVector2f(500.f, 500.f), FLinearColor::White, 10.f, FLinearColor::White);
    ASSERT_EQ(A.Num(), 3);
    EXPECT_NEAR(BoxOf(A.GetDrawElements()[1]).Min.X - BoxOf(A.GetDrawElements()[0]).Min.X, 20.f, 1.f);
}
