#include "Support/MorvekFxTestSupport.h"
#include "Support/UIDirectorTestSupport.h"

#include "Player/GhostHealthComponent.h"
#include "UI/MorvekUIContractScreen.h"

#include "Image/ImageLoader.h"

#include <gtest/gtest.h>

using MorvekUIScreensShot = FUIDirectorTest;

// A death in the gray-box room, the contract run to its terms page, photographed offscreen.
TEST_F(MorvekUIScreensShot, TheContractTermsShowTheirClausesAndButtons)
{
    FMorvekFxOffscreen Offscreen(1920, 1080);
    if (!Offscreen.Ok())
        GTEST_SKIP() << "no OpenGL context available";
    SettleTravel();
    Flow->SetDeathScreenEnabled(true);
    Step();
    Player->Health->ApplyDamage(1000.f, 0.f, true);
    auto* Contract = dynamic_cast<SMorvekUIContractScreen*>(Director->Contract.get());
    ASSERT_NE(Contract, nullptr);
    Contract->bFirstDeath = false;   // the short road to the terms
    for (int32 I = 0; I < 240 && Contract->GetPhaseName() != FName("Terms"); ++I)
        Contract->Advance(1.f / 60.f);
    for (int32 I = 0; I < 60; ++I)
        Contract->Advance(1.f / 60.f);   // the terms ease in
    ASSERT_EQ(Contract->GetPhaseName(), FName("Terms"));
    const FImage Shot = Offscreen.Shoot();
    ASSERT_EQ(Shot.Width, 1920);
    ASSERT_TRUE(FImageLoader::WritePNG("contract_terms_shot.png", Shot));
    // Frost letters of the clause titles and the selected button on the black cover.
    const int32 Bright = FMorvekFxOffscreen::Count(Shot, [](const FImagePixel& P) { return P.R > 200 && P.G > 200 && P.B > 200; });
    const int32 Dark = FMorvekFxOffscreen::Count(Shot, [](const FImagePixel& P) { return P.R < 20 && P.G < 20 && P.B < 24; });
    EXPECT_GT(Bright, 600);
    EXPECT_GT(Dark, 1920 * 1080 / 2);
    // Every item of the terms has a place to be clicked.
    for (int32 I = 0; I < 5; ++I)
        EXPECT_TRUE(Contract->ItemRects[size_t(I)].IsValid) << I;
}
