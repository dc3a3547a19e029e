// The cue table, the pick of a cue's file, one-shots and their counts.

#include "Support/MorvekAudioTestFixture.h"

#include "Assets/AssetLoader.h"
#include "Assets/SoundWave.h"

#include <set>

namespace
{
// T/broken and T/nothing_here are named here but not written by SetUp, so their cues have no file
// behind them. The indices 7 and -2 lie outside the three files to make the clamping show, and the
// pick modes are spelled in mixed case to show that case does not matter. The cues "two" and "gap"
// give no PickMode and run on the default.
const char* const PickTable = R"({
  "cues": [
    {"CueID": "seq", "Files": ["/Game/MorvekDemo/Audio/T/a", "/Game/MorvekDemo/Audio/T/b", "/Game/MorvekDemo/Audio/T/c"],
     "PickMode": "sequence", "SequenceResetSeconds": 0.1},
    {"CueID": "fixed_high", "Files": ["/Game/MorvekDemo/Audio/T/a", "/Game/MorvekDemo/Audio/T/b", "/Game/MorvekDemo/Audio/T/c"],
     "PickMode": "Fixed", "PickIndex": 7},
    {"CueID": "fixed_low", "Files": ["/Game/MorvekDemo/Audio/T/a", "/Game/MorvekDemo/Audio/T/b", "/Game/MorvekDemo/Audio/T/c"],
     "PickMode": "FIXED", "PickIndex": -2},
    {"CueID": "two", "Files": ["/Game/MorvekDemo/Audio/T/a", "/Game/MorvekDemo/Audio/T/b"]},
    {"CueID": "four", "Files": ["/Game/MorvekDemo/Audio/T/a", "/Game/MorvekDemo/Audio/T/b", "/Game/MorvekDemo/Audio/T/c",
                                "/Game/MorvekDemo/Audio/T/d"], "PickMode": "Shuffle"},
    {"CueID": "gap", "Files": ["/Game/MorvekDemo/Audio/T/a"], "MinGapSeconds": 0.5},
    {"CueID": "fallback", "Files": ["/Game/MorvekDemo/Audio/T/b"]},
    {"CueID": "broken", "Files": ["/Game/MorvekDemo/Audio/T/broken"]},
    {"CueID": "missing_file", "Files": ["/Game/MorvekDemo/Audio/T/nothing_here"]},
    {"CueID": "object_name", "Files": ["/Game/MorvekDemo/Audio/T/a.a"]},
    {"CueID": "no_files"}
  ]})";
}

class MorvekAudioCue : public FMorvekAudioTest
{
protected:
    void SetUp() override
    {
        FMorvekAudioTest::SetUp();
        // The files must exist before StartWith hands over the table, because a sound that failed
        // to load once is not tried again.
        for (const char* Name : {"T/a", "T/b", "T/c", "T/d"})
            WriteSound(Name, 0.2);
        StartWith(PickTable);
    }

    // Picks of the cue, as file indices.
    FString PickDigits(const char* CueID, int32 Times)
    {
        // Index 0 becomes '1', so three picks that walk the files read "123". The index comes from
        // the pick state that PickCueSound has just updated. The cue must be in the table, since
        // the result of FindCue is dereferenced unchecked, and no frame runs between picks, so
        // they all fall at the same world time.
        FString Digits;
        for (int32 I = 0; I < Times; ++I)
        {
            Audio->PickCueSound(*Audio->FindCue(FName(CueID)), World());
            Digits += char('1' + Audio->PickStates[FName(CueID)].LastIndex);
        }
        return Digits;
    }
};

