/*
 * Checks how the boss's attack table is read, completed and timed. The first test builds rows by
 * hand and calls the timing functions directly; the others use a fixture with a fresh data object
 * per test, feed it JSON, and read its fields or ask FindAttack. Load hands text straight to the
 * object, while Write saves a real file that a later lookup picks up. Reloading depends on order:
 * write the file, wind the last check back, then look something up.
 */
#include "Boss/MorvekAttackData.h"

#include "Core/FileHelper.h"
#include "Core/PlatformTime.h"
#include "Object/Object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace
{
// The data service on its own, reading a file of the test's (or text handed to it).
class AttackData : public testing::Test
{
protected:
    // The process id and test name in the folder name keep tests that run side by side in separate
    // processes from overwriting each other's file.
    void SetUp() override
    {
        Dir = std::filesystem::temp_directory_path() / ("MorvekAttackData_" + std::to_string(::getpid()) + "_" +
                                                        testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
        Data = NewObject<UMorvekAttackData>();
        Data->FilePath = (Dir / "attack_timing.json").string();
    }
    void TearDown() override
    {
        std::error_code Ignored;
        std::filesystem::remove_all(Dir, Ignored);
    }
    // Stamps the file Seconds ahead of now. The reload test passes 0, 5 and 10, so the stamps
    // differ even when the saves are milliseconds apart.
    void Write(const char* Text, int32 Seconds = 0)
    {
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, Data->FilePath));
        // Distinct file stamps for "the file changed".
        std::filesystem::last_write_time(Data->FilePath, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(Seconds));
    }
    bool Load(const char* Text) { return Data->LoadFromText(Text, "test"); }
    // Returns a reference into Data->Attacks, so fetch the row again after a load that replaces
    // the rows. A missing id records a failure but does not stop the test, which goes on with a
    // static default row.
    const FAttackTiming& Row(const char* Id)
    {
        for (const FAttackTiming& R : Data->Attacks)
            if (Str::EqualsIgnoreCase(R.AttackID, Id))
                return R;
        static const FAttackTiming None;
        ADD_FAILURE() << "no row " << Id;
        return None;
    }

    std::filesystem::path Dir;
    UMorvekAttackData* Data = nullptr;
};
}

TEST(AttackTimes, ActiveEndAndTotalSecondsFollowTheShapeTravelStickAndTop)
{
    struct FCase
    {
        const char* Name;
        FAttackHit Hit;
        float Expected;
    };
    FAttackHit Ring;
    Ring.Shape = "ring";
    FAttackHit Backward = Ring;
    Backward.RadiusCm = 1000.0f;
    FAttackHit Slow = Ring;
    Slow.RingSpeedCmPerSec = 0.2f;
    // Three durations compete here: the ring's growth, 9 s of active time and 1.4 s of travel. The
    // travel time has to win.
    FAttackHit Travel;
    Travel.Shape = "Ring";
    Travel.TravelCm = 500.0f;
    Travel.TravelSeconds = 1.4f;
    Travel.ActiveSeconds = 9.0f;
    FAttackHit Fan;
    Fan.ActiveSeconds = -1.0f;
    const FCase Cases[] = {{"ring grows 740 cm at 700 cm/s", Ring, 740.0f / 700.0f},
                           {"a ring starting past its end", Backward, 0.0f},
                           {"ring speed below 1 counts as 1", Slow, 740.0f},
                           {"travel time wins over shape and active time", Travel, 1.4f},
                           {"negative active time counts as 0", Fan, 0.0f}};
    for (const FCase& Case : Cases)
        EXPECT_NEAR(GetHitActiveSeconds(Case.Hit), Case.Expected, 1e-4f) << Case.Name;

    FAttackTiming Empty;
    EXPECT_FLOAT_EQ(GetAttackEndSeconds(Empty), 0.85f);
    EXPECT_FLOAT_EQ(GetAttackTotalSeconds(Empty), 0.85f + 0.7f);

    // The latest part decides the end. The hit lasts until 1.0 + 0.15 = 1.15 s and the move until
    // 1.1 + 0 = 1.1 s, so the hit wins.
    FAttackTiming Row;
    FAttackHit Stuck;
    Stuck.TimeSeconds = 1.0f;
    Stuck.StickSeconds = -3.0f;
    Row.Hits = {Stuck};
    FAttackMove Move;
    Move.TimeSeconds = 1.1f;
    Move.DurationSeconds = -1.0f;
    Row.Moves = {Move};
    EXPECT_FLOAT_EQ(GetAttackEndSeconds(Row), 1.15f);   // negative stick and duration count as 0
    Row.Top.Enabled = true;
    EXPECT_FLOAT_EQ(GetAttackEndSeconds(Row), 8.4f);    // 0 + 1.3 + 6 + 1.1
    // The total becomes 0.5 + 0.7 = 1.2 s. Top is still enabled, but its 8.4 s no longer counts
    // either.
    Row.Kind = "Hazard";
    Row.WindupSeconds = 0.5f;
    EXPECT_FLOAT_EQ(GetAttackTotalSeconds(Row), 1.2f);  // a hazard row ignores its hits and moves

    FAttackTiming Copy = Row;
    Copy.HitIndex = 3;
    Copy.Segments.push_back({"A", 0.0f, 0, 1});
    const FAttackTiming Again = Copy;
    EXPECT_EQ(Again.HitIndex, 3);
    EXPECT_EQ(Again.Segments.size(), 1u);
    EXPECT_TRUE(FAttackTiming().AttackID.empty());
}

