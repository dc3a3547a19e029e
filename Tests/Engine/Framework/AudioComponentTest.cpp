// Audio components and the sound calls of UGameplayStatics on a silent device: fades, the
// finished event, auto-destroy, map flushes, attenuation of located sounds, the primary volume.
#include "FrameworkTestTypes.h"
#include "Assets/SoundWave.h"
#include "Audio/AudioDevice.h"
#include "Framework/Components/AudioComponent.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/Components/SoundAttenuation.h"
#include "Framework/GameEngine.h"
#include "Framework/GameplayStatics.h"

#include <gtest/gtest.h>

namespace
{
// A mono sound of Seconds at 1 kHz.
USoundWave* MakeSound(UObject* Outer, const char* Path, double Seconds)
{
    auto Data = std::make_shared<FSoundData>();
    Data->SourcePath = Path;
    Data->NumChannels = 1;
    Data->SampleRate = 1000;
    // One sample per millisecond: 0.5 s gives 500 samples, so a sound's length in the tests
    // follows directly from Seconds.
    Data->Samples.assign(size_t(Seconds * 1000.0), int16(1000));
    USoundWave* Sound = NewObject<USoundWave>(Outer);
    Sound->SetSoundData(Data);
    return Sound;
}

class AudioComponentTest : public ::testing::Test
{
protected:
    // The global device pointer refers to a fixture member, so TearDown has to clear it before the
    // fixture is destroyed.
    void SetUp() override { FEngineDevices::SetAudioDevice(&Device); }
    void TearDown() override { FEngineDevices::SetAudioDevice(nullptr); }

    // Frames of the device only (fades and ends follow the device's Update).
    void Advance(double Seconds, int32 Steps = 10)
    {
        // Splits the time into equal updates, so a fade is stepped through rather than jumped:
        // Advance(0.5) is ten updates of 0.05 s.
        for (int32 I = 0; I < Steps; ++I)
            Device.Update(Seconds / Steps);
    }
    float Level(FAudioVoiceHandle Handle) const
    {
        FAudioVoiceInfo Info;
        // A voice that no longer exists reads as -1, which can't be confused with a live voice
        // faded to 0.
        return Device.GetVoiceInfo(Handle, Info) ? Info.Level : -1.0f;
    }

    // The order of these members matters. The actor needs the world and the sounds need the actor
    // as their outer, while destruction runs in reverse, so the world goes before the device.
    FAudioDevice Device{CreateNullAudioBackend()};
    FTestWorld World;
    ATestActor* Actor = World->SpawnActor<ATestActor>();
    USoundWave* Long = MakeSound(Actor, "long.wav", 10.0);
    USoundWave* Short = MakeSound(Actor, "short.wav", 0.5);
};

UAudioComponent* AddAudio(ATestActor* Actor, USoundBase* Sound)
{
    auto* Audio = NewObject<UAudioComponent>(Actor);
    Audio->SetupAttachment(Actor->Root);
    Audio->RegisterComponent();
    Audio->SetSound(Sound);
    return Audio;
}
}

TEST_F(AudioComponentTest, FadesMoveTheLevelLinearlyAndFadeOutEndsWithOneFinishedEvent)
{
    UAudioComponent* Audio = AddAudio(Actor, Long);
    int32 Finished = 0;
    Audio->OnAudioFinished.AddLambda([&Finished] { ++Finished; });

    // The fade rises from 0 to 0.8 over one second, so it stands at 0.4 after half of it.
    ASSERT_TRUE(Audio->FadeIn(1.0f, 0.8f));
    const FAudioVoiceHandle Voice = Audio->GetVoiceHandle();
    Advance(0.5);
    EXPECT_NEAR(Level(Voice), 0.4f, 1e-3f);
    Advance(0.5);
    EXPECT_NEAR(Level(Voice), 0.8f, 1e-3f);

    // Two seconds from 0.8 down to 0.2; after one second the level is 0.8 - 0.6 / 2 = 0.5.
    Audio->AdjustVolume(2.0f, 0.2f);
    Advance(1.0);
    EXPECT_NEAR(Level(Voice), 0.5f, 1e-3f);
    Audio->SetVolumeMultiplier(0.5f);
    FAudioVoiceInfo Info;
    // Read without an update in between: the multiplier reaches the playing voice at once, and as
    // its volume, not through the fade.
    ASSERT_TRUE(Device.GetVoiceInfo(Voice, Info));
    EXPECT_FLOAT_EQ(Info.Volume, 0.5f);

    // After 0.25 s the fade is only half done, so the sound still plays and no event may have
    // come. The next 0.5 s carries it past its end.
    Audio->FadeOut(0.5f, 0.0f);
    Advance(0.25);
    EXPECT_TRUE(Audio->IsPlaying());
    EXPECT_EQ(Finished, 0);
    Advance(0.5);
    // An update of zero seconds moves no time but gives the device one more pass to report an end.
    Device.Update(0.0);
    EXPECT_FALSE(Audio->IsPlaying());
    EXPECT_EQ(Finished, 1);
    Advance(1.0);
    EXPECT_EQ(Finished, 1);
}

