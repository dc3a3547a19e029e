/*
 * Drives an audio device by hand on a back end that makes no sound, so voice lifetimes, clocks,
 * fades, pausing, spatial gain and recording can be checked against exact numbers. A test starts
 * voices with Play, changes them through their handles and moves time on with Run or Update, so
 * results depend on the steps given and not on the wall clock. State is read back from the device
 * through Info and from the back end through the raw pointer Null. Finished callbacks arrive in
 * Update, so checks on them come after one.
 */
#include "Audio/AudioDevice.h"
#include "Audio/NullAudioBackend.h"
#include "Audio/SoundDecoder.h"
#include "AudioTestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

using namespace AudioTest;

namespace
{
// A device on the null back end, with a raw view of the back end for what only it knows.
class NullAudio : public ::testing::Test
{
protected:
    // Not owned: it points into Device and dangles once that device is destroyed, so MakeDevice
    // replaces both together.
    FNullAudioBackend* Null = nullptr;
    std::unique_ptr<FAudioDevice> Device;
    std::shared_ptr<const FSoundData> OneSecond = MakeTone("Audio/one_second.wav", 1.0);

    void SetUp() override { MakeDevice({}); }
    void MakeDevice(const FAudioDeviceSettings& Settings)
    {
        auto Backend = std::make_unique<FNullAudioBackend>();
        // Taken before the move below, which leaves Backend empty.
        Null = Backend.get();
        Device = std::make_unique<FAudioDevice>(std::move(Backend), Settings);
    }
    // Frames of 0.1 s, as a fixed-step game would run them.
    void Run(int32 Frames, double Step = 0.1)
    {
        for (int32 I = 0; I < Frames; ++I)
            Device->Update(Step);
    }
    // A failed lookup fails the test but does not stop it; the caller then gets a default-made
    // info.
    FAudioVoiceInfo Info(FAudioVoiceHandle H)
    {
        FAudioVoiceInfo Out;
        EXPECT_TRUE(Device->GetVoiceInfo(H, Out));
        return Out;
    }
};
}

TEST_F(NullAudio, OneShotPlaysToItsEndAndReportsOnce)
{
    FAudioPlayParams Params;
    Params.Volume = 0.7f;
    Params.Pitch = 1.25f;
    const FAudioVoiceHandle H = Device->Play(OneSecond, Params);
    ASSERT_TRUE(H.IsValid());
    EXPECT_TRUE(Device->IsPlaying(H));
    EXPECT_EQ(Device->GetPlayCount("Audio/one_second.wav"), 1);

    const std::vector<FAudioVoiceInfo> Active = Device->GetActiveVoices();
    ASSERT_EQ(Active.size(), 1u);
    EXPECT_EQ(Active[0].SoundPath, "Audio/one_second.wav");
    EXPECT_FLOAT_EQ(Active[0].Volume, 0.7f);
    EXPECT_FLOAT_EQ(Active[0].Pitch, 1.25f);
    EXPECT_FALSE(Active[0].bSpatial);

    int32 Calls = 0;
    FAudioVoiceHandle Reported;
    // The callback writes to locals by reference, so they must outlive the updates that may call
    // it.
    ASSERT_TRUE(Device->SetFinishedCallback(H, [&](FAudioVoiceHandle Done) { ++Calls; Reported = Done; }));

    Run(4);   // 0.4 s at pitch 1.25 = 0.5 s into the sound
    EXPECT_NEAR(Device->GetPlaybackTime(H), 0.5, 1e-9);
    EXPECT_TRUE(Device->IsPlaying(H));
    Run(4);   // 1.0 s reached
    EXPECT_FALSE(Device->IsPlaying(H));
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Reported, H);
    // Extra frames after the end show that the callback is not repeated.
    Run(5);
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Device->GetNumActiveVoices(), 0);
    // The handle is dead by now, and a dead handle reads as time zero.
    EXPECT_EQ(Device->GetPlaybackTime(H), 0.0);
}

