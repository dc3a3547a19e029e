// The crack gallery's timetable and the climb shots' hold lines.

#include "SelfTests/MorvekClimbShots.h"
#include "SelfTests/MorvekCrackGallery.h"

#include <gtest/gtest.h>

#include <set>

TEST(CrackGallery, TheTimetableRunsInOrderToTheEndAt38Seconds)
{
    const std::vector<FMorvekGalleryEntry>& Table = AMorvekCrackGallery::Entries();
    ASSERT_EQ(Table.size(), 23u);
    std::set<FString> Shots;
    for (size_t I = 0; I < Table.size(); ++I)
    {
        if (I > 0)
            EXPECT_GT(Table[I].AtSeconds, Table[I - 1].AtSeconds) << I;
        // An entry either acts or pictures, never both, so a late frame still shows the effect.
        EXPECT_FALSE(Table[I].Run && Table[I].ShotName) << I;
        if (Table[I].ShotName)
            Shots.insert(Table[I].ShotName);
    }
    EXPECT_EQ(Shots.size(), 13u);
    EXPECT_TRUE(Shots.count("01_reality_crack_edges_void_pit"));
    EXPECT_TRUE(Shots.count("09_dream_shift"));
    EXPECT_FLOAT_EQ(Table.back().AtSeconds, 38.0f);
    EXPECT_FALSE(Table.back().Run || Table.back().ShotName);
    // Every picture follows an effect started before it.
    EXPECT_TRUE(Table.front().Run);
}

TEST(ClimbShots, AHoldLineNamesEachLimbInOrder)
{
    const float HoldZ[4] = {206.4f, 175.0f, 62.0f, 92.5f};
    const float Off[4] = {6.0f, -1.0f, 2.2f, 12.0f};
    EXPECT_EQ(AMorvekClimbShots::FormatHoldLine(0, 30.4f, HoldZ, Off),
              "00 feet 30:  LeftHand z 206 off 6  RightHand z 175 off -1  LeftFoot z 62 off 2  RightFoot z 92 off 12");
    EXPECT_EQ(AMorvekClimbShots::FormatHoldLine(25, 400.0f, HoldZ, Off).substr(0, 12), "25 feet 400:");
}
