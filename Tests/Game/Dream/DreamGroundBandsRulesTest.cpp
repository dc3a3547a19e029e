// The ground bands' painter against an independent model of its rules (Tools/scripts/ground_bands.py),
// on a bands file that uses every end kind, link, cap, fade, piece and fill rule
// (Tests/GroundBands/rules_bands.json) over busy sheets with translucent pixels: each window the
// model rendered at build time must come out the same, pixel for pixel, all bands and band by band.

#include "Dream/MorvekGroundBandsData.h"

#include "Assets/AssetPaths.h"
#include "Core/FileHelper.h"
#include "Core/Strings.h"
#include "Image/Image.h"
#include "Image/ImageLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

// MORVEK_GROUND_BANDS_RULES_DIR: the fixture folder the build paints (Tests/CMakeLists.txt).
TEST(DreamGroundBandsRules, EveryRuleMatchesTheModelPixelForPixel)
{
    const FString Dir = MORVEK_GROUND_BANDS_RULES_DIR;
    FAssetPaths::AddContentRoot(Dir);
    FMorvekGroundBandsData Data;
    FString Reason;
    const bool bLoaded = Data.LoadFile("Data/gb_rules.json", &Reason);
    FAssetPaths::RemoveContentRoot(Dir);
    ASSERT_TRUE(bLoaded) << Reason;

    std::vector<FString> Lines;
    ASSERT_TRUE(FFileHelper::LoadFileToStringArray(Lines, Dir + "/cases.txt"));
    int32 Cases = 0;
    std::vector<uint32> Pixels;
    for (const FString& Line : Lines)
    {
        std::istringstream In(Line);
        int32 X = 0, Y = 0, Layer = 0;
        std::string File;
        if (!(In >> X >> Y >> Layer >> File))
            continue;
        FImage Ref;
        ASSERT_TRUE(FImageLoader::LoadFromFile(Dir + "/" + File, Ref)) << File;
        ASSERT_EQ(Ref.Width, 480);
        ASSERT_EQ(Ref.Height, 270);
        DrawGroundBands(Data, X, Y, X - 240, Y - 135, 480, 270, Pixels, Layer);
        ASSERT_EQ(Pixels.size(), size_t(480 * 270));
        int32 Painted = 0, Differ = 0, FirstX = -1, FirstY = -1;
        uint32 Want = 0, Got = 0;
        for (size_t I = 0; I < Pixels.size(); ++I)
        {
            uint32 R = 0;
            std::memcpy(&R, &Ref.Pixels[I * 4], 4);
            Painted += (R >> 24) != 0 ? 1 : 0;
            if (R == Pixels[I])
                continue;
            if (Differ++ == 0)
                FirstX = int32(I % 480), FirstY = int32(I / 480), Want = R, Got = Pixels[I];
        }
        EXPECT_EQ(Differ, 0) << File << ": first at window (" << FirstX << ", " << FirstY << ") want " << std::hex << Want
                             << " got " << Got;
        // Band 2 draws nothing (its rows are 0); every other window shows thousands of pixels.
        if (Layer != 2)
        {
            EXPECT_GT(Painted, 5000) << File;
        }
        ++Cases;
    }
    EXPECT_EQ(Cases, 9);
}