TEST_F(NullAudio, StaleHandlesNeverReachANewVoice)
{
    const FAudioVoiceHandle Old = Device->Play(OneSecond);
    Device->Stop(Old);
    EXPECT_FALSE(Device->IsPlaying(Old));
    // A step of zero gives the device an update without moving any clock.
    Device->Update(0.0);

    const FAudioVoiceHandle New = Device->Play(OneSecond);
    EXPECT_EQ(New.Id, Old.Id);   // the slot is reused...
    EXPECT_NE(New, Old);         // ...under a new serial
    // Old and New share an Id, so just the serial tells them apart. Matching on Id alone would
    // stop and mute the new voice here.
    Device->Stop(Old);
    Device->SetVolume(Old, 0.0f);
    EXPECT_TRUE(Device->IsPlaying(New));
    EXPECT_FLOAT_EQ(Info(New).Volume, 1.0f);
    EXPECT_FALSE(Device->SetFinishedCallback(Old, [](FAudioVoiceHandle) {}));
    // A default handle and a made-up one must both be answered with false.
    EXPECT_FALSE(Device->IsPlaying(FAudioVoiceHandle{}));
    EXPECT_FALSE(Device->IsPlaying(FAudioVoiceHandle{99, 1}));
}

TEST_F(NullAudio, StopAndFlushEndVoicesAndCallBackNextUpdate)
{
    FAudioPlayParams Persistent;
    Persistent.bPersistAcrossMapLoad = true;
    Persistent.bLooping = true;
    const FAudioVoiceHandle A = Device->Play(OneSecond);
    const FAudioVoiceHandle B = Device->Play(OneSecond, Persistent);
    const FAudioVoiceHandle C = Device->Play(OneSecond);
    std::vector<FAudioVoiceHandle> Ended;
    for (FAudioVoiceHandle H : {A, B, C})
        Device->SetFinishedCallback(H, [&](FAudioVoiceHandle Done) { Ended.push_back(Done); });

    Device->Stop(A);
    EXPECT_FALSE(Device->IsPlaying(A));
    EXPECT_TRUE(Ended.empty());   // delivered in Update, not inside Stop
    // The flush ends C but spares B, which was started with bPersistAcrossMapLoad.
    Device->FlushForMapChange();
    EXPECT_TRUE(Device->IsPlaying(B));
    EXPECT_FALSE(Device->IsPlaying(C));
    Device->Update(0.1);
    // A was ended by Stop and C by the flush; both are reported in the same update, in that order.
    EXPECT_EQ(Ended, (std::vector<FAudioVoiceHandle>{A, C}));

    // Unlike the flush, StopAll takes the persistent voice too, which brings the third callback.
    Device->StopAll();
    Device->Update(0.1);
    EXPECT_EQ(Ended.size(), 3u);
    EXPECT_EQ(Null->NumVoices(), 0);
}

TEST_F(NullAudio, AnEndedVoiceLetsGoOfItsSamplesAtOnce)
{
    // A map load frees the sounds no voice holds right after the flush, before the next update.
    FAudioPlayParams Persistent;
    Persistent.bPersistAcrossMapLoad = true;
    // Separate copies, so that each sound has a use count of its own that OneSecond's other owners
    // cannot disturb.
    const auto Stopped = std::make_shared<const FSoundData>(*OneSecond);
    const auto Flushed = std::make_shared<const FSoundData>(*OneSecond);
    const auto Kept = std::make_shared<const FSoundData>(*OneSecond);
    const FAudioVoiceHandle A = Device->Play(Stopped);
    Device->Play(Flushed);
    Device->Play(Kept, Persistent);
    Device->Stop(A);
    Device->FlushForMapChange();
    // One owner left means just this test's pointer. No Update runs before this check, because the
    // release must not wait for one.
    EXPECT_EQ(Stopped.use_count(), 1);
    EXPECT_EQ(Flushed.use_count(), 1);
    EXPECT_GT(Kept.use_count(), 1);
}

