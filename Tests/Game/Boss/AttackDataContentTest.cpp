// The shipped attack data (Content/Data/attack_timing.json) against the names the game and the
// other systems rely on: every row loads, every reference between rows, phases and poses resolves,
// every "audio" target is a cue of audio_cues.json and every line is in dialogue.json.

#include "Boss/MorvekAttackData.h"

#include "Core/Paths.h"
#include "Json/Json.h"
#include "Object/Object.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Loads the shipped attack data for each test and holds it against the names that code and other
// content rely on, so a renamed or dropped entry fails here and not in a fight. SetUp loads the
// rows and gathers their ids; the first test pins named rows and values, and the second follows
// the references to their targets. ReadIds collects the ids of another content file from one of
// its arrays. It skips entries without a string id and returns an empty set if the file or the
// array cannot be read, so callers assert that the set is not empty first.
std::set<FString, FAttackEventKeyLess> ReadIds(const char* File, const char* Array, const char* Key)
{
    FJsonValue Root;
    std::set<FString, FAttackEventKeyLess> Ids;
    if (!FJson::ParseFile(FPaths::Combine(FPaths::ProjectContentDir(), File), Root))
        return Ids;
    if (const FJsonValue* List = FJson::Find(Root, Array); List && List->is_array())
        for (const FJsonValue& Item : *List)
            if (const FJsonValue* Id = FJson::Find(Item, Key); Id && Id->is_string())
                Ids.insert(Id->get<FString>());
    return Ids;
}

class AttackDataContent : public testing::Test
{
protected:
    void SetUp() override
    {
        Data = NewObject<UMorvekAttackData>();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with data
        // that did not load.
        ASSERT_TRUE(Data->LoadAttackTiming());
        // Row hands out references into Data->Attacks, so the rows must not be loaded again while
        // a test holds one. The time of the last check is therefore set far ahead of any real
        // clock.
        Data->LastCheckSeconds = 1e12;
        for (const FAttackTiming& Row : Data->Attacks)
            Ids.insert(Row.AttackID);
    }
    bool Has(const FString& Id) const { return Ids.count(Id) > 0; }
    // An unknown id gives a default row, so the caller's comparisons fail with a message instead
    // of reading past the list. That row is static because a reference to it is returned.
    const FAttackTiming& Row(const char* Id) const
    {
        for (const FAttackTiming& R : Data->Attacks)
            if (Str::EqualsIgnoreCase(R.AttackID, Id))
                return R;
        static const FAttackTiming None;
        return None;
    }

    UMorvekAttackData* Data = nullptr;
    std::set<FString, FAttackEventKeyLess> Ids;
};
}

