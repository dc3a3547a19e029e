// The reality crack: its seeded lines, their clock, the overlay's two z-orders and its drawing
// switch; and the broken-glass prop it spawns: the life curve, the camera drift, its volume.
#include "Overlays/MorvekRealityCrack.h"
#include "Overlays/MorvekRealityCrackOverlay.h"
#include "Props/MorvekPropBrokenGlass.h"
#include "Support/CombatTestTypes.h"
#include "Support/MorvekFxTestSupport.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/PostProcessVolume.h"

namespace
{
// Each test gets a fresh crack object, made without a world or a viewport. Tests that need either
// one create it themselves, and most pass nullptr as the world.
class RealityCrackTest : public ::testing::Test
{
protected:
    void SetUp() override { Crack = NewObject<UMorvekRealityCrack>(); }
    void TearDown() override
    {
        // Deinitialize comes first, while the object is still valid; only then is it given up for
        // collection.
        Crack->Deinitialize();
        Crack->MarkAsGarbage();
    }
    // Reduces a crack to its point counts, so two cracks can be compared for shape in one
    // assertion before any point is indexed.
    static std::vector<size_t> Sizes(const std::vector<FMorvekCrackLine>& Lines)
    {
        std::vector<size_t> Out;
        for (const FMorvekCrackLine& L : Lines)
            Out.push_back(L.Points.size());
        return Out;
    }
    UMorvekRealityCrack* Crack = nullptr;
};

// Reads one scalar from a material. V starts at -1, a value no check here accepts, so a lookup
// that writes nothing fails the test instead of passing as 0.
float Scalar(UMaterialInstanceDynamic* M, const char* Name)
{
    float V = -1.0f;
    M->GetScalarParameterValue(Name, V);
    return V;
}
}

TEST_F(RealityCrackTest, SingleCrackIsNineSpokesOfSevenPointsAndAtMostNineRingLinksAtTheClampedPoint)
{
    // Points are measured in screen heights: x runs from 0 to Aspect and y from 0 to 1. The
    // clamped point (1, 0) therefore comes out as (Aspect, 0).
    Crack->MakeSingleCrack(nullptr, FVector2D(1.4, -0.2), 0.4f, 1.2f, false, true);
    EXPECT_EQ(Crack->CrackCount, 1);
    ASSERT_GE(Crack->Lines.size(), 9u);
    // Nine spokes plus at most nine links make 18. The number of links may vary, so the test sets
    // bounds instead of an exact count.
    ASSERT_LE(Crack->Lines.size(), 18u);
    for (size_t I = 0; I < Crack->Lines.size(); ++I)
    {
        const FMorvekCrackLine& L = Crack->Lines[I];
        // The nine spokes come first in Lines and the ring links follow, so the index alone tells
        // the two kinds apart.
        if (I < 9)
        {
            EXPECT_EQ(L.Points.size(), 7u);
            EXPECT_FLOAT_EQ(L.Points[0].X, Crack->Aspect);   // (1.4, -0.2) cracks at (1, 0)
            EXPECT_FLOAT_EQ(L.Points[0].Y, 0.0f);
            EXPECT_LE(L.Delay, 0.25f);
            EXPECT_GE(L.Width, 2.0f);
            EXPECT_LE(L.Width, 3.2f);
        }
        else
        {
            EXPECT_EQ(L.Points.size(), 2u);
            // A link's delay of 0.35 lies above the 0.25 limit of the spokes, so the ring follows
            // the spokes it joins.
            EXPECT_FLOAT_EQ(L.Delay, 0.35f);
            EXPECT_FLOAT_EQ(L.Width, 1.6f);
        }
    }
}