TEST_F(AudioComponentTest, FinishedEventOncePerPlayAndNotForAReplacedPlay)
{
    UAudioComponent* Audio = AddAudio(Actor, Short);
    int32 Finished = 0;
    Audio->OnAudioFinished.AddLambda([&Finished] { ++Finished; });

    ASSERT_TRUE(Audio->Play());
    // Starts 0.1 s into the sound. After 0.2 s it is at 0.3 s and still playing; another 0.3 s
    // takes it past the end at 0.5 s.
    ASSERT_TRUE(Audio->Play(0.1f));   // replaces the first play silently
    Advance(0.2);
    EXPECT_EQ(Finished, 0);
    EXPECT_TRUE(Audio->IsPlaying());
    Advance(0.3);
    Device.Update(0.0);
    EXPECT_EQ(Finished, 1);            // the second play ran out at 0.5 s into the sound
    EXPECT_FALSE(Audio->IsPlaying());

    ASSERT_TRUE(Audio->Play());
    // Stopping by hand counts as a finish too. IsPlaying is false at once, while the event is only
    // checked after the next update.
    Audio->Stop();
    EXPECT_FALSE(Audio->IsPlaying());
    Device.Update(0.0);
    EXPECT_EQ(Finished, 2);

    // Nothing to play: no voice, no event.
    Audio->SetSound(nullptr);
    EXPECT_FALSE(Audio->Play());
    Device.Update(0.0);
    EXPECT_EQ(Finished, 2);
}

TEST_F(AudioComponentTest, DestroyingOrUnregisteringStopsTheSound)
{
    UAudioComponent* Audio = AddAudio(Actor, Long);
    ASSERT_TRUE(Audio->Play());
    Audio->UnregisterComponent();
    EXPECT_FALSE(Audio->IsPlaying());

    // Registering again makes the component playable again; the earlier stop is not final.
    Audio->RegisterComponent();
    ASSERT_TRUE(Audio->Play());
    // Taken while the component is alive, so that the device can be asked about the voice after
    // the actor is gone.
    const FAudioVoiceHandle Voice = Audio->GetVoiceHandle();
    Actor->Destroy();
    EXPECT_FALSE(Device.IsPlaying(Voice));
}

TEST_F(AudioComponentTest, SpawnSound2DAutoDestroysAndPersistsOnlyWhenAsked)
{
    // The last two arguments let it survive a map change and turn auto-destroy off, so the test
    // has to destroy this one itself at the end.
    UAudioComponent* Kept = UGameplayStatics::SpawnSound2D(Actor, Long, 0.7f, 1.2f, 0.0f, nullptr, true, false);
    UAudioComponent* Flushed = UGameplayStatics::SpawnSound2D(Actor, Long);
    UAudioComponent* Ending = UGameplayStatics::SpawnSound2D(Actor, Short);
    ASSERT_TRUE(Kept && Flushed && Ending);
    EXPECT_EQ(UGameplayStatics::SpawnSound2D(Actor, nullptr), nullptr);
    EXPECT_EQ(UGameplayStatics::SpawnSound2D(nullptr, Long), nullptr);

    FAudioVoiceInfo Info;
    ASSERT_TRUE(Device.GetVoiceInfo(Kept->GetVoiceHandle(), Info));
    EXPECT_FLOAT_EQ(Info.Volume, 0.7f);
    EXPECT_FLOAT_EQ(Info.Pitch, 1.2f);
    EXPECT_TRUE(Info.bUISound);
    EXPECT_TRUE(Info.bPersistAcrossMapLoad);

    // The component is destroyed during the updates, so a weak pointer is needed to look at it
    // afterwards.
    TWeakObjectPtr<UAudioComponent> WeakEnding(Ending);
    Advance(0.6);
    EXPECT_FALSE(WeakEnding.IsValid());   // auto-destroyed after its end

    TWeakObjectPtr<UAudioComponent> WeakFlushed(Flushed);
    // The flush ends voices that don't persist, and the following update lets their components be
    // destroyed.
    Device.FlushForMapChange();
    Device.Update(0.0);
    EXPECT_TRUE(Kept->IsPlaying());
    EXPECT_FALSE(WeakFlushed.IsValid());
    Kept->DestroyComponent();
}

