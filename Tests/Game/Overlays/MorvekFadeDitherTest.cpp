/*
 * Checks the arithmetic of the dithered fade without a renderer: the easing of the alpha, the
 * repeating threshold pattern, the coverage of a cell and the joining of filled cells into
 * horizontal runs. Coverage gives a cell its value and FilledRuns turns the filled cells into
 * runs. The helper FilledCells chains the two and adds up the run lengths, so a test can compare
 * how much of a canvas is covered.
 */
#include "UIKit/MorvekFadeDither.h"

#include <gtest/gtest.h>

namespace
{
int32 FilledCells(int32 W, int32 H, float Alpha)
{
    int32 N = 0;
    for (const FMorvekFadeDither::FRun& R : FMorvekFadeDither::FilledRuns(
             W, H, [&](int32 X, int32 Y) { return FMorvekFadeDither::Coverage(X, Y, W, H, Alpha); }))
        N += R.Length;
    return N;
}
}

TEST(MorvekFadeDither, PlainAlphaEases)
{
    EXPECT_FLOAT_EQ(FMorvekFadeDither::PlainAlpha(0.f), 0.f);
    EXPECT_FLOAT_EQ(FMorvekFadeDither::PlainAlpha(0.5f), 0.5f);
    // The curve is 3a² - 2a³: 0.1875 - 0.03125 = 0.15625. Input outside 0 to 1 is clamped first.
    EXPECT_FLOAT_EQ(FMorvekFadeDither::PlainAlpha(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(FMorvekFadeDither::PlainAlpha(1.f), 1.f);
    EXPECT_FLOAT_EQ(FMorvekFadeDither::PlainAlpha(1.7f), 1.f);
    EXPECT_FLOAT_EQ(FMorvekFadeDither::PlainAlpha(-0.2f), 0.f);
}

TEST(MorvekFadeDither, BayerThresholds)
{
    EXPECT_FLOAT_EQ(FMorvekFadeDither::Threshold(0, 0), 0.5f / 16.f);
    EXPECT_FLOAT_EQ(FMorvekFadeDither::Threshold(1, 0), 8.5f / 16.f);
    EXPECT_FLOAT_EQ(FMorvekFadeDither::Threshold(0, 3), 15.5f / 16.f);
    EXPECT_FLOAT_EQ(FMorvekFadeDither::Threshold(3, 2), 9.5f / 16.f);
    // The pattern repeats after 4 cells in both directions, so (5, 6) equals (1, 2). Negative
    // cells wrap too: -1 is 3, which a plain C++ remainder would not give.
    EXPECT_FLOAT_EQ(FMorvekFadeDither::Threshold(5, 6), FMorvekFadeDither::Threshold(1, 2));
    EXPECT_FLOAT_EQ(FMorvekFadeDither::Threshold(-1, -1), FMorvekFadeDither::Threshold(3, 3));
}

// A 480 x 270 canvas in 2 x 2 cells: 240 x 135 (the odd row count adds a cell).
TEST(MorvekFadeDither, OpensFromTheCentreToTheCorners)
{
    const int32 W = 240, H = 135;
    EXPECT_EQ(FilledCells(W, H, 1.f), W * H);   // fully covered
    EXPECT_EQ(FilledCells(W, H, 0.f), 0);       // clear to the corners
    const int32 Half = FilledCells(W, H, 0.5f);
    EXPECT_GT(Half, 0);
    EXPECT_LT(Half, W * H);
    // Opening is monotonic and starts in the middle.
    int32 Last = W * H;
    for (float A = 0.95f; A > 0.f; A -= 0.05f)
    {
        const int32 N = FilledCells(W, H, A);
        // Equal counts are allowed, since a small step of alpha need not clear another cell.
        EXPECT_LE(N, Last) << A;
        Last = N;
    }
    EXPECT_LT(FMorvekFadeDither::Coverage(W / 2, H / 2, W, H, 0.6f), FMorvekFadeDither::Coverage(0, 0, W, H, 0.6f));
}

TEST(MorvekFadeDither, RunsJoinNeighbouringCells)
{
    // Row 0 has a gap at x = 2 and splits into cells 0-1 and 3-5; row 1 fills 4-5. The last run of
    // row 0 must not join the one below it.
    const auto Runs = FMorvekFadeDither::FilledRuns(6, 2, [](int32 X, int32 Y) { return (Y == 0 ? (X != 2) : (X >= 4)) ? 2.f : -1.f; });
    const std::vector<FMorvekFadeDither::FRun> Expected = {{0, 0, 2}, {3, 0, 3}, {4, 1, 2}};
    EXPECT_EQ(Runs, Expected);
}
