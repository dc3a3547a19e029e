// The textures and pictures drawn at build time (Tools/TexGen): every name the scenes and overlays
// ask for loads through the game's own loaders, at the sizes their sampling needs, and the surface
// textures repeat without a visible seam.

#include "Meshes/MorvekRuntimeMaterials.h"
#include "OverlayKit/MorvekOverlayImage.h"

#include "Assets/AssetPaths.h"
#include "Assets/Texture2D.h"
#include "Core/Paths.h"
#include "Image/ImageLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class GeneratedTexturesContent : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
#ifdef MORVEK_GENERATED_CONTENT_DIR
        FAssetPaths::AddContentRoot(MORVEK_GENERATED_CONTENT_DIR);
#endif
    }
};

bool IsPowerOfTwo(int32 V)
{
    return V > 0 && (V & (V - 1)) == 0;
}

int32 FullMipCount(int32 W, int32 H)
{
    int32 Levels = 1;
    for (int32 Side = FMath::Max(W, H); Side > 1; Side /= 2)
        ++Levels;
    return Levels;
}

// The picture file behind a relative Content path, in whichever content root holds it.
FString FindContentFile(const FString& Relative)
{
    for (const FString& Root : FAssetPaths::GetContentRoots())
    {
        const FString Path = FPaths::Combine(Root, Relative);
        if (FPaths::FileExists(Path))
            return Path;
    }
    return FString();
}

// Mean difference (0..255 per channel) between two columns, or two rows with bRows.
double LineDifference(const FImage& Image, int32 A, int32 B, bool bRows)
{
    const int32 Length = bRows ? Image.Width : Image.Height;
    double Sum = 0.0;
    for (int32 I = 0; I < Length; ++I)
    {
        const FImagePixel P = bRows ? Image.GetPixel(I, A) : Image.GetPixel(A, I);
        const FImagePixel Q = bRows ? Image.GetPixel(I, B) : Image.GetPixel(B, I);
        Sum += std::abs(int(P.R) - int(Q.R)) + std::abs(int(P.G) - int(Q.G)) + std::abs(int(P.B) - int(Q.B));
    }
    return Sum / (3.0 * Length);
}

// A tiling picture's last column must follow its first the way neighbouring columns follow each
// other, far closer than two columns picked at random; the same for rows. The pairs come from a
// fixed stream, many of them, so a pattern's own repeat cannot pass for a seam. Pictures that
// wrap only around (a sphere's map) are checked across, not down.
void ExpectTiles(const FImage& Image, const FString& What, bool bDownToo = true)
{
    for (const bool bRows : {false, true})
    {
        if (bRows && !bDownToo)
            continue;
        const int32 N = bRows ? Image.Height : Image.Width;
        double Neighbour = 0.0, Far = 0.0;
        for (int32 I = 0; I + 1 < N; ++I)
            Neighbour += LineDifference(Image, I, I + 1, bRows);
        Neighbour /= N - 1;
        constexpr int32 Pairs = 128;
        uint32 State = 7;
        for (int32 I = 0; I < Pairs; ++I)
        {
            State = State * 196314165u + 907633515u;
            const int32 A = int32((State >> 8) % uint32(N));
            State = State * 196314165u + 907633515u;
            const int32 B = (A + N / 8 + int32((State >> 8) % uint32(N * 3 / 4))) % N;
            Far += LineDifference(Image, A, B, bRows);
        }
        Far /= Pairs;
        const double Seam = LineDifference(Image, N - 1, 0, bRows);
        EXPECT_LT(Seam, 0.5 * Far) << What << (bRows ? " rows" : " columns");
        EXPECT_LE(Seam, 2.5 * Neighbour + 1.0) << What << (bRows ? " rows" : " columns");
    }
}
}