TEST_F(NullAudio, LoopsWrapAndStartOffsetsApply)
{
    FAudioPlayParams Loop;
    Loop.bLooping = true;
    Loop.StartTime = 2.25;   // wraps into the sound
    const FAudioVoiceHandle L = Device->Play(OneSecond, Loop);
    // 2.25 s into a 1 s loop is two whole turns and 0.25 s.
    EXPECT_NEAR(Device->GetPlaybackTime(L), 0.25, 1e-9);

    FAudioPlayParams Late;
    Late.StartTime = 0.7;
    const FAudioVoiceHandle S = Device->Play(OneSecond, Late);
    FAudioPlayParams PastEnd;
    // Without looping a start past the end does not wrap: the voice gets a valid handle and
    // finishes in the first update.
    PastEnd.StartTime = 5.0;
    const FAudioVoiceHandle P = Device->Play(OneSecond, PastEnd);
    ASSERT_TRUE(P.IsValid());   // it did start, and ends at once
    bool bPastEndReported = false;
    Device->SetFinishedCallback(P, [&](FAudioVoiceHandle) { bPastEndReported = true; });

    Run(1);
    EXPECT_TRUE(bPastEndReported);
    EXPECT_NEAR(Device->GetPlaybackTime(S), 0.8, 1e-9);
    // S stood at 0.8 s, and three more frames carry it past its 1 s end.
    Run(3);
    EXPECT_FALSE(Device->IsPlaying(S));
    Run(20);
    EXPECT_TRUE(Device->IsPlaying(L));
    // 1 + 3 + 20 frames make 2.4 s, so the loop stands at 2.65 s, which wraps to 0.65 s.
    EXPECT_NEAR(Device->GetPlaybackTime(L), std::fmod(0.25 + 2.4, 1.0), 1e-6);
}

TEST_F(NullAudio, FadesAreLinearOverTime)
{
    // Long enough that the voice cannot end while the fades are being measured.
    const FAudioVoiceHandle H = Device->Play(MakeTone("Audio/long.wav", 30.0));
    Device->FadeTo(H, 0.2f, 1.0f);
    struct FStep { int32 Frames; float Level; };
    // Frame counts add up from row to row. The fade drops 0.8 in ten frames, 0.08 each: 0.84 after
    // two, 0.6 after five, 0.2 after ten, and then it holds.
    for (const FStep& S : {FStep{0, 1.0f}, FStep{2, 0.84f}, FStep{3, 0.6f}, FStep{5, 0.2f}, FStep{3, 0.2f}})
    {
        Run(S.Frames);
        EXPECT_NEAR(Info(H).Level, S.Level, 1e-5) << "after " << S.Frames << " more frames";
    }
    EXPECT_NEAR(Null->GetVoiceDescs()[0].Gain, 0.2f, 1e-5);   // the back end hears the level

    Device->SetVolume(H, 0.5f);
    // 0.5 x 0.2 = 0.1, seen without an update in between.
    EXPECT_NEAR(Info(H).Gain, 0.1f, 1e-6);   // volume x level

    Device->FadeTo(H, 0.9f, 0.0f);   // zero duration: at once
    EXPECT_FLOAT_EQ(Info(H).Level, 0.9f);

    // A fade-in starts again from silence, whatever the level was. Two of its five frames give 0.8
    // x 0.2 / 0.5 = 0.32.
    Device->FadeIn(H, 0.5f, 0.8f);
    EXPECT_FLOAT_EQ(Info(H).Level, 0.0f);
    Run(2);
    EXPECT_NEAR(Info(H).Level, 0.32f, 1e-5);
    Run(3);
    EXPECT_NEAR(Info(H).Level, 0.8f, 1e-6);
}

