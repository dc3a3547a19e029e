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