TEST_F(MorvekAudioCue, TableKeepsFileOrderAndDropsRowsWithoutAName)
{
    // Of the seven entries three survive: the number 7, the row without a CueID, the empty CueID
    // and the row whose Volume is text are dropped.
    ASSERT_TRUE(Audio->ParseCueTable(R"({
      "cues": [ {"CueID": "B_Second", "Marks": {"Beat": 1.5}}, 7, {"Category": "Music"}, {"CueID": ""},
                {"CueID": "wrong", "Volume": "loud"}, {"CueID": "a_first", "Volume": 0.25}, {"CueID": "b_second", "Volume": 0.5} ],
      "director": {"VoiceMusicLevel": 0.4, "DiningSilentDistance": 900}
    })"));
    // Both spellings of b_second stay in the array; the duplicate is settled at lookup, not while
    // parsing.
    ASSERT_EQ(Audio->Cues.size(), 3u);
    EXPECT_EQ(Audio->Cues[0].CueID, "B_Second");
    EXPECT_EQ(Audio->Cues[1].CueID, "a_first");
    // Names without regard to case; the first of two equal names wins.
    ASSERT_NE(Audio->FindCue(FName("b_SECOND")), nullptr);
    // The first row gives no Volume and so has the default 1.0; reading 0.5 here would mean that
    // the later duplicate had won.
    EXPECT_FLOAT_EQ(Audio->FindCue(FName("b_second"))->Volume, 1.0f);
    // One value of the wrong type costs the whole row, not just that value.
    EXPECT_FALSE(Audio->HasCue(FName("wrong")));
    EXPECT_FALSE(Audio->HasCue(FName("")));
    // The three fallbacks differ (-1, -7, -3), so a returned fallback can be told from a stored
    // mark and from another call's fallback.
    EXPECT_FLOAT_EQ(Audio->GetCueMark(FName("b_second"), FName("BEAT"), -1.0f), 1.5f);
    EXPECT_FLOAT_EQ(Audio->GetCueMark(FName("b_second"), FName("NoSuchMark"), -7.0f), -7.0f);
    EXPECT_FLOAT_EQ(Audio->GetCueMark(FName("not_a_cue"), FName("Beat"), -3.0f), -3.0f);
    EXPECT_FLOAT_EQ(Audio->DirectorSettings.VoiceMusicLevel, 0.4f);
    EXPECT_FLOAT_EQ(Audio->DirectorSettings.DiningSilentDistance, 900.0f);
    EXPECT_FLOAT_EQ(Audio->DirectorSettings.QuietMusicLevel, 0.2f);   // missing keys keep their defaults
}

TEST_F(MorvekAudioCue, UnreadableTableLeavesItEmptyWithDefaultSettings)
{
    // Three depths of failure: text that does not parse, a root that is not an object, and an
    // object whose members have the wrong types.
    for (const char* Text : {"not json at all", "[1, 2]", "{\"cues\": 5, \"director\": []}"})
    {
        // A good table goes in first, so that a parse which merely gave up would leave cue x and a
        // VoiceGain of 3 behind and be noticed.
        Audio->ParseCueTable(R"({"cues": [{"CueID": "x"}], "director": {"VoiceGain": 3}})");
        Audio->ParseCueTable(Text);
        EXPECT_TRUE(Audio->Cues.empty()) << Text;
        EXPECT_FLOAT_EQ(Audio->DirectorSettings.VoiceGain, 1.0f) << Text;
        EXPECT_FALSE(Audio->PlayCue(World(), FName("x"))) << Text;
    }
}

