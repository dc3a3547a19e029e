// The contract's terms page as the shipped kit lays it out on its 480 x 270 canvas (four device
// pixels an art pixel at 1080 lines): no letters run into the health bar or into each other, and
// the page ends above the canvas's foot, whatever the health bonus.

#include "Support/UIKitTestSupport.h"

#include "Player/ContractClauses.h"
#include "UI/MorvekUIContractScreen.h"
#include "UIKit/MorvekUIPainter.h"

#include "Slate/Geometry.h"

#include <gtest/gtest.h>

#include <memory>

using MorvekUIContractLayout = FUIKitTest;

namespace
{
constexpr float Px = 4.f;

std::shared_ptr<SMorvekUIContractScreen> OpenTerms(UMorvekFlowSubsystem* Flow)
{
    SMorvekUIContractScreen::FArguments Args;
    Args.bFirstDeath = false;
    auto Contract = std::make_shared<SMorvekUIContractScreen>(Args, Flow, nullptr);
    for (int32 I = 0; I < 600 && Contract->GetPhaseName() != FName("Terms"); ++I)
        Contract->Advance(1.f / 60.f);
    for (int32 I = 0; I < 120; ++I)
        Contract->Advance(1.f / 60.f);   // the terms ease in and stand still
    return Contract;
}

// The letters of a painted text: elements one glyph cell (10 art pixels) high.
std::vector<FElementBox> Letters(const FSlateWindowElementList& List)
{
    std::vector<FElementBox> Out;
    for (const FSlateDrawElement& E : List.GetDrawElements())
    {
        const FElementBox B = BoxOf(E);
        if (std::abs(B.Size().Y - 10.f * Px) < 0.5f && B.Size().X > 0.5f)
            Out.push_back(B);
    }
    return Out;
}
}

TEST_F(MorvekUIContractLayout, TheTermsKeepTheirLettersClearOfTheBarAndOfEachOther)
{
    ASSERT_TRUE(Flow->GetUIKit()->IsKitPresent());
    struct FCase { bool bGhost, bUntouched; int32 MaxHealth; };
    for (const FCase& C : {FCase{true, true, 100}, FCase{true, false, 115}, FCase{false, false, 135}})
    {
        *GetClauseFlag(0) = C.bGhost ? 1 : 0;
        *GetClauseFlag(1) = C.bUntouched ? 1 : 0;
        auto Contract = OpenTerms(Flow);
        ASSERT_EQ(Contract->GetPhaseName(), FName("Terms"));
        ASSERT_EQ(Contract->GetShownMaxHealth(), C.MaxHealth);
        FSlateWindowElementList List;
        const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
        FMorvekUIPainter Painter(List, Geometry, 0);
        Contract->PaintScreen(Painter, FVector2f(1920.f, 1080.f), 0.0);

        // The buttons' row F stores its rectangles two pixels out; the health row is 16 above it.
        const float F = Contract->ItemRects[3].Min.Y / Px + 2.f;
        const float D = F - 16.f;
        const std::vector<FElementBox> Glyphs = Letters(List);
        ASSERT_GT(Glyphs.size(), 100u);
        int32 LabelLetters = 0;
        for (const FElementBox& G : Glyphs)
            if (std::abs(G.Min.Y - (D + 1.f) * Px) < 0.5f && G.Min.X < 137.f * Px)
            {
                ++LabelLetters;
                EXPECT_LE(G.Max.X, 137.f * Px + 0.5f) << "MAX HEALTH runs into its bar's outline at " << C.MaxHealth;
            }
        EXPECT_EQ(LabelLetters, 9) << C.MaxHealth;   // M A X H E A L T H

        // Letters whose tops lie within a line of each other never overlap sideways.
        for (size_t I = 0; I < Glyphs.size(); ++I)
            for (size_t J = I + 1; J < Glyphs.size(); ++J)
            {
                const FElementBox& A = Glyphs[I];
                const FElementBox& B = Glyphs[J];
                if (std::abs(A.Min.Y - B.Min.Y) < 7.f * Px && A.Min.X < B.Max.X - 0.5f && B.Min.X < A.Max.X - 0.5f)
                    ADD_FAILURE() << "letters overlap at (" << A.Min.X / Px << ", " << A.Min.Y / Px << ") and (" << B.Min.X / Px << ", "
                                  << B.Min.Y / Px << ") with max health " << C.MaxHealth;
            }

        // The footer, seven rows under F + 24, ends on the canvas.
        EXPECT_LE(F + 24.f + 7.f, 270.f) << C.MaxHealth;
    }
    *GetClauseFlag(0) = 1;
    *GetClauseFlag(1) = 1;
}
