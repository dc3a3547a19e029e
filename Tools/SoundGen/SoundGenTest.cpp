/*
 * Checks the path from recipe text to finished samples, and the WAV writer through files in the
 * temp folder. The render tests turn JSON into jobs with Expand, pass a job to RenderSound and
 * judge the samples by count, peak, loudness over a range, or equality with another rendering.
 * They compare no reference recordings, so a change of timbre can pass while lengths and levels
 * hold. The note and WAV tests call NoteToFrequency and WriteWav16 directly.
 */
#include "Recipe.h"
#include "Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace SoundGen;

namespace
{
// Uses EXPECT because ASSERT works only in functions returning void. A refused recipe therefore
// fails the test but still returns whatever jobs were made.
std::vector<FSoundJob> Expand(const std::string& Text)
{
    FRecipeBook Book;
    std::string Error;
    EXPECT_TRUE(Book.AddText(Text, "test", Error)) << Error;
    std::vector<FSoundJob> Jobs;
    EXPECT_TRUE(Book.ExpandJobs(Jobs, Error)) << Error;
    return Jobs;
}

float Peak(const std::vector<float>& S)
{
    float P = 0.0f;
    for (float V : S)
        P = std::max(P, std::fabs(V));
    return P;
}

// Covers the half-open range [Begin, End), and End must not exceed S.size(). An empty range gives
// 0 instead of a division by zero.
float Rms(const std::vector<float>& S, size_t Begin, size_t End)
{
    double Sum = 0.0;
    for (size_t I = Begin; I < End; ++I)
        Sum += double(S[I]) * S[I];
    return End > Begin ? float(std::sqrt(Sum / double(End - Begin))) : 0.0f;
}
}

TEST(SoundGen, RecipeRendersItsLengthAndIsNotSilent)
{
    struct FCase
    {
        const char* Recipe;
        float Seconds;
    };
    const FCase Cases[] = {
        {R"({"sounds":[{"name":"a","seconds":0.25,"layers":[{"wave":"saw","freq":[880,220],"env":{"d":0.2}}]}]})", 0.25f},
        {R"({"sounds":[{"name":"a","seconds":0.5,"reverb":{"room":0.6},"layers":[{"wave":"noise","filter":{"type":"bp","cutoff":[400,3000],"q":2}}]}]})", 0.5f},
        {R"({"sounds":[{"name":"a","seconds":1.0,"loop":"crossfade","layers":[{"wave":"pink","lfo":{"target":"gain","rate":2,"depth":0.5}}]}]})", 1.0f},
        {R"({"sounds":[{"name":"a","seconds":0.3,"echo":{"delay":0.05},"layers":[{"wave":"sine","note":"A4","fm":{"ratio":2,"index":[3,0]}}]}]})", 0.3f},
        // 2 bars of 4 beats at 120 bpm: 4 s.
        {R"({"sounds":[{"name":"a","loop":"wrap","pattern":{"bpm":120,"bars":2,"tracks":[{"inst":{"wave":"tri","env":{"d":0.3}},"seq":"C3 . E3 - G3+C4 . x ."}]}}]})", 4.0f},
    };
    for (const FCase& Case : Cases)
    {
        const std::vector<FSoundJob> Jobs = Expand(Case.Recipe);
        ASSERT_EQ(Jobs.size(), 1u) << Case.Recipe;
        std::vector<float> Samples;
        std::string Error;
        ASSERT_TRUE(RenderSound(Jobs[0], 22050, Samples, Error)) << Error;
        // 0.25 s at 22050 Hz is 5512.5 samples, so the expected count is rounded, here to 5513;
        // truncating would give 5512.
        EXPECT_EQ(Samples.size(), size_t(std::lround(Case.Seconds * 22050))) << Case.Recipe;
        EXPECT_NEAR(Peak(Samples), 0.89f, 0.01f) << Case.Recipe;
        EXPECT_GT(Rms(Samples, 0, Samples.size()), 0.01f) << Case.Recipe;
    }
}

