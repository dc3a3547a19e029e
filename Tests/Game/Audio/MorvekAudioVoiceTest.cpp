// Voice lines: the recording by name, the voice option in the ini, ducking while a line speaks,
// lines over a level change, and cutting a line short with its echo.

#include "Support/MorvekAudioTestFixture.h"

#include "Dialogue/MorvekDialogueLine.h"
#include "Dialogue/MorvekDialogueSubsystem.h"

#include "Core/ConfigCache.h"
#include "Core/FileHelper.h"

namespace
{
// Feeds dialogue lines to the audio object and follows each from its key to a recording, a playing
// voice and the ducking of the loops. A line takes the final recording if there is one, else the
// one of the chosen voice set, else it is counted as heard and stays silent. VoiceComponent holds
// the current line, and CarriedVoice one that was asked to outlive a level change. The voice set
// is kept in an ini file, so the config cache is flushed around every test and between two runs
// within one.
const char* const VoiceTable = R"({
  "cues": [
    {"CueID": "music", "Category": "Music", "Files": ["/Game/MorvekDemo/Audio/V/loop"]},
    {"CueID": "bed", "Files": ["/Game/MorvekDemo/Audio/V/loop"]}
  ]})";

// The default speaker matters: a line by Mother stops at a level change unless its key or a carry
// request says otherwise.
FMorvekDialogueLine MakeLine(const char* Key, int32 Take = 0, const char* Speaker = "Mother")
{
    FMorvekDialogueLine Line;
    Line.Key = FName(Key);
    Line.Take = Take;
    Line.Speaker = Speaker;
    Line.Text = "...";
    return Line;
}
}

class MorvekAudioVoice : public FMorvekAudioTest
{
protected:
    void SetUp() override
    {
        FMorvekAudioTest::SetUp();
        FConfigCache::Get().Flush(true);   // every test reads its own Saved folder's ini
        WriteSound("V/loop", 0.5, true);
        WriteSound("VoiceTurbo/vo_turbo_test_line_0", 0.3);
        WriteSound("VoiceBase/vo_base_test_line_0", 0.3);
        WriteSound("VoiceTurbo/vo_turbo_long_line_0", 3.0);
        // The 3 s recordings are longer than any wait in the tests that use them, so when one
        // falls silent it was stopped and did not run out.
        WriteSound("VoiceTurbo/vo_turbo_contract_signed_0", 3.0);
        StartWith(VoiceTable);
    }
    void TearDown() override
    {
        // The base is torn down first and the cache flushed after it, so that nothing written
        // during the shutdown stays cached for the next test.
        FMorvekAudioTest::TearDown();
        FConfigCache::Get().Flush(true);
    }

    // Reads the file on disk and not the cache, so a value found here has really been written. If
    // the file cannot be loaded the text stays empty and every search in it gives npos.
    static FString Ini()
    {
        FString Text;
        FFileHelper::LoadFileToString(Text, FConfigCache::GetFilePath(UMorvekAudio::ConfigFile));
        return Text;
    }
};