TEST_F(RealityCrackTest, ScreenCrackIsTenTrunksOfEightPointsEachWithABranchOfFive)
{
    Crack->MakeScreenCrack(nullptr, 0.5f, 1.6f, false, false);
    ASSERT_EQ(Crack->Lines.size(), 20u);
    // Lines are stored in pairs, a trunk at each even index and its branch right after it, hence
    // the step of two.
    for (size_t I = 0; I < 20; I += 2)
    {
        const FMorvekCrackLine& Trunk = Crack->Lines[I];
        const FMorvekCrackLine& Branch = Crack->Lines[I + 1];
        EXPECT_EQ(Trunk.Points.size(), 8u);
        EXPECT_EQ(Branch.Points.size(), 5u);
        EXPECT_EQ(Branch.Points[0], Trunk.Points[3]);   // the branch leaves the trunk's fourth point
        EXPECT_FLOAT_EQ(Branch.Width, 1.6f);
        // The branch lags its trunk by 0.3 but not beyond 0.8: a trunk at 0.2 gives 0.5, one at
        // 0.6 gives 0.8 instead of 0.9.
        EXPECT_FLOAT_EQ(Branch.Delay, std::min(Trunk.Delay + 0.3f, 0.8f));
    }
    EXPECT_EQ(Crack->Lines[0].Points[0], FVector2f(0.0f, 0.0f));                // first corner
    EXPECT_EQ(Crack->Lines[18].Points[0], FVector2f(Crack->Aspect, 0.58f));     // the right edge
}

TEST_F(RealityCrackTest, LinesFollowTheCrackNumber)
{
    Crack->MakeSingleCrack(nullptr, FVector2D(0.5, 0.5), 0.4f, 1.2f, false, false);
    // Copied by value, because the next call replaces the contents of Lines.
    const std::vector<FMorvekCrackLine> First = Crack->Lines;
    Crack->MakeSingleCrack(nullptr, FVector2D(0.5, 0.5), 0.4f, 1.2f, false, false);
    // Point 0 is the crack point and equal in both cracks, so the comparison uses a point further
    // out along the spoke.
    EXPECT_NE(First[0].Points[3], Crack->Lines[0].Points[3]);   // a new number, new lines

    // With the counter back at 0 the next crack takes number 1 again, the number First was made
    // with, and must repeat it point for point.
    Crack->CrackCount = 0;
    Crack->MakeSingleCrack(nullptr, FVector2D(0.5, 0.5), 0.4f, 1.2f, false, false);
    // The number of ring links belongs to the seeded result too. This has to stop the test on a
    // mismatch, since the loop below indexes both vectors together.
    ASSERT_EQ(Sizes(First), Sizes(Crack->Lines));
    for (size_t I = 0; I < First.size(); ++I)
        EXPECT_EQ(First[I].Points, Crack->Lines[I].Points);
}

TEST_F(RealityCrackTest, ClockClampsItsTimesAndClearsTheLinesAfterTheFade)
{
    // A grow time of 0 is raised to 0.05 s and a negative hold time to 0.
    Crack->MakeScreenCrack(nullptr, 0.0f, -1.0f, false, false);
    EXPECT_FLOAT_EQ(Crack->GrowSeconds, 0.05f);
    EXPECT_FLOAT_EQ(Crack->HoldSeconds, 0.0f);

    Crack->MakeSingleCrack(nullptr, FVector2D(0.5, 0.5), 0.4f, 1.2f, false, false);
    for (int32 I = 0; I < 190; ++I)
        Crack->TickCrack(0.01f);   // 1.9 s of 0.4 + 1.2 + 0.35
    EXPECT_FLOAT_EQ(Crack->GetGrowth(), 1.0f);
    // At 1.9 s the clock is 0.3 s past the 1.6 s of growing and holding, so 0.3 of the 0.35 s fade
    // is gone and about 0.14 remains.
    EXPECT_NEAR(Crack->GetFade(), 1.0f - 0.3f / 0.35f, 1e-3f);
    EXPECT_FALSE(Crack->Lines.empty());
    // The crack ends at 1.95 s. Seven ticks reach 1.97 s, which leaves room for the rounding of
    // the summed steps.
    for (int32 I = 0; I < 7; ++I)
        Crack->TickCrack(0.01f);
    EXPECT_TRUE(Crack->Lines.empty());
    const float Cleared = Crack->Clock;
    Crack->TickCrack(0.5f);
    EXPECT_FLOAT_EQ(Crack->Clock, Cleared);   // the clock stands still without lines
}