TEST_F(AttackData, RowsAreCompletedWhenRead)
{
    ASSERT_TRUE(Load(R"({"attacks": [
        {"AttackID": "plain"},
        {"AttackID": "wide", "FacingConeDegrees": 120, "ActiveSeconds": 0.3, "Parryable": false},
        {"AttackID": "beat", "Kind": "Beat"}, {"AttackID": "ending", "Kind": "ending"},
        {"AttackID": "hits", "BaseDamageHP": 2, "GhostFraction": 0.3, "GuardMultiplier": 0.5, "OnSuccessfulParryPostureGain": 0.25,
         "Hits": [{"TimeSeconds": 1.2, "TelegraphSeconds": 2, "Shape": "Circle"},
                  {"Name": "b", "TimeSeconds": 0.5, "DamageHP": 0, "Shape": "Ring"},
                  {"Name": "c", "TimeSeconds": 0.5, "ConeDegrees": 0}]},
        {"AttackID": "telegraphs", "Hits": [{"TimeSeconds": 1.2}, {"TimeSeconds": 0.5}, {"TimeSeconds": 0.5}]}
    ]})"));
    struct FStrike
    {
        const char* Id;
        size_t Hits;
        const char* Motion;
    };
    // A row without Hits gets one made from its own fields, landing when its windup ends. The
    // kinds Beat and Ending stay without hits, and the lower-case "ending" shows that case does
    // not matter.
    for (const FStrike& Case : {FStrike{"plain", 1, "Overhead"}, FStrike{"wide", 1, "Sweep"}, FStrike{"beat", 0, ""}, FStrike{"ending", 0, ""}})
    {
        const FAttackTiming& R = Row(Case.Id);
        ASSERT_EQ(R.Hits.size(), Case.Hits) << Case.Id;
        if (Case.Hits == 0)
            continue;
        EXPECT_EQ(R.Hits[0].Name, "strike");
        EXPECT_FLOAT_EQ(R.Hits[0].TimeSeconds, R.WindupSeconds);
        EXPECT_EQ(R.Hits[0].Motion, Case.Motion) << Case.Id;
        EXPECT_EQ(R.Hits[0].Weapon, "AxeRight");
    }
    EXPECT_FLOAT_EQ(Row("wide").Hits[0].ActiveSeconds, 0.3f);
    EXPECT_FALSE(Row("wide").Hits[0].Parryable);

    // Sorted by time (equal times keep file order), named by sorted position, defaults inherited.
    const FAttackTiming& H = Row("hits");
    // File order is 1.2, 0.5, 0.5 s, so b and c come first. The unnamed hit, first in the file,
    // ends up third and becomes hit3.
    ASSERT_EQ(H.Hits.size(), 3u);
    EXPECT_EQ(H.Hits[0].Name, "b");
    EXPECT_EQ(H.Hits[1].Name, "c");
    EXPECT_EQ(H.Hits[2].Name, "hit3");
    EXPECT_FLOAT_EQ(H.Hits[0].DamageHP, 0.0f);      // 0 is kept, only negatives inherit
    EXPECT_FLOAT_EQ(H.Hits[1].DamageHP, 2.0f);
    EXPECT_FLOAT_EQ(H.Hits[1].ConeDegrees, 60.0f);   // 0 takes the row's cone
    EXPECT_FLOAT_EQ(H.Hits[2].GhostFraction, 0.3f);
    EXPECT_FLOAT_EQ(H.Hits[2].GuardMultiplier, 0.5f);
    EXPECT_FLOAT_EQ(H.Hits[2].PostureGain, 0.25f);
    EXPECT_EQ(H.Hits[0].Motion, "None");
    EXPECT_EQ(H.Hits[1].Motion, "Sweep");
    EXPECT_EQ(H.Hits[2].Motion, "Overhead");
    EXPECT_FLOAT_EQ(H.Hits[2].TelegraphSeconds, 1.2f);  // a given 2 s is cut to the impact time
    EXPECT_FLOAT_EQ(H.WindupSeconds, 0.5f);

    // These hits give no telegraph. The two at 0.5 s get 0.5 s each, reaching back to the row's
    // start although no time lies between them. The one at 1.2 s gets 0.7 s, so it begins as they
    // land.
    const FAttackTiming& T = Row("telegraphs");
    EXPECT_NEAR(T.Hits[0].TelegraphSeconds, 0.5f, 1e-6f);
    EXPECT_NEAR(T.Hits[1].TelegraphSeconds, 0.5f, 1e-6f);
    EXPECT_NEAR(T.Hits[2].TelegraphSeconds, 0.7f, 1e-6f);
}