TEST(SoundGen, VariantsAreNumberedAndDiffer)
{
    const std::vector<FSoundJob> Counted =
        Expand(R"({"sounds":[{"name":"SFX/hit","count":3,"varyPitch":0.1,"seconds":0.1,"layers":[{"wave":"sine","freq":500}]}]})");
    ASSERT_EQ(Counted.size(), 3u);
    EXPECT_EQ(Counted[0].Name, "SFX/hit_01");
    EXPECT_EQ(Counted[2].Name, "SFX/hit_03");
    std::vector<float> A, B;
    std::string Error;
    // A single sine without unison draws no random numbers in RenderLayer, so the difference
    // between the two has to come from the jobs' own settings, not from the noise seed.
    ASSERT_TRUE(RenderSound(Counted[0], 22050, A, Error));
    ASSERT_TRUE(RenderSound(Counted[1], 22050, B, Error));
    EXPECT_NE(A, B);

    const std::vector<FSoundJob> Listed = Expand(
        R"({"presets":{"bell":{"seconds":0.2,"layers":[{"wave":"sine","note":"C5"}]}},
            "sounds":[{"name":"star","preset":"bell","variants":[{"transpose":0},{"transpose":12,"seconds":0.4}]}]})");
    ASSERT_EQ(Listed.size(), 2u);
    EXPECT_EQ(Listed[1].Name, "star_02");
    std::vector<float> Long;
    ASSERT_TRUE(RenderSound(Listed[1], 22050, Long, Error)) << Error;
    // The second variant's 0.4 s must win over the preset's 0.2 s: 8820 samples instead of 4410.
    EXPECT_EQ(Long.size(), size_t(0.4 * 22050));
}

TEST(SoundGen, RenderingIsRepeatable)
{
    const std::vector<FSoundJob> Jobs =
        Expand(R"({"sounds":[{"name":"n","seconds":0.2,"layers":[{"wave":"noise","filter":{"type":"lp","cutoff":900}}]}]})");
    std::vector<float> A, B;
    std::string Error;
    ASSERT_TRUE(RenderSound(Jobs[0], 22050, A, Error));
    ASSERT_TRUE(RenderSound(Jobs[0], 22050, B, Error));
    // Noise makes this a test of the seeding: RenderLayer starts a new FRandom from the layer's
    // seed on each call, so two renderings of one job must match sample for sample.
    EXPECT_EQ(A, B);
}

TEST(SoundGen, MalformedRecipesAreRefusedWithTheirName)
{
    // In order: an unknown wave, an impossible note letter, neither layers nor a pattern, a
    // negative length, and an unknown token in a sequence. Expand must accept them all, so the
    // refusal has to come from RenderSound.
    const char* Bad[] = {
        R"({"sounds":[{"name":"bad","seconds":0.1,"layers":[{"wave":"kazoo"}]}]})",
        R"({"sounds":[{"name":"bad","seconds":0.1,"layers":[{"note":"H9"}]}]})",
        R"({"sounds":[{"name":"bad","seconds":0.1}]})",
        R"({"sounds":[{"name":"bad","seconds":-1,"layers":[{}]}]})",
        R"({"sounds":[{"name":"bad","pattern":{"bars":1,"tracks":[{"seq":"C3 Q7"}]}}]})",
    };
    for (const char* Recipe : Bad)
    {
        const std::vector<FSoundJob> Jobs = Expand(Recipe);
        ASSERT_EQ(Jobs.size(), 1u);
        std::vector<float> Samples;
        std::string Error;
        EXPECT_FALSE(RenderSound(Jobs[0], 22050, Samples, Error)) << Recipe;
        EXPECT_NE(Error.find("bad"), std::string::npos) << Error;
    }
    // A missing preset is caught one step earlier: AddText takes the text, and ExpandJobs fails.
    FRecipeBook Book;
    std::string Error;
    ASSERT_TRUE(Book.AddText(R"({"sounds":[{"name":"x","preset":"missing"}]})", "t", Error));
    std::vector<FSoundJob> Jobs;
    EXPECT_FALSE(Book.ExpandJobs(Jobs, Error));
    EXPECT_NE(Error.find("missing"), std::string::npos);
}

