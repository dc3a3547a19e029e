/*
 * Checks turning sound files into 16-bit samples, writing them back out and sharing the decoded
 * result. WAV images are built in memory and either given straight to the decoder or first saved
 * in a per-process scratch directory, because loading from disk takes another path: 16-bit samples
 * stay in the mapped file, while 8-bit and float ones are converted into memory. The file tests
 * therefore compare through GetSamples, which serves both kinds, and the in-memory ones look at
 * Samples directly. The last test measures the resident memory of the whole process, so its
 * readings depend on the order of its steps.
 */
#include "Audio/SoundCache.h"
#include "Audio/SoundDecoder.h"
#include "Audio/WavWriter.h"
#include "AudioTestUtils.h"
#include "Core/PlatformMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <unistd.h>

using namespace AudioTest;
namespace fs = std::filesystem;

namespace
{
// The directory name holds the process id, so test processes running at once do not share files.
// Tests inside one process get the same name in turn, which is why it is emptied before and
// removed after each.
class SoundFiles : public ::testing::Test
{
protected:
    fs::path Dir;
    void SetUp() override
    {
        Dir = fs::temp_directory_path() / ("morvek_sound_test_" + std::to_string(getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }
    FString Write(const char* Name, const std::vector<uint8>& Bytes)
    {
        const fs::path P = Dir / Name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned. Writing to an existing name truncates
        // that same file in place.
        std::ofstream(P, std::ios::binary).write((const char*)Bytes.data(), std::streamsize(Bytes.size()));
        return P.string();
    }
};
}

TEST(SoundDecoder, DecodesEverySupportedWavFormat)
{
    const float Floats[] = {0.0f, 1.0f, -1.0f, 0.5f, 2.0f};   // 2.0 clips
    std::vector<uint8> FloatBytes(sizeof(Floats));
    std::memcpy(FloatBytes.data(), Floats, sizeof(Floats));

    struct FCase
    {
        const char* Name;
        std::vector<uint8> Wav;
        int32 Channels;
        int32 Rate;
        std::vector<int16> Expected;
    };
    // 8-bit samples are unsigned around 128 and scaled by 256: 255 gives 127 * 256 = 32512 and 0
    // gives -32768. Floats scale by 32767, so -1.0 gives -32767 and 0.5 gives 16383.5, rounded to
    // 16384. The half frame case has 6 bytes at 4 per stereo frame: one frame is kept and the last
    // 2 bytes go.
    const FCase Cases[] = {
        {"pcm16 mono", MakeWav(1, 1, 22050, 16, Pcm16Bytes({0, 1000, -32768, 32767})), 1, 22050, {0, 1000, -32768, 32767}},
        {"pcm16 stereo", MakeWav(1, 2, 44100, 16, Pcm16Bytes({1, -1, 2, -2})), 2, 44100, {1, -1, 2, -2}},
        {"pcm8 mono", MakeWav(1, 1, 8000, 8, {128, 255, 0, 192}), 1, 8000, {0, 32512, -32768, 16384}},
        {"float32 mono", MakeWav(3, 1, 48000, 32, FloatBytes), 1, 48000, {0, 32767, -32767, 16384, 32767}},
        {"extensible pcm16", MakeWav(1, 2, 48000, 16, Pcm16Bytes({7, 8}), true), 2, 48000, {7, 8}},
        {"trailing half frame dropped", MakeWav(1, 2, 8000, 16, {1, 0, 2, 0, 3, 0}), 2, 8000, {1, 2}},
    };
    for (const FCase& C : Cases)
    {
        FSoundData Sound;
        ASSERT_TRUE(FSoundDecoder::Decode(C.Wav, Sound, C.Name)) << C.Name;
        EXPECT_EQ(Sound.NumChannels, C.Channels) << C.Name;
        EXPECT_EQ(Sound.SampleRate, C.Rate) << C.Name;
        EXPECT_EQ(Sound.Samples, C.Expected) << C.Name;
    }

    FSoundData Tone;
    // 8000 * 4 * 3 / 2 is 48000 bytes; at 4 bytes a frame that is 12000 frames, or 1.5 s at 8000
    // Hz.
    ASSERT_TRUE(FSoundDecoder::DecodeWav(MakeWav(1, 2, 8000, 16, std::vector<uint8>(8000 * 4 * 3 / 2)), Tone));
    EXPECT_EQ(Tone.GetNumFrames(), 12000);
    EXPECT_DOUBLE_EQ(Tone.GetDuration(), 1.5);
}

TEST(SoundDecoder, SkipsUnknownAndOddSizedChunks)
{
    std::vector<uint8> Wav = MakeWav(1, 1, 8000, 16, Pcm16Bytes({5, 6}));
    // Insert an odd-sized "LIST" chunk (3 bytes + 1 pad byte) between the format and data chunks.
    const uint8 Extra[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Byte 36 is where the data chunk starts: 12 bytes of RIFF header, 8 of chunk header and 16 of
    // format. A reader that ignored the pad byte would look for the next chunk one byte early and
    // miss the samples.
    Wav.insert(Wav.begin() + 36, std::begin(Extra), std::end(Extra));
    FSoundData Sound;
    ASSERT_TRUE(FSoundDecoder::DecodeWav(Wav, Sound));
    EXPECT_EQ(Sound.Samples, (std::vector<int16>{5, 6}));
}

TEST(SoundDecoder, RejectsBrokenAndUnsupportedFiles)
{
    const std::vector<uint8> Good = MakeWav(1, 1, 8000, 16, Pcm16Bytes({1, 2, 3, 4}));
    std::vector<uint8> NoWave = Good;
    // Bytes 8 to 11 hold the form type, so this is still a RIFF file but not a WAVE one.
    std::memcpy(NoWave.data() + 8, "AVI ", 4);
    std::vector<uint8> BadAlign = Good;
    // Low byte of the block align, which must be 2 for 16-bit mono.
    BadAlign[32] = 3;
    std::vector<uint8> OnlyHeader(Good.begin(), Good.begin() + 36);   // format chunk, no data chunk

    struct FCase { const char* Name; std::vector<uint8> Data; };
    // Truncated data declares 8 bytes and has 5, which is refused, unlike a half frame that the
    // chunk's own size includes. Truncated format ends after 10 of the 16 format bytes.
    const FCase Cases[] = {
        {"empty", {}},
        {"garbage", std::vector<uint8>(100, 0x42)},
        {"not WAVE", NoWave},
        {"no data chunk", OnlyHeader},
        {"truncated data", std::vector<uint8>(Good.begin(), Good.end() - 3)},
        {"truncated format", std::vector<uint8>(Good.begin(), Good.begin() + 30)},
        {"24-bit pcm", MakeWav(1, 1, 8000, 24, std::vector<uint8>(6))},
        {"adpcm", MakeWav(2, 1, 8000, 16, std::vector<uint8>(4))},
        {"float64", MakeWav(3, 1, 8000, 64, std::vector<uint8>(16))},
        {"three channels", MakeWav(1, 3, 8000, 16, std::vector<uint8>(12))},
        {"sample rate 0", MakeWav(1, 1, 0, 16, std::vector<uint8>(4))},
        {"block align mismatch", BadAlign},
        {"ogg signature, no vorbis", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0}},
    };
    for (const FCase& C : Cases)
    {
        // Made anew for each case, so every rejection has to log a warning of its own.
        FWarningCapture Log;
        FSoundData Sound;
        // The sound is not blank beforehand, so a failed decode has to leave it invalid whatever
        // the caller passed in.
        Sound.NumChannels = 1;
        EXPECT_FALSE(FSoundDecoder::Decode(C.Data, Sound, C.Name)) << C.Name;
        EXPECT_FALSE(Sound.IsValid()) << C.Name;
        EXPECT_TRUE(Sound.Samples.empty()) << C.Name;
        EXPECT_FALSE(Log.Warnings.empty()) << C.Name;
    }
}

TEST_F(SoundFiles, CacheDecodesEachFileOnceAndRemembersFailures)
{
    const FString Path = Write("blip.wav", MakeWav(1, 1, 8000, 16, Pcm16Bytes({9, 9})));
    FSoundCache Cache;
    const auto First = Cache.Load(Path);
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->SourcePath, Path);