TEST_F(NullAudio, FadeOutAndStopEndsTheVoice)
{
    const FAudioVoiceHandle H = Device->Play(MakeTone("Audio/long.wav", 30.0));
    bool bFinished = false;
    Device->SetFinishedCallback(H, [&](FAudioVoiceHandle) { bFinished = true; });
    Device->FadeOutAndStop(H, 0.4f);
    Run(2);
    EXPECT_TRUE(Device->IsPlaying(H));
    EXPECT_TRUE(Info(H).bStopping);
    EXPECT_NEAR(Info(H).Level, 0.5f, 1e-5);
    Device->FadeTo(H, 1.0f, 0.1f);   // a voice on its way out stays on its way out
    // If this ten-second fade replaced the first one, the voice would still be playing after the
    // two frames below.
    Device->FadeOutAndStop(H, 10.0f);
    Run(2);
    EXPECT_FALSE(Device->IsPlaying(H));
    EXPECT_TRUE(bFinished);

    const FAudioVoiceHandle Now = Device->Play(OneSecond);
    // With no duration the voice ends inside the call, before any update.
    Device->FadeOutAndStop(Now, 0.0f);
    EXPECT_FALSE(Device->IsPlaying(Now));
}

TEST_F(NullAudio, PauseHoldsGameSoundsButNotUISounds)
{
    FAudioPlayParams UI;
    UI.bUISound = true;
    const FAudioVoiceHandle Game = Device->Play(OneSecond);
    const FAudioVoiceHandle Menu = Device->Play(OneSecond, UI);
    // Both fades lose 0.1 a frame, so a level shows how many frames its voice has really lived
    // through.
    Device->FadeTo(Game, 0.0f, 1.0f);
    Device->FadeTo(Menu, 0.0f, 1.0f);
    Run(2);

    Device->SetPaused(true);
    // A game sound may be started during a pause: it gets its voice but waits at time zero.
    const FAudioVoiceHandle StartedPaused = Device->Play(OneSecond);
    const FAudioVoiceHandle MenuPaused = Device->Play(OneSecond, UI);
    Run(3);
    // Two frames ran before the pause and none count during it, while the menu sound has had all
    // five.
    EXPECT_NEAR(Device->GetPlaybackTime(Game), 0.2, 1e-9);   // held, fade held too
    EXPECT_NEAR(Info(Game).Level, 0.8f, 1e-5);
    EXPECT_TRUE(Info(Game).bPaused);
    // A paused voice still counts as playing.
    EXPECT_TRUE(Device->IsPlaying(Game));
    EXPECT_NEAR(Device->GetPlaybackTime(Menu), 0.5, 1e-9);
    EXPECT_NEAR(Info(Menu).Level, 0.5f, 1e-5);
    EXPECT_NEAR(Device->GetPlaybackTime(StartedPaused), 0.0, 1e-9);
    EXPECT_NEAR(Device->GetPlaybackTime(MenuPaused), 0.3, 1e-9);

    Device->SetPaused(false);
    Run(1);
    EXPECT_NEAR(Device->GetPlaybackTime(Game), 0.3, 1e-9);
    EXPECT_NEAR(Device->GetPlaybackTime(StartedPaused), 0.1, 1e-9);
    EXPECT_FALSE(Info(Game).bPaused);
}

TEST_F(NullAudio, CallbacksMayPlayAndStop)
{
    const std::shared_ptr<const FSoundData> Short = MakeTone("Audio/short.wav", 0.1);
    const FAudioVoiceHandle First = Device->Play(Short);
    FAudioVoiceHandle Next;
    // The callback runs inside Update and starts a voice there, so delivery has to cope with the
    // set of voices changing under it.
    Device->SetFinishedCallback(First, [&](FAudioVoiceHandle) {
        Next = Device->Play(Short);
        Device->Stop(First);   // already ended: nothing happens
    });
    Run(1);
    ASSERT_TRUE(Next.IsValid());
    // Next is as long as one frame. Had the update that started it also advanced it, it would be
    // over already.
    EXPECT_TRUE(Device->IsPlaying(Next));
    EXPECT_EQ(Device->GetPlayCount("Audio/short.wav"), 2);
}

