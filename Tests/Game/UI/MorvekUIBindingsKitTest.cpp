// The key-bindings page in the kit's pixel-art look, opened on the pause screen of the gray-box
// room with the build's kit: its rows, their place on the art grid and the label each look shows.

#include "Support/UIDirectorTestSupport.h"
#include "Support/UIKitTestSupport.h"

#include "UI/MorvekUIPauseScreen.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIKit.h"
#include "UIKit/MorvekUIPainter.h"

#include "Slate/Geometry.h"

#include <gtest/gtest.h>

namespace
{
constexpr float Px = 5.f;   // device pixels per art pixel at 1080 lines

class MorvekUIBindingsKit : public FUIDirectorTest
{
protected:
    void BeforeStart() override { AddGeneratedContentRoot(); }
};
}

TEST_F(MorvekUIBindingsKit, TheBindingsPageListsItsRowsOnTheArtGridWithTheKeysInTheirOwnColumns)
{
    ASSERT_TRUE(Flow->GetUIKit()->IsKitPresent());
    SMorvekUIPauseScreen Pause(Flow, Director);
    Pause.OpenPage(Pause.BindingsPage);
    FMorvekUIMenuPage& Page = Pause.BindingsPage;
    // Thirteen actions while the hidden settings are locked, then the reset and Back.
    ASSERT_EQ(Page.Num(), 15);
    EXPECT_EQ(Page.Rows[13].Label, "Reset to defaults");
    EXPECT_EQ(Page.Rows[13].GapAbove, 4);
    EXPECT_EQ(Page.Rows[14].Label, "Back");

    FSlateWindowElementList List;
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    FMorvekUIPainter Painter(List, Geometry, 0);
    Pause.ShownAt = 990.0;
    Pause.PaintScreen(Painter, FVector2f(1920.f, 1080.f), 1000.0);
    ASSERT_EQ(Page.RowRects.size(), 15u);
    // From y 40 at 14 a row, ten rows in view; a row's rectangle starts a pixel above its text.
    EXPECT_NEAR(Page.RowRects[0].Min.Y, 39.f * Px, 0.5f);
    EXPECT_NEAR(Page.RowRects[1].Min.Y, 53.f * Px, 0.5f);
    int32 Visible = 0;
    for (const FMorvekUIRect& R : Page.RowRects)
        Visible += R.bValid ? 1 : 0;
    EXPECT_EQ(Visible, 10);
    // The keys are drawn in their columns, so the kit's labels are the bare action names.
    EXPECT_EQ(Page.Rows[0].GetShownLabel(), Page.Rows[0].Label);

    // The plain look has no value column: the keyboard key rides in the label.
    SMorvekUIPauseScreen Plain(nullptr, Director);
    const FMorvekUIMenuRow& First = Plain.BindingsPage.Rows[0];
    EXPECT_EQ(First.GetShownLabel(), First.Label + "   " + FMorvekUIPixelCanvas::GetKeyDisplayName(Director->GetBoundKey(0, false)));
}

// Under a heading the text keeps a clear art row below the divider's lit pixels above it: the
// pause screen's scene line and the bindings page's KEY and PAD heads; and it ends above the list,
// so the first row's selection plate covers none of it. Every element that starts between the
// divider's top and the first row of the list, under the divider, is that text (or its shadow);
// a glyph's cell has a blank row over and under its letters.
TEST_F(MorvekUIBindingsKit, TextUnderAHeadingKeepsClearOfTheDividerAndTheList)
{
    ASSERT_TRUE(Flow->GetUIKit()->IsKitPresent());
    FImage Divider;
    const FString DividerPath = FMorvekUIKit::FindUIFile("kit/ui/divider/divider.png");
    ASSERT_TRUE(!DividerPath.empty() && FImageLoader::LoadFromFile(DividerPath, Divider));
    // The divider's lowest lit row in each of its columns (-1 where none is lit).
    std::vector<int32> LowestLit(size_t(Divider.Width), -1);
    for (int32 Y = 0; Y < Divider.Height; ++Y)
        for (int32 X = 0; X < Divider.Width; ++X)
            if (Divider.GetPixel(X, Y).A > 0)
                LowestLit[size_t(X)] = Y;

    struct FCase
    {
        const char* Page;
        float ListTop;   // art pixels: where the page's list (or its first row's box) begins
    };
    for (const FCase& Case : {FCase{"first", 90.f}, FCase{"bindings", 39.f}})
    {
        SCOPED_TRACE(Case.Page);
        SMorvekUIPauseScreen Pause(Flow, Director);
        if (FString(Case.Page) == "bindings")
            Pause.OpenPage(Pause.BindingsPage);
        FSlateWindowElementList List;
        const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
        FMorvekUIPainter Painter(List, Geometry, 0);
        Pause.ShownAt = 990.0;
        Pause.PaintScreen(Painter, FVector2f(1920.f, 1080.f), 1000.0);
        float DividerTop = -1.f;
        FElementBox Rule;
        for (const FSlateDrawElement& E : List.GetDrawElements())
        {
            const FElementBox B = BoxOf(E);
            if (std::abs(B.Size().X - Divider.Width * Px) < 1.f && std::abs(B.Size().Y - Divider.Height * Px) < 1.f)
            {
                DividerTop = B.Min.Y;
                Rule = B;
            }
        }
        ASSERT_GE(DividerTop, 0.f) << "the divider is drawn";
        int32 Below = 0;
        for (const FSlateDrawElement& E : List.GetDrawElements())
        {
            const FElementBox B = BoxOf(E);
            if (B.Min.Y <= DividerTop + 0.5f || B.Min.Y >= Case.ListTop * Px - 0.5f || B.Size().Y > 20.f * Px ||
                B.Max.X <= Rule.Min.X || B.Min.X >= Rule.Max.X)
                continue;
            ++Below;
            int32 Lit = -1;
            for (float X = std::max(B.Min.X, Rule.Min.X); X < std::min(B.Max.X, Rule.Max.X) - 0.5f; X += Px)
                Lit = std::max(Lit, LowestLit[size_t(std::clamp(int32((X - Rule.Min.X) / Px), 0, Divider.Width - 1))]);
            const float LetterTop = B.Min.Y + Px;
            EXPECT_GE(LetterTop, DividerTop + float(Lit + 2) * Px - 0.5f) << "an element at y " << B.Min.Y / Px << " touches the divider";
            EXPECT_LE(B.Max.Y - Px, Case.ListTop * Px + 0.5f) << "an element at y " << B.Min.Y / Px << ".." << B.Max.Y / Px
                                                              << " runs into the list";
        }
        EXPECT_GT(Below, 2) << "the text under the heading is drawn";
    }
}