TEST_F(AttackDataContent, EveryNamedRowIsThere)
{
    std::vector<FString> Named = {"B01_sheltering_sweep", "B02_cradle_breaker", "B03_missing_plate", "B09_fourth_note", "B13_axe_in_the_mirror",
                                  "B16_time_held", "B17_household_supper", "B18_body_drop", "B19_axe_rush", "B20_legs_out",
                                  "B21_umbrella_vanish", "B22_boomerang_axes", "B23_float_and_slam", "B24_false_victory",
                                  "B25_umbrella_top", "B26_fork_overhead", "B28_claw_slam", "B29_wave", "B30_claw_barrage",
                                  "B31_umbrella_puck", "B32_claws_emerge", "B33_high_tide_stair", "B34_retake", "B35_skitter_chase",
                                  "B36_axe_waltz", "B37_tidal_divide", "B38_brood_carousel", "B39_half_finished_cut", "B40_pincer_shot",
                                  "B41_scallop_shrapnel", "B42_golden_shelter_burst", "B43_stay_here_bell", "B44_shelter_and_claws",
                                  "B45_tide_and_claws", "B46_stomp_walk", "B47_vanish_chain", "B48_axes_in_tide", "B49_both_waters",
                                  "B50_tide_dive", "B51_tide_soft_landing", "morvek_axe_overhead", "morvek_shell_sweep"};
    for (const FString& Id : Named)
        EXPECT_TRUE(Has(Id)) << Id;

    const FAttackTiming& Overhead = Row("morvek_axe_overhead");
    // Fatal on purpose, as the next lines read the first hit.
    ASSERT_EQ(Overhead.Hits.size(), 1u);
    EXPECT_TRUE(Overhead.Hits[0].Parryable);
    EXPECT_EQ(Overhead.Hits[0].Motion, "Overhead");

    const FBossFightSettings& Fight = Data->Fight;
    EXPECT_EQ(Fight.Scene, "Boss");
    EXPECT_EQ(Fight.FalseVictoryAttackID, "B24_false_victory");
    const FAttackTiming& Ending = Row("B24_false_victory");
    EXPECT_EQ(Ending.Kind, "Ending");
    EXPECT_TRUE(Ending.Hits.empty());
    // Gathered into a set, since only the presence of the five cues matters and not their order or
    // times.
    std::set<FString> EndingCues;
    for (const FAttackCue& Cue : Ending.Cues)
        EndingCues.insert(Cue.Cue);
    for (const char* Cue : {"Morvek.B24.FalseVictory", "Morvek.B24.Note1", "Morvek.B24.Note2", "Morvek.B24.Note3", "Morvek.B24.Note4"})
        EXPECT_EQ(EndingCues.count(Cue), 1u) << Cue;
    // Compared as a whole list, so the order counts here and an extra loop fails too.
    EXPECT_EQ(Fight.StopLoopsOnFalseVictory, (std::vector<FString>{"music_boss_p1_loop", "music_boss_p2_loop"}));

    struct FHazardRow
    {
        const char* Id;
        const char* Hazard;
        const char* Line;
    };
    for (const FHazardRow& H : {FHazardRow{"B28_claw_slam", "ClawSlam", "Boss.Claws"}, FHazardRow{"B29_wave", "Wave", "Boss.Wave"},
                                FHazardRow{"B30_claw_barrage", "ClawBarrage", "Boss.ShellWalks"}})
    {
        const FAttackTiming& R = Row(H.Id);
        EXPECT_EQ(R.Kind, "Hazard") << H.Id;
        EXPECT_EQ(R.Hazard, H.Hazard) << H.Id;
        EXPECT_EQ(R.Line, H.Line) << H.Id;
        // These three rows must name a fallback. The general check in the next test accepts an
        // empty one.
        EXPECT_TRUE(Has(R.FallbackAttackID)) << H.Id;
    }

    std::vector<float> Levels;
    bool bArena = false;
    for (const FBossPhase& Phase : Data->Phases)
    {
        Levels.push_back(Phase.MinHealthPercent);
        if (Phase.Name == "Arena")
        {
            bArena = true;
            EXPECT_EQ(Phase.EntryAttack, "B32_claws_emerge");
        }
        // The mirror attack has to exist as a row, as the list above demands, but no phase may
        // pick it from its own attacks.
        for (const FString& Id : Phase.Attacks)
            EXPECT_FALSE(Str::EqualsIgnoreCase(Id, "B13_axe_in_the_mirror")) << Phase.Name;
    }
    EXPECT_TRUE(bArena);
    // The order of the phases is part of the check: the lower health limits fall by a third each,
    // and the last phase reaches down to 0. The count is asserted first because the levels are
    // then read by index.
    ASSERT_EQ(Levels.size(), 3u);
    EXPECT_NEAR(Levels[0], 0.667f, 1e-4f);
    EXPECT_NEAR(Levels[1], 0.333f, 1e-4f);
    EXPECT_FLOAT_EQ(Levels[2], 0.0f);

    // One row with both values is enough; which one it is stays open.
    bool bMother = false;
    for (const FAttackTiming& R : Data->Attacks)
        bMother = bMother || (R.Giant == "Mother" && R.GiantWorld == "Dining");
    EXPECT_TRUE(bMother);
    FUmbrellaPose Float;
    EXPECT_TRUE(Data->FindUmbrellaPose("Float", Float));
    EXPECT_EQ(Row("B17_household_supper").Stage, "Dining");
}

