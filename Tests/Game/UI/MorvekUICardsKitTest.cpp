// The intro and victory cards in the kit's pixel-art look: where their pieces land on a 1920 x
// 1080 widget (five device pixels an art pixel), against the plain look they fall back to.

#include "Support/UIKitTestSupport.h"

#include "UI/MorvekUIDeathScreen.h"
#include "UI/MorvekUIIntroScreen.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIPainter.h"

#include "Slate/Geometry.h"

#include <gtest/gtest.h>

using MorvekUICardsKit = FUIKitTest;

namespace
{
constexpr float Px = 5.f;   // device pixels per art pixel at 1080 lines

// Paints Screen Age seconds after it was shown into List.
void PaintAt(SMorvekUIScreen& Screen, FSlateWindowElementList& List, double Age)
{
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    FMorvekUIPainter Painter(List, Geometry, 0);
    const double Now = 1000.0;
    Screen.ShownAt = Now - Age;
    Screen.PaintScreen(Painter, FVector2f(1920.f, 1080.f), Now);
}

// Whether an element covers exactly the art-pixel box (X, Y, W, H).
bool HasBox(const FSlateWindowElementList& List, int32 X, int32 Y, int32 W, int32 H)
{
    for (const FSlateDrawElement& E : List.GetDrawElements())
    {
        const FElementBox B = BoxOf(E);
        if (std::abs(B.Min.X - X * Px) < 0.5f && std::abs(B.Min.Y - Y * Px) < 0.5f && std::abs(B.Size().X - W * Px) < 0.5f &&
            std::abs(B.Size().Y - H * Px) < 0.5f)
            return true;
    }
    return false;
}

// One-pixel elements in the motes' amber.
int32 CountMotes(const FSlateWindowElementList& List)
{
    int32 Motes = 0;
    for (const FSlateDrawElement& E : List.GetDrawElements())
    {
        const FElementBox B = BoxOf(E);
        const FColor C = E.GetVertices().empty() ? FColor() : E.GetVertices()[0].Color;
        if (std::abs(B.Size().X - Px) < 0.1f && std::abs(B.Size().Y - Px) < 0.1f && C.R > 200 && C.G > 120 && C.G < 220 && C.B < 120)
            ++Motes;
    }
    return Motes;
}
}

TEST_F(MorvekUICardsKit, TheIntroCardPlacesLogoDividerAndBackdropOnTheArtGrid)
{
    ASSERT_TRUE(Flow->GetUIKit()->IsKitPresent());
    FMorvekUIPixelCanvas Sizes(nullptr, Flow->GetUIKit().get(), FGeometry::MakeViewportRoot(FIntPoint(1920, 1080)), 384, 216);
    const FIntPoint Logo = Sizes.GetPictureSize(FName("logo/halvish"));
    const FIntPoint Divider = Sizes.GetPictureSize(FName("ui/divider/divider"));
    ASSERT_GT(Logo.X, 0);
    ASSERT_GT(Divider.X, 0);

    SMorvekUIIntroScreen Card(Flow, nullptr);
    FSlateWindowElementList Kit;
    PaintAt(Card, Kit, 2.5);
    ASSERT_GT(Kit.Num(), 0);
    EXPECT_TRUE(HasBox(Kit, -1, -1, 386, 218));   // the night fill, one pixel past every edge
    EXPECT_TRUE(HasBox(Kit, 172, 44, 40, 40));   // one cell of the emblem's sheet
    EXPECT_TRUE(HasBox(Kit, 72, 88, Logo.X, Logo.Y));
    EXPECT_TRUE(HasBox(Kit, 100, 130, Divider.X, Divider.Y));

    // Without a flow there is no kit: the plain card, nothing on the art grid.
    SMorvekUIIntroScreen Plain(nullptr, nullptr);
    FSlateWindowElementList PlainList;
    PaintAt(Plain, PlainList, 2.5);
    ASSERT_GT(PlainList.Num(), 0);
    EXPECT_FALSE(HasBox(PlainList, 72, 88, Logo.X, Logo.Y));
    EXPECT_FALSE(HasBox(PlainList, -1, -1, 386, 218));
}

TEST_F(MorvekUICardsKit, TheVictoryCardPutsItsRowsAndMotesWhereTheLayoutSays)
{
    ASSERT_TRUE(Flow->GetUIKit()->IsKitPresent());
    SMorvekUIDeathScreen Card(true, Flow, nullptr);
    FSlateWindowElementList Kit;
    PaintAt(Card, Kit, 2.0);
    ASSERT_EQ(Card.Page.RowRects.size(), 2u);
    // Rows from y 139 at a pitch of 14; each row's rectangle starts a pixel above its text.
    EXPECT_NEAR(Card.Page.RowRects[0].Min.Y, 138.f * Px, 0.5f);
    EXPECT_NEAR(Card.Page.RowRects[1].Min.Y, 152.f * Px, 0.5f);
    EXPECT_EQ(CountMotes(Kit), 48);

    // The plain card has neither the art grid's rows nor its motes.
    SMorvekUIDeathScreen Plain(true, nullptr, nullptr);
    FSlateWindowElementList PlainList;
    PaintAt(Plain, PlainList, 2.0);
    ASSERT_GT(PlainList.Num(), 0);
    EXPECT_EQ(CountMotes(PlainList), 0);
    for (const FMorvekUIRect& R : Plain.Page.RowRects)
        EXPECT_GT(std::abs(R.Min.Y - 138.f * Px), 5.f);
}
