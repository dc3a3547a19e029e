// The tutorial's sea photographed in its first view over the seconds its long swells crest: the
// water keeps its night colours and never turns into one pale sheet over itself and the stage's
// earth face, whose top its crests stay below. Skipped without an offscreen GL context.

#include "Props/MorvekPropWater.h"
#include "Props/MorvekSeaSwell.h"
#include "Support/MorvekBossRenderTest.h"
#include "Tutorial/MorvekTutorialScene.h"

#include "Framework/Components/StaticMeshComponent.h"

#include <algorithm>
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

// Along the stage's earth face, the sea's highest crest over the first 30 s stays under the
// water's own top, and that top under the earth's (the stage block's top less its grass cap).
TEST_F(TutorialSeaRender, TheSwellStaysUnderTheStagesEarthFace)
{
    Start("?Scene=Tutorial");
    AMorvekTutorialScene* Tutorial = nullptr;
    for (AMorvekTutorialScene* Candidate : TActorRange<AMorvekTutorialScene>(World()))
        Tutorial = Candidate;
    ASSERT_NE(Tutorial, nullptr);
    const AMorvekPropWater* Water = Tutorial->Water.Get();
    ASSERT_NE(Water, nullptr);
    ASSERT_NE(Water->Sea, nullptr);
    const AMorvekPropActor* Stage = nullptr;
    for (AMorvekPropActor* Prop : TActorRange<AMorvekPropActor>(World()))
        if (Prop->VisualSlot == FName("Tutorial.Stage"))
            Stage = Prop;
    ASSERT_NE(Stage, nullptr);

    constexpr double GrassCapCm = 46.0;
    const FBox Block = Stage->GetComponentsBoundingBox(true);
    const double EarthTop = Block.Max.Z - GrassCapCm;
    const double WaterTop = Water->GetActorLocation().Z + Water->HazardExtent.Z;
    const FVector Grid = Water->Sea->GetComponentLocation();
    double Highest = -1e9, HighestX = 0.0, HighestT = 0.0;
    for (double T = 0.0; T <= 30.0; T += 0.05)
        for (double X = Block.Min.X; X <= Block.Max.X; X += 25.0)
        {
            const double Z = Grid.Z + FMorvekSeaSwell::Height(X - Grid.X, Block.Max.Y - Grid.Y, T, Water->SeaAmplitude, Water->SeaSpeed);
            if (Z > Highest)
                Highest = Z, HighestX = X, HighestT = T;
        }
    Highest += Water->SeaSlosh;
    EXPECT_LT(WaterTop, EarthTop) << "the water's top at z " << WaterTop << ", the earth's at " << EarthTop;
    EXPECT_LE(Highest, WaterTop) << "a crest at x " << HighestX << ", " << HighestT << " s, stands at z " << Highest
                                 << ", " << Highest - WaterTop << " cm over the water's top (the earth's top is at z " << EarthTop << ")";
}
