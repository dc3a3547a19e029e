/*
 * Checks that pictures survive the trip through encoded bytes and files, and that unusable input
 * is refused with a logged warning. The decode tests build their input in memory, either with the
 * loader's own PNG encoder or with stb writers that pass their output to a callback, so no sample
 * files are needed. Pixels are held as B, G, R, A while stb works in R, G, B, A, which is why two
 * tests go through stb directly. The tests that touch the disk share a fixture with a folder per
 * process.
 */
#include "Image/ImageLoader.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// A 3x2 picture whose every channel differs, so swapped channels, rows or columns show.
FImage MakeTestPicture()
{
    FImage Image(3, 2);
    // V keeps counting across rows, so the six pixels start with 10, 30, 50, 70, 90 and 110. The
    // last one is B 110, G 111, R 112, A 145, and no channel wraps past 255.
    uint8 V = 10;
    for (int32 Y = 0; Y < Image.Height; ++Y)
        for (int32 X = 0; X < Image.Width; ++X, V += 20)
            Image.SetPixel(X, Y, FImagePixel{V, uint8(V + 1), uint8(V + 2), uint8(255 - V)});
    return Image;
}

void AppendToVector(void* Context, void* Data, int Size)
{
    // stb may deliver its output in several pieces, so a call appends to what is already there.
    auto* Out = static_cast<std::vector<uint8>*>(Context);
    Out->insert(Out->end(), static_cast<uint8*>(Data), static_cast<uint8*>(Data) + Size);
}

// Collects the warnings logged while it lives.
struct FLogCapture
{
    std::vector<FString> Warnings;
    FLogCapture()
    {
        // The sink keeps this object's address, so the object must stay where it is until its
        // destructor installs an empty sink. The destructor does not restore an earlier sink, so
        // captures should not be nested.
        MorvekLog::SetSink([this](const FLogCategory&, ELogVerbosity V, const FString& Message) {
            if (V <= ELogVerbosity::Warning)
                Warnings.push_back(Message);
        });
    }
    ~FLogCapture() { MorvekLog::SetSink({}); }
};

class ImageFiles : public ::testing::Test
{
protected:
    fs::path Dir;
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's folder. The
        // folder is emptied here but not created: the first test relies on WritePNG to make it.
        Dir = fs::temp_directory_path() / ("morvek_image_test_" + std::to_string(getpid()));
        fs::remove_all(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }
};
}

TEST(Image, PixelAccessAndBounds)
{
    FImage Image(2, 2, FImagePixel{1, 2, 3, 4});
    EXPECT_TRUE(Image.IsValid());
    EXPECT_EQ(Image.Pixels.size(), 16u);
    Image.SetPixel(1, 0, FImagePixel{9, 8, 7, 6});
    EXPECT_EQ(Image.GetPixel(1, 0), (FImagePixel{9, 8, 7, 6}));
    // The offset is (0 * 2 + 1) * 4 = 4.
    EXPECT_EQ(Image.Pixels[4], 9);   // (1,0) is the second pixel of the top row, B first
    EXPECT_EQ(Image.GetPixel(0, 1), (FImagePixel{1, 2, 3, 4}));
    EXPECT_EQ(Image.GetPixel(2, 0), FImagePixel{});
    EXPECT_EQ(Image.GetPixel(-1, 0), FImagePixel{});
    Image.SetPixel(0, 2, FImagePixel{255, 255, 255, 255});   // ignored
    EXPECT_FALSE(FImage().IsValid());
    EXPECT_FALSE(FImage(-3, 2).IsValid());
}

TEST(ImageLoader, PngRoundTripKeepsEveryByte)
{
    const FImage Source = MakeTestPicture();
    const std::vector<uint8> Png = FImageLoader::EncodePNG(Source);
    ASSERT_FALSE(Png.empty());
    EXPECT_EQ(FImageLoader::DetectFormat(Png), EImageFormat::PNG);

    FImage Decoded;
    ASSERT_TRUE(FImageLoader::Decode(Png, Decoded));
    EXPECT_EQ(Decoded.Width, 3);
    EXPECT_EQ(Decoded.Height, 2);
    EXPECT_EQ(Decoded.Pixels, Source.Pixels);
}

TEST(ImageLoader, ChannelOrderIsBgraBothWays)
{
    // A PNG made by the library itself from RGBA bytes: red opaque, then half-transparent blue.
    const uint8 Rgba[] = {255, 0, 0, 255, 0, 0, 255, 128};
    std::vector<uint8> Png;
    // The last argument is the row stride: 2 pixels of 4 bytes each.
    ASSERT_TRUE(stbi_write_png_to_func(AppendToVector, &Png, 2, 1, 4, Rgba, 8));
    FImage Decoded;
    ASSERT_TRUE(FImageLoader::Decode(Png, Decoded));
    EXPECT_EQ(Decoded.GetPixel(0, 0), (FImagePixel{0, 0, 255, 255}));
    EXPECT_EQ(Decoded.GetPixel(1, 0), (FImagePixel{255, 0, 0, 128}));

    // And our PNG read back by the library gives RGBA again.
    const std::vector<uint8> Ours = FImageLoader::EncodePNG(Decoded);
    int W = 0, H = 0, C = 0;
    // Asking for 4 channels makes the result 2 * 1 * 4 = 8 bytes whatever the PNG stores, which is
    // the length compared below.
    stbi_uc* Back = stbi_load_from_memory(Ours.data(), int(Ours.size()), &W, &H, &C, 4);
    ASSERT_NE(Back, nullptr);
    EXPECT_EQ(std::vector<uint8>(Back, Back + 8), std::vector<uint8>(Rgba, Rgba + 8));
    stbi_image_free(Back);
}

