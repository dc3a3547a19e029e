/*
 * Checks the arena hazard self-test's own bookkeeping without playing any of its cases: the list
 * it builds, the name filter, which defence outcomes it counts, the form of its report lines, and
 * how much of a view a set of spheres fills. The fixture spawns the test actor in an arena world
 * and builds the cases itself, so each test starts from the full list. The view-fill tests call a
 * static function and need no world.
 */
#include "SelfTests/MorvekArenaHazardTest.h"

#include "Framework/Components/MinimalViewInfo.h"
#include "Player/AttackTiming.h"
#include "Support/ArenaTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class ArenaTestCases : public FArenaTestWorld
{
protected:
    void SetUp() override
    {
        FArenaTestWorld::SetUp();
        Test = World->SpawnActor<AMorvekArenaHazardTest>(FVector::ZeroVector, FRotator());
        ASSERT_NE(Test, nullptr);
        Test->BuildCases();
    }

    [[nodiscard]] std::vector<FString> KeptNames(const FString& Only) const
    {
        // FilterCases changes the list it is given, so it works on a copy and Test->Cases stays
        // whole for comparing counts and order.
        std::vector<FMorvekArenaTestCase> Cases = Test->Cases;
        AMorvekArenaHazardTest::FilterCases(Cases, Only);
        std::vector<FString> Names;
        for (const FMorvekArenaTestCase& Case : Cases)
            Names.push_back(Case.Name);
        return Names;
    }

    AMorvekArenaHazardTest* Test = nullptr;
};

FAttackTiming Row(const char* Id)
{
    FAttackTiming Attack;
    Attack.AttackID = Id;
    return Attack;
}
}

TEST_F(ArenaTestCases, FortyTwoCasesInTheirOrderWithTheirLimits)
{
    ASSERT_EQ(Test->Cases.size(), 42u);
    EXPECT_EQ(Test->Cases.front().Name, "Arms come out at two thirds of her health");
    EXPECT_EQ(Test->Cases[4].Name, "ClawSlam 2D stand still, then climb the claws");
    EXPECT_EQ(Test->Cases.back().Name, "First person her claw slam never fills the view");
    EXPECT_FLOAT_EQ(Test->Cases[4].LimitSeconds, 60.0f);
    EXPECT_FLOAT_EQ(Test->Cases[39].LimitSeconds, 15.0f);
    EXPECT_FLOAT_EQ(Test->Cases[37].LimitSeconds, 80.0f);
    // A case without both functions could not be played, so neither may be empty.
    for (const FMorvekArenaTestCase& Case : Test->Cases)
        EXPECT_TRUE(Case.Setup && Case.Run) << Case.Name;
}

TEST_F(ArenaTestCases, FilterPiecesMatchAnywhereCaseBlindAndTrimmed)
{
    const std::vector<FString> Wave3D = KeptNames("wave 3d");
    ASSERT_EQ(Wave3D.size(), 4u);
    EXPECT_EQ(Wave3D.back(), "Wave 3D going round it");

    // Two pieces keep every case naming either word, in the list's order.
    const std::vector<FString> Either = KeptNames("ClawSlam;Smash");
    // Counted straight from the names, a case with both words counting once, so the filter is
    // checked against something other than itself.
    size_t Expected = 0;
    for (const FMorvekArenaTestCase& Case : Test->Cases)
        Expected += (Str::ToLower(Case.Name).find("clawslam") != FString::npos || Str::ToLower(Case.Name).find("smash") != FString::npos) ? 1 : 0;
    EXPECT_EQ(Either.size(), Expected);
    EXPECT_EQ(Either.size(), 12u);   // "smashed" counts too
    // Orders the kept names by their place in the full list, which shows that filtering does not
    // reorder them.
    EXPECT_TRUE(std::is_sorted(Either.begin(), Either.end(), [this](const FString& A, const FString& B) {
        auto Index = [this](const FString& N) {
            return std::find_if(Test->Cases.begin(), Test->Cases.end(), [&N](const FMorvekArenaTestCase& C) { return C.Name == N; }) - Test->Cases.begin();
        };
        return Index(A) < Index(B);
    }));

    // The blanks around the piece are trimmed and the empty piece after the semicolon is ignored;
    // if it matched, all 42 cases would be kept.
    EXPECT_EQ(KeptNames("  smash 2d ;").size(), 2u);
    EXPECT_TRUE(KeptNames("no such case").empty());
    // A filter made of empty pieces alone keeps nothing.
    EXPECT_TRUE(KeptNames(" ; ;").empty());
}