TEST(SoundGen, WrappedLoopCarriesTheTailOntoTheStart)
{
    // A single long note starting near the end: its ringing must appear at the loop's start.
    const std::vector<FSoundJob> Jobs = Expand(
        R"({"sounds":[{"name":"l","seconds":1.0,"loop":"wrap","layers":[{"wave":"sine","freq":300,"start":0.9,"length":0.5,"env":{"a":0.001,"r":0.01}}]}]})");
    std::vector<float> S;
    std::string Error;
    ASSERT_TRUE(RenderSound(Jobs[0], 10000, S, Error)) << Error;
    ASSERT_EQ(S.size(), 10000u);
    // The note covers samples 9000 to 14000 of a 10000-sample loop, so its last 4000 land on 0 to
    // 4000. The first range lies inside that tail, the second in the gap between the tail's end
    // and the note's start.
    EXPECT_GT(Rms(S, 0, 3000), 0.3f);
    EXPECT_LT(Rms(S, 5000, 8000), 1e-4f);
}

TEST(SoundGen, NoteNames)
{
    float Hz = 0.0f;
    ASSERT_TRUE(NoteToFrequency("A4", Hz));
    EXPECT_NEAR(Hz, 440.0f, 0.01f);
    ASSERT_TRUE(NoteToFrequency("C4", Hz));
    EXPECT_NEAR(Hz, 261.63f, 0.01f);
    ASSERT_TRUE(NoteToFrequency("Eb3", Hz));
    EXPECT_NEAR(Hz, 155.56f, 0.01f);
    ASSERT_TRUE(NoteToFrequency("C#-1", Hz));
    EXPECT_FALSE(NoteToFrequency("H4", Hz));
    EXPECT_FALSE(NoteToFrequency("A", Hz));
    EXPECT_FALSE(NoteToFrequency("A4x", Hz));
}

TEST(SoundGen, WavFileHeaderAndSamples)
{
    const std::string Path = (std::filesystem::temp_directory_path() / "soundgen_test.wav").string();
    const std::vector<float> Samples = {0.0f, 0.5f, -1.0f, 2.0f};
    ASSERT_TRUE(WriteWav16(Path, Samples, 8000));
    std::ifstream In(Path, std::ios::binary);
    const std::vector<unsigned char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    std::remove(Path.c_str());
    ASSERT_EQ(Bytes.size(), 44u + 8u);
    EXPECT_EQ(std::string(Bytes.begin(), Bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(Bytes.begin() + 8, Bytes.begin() + 16), "WAVEfmt ");
    auto At16 = [&](size_t I) { return int16_t(Bytes[I] | (Bytes[I + 1] << 8)); };
    EXPECT_EQ(At16(22), 1);          // mono
    EXPECT_EQ(At16(34), 16);         // bits
    // 0.5 * 32767 is 16383.5, which rounds away from zero to 16384. Samples start at byte 44, two
    // bytes apiece, so this is the second one.
    EXPECT_EQ(At16(46), 16384);      // 0.5
    EXPECT_EQ(At16(48), -32767);     // -1
    EXPECT_EQ(At16(50), 32767);      // clipped
}

TEST(SoundGen, LoopFilesCarryASamplerLoop)
{
    const std::string Path = (std::filesystem::temp_directory_path() / "soundgen_loop_test.wav").string();
    ASSERT_TRUE(WriteWav16(Path, std::vector<float>(100, 0.25f), 8000, true));
    std::ifstream In(Path, std::ios::binary);
    const std::vector<unsigned char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    std::remove(Path.c_str());
    // 44 bytes of ordinary header, 68 for the sampler chunk and 2 for each of the 100 samples. The
    // sampler chunk sits before the data, so it starts at 36 and pushes the data chunk to 104.
    ASSERT_EQ(Bytes.size(), 44u + 68u + 200u);
    EXPECT_EQ(std::string(Bytes.begin() + 36, Bytes.begin() + 40), "smpl");
    // The loop count follows 8 bytes of chunk name and size and seven 4-byte fields.
    EXPECT_EQ(Bytes[36 + 8 + 28], 1);                        // one loop
    EXPECT_EQ(std::string(Bytes.begin() + 104, Bytes.begin() + 108), "data");
}