TEST(ImageLoader, JpegDecodesToBgra)
{
    // Flat orange 8x8 JPEG; lossy, so compare within a tolerance.
    std::vector<uint8> Rgb(8 * 8 * 3);
    for (size_t I = 0; I < Rgb.size(); I += 3)
    {
        Rgb[I] = 240;
        Rgb[I + 1] = 120;
        Rgb[I + 2] = 20;
    }
    std::vector<uint8> Jpeg;
    ASSERT_TRUE(stbi_write_jpg_to_func(AppendToVector, &Jpeg, 8, 8, 3, Rgb.data(), 95));
    EXPECT_EQ(FImageLoader::DetectFormat(Jpeg), EImageFormat::JPEG);
    FImage Decoded;
    ASSERT_TRUE(FImageLoader::Decode(Jpeg, Decoded));
    // JPEG carries no alpha, so the decoder has to supply the 255 checked below.
    const FImagePixel P = Decoded.GetPixel(4, 4);
    EXPECT_NEAR(P.R, 240, 6);
    EXPECT_NEAR(P.G, 120, 6);
    EXPECT_NEAR(P.B, 20, 6);
    EXPECT_EQ(P.A, 255);
}

TEST(ImageLoader, BadDataFailsWithWarning)
{
    const std::vector<uint8> Png = FImageLoader::EncodePNG(MakeTestPicture());
    ASSERT_GT(Png.size(), 40u);

    // The signature and the IHDR chunk fill the first 33 bytes, so changing bytes from 40 on
    // leaves the picture size readable.
    std::vector<uint8> BrokenData = Png;   // valid header, corrupted compressed data
    for (size_t I = 40; I < BrokenData.size(); ++I)
        BrokenData[I] ^= 0x5A;
    std::vector<uint8> ForgedSize = Png;   // IHDR width set to 2^30
    // The width is a big-endian number at bytes 16 to 19, after the 8-byte signature and the
    // chunk's length and type. 40 00 00 00 is 2^30.
    ForgedSize[16] = 0x40;
    ForgedSize[17] = ForgedSize[18] = ForgedSize[19] = 0;

    struct FCase { const char* Name; std::vector<uint8> Data; };
    const FCase Cases[] = {
        {"empty", {}},
        {"garbage", std::vector<uint8>(64, 0xAB)},
        {"bitmap signature", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"png signature only", std::vector<uint8>(Png.begin(), Png.begin() + 8)},
        {"truncated png", std::vector<uint8>(Png.begin(), Png.begin() + Png.size() / 2)},
        {"corrupted png", BrokenData},
        {"forged size", ForgedSize},
        {"truncated jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}},
    };
    for (const FCase& C : Cases)
    {
        FLogCapture Log;
        // Out starts as a real 4x4 picture, so the IsValid check proves that a failed Decode
        // clears it.
        FImage Out(4, 4);
        EXPECT_FALSE(FImageLoader::Decode(C.Data, Out, C.Name)) << C.Name;
        EXPECT_FALSE(Out.IsValid()) << C.Name;
        EXPECT_FALSE(Log.Warnings.empty()) << C.Name;
    }
}

TEST_F(ImageFiles, WritePngCreatesFoldersAndReplacesAtomically)
{
    const fs::path Target = Dir / "Shots" / "Deep" / "frame.png";
    const FImage First = MakeTestPicture();
    ASSERT_TRUE(FImageLoader::WritePNG(Target.string(), First));

    FImage Read;
    ASSERT_TRUE(FImageLoader::LoadFromFile(Target.string(), Read));
    EXPECT_EQ(Read.Pixels, First.Pixels);

    // The second picture has another shape and fewer pixels, so leftovers of the first would show
    // in the size or the bytes.
    const FImage Second(5, 1, FImagePixel{1, 2, 3, 255});
    ASSERT_TRUE(FImageLoader::WritePNG(Target.string(), Second));
    ASSERT_TRUE(FImageLoader::LoadFromFile(Target.string(), Read));
    EXPECT_EQ(Read.Width, 5);
    EXPECT_EQ(Read.Pixels, Second.Pixels);

    // Only the target remains: no temporary file left beside it.
    int32 Files = 0;
    for ([[maybe_unused]] const auto& Entry : fs::directory_iterator(Target.parent_path()))
        ++Files;
    EXPECT_EQ(Files, 1);
}

TEST_F(ImageFiles, FailuresLeaveNothingBehind)
{
    FLogCapture Log;
    FImage Read;
    EXPECT_FALSE(FImageLoader::LoadFromFile((Dir / "missing.png").string(), Read));
    EXPECT_FALSE(FImageLoader::WritePNG((Dir / "empty.png").string(), FImage{}));
    EXPECT_FALSE(fs::exists(Dir / "empty.png"));

    // A parent "folder" that is a file cannot be created.
    fs::create_directories(Dir);
    // The unnamed stream closes at the end of this statement, so the file exists before WritePNG
    // runs.
    std::ofstream(Dir / "blocker") << "x";
    EXPECT_FALSE(FImageLoader::WritePNG((Dir / "blocker" / "a.png").string(), MakeTestPicture()));
    // One warning is expected from each failure: the missing file, the empty picture and the
    // blocked folder.
    EXPECT_GE(Log.Warnings.size(), 3u);
}
