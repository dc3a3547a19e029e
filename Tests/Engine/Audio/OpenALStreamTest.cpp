// Long sounds streamed through a few queued buffers: what they hold while they play, and that the mix
// is the one OpenAL makes of the whole sound in one buffer. Runs on OpenAL Soft mixing in memory by
// game time, so no sound card is needed; skipped when it has no loopback rendering.

#include "Audio/AudioDevice.h"
#include "Audio/SoundDecoder.h"
#include "Core/FileHelper.h"
#include "AudioTestUtils.h"
#include "../Support/GlibcHeap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace AudioTest;
namespace fs = std::filesystem;

namespace
{
const bool bNullDriver = setenv("ALSOFT_DRIVERS", "null", 1) == 0;

// Noise, so that a mix read a frame early or late anywhere differs from the right one.
std::vector<int16> MakeNoise(int64 Frames, int32 Channels, uint32 Seed)
{
    std::vector<int16> Samples(size_t(Frames * Channels));
    for (int16& S : Samples)
    {
        Seed = Seed * 1664525u + 1013904223u;
        S = int16(int32(Seed >> 16) / 3 - 10922);
    }
    return Samples;
}

// Written as the content is (16-bit PCM), so the loaded sound reads its samples where the file is mapped.
std::shared_ptr<const FSoundData> LoadNoiseFile(const fs::path& Path, double Seconds, int32 Rate, int32 Channels)
{
    fs::create_directories(Path.parent_path());
    const std::vector<int16> Samples = MakeNoise(std::llround(Seconds * Rate), Channels, 7u);
    if (!FFileHelper::SaveArrayToFile(MakeWav(1, uint16(Channels), uint32(Rate), 16, Pcm16Bytes(Samples)), Path.string()))
        return nullptr;
    auto Sound = std::make_shared<FSoundData>();
    if (!FSoundDecoder::LoadFromFile(Path.string(), *Sound) || !Sound->File)
        return nullptr;
    return Sound;
}

// KiB of the process's memory that the mapping of File takes (its resident pages).
int64 MappedResidentKiB(const fs::path& File)
{
    std::ifstream Maps("/proc/self/smaps");
    std::string Line;
    bool bInFile = false;
    int64 KiB = 0;
    while (std::getline(Maps, Line))
    {
        if (!Line.empty() && std::isxdigit(static_cast<unsigned char>(Line[0])) && Line.find('-') != std::string::npos &&
            Line.find(':') > Line.find(' '))
            bInFile = Line.size() >= File.string().size() && Line.ends_with(File.string());
        else if (bInFile && Line.starts_with("Rss:"))
        {
            std::istringstream In(Line.substr(4));
            int64 Value = 0;
            In >> Value;
            KiB += Value;
        }
    }
    return KiB;
}

void RunFrames(FAudioDevice& Device, int32 N, double Delta = 1.0 / 60.0)
{
    for (int32 I = 0; I < N; ++I)
        Device.Update(Delta);
}
}

using MorvekTest::bGlibcHeap;
using MorvekTest::HeapInUse;

// A playing music track must not cost OpenAL a copy of the whole track, nor the process the
// file's pages it has read, for as long as it plays.
TEST(OpenALStream, ALongTrackHoldsAFewBuffersWhileItPlays)
{
    ASSERT_TRUE(bNullDriver);
    FAudioDevice Device(FAudioDeviceSettings{.bRenderInGameTime = true});
    if (Device.IsNullBackend())
        GTEST_SKIP() << "OpenAL Soft has no loopback rendering";
    const fs::path Dir = fs::temp_directory_path() / ("morvek_stream_heap_" + std::to_string(getpid()));
    // The size of the game's tracks: twelve seconds of 44.1 kHz mono, 1058400 bytes.
    const fs::path File = Dir / "track.wav";
    const auto Track = LoadNoiseFile(File, 12.0, 44100, 1);
    ASSERT_NE(Track, nullptr);
    const int64 Bytes = int64(Track->GetSamples().size_bytes());
    RunFrames(Device, 130);   // the device's own first allocations and sweep
    const int64 Before = HeapInUse();

    FAudioPlayParams Looping;
    Looping.bLooping = true;
    const FAudioVoiceHandle Voice = Device.Play(Track, Looping);
    ASSERT_TRUE(Voice.IsValid());
    // Fifteen seconds, across the loop point and several sweeps.
    int64 MostHeld = 0;
    int64 MostResident = 0;
    for (int32 I = 0; I < 15 * 60; ++I)
    {
        Device.Update(1.0 / 60.0);
        MostHeld = std::max(MostHeld, HeapInUse() - Before);
        if (I % 30 == 0)
            MostResident = std::max(MostResident, MappedResidentKiB(File));
    }
    EXPECT_TRUE(Device.IsPlaying(Voice));
    EXPECT_NEAR(Device.GetPlaybackTime(Voice), 3.0, 0.05) << "fifteen seconds into a twelve-second loop";
    if (bGlibcHeap)
    {
        EXPECT_LT(MostHeld, Bytes / 6) << "held while the track plays: " << MostHeld << " bytes of a " << Bytes << "-byte track";
    }
    EXPECT_LT(MostResident * 1024, Bytes / 4) << "the file's pages read so far stay resident: " << MostResident << " KiB";

    Device.Stop(Voice);
    RunFrames(Device, 2);
    if (bGlibcHeap)
    {
        EXPECT_LT(HeapInUse() - Before, Bytes / 16) << "the stopped track's buffers are still held";
    }
    fs::remove_all(Dir);
}