TEST_F(AudioComponentTest, PlaySound2DIsAUISoundThatPlaysWhilePaused)
{
    EXPECT_FALSE(UGameplayStatics::PlaySound2D(Actor, nullptr));
    Device.SetPaused(true);
    ASSERT_TRUE(UGameplayStatics::PlaySound2D(Actor, Short, 0.5f, 2.0f));
    // The last argument turns the UI flag off, so this sound is held by the pause while the one
    // before it runs on.
    ASSERT_TRUE(UGameplayStatics::PlaySound2D(Actor, Long, 1.0f, 1.0f, 0.0f, nullptr, nullptr, false));
    Device.Update(0.0);
    int32 Paused = 0, Running = 0;
    // The conditional yields one of the two counters itself, so the increment changes that
    // variable.
    for (const FAudioVoiceInfo& Info : Device.GetActiveVoices())
        (Info.bPaused ? Paused : Running)++;
    EXPECT_EQ(Running, 1);
    EXPECT_EQ(Paused, 1);
    // 0.5 s at double pitch lasts 0.25 s, so 0.3 s is enough to end it. The paused sound remains
    // as the one active voice.
    Advance(0.3);   // at pitch 2 the half-second UI sound is over
    EXPECT_EQ(Device.GetNumActiveVoices(), 1);
    EXPECT_EQ(Device.GetPlayCount("short.wav"), 1);
}

TEST_F(AudioComponentTest, PlaySoundAtLocationAttenuatesBySphereAndFalloff)
{
    auto* Attenuation = NewObject<USoundAttenuation>(Actor);
    // For the sphere only X is used, as its radius. Inside it the gain is 1, and FalloffDistance
    // is counted from its surface.
    Attenuation->Attenuation.AttenuationShapeExtents = FVector(1500.0, 0.0, 0.0);
    Attenuation->Attenuation.FalloffDistance = 9000.0f;
    Device.SetListener(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 0, 1));

    struct FCase
    {
        double Distance;
        float Gain;
    };
    // Past the radius the gain is 1 - (distance - 1500) / 9000: 6000 gives 0.5, 10500 gives 0, and
    // it stays at 0 beyond.
    const FCase Cases[] = {{0.0, 1.0f}, {1500.0, 1.0f}, {6000.0, 0.5f}, {10500.0, 0.0f}, {30000.0, 0.0f}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Distance);
        // The voice of the previous case has to be gone before the next one starts, or the check
        // for exactly one voice would fail.
        Device.StopAll();
        Device.Update(0.0);
        ASSERT_TRUE(UGameplayStatics::PlaySoundAtLocation(Actor, Long, FVector(0.0, Case.Distance, 0.0), 1.0f, 1.0f, 0.0f,
                                                          Attenuation));
        // The gain is worked out from the listener and the source in an update, so it is read only
        // after one.
        Device.Update(0.0);
        const std::vector<FAudioVoiceInfo> Voices = Device.GetActiveVoices();
        ASSERT_EQ(Voices.size(), 1u);
        EXPECT_TRUE(Voices[0].bSpatial);
        EXPECT_NEAR(Voices[0].Attenuation, Case.Gain, 1e-4f);
    }

    // Without attenuation settings a located sound plays in 2D at full volume.
    Device.StopAll();
    Device.Update(0.0);
    ASSERT_TRUE(UGameplayStatics::PlaySoundAtLocation(Actor, Long, FVector(0.0, 50000.0, 0.0), FRotator(0.0, 0.0, 0.0)));
    Device.Update(0.0);
    ASSERT_EQ(Device.GetNumActiveVoices(), 1);
    EXPECT_FALSE(Device.GetActiveVoices()[0].bSpatial);
    EXPECT_FLOAT_EQ(Device.GetActiveVoices()[0].Gain, 1.0f);
}

TEST_F(AudioComponentTest, MainAudioDeviceSetsThePrimaryVolume)
{
    UGameEngine* Engine = NewObject<UGameEngine>();
    ASSERT_TRUE(Engine->GetMainAudioDevice());
    // The engine's device wrapper passes the volume on to the device registered in SetUp, where
    // the next line reads it back.
    Engine->GetMainAudioDevice()->SetTransientPrimaryVolume(0.25f);
    EXPECT_FLOAT_EQ(Device.GetMasterVolume(), 0.25f);
    Engine->MarkAsGarbage();
}
