// The animated sheets of the title and the intro card: which cell of the shore, the logo's sheen,
// the divider's glint and the emblem a paint draws (read back from the texture coordinates of the
// element in the sheet's place), and the generated sheets holding the cells the screens cut.

#include "Support/UIKitTestSupport.h"

#include "UI/MorvekUIIntroScreen.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UI/MorvekUITitleScreen.h"
#include "UIKit/MorvekUIPainter.h"

#include "Slate/Geometry.h"

#include <gtest/gtest.h>

using MorvekUITitleKit = FUIKitTest;

namespace
{
constexpr float Px = 5.f;   // device pixels per art pixel at 1080 lines
constexpr int32 WholePicture = -1;
constexpr int32 NothingThere = -2;

struct FSheetBox
{
    int32 X, Y, W, H;      // art pixels of the 384 x 216 canvas
    int32 Columns, Rows;   // how the sheet is cut
};

// The cell of the sheet drawn over Box: WholePicture when the element there shows a whole picture,
// NothingThere when no element covers exactly that box.
int32 CellAt(const FSlateWindowElementList& List, const FSheetBox& Box)
{
    for (const FSlateDrawElement& E : List.GetDrawElements())
    {
        const FElementBox B = BoxOf(E);
        if (std::abs(B.Min.X - Box.X * Px) > 0.5f || std::abs(B.Min.Y - Box.Y * Px) > 0.5f || std::abs(B.Size().X - Box.W * Px) > 0.5f ||
            std::abs(B.Size().Y - Box.H * Px) > 0.5f)
            continue;
        FVector2f Min(1e9f, 1e9f), Max(-1e9f, -1e9f);
        for (const FOverlayVertex& V : E.GetVertices())
        {
            Min = Min.ComponentMin(V.UV);
            Max = Max.ComponentMax(V.UV);
        }
        if (Min.X < 1e-3f && Min.Y < 1e-3f && Max.X > 1.f - 1e-3f && Max.Y > 1.f - 1e-3f)
            return WholePicture;
        return int32(std::lround(Min.Y * float(Box.Rows))) * Box.Columns + int32(std::lround(Min.X * float(Box.Columns)));
    }
    return NothingThere;
}

FSlateWindowElementList PaintTitle(const SMorvekUITitleScreen& Title, double Now)
{
    FSlateWindowElementList List;
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    FMorvekUIPainter Painter(List, Geometry, 0);
    Title.PaintScreen(Painter, FVector2f(1920.f, 1080.f), Now);
    return List;
}

FSlateWindowElementList PaintIntro(SMorvekUIIntroScreen& Card, double Age)
{
    FSlateWindowElementList List;
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    FMorvekUIPainter Painter(List, Geometry, 0);
    const double Now = 1000.0;
    Card.ShownAt = Now - Age;
    Card.PaintScreen(Painter, FVector2f(1920.f, 1080.f), Now);
    return List;
}

// A kit picture as the kit finds it; empty when missing.
FImage LoadKitPicture(const char* Name)
{
    FImage Image;
    const FString Path = FMorvekUIKit::FindUIFile("kit/" + FString(Name) + ".png");
    if (Path.empty() || !FImageLoader::LoadFromFile(Path, Image))
        return FImage();
    return Image;
}

bool SameCells(const FImage& A, int32 AX, int32 AY, const FImage& B, int32 BX, int32 BY, int32 W, int32 H)
{
    for (int32 Y = 0; Y < H; ++Y)
        for (int32 X = 0; X < W; ++X)
            if (!(A.GetPixel(AX + X, AY + Y) == B.GetPixel(BX + X, BY + Y)))
                return false;
    return true;
}
}