TEST_F(NullAudio, RefusedPlaysAreNotCounted)
{
    // Replaces the device from SetUp, and Null with it, to get a limit small enough to fill.
    MakeDevice(FAudioDeviceSettings{.bNullBackend = true, .MaxVoices = 2});
    FWarningCapture Log;
    EXPECT_TRUE(Device->Play(OneSecond).IsValid());
    EXPECT_TRUE(Device->Play(OneSecond).IsValid());
    EXPECT_FALSE(Device->Play(OneSecond).IsValid());
    EXPECT_FALSE(Device->Play(nullptr).IsValid());
    // A default-made sound has no samples to play and is refused like a null one.
    EXPECT_FALSE(Device->Play(std::make_shared<FSoundData>()).IsValid());
    EXPECT_EQ(Device->GetPlayCount("Audio/one_second.wav"), 2);
    EXPECT_EQ(Log.Warnings.size(), 3u);
    // Just the path that really played has an entry; the null and empty sounds left none.
    EXPECT_EQ(Device->GetPlayCounts().size(), 1u);
}

TEST_F(NullAudio, AFullSpellWarnsOnceAndCountsTheRestWhenAVoiceFrees)
{
    MakeDevice(FAudioDeviceSettings{.bNullBackend = true, .MaxVoices = 1});
    FWarningCapture Log;
    const FAudioVoiceHandle First = Device->Play(OneSecond);
    ASSERT_TRUE(First.IsValid());
    for (int32 I = 0; I < 5; ++I)
        EXPECT_FALSE(Device->Play(OneSecond).IsValid());
    // Five refusals give one warning. The other four are held back as a count until a voice frees.
    ASSERT_EQ(Log.Warnings.size(), 1u);
    EXPECT_NE(Log.Warnings[0].find("all 1 voices busy"), std::string::npos) << Log.Warnings[0];

    // The count line comes from within Stop, with no update needed.
    Device->Stop(First);
    ASSERT_EQ(Log.Warnings.size(), 2u);
    EXPECT_NE(Log.Warnings[1].find("4 more sounds dropped"), std::string::npos) << Log.Warnings[1];

    // A new spell warns again; one that refused a single sound adds no count line.
    const FAudioVoiceHandle Second = Device->Play(OneSecond);
    // The only voice is available again straight after Stop, although no update has run.
    ASSERT_TRUE(Second.IsValid());
    EXPECT_FALSE(Device->Play(OneSecond).IsValid());
    Device->Stop(Second);
    // Two lines from the first spell and one from the second.
    EXPECT_EQ(Log.Warnings.size(), 3u);
}

TEST(AudioAttenuation, SphereGainTable)
{
    struct FCase { double Distance; float Inner; float Falloff; float Gain; };
    // Gain is 1 up to the inner radius, then falls in a straight line to 0 at inner plus falloff:
    // at 6000, 1 - 4500 / 9000 = 0.5. A falloff of zero makes a hard edge. A negative inner radius
    // counts as zero, so 50 with a falloff of 100 gives 0.5, not 0.4.
    const FCase Cases[] = {
        {0, 1500, 9000, 1.0f},     {1500, 1500, 9000, 1.0f},   {6000, 1500, 9000, 0.5f},
        {8250, 1500, 9000, 0.25f}, {10500, 1500, 9000, 0.0f},  {50000, 1500, 9000, 0.0f},
        {100, 0, 400, 0.75f},      {100, 200, 0, 1.0f},        {201, 200, 0, 0.0f},
        {50, -10, 100, 0.5f},
    };
    for (const FCase& C : Cases)
        EXPECT_NEAR(FAudioDevice::GetAttenuationGain(C.Distance, C.Inner, C.Falloff), C.Gain, 1e-6)
            << C.Distance << " inner " << C.Inner << " falloff " << C.Falloff;
}

