/*
 * Checks that a loop stored in a WAV's sampler chunk becomes the looping mark on the decoded
 * sound, and that a voice playing a marked sound goes on past its end. The first test builds WAV
 * bytes in memory and sends them through the decoder. The second sets the mark by hand, so it does
 * not depend on decoding, and steps a device over the null backend.
 */
#include "Audio/AudioDevice.h"
#include "Audio/NullAudioBackend.h"
#include "Audio/SoundDecoder.h"
#include "AudioTestUtils.h"

#include <gtest/gtest.h>

using namespace AudioTest;

namespace
{
// The WAV of MakeWav with a sampler chunk holding NumLoops loops, placed before the data.
std::vector<uint8> WithSamplerChunk(std::vector<uint8> Wav, uint32 NumLoops)
{
    // A chunk header takes 8 bytes, the fixed sampler fields 36 and a loop 24, so one loop gives
    // 68 bytes and a stored size of 60, which leaves out the header.
    std::vector<uint8> Chunk(8 + 36 + 24 * NumLoops, 0);
    std::memcpy(Chunk.data(), "smpl", 4);
    const uint32 Size = uint32(Chunk.size() - 8);
    std::memcpy(Chunk.data() + 4, &Size, 4);
    // The loop count sits 28 bytes into the chunk body. The loop records themselves stay zero.
    std::memcpy(Chunk.data() + 8 + 28, &NumLoops, 4);
    const size_t DataAt = 12 + 8 + 16;   // RIFF header, then the 16-byte format chunk
    Wav.insert(Wav.begin() + std::ptrdiff_t(DataAt), Chunk.begin(), Chunk.end());
    // The RIFF size covers everything after the first 8 bytes, so it is rewritten once the
    // insertion has made the file longer.
    const uint32 RiffSize = uint32(Wav.size() - 8);
    std::memcpy(Wav.data() + 4, &RiffSize, 4);
    return Wav;
}
}

TEST(SoundLoopMark, SamplerLoopMarksTheSoundAsALoop)
{
    const std::vector<uint8> Plain = MakeWav(1, 1, 8000, 16, Pcm16Bytes(std::vector<int16>(800, 100)));
    struct FCase
    {
        const char* Name;
        std::vector<uint8> Wav;
        bool bLooping;
    };
    const FCase Cases[] = {
        {"no sampler chunk", Plain, false},
        {"sampler chunk without loops", WithSamplerChunk(Plain, 0), false},
        {"one loop", WithSamplerChunk(Plain, 1), true},
    };
    for (const FCase& C : Cases)
    {
        FSoundData Sound;
        ASSERT_TRUE(FSoundDecoder::DecodeWav(C.Wav, Sound)) << C.Name;
        // The same 800 frames in all three cases show that the sampler bytes are not taken for
        // samples.
        EXPECT_EQ(Sound.GetNumFrames(), 800) << C.Name;
        EXPECT_EQ(Sound.bLooping, C.bLooping) << C.Name;
    }
}

TEST(SoundLoopMark, LoopMarkedSoundKeepsPlayingPastItsEnd)
{
    FAudioDevice Device(std::make_unique<FNullAudioBackend>());
    // The tone is copied so that the mark can be set without changing the one MakeTone returned.
    auto Marked = std::make_shared<FSoundData>(*MakeTone("Audio/loop.wav", 0.5));
    Marked->bLooping = true;
    const std::shared_ptr<const FSoundData> Plain = MakeTone("Audio/once.wav", 0.5);
    const FAudioVoiceHandle Loop = Device.Play(Marked);
    const FAudioVoiceHandle Once = Device.Play(Plain);
    // Twenty steps of 0.1 s give about 2 s, enough for the unmarked tone to end.
    for (int32 I = 0; I < 20; ++I)
        Device.Update(0.1);
    EXPECT_TRUE(Device.IsPlaying(Loop));
    EXPECT_FALSE(Device.IsPlaying(Once));
    FAudioVoiceInfo Info;
    ASSERT_TRUE(Device.GetVoiceInfo(Loop, Info));
    EXPECT_TRUE(Info.bLooping);
}