TEST(MorvekAudioVoiceNames, RecordingsAreNamedByLineAndTake)
{
    struct FCase
    {
        FString Path;
        const char* Expected;
    };
    // The key is lowered, and dot, space, hyphen and the two-byte letter each become one
    // underscore. A negative take counts as 0, and set 2 falls back to Turbo, as only 1 is Base.
    // The last literal is split after its escapes because a hex escape would otherwise take the
    // following b and e as further digits.
    const FCase Cases[] = {
        {UMorvekAudio::MakeVoiceSetPath(0, FName("Boss.Wave"), 1), "/Game/MorvekDemo/Audio/VoiceTurbo/vo_turbo_boss_wave_1"},
        {UMorvekAudio::MakeVoiceSetPath(1, FName("Child.Mirror"), 0), "/Game/MorvekDemo/Audio/VoiceBase/vo_base_child_mirror_0"},
        {UMorvekAudio::MakeVoiceSetPath(2, FName("Child.Mirror"), 0), "/Game/MorvekDemo/Audio/VoiceTurbo/vo_turbo_child_mirror_0"},
        {UMorvekAudio::MakeVoiceFinalPath(FName("Boss.Hurt"), 1, false), "/Game/MorvekDemo/Audio/VoiceFinal/vo_boss_hurt_1"},
        {UMorvekAudio::MakeVoiceFinalPath(FName("Boss.Hurt"), -4, true), "/Game/MorvekDemo/Audio/VoiceFinal/vo_boss_hurt_0_alt"},
        {UMorvekAudio::MakeVoiceFinalPath(FName("Mother Passing-2"), 3, false), "/Game/MorvekDemo/Audio/VoiceFinal/vo_mother_passing_2_3"},
        {UMorvekAudio::MakeVoiceFinalPath(FName("\xC3\x9C" "ber.A"), 0, false), "/Game/MorvekDemo/Audio/VoiceFinal/vo__ber_a_0"},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(Case.Path, Case.Expected);
    EXPECT_EQ(UMorvekAudio::GetVoiceSetName(1), "Base");
    EXPECT_EQ(UMorvekAudio::GetVoiceSetName(0), "Turbo");
    EXPECT_EQ(UMorvekAudio::GetVoiceSetName(2), "Turbo");
}

TEST_F(MorvekAudioVoice, VoiceOptionIsWrittenToTheIniAndReadAtStart)
{
    EXPECT_EQ(Audio->GetVoiceOption(), 0);   // no ini yet
    // The audio clamps its option: 5 becomes 1 here, and -1 becomes 0 below.
    Audio->SetVoiceOption(5);
    EXPECT_EQ(Audio->GetVoiceOption(), 1);
    EXPECT_NE(Ini().find("[MorvekAudio]"), FString::npos);
    EXPECT_NE(Ini().find("VoiceOption=1"), FString::npos);
    Audio->SetVoiceOption(-1);
    EXPECT_NE(Ini().find("VoiceOption=0"), FString::npos);

    // The flow's option goes through the audio, wrapped into 0..1.
    Flow->SetVoiceOption(3);
    EXPECT_EQ(Audio->GetVoiceOption(), 1);
    EXPECT_EQ(Flow->GetVoiceOption(), 1);

    // A new run reads it back from the file.
    Stop();
    // Without this flush the next run could get the value from the cache, and the test would not
    // show that the file is read.
    FConfigCache::Get().Flush(true);
    StartWith(VoiceTable);
    EXPECT_EQ(Audio->GetVoiceOption(), 1);
    // The value that tells wrapping from clamping: 2 wraps to 0, where a clamp would give 1.
    Flow->SetVoiceOption(2);
    EXPECT_EQ(Audio->GetVoiceOption(), 0);
    EXPECT_NE(Ini().find("VoiceOption=0"), FString::npos);
}

TEST_F(MorvekAudioVoice, LinePlaysTheRecordingOfTheChosenSet)
{
    Audio->OnDialogueLine(MakeLine("Test.Line"));
    EXPECT_EQ(Audio->LinesHeard, 1);
    EXPECT_EQ(Audio->VoiceLinesPlayed, 1);
    EXPECT_EQ(VoicesOf("VoiceTurbo/vo_turbo_test_line_0").size(), 1u);

    Audio->SetVoiceOption(1);
    Audio->OnDialogueLine(MakeLine("Test.Line"));
    EXPECT_EQ(Audio->VoiceLinesPlayed, 2);
    // The cut line is gone from the device only after a frame has run.
    Frames(1);
    EXPECT_TRUE(VoicesOf("VoiceTurbo/vo_turbo_test_line_0").empty());   // the new line cut the old one
    EXPECT_EQ(VoicesOf("VoiceBase/vo_base_test_line_0").size(), 1u);

    // No recording anywhere: heard, silent.
    Audio->OnDialogueLine(MakeLine("Test.Unrecorded"));
    EXPECT_EQ(Audio->LinesHeard, 3);
    EXPECT_EQ(Audio->VoiceLinesPlayed, 2);
    // A line without a recording still ends the one before it, so no component is left.
    EXPECT_EQ(Audio->VoiceComponent, nullptr);

    // The dialogue's own event reaches the audio (a free line has no recording).
    UMorvekDialogueSubsystem::Get(World())->SayLine(World(), "Mother", "hello");
    EXPECT_EQ(Audio->LinesHeard, 4);
}

TEST_F(MorvekAudioVoice, FinalRecordingWinsAndItsAltTakeAlternates)
{
    // Only the alternative take: the voice set plays.
    WriteSound("VoiceFinal/vo_test_line_0_alt", 0.3);
    Audio->OnDialogueLine(MakeLine("Test.Line"));
    EXPECT_EQ(VoicesOf("VoiceTurbo/vo_turbo_test_line_0").size(), 1u);

    // Written after the audio has started and still found, so recordings need not exist at the
    // start.
    WriteSound("VoiceFinal/vo_other_line_0", 0.3);
    WriteSound("VoiceFinal/vo_other_line_0_alt", 0.3);
    int32 Finals = 0, Alts = 0;
    for (int32 I = 0; I < 40; ++I)
    {
        // Each line cuts the one before, so after one frame a single voice is left and the two
        // counts add up to 40. The lower bounds are loose and ask only that neither take crowds
        // out the other.
        Audio->OnDialogueLine(MakeLine("Other.Line"));
        Frames(1);
        Finals += int32(VoicesOf("VoiceFinal/vo_other_line_0").size());
        Alts += int32(VoicesOf("VoiceFinal/vo_other_line_0_alt").size());
    }
    EXPECT_EQ(Finals + Alts, 40);
    EXPECT_GT(Finals, 5);
    EXPECT_GT(Alts, 5);
}

TEST_F(MorvekAudioVoice, SpeechDucksTheMusicUntilTheLineEnds)
{
    Audio->StartLoop(World(), FName("music"), 0.0f);
    Audio->StartLoop(World(), FName("bed"), 0.0f);
    // Held as components because both loops play the same file, and a search by sound name could
    // not tell them apart.
    UAudioComponent* Music = Audio->Loops[FName("music")];
    UAudioComponent* Bed = Audio->Loops[FName("bed")];
    Audio->OnDialogueLine(MakeLine("Test.Line"));
    EXPECT_FLOAT_EQ(Audio->MusicDuck, 0.5f);
    EXPECT_FLOAT_EQ(Audio->EffectsDuck, 1.0f);
    // 0.22 s is long enough for the duck to settle and still within the 0.3 s line.
    Frames(22);
    EXPECT_NEAR(VoiceOf(Music).Level, 0.5f, 1e-4f);
    EXPECT_NEAR(VoiceOf(Bed).Level, 1.0f, 1e-5f);

    // The 0.3 s line ends by itself; the music comes back over 0.6 s.
    Frames(12);
    EXPECT_EQ(Audio->VoiceComponent, nullptr);
    // MusicDuck is the target and is back at 1 as soon as the line has ended, 0.34 s in; the
    // voice's level needs the following 65 frames to get there.
    EXPECT_FLOAT_EQ(Audio->MusicDuck, 1.0f);
    Frames(65);
    EXPECT_NEAR(VoiceOf(Music).Level, 1.0f, 1e-4f);

    // Quiet when talking: music and effects both go down.
    Audio->bQuietWhenTalking = true;
    Audio->OnDialogueLine(MakeLine("Test.Line"));
    EXPECT_FLOAT_EQ(Audio->MusicDuck, 0.2f);
    EXPECT_FLOAT_EQ(Audio->EffectsDuck, 0.3f);
    Frames(22);
    EXPECT_NEAR(VoiceOf(Bed).Level, 0.3f, 1e-4f);

    // With voices off a new line stops the current one and plays nothing.
    Audio->bVoices = false;
    Audio->OnDialogueLine(MakeLine("Test.Line"));
    EXPECT_EQ(Audio->VoiceComponent, nullptr);
    EXPECT_FLOAT_EQ(Audio->MusicDuck, 1.0f);
    // The first two lines count; the one refused with voices off does not.
    EXPECT_EQ(Audio->VoiceLinesPlayed, 2);
}

TEST_F(MorvekAudioVoice, VoiceLevelFollowsTheVoiceVolume)
{
    Audio->SetVoiceVolume(0.0f);
    // Even at volume 0 the line starts, held at the floor of 0.001, so raising the volume midway
    // makes it heard.
    Audio->OnDialogueLine(MakeLine("Long.Line"));
    ASSERT_NE(Audio->VoiceComponent, nullptr);
    EXPECT_NEAR(VoiceOf(Audio->VoiceComponent).Level, 0.001f, 1e-6f);
    Audio->SetVoiceVolume(0.7f);
    Frames(12);
    EXPECT_NEAR(VoiceOf(Audio->VoiceComponent).Level, 0.7f, 1e-4f);
}

TEST_F(MorvekAudioVoice, ContractLinesOutlastTheLevelChangeOthersStop)
{
    struct FCase
    {
        const char* Key;
        const char* Speaker;
        bool bPersists;
    };
    // A line persists through its speaker, whatever the case, or through its key. The third case
    // shares key and speaker with the first two in turn and has neither reason.
    const FCase Cases[] = {
        {"Long.Line", "cOnTrAcT", true},
        {"Contract.Signed", "Mother", true},
        {"Long.Line", "Mother", false},
    };
    for (const FCase& Case : Cases)
    {
        Audio->OnDialogueLine(MakeLine(Case.Key, 0, Case.Speaker));
        ASSERT_NE(Audio->VoiceComponent, nullptr) << Case.Key;
        const FAudioVoiceHandle Voice = Audio->VoiceComponent->GetVoiceHandle();
        EXPECT_EQ(Audio->bVoicePersists, Case.bPersists) << Case.Speaker;
        UGameplayStatics::OpenLevel(World(), FName("M_Graybox"), true, "Scene=Title");
        Frames(5);
        EXPECT_EQ(Audio->VoiceComponent, nullptr);
        EXPECT_EQ(Audio->CarriedVoice, nullptr);   // no carry asked: played on untracked, or stopped
        EXPECT_EQ(Device().IsPlaying(Voice), Case.bPersists) << Case.Key << " " << Case.Speaker;
        // A persisting line is no longer tracked by the audio, so the handle is the way left to
        // end it before the next case starts.
        Device().Stop(Voice);
    }
}

TEST_F(MorvekAudioVoice, CarriedLineHoldsInTheNewWorldThenFades)
{
    // Fade first, then hold. The fade has a lower limit of 0.05 s and a negative hold becomes 0;
    // the next call replaces both values.
    Audio->CarryNextVoiceLine(0.01f, -3.0f);
    EXPECT_FLOAT_EQ(Audio->CarryFadeSeconds, 0.05f);
    EXPECT_FLOAT_EQ(Audio->CarryHoldSeconds, 0.0f);

    Audio->CarryNextVoiceLine(0.5f, 0.3f);
    Audio->OnDialogueLine(MakeLine("Long.Line"));
    // The request is used up by one line, so the line after it is not carried.
    EXPECT_FALSE(Audio->bCarryNextLine);
    EXPECT_TRUE(Audio->bVoicePersists);
    UAudioComponent* Line = Audio->VoiceComponent;
    UGameplayStatics::OpenLevel(World(), FName("M_Graybox"), true, "Scene=Title");
    Frames(3);
    ASSERT_EQ(Audio->CarriedVoice, Line);
    // The hold is timed from the new world on, not from the moment the line began.
    EXPECT_GE(Audio->CarriedHoldStartSeconds, 0.0);
    Frames(20);
    EXPECT_FLOAT_EQ(Audio->CarriedFadeSeconds, 0.5f);   // still holding
    // The earlier frames came to at most 0.23 s of the 0.3 s hold. These 15 pass its end, and
    // CarriedFadeSeconds drops to 0 as the mark that the fade has begun.
    Frames(15);
    EXPECT_FLOAT_EQ(Audio->CarriedFadeSeconds, 0.0f);   // fading
    EXPECT_TRUE(Line->IsPlaying());
    Frames(60);
    EXPECT_FALSE(Line->IsPlaying());
    EXPECT_EQ(Audio->CarriedVoice, nullptr);
}

TEST_F(MorvekAudioVoice, CutShortWithAnEcho)
{
    struct FCase
    {
        int32 FramesIn;
        size_t Echoes;
    };
    // An echo starts behind the place where the line was cut, so a line cut after 0.1 s has
    // nothing to repeat, one cut after 0.3 s gets one echo and one cut after 0.5 s gets two.
    for (const FCase Case : {FCase{10, 0}, FCase{30, 1}, FCase{50, 2}})
    {
        Audio->OnDialogueLine(MakeLine("Long.Line"));
        Frames(Case.FramesIn);
        Audio->StopVoiceWithEcho(0.5f);
        EXPECT_EQ(Audio->VoiceComponent, nullptr);
        EXPECT_FLOAT_EQ(Audio->MusicDuck, 1.0f);
        // The line fading out, plus its echoes started behind it.
        const std::vector<FAudioVoiceInfo> Voices = VoicesOf("VoiceTurbo/vo_turbo_long_line_0");
        EXPECT_EQ(Voices.size(), 1 + Case.Echoes) << Case.FramesIn;
        Frames(80);
        EXPECT_TRUE(VoicesOf("VoiceTurbo/vo_turbo_long_line_0").empty());
    }
    // 0.3 s in: the one echo starts 0.08 s into the recording at 0.4 of the line's factor.
    Audio->OnDialogueLine(MakeLine("Long.Line"));
    Frames(30);
    Audio->StopVoiceWithEcho(0.5f);
    bool bFound = false;
    // The echo is known by its factor of 0.4. Its start at 0.08 s lies 0.22 s behind the cut, and
    // the tolerance is just over one frame. Without bFound the test would pass if no voice
    // matched.
    for (const FAudioVoiceInfo& Voice : VoicesOf("VoiceTurbo/vo_turbo_long_line_0"))
        if (std::fabs(Voice.Volume - 0.4f) < 1e-5f)
        {
            bFound = true;
            EXPECT_NEAR(Voice.PlaybackTime, 0.08, 0.011);
        }
    EXPECT_TRUE(bFound);
}

TEST_F(MorvekAudioVoice, PreviewPlaysWithoutDuckingOrTouchingTheLine)
{
    WriteSound("VoiceFinal/vo_boss_hurt_1", 1.0);
    Audio->OnDialogueLine(MakeLine("Long.Line"));
    UAudioComponent* Line = Audio->VoiceComponent;
    Audio->SetVoiceVolume(0.6f);
    Frames(12);
    Audio->PlayVoicePreview();
    ASSERT_NE(Audio->PreviewComponent, nullptr);
    UAudioComponent* First = Audio->PreviewComponent;
    EXPECT_NEAR(VoiceOf(First).Level, 0.6f, 1e-5f);
    Audio->PlayVoicePreview();   // a second press restarts it
    EXPECT_FALSE(First->IsPlaying());
    // The first preview is gone at once, with no frame run, so two presses never sound together.
    EXPECT_EQ(VoicesOf("VoiceFinal/vo_boss_hurt_1").size(), 1u);
    EXPECT_EQ(Audio->VoiceComponent, Line);
    EXPECT_FLOAT_EQ(Audio->MusicDuck, 0.5f);   // the line's ducking, unchanged
    EXPECT_EQ(Audio->VoiceLinesPlayed, 1);
}

TEST_F(MorvekAudioVoice, NewLineFadesACarriedOne)
{
    // A long hold and fade, so that the carried line could not end this early by its own timing.
    Audio->CarryNextVoiceLine(2.0f, 5.0f);
    Audio->OnDialogueLine(MakeLine("Long.Line"));
    UAudioComponent* Carried = Audio->VoiceComponent;
    UGameplayStatics::OpenLevel(World(), FName("M_Graybox"), true, "Scene=Title");
    Frames(3);
    ASSERT_EQ(Audio->CarriedVoice, Carried);
    Audio->OnDialogueLine(MakeLine("Test.Line"));
    EXPECT_EQ(Audio->CarriedVoice, nullptr);
    Frames(20);
    EXPECT_TRUE(Carried->IsPlaying());
    Frames(10);
    EXPECT_FALSE(Carried->IsPlaying());   // 0.25 s, not the carry's 2 s
}

TEST_F(MorvekAudioVoice, UnderTheUITestTheVoiceSetStaysInMemoryAndTheIniIsLeftAlone)
{
    Audio->SetVoiceOption(1);   // the player's own choice, in his ini
    // The path is taken now because GetFilePath leads to another file once the game runs with the
    // test switch.
    const FString PlayerIni = FConfigCache::GetFilePath(UMorvekAudio::ConfigFile);
    const FString Before = Ini();
    ASSERT_NE(Before.find("VoiceOption=1"), FString::npos);

    Stop();
    FConfigCache::Get().Flush(true);
    StartWith(VoiceTable, "?Scene=Title", "-MorvekUITest");
    EXPECT_EQ(Audio->GetVoiceOption(), 0);   // not read from the player's ini
    Flow->SetVoiceOption(1);
    EXPECT_EQ(Audio->GetVoiceOption(), 1);
    EXPECT_EQ(Flow->GetVoiceOption(), 1);
    Audio->SetVoiceOption(0);
    EXPECT_EQ(Audio->GetVoiceOption(), 0);
    // Writes out whatever the cache still holds, so a change waiting there would show in the
    // comparison.
    FConfigCache::Get().Flush(false);
    FString After;
    FFileHelper::LoadFileToString(After, PlayerIni);
    EXPECT_EQ(After, Before);
    EXPECT_EQ(Ini().find("VoiceOption"), FString::npos);   // nor into the run's own ini
}
