// The audio self-test's judging: which file a "Fixed" cue names, the list of missing names, and
// its cases run against a small cue table of real test sounds on the engine's silent device (a
// case must fail when the rule it states is broken, also after the runs of picks have filled every
// voice of the device in the same frame).

#include "SelfTests/MorvekAudioTest.h"
#include "SelfTests/MorvekSelfTestRun.h"

#include "Support/MorvekAudioTestFixture.h"

#include "Core/FileHelper.h"
#include "Core/PlatformMisc.h"

#include <algorithm>

namespace
{
class AudioTestCases : public FMorvekAudioTest
{
protected:
    // Runs the cases without a scene over Table and returns their lines.
    std::vector<FString> RunCasesWith(const FString& Table)
    {
        StartWith(Table);
        UMorvekAudioTest* Test = NewObject<UMorvekAudioTest>(World());
        Test->RunCases();
        std::vector<FString> Lines = Test->GetReport().Lines;
        Test->MarkAsGarbage();
        return Lines;
    }

    // The one line whose sentence is Sentence (after "PASS: " or "FAIL: "), or "" when none.
    static FString LineOf(const std::vector<FString>& Lines, const FString& Sentence)
    {
        for (const FString& Line : Lines)
            if (Line.size() > 6 && Line.compare(6, Sentence.size(), Sentence) == 0)
                return Line;
        return FString();
    }

    // Cues with files of their own; the sword's three are played 60 times each by the cases, more
    // than the device has voices.
    FString TableWithDreamShiftGap(float MinGapSeconds)
    {
        for (const char* Name : {"SFX/a", "SFX/b", "SFX/c", "SFX/d", "SFX/shift"})
            WriteSound(Name, 2.0);
        const FString Four = "[\"" + Package("SFX/a") + "\", \"" + Package("SFX/b") + "\", \"" + Package("SFX/c") + "\", \"" +
                             Package("SFX/d") + "\"]";
        FString Table = "{\"cues\": [";
        for (const char* Cue : {"player_sword_swing", "player_sword_hit_shell", "player_sword_hit_flesh"})
            Table += Printf("{\"CueID\": \"%s\", \"Files\": %s},", Cue, Four.c_str());
        Table += Printf("{\"CueID\": \"player_parry_perfect\", \"Files\": %s, \"PickMode\": \"Sequence\"},", Four.c_str());
        Table += Printf("{\"CueID\": \"reality_dream_shift\", \"Files\": [\"%s\"], \"MinGapSeconds\": %.2f}]}",
                        Package("SFX/shift").c_str(), MinGapSeconds);
        return Table;
    }
};
}

TEST_F(AudioTestCases, FixedIndexNamesTheFileOfAFixedCueOnly)
{
    StartWith(R"({"cues": [
        {"CueID": "fixed_first", "Files": ["/a", "/b", "/c"], "PickMode": "Fixed", "PickIndex": 0},
        {"CueID": "fixed_lower_case", "Files": ["/a", "/b", "/c"], "PickMode": "fixed", "PickIndex": 2},
        {"CueID": "fixed_past_the_end", "Files": ["/a", "/b", "/c"], "PickMode": "Fixed", "PickIndex": 7},
        {"CueID": "fixed_below_zero", "Files": ["/a", "/b"], "PickMode": "Fixed", "PickIndex": -3},
        {"CueID": "fixed_without_files", "Files": [], "PickMode": "Fixed", "PickIndex": 0},
        {"CueID": "sequence", "Files": ["/a", "/b", "/c"], "PickMode": "Sequence", "PickIndex": 1},
        {"CueID": "random", "Files": ["/a", "/b"], "PickIndex": 1}]})");
    const struct
    {
        const char* Cue;
        int32 Index;
    } Cases[] = {
        {"fixed_first", 0},          {"FIXED_FIRST", 0},     {"fixed_lower_case", 2}, {"fixed_past_the_end", 2},
        {"fixed_below_zero", 0},     {"fixed_without_files", -1}, {"sequence", -1},   {"random", -1},
        {"not_in_the_table", -1},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(UMorvekAudioTest::FixedIndexOf(Audio, FName(C.Cue)), C.Index) << C.Cue;
    EXPECT_EQ(UMorvekAudioTest::FixedIndexOf(nullptr, FName("fixed_first")), -1);
}

TEST_F(AudioTestCases, MissingNamesEachEndWithASpaceAndNoneIsEmpty)
{
    const std::vector<FString> Names = {"music_breakout", "boss_hurt", "ui_back"};
    const auto Only = [](std::vector<FString> Known) {
        return [Known](const FString& Name) { return std::find(Known.begin(), Known.end(), Name) != Known.end(); };
    };
    EXPECT_EQ(UMorvekAudioTest::ListMissing(Names, Only({"music_breakout", "boss_hurt", "ui_back"})), "");
    EXPECT_EQ(UMorvekAudioTest::ListMissing(Names, Only({"boss_hurt"})), "music_breakout ui_back ");
    EXPECT_EQ(UMorvekAudioTest::ListMissing(Names, Only({})), "music_breakout boss_hurt ui_back ");
    // The cue list names the break-apart's music twice, as the game asks for it twice.
    const std::vector<FString>& Required = UMorvekAudioTest::GetRequiredCues();
    EXPECT_EQ(Required.size(), 59u);
    EXPECT_EQ(std::count(Required.begin(), Required.end(), FString("music_breakout")), 2);
}