TEST_F(GeneratedTexturesContent, PackagedSurfaceTexturesLoadWithMipsAndTile)
{
    const char* const Paths[] = {
        "dark_wood/dark_wood_diff_2k",
        "seaworn_stone_tiles/seaworn_stone_tiles_diff_2k",
        "shell_floor_01/shell_floor_01_diff_2k",
        "floral_jacquard/floral_jacquard_diff_2k",
        "plank_flooring_04/plank_flooring_04_diff_2k",
        "dark_paneled_wood/dark_paneled_wood_diff_2k",
        "wallpaper_ch_1979_91_828/wallpaper_ch_1979_91_828_violet_diff_2k",
    };
    for (const char* Path : Paths)
    {
        UTexture2D* Texture = Cast<UTexture2D>(LoadTexture(Path));
        ASSERT_NE(Texture, nullptr) << Path;
        EXPECT_TRUE(IsPowerOfTwo(Texture->GetSizeX()) && IsPowerOfTwo(Texture->GetSizeY())) << Path;
        EXPECT_EQ(Texture->GetNumMips(), FullMipCount(Texture->GetSizeX(), Texture->GetSizeY())) << Path;

        const FString Text(Path);
        const FString File = FAssetPaths::FindPackageFile("/Game/MorvekDemo/Art/Textures/" + Text);
        FImage Image;
        ASSERT_TRUE(FImageLoader::LoadFromFile(File, Image)) << Path;
        ExpectTiles(Image, Text);
    }
}

TEST_F(GeneratedTexturesContent, ForestPicturesLoadAsFilesWithMipsAndTile)
{
    for (const char* Name : {"bark", "leaves", "grass", "earth"})
    {
        const FString Relative = Printf("UI/TutorialForest/%s.png", Name);
        UTexture2D* Texture = Cast<UTexture2D>(LoadTexture(("file:" + Relative).c_str()));
        ASSERT_NE(Texture, nullptr) << Relative;
        const FTexturePlatformData* Data = Texture->GetPlatformData();
        ASSERT_NE(Data, nullptr) << Relative;
        EXPECT_TRUE(IsPowerOfTwo(Texture->GetSizeX()) && IsPowerOfTwo(Texture->GetSizeY())) << Relative;
        EXPECT_EQ(int32(Data->Mips.size()), FullMipCount(Texture->GetSizeX(), Texture->GetSizeY())) << Relative;

        FImage Image;
        ASSERT_TRUE(FImageLoader::LoadFromFile(FindContentFile(Relative), Image)) << Relative;
        ExpectTiles(Image, Relative);
    }
}

TEST_F(GeneratedTexturesContent, OverlayPicturesLoadOpaqueAndFitTheirUse)
{
    // The crowd covers a 16:9 screen whole; the ribbons' knots each read one quarter, so every
    // quarter must carry light (the picture pass adds texture colour).
    FMorvekOverlayImage Crowd;
    ASSERT_TRUE(Crowd.Load("Ending/victory_crowd"));
    ASSERT_NE(Crowd.Texture.Get(), nullptr);
    EXPECT_NEAR(double(Crowd.Texture->GetSizeX()) / Crowd.Texture->GetSizeY(), 16.0 / 9.0, 0.01);

    FMorvekOverlayImage Ribbons;
    ASSERT_TRUE(Ribbons.Load("Breakout/ribbons"));
    ASSERT_NE(Ribbons.Texture.Get(), nullptr);

    for (const char* Name : {"Ending/victory_crowd", "Breakout/ribbons"})
    {
        FImage Image;
        ASSERT_TRUE(FImageLoader::LoadFromFile(FindContentFile(Printf("UI/%s.png", Name)), Image)) << Name;
        double Brightness[2][2] = {};
        bool bOpaque = true;
        for (int32 Y = 0; Y < Image.Height; ++Y)
            for (int32 X = 0; X < Image.Width; ++X)
            {
                const FImagePixel P = Image.GetPixel(X, Y);
                bOpaque = bOpaque && P.A == 255;
                Brightness[Y * 2 / Image.Height][X * 2 / Image.Width] += (P.R + P.G + P.B) / (3.0 * 255.0);
            }
        EXPECT_TRUE(bOpaque) << Name;
        const double Quarter = double(Image.Width) * Image.Height / 4.0;
        for (int32 Q = 0; Q < 4; ++Q)
            EXPECT_GT(Brightness[Q / 2][Q % 2] / Quarter, 0.3) << Name << " quarter " << Q;
    }
}

