// Runs the OpenAL Soft back end on its null output driver, so no sound card is needed and no
// sound is heard; skipped when OpenAL cannot open a device at all.

#include "Audio/AudioDevice.h"
#include "Audio/SoundDecoder.h"
#include "Core/FileHelper.h"
#include "AudioTestUtils.h"
#include "../Support/GlibcHeap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace AudioTest;
namespace fs = std::filesystem;

namespace
{
// Must be set before OpenAL first initialises in this process.
const bool bNullDriver = setenv("ALSOFT_DRIVERS", "null", 1) == 0;

class OpenALAudio : public ::testing::Test
{
protected:
    std::unique_ptr<FAudioDevice> Device;
    fs::path Dir;

    void SetUp() override
    {
        ASSERT_TRUE(bNullDriver);
        Device = std::make_unique<FAudioDevice>();
        if (Device->IsNullBackend())
            GTEST_SKIP() << "OpenAL Soft opened no device";
        Dir = fs::temp_directory_path() / ("morvek_openal_" + std::to_string(getpid()));
    }
    void TearDown() override
    {
        Device.reset();
        if (!Dir.empty())
            fs::remove_all(Dir);
    }

    // Peak of one channel over a range of frames of a stereo recording.
    static int32 Peak(const FSoundData& Wav, int32 Channel, int64 FromFrame, int64 ToFrame)
    {
        int32 Max = 0;
        for (int64 F = FromFrame; F < std::min(ToFrame, Wav.GetNumFrames()); ++F)
            Max = std::max(Max, std::abs(int32(Wav.GetSamples()[size_t(F * 2 + Channel)])));
        return Max;
    }
};
}