TEST_F(MorvekAudioCue, PickModes)
{
    struct FCase
    {
        const char* CueID;
        int32 Times;
        const char* Digits;
    };
    const FCase Cases[] = {
        {"seq", 4, "1231"},          // quick plays walk the files and wrap
        {"fixed_high", 2, "33"},     // PickIndex clamped to the last file
        {"fixed_low", 2, "11"},      // ... and to the first
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(PickDigits(Case.CueID, Case.Times), Case.Digits) << Case.CueID;

    // A pause longer than SequenceResetSeconds starts the sequence over.
    Frames(20);
    // The last pick above was file 1, so a sequence that went on would give "23". Twenty frames of
    // 0.01 s make 0.2 s, past the 0.1 s limit.
    EXPECT_EQ(PickDigits("seq", 2), "12");
}

TEST_F(MorvekAudioCue, RandomPicksNeverRepeatAndReachEveryFile)
{
    // Loading the table must not count as a pick. The check uses count because reading through []
    // could add the entry it is looking for.
    EXPECT_EQ(Audio->PickStates.count(FName("two")), 0u);
    // No file has index -1, so the first pick is free to be any of them.
    int32 Last = -1;
    for (int32 I = 0; I < 20; ++I)
    {
        Audio->PickCueSound(*Audio->FindCue(FName("two")), World());
        const int32 Index = Audio->PickStates[FName("two")].LastIndex;
        ASSERT_TRUE(Index == 0 || Index == 1);
        ASSERT_NE(Index, Last);   // two files alternate
        Last = Index;
    }
    std::set<int32> Seen;
    Last = -1;
    // With even picks among the other three files, the chance that one of the four is still unseen
    // after 400 picks is about 1 in 10^70, so the check below does not fail by bad luck.
    for (int32 I = 0; I < 400; ++I)
    {
        Audio->PickCueSound(*Audio->FindCue(FName("four")), World());
        const int32 Index = Audio->PickStates[FName("four")].LastIndex;
        ASSERT_NE(Index, Last);
        Seen.insert(Index);
        Last = Index;
    }
    EXPECT_EQ(Seen, (std::set<int32>{0, 1, 2, 3}));
}

// The gap is 0.5 s and the first request comes after about 0.01 s of world time, so a last play
// time that simply started at 0 would wrongly refuse it.
TEST_F(MorvekAudioCue, MinimumGapDropsEarlyRequestsAndYieldsTheFallback)
{
    Frames(1);
    // Never played: not held back, whenever the world started.
    EXPECT_TRUE(Audio->PlayCue(World(), FName("gap")));
    // A copy, not a reference, so that it still holds the old time after the refused request.
    const FMorvekAudioPickState After = Audio->PickStates[FName("gap")];
    EXPECT_FALSE(Audio->PlayCue(World(), FName("gap")));
    EXPECT_EQ(Audio->PickStates[FName("gap")].LastPlaySeconds, After.LastPlaySeconds);   // a refusal leaves the state
    EXPECT_EQ(Audio->GetPlayCount(FName("gap")), 1);

    // The gap cue is refused again here, which hands the request to the fallback.
    UMorvekAudio::PlayCueWithFallback(Audio, FName("gap"), FName("fallback"));
    EXPECT_EQ(Audio->GetPlayCount(FName("gap")), 1);
    EXPECT_EQ(Audio->GetPlayCount(FName("fallback")), 1);

    // 51 frames are 0.51 s, counted from the one successful play; had the refusals moved the last
    // play time, the gap would start later.
    Frames(51);
    UMorvekAudio::PlayCueWithFallback(Audio, FName("gap"), FName("fallback"));
    EXPECT_EQ(Audio->GetPlayCount(FName("gap")), 2);
    EXPECT_EQ(Audio->GetPlayCount(FName("fallback")), 1);
}

TEST_F(MorvekAudioCue, WhatCannotPlayIsNotCounted)
{
    // A sound asset the engine cannot start (nothing to play): picked, handed over, refused.
    Audio->LoadedSounds[Str::ToLower(Package("T/broken"))] = NewObject<USoundWave>(Audio);
    // Five reasons for silence: no row, no files in the row, nothing on disk, a name with an
    // object part, and a wave without data.
    const char* Silent[] = {"not_in_table", "no_files", "missing_file", "object_name", "broken"};
    for (const char* CueID : Silent)
    {
        EXPECT_FALSE(Audio->PlayCue(World(), FName(CueID))) << CueID;
        EXPECT_FALSE(Audio->PlayCueAtLocation(World(), FName(CueID), FVector(0, 0, 0))) << CueID;
        EXPECT_EQ(Audio->GetPlayCount(FName(CueID)), 0) << CueID;
    }
    // The failed start lets the fallback play.
    UMorvekAudio::PlayCueWithFallback(Audio, FName("broken"), FName("fallback"));
    EXPECT_EQ(Audio->GetPlayCount(FName("fallback")), 1);
    // An empty fallback name is allowed and plays nothing, so the fallback's count stays at 1.
    UMorvekAudio::PlayCueWithFallback(Audio, FName("broken"), FName());
    EXPECT_EQ(Audio->GetPlayCount(FName("fallback")), 1);

    // Files that did not load are remembered as failed and not tried again.
    EXPECT_TRUE(Audio->FailedSounds.contains(Str::ToLower(Package("T/nothing_here"))));
    // T/a itself exists, but the dotted name is looked up under its own key and fails there.
    EXPECT_TRUE(Audio->FailedSounds.contains(Str::ToLower(Package("T/a.a"))));
    EXPECT_FALSE(Audio->LoadedSounds.contains(Str::ToLower(Package("T/nothing_here"))));
    // The file now exists, so only the remembered failure can explain the refusal that follows.
    WriteSound("T/nothing_here");
    EXPECT_FALSE(Audio->PlayCue(World(), FName("missing_file")));
}

TEST_F(MorvekAudioCue, ASoundReleasedAtATravelLoadsAgainWhenAskedFor)
{
    // Music is not preloaded, so nothing keeps it loaded once it has played.
    WriteSound("T/theme", 0.2);
    ASSERT_TRUE(Audio->ParseCueTable(R"({"cues": [{"CueID": "theme", "Files": ["/Game/MorvekDemo/Audio/T/theme"],
                                                   "Category": "Music"}]})"));
    const FString Key = Str::ToLower(Package("T/theme"));
    ASSERT_TRUE(Audio->PlayCue(World(), FName("theme")));
    ASSERT_NE(Audio->LoadedSounds[Key], nullptr);
    Frames(60);   // the voice ends, so nothing holds the sound
    // The order matters: a new use period makes the finished sound count as unused, the loader
    // then lets go of it, and the collection destroys it.
    FAssetLoader::Get().BeginUsePeriod();
    FAssetLoader::Get().ReleaseUnusedFileAssets();
    CollectGarbage();
    // The entry reads null after the collection, so the map does not keep a sound alive. The next
    // play has to treat null as not loaded rather than as failed.
    EXPECT_EQ(Audio->LoadedSounds[Key], nullptr);
    EXPECT_TRUE(Audio->PlayCue(World(), FName("theme")));
    EXPECT_NE(Audio->LoadedSounds[Key], nullptr);
    EXPECT_EQ(Audio->GetPlayCount(FName("theme")), 2);
}