TEST_F(GeneratedTexturesContent, TheTitleBackdropIsAWholeNightPicture)
{
    // The plain title and the credits card cover the screen with it: at least 960 x 540, 16:9,
    // opaque, a dark sky above a sea that the moon's path lights.
    FImage Image;
    ASSERT_TRUE(FImageLoader::LoadFromFile(FindContentFile("UI/title_bg.png"), Image));
    EXPECT_GE(Image.Width, 960);
    EXPECT_GE(Image.Height, 540);
    EXPECT_NEAR(double(Image.Width) / Image.Height, 16.0 / 9.0, 0.01);
    double Top = 0.0, Sea = 0.0;
    bool bOpaque = true;
    for (int32 Y = 0; Y < Image.Height; ++Y)
        for (int32 X = 0; X < Image.Width; ++X)
        {
            const FImagePixel P = Image.GetPixel(X, Y);
            bOpaque = bOpaque && P.A == 255;
            const double L = (P.R + P.G + P.B) / (3.0 * 255.0);
            if (Y < Image.Height / 5)
                Top += L;
            else if (Y > Image.Height * 62 / 100 && Y < Image.Height * 78 / 100 && X > Image.Width * 2 / 3 && X < Image.Width * 5 / 6)
                Sea += L;
        }
    EXPECT_TRUE(bOpaque);
    const double TopMean = Top / (double(Image.Width) * (Image.Height / 5));
    const double SeaMean = Sea / ((Image.Width / 6.0) * (Image.Height * 0.16));
    EXPECT_LT(TopMean, 0.12);
    EXPECT_GT(SeaMean, TopMean * 1.5);
}

TEST_F(GeneratedTexturesContent, WorldMapsAre2To1WrapAroundAndDiffer)
{
    // The breakout's small worlds: sphere maps, so U wraps without a seam where the sphere closes;
    // each world has its own colours.
    std::vector<FLinearColor> Means;
    for (const char* Name : {"fantasy", "lava", "ocean", "desert", "ice"})
    {
        const FString Relative = Printf("UI/Breakout/worlds/world_%s.png", Name);
        UTexture2D* Texture = LoadFileTexture(Relative);
        ASSERT_NE(Texture, nullptr) << Relative;
        EXPECT_EQ(Texture->GetSizeX(), 2 * Texture->GetSizeY()) << Relative;
        EXPECT_TRUE(IsPowerOfTwo(Texture->GetSizeX()) && IsPowerOfTwo(Texture->GetSizeY())) << Relative;

        FImage Image;
        ASSERT_TRUE(FImageLoader::LoadFromFile(FindContentFile(Relative), Image)) << Relative;
        ExpectTiles(Image, Relative, false);
        FLinearColor Sum(0.f, 0.f, 0.f, 0.f);
        for (int32 Y = 0; Y < Image.Height; ++Y)
            for (int32 X = 0; X < Image.Width; ++X)
            {
                const FImagePixel P = Image.GetPixel(X, Y);
                Sum += FLinearColor(P.R / 255.f, P.G / 255.f, P.B / 255.f, 0.f);
            }
        Means.push_back(Sum * (1.f / float(Image.Width * Image.Height)));
    }
    for (size_t A = 0; A < Means.size(); ++A)
        for (size_t B = A + 1; B < Means.size(); ++B)
        {
            const FLinearColor D = Means[A] - Means[B];
            EXPECT_GT(std::abs(D.R) + std::abs(D.G) + std::abs(D.B), 0.08f) << A << " and " << B;
        }
}