TEST_F(OpenALAudio, PlaysOnTheOutputAndEnds)
{
    EXPECT_STREQ(Device->GetBackendName(), "OpenAL");
    const FAudioVoiceHandle H = Device->Play(MakeTone("Audio/blip.wav", 0.05));
    ASSERT_TRUE(H.IsValid());
    bool bFinished = false;
    Device->SetFinishedCallback(H, [&](FAudioVoiceHandle) { bFinished = true; });
    Device->SetVolume(H, 0.5f);
    Device->SetPitch(H, 2.0f);

    // The output driver plays in real time; give it a generous while to get through 25 ms.
    for (int32 I = 0; I < 400 && !bFinished; ++I)
    {
        Device->Update(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(bFinished);
    EXPECT_FALSE(Device->IsPlaying(H));
    EXPECT_EQ(Device->GetPlayCount("Audio/blip.wav"), 1);
}

TEST_F(OpenALAudio, LoopbackRecordingFollowsGameTime)
{
    const FString Path = (Dir / "Reel" / "reel_audio.wav").string();
    FAudioPlayParams Half;
    Half.Volume = 0.5f;
    const FAudioVoiceHandle Tone = Device->Play(MakeTone("Audio/tone.wav", 0.5, 48000, 1, 440.0, 0.8), Half);
    ASSERT_TRUE(Device->StartRecording(Path));
    bool bFinished = false;
    Device->SetFinishedCallback(Tone, [&](FAudioVoiceHandle) { bFinished = true; });

    // 0.25 s of game time: the tone is still sounding in the recording's clock.
    for (int32 I = 0; I < 15; ++I)
        Device->Update(1.0 / 60.0);
    EXPECT_TRUE(Device->IsPlaying(Tone));
    for (int32 I = 0; I < 45; ++I)
        Device->Update(1.0 / 60.0);
    EXPECT_TRUE(bFinished);   // ended by game time, however fast the frames ran
    ASSERT_TRUE(Device->StopRecording());
    EXPECT_FALSE(fs::exists(Path + ".tmp"));

    FSoundData Wav;
    ASSERT_TRUE(FSoundDecoder::LoadFromFile(Path, Wav));
    EXPECT_EQ(Wav.NumChannels, 2);
    EXPECT_EQ(Wav.SampleRate, 48000);
    EXPECT_EQ(Wav.GetNumFrames(), 48000);
    // A centred mono tone at volume 0.5: both channels sound during its half second, at a level
    // well below the source's peak, and the second half second is silent.
    const int32 Left = Peak(Wav, 0, 2400, 21600);
    const int32 Right = Peak(Wav, 1, 2400, 21600);
    EXPECT_GT(Left, 2000);
    EXPECT_GT(Right, 2000);
    EXPECT_NEAR(Left, Right, Left / 20);
    EXPECT_LT(Left, int32(0.8 * 32767 * 0.75));
    EXPECT_LT(Peak(Wav, 0, 26400, 48000) + Peak(Wav, 1, 26400, 48000), 200);
}

TEST_F(OpenALAudio, ASoundLoadedFromItsFileIsHeard)
{
    // Written as the content is (16-bit PCM), so the loaded sound reads its samples from the file.
    const auto Tone = MakeTone("tone", 0.25, 48000, 1, 440.0, 0.8);
    fs::create_directories(Dir);
    const FString TonePath = (Dir / "tone.wav").string();
    std::vector<uint8> Bytes(Tone->Samples.size() * 2);
    std::memcpy(Bytes.data(), Tone->Samples.data(), Bytes.size());
    ASSERT_TRUE(FFileHelper::SaveArrayToFile(MakeWav(1, 1, 48000, 16, Bytes), TonePath));
    auto Loaded = std::make_shared<FSoundData>();
    ASSERT_TRUE(FSoundDecoder::LoadFromFile(TonePath, *Loaded));
    ASSERT_NE(Loaded->File, nullptr);

    const FString Path = (Dir / "heard.wav").string();
    ASSERT_TRUE(Device->StartRecording(Path));
    const FAudioVoiceHandle H = Device->Play(Loaded);
    ASSERT_TRUE(H.IsValid());
    for (int32 I = 0; I < 30; ++I)
        Device->Update(1.0 / 60.0);
    ASSERT_TRUE(Device->StopRecording());
    EXPECT_EQ(Device->GetPlayCount(TonePath), 1);

    FSoundData Wav;
    ASSERT_TRUE(FSoundDecoder::LoadFromFile(Path, Wav));
    EXPECT_GT(Peak(Wav, 0, 2400, 9600), 2000);
    EXPECT_LT(Peak(Wav, 0, 16800, Wav.GetNumFrames()), 100);   // and it ended with its samples
}

TEST_F(OpenALAudio, RecordingHearsPanningAndMasterVolume)
{
    const FString Path = (Dir / "pan.wav").string();
    FAudioPlayParams Right;
    Right.bSpatial = true;
    Right.bLooping = true;
    Right.Location = FVector(0, 300, 0);   // to the right of a listener at the origin facing +X
    Right.AttenuationInnerRadius = 1000;
    const auto Tone = MakeTone("Audio/tone.wav", 0.25, 48000, 1, 300.0, 0.8);
    const FAudioVoiceHandle H = Device->Play(Tone, Right);
    ASSERT_TRUE(Device->StartRecording(Path));
    for (int32 I = 0; I < 30; ++I)
        Device->Update(1.0 / 60.0);
    Device->SetMasterVolume(0.0f);
    for (int32 I = 0; I < 30; ++I)
        Device->Update(1.0 / 60.0);
    EXPECT_TRUE(Device->IsPlaying(H));
    ASSERT_TRUE(Device->StopRecording());

    FSoundData Wav;
    ASSERT_TRUE(FSoundDecoder::LoadFromFile(Path, Wav));
    const int32 LeftPeak = Peak(Wav, 0, 4800, 24000);
    const int32 RightPeak = Peak(Wav, 1, 4800, 24000);
    EXPECT_GT(RightPeak, 2000);
    EXPECT_GT(RightPeak, 2 * LeftPeak);
    // Master volume 0 silences the mix (allowing for the mixer's short gain ramp).
    EXPECT_LT(Peak(Wav, 1, 33600, 48000), 100);
}

TEST(OpenALInGameTime, VoicesFollowTheFrameDeltasAndRecord)
{
    ASSERT_TRUE(bNullDriver);
    FAudioDevice Device(FAudioDeviceSettings{.bRenderInGameTime = true});
    if (Device.IsNullBackend())
        GTEST_SKIP() << "OpenAL Soft has no loopback rendering";
    const fs::path Dir = fs::temp_directory_path() / ("morvek_openal_gt_" + std::to_string(getpid()));
    const FString Path = (Dir / "game_time.wav").string();

    const FAudioVoiceHandle Tone = Device.Play(MakeTone("Audio/tone.wav", 0.5, 48000, 1, 440.0, 0.8));
    for (int32 I = 0; I < 24; ++I)   // 0.4 s of game time, run as fast as the machine goes
        Device.Update(1.0 / 60.0);
    EXPECT_TRUE(Device.IsPlaying(Tone));
    EXPECT_NEAR(Device.GetPlaybackTime(Tone), 0.4, 0.03);

    ASSERT_TRUE(Device.StartRecording(Path));
    for (int32 I = 0; I < 12; ++I)   // the last 0.1 s of the tone, then silence
        Device.Update(1.0 / 60.0);
    EXPECT_FALSE(Device.IsPlaying(Tone));
    ASSERT_TRUE(Device.StopRecording());

    FSoundData Wav;
    ASSERT_TRUE(FSoundDecoder::LoadFromFile(Path, Wav));
    EXPECT_EQ(Wav.GetNumFrames(), 9600);
    // The tone ends 0.1 s (4800 frames) into the recording.
    auto PeakOf = [&Wav](int64 From, int64 To) {
        int32 Max = 0;
        for (int64 F = From; F < To; ++F)
            Max = std::max(Max, std::abs(int32(Wav.GetSamples()[size_t(F * 2)])));
        return Max;
    };
    EXPECT_GT(PeakOf(0, 4200), 2000);
    EXPECT_LT(PeakOf(5400, 9600), 200);
    fs::remove_all(Dir);
}

using MorvekTest::bGlibcHeap;
using MorvekTest::HeapInUse;

// Sounds stay loaded for the whole game (the preload keeps every effect and voice), so OpenAL's
// copy of one must go once nothing plays it, and come back whole when it plays again.
TEST(OpenALInGameTime, ASoundsBufferIsHeldOnlyWhileAVoicePlaysIt)
{
    ASSERT_TRUE(bNullDriver);
    FAudioDevice Device(FAudioDeviceSettings{.bRenderInGameTime = true});
    if (Device.IsNullBackend())
        GTEST_SKIP() << "OpenAL Soft has no loopback rendering";
    const fs::path Dir = fs::temp_directory_path() / ("morvek_openal_buf_" + std::to_string(getpid()));
    // Two seconds of 48 kHz stereo, 384000 bytes: well above the heap's own noise.
    const auto Shot = MakeTone("Audio/shot.wav", 2.0, 48000, 2, 440.0, 0.8);
    const auto Loop = MakeTone("Audio/loop.wav", 2.0, 48000, 2, 300.0, 0.8);
    const int64 Bytes = int64(Shot->Samples.size() * sizeof(int16));
    auto Frames = [&Device](int32 N) {
        for (int32 I = 0; I < N; ++I)
            Device.Update(1.0 / 60.0);
    };
    Frames(130);   // the device's own first allocations and sweep
    const int64 Before = HeapInUse();

    FAudioPlayParams Looping;
    Looping.bLooping = true;
    const FAudioVoiceHandle LoopVoice = Device.Play(Loop, Looping);
    const FAudioVoiceHandle ShotVoice = Device.Play(Shot);
    ASSERT_TRUE(LoopVoice.IsValid() && ShotVoice.IsValid());
    Frames(1);
    if (bGlibcHeap)
    {
        EXPECT_GT(HeapInUse() - Before, Bytes * 2 - Bytes / 4) << "both sounds are copied while they play";
    }

    // The shot ends after 2 s; the loop plays on through several sweeps.
    Frames(400);
    EXPECT_FALSE(Device.IsPlaying(ShotVoice));
    EXPECT_TRUE(Device.IsPlaying(LoopVoice));
    if (bGlibcHeap)
    {
        const int64 Held = HeapInUse() - Before;
        EXPECT_GT(Held, Bytes - Bytes / 4) << "the playing loop keeps its buffer";
        EXPECT_LT(Held, Bytes + Bytes / 4) << "the ended shot's buffer is still held: " << Held << " bytes";
    }

    // The loop, swept past, is still heard; the shot played again is heard whole.
    const FString Path = (Dir / "again.wav").string();
    ASSERT_TRUE(Device.StartRecording(Path));
    Device.SetVolume(LoopVoice, 0.0f);
    const FAudioVoiceHandle Again = Device.Play(Shot);
    ASSERT_TRUE(Again.IsValid());
    Frames(150);
    ASSERT_TRUE(Device.StopRecording());
    FSoundData Wav;
    ASSERT_TRUE(FSoundDecoder::LoadFromFile(Path, Wav));
    int32 Peak = 0;
    for (int64 F = 2400; F < std::min<int64>(Wav.GetNumFrames(), 48000 * 2 - 2400); ++F)
        Peak = std::max(Peak, std::abs(int32(Wav.GetSamples()[size_t(F * 2)])));
    EXPECT_GT(Peak, 2000) << "the shot played again after its buffer went";

    Device.Stop(LoopVoice);
    Frames(300);
    if (bGlibcHeap)
    {
        EXPECT_LT(HeapInUse() - Before, Bytes / 4) << "nothing plays: no buffer is held";
    }
    fs::remove_all(Dir);
}
