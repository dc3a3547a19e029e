// The tutorial island as the side view shows it, for the assemble transition's shards: a pixel-art
// strip of sky, sea and a grassy island with a tree and a stone path, drawn on a 4-pixel grid in a
// few flat colours so it reads as the 2D screen. 16:9, drawn from code only.

#include "Paint.h"
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace AssemblePictures
{
FPicture TutorialIsland2D(int32_t Width, int32_t Height)
{
    FPicture Out(Width, Height);
    constexpr int32_t Cell = 4;
    const FRgb SkyTop = Hex(0x1b2a52), SkyLow = Hex(0x5b7fb8), Sea = Hex(0x1f4f7a), SeaLight = Hex(0x4f8fb8);
    const FRgb Sand = Hex(0xd8c48a), Grass = Hex(0x4f9a3c), GrassDark = Hex(0x2f6a2c), Earth = Hex(0x6a4a2e);
    const FRgb Trunk = Hex(0x5a3a22), Leaves = Hex(0x2f7a34), Stone = Hex(0x8a8a92);
    for (int32_t Y = 0; Y < Height; ++Y)
        for (int32_t X = 0; X < Width; ++X)
        {
            // Sample once per grid cell, at its centre, in shares of the picture.
            const float U = (float(X / Cell * Cell) + Cell * 0.5f) / float(Width);
            const float V = (float(Y / Cell * Cell) + Cell * 0.5f) / float(Height);
            FRgb C = Mix(SkyTop, SkyLow, std::floor(V / 0.62f * 5.0f) / 5.0f);
            if (V > 0.62f)
                C = std::fmod(std::floor(U * 40.0f + V * 9.0f), 7.0f) < 1.0f ? SeaLight : Sea;
            // The island: a low hill between 0.18 and 0.82 across, its top at 0.5 of the height.
            const float Hill = 0.5f + 0.12f * std::pow(std::abs(U - 0.5f) / 0.32f, 2.0f);
            // Its beach narrows into the sea below the waterline.
            const float Beach = 0.32f - 0.6f * std::max(V - 0.66f, 0.0f);
            if (std::abs(U - 0.5f) < Beach && V > Hill && V < 0.8f)
                C = V < Hill + 0.025f ? Grass : V < Hill + 0.05f ? GrassDark : V > 0.66f ? Sand : Earth;
            // Stones of the path along its top.
            if (U > 0.3f && U < 0.7f && std::abs(V - (Hill + 0.012f)) < 0.012f && std::fmod(std::floor(U * 60.0f), 3.0f) < 1.0f)
                C = Stone;
            // The tree on the left shoulder: a trunk and a round crown.
            if (std::abs(U - 0.34f) < 0.012f && V > 0.32f && V < 0.53f)
                C = Trunk;
            const float DX = (U - 0.34f) * float(Width) / float(Height), DY = V - 0.3f;
            if (DX * DX + DY * DY < 0.09f * 0.09f)
                C = Leaves;
            Out.At(X, Y) = C;
        }
    return Out;
}
}
