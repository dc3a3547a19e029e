// The pan capture's choice of series and the check on the name its pictures carry.

#include "SelfTests/MorvekPanCaptureActor.h"

#include "Object/Object.h"

#include <gtest/gtest.h>

TEST(PanCapture, TheFirstSeriesSwitchInTheOrderCutMovesWalkWins)
{
    using ESeries = AMorvekPanCaptureActor::ESeries;
    // Cut beats Moves and Moves beats Walk wherever they stand on the command line: in the last
    // row Cut comes second and still wins. With no switch the series is Pan.
    const std::pair<const char*, ESeries> Cases[] = {
        {"", ESeries::Pan},
        {"-PanCaptureWalk", ESeries::Walk},
        {"-PanCaptureWalk -PanCaptureMoves", ESeries::Moves},
        {"-PanCaptureMoves -PanCaptureCut -PanCaptureWalk", ESeries::Cut},
    };
    for (const auto& [Line, Series] : Cases)
        EXPECT_EQ(AMorvekPanCaptureActor::SeriesFor(Line), Series) << Line;
}

TEST(PanCapture, OnlyAPlainNameReplacesTheSeriesName)
{
    auto* Capture = NewObject<AMorvekPanCaptureActor>();
    using ESeries = AMorvekPanCaptureActor::ESeries;
    // A name with a slash or two dots in a row is dropped without an error and the series' own
    // name is used. The single dot in run_2.b is allowed.
    const std::pair<const char*, const char*> Cases[] = {
        {"", "walk"},
        {"-PanCaptureName=run_2.b", "run_2.b"},
        {"-PanCaptureName=../escape", "walk"},
        {"-PanCaptureName=a..b", "walk"},
        {"-PanCaptureName=/tmp/x", "walk"},
    };
    for (const auto& [Line, Name] : Cases)
        EXPECT_EQ(Capture->SeriesName(Line, ESeries::Walk), Name) << Line;
    // DefaultName gives a plain C string, so STREQ is needed to compare the text and not the
    // pointers.
    EXPECT_STREQ(AMorvekPanCaptureActor::DefaultName(ESeries::Cut), "cut");
    EXPECT_STREQ(AMorvekPanCaptureActor::DefaultName(ESeries::Pan), "pan");
    Capture->MarkAsGarbage();
}