TEST_F(RealityCrackTest, OverlayMovesBetweenItsTwoZOrdersAndDrawsOnlyWhenAsked)
{
    // The viewport has to exist before the crack is made: the crack takes its aspect from it and
    // places its overlay there.
    FMorvekFxViewport Viewport(1280, 720);
    Crack->MakeSingleCrack(nullptr, FVector2D(0.5, 0.5), 0.4f, 1.2f, false, false);
    EXPECT_FLOAT_EQ(Crack->Aspect, 1280.0f / 720.0f);
    const std::shared_ptr<SMorvekRealityCrackOverlay> Overlay = Crack->GetOverlay();
    ASSERT_NE(Overlay, nullptr);
    FViewportWidgets& Widgets = FSlateApplication::Get().GetGameViewportWidgets();
    EXPECT_EQ(Widgets.GetZOrder(Overlay.get()), 7);

    // 0.3 s of the 0.4 s growth: some lines may still be waiting, so below only a multiple of
    // three is expected, not an exact count.
    for (int32 I = 0; I < 30; ++I)
        Crack->TickCrack(0.01f);
    EXPECT_EQ(FMorvekFxViewport::CountElements(7), 0);   // the glass alone shows by default
    Crack->bDrawLines = true;
    const int32 Drawn = FMorvekFxViewport::CountElements(7);
    EXPECT_GT(Drawn, 0);
    EXPECT_EQ(Drawn % 3, 0);   // glow, core and highlight per grown line

    // The first of the two flags picks the z-order, 7 when false and 70 when true. The existing
    // overlay is moved, not replaced by a second one.
    Crack->MakeScreenCrack(nullptr, 0.35f, 0.25f, true, false);
    EXPECT_EQ(Crack->GetOverlay(), Overlay);
    EXPECT_EQ(Widgets.GetZOrder(Overlay.get()), 70);
    EXPECT_EQ(FMorvekFxViewport::CountElements(70), 0);   // nothing grown at the crack's start
    // 35 ticks fill the 0.35 s growth exactly and the hold has only begun, so all lines are drawn:
    // 20 x 3 = 60 elements.
    for (int32 I = 0; I < 35; ++I)
        Crack->TickCrack(0.01f);
    EXPECT_EQ(FMorvekFxViewport::CountElements(70), 60);  // all twenty lines grown in
}

TEST(MorvekPropBrokenGlass, LifeCurveSpreadsHoldsAndClearsThenTheVolumeGoes)
{
    FCombatTestWorld World;
    // The spread of 3.0 is beyond the limit and is cut to 1.
    AMorvekPropBrokenGlass* Glass = AMorvekPropBrokenGlass::SpawnGlass(World.World, 1.1f, FVector2D(0.3, 0.7), 3.0f);
    ASSERT_NE(Glass, nullptr);
    EXPECT_FLOAT_EQ(Glass->MaxSpread, 1.0f);
    ASSERT_NE(Glass->Glass, nullptr);
    ASSERT_NE(Glass->Volume, nullptr);
    APostProcessVolume* Volume = Glass->Volume;
    EXPECT_TRUE(Volume->bUnbound);
    EXPECT_FLOAT_EQ(Volume->Priority, 50.0f);
    ASSERT_EQ(Volume->Settings.WeightedBlendables.size(), 1u);
    EXPECT_EQ(Volume->Settings.WeightedBlendables[0].Material, Glass->Glass->GetRenderInstance());
    const float Seed = Scalar(Glass->Glass, "Seed");
    EXPECT_GE(Seed, 1.0f);
    EXPECT_LE(Seed, 60.1f);

    struct FCase { double At; float Amount; };
    // The times are shares of the 1.1 s life: 0.088 is 8 % and half spread, 0.176 is 16 % and
    // full, 0.66 is 60 % and still full, 0.88 is 80 % and half cleared. They must stay in rising
    // order, because the world only runs forward.
    const FCase Cases[] = {{0.088, 0.5f}, {0.176, 1.0f}, {0.4, 1.0f}, {0.66, 1.0f}, {0.88, 0.5f}};
    for (const FCase& C : Cases)
    {
        World.RunUntil(C.At);
        EXPECT_NEAR(Glass->Amount, C.Amount, 0.02f) << "at " << C.At;
        EXPECT_NEAR(Scalar(Glass->Glass, "Amount"), C.Amount, 0.02f);
    }
    // Still at 0.88 s, the time of the last case, so this check has to come before the world runs
    // on.
    EXPECT_NEAR(Scalar(Glass->Glass, "Lines"), 0.5f, 0.01f);
    // Weak pointers are taken while both actors live; after the next run the raw pointers may no
    // longer be used.
    TWeakObjectPtr<AMorvekPropBrokenGlass> Weak(Glass);
    TWeakObjectPtr<APostProcessVolume> WeakVolume(Volume);
    World.RunUntil(1.11);
    EXPECT_FALSE(Weak.IsValid());
    EXPECT_FALSE(WeakVolume.IsValid());
}