TEST_F(AttackDataContent, EveryReferenceResolves)
{
    // The hazard names are fixed in this list and not read from a file, so a new kind of hazard in
    // the data has to be added here as well.
    static const std::set<FString, FAttackEventKeyLess> Hazards = {"ClawSlam", "Wave", "ClawBarrage", "ShellWalks", "TidalDivide",
                                                                    "HighTideStair", "CollapsingStair", "ClawsEmerge"};
    const auto Lines = ReadIds("Data/dialogue.json", "lines", "Id");
    const auto Cues = ReadIds("Data/audio_cues.json", "cues", "CueID");
    // Without these two checks an unreadable file would show up as a long run of unresolved names.
    ASSERT_FALSE(Lines.empty());
    ASSERT_FALSE(Cues.empty());
    for (const FAttackTiming& R : Data->Attacks)
    {
        for (const FString& Id : R.ThenAttackIDs)
            EXPECT_TRUE(Has(Id)) << R.AttackID << " follow-up " << Id;
        // The fallback is optional in general, so only a name that is given has to resolve.
        if (!R.FallbackAttackID.empty())
        {
            EXPECT_TRUE(Has(R.FallbackAttackID)) << R.AttackID;
        }
        for (const FString& Part : R.Sequence)
            EXPECT_TRUE(Has(Part)) << R.AttackID;
        // Both fields go through the same check by pointer; either may be empty, which means no
        // hazard.
        for (const FString* Hazard : {&R.Hazard, &R.HazardThen})
            if (!Hazard->empty())
            {
                EXPECT_EQ(Hazards.count(*Hazard), 1u) << R.AttackID << " " << *Hazard;
            }
        if (!R.Line.empty())
        {
            EXPECT_EQ(Lines.count(R.Line), 1u) << R.AttackID << " " << R.Line;
        }
        // FindUmbrellaPose needs somewhere to put its result, but only its answer is used.
        FUmbrellaPose Pose;
        // A key without a pose hands the umbrella back to her own hands from its time on.
        for (const FAttackPoseKey& Key : R.Umbrella)
            EXPECT_TRUE(Key.Pose.empty() || Data->FindUmbrellaPose(Key.Pose, Pose)) << R.AttackID << " " << Key.Pose;
        // A row that strings other attacks together must also have hits of its own; a row without
        // a sequence passes.
        EXPECT_TRUE(R.Sequence.empty() || !R.Hits.empty()) << R.AttackID;
    }
    for (const FBossPhase& Phase : Data->Phases)
    {
        for (const FString& Id : Phase.Attacks)
            EXPECT_TRUE(Has(Id)) << Phase.Name << " " << Id;
        if (!Phase.EntryAttack.empty())
        {
            EXPECT_TRUE(Has(Phase.EntryAttack)) << Phase.Name;
        }
    }
    for (const FString& Id : Data->Fight.GuaranteedAttacks)
        EXPECT_TRUE(Has(Id)) << Id;
    // The key is the name an attack uses and the value the cue it plays; only the value has to be
    // in the audio table.
    for (const auto& [Cue, Audio] : Data->CueAudio)
        EXPECT_EQ(Cues.count(Audio), 1u) << Cue << " -> " << Audio;
    // These three must map to a cue of exactly their own name. The loop above would accept any cue
    // that exists.
    for (const char* Float : {"Morvek.B23.Jump", "Morvek.B23.Open", "Morvek.Tide.Float"})
        EXPECT_EQ(Data->CueAudio[Float], Float);
    // Asked for by name, so that a lost line shows even when no attack row points to it.
    for (const char* Line : {"Boss.Claws", "Boss.ShellWalks", "Boss.Stair", "Boss.Boomerang", "Boss.FloatSlam", "Boss.LegsOut", "Boss.Hurt",
                             "Boss.Low", "Boss.Parried", "Boss.PlayerLow", "Boss.Fall", "Boss.FalseVictory"})
        EXPECT_EQ(Lines.count(Line), 1u) << Line;
}
