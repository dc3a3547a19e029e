// The presentation captures' names and tables: the turnaround's shot names, the arena-wide rows
// and its sizes file.

#include "SelfTests/MorvekArenaWideActor.h"
#include "SelfTests/MorvekTurnaroundActor.h"

#include <gtest/gtest.h>

#include <set>

TEST(Turnaround, ShotsAreNamedByTheirSeriesAndAngle)
{
    // Shots lie thirty degrees apart: index 3 gives 090, and the last index gives 330, one step
    // short of the full turn, so the first view is not taken twice. Three digits keep the names in
    // order when sorted.
    EXPECT_EQ(AMorvekTurnaroundActor::ShotName("nolegs", 0), "nolegs_000");
    EXPECT_EQ(AMorvekTurnaroundActor::ShotName("legs", 3), "legs_090");
    EXPECT_EQ(AMorvekTurnaroundActor::ShotName("firstmodel", AMorvekTurnaroundActor::ShotsPerSeries - 1), "firstmodel_330");
}

TEST(ArenaWide, EachSetUpIsPicturedWithAndWithoutThePixelLook)
{
    std::set<FString> Names;
    // Rows come in pairs, the pixel look at the even index and its twin straight after, so the
    // table needs an even number of rows or I + 1 would read past its end.
    for (int32 I = 0; I < AMorvekArenaWideActor::RowCount; I += 2)
    {
        const FMorvekArenaWideRow& Pixel = AMorvekArenaWideActor::Rows[I];
        const FMorvekArenaWideRow& Clean = AMorvekArenaWideActor::Rows[I + 1];
        Names.insert(Pixel.Picture);
        Names.insert(Clean.Picture);
        EXPECT_EQ(Pixel.PixelLook, 1) << Pixel.Picture;
        EXPECT_EQ(Clean.PixelLook, 0) << Clean.Picture;
        // The pair differs in the pixel look alone.
        EXPECT_EQ(Pixel.SideDistance, Clean.SideDistance) << Pixel.Picture;
        EXPECT_EQ(Pixel.SideFOV, Clean.SideFOV) << Pixel.Picture;
        EXPECT_EQ(Pixel.SidePivotHeight, Clean.SidePivotHeight) << Pixel.Picture;
        EXPECT_EQ(Pixel.bFocusOnBoss, Clean.bFocusOnBoss) << Pixel.Picture;
        EXPECT_EQ(Pixel.PlayerX, Clean.PlayerX) << Pixel.Picture;
    }
    // A set drops repeats, so two rows sharing a picture name would make it smaller than the
    // table.
    EXPECT_EQ(Names.size(), size_t(AMorvekArenaWideActor::RowCount));
    // These rows are pinned by index, so a pair put in before them shifts them and fails here. Row
    // 15 is the second half of the pair that starts at 14.
    EXPECT_TRUE(AMorvekArenaWideActor::Rows[4].bFocusOnBoss);
    EXPECT_EQ(AMorvekArenaWideActor::Rows[6].PlayerX, -2500.0f);
    EXPECT_EQ(AMorvekArenaWideActor::Rows[15].PlayerX, 2500.0f);
}

TEST(ArenaWide, TheSizesFileHasSixLinesInWholeCentimetres)
{
    // Values are rounded, not cut: 12.4 gives 12 and 190.6 gives 191. The deck's width is twice
    // its radius, and a bottom below the floor keeps its minus sign.
    const FString Text = AMorvekArenaWideActor::FormatSizes(12.4f, 3200.0f, 176.0f, 68.0f, 190.6f, 80.0f, 810.0f, -350.0f, 420.0f, 300.0f,
                                                            140.0f);
    EXPECT_EQ(Text, "floor height (Z): 12 cm\n"
                    "deck radius: 3200 cm (deck is 6400 cm across)\n"
                    "player capsule: 176 cm tall, 68 cm wide\n"
                    "player drawn bounds: top 191 cm above the floor, 80 cm wide along the lane\n"
                    "Morvek drawn bounds (legs in): top 810 cm above the floor, bottom -350 cm above the floor, 420 cm wide along the lane\n"
                    "Morvek capsule: 300 cm tall, 140 cm wide\n");
}