TEST_F(AttackData, SequencesExpandFromTheirPartsAndBrokenOnesAreDropped)
{
    // Three rows each break one rule: "missing" names an unknown id, "nested" names a row that is
    // itself a sequence, and "hitless" names a row without hits. The load as a whole must still
    // succeed.
    ASSERT_TRUE(Load(R"({"attacks": [
        {"AttackID": "A", "Hits": [{"TimeSeconds": 0.3, "Weapon": "AxeRight", "WindupCue": "Morvek.A.Windup"},
                                   {"TimeSeconds": 0.6, "ActiveSeconds": 0.15}],
         "Cues": [{"TimeSeconds": 0.1, "Cue": "Morvek.A.Go"}]},
        {"AttackID": "B", "Hits": [{"TimeSeconds": 0.4}]},
        {"AttackID": "B", "Hits": [{"TimeSeconds": 3.0}]},
        {"AttackID": "AB", "Sequence": ["A", "b"], "SequenceWeapon": "Fork", "SequenceCuePrefix": "Morvek.AB"},
        {"AttackID": "missing", "Sequence": ["A", "nope"]},
        {"AttackID": "nested", "Sequence": ["AB"]},
        {"AttackID": "hitless", "Sequence": ["E"]},
        {"AttackID": "E", "Kind": "Ending"}
    ]})"));
    const FAttackTiming& AB = Row("AB");
    ASSERT_EQ(AB.Hits.size(), 3u);
    EXPECT_NEAR(AB.Hits[0].TimeSeconds, 0.3f, 1e-5f);
    EXPECT_NEAR(AB.Hits[1].TimeSeconds, 0.6f, 1e-5f);
    // A's last hit ends at 0.6 + 0.15 = 0.75 s, and B's segment starts 0.6 s later, at 1.35 s. The
    // second "B" would have put this hit at 1.35 + 3.0 = 4.35 s.
    EXPECT_NEAR(AB.Hits[2].TimeSeconds, 1.75f, 1e-5f);   // 0.75 + 0.6 + 0.4, the first "B"
    ASSERT_EQ(AB.Segments.size(), 2u);
    EXPECT_EQ(AB.Segments[1].AttackID, "b");
    EXPECT_NEAR(AB.Segments[1].StartSeconds, 1.35f, 1e-5f);
    EXPECT_EQ(AB.Segments[1].FirstHit, 2);
    EXPECT_EQ(AB.Segments[1].HitCount, 1);
    EXPECT_FLOAT_EQ(AB.WindupSeconds, 0.3f);
    EXPECT_EQ(AB.Hits[0].Weapon, "Fork");
    EXPECT_TRUE(AB.Hits[1].Weapon.empty());              // only hits that name a weapon take it
    // SequenceCuePrefix takes the place of the leading "Morvek" and the rest of the cue name is
    // kept.
    EXPECT_EQ(AB.Hits[0].WindupCue, "Morvek.AB.A.Windup");
    ASSERT_EQ(AB.Cues.size(), 1u);
    EXPECT_EQ(AB.Cues[0].Cue, "Morvek.AB.A.Go");

    // The rows are searched directly, because Row would record a failure for an id that is rightly
    // absent.
    for (const char* Dropped : {"missing", "nested", "hitless"})
        for (const FAttackTiming& R : Data->Attacks)
            EXPECT_NE(R.AttackID, Dropped);
    FAttackTiming Found;
    ASSERT_TRUE(Data->FindAttack("b", Found));
    EXPECT_NEAR(Found.Hits[0].TimeSeconds, 0.4f, 1e-6f);   // the first of two rows with one id
}

