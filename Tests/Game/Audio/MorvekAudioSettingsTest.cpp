// The flow's settings reaching the audio and the device, and the preload of effect sounds and
// voice recordings.

#include "Support/MorvekAudioTestFixture.h"

#include "Flow/MorvekFlowProfileSave.h"

namespace
{
// Checks that settings changed through the flow arrive at the audio object or the device, and that
// effect sounds and voice recordings are loaded ahead of use. The cues here cover the cases of the
// preload list: one file named twice in different case, one that SetUp never writes, and one music
// file. Each test calls StartWith itself, because the command line decides whether a preload
// happens at all.
const char* const PreloadTable = R"({
  "cues": [
    {"CueID": "a", "Files": ["/Game/MorvekDemo/Audio/P/a1", "/Game/MorvekDemo/Audio/P/a2", "/Game/MorvekDemo/Audio/P/a3"]},
    {"CueID": "b", "Files": ["/Game/MorvekDemo/Audio/P/b1", "/Game/MorvekDemo/Audio/P/A1", "/Game/MorvekDemo/Audio/P/gone"]},
    {"CueID": "song", "Category": "Music", "Files": ["/Game/MorvekDemo/Audio/P/song"]}
  ]})";
}

class MorvekAudioSettings : public FMorvekAudioTest
{
protected:
    void SetUp() override
    {
        FMorvekAudioTest::SetUp();
        for (const char* Name : {"P/a1", "P/a2", "P/a3", "P/b1", "P/song", "VoiceTurbo/vo_turbo_x_0", "VoiceBase/vo_base_x_0",
                                 "VoiceFinal/vo_x_0"})
            WriteSound(Name, 0.1);
    }
    static bool Has(const std::vector<FString>& Paths, const FString& Path)
    {
        // An exact comparison, case included, which lets a test tell P/a1 from P/A1.
        return std::find(Paths.begin(), Paths.end(), Path) != Paths.end();
    }
};

TEST_F(MorvekAudioSettings, FlowSettingsReachTheAudioAndTheDevice)
{
    StartWith(PreloadTable);
    Frames(1);
    Flow->SetAudioVolume(0, 0.3f);
    Flow->SetAudioVolume(1, 0.6f);
    Flow->SetAudioVolume(2, 0.9f);
    EXPECT_FLOAT_EQ(Audio->MusicVolume, 0.3f);
    EXPECT_FLOAT_EQ(Audio->EffectsVolume, 0.6f);
    EXPECT_FLOAT_EQ(Audio->VoiceVolume, 0.9f);
    Flow->SetVoices(false);
    EXPECT_FALSE(Audio->bVoices);
    Flow->SetQuietWhenTalking(true);
    EXPECT_TRUE(Audio->bQuietWhenTalking);
    // The master setting is the device's; the audio's own master stays 1.
    Flow->SetMasterVolume(0.4f);
    EXPECT_FLOAT_EQ(Device().GetMasterVolume(), 0.4f);
    EXPECT_FLOAT_EQ(Audio->MasterVolume, 1.0f);
    // Puts the device back to full volume, so that the 0.4 does not stay behind on it.
    Flow->SetMasterVolume(1.0f);
}

TEST_F(MorvekAudioSettings, EffectsAndVoicesArePreloadedFourAtATime)
{
    StartWith(PreloadTable);
    Frames(1);
    ASSERT_TRUE(Audio->bPreloadStarted);
    ASSERT_NE(Audio->PreloadManager, nullptr);
    // A reference to the live list, so the loop below compares against its current size.
    const std::vector<FString>& Paths = Audio->PreloadPaths;
    EXPECT_TRUE(Has(Paths, Package("P/a1")));
    EXPECT_TRUE(Has(Paths, Package("P/b1")));
    EXPECT_FALSE(Has(Paths, Package("P/A1")));   // the same file once
    EXPECT_FALSE(Has(Paths, Package("P/song")));  // music is not preloaded
    for (const char* Voice : {"VoiceTurbo/vo_turbo_x_0", "VoiceBase/vo_base_x_0", "VoiceFinal/vo_x_0"})
    {
        // Compared without regard to case, unlike Has, so the test leaves open how the list spells
        // a recording's path.
        bool bFound = false;
        for (const FString& Path : Paths)
            bFound |= Str::EqualsIgnoreCase(Path, Package(Voice));
        EXPECT_TRUE(bFound) << Voice;
    }
    // Never more than four in flight; the list runs out over frames.
    int32 Frame = 0;
    // Runs while a request is open or a path is still waiting. The limit of 500 turns a stalled
    // preload into a failed check below instead of an endless loop.
    for (; Frame < 500 && (!Audio->PreloadRequests.empty() || Audio->PreloadNextIndex < int32(Paths.size())); ++Frame)
    {
        EXPECT_LE(Audio->PreloadRequests.size(), 4u);
        Frames(1);
    }
    // At least seven paths at four a time cannot all be requested in one go.
    EXPECT_GT(Frame, 1);
    EXPECT_TRUE(Audio->PreloadRequests.empty());
    EXPECT_EQ(Audio->PreloadNextIndex, int32(Paths.size()));
    for (const char* File : {"P/a1", "P/a2", "P/a3", "P/b1"})
    {
        // Loaded sounds are keyed by the path in lower case, so a lookup has to lower it too.
        const auto It = Audio->LoadedSounds.find(Str::ToLower(Package(File)));
        ASSERT_NE(It, Audio->LoadedSounds.end()) << File;
        EXPECT_NE(It->second, nullptr) << File;
    }
    // A file that does not exist is passed over, not loaded.
    EXPECT_EQ(Audio->LoadedSounds.count(Str::ToLower(Package("P/gone"))), 0u);
    EXPECT_EQ(Audio->LoadedSounds.count(Str::ToLower(Package("P/song"))), 0u);
}

TEST_F(MorvekAudioSettings, NoPreloadSwitchLoadsOnFirstPlay)
{
    StartWith(PreloadTable, "?Scene=Title", "-MorvekNoPreload");
    Frames(5);
    // Set even with the switch, so this flag alone does not tell that anything is being loaded;
    // the null manager and the empty list do.
    EXPECT_TRUE(Audio->bPreloadStarted);
    EXPECT_EQ(Audio->PreloadManager, nullptr);
    EXPECT_TRUE(Audio->PreloadPaths.empty());
    EXPECT_TRUE(Audio->LoadedSounds.empty());
    EXPECT_TRUE(Audio->PlayCue(World(), FName("a")));
    // The cue names three files, but one play loads just the one it uses.
    EXPECT_EQ(Audio->LoadedSounds.size(), 1u);
}