TEST_F(AudioTestCases, CasesJudgeTheTablesTheyAreGiven)
{
    const std::vector<FString> Lines = RunCasesWith(TableWithDreamShiftGap(0.5f));
    EXPECT_EQ(LineOf(Lines, "audio system exists"), "PASS: audio system exists");
    // Most of the game's cues are not in this table: every one is named, each with its space.
    const FString Cues = LineOf(Lines, "every cue the game asks for is in audio_cues.json");
    EXPECT_EQ(Cues.rfind("FAIL: every cue the game asks for is in audio_cues.json -- player_footstep player_jump ", 0), 0u) << Cues;
    EXPECT_EQ(Cues.substr(Cues.size() - 18), " ui_slot_dissolve ") << Cues;
    EXPECT_EQ(Cues.find("player_sword_swing"), FString::npos) << Cues;
    // A sequence of four files plays 1, 2, 3, 4, not 1, 2, 3, 1.
    EXPECT_EQ(LineOf(Lines, "a quick run of parries"), "FAIL: a quick run of parries plays sounds 1, 2, 3, 1 -- 1234");
    EXPECT_EQ(LineOf(Lines, "player_sword_swing varies"), "PASS: player_sword_swing varies and never repeats -- 4 different sounds");
    EXPECT_EQ(LineOf(Lines, "player_guard_block alternates"), "FAIL: player_guard_block alternates between its two sounds");
    EXPECT_EQ(LineOf(Lines, "music_breakout carries"), "FAIL: music_breakout carries the beat times it was written to");
    EXPECT_EQ(LineOf(Lines, "an unknown mark returns the default"), "PASS: an unknown mark returns the default");
    EXPECT_EQ(LineOf(Lines, "two dream-shift requests"), "PASS: two dream-shift requests at once make one sound");
    // The voice names come from the game's own path builder, whatever the table holds.
    EXPECT_EQ(LineOf(Lines, "voice file name, first voice"),
              "PASS: voice file name, first voice -- /Game/MorvekDemo/Audio/VoiceTurbo/vo_turbo_boss_wave_1");
    EXPECT_EQ(LineOf(Lines, "voice option is kept inside its range"), "PASS: voice option is kept inside its range");
    // Its lines come in the order of the cases, the dream shift after the unknown mark.
    const auto At = [&](const char* Sentence) {
        return std::find(Lines.begin(), Lines.end(), LineOf(Lines, Sentence)) - Lines.begin();
    };
    EXPECT_LT(At("an unknown mark"), At("two dream-shift requests"));
    EXPECT_LT(At("two dream-shift requests"), At("voice file name, first voice"));
}

TEST_F(AudioTestCases, TwoDreamShiftsWithoutAGapAreTwoSounds)
{
    const std::vector<FString> Lines = RunCasesWith(TableWithDreamShiftGap(0.0f));
    EXPECT_EQ(LineOf(Lines, "two dream-shift requests"), "FAIL: two dream-shift requests at once make one sound");
}

TEST_F(AudioTestCases, TheVoiceOptionIsPutBackAfterTheCases)
{
    for (const int32 Option : {0, 1})
    {
        StartWith(TableWithDreamShiftGap(0.5f));
        Audio->SetVoiceOption(Option);
        UMorvekAudioTest* Test = NewObject<UMorvekAudioTest>(World());
        Test->RunCases();
        EXPECT_EQ(Audio->GetVoiceOption(), Option);
        EXPECT_NEAR(Audio->MusicVolume, 1.0f, 1e-6f);
        EXPECT_NEAR(Audio->EffectsVolume, 1.0f, 1e-6f);
        Test->MarkAsGarbage();
    }
}

TEST_F(AudioTestCases, AWorldWithoutPawnOrBreakApartMusicEndsAtFortySecondsWithOneLine)
{
    FPlatformMisc::ClearExitRequest();
    StartWith(TableWithDreamShiftGap(0.5f), "?Scene=Title", "-MorvekAudioTest");
    const UMorvekAudioTest* Test = World()->GetSubsystem<UMorvekAudioTest>();
    ASSERT_NE(Test, nullptr);
    Frames(3990);   // 39.9 s
    EXPECT_FALSE(Test->IsFinished());
    EXPECT_FALSE(FPlatformMisc::IsExitRequested());
    ASSERT_GT(StepUntil([&] { return Test->IsFinished(); }, 200), 0);
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, UMorvekAudioTest::GetResultPath()));
    EXPECT_EQ(Text, "FAIL: test finished in time\r\nRESULT: 0 passed, 1 failed\r\n");
    EXPECT_TRUE(FPlatformMisc::IsExitRequested());
    EXPECT_EQ(FPlatformMisc::GetExitStatus(), 1);
    FMorvekSelfTestRun::Get().End();
    FPlatformMisc::ClearExitRequest();
}