// The streamed mix against the one OpenAL makes of the same sound copied whole into one buffer, as
// every sound was before: the same script of frames on two devices, recorded and compared sample
// for sample.
TEST(OpenALStream, AStreamedTrackMixesSampleForSampleAsTheWholeTrack)
{
    ASSERT_TRUE(bNullDriver);
    using FScript = std::function<void(FAudioDevice&, FAudioVoiceHandle, int32 Frame)>;
    struct FCase
    {
        const char* Name;
        int32 Rate;
        int32 Channels;
        double Seconds;        // the track; every one is long enough to stream
        FAudioPlayParams Params;
        double RecordSeconds;  // at 60 frames a second
        FScript Script;
    };
    const FAudioPlayParams Loop{.bLooping = true};
    const FCase Cases[] = {
        {"a 44.1 kHz loop across three loop points", 44100, 1, 6.0, Loop, 20.0, {}},
        {"a stereo 48 kHz loop started 2.3 s in", 48000, 2, 3.0, FAudioPlayParams{.StartTime = 2.3, .bLooping = true}, 8.0, {}},
        {"a loop faded, paused, pitched down and back as the dream's mirror does", 44100, 1, 6.0, Loop, 16.0,
         [](FAudioDevice& Device, FAudioVoiceHandle Voice, int32 Frame) {
             if (Frame == 0)
                 Device.FadeIn(Voice, 2.0f);
             if (Frame == 200)
                 Device.SetPaused(true);
             if (Frame == 230)
                 Device.SetPaused(false);
             if (Frame >= 300 && Frame < 500)   // a glide to 0.65 and back, a step each frame
                 Device.SetPitch(Voice, 1.0f - 0.35f * float(Frame < 400 ? Frame - 300 : 500 - Frame) / 100.0f);
             if (Frame == 800)
                 Device.FadeTo(Voice, 0.3f, 1.5f);
         }},
        {"a loop through a two-second frame and a tenth-of-a-second one", 44100, 1, 6.0, Loop, 12.0,
         [](FAudioDevice& Device, FAudioVoiceHandle, int32 Frame) {
             if (Frame == 120)
                 Device.Update(2.0);
             if (Frame == 300)
                 Device.Update(0.1);
         }},
        {"a track played once to its end", 44100, 1, 6.5, FAudioPlayParams{}, 8.0, {}},
    };

    const fs::path Dir = fs::temp_directory_path() / ("morvek_stream_mix_" + std::to_string(getpid()));
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        auto Track = std::make_shared<FSoundData>();
        Track->SourcePath = "Audio/track.wav";
        Track->NumChannels = Case.Channels;
        Track->SampleRate = Case.Rate;
        Track->Samples = MakeNoise(std::llround(Case.Seconds * Case.Rate), Case.Channels, 11u);
        ASSERT_GT(int64(Track->Samples.size() * sizeof(int16)), OpenALStreamAboveBytes);

        struct FRun
        {
            FSoundData Wav;
            std::vector<double> Times;   // the voice's playback time each frame, -1 once it ended
        };
        auto Record = [&](int64 StreamAboveBytes, const char* Tag) {
            FRun Run;
            FAudioDevice Device(CreateOpenALAudioBackend(true, StreamAboveBytes));
            if (Device.IsNullBackend())
                return Run;
            const FString Path = (Dir / (FString(Tag) + std::to_string(&Case - Cases) + ".wav")).string();
            EXPECT_TRUE(Device.StartRecording(Path));
            const FAudioVoiceHandle Voice = Device.Play(Track, Case.Params);
            EXPECT_TRUE(Voice.IsValid());
            for (int32 Frame = 0; Frame < int32(Case.RecordSeconds * 60.0); ++Frame)
            {
                if (Case.Script)
                    Case.Script(Device, Voice, Frame);
                Device.Update(1.0 / 60.0);
                Run.Times.push_back(Device.IsPlaying(Voice) ? Device.GetPlaybackTime(Voice) : -1.0);
            }
            EXPECT_TRUE(Device.StopRecording());
            EXPECT_TRUE(FSoundDecoder::LoadFromFile(Path, Run.Wav));
            return Run;
        };
        const FRun Whole = Record(std::numeric_limits<int64>::max(), "whole");
        const FRun Streamed = Record(OpenALStreamAboveBytes, "streamed");
        if (Whole.Times.empty())
            GTEST_SKIP() << "OpenAL Soft has no loopback rendering";

        const std::span<const int16> A = Whole.Wav.GetSamples();
        const std::span<const int16> B = Streamed.Wav.GetSamples();
        ASSERT_EQ(A.size(), B.size());
        int64 Differ = 0;
        int64 First = -1;
        for (size_t I = 0; I < A.size(); ++I)
            if (A[I] != B[I])
            {
                First = First < 0 ? int64(I / 2) : First;
                ++Differ;
            }
        EXPECT_EQ(Differ, 0) << "of " << A.size() << " samples, the first at frame " << First;
        int64 Sounding = 0;
        for (const int16 S : A)
            Sounding += std::abs(int32(S)) > 1000;
        EXPECT_GT(Sounding, int64(A.size() / 4)) << "the track was heard";

        ASSERT_EQ(Whole.Times.size(), Streamed.Times.size());
        for (size_t F = 0; F < Whole.Times.size(); ++F)
            ASSERT_NEAR(Streamed.Times[F], Whole.Times[F], 1e-4) << "the playback time at frame " << F;
        if (!Case.Params.bLooping)
        {
            EXPECT_LT(Streamed.Times.back(), 0.0) << "the track ended";
        }
    }
    fs::remove_all(Dir);
}