TEST_F(MorvekUITitleKit, TheGeneratedSheetsHoldTheCellsTheScreensCut)
{
    struct FCase { const char* Picture; int32 CellW, CellH, Cells; };
    const FCase Cases[] = {
        {"backdrop_blossom_shore_sheet", 480, 270, 16},
        {"logo/halvish_sheen_sheet", 240, 36, 26},
        {"ui/divider/divider_glint_sheet", 184, 11, 45},
        {"ui/emblem/emblem_anim_sheet", 40, 40, 24},
        {"logo/halvish", 240, 36, 1},
        {"ui/divider/divider", 184, 11, 1},
    };
    for (const FCase& C : Cases)
    {
        const FImage Sheet = LoadKitPicture(C.Picture);
        ASSERT_TRUE(Sheet.IsValid()) << C.Picture;
        EXPECT_EQ(Sheet.Width % C.CellW, 0) << C.Picture;
        EXPECT_EQ(Sheet.Height % C.CellH, 0) << C.Picture;
        EXPECT_EQ((Sheet.Width / C.CellW) * (Sheet.Height / C.CellH), C.Cells) << C.Picture;
    }

    // The sheen and the glint begin and end on the still pictures, so the switch between a sheet
    // and its still picture never jumps; the shore moves from every frame to the next.
    const FImage Logo = LoadKitPicture("logo/halvish"), Sheen = LoadKitPicture("logo/halvish_sheen_sheet");
    const FImage Divider = LoadKitPicture("ui/divider/divider"), Glint = LoadKitPicture("ui/divider/divider_glint_sheet");
    const FImage Shore = LoadKitPicture("backdrop_blossom_shore_sheet");
    ASSERT_TRUE(Logo.IsValid() && Sheen.IsValid() && Divider.IsValid() && Glint.IsValid() && Shore.IsValid());
    EXPECT_TRUE(SameCells(Sheen, 0, 0, Logo, 0, 0, 240, 36));
    EXPECT_TRUE(SameCells(Sheen, 240, 12 * 36, Logo, 0, 0, 240, 36));    // cell 25
    EXPECT_FALSE(SameCells(Sheen, 240, 6 * 36, Logo, 0, 0, 240, 36));    // cell 13: the band on the letters
    // The sheen's band leans: where cell 13 differs from the logo, its upper rows lie further right.
    double SumX[2] = {0.0, 0.0};
    int32 Count[2] = {0, 0};
    for (int32 Y = 0; Y < 36; ++Y)
        for (int32 X = 0; X < 240; ++X)
            if (!(Sheen.GetPixel(240 + X, 6 * 36 + Y) == Logo.GetPixel(X, Y)))
            {
                SumX[Y < 18 ? 0 : 1] += X;
                ++Count[Y < 18 ? 0 : 1];
            }
    ASSERT_GT(Count[0], 0);
    ASSERT_GT(Count[1], 0);
    EXPECT_GT(SumX[0] / Count[0], SumX[1] / Count[1] + 2.0);
    EXPECT_FALSE(SameCells(Glint, 184, 0, Divider, 0, 0, 184, 11));      // the spark on its way
    EXPECT_TRUE(SameCells(Glint, 8 * 184, 4 * 11, Divider, 0, 0, 184, 11));   // cell 44: at rest
    for (int32 K = 0; K < 16; ++K)
    {
        const int32 N = (K + 1) % 16;
        EXPECT_FALSE(SameCells(Shore, 480 * (K % 4), 270 * (K / 4), Shore, 480 * (N % 4), 270 * (N / 4), 480, 270)) << K;
    }
}

// The boss bar's name, painted into its pictures, stands centred over the bar with its words
// apart: the lit columns of rows 0-8 centre on the sheet within half a pixel, and the gaps of
// three or more clear columns inside the name are one fewer than its words.
TEST(MorvekUIKitContent, TheBossBarNamesAreCentredWithTheirWordsApart)
{
    struct FCase
    {
        const char* Sheet;
        int32 Words;
    };
    for (const FCase& Case : {FCase{"hud/boss_bar/the_quillow_full", 2}, FCase{"hud/boss_bar/morvek_the_quillow_empty", 3},
                              FCase{"hud/boss_bar/morvek_the_quillow_hit_trail", 3}})
    {
        SCOPED_TRACE(Case.Sheet);
        const FImage Bar = LoadKitPicture(Case.Sheet);
        ASSERT_EQ(Bar.Width, 182) << "the build makes the kit";
        std::vector<bool> Lit(size_t(Bar.Width), false);
        for (int32 X = 0; X < Bar.Width; ++X)
            for (int32 Y = 0; Y < 9; ++Y)
                Lit[size_t(X)] = Lit[size_t(X)] || Bar.GetPixel(X, Y).A > 0;
        int32 First = -1, Last = -1;
        for (int32 X = 0; X < Bar.Width; ++X)
            if (Lit[size_t(X)])
            {
                First = First < 0 ? X : First;
                Last = X;
            }
        ASSERT_GE(First, 0) << "the name is painted";
        EXPECT_LE(std::abs((First + Last + 1) / 2.0 - Bar.Width / 2.0), 0.5);
        int32 Gaps = 0, Clear = 0;
        for (int32 X = First; X <= Last; ++X)
        {
            Clear = Lit[size_t(X)] ? 0 : Clear + 1;
            Gaps += Clear == 3 ? 1 : 0;
        }
        EXPECT_EQ(Gaps, Case.Words - 1);
    }
}