TEST_F(NullAudio, SpatialGainAndPanFollowTheListener)
{
    FAudioPlayParams At;
    At.bSpatial = true;
    At.bLooping = true;
    At.Location = FVector(0, 6000, 0);   // 60 m to the listener's right
    At.AttenuationInnerRadius = 1500;
    At.AttenuationFalloffDistance = 9000;
    At.Volume = 0.8f;
    const FAudioVoiceHandle H = Device->Play(OneSecond, At);
    EXPECT_NEAR(Info(H).Attenuation, 0.5f, 1e-6);
    // Volume 0.8 x attenuation 0.5.
    EXPECT_NEAR(Info(H).Gain, 0.4f, 1e-6);
    FVector Pan = Null->GetVoiceDescs()[0].Pan;
    EXPECT_NEAR(Pan.Y, 1.0, 1e-9);   // heard from the right
    EXPECT_NEAR(Pan.X, 0.0, 1e-9);

    // Turn to face +Y: the sound is now straight ahead; move close: full volume.
    Device->SetListener(FVector(0, 5000, 0), FVector(0, 2, 0), FVector(0, 0, 1));
    // Read without an update, so a listener change must reach the back end's voices at once. The
    // forward vector had length 2, and a Pan.X of 1 shows that its length does not matter.
    Pan = Null->GetVoiceDescs()[0].Pan;
    EXPECT_NEAR(Pan.X, 1.0, 1e-9);
    EXPECT_NEAR(Pan.Y, 0.0, 1e-9);
    // The sound is now 1000 units away, inside the inner radius of 1500.
    EXPECT_NEAR(Info(H).Attenuation, 1.0f, 1e-6);

    // Facing +Y with Z up, right is -X (left-handed axes): a sound at lower X is on the right.
    Device->SetListener(FVector(1000, 5000, 0), FVector(0, 1, 0), FVector(0, 0, 1));
    Pan = Null->GetVoiceDescs()[0].Pan;
    // The sound lies 1000 ahead and 1000 to the right, so a pan of length one has the same share
    // on both axes.
    EXPECT_NEAR(Pan.X, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(Pan.Y, std::sqrt(0.5), 1e-9);

    // A 2D voice is never attenuated, wherever the listener goes.
    const FAudioVoiceHandle Flat = Device->Play(OneSecond);
    Device->SetListener(FVector(1e6, 0, 0), FVector(1, 0, 0), FVector(0, 0, 1));
    Device->Update(0.1);
    EXPECT_FLOAT_EQ(Info(Flat).Gain, 1.0f);
    // A million units is far past 10500, where this voice's falloff reaches zero.
    EXPECT_FLOAT_EQ(Info(H).Gain, 0.0f);
}

TEST_F(NullAudio, MasterVolumeReachesTheBackEnd)
{
    Device->SetMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(Null->GetMasterGain(), 0.25f);
    // Values above 1 are clamped.
    Device->SetMasterVolume(3.0f);
    EXPECT_FLOAT_EQ(Device->GetMasterVolume(), 1.0f);
}

TEST_F(NullAudio, RecordingWithSoundOffWritesSilenceOfTheGameTime)
{
    // The process id keeps test runs going on side by side out of each other's files.
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("morvek_rec_" + std::to_string(getpid()));
    const FString Path = (Dir / "Reel" / "reel_audio.wav").string();
    ASSERT_TRUE(Device->StartRecording(Path));
    // A second start is refused and leaves the running recording alone, as the checks below show.
    EXPECT_FALSE(Device->StartRecording(Path));
    Device->Play(OneSecond);
    Run(30, 1.0 / 30.0);
    EXPECT_TRUE(Device->IsRecording());
    ASSERT_TRUE(Device->StopRecording());
    EXPECT_FALSE(Device->StopRecording());

    FSoundData Wav;
    ASSERT_TRUE(FSoundDecoder::LoadFromFile(Path, Wav));
    EXPECT_EQ(Wav.NumChannels, 2);
    // Thirty steps of 1/30 s are one second of game time, 1600 frames a step at 48 kHz, however
    // quickly the loop ran.
    EXPECT_EQ(Wav.GetNumFrames(), 48000);
    EXPECT_TRUE(std::ranges::all_of(Wav.GetSamples(), [](int16 S) { return S == 0; }));
    std::filesystem::remove_all(Dir);
}
