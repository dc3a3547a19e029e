// libFuzzer target: arbitrary bytes through the ground-bands reader, and whatever it accepts
// through the rasteriser, must never crash, hang, leak or touch memory out of bounds.
//
// The target links the reader without the asset layer or the image decoder: the two calls it
// makes into them are answered here. Every sheet picture "exists", its size taken from the first
// "<W>x<H>" in its name (64 x 64 without one), so the fuzzer steers picture sizes as well as the
// data that indexes into them.

#include "Dream/MorvekGroundBandsData.h"
#include "Image/ImageLoader.h"
#include "Meshes/MorvekRuntimeMaterials.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

FString FindPictureFile(const FString& RelativePath)
{
    return RelativePath;
}

bool FImageLoader::LoadFromFile(const FString& Path, FImage& Out)
{
    int W = 64, H = 64;
    for (size_t I = 0; I < Path.size(); ++I)
        if (std::sscanf(Path.c_str() + I, "%dx%d", &W, &H) == 2)
            break;
    W = std::clamp(W, 1, 1024);
    H = std::clamp(H, 1, 1024);
    Out = FImage(W, H);
    uint32 Seed = uint32(Path.size()) * 2654435761u;
    for (int32 Y = 0; Y < H; ++Y)
        for (int32 X = 0; X < W; ++X)
        {
            Seed = Seed * 1664525u + 1013904223u;
            const uint8 V = uint8(Seed >> 24);
            Out.SetPixel(X, Y, FImagePixel{V, uint8(V ^ 0x5A), uint8(X), uint8(V < 64 ? 0 : V)});   // a quarter clear
        }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const FString Text(reinterpret_cast<const char*>(Data), Size);
    FMorvekGroundBandsData Bands;
    FString Why;
    if (!Bands.LoadText(Text, &Why))
        return 0;
    std::vector<uint32> Out;
    const double Cameras[][2] = {{0.0, 0.0}, {300.0, 120.0}, {-250.0, 900.0}};
    for (const auto& Camera : Cameras)
        for (int32 Layer = -1; Layer < int32(std::min<size_t>(Bands.Bands.size(), 3)); ++Layer)
        {
            DrawGroundBands(Bands, Camera[0], Camera[1], int32(Camera[0]) - 48, int32(Camera[1]) - 32, 96, 64, Out, Layer);
            if (Out.size() != size_t(96 * 64))
                __builtin_trap();
        }
    return 0;
}