TEST_F(MorvekUITitleKit, TheTitleDrawsTheShoreFrameAndTheLogosSheenOfTheMoment)
{
    ASSERT_TRUE(Flow->GetUIKit()->IsKitPresent());
    SMorvekUITitleScreen Title(Flow, nullptr);
    // The 480 x 270 shore cell is centred on the canvas; the logo and its sheen share (72, 34).
    const FSheetBox Shore{-48, -27, 480, 270, 4, 4}, Logo{72, 34, 240, 36, 2, 13};
    struct FCase { double Now; bool bReduced; int32 ShoreCell, LogoCell; };
    const FCase Cases[] = {
        {700.0, false, 0, 0},                 // 8 frames a second of 16; the sheen's first cell
        {700.5, false, 4, 8},                 // 16 sheen cells a second
        {701.5625, false, 12, 25},            // the sheen's last cell ...
        {701.625, false, 13, WholePicture},   // ... then the still logo until the next 7 s
        {703.875, false, 15, WholePicture},
        {3600.125, false, 1, WholePicture},   // the backdrop's clock wraps at an hour
        {700.5, true, 0, WholePicture},       // reduced effects: the first frame, no sheen
    };
    for (const FCase& C : Cases)
    {
        Flow->SetReducedEffects(C.bReduced);
        const FSlateWindowElementList List = PaintTitle(Title, C.Now);
        EXPECT_EQ(CellAt(List, Shore), C.ShoreCell) << C.Now << (C.bReduced ? " reduced" : "");
        EXPECT_EQ(CellAt(List, Logo), C.LogoCell) << C.Now << (C.bReduced ? " reduced" : "");
    }
    // The divider is centred under the logo.
    EXPECT_EQ(CellAt(PaintTitle(Title, 703.0), FSheetBox{100, 68, 184, 11, 1, 1}), WholePicture);
}

TEST_F(MorvekUITitleKit, TheIntroCardRunsTheSheenOnceAndLoopsTheGlint)
{
    ASSERT_TRUE(Flow->GetUIKit()->IsKitPresent());
    SMorvekUIIntroScreen Card(Flow, nullptr);
    const FSheetBox Logo{72, 88, 240, 36, 2, 13}, Divider{100, 130, 184, 11, 9, 5}, Emblem{172, 44, 40, 40, 24, 1};
    struct FCase { double Age; bool bReduced; int32 LogoCell, DividerCell, EmblemCell; };
    const FCase Cases[] = {
        {0.25, false, WholePicture, 4, 16},   // the sheen waits half a second; emblem cell 10 x 1000 s mod 24
        {0.5, false, 0, 8, 16},
        {1.0, false, 8, 16, 16},
        {2.0625, false, 25, 33, 16},
        {2.125, false, WholePicture, 34, 16},   // the sheen has passed, once
        {2.75, false, WholePicture, 44, 16},
        {2.8125, false, WholePicture, 0, 16},   // the glint's loop is 45 steps at 16 a second
        {3.0, false, WholePicture, 3, 16},
        {1.0, true, WholePicture, WholePicture, 0},   // reduced: still logo, still divider, still emblem
    };
    for (const FCase& C : Cases)
    {
        Flow->SetReducedEffects(C.bReduced);
        const FSlateWindowElementList List = PaintIntro(Card, C.Age);
        EXPECT_EQ(CellAt(List, Logo), C.LogoCell) << C.Age << (C.bReduced ? " reduced" : "");
        EXPECT_EQ(CellAt(List, Divider), C.DividerCell) << C.Age << (C.bReduced ? " reduced" : "");
        EXPECT_EQ(CellAt(List, Emblem), C.EmblemCell) << C.Age << (C.bReduced ? " reduced" : "");
    }
}