TEST_F(MorvekAudioCue, PlaysCountPerCueWhateverTheSpelling)
{
    EXPECT_TRUE(Audio->PlayCue(World(), FName("fixed_high")));
    EXPECT_TRUE(Audio->PlayCue(World(), FName("FIXED_HIGH")));
    EXPECT_TRUE(Audio->PlayCueAtLocation(World(), FName("Fixed_High"), FVector(100, 0, 0)));
    EXPECT_EQ(Audio->GetPlayCount(FName("fixed_high")), 3);
    // Index 7 clamps to the third file, so all three plays must have used T/c. No frame has run,
    // so their voices are still there to count.
    EXPECT_EQ(VoicesOf("T/c").size(), 3u);
    EXPECT_TRUE(VoicesOf("T/a").empty());
}

TEST_F(MorvekAudioCue, PitchStaysWithinTheCueVariance)
{
    ASSERT_TRUE(Audio->ParseCueTable(R"({"cues": [{"CueID": "wobble", "Files": ["/Game/MorvekDemo/Audio/T/a"], "PitchVariance": 0.2},
                                                 {"CueID": "steady", "Files": ["/Game/MorvekDemo/Audio/T/b"]}]})"));
    for (int32 I = 0; I < 30; ++I)
    {
        Audio->PlayCue(World(), FName("wobble"));
        Audio->PlayCue(World(), FName("steady"));
    }
    // The start values lie outside the allowed range of 0.8 to 1.2, so the first voice replaces
    // both. With no voices they stay at 2 and 0, and the check that Low is below High fails.
    float Low = 2.0f, High = 0.0f;
    for (const FAudioVoiceInfo& Voice : VoicesOf("T/a"))
    {
        Low = std::min(Low, Voice.Pitch);
        High = std::max(High, Voice.Pitch);
    }
    EXPECT_GE(Low, 0.8f - 1e-4f);
    EXPECT_LE(High, 1.2f + 1e-4f);
    // Strictly less: thirty equal pitches would pass both range checks but not this one.
    EXPECT_LT(Low, High);
    for (const FAudioVoiceInfo& Voice : VoicesOf("T/b"))
        EXPECT_FLOAT_EQ(Voice.Pitch, 1.0f);
}
