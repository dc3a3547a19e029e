// The dream self-test's pure parts: the feet pixel, the walking bot's reasons to jump on a small
// grid, its line form, and the tour's places against the shipped level's warps.

#include "SelfTests/MorvekDreamTest.h"

#include "Dream/MorvekDreamLevel.h"

#include "Core/FileHelper.h"

#include <gtest/gtest.h>

TEST(DreamTest, TheFeetPixelIsTheCapsuleBottomInDreamPixels)
{
    const FVector Origin(-3968.0, 0.0, 1920.0);
    // Root 100 cm right of the origin and 600 cm below it, half height 88: feet 688 cm down.
    EXPECT_EQ(AMorvekDreamTest::FeetPixelOf(FVector(-3868.0, 0.0, 1320.0), 88.0f, Origin), FVector2D(25.0, 172.0));
    // Left of and above the origin: negative pixels, y still counts down from the origin.
    EXPECT_EQ(AMorvekDreamTest::FeetPixelOf(FVector(-4000.0, 50.0, 2100.0), 90.0f, Origin), FVector2D(-8.0, -22.5));
}

TEST(DreamTest, TheBotJumpsAtWallsPitsAndWhenStalled)
{
    // Columns 0..9 of 16 px, rows 0..3: a wall at column 4 two rows high, a step at column 8 one
    // row high, floor on row 3; a pit from x 96.
    FMorvekDreamLevel Level;
    ASSERT_TRUE(Level.Parse(R"({"W": 10, "H": 4, "solid": ["..........", "....#.....", "....#...#.", "##########"],
                               "pits": [{"id": "gap", "x": 96, "y": 40, "w": 16, "h": 8}]})"));
    const float FloorY = 48.0f;   // feet on the top of row 3
    const struct
    {
        float X, Y;
        bool bStalled;
        EMorvekDreamBotJump Want;
        const char* Why;
    } Cases[] = {
        {40.0f, FloorY, false, EMorvekDreamBotJump::None, "open ground"},
        {51.0f, FloorY, false, EMorvekDreamBotJump::Wall, "13 px before the wall at column 4"},
        {50.0f, FloorY, false, EMorvekDreamBotJump::None, "14 px before it is not yet close"},
        {84.0f, FloorY, false, EMorvekDreamBotJump::Pit, "at the pit's x - 12"},
        {98.0f, FloorY, false, EMorvekDreamBotJump::Pit, "at the pit's x + 2"},
        {99.0f, FloorY, false, EMorvekDreamBotJump::None, "past the pit's lip"},
        {120.0f, FloorY, false, EMorvekDreamBotJump::Wall, "a step one row high, met at the feet's row"},
        {40.0f, FloorY, true, EMorvekDreamBotJump::Stalled, "stalled on open ground"},
        {51.0f, FloorY, true, EMorvekDreamBotJump::Wall, "a wall comes before the stall"},
        {150.0f, FloorY, false, EMorvekDreamBotJump::Wall, "the next column is outside the grid"},
        {40.0f, 0.5f, false, EMorvekDreamBotJump::Wall, "the feet's row is outside the grid"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(AMorvekDreamTest::DecideJump(Level, FVector2D(C.X, C.Y), C.bStalled), C.Want) << C.Why;
}

TEST(DreamTest, LinesAndTheStuckDetail)
{
    EXPECT_EQ(AMorvekDreamTest::FormatLine(true, "dream level loaded", "264 x 36 tiles"), "PASS  dream level loaded  264 x 36 tiles");
    EXPECT_EQ(AMorvekDreamTest::FormatLine(false, "back to 2D", ""), "FAIL  back to 2D");
    EXPECT_EQ(AMorvekDreamTest::StuckDetail(FVector2D(2332.0, 370.0)), "stuck at tile 145.8, 23.1");
}

TEST(DreamTest, EveryPlaceOfTheTourIsAWarpOfTheShippedLevel)
{
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, FString(MORVEK_SOURCE_DIR) + "/Content/Data/dream_tutorial.json"));
    FMorvekDreamLevel Level;
    ASSERT_TRUE(Level.Parse(Text));
    const auto& Places = AMorvekDreamTest::GetShotPlaces();
    ASSERT_EQ(Places.size(), 9u);
    for (const auto& Place : Places)
        EXPECT_NE(Level.FindWarp(FName(Place.Warp)), nullptr) << Place.Name;
    // The run's own warps.
    EXPECT_NE(Level.FindWarp(FName("walljump")), nullptr);
    EXPECT_NE(Level.FindWarp(FName("mirror_near")), nullptr);
}
