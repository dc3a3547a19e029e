// The tutorial stage's painted backdrop: a deep forest of misty trunk silhouettes under a canopy,
// lighter toward a clearing in the middle, so the stage's real trunks and bushes stand out in
// front of it. 16:9, drawn from code only; the same build always draws the same picture.

#include "Paint.h"
#include "Pictures.h"

#include <cmath>
#include <cstdint>

namespace
{
// A small integer hash to place trunks without a random generator.
float Hash(uint32_t N)
{
    N = (N ^ 61u) ^ (N >> 16);
    N *= 9u;
    N ^= N >> 4;
    N *= 0x27d4eb2du;
    N ^= N >> 15;
    return float(N & 0xFFFFu) / 65535.0f;
}
}

namespace ForestPictures
{
FPicture Backdrop(int32_t Width, int32_t Height)
{
    FPicture Out(Width, Height);
    const float Aspect = float(Width) / float(Height);
    // Three rows of trunks, far to near: each nearer row darker, wider and less hazy.
    struct FRow
    {
        int32_t Count;
        float Width, Darkness;
        uint32_t Seed;
    };
    constexpr FRow Rows[] = {{11, 0.006f, 0.3f, 11u}, {7, 0.011f, 0.55f, 23u}, {4, 0.018f, 0.8f, 37u}};
    for (int32_t Y = 0; Y < Height; ++Y)
        for (int32_t X = 0; X < Width; ++X)
        {
            const float U = (float(X) + 0.5f) / float(Width), V = (float(Y) + 0.5f) / float(Height);
            // Haze: a pale green glow in the clearing, deepening to blue-green at the sides and top.
            const float DX = (U - 0.5f) * Aspect, DY = V - 0.62f;
            const float Clearing = 1.0f - Smooth(0.0f, 1.1f, std::sqrt(DX * DX + DY * DY * 2.0f));
            FRgb C = Mix(Hex(0x1c3a34), Hex(0xb8d8a0), Clearing * 0.85f);
            C = Mix(C, Hex(0x2a4a2c), Smooth(0.78f, 1.0f, V));   // the forest floor
            for (const FRow& R : Rows)
                for (int32_t I = 0; I < R.Count; ++I)
                {
                    const float Centre = (float(I) + 0.2f + 0.6f * Hash(R.Seed + uint32_t(I))) / float(R.Count);
                    const float Half = R.Width * (0.7f + 0.6f * Hash(R.Seed * 7u + uint32_t(I))) * (1.0f + 0.5f * V);
                    const float Lean = 0.02f * (Hash(R.Seed * 13u + uint32_t(I)) - 0.5f) * (1.0f - V);
                    const float Edge = std::fabs(U - Centre - Lean) / Half;
                    if (Edge < 1.0f)
                    {
                        const float Shade = R.Darkness * (0.85f + 0.15f * Smooth(0.6f, 1.0f, Edge));
                        C = Mix(C, Hex(0x0e1a16), Shade);
                    }
                }
            // The canopy: lumpy leaf masses along the top edge.
            const float Crown = 0.16f + 0.05f * std::sin(U * 31.0f) + 0.035f * std::sin(U * 83.0f + 1.3f);
            if (V < Crown)
                C = Mix(C, Hex(0x16301e), 0.85f * Smooth(Crown, Crown - 0.05f, V));
            // Light shafts falling into the clearing.
            const float Shaft = 0.5f + 0.5f * std::sin((U + 0.35f * V) * 38.0f);
            C = C + Hex(0xe8f0b0) * (0.08f * Shaft * Shaft * Clearing * Smooth(0.9f, 0.2f, V));
            Out.At(X, Y) = C;
        }
    return Out;
}
}
