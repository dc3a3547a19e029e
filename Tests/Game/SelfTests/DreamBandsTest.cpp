// The ground-bands self-test's pure parts: which cards it measures and at which factor, the
// tolerance of a measured factor, the lines of cams.txt it accepts, and move.json's exact form.

#include "SelfTests/MorvekDreamBandsTest.h"

#include "Core/Paths.h"

#include <gtest/gtest.h>

TEST(DreamBands, CardFactorsFollowTheTextureNames)
{
    const struct
    {
        const char* Name;
        bool bMeasured;
        float Factor;
        const char* Label;
    } Cases[] = {
        {"T_Dream_Cb_Jungle_Far", true, 0.25f, "Cb_Jungle_Far"},
        {"t_dream_cb_jungle_mid", true, 0.5f, "cb_jungle_mid"},   // names compare without regard to case
        {"T_Dream_Cb_Jungle", true, 0.72f, "Cb_Jungle"},          // neither far nor mid: near
        {"T_Dream_Cb_Far_Rocks", true, 0.72f, "Cb_Far_Rocks"},    // only the ending counts
        {"T_Dream_FrontPieces", true, 0.0f, "foreground piece"},
        {"T_Dream_FrontPiecesX", false, 0.0f, ""},
        {"T_Dream_Terrain", false, 0.0f, ""},
        {"", false, 0.0f, ""},
    };
    for (const auto& C : Cases)
    {
        float Factor = -1.0f;
        FString Label;
        ASSERT_EQ(AMorvekDreamBandsTest::GetCardFactor(C.Name, Factor, Label), C.bMeasured) << C.Name;
        if (!C.bMeasured)
            continue;
        EXPECT_FLOAT_EQ(Factor, C.Factor) << C.Name;
        EXPECT_EQ(Label, C.Label) << C.Name;
    }
}

TEST(DreamBands, TheToleranceShrinksWithTheCameraMove)
{
    EXPECT_NEAR(AMorvekDreamBandsTest::GetTolerance(12.0), 1.05 / 12.0 + 0.004, 1e-12);
    EXPECT_NEAR(AMorvekDreamBandsTest::GetTolerance(-15.0), 1.05 / 15.0 + 0.004, 1e-12);   // the move's size
    EXPECT_NEAR(AMorvekDreamBandsTest::GetTolerance(1050.0), 0.005, 1e-12);
}

TEST(DreamBands, CamLinesNeedTwoNumbersThatFitAPicture)
{
    const struct
    {
        const char* Line;
        bool bOk;
        int32 X, Y;
    } Cases[] = {
        {"100 200", true, 100, 200},
        {"-40 7 trailing words", true, -40, 7},
        {"2160  425", true, 2160, 425},          // split at the first space; the rest reads as a number
        {"100", false, 0, 0},                    // no space
        {"abc 200", false, 0, 0},
        {"100 ", false, 0, 0},
        {"2147483500 10", false, 0, 0},          // its right edge would overflow
        {"10 -2147483600", false, 0, 0},         // its top edge would overflow
        {"99999999999999999999 1", false, 0, 0},
    };
    for (const auto& C : Cases)
    {
        int32 X = 0, Y = 0;
        ASSERT_EQ(AMorvekDreamBandsTest::ParseCamLine(C.Line, X, Y), C.bOk) << C.Line;
        if (C.bOk)
        {
            EXPECT_EQ(X, C.X) << C.Line;
            EXPECT_EQ(Y, C.Y) << C.Line;
        }
    }
}

TEST(DreamBands, MoveJsonIsCompactInKeyOrder)
{
    EXPECT_EQ(AMorvekDreamBandsTest::BuildMoveJson({}), "{\"runs\":[]}\n");   // a test that made no run
    const FString Run = AMorvekDreamBandsTest::BuildRunJson("camp", {{"move_camp_0.png", 242, 283}, {"move_camp_1.png", -3, 0}});
    EXPECT_EQ(Run, "{\"name\":\"camp\",\"frames\":[{\"file\":\"move_camp_0.png\",\"camX\":242,\"camY\":283},"
                   "{\"file\":\"move_camp_1.png\",\"camX\":-3,\"camY\":0}]}");
    EXPECT_EQ(AMorvekDreamBandsTest::BuildMoveJson({Run, AMorvekDreamBandsTest::BuildRunJson("jump", {})}),
              "{\"runs\":[" + Run + ",{\"name\":\"jump\",\"frames\":[]}]}\n");
    // The run table: 6, 8 and 7 pictures.
    const auto& Runs = AMorvekDreamBandsTest::GetRuns();
    ASSERT_EQ(Runs.size(), 3u);
    EXPECT_EQ(Runs[0].ShotCount + Runs[1].ShotCount * 10 + Runs[2].ShotCount * 100, 6 + 80 + 700);
}

TEST(DreamBands, ReferenceRendersAreTheReviewedOnesOfTheSourceTree)
{
    // Never the build's: a render baked from the level it checks would follow every change of it.
    for (const FMorvekBandsRefFrame& F : AMorvekDreamBandsTest::GetRefFrames())
    {
        const FString Path = AMorvekDreamBandsTest::GetRefPicturePath(F.Name);
        EXPECT_EQ(Path, FPaths::Combine(FPaths::ProjectDir(), "SourceAssets/Dream/GroundBandsRef/ref_" + F.Name + "_all.png"));
        EXPECT_TRUE(FPaths::FileExists(Path)) << Path;
    }
}