// On a device that plays in real time (OpenAL's null output here) the game refills the queue once a
// frame. A frame that comes later than the queue lasts leaves the source stopped with more to
// play: the track goes on, it has not ended. A recording started meanwhile mirrors the track from
// where the output is and refills its own queue as it renders.
TEST(OpenALStream, ATrackGoesOnAfterTheOutputPlayedItsQueueDryAndIsRecordedWhole)
{
    ASSERT_TRUE(bNullDriver);
    struct FCase
    {
        const char* Name;
        bool bLooping;
        bool bPausedWhileDry;   // the game pauses before the frame that finds it dry
    };
    const FCase Cases[] = {{"a loop", true, false}, {"a track played once", false, false}, {"a loop paused", true, true}};
    const fs::path Dir = fs::temp_directory_path() / ("morvek_stream_dry_" + std::to_string(getpid()));
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FAudioDevice Device;
        if (Device.IsNullBackend())
            GTEST_SKIP() << "OpenAL Soft opened no device";
        auto Track = std::make_shared<FSoundData>();
        Track->SourcePath = "Audio/track.wav";
        Track->NumChannels = 1;
        Track->SampleRate = 44100;
        Track->Samples = MakeNoise(44100 * 8, 1, 5u);
        FAudioPlayParams Params;
        Params.bLooping = Case.bLooping;
        const FAudioVoiceHandle Voice = Device.Play(Track, Params);
        ASSERT_TRUE(Voice.IsValid());
        Device.Update(1.0 / 60.0);
        // Twice what is queued, with no frame: the output plays it all and stops.
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        if (Case.bPausedWhileDry)
        {
            Device.SetPaused(true);
            Device.Update(1.0 / 60.0);
            const double Held = Device.GetPlaybackTime(Voice);
            for (int32 I = 0; I < 40; ++I)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                Device.Update(1.0 / 60.0);
            }
            EXPECT_DOUBLE_EQ(Device.GetPlaybackTime(Voice), Held) << "it went on while the game was paused";
            Device.SetPaused(false);
        }
        Device.Update(1.0 / 60.0);
        EXPECT_TRUE(Device.IsPlaying(Voice)) << "ended with six seconds left";
        const double After = Device.GetPlaybackTime(Voice);
        bool bMoved = false;
        for (int32 I = 0; I < 400 && !bMoved; ++I)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Device.Update(1.0 / 60.0);
            bMoved = Device.GetPlaybackTime(Voice) > After + 0.01;
        }
        EXPECT_TRUE(bMoved) << "the output plays on from " << After << " s";

        // Four seconds of game time recorded as fast as the frames go, twice what is queued.
        const FString Path = (Dir / "dry.wav").string();
        ASSERT_TRUE(Device.StartRecording(Path));
        RunFrames(Device, 4 * 60);
        ASSERT_TRUE(Device.StopRecording());
        FSoundData Wav;
        ASSERT_TRUE(FSoundDecoder::LoadFromFile(Path, Wav));
        ASSERT_EQ(Wav.GetNumFrames(), 4 * 48000);
        for (int64 Block = 0; Block < 40; ++Block)
        {
            int32 Peak = 0;
            for (int64 F = Block * 4800; F < (Block + 1) * 4800; ++F)
                Peak = std::max(Peak, std::abs(int32(Wav.GetSamples()[size_t(F * 2)])));
            ASSERT_GT(Peak, 2000) << "the recording is silent from " << double(Block) / 10.0 << " s";
        }
    }
    fs::remove_all(Dir);
}