    // A changed file is not read again: the cache serves the first decode.
    Write("blip.wav", MakeWav(1, 1, 8000, 16, Pcm16Bytes({1, 1, 1})));
    // Compares the pointers, not the samples: Write changed the file in place, and a 16-bit sound
    // reads its samples from the mapped file.
    EXPECT_EQ(Cache.Load(Path), First);

    FWarningCapture Log;
    const FString Missing = (Dir / "missing.wav").string();
    EXPECT_EQ(Cache.Load(Missing), nullptr);
    EXPECT_EQ(Cache.Load(Missing), nullptr);
    EXPECT_EQ(Log.Warnings.size(), 1u);   // the second ask does not touch the disk
    EXPECT_TRUE(Cache.Contains(Missing));
    // The failed path takes an entry too: blip.wav and missing.wav make two.
    EXPECT_EQ(Cache.Num(), 2);
}

TEST_F(SoundFiles, WavWriterRoundTripsAndLeavesNoTemporaryFile)
{
    // SetUp creates only Dir, so Open has to make the Rec directory itself.
    const FString Path = (Dir / "Rec" / "out.wav").string();
    FWavWriter Writer;
    ASSERT_TRUE(Writer.Open(Path, 2, 48000));
    EXPECT_FALSE(fs::exists(Path));   // only the temporary file exists while recording
    const std::vector<int16> A = {1, 2, 3, 4};
    const std::vector<int16> B = {-5, -6};
    EXPECT_TRUE(Writer.Append(A));
    EXPECT_TRUE(Writer.Append(B));
    // Frames, not values: 4 + 2 values over 2 channels.
    EXPECT_EQ(Writer.GetNumFrames(), 3);
    ASSERT_TRUE(Writer.Close());

    FSoundData Sound;
    ASSERT_TRUE(FSoundDecoder::LoadFromFile(Path, Sound));
    EXPECT_EQ(Sound.NumChannels, 2);
    EXPECT_EQ(Sound.SampleRate, 48000);
    EXPECT_TRUE(std::ranges::equal(Sound.GetSamples(), std::vector<int16>{1, 2, 3, 4, -5, -6}));
    // One entry means the finished file is there and the temporary one is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "Rec"), fs::directory_iterator()), 1);

    // An abandoned recording leaves nothing.
    const FString Other = (Dir / "Rec" / "abandoned.wav").string();
    // The same writer is opened again after Close, with another format.
    ASSERT_TRUE(Writer.Open(Other, 1, 8000));
    Writer.Abandon();
    EXPECT_FALSE(fs::exists(Other));
    EXPECT_FALSE(fs::exists(Other + ".tmp"));
}

TEST_F(SoundFiles, LoadedFilesGiveTheSamplesTheyStoreWhereverTheyAreHeld)
{
    const float Floats[] = {0.5f, -1.0f};
    std::vector<uint8> FloatBytes(sizeof(Floats));
    std::memcpy(FloatBytes.data(), Floats, sizeof(Floats));
    // Notes longer than the header read before the samples: the chunks are found all the same.
    std::vector<uint8> LongNotes = MakeWav(1, 1, 8000, 16, Pcm16Bytes({3, -3}));
    // The size is little-endian: 0x1771 is 6001, odd, so 6002 bytes follow the 8-byte chunk
    // header.
    std::vector<uint8> Notes = {'L', 'I', 'S', 'T', 0x71, 0x17, 0, 0};   // 6001 bytes and a pad byte
    Notes.resize(Notes.size() + 6002, 'n');
    LongNotes.insert(LongNotes.begin() + 36, Notes.begin(), Notes.end());
    struct FCase
    {
        const char* Name;
        std::vector<uint8> Wav;
        bool bReadInPlace;   // 16-bit samples are read from the mapped file, others are converted
        std::vector<int16> Expected;
    };
    const FCase Cases[] = {
        {"pcm16 mono", MakeWav(1, 1, 22050, 16, Pcm16Bytes({0, 1000, -32768, 32767})), true, {0, 1000, -32768, 32767}},
        {"pcm16 stereo", MakeWav(1, 2, 44100, 16, Pcm16Bytes({1, -1, 2, -2})), true, {1, -1, 2, -2}},
        {"extensible pcm16", MakeWav(1, 2, 48000, 16, Pcm16Bytes({7, 8}), true), true, {7, 8}},
        {"trailing half frame", MakeWav(1, 2, 8000, 16, {1, 0, 2, 0, 3, 0}), true, {1, 2}},
        {"notes before the samples", LongNotes, true, {3, -3}},
        {"pcm8", MakeWav(1, 1, 8000, 8, {128, 255}), false, {0, 32512}},
        {"float32", MakeWav(3, 1, 48000, 32, FloatBytes), false, {16384, -32767}},
    };
    for (const FCase& C : Cases)
    {
        FSoundData Sound;
        // Each pass rewrites case.wav in place. Sound lives inside the loop, so the previous
        // pass's mapping is gone before its file is truncated.
        ASSERT_TRUE(FSoundDecoder::LoadFromFile(Write("case.wav", C.Wav), Sound)) << C.Name;
        EXPECT_EQ(Sound.File != nullptr, C.bReadInPlace) << C.Name;
        EXPECT_TRUE(std::ranges::equal(Sound.GetSamples(), C.Expected)) << C.Name;
        EXPECT_EQ(Sound.GetNumFrames() * Sound.NumChannels, int64(C.Expected.size())) << C.Name;
    }

    // A loaded sound keeps its samples when the file is replaced (by rename, as the game writes)
    // or removed.
    FSoundData Kept;
    const FString Path = Write("kept.wav", MakeWav(1, 1, 8000, 16, Pcm16Bytes({4, 5, 6})));
    ASSERT_TRUE(FSoundDecoder::LoadFromFile(Path, Kept));
    // Written under another name and then renamed over the first, which leaves the mapped file's
    // contents alone. Writing to kept.wav directly would truncate the file that Kept reads from.
    const FString Other = Write("other.wav", MakeWav(1, 1, 8000, 16, Pcm16Bytes({9})));
    fs::rename(Other, Path);
    EXPECT_TRUE(std::ranges::equal(Kept.GetSamples(), std::vector<int16>{4, 5, 6}));
    fs::remove(Path);
    EXPECT_TRUE(std::ranges::equal(Kept.GetSamples(), std::vector<int16>{4, 5, 6}));
}

TEST_F(SoundFiles, ALoadedSoundTakesResidentMemoryOnlyAsItsSamplesAreRead)
{
    // 16 MiB of stereo samples, as many preloaded sounds that never play add up to.
    constexpr size_t NumValues = 8u << 20;
    std::vector<int16> Values(NumValues);
    for (size_t I = 0; I < NumValues; ++I)
        Values[I] = int16(I * 7);
    const FString Path = Write("long.wav", MakeWav(1, 2, 44100, 16, Pcm16Bytes(Values)));
    Values = {};

    FSoundCache Cache;
    // Taken after the samples are built and written, so that work does not count towards the load.
    const int64 BeforeKiB = FPlatformMemory::GetResidentKiB();
    const auto Sound = Cache.Load(Path);
    ASSERT_NE(Sound, nullptr);
    const int64 LoadedKiB = FPlatformMemory::GetResidentKiB();
    // 2 MiB of slack for a 16 MiB file: loading may touch the header but not read the samples
    // through.
    EXPECT_LT(LoadedKiB - BeforeKiB, 2048);

    int64 Sum = 0;
    for (const int16 S : Sound->GetSamples())
        Sum += S;
    // Multiplying by 7 visits each 16-bit value once per 65536 samples, and each such round sums
    // to -32768. The 128 rounds give -4194304, so a sound that read back as silence would not
    // match.
    int64 Expected = 0;
    for (size_t I = 0; I < NumValues; ++I)
        Expected += int16(I * 7);
    EXPECT_EQ(Sum, Expected);
    EXPECT_GT(FPlatformMemory::GetResidentKiB() - LoadedKiB, 12 * 1024);   // read, so now resident

    // Given back: resident no more, and the same samples when read again.
    ASSERT_NE(Sound->File, nullptr);
    Sound->File->ReleaseResident();
    // Measured against the level just after loading, so nearly all of the 16 MiB has to be gone
    // again while Sound is still held.
    EXPECT_LT(FPlatformMemory::GetResidentKiB() - LoadedKiB, 2048);
    const std::span<const int16> Again = Sound->GetSamples();
    EXPECT_EQ(std::accumulate(Again.begin(), Again.end(), int64(0)), Expected);
}