TEST_F(AttackData, MapsPhasesPosesAndFightSettingsAreRead)
{
    ASSERT_TRUE(Load(R"({
        "attacks": [{"AttackID": "x"}],
        "phases": [{"Name": "low", "MinHealthPercent": 0.4}, {"Name": "top", "MinHealthPercent": 1.0},
                   {"MinHealthPercent": 0.5}, {"Name": "mid", "MinHealthPercent": 0.7}, {"Name": "bad", "Attacks": 3}],
        "cues": {"Hop": "", "Land": "Morvek.Thud", "Dash": 3},
        "audio": {"_note": "x", "Morvek.Thud": "boss_axe_slam", "Morvek.None": ""},
        "fight": {"BossMaxHP": 20, "FalseVictoryAttackID": "B24"},
        "umbrella": {"Open": {"Open": 1}, "Shut": {"Open": 0, "Untouchable": true}, "Broken": 4, "Typo": {"Open": "wide"}}
    })"));
    // Five phases go in and three stay: the nameless one and the one whose Attacks is a number are
    // dropped. The rest are sorted by MinHealthPercent, highest first: 1.0, 0.7, 0.4.
    ASSERT_EQ(Data->Phases.size(), 3u);
    EXPECT_EQ(Data->Phases[0].Name, "top");
    EXPECT_EQ(Data->Phases[1].Name, "mid");
    EXPECT_EQ(Data->Phases[2].Name, "low");
    // Cue names match in either case. The count comes before the square brackets below, because
    // those would insert a missing key and hide its absence.
    EXPECT_EQ(Data->GlobalCues.count("hop"), 1u);
    EXPECT_TRUE(Data->GlobalCues["Hop"].empty());
    EXPECT_EQ(Data->GlobalCues.count("Dash"), 0u);
    EXPECT_EQ(Data->CueAudio.size(), 1u);
    EXPECT_EQ(Data->CueAudio["morvek.thud"], "boss_axe_slam");
    EXPECT_FLOAT_EQ(Data->Fight.BossMaxHP, 20.0f);
    EXPECT_EQ(Data->Fight.Scene, "Boss");           // the defaults stay where the file is silent
    EXPECT_FLOAT_EQ(Data->Fight.FalseVictoryBeatSeconds, 5.0f);
    FUmbrellaPose Pose;
    EXPECT_TRUE(Data->FindUmbrellaPose("shut", Pose));
    EXPECT_TRUE(Pose.Untouchable);
    EXPECT_FALSE(Data->FindUmbrellaPose("Broken", Pose));
    EXPECT_FALSE(Data->FindUmbrellaPose("Typo", Pose));
    EXPECT_FALSE(Data->FindUmbrellaPose("", Pose));
}