TEST_F(ArenaTestCases, OnlyTheHazardsBlowsCount)
{
    // This ID names a claw slam too, but without the arena_ prefix it is not counted; the prefix
    // matches in either case.
    Test->OnDefenseResolved(EDefenseOutcome::Hit, Row("B28_claw_slam"));
    EXPECT_TRUE(Test->Outcomes.empty());
    Test->OnDefenseResolved(EDefenseOutcome::Evaded, Row("ARENA_wave"));
    Test->OnDefenseResolved(EDefenseOutcome::Hit, Row("arena_claw_slam"));
    ASSERT_EQ(Test->Outcomes.size(), 2u);
    EXPECT_EQ(Test->Outcomes[0], EDefenseOutcome::Evaded);
    EXPECT_EQ(Test->Outcomes[1], EDefenseOutcome::Hit);
}

TEST_F(ArenaTestCases, LineFormAndSetupCase)
{
    EXPECT_EQ(AMorvekArenaHazardTest::FormatLine(true, "Wave 2D on the floor", "damage is as the file says", "1.00"),
              "PASS: [Wave 2D on the floor] damage is as the file says -- 1.00");
    // An empty detail drops the " -- " as well.
    EXPECT_EQ(AMorvekArenaHazardTest::FormatLine(false, "setup", "the hazard subsystem is bound", ""), "FAIL: [setup] the hazard subsystem is bound");
    // No case is running at this point, so the line is filed under "setup".
    Test->ReportCheck(false, "there are eight claw arms", "7");
    ASSERT_EQ(Test->Lines.size(), 1u);
    EXPECT_EQ(Test->Lines[0], "FAIL: [setup] there are eight claw arms -- 7");
    EXPECT_EQ(Test->Failed, 1);
    EXPECT_EQ(Test->Passed, 0);
}

TEST(ArenaTestViewFill, CameraInsideAnArmIsFullyCovered)
{
    FMinimalViewInfo View;
    View.Location = FVector(0.0, 0.0, 100.0);
    View.FOV = 90.0f;
    // The camera is 30 units from the centre of a sphere of radius 80, so it is inside and the
    // whole view counts as covered.
    EXPECT_FLOAT_EQ(AMorvekArenaHazardTest::ViewFillOfSpheres(View, 1280, 720, {{FVector(30.0, 0.0, 100.0), 80.0}}), 1.0f);
}

TEST(ArenaTestViewFill, SpheresCoverTheirProjectedDiscsOnly)
{
    FMinimalViewInfo View;
    View.FOV = 90.0f;
    EXPECT_FLOAT_EQ(AMorvekArenaHazardTest::ViewFillOfSpheres(View, 1280, 720, {}), 0.0f);
    // Behind the camera: nothing.
    EXPECT_FLOAT_EQ(AMorvekArenaHazardTest::ViewFillOfSpheres(View, 1280, 720, {{FVector(-500.0, 0.0, 0.0), 100.0}}), 0.0f);
    // A sphere ahead whose disc is 160 px in radius on a 1280 px view (cells of 20 px): pi * 8^2 cells.
    const float Fill = AMorvekArenaHazardTest::ViewFillOfSpheres(View, 1280, 720, {{FVector(1000.0, 0.0, 0.0), 250.0}});
    // At 90 degrees half the width, 640 px, spans as far sideways as ahead, so the radius is 250 /
    // 1000 * 640 = 160 px, or 8 cells. The view has 64 * 36 = 2304 cells, which makes the fill
    // about 0.087; the tolerance allows for cells cut by the rim.
    EXPECT_NEAR(Fill, 3.14159f * 64.0f / 2304.0f, 0.01f);
    // Off to the right it covers the same amount; a second sphere on top adds nothing.
    const float Right = AMorvekArenaHazardTest::ViewFillOfSpheres(View, 1280, 720, {{FVector(1000.0, 500.0, 0.0), 250.0}, {FVector(1000.0, 500.0, 0.0), 200.0}});
    EXPECT_NEAR(Right, Fill, 0.01f);
    // Without a viewport size the count uses 1280 x 720.
    EXPECT_FLOAT_EQ(AMorvekArenaHazardTest::ViewFillOfSpheres(View, 0, 0, {{FVector(1000.0, 0.0, 0.0), 250.0}}), Fill);
}
