// The boss 2D self-test's judging: which sheet animates a row, which hits are blows, when a picked
// frame draws, which part of a sequence a blow is picked from, the fight-view verdict, the shot
// list and the names its pictures get, and which mode the switches choose.

#include "SelfTests/MorvekBoss2DTestActor.h"
#include "SelfTests/MorvekBoss2DTestSubsystem.h"
#include "SelfTests/MorvekSelfTestRun.h"

#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBossSprite.h"
#include "Boss/MorvekBossSpriteData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Loads the sprite texts into the process-wide cache; the next reader loads the real files again.
struct FSpriteFixture
{
    FSpriteFixture(const char* Data, const char* Frames) { EXPECT_TRUE(LoadBossSpriteDataFromText(Data, Frames)); }
    ~FSpriteFixture() { GetBossSpriteCache().bLoadTried = false; }
};

// The middle cell of swing names page -1, a cell without a picture, so the sheet has a gap among
// drawn cells.
const char* const Frames = R"({"Pages": ["/Game/Fixture/Page"], "Animations": [
    {"Name": "idle", "Frames": 2, "Cells": [{"Page": 0, "W": 4, "H": 4}, {"Page": 0, "W": 4, "H": 4}]},
    {"Name": "swing", "Frames": 3, "Cells": [{"Page": 0, "W": 4, "H": 4}, {"Page": -1}, {"Page": 0, "W": 4, "H": 4}]}]})";

FAttackHit Hit(float Time, const char* Shape, const char* Weapon, bool bFeint = false)
{
    FAttackHit H;
    H.TimeSeconds = Time;
    H.Shape = Shape;
    H.Weapon = Weapon;
    H.Feint = bFeint;
    return H;
}

FAttackTiming Row(const char* ID, float Windup, float Recovery, std::vector<FAttackHit> Hits, const char* Kind = "")
{
    FAttackTiming R;
    R.AttackID = ID;
    R.WindupSeconds = Windup;
    R.RecoverySeconds = Recovery;
    R.Kind = Kind;
    R.Hits = std::move(Hits);
    return R;
}
}

TEST(Boss2DTest, SheetNamesFollowTheSpriteEntries)
{
    // The fixture has to outlive the lookups, since its destructor marks the cache as not loaded.
    // With steps and no Source the name is "own"; B02_cloud answers with its Source text and is
    // found although the case of the ID differs.
    FSpriteFixture Fixture(R"({"Attacks": {
        "B01_own": {"Steps": [{"Anim": "swing"}]},
        "B02_cloud": {"Source": "cloud3d", "Steps": [{"Anim": "swing"}]},
        "B03_empty": {"Source": "cloud", "Steps": []}}})",
                           Frames);
    EXPECT_EQ(AMorvekBoss2DTestActor::SheetNameFor("B01_own"), "own");
    EXPECT_EQ(AMorvekBoss2DTestActor::SheetNameFor("b02_CLOUD"), "cloud3d");
    EXPECT_EQ(AMorvekBoss2DTestActor::SheetNameFor("B03_empty"), "fallback");   // no steps: as absent
    EXPECT_EQ(AMorvekBoss2DTestActor::SheetNameFor("B99_unknown"), "fallback");
}