TEST(MorvekPropBrokenGlass, EdgeGlassShattersOnlyTheEdgesNearTheMiddle)
{
    FCombatTestWorld World;
    AMorvekPropBrokenGlass* Glass = AMorvekPropBrokenGlass::SpawnEdgeGlass(World.World, 0.85f, 0.21f);
    ASSERT_NE(Glass, nullptr);
    EXPECT_FLOAT_EQ(Glass->EdgeOnly, 1.0f);
    EXPECT_FLOAT_EQ(Scalar(Glass->Glass, "EdgeOnly"), 1.0f);
    EXPECT_NEAR(Glass->MaxSpread, 0.5f, 1e-5f);
    // The centre may lie anywhere within 0.08 across and 0.06 down from the middle, so only its
    // bounds are checked. The 1e-6 allows for rounding.
    EXPECT_NEAR(Glass->Center.X, 0.5, 0.08 + 1e-6);
    EXPECT_NEAR(Glass->Center.Y, 0.5, 0.06 + 1e-6);
    // A life of 0 seconds is raised to 0.1, and without a world no glass is made.
    EXPECT_FLOAT_EQ(AMorvekPropBrokenGlass::SpawnGlass(World.World, 0.0f, FVector2D(0.5, 0.5), 0.0f)->Seconds, 0.1f);
    EXPECT_EQ(AMorvekPropBrokenGlass::SpawnGlass(nullptr, 1.0f, FVector2D(0.5, 0.5), 0.5f), nullptr);
}

TEST(MorvekPropBrokenGlass, ScreenCrackSpawnsAnEdgeOnlyGlassThatOutlivesTheLines)
{
    FCombatTestWorld World;
    UMorvekRealityCrack* Crack = NewObject<UMorvekRealityCrack>();
    Crack->MakeScreenCrack(World.World, 0.5f, 1.6f, false, false);
    AMorvekPropBrokenGlass* Glass = nullptr;
    for (AMorvekPropBrokenGlass* G : TActorRange<AMorvekPropBrokenGlass>(World.World))
        Glass = G;
    ASSERT_NE(Glass, nullptr);
    EXPECT_FLOAT_EQ(Glass->EdgeOnly, 1.0f);
    // The value is 0.2 / 0.42, on the same scale as the 0.21 / 0.42 = 0.5 of the edge glass test.
    EXPECT_NEAR(Glass->MaxSpread, 0.47619048f, 1e-6f);
    // Grow, hold and the 0.35 s fade of the lines add up to 2.45 s.
    EXPECT_NEAR(Glass->Seconds, 0.5f + 1.6f + 0.35f, 1e-5f);
    Crack->MarkAsGarbage();
}

TEST_F(RealityCrackTest, LinesShowInAnOffscreenFrameWhenDrawn)
{
    FMorvekFxOffscreen Offscreen;
    // A machine without a graphics context skips the test instead of failing it.
    if (!Offscreen.Ok())
        GTEST_SKIP() << "no OpenGL context available";
    Crack->bDrawLines = true;
    Crack->MakeSingleCrack(nullptr, FVector2D(0.5, 0.5), 0.4f, 1.2f, false, false);
    // 0.5 s is past the 0.4 s growth and well inside the 1.2 s hold, so the lines are complete and
    // not yet fading.
    for (int32 I = 0; I < 50; ++I)
        Crack->TickCrack(0.01f);
    auto Pale = [](const FImagePixel& P) { return P.B > 60 && P.B >= P.G; };   // violet glow, pale highlight
    const int32 Lines = FMorvekFxOffscreen::Count(Offscreen.Shoot(), Pale);
    EXPECT_GT(Lines, 100);
    // A quarter of the frame, 14400 pixels, is the upper bound, so a frame flooded with colour
    // fails as well as an empty one.
    EXPECT_LT(Lines, 320 * 180 / 4);
    Crack->bDrawLines = false;
    // Only the switch has changed since the last shot, so a count of 0 shows that the pixels
    // counted before came from the lines.
    EXPECT_EQ(FMorvekFxOffscreen::Count(Offscreen.Shoot(), Pale), 0);
}
