// The tutorial's sea photographed in its first view over the seconds its long swells crest: the
// water keeps its night colours and never turns into one pale sheet over itself and the stage's
// earth face. Skipped without an offscreen GL context.

#include "Support/MorvekBossRenderTest.h"

#include <cstdlib>

namespace
{
class TutorialSeaRender : public FMorvekBossRenderTest
{
protected:
    TutorialSeaRender() : FMorvekBossRenderTest(640, 360) {}
};

// Pixels of the pale sheet (208, 217, 236), give or take a little shading.
int32 CountPale(const FImage& Shot)
{
    return FMorvekFxOffscreen::Count(Shot, [](const FImagePixel& P) {
        return std::abs(int32(P.R) - 208) <= 16 && std::abs(int32(P.G) - 217) <= 16 && std::abs(int32(P.B) - 236) <= 16;
    });
}
}

TEST_F(TutorialSeaRender, TheSeaNeverTurnsIntoAPaleSheet)
{
    Start("?Scene=Tutorial");
    const int32 Pixels = ViewWidth * ViewHeight;
    for (const double Seconds : {5.0, 8.5, 9.0, 9.5, 10.0, 10.5, 19.5, 20.0, 20.5})
    {
        ASSERT_GE(StepUntil([&] { return World()->GetTimeSeconds() >= Seconds; }, 3000), 0);
        const FImage Shot = Shoot(Printf("tutorial_sea_%.1f", Seconds).c_str());
        ASSERT_EQ(Shot.Width, ViewWidth);
        const int32 Pale = CountPale(Shot);
        EXPECT_LT(Pale, Pixels / 50) << "at " << Seconds << " s: " << Pale << " pale pixels of " << Pixels;
    }
}