TEST(Boss2DTest, BlowsAreWeaponRingOrFanHitsThatAreNoFeint)
{
    struct FCase
    {
        FAttackHit H;
        bool bBlow;
    };
    // A circle needs a weapon to count, while a ring or fan counts without one. The lower-case
    // "ring" shows that the shape is compared without regard to case, and a feint is refused even
    // with fan and weapon.
    const FCase Cases[] = {
        {Hit(1.0f, "Circle", "AxeRight"), true}, {Hit(1.0f, "ring", ""), true},  {Hit(1.0f, "Fan", ""), true},
        {Hit(1.0f, "Circle", ""), false},        {Hit(1.0f, "Fan", "AxeLeft", true), false},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(AMorvekBoss2DTestActor::IsBlow(C.H), C.bBlow) << C.H.Shape << " " << C.H.Weapon << " " << C.H.Feint;
}

TEST(Boss2DTest, APickDrawsOnlyACellWithAPageUnlessNoCellHasOne)
{
    FMorvekBossSpriteAnim Paged;
    Paged.Cells.resize(3);
    Paged.Cells[0].Page = 0;
    Paged.Cells[1].Page = -1;
    Paged.Cells[2].Page = 1;
    // Its cells keep the default Page, which has to mean no page for the last case below to hold.
    FMorvekBossSpriteAnim Unpaged;
    Unpaged.Cells.resize(2);
    struct FCase
    {
        const FMorvekBossSpriteAnim* Anim;
        int32 Frame;
        bool bPicked;
        bool bDrawn;
    };
    // Cell 1 has no page in either animation, yet the answers differ: in Paged other cells have
    // one, so it is a gap, while Unpaged has none at all and the pick counts. Frames 3 and -1 lie
    // just outside the three cells.
    const FCase Cases[] = {
        {&Paged, 0, true, true},   {&Paged, 2, true, true},    {&Paged, 1, true, false},   // a gap among pages
        {&Paged, 3, true, false},  {&Paged, -1, true, false},  {&Paged, 0, false, false},  // outside, or no pick
        {nullptr, 0, true, false}, {&Unpaged, 1, true, true},                             // props draw it
    };
    for (const FCase& C : Cases)
    {
        FMorvekBossSpriteChoice Choice;
        Choice.Anim = C.Anim;
        Choice.Frame = C.Frame;
        EXPECT_EQ(AMorvekBoss2DTestActor::IsDrawnPick(C.bPicked, Choice), C.bDrawn) << C.Frame << " " << C.bPicked;
    }
}

TEST(Boss2DTest, ABlowInASequenceIsPickedFromTheLastPartThatStartedAndExists)
{
    const std::vector<FAttackTiming> Rows = {Row("P1", 0.5f, 0.3f, {Hit(0.5f, "Fan", "")}), Row("P2", 0.4f, 0.2f, {Hit(0.4f, "Fan", "")})};
    FAttackTiming Seq = Row("SEQ", 0.5f, 0.5f, {});
    // Each segment names a row and the second at which it starts, and the picked time is the
    // blow's time less that start: 1.9 - 1.5 = 0.4. At 3.2 s GONE has started but is not in Rows,
    // so P2 gives 3.2 - 1.5 = 1.7, unclamped though its own hit is at 0.4.
    Seq.Segments = {{"P1", 0.0f, 0, 1}, {"P2", 1.5f, 1, 1}, {"GONE", 3.0f, 2, 1}};
    struct FCase
    {
        float Hit;
        const char* WantID;
        float WantTime;
    };
    const FCase Cases[] = {
        {0.5f, "P1", 0.5f},   // before the second part
        {1.9f, "P2", 0.4f},   // inside the second
        {3.2f, "P2", 1.7f},   // the third is in no table: the one before it
    };
    for (const FCase& C : Cases)
    {
        FAttackTiming Out;
        // Starting at -1 makes a call that leaves these unset fail the checks below.
        float Seconds = -1.0f, Total = -1.0f;
        AMorvekBoss2DTestActor::ResolveBlowRow(Seq, C.Hit, Rows, Out, Seconds, Total);
        EXPECT_EQ(Out.AttackID, C.WantID) << C.Hit;
        EXPECT_NEAR(Seconds, C.WantTime, 1e-5f) << C.Hit;
        EXPECT_NEAR(Total, GetAttackTotalSeconds(Out), 1e-5f) << C.Hit;
    }
    // A row without segments comes back as itself with the time unchanged; it need not be in Rows,
    // and PLAIN is not.
    FAttackTiming Plain = Row("PLAIN", 0.6f, 0.4f, {Hit(0.6f, "Fan", "")});
    FAttackTiming Out;
    float Seconds = 0.0f, Total = 0.0f;
    AMorvekBoss2DTestActor::ResolveBlowRow(Plain, 0.6f, Rows, Out, Seconds, Total);
    EXPECT_EQ(Out.AttackID, "PLAIN");
    EXPECT_FLOAT_EQ(Seconds, 0.6f);
}

TEST(Boss2DTest, TheFeetMayNotMoveNorReachTheBottomEdge)
{
    struct FCase
    {
        float Far;
        float Near;
        bool bHolds;
    };
    // The refusals keep the rules apart. 0.80 to 0.835 drifts 0.035; 0.92 to 0.93 drifts only
    // 0.01, so the bottom limit alone refuses it; 0.0 to 0.01 is a small drift far from the edge,
    // so the missing far share is the reason.
    const FCase Cases[] = {
        {0.80f, 0.81f, true}, {0.80f, 0.835f, false},   // moved more than 0.03
        {0.92f, 0.93f, false},                          // at the bottom edge's limit
        {0.0f, 0.01f, false}, {-1.0f, -1.0f, false},    // no far measure
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(AMorvekBoss2DTestActor::FeetShareHolds(C.Far, C.Near), C.bHolds) << C.Far << " " << C.Near;
}

TEST(Boss2DTest, TheShotListHoldsPosesThenAttackPosesThenNewAnimations)
{
    const auto NoPick = [](const FAttackTiming&, float, float, FString&, int32&) { return false; };
    // An animation gets entries for frame 0 and for the frame at half its count, so 8 frames give
    // 0 and 4. For B12_one half of 1 is 0 again, and the repeat is dropped. The names B4_x, B40/x
    // and idle get no entry.
    const std::vector<std::pair<FString, int32>> Anims = {{"B40_x", 8}, {"B4_x", 8}, {"B40/x", 8}, {"B12_one", 1}, {"idle", 4}};
    const std::vector<FMorvekBoss2DShot> NoTable = AMorvekBoss2DTestActor::MakeShotList(nullptr, NoPick, Anims);
    // The 22 fixed poses fill indices 0 to 21 with or without an attack table, so the variable
    // part starts at 22.
    ASSERT_EQ(NoTable.size(), 22u + 3u);
    EXPECT_EQ(NoTable[0].Label, "base_idle");
    EXPECT_EQ(NoTable[21].Label, "cloud_one_axe_back");
    EXPECT_EQ(NoTable[22].Label, "new_B40_x_0");
    EXPECT_TRUE(NoTable[22].bLegs);
    EXPECT_EQ(NoTable[23].Label, "new_B40_x_4");
    EXPECT_EQ(NoTable[23].Frame, 4);
    EXPECT_TRUE(NoTable[23].bLegs);
    EXPECT_EQ(NoTable[24].Label, "new_B12_one_0");   // one frame: one entry
    EXPECT_FALSE(NoTable[24].bLegs);

    // A row with a blow is shown at its strike, one without at half its length; no pick, no entry.
    std::vector<FAttackTiming> Rows = {Row("B07_blow", 0.8f, 0.5f, {Hit(0.2f, "Circle", ""), Hit(0.8f, "Fan", "")}),
                                       Row("B08_still", 1.0f, 1.0f, {Hit(1.0f, "Circle", "")}, "Hazard"),
                                       Row("B09_none", 1.0f, 1.0f, {})};
    Rows[0].RequiresLegs = true;
    std::vector<float> Times;
    // The time is noted before the pick is refused, so Times also counts B09_none, which gets no
    // entry.
    const auto Pick = [&Times](const FAttackTiming& R, float Time, float, FString& Anim, int32& Frame) {
        Times.push_back(Time);
        Anim = "a/b";
        Frame = 3;
        return R.AttackID != "B09_none";
    };
    const std::vector<FMorvekBoss2DShot> List = AMorvekBoss2DTestActor::MakeShotList(&Rows, Pick, {});
    ASSERT_EQ(List.size(), 24u);
    // The label turns the slash of the picked name into a dash and ends with the frame number,
    // while Anim keeps the name as picked.
    EXPECT_EQ(List[22].Label, "atk_B07_blow_strike_a-b3");
    EXPECT_EQ(List[22].Anim, "a/b");
    EXPECT_TRUE(List[22].bLegs);
    EXPECT_EQ(List[23].Label, "atk_B08_still_mid_a-b3");
    ASSERT_EQ(Times.size(), 3u);
    // The circle at 0.2 s has no weapon and is no blow, so the strike is the fan at 0.8 s, asked
    // for one millisecond late.
    EXPECT_NEAR(Times[0], 0.801f, 1e-5f);
    EXPECT_NEAR(Times[1], 1.0f, 1e-5f);   // (wind-up + recovery) / 2 for a hazard row
}

TEST(Boss2DTest, PictureNamesKeepToSafeCharacters)
{
    struct FCase
    {
        const char* In;
        const char* Out;
    };
    // A slash becomes a dash, a pair of dots one underscore, and a blank, colon or backslash an
    // underscore each, while a single dot stays. So "../../etc" becomes "_-_-etc", which holds no
    // path step any more.
    const FCase Cases[] = {
        {"B22_boomerang_axes", "B22_boomerang_axes"}, {"spin/tip", "spin-tip"}, {"../../etc", "_-_-etc"},
        {"a b:c\\d", "a_b_c_d"},                      {"x.png", "x.png"},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(AMorvekBoss2DTestActor::SafeNamePart(C.In), C.Out) << C.In;
}

TEST(Boss2DTest, TheTestWinsOverTheShotsWhenBothAreGiven)
{
    EXPECT_TRUE(UMorvekBoss2DTestSubsystem::IsShotsOnly("?Scene=Boss -MorvekBoss2DShots"));
    EXPECT_FALSE(UMorvekBoss2DTestSubsystem::IsShotsOnly("?Scene=Boss -MorvekBoss2DShots -MorvekBoss2DTest"));
    EXPECT_FALSE(UMorvekBoss2DTestSubsystem::IsShotsOnly("?Scene=Boss -MorvekBoss2DTest"));
    // The family found for both switches supplies the result file and the line forms; an empty
    // detail adds nothing after the name.
    const FMorvekSelfTestFamily* Family = FMorvekSelfTestRun::FindFamily("?Scene=Boss -MorvekBoss2DShots -MorvekBoss2DTest");
    ASSERT_NE(Family, nullptr);
    EXPECT_EQ(Family->ResultFile, "Boss2DTest/results.txt");
    EXPECT_EQ(Family->Form.FormatLine(false, "run: finished in time", ""), "FAIL  run: finished in time");
    EXPECT_EQ(Family->Form.FormatSummary(3, 1), "RESULT 3 passed, 1 failed");
}