TEST_F(AttackData, BadFilesKeepThePreviousDataAndBadRowsAreDroppedAlone)
{
    // One good row stands among three bad ones: a windup given as text, a bare number and a row
    // without an id.
    ASSERT_TRUE(Load(R"({"attacks": [{"AttackID": "good"}, {"AttackID": "typed", "WindupSeconds": "soon"}, 4, {"Weight": 2}]})"));
    ASSERT_EQ(Data->Attacks.size(), 1u);
    EXPECT_EQ(Data->LoadCount, 1);

    const char* const Broken[] = {"", "{\"attacks\": [{\"AttackID\": \"cut", "[1, 2]", "{\"phases\": []}",
                                  "{\"attacks\": [{\"Weight\": 1}, 7]}", "{\"attacks\": {\"AttackID\": \"x\"}}"};
    for (const char* Text : Broken)
    {
        EXPECT_FALSE(Load(Text)) << Text;
        ASSERT_EQ(Data->Attacks.size(), 1u) << Text;
        EXPECT_EQ(Data->Attacks[0].AttackID, "good");
    }
    // LoadCount goes up only when a load succeeds, so the failures above leave it at 1.
    EXPECT_EQ(Data->LoadCount, 1);
}

TEST_F(AttackData, TheFileIsReadAgainWhenItChangesAtMostOnceASecond)
{
    Write(R"({"attacks": [{"AttackID": "first"}]})", 0);
    FAttackTiming Found;
    EXPECT_TRUE(Data->FindAttack("first", Found));
    EXPECT_EQ(Data->LoadCount, 1);

    Write(R"({"attacks": [{"AttackID": "second"}]})", 5);
    EXPECT_TRUE(Data->FindAttack("first", Found));   // within the second: the old data
    // Winding the last check back 1.5 s stands in for waiting, so the next lookup examines the
    // file again.
    Data->LastCheckSeconds = FPlatformTime::Seconds() - 1.5;
    EXPECT_TRUE(Data->FindAttack("second", Found));
    EXPECT_FALSE(Data->FindAttack("first", Found));
    EXPECT_EQ(Data->LoadCount, 2);

    // A truncated save keeps the data, and is not read again until it changes.
    Write(R"({"attacks": [{"AttackID": "thi)", 10);
    Data->LastCheckSeconds = FPlatformTime::Seconds() - 1.5;
    EXPECT_TRUE(Data->FindAttack("second", Found));
    // Taken after the failed read, so it already belongs to the broken file. The next check finds
    // the same stamp and has no reason to read again.
    const FDateTime Stamp = Data->FileTimeStamp;
    Data->LastCheckSeconds = FPlatformTime::Seconds() - 1.5;
    Data->EnsureLoaded();
    EXPECT_EQ(Data->FileTimeStamp, Stamp);
    EXPECT_EQ(Data->LoadCount, 2);

    // A missing file as well.
    std::filesystem::remove(Data->FilePath);
    Data->LastCheckSeconds = FPlatformTime::Seconds() - 1.5;
    EXPECT_TRUE(Data->FindAttack("second", Found));
}
