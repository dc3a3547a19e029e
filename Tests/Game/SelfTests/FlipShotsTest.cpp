// The flip shots' fixed table: four set-ups with the boss 520 cm in +X of the player, six picture
// times, and file names in whole milliseconds, rounded.

#include "SelfTests/MorvekFlipShotsActor.h"

#include <gtest/gtest.h>

TEST(FlipShots, PicturesAreNamedBySetUpAndWholeMilliseconds)
{
    const std::vector<float>& Times = AMorvekFlipShotsActor::GetShotTimes();
    const char* Names[] = {"a_far_side_0200.png", "a_far_side_0500.png", "a_far_side_0800.png",
                           "a_far_side_1050.png", "a_far_side_1600.png", "a_far_side_3000.png"};
    ASSERT_EQ(Times.size(), 6u);
    for (size_t I = 0; I < Times.size(); ++I)
        EXPECT_EQ(AMorvekFlipShotsActor::MakeFileName("a_far_side", Times[I]), Names[I]);
    EXPECT_EQ(AMorvekFlipShotsActor::MakeFileName("d_on_lane", 1.0496f), "d_on_lane_1050.png");   // rounded, not cut

    const std::vector<FMorvekFlipShotsSetup>& Setups = AMorvekFlipShotsActor::GetSetups();
    ASSERT_EQ(Setups.size(), 4u);
    for (const FMorvekFlipShotsSetup& S : Setups)
    {
        EXPECT_DOUBLE_EQ(S.BossX - S.PlayerX, 520.0) << S.Name;
        EXPECT_DOUBLE_EQ(S.BossY, S.PlayerY) << S.Name;
    }
    EXPECT_DOUBLE_EQ(Setups[3].PlayerY, 0.0);   // the last one on the lane
}
