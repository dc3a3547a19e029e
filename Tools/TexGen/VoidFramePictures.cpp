// The void's hanging pictures: three remembered views of home, painted soft and dim so they read
// as memories in the dark. 16:9, drawn from code only.

#include "Paint.h"
#include "Pictures.h"

#include <cmath>

namespace
{
constexpr float Pi = 3.14159265f;

// A round soft glow of radius R around (CX, CY) in picture fractions (X scaled by the aspect).
float Glow(float U, float V, float CX, float CY, float R, float Aspect)
{
    // Scaling X by the aspect measures both axes in picture heights, so the glow is round on a
    // wide picture.
    const float DX = (U - CX) * Aspect, DY = V - CY;
    return 1.0f - Smooth(0.0f, R, std::sqrt(DX * DX + DY * DY));
}
}

namespace VoidFramePictures
{
FPicture Seaside(int32_t Width, int32_t Height)
{
    FPicture Out(Width, Height);
    const float Aspect = float(Width) / float(Height);
    for (int32_t Y = 0; Y < Height; ++Y)
        for (int32_t X = 0; X < Width; ++X)
        {
            const float U = (float(X) + 0.5f) / float(Width), V = (float(Y) + 0.5f) / float(Height);
            const float Horizon = 0.58f;
            FRgb C;
            if (V < Horizon)
            {
                C = Mix(Hex(0x2a2f5c), Hex(0xf0a070), Smooth(0.0f, Horizon, V));
                // The sun reaches down to 0.59, just past the horizon at 0.58, so the sea cuts off
                // its lower rim.
                C = C + Hex(0xffe0a0) * (0.9f * Glow(U, V, 0.62f, 0.5f, 0.09f, Aspect));
            }
            else
            {
                // 0 at the horizon and 1 at the bottom edge: V = 0.79 gives 0.21 / 0.42 = 0.5.
                const float Depth = (V - Horizon) / (1.0f - Horizon);
                const float Wave = 0.5f + 0.5f * std::sin(U * 90.0f * (0.3f + Depth) + Depth * 40.0f);
                // The glint passes the sun's own height in place of V, so it depends on U alone
                // and makes an upright streak below the sun that fades with Depth.
                C = Mix(Hex(0x6a4a60), Hex(0x1a2238), Depth) + Hex(0xffc080) * (0.25f * Wave * (1.0f - Depth) *
                                                                                   Glow(U, 0.5f, 0.62f, 0.5f, 0.25f, 1.0f));
                C = Mix(C, Hex(0xc8b090), Smooth(0.82f, 0.95f, V) * Smooth(0.3f, 0.0f, std::fabs(U - 0.3f)));
            }
            Out.At(X, Y) = C;
        }
    return Out;
}

FPicture MoonWindow(int32_t Width, int32_t Height)
{
    FPicture Out(Width, Height);
    const float Aspect = float(Width) / float(Height);
    for (int32_t Y = 0; Y < Height; ++Y)
        for (int32_t X = 0; X < Width; ++X)
        {
            const float U = (float(X) + 0.5f) / float(Width), V = (float(Y) + 0.5f) / float(Height);
            FRgb C = Mix(Hex(0x3a2a3a), Hex(0x20161e), V);   // the room's wall
            // The pane stops at 0.78, where the sill begins.
            const bool bPane = std::fabs(U - 0.5f) < 0.2f && V > 0.12f && V < 0.78f;
            if (bPane)
            {
                C = Mix(Hex(0x101a40), Hex(0x304a80), V);
                C = C + Hex(0xe8f0ff) * Glow(U, V, 0.56f, 0.3f, 0.06f, Aspect);
                // The two limits differ because they are shares of different sides: at 512 by 288,
                // 0.006 of the width and 0.01 of the height are both about 3 pixels.
                const bool bMullion = std::fabs(U - 0.5f) < 0.006f || std::fabs(V - 0.45f) < 0.01f;
                if (bMullion)
                    C = Hex(0x2a1a14);
            }
            if (V > 0.78f && V < 0.83f && std::fabs(U - 0.5f) < 0.24f)
                C = Hex(0x5a3a24);                           // the sill
            const float Curtain = 0.5f + 0.5f * std::sin(U * 2.0f * Pi * 9.0f);
            // Painted last and over the full height, so the curtains hide the ends of the sill
            // between 0.2 and 0.24 from the middle.
            if (std::fabs(U - 0.5f) > 0.2f && std::fabs(U - 0.5f) < 0.32f)
                C = Mix(Hex(0x6a2a3a), Hex(0x9a4a5a), Curtain);
            Out.At(X, Y) = C;
        }
    return Out;
}

FPicture LampRoom(int32_t Width, int32_t Height)
{
    FPicture Out(Width, Height);
    const float Aspect = float(Width) / float(Height);
    for (int32_t Y = 0; Y < Height; ++Y)
        for (int32_t X = 0; X < Width; ++X)
        {
            const float U = (float(X) + 0.5f) / float(Width), V = (float(Y) + 0.5f) / float(Height);
            FRgb C = Mix(Hex(0x4a3020), Hex(0x1a100a), Smooth(0.0f, 0.9f, std::fabs(U - 0.35f) * Aspect));
            // Added before the floor is painted: the glow fades out at 0.35 + 0.35 = 0.7, right
            // where the floor starts.
            C = C + Hex(0xffc070) * (0.8f * Glow(U, V, 0.35f, 0.35f, 0.35f, Aspect));
            if (V > 0.7f)
                C = Mix(Hex(0x3a2416), Hex(0x22150c), (V - 0.7f) / 0.3f);   // the floor
            // Runs from 0 at the shade's top to 1 at its lower rim, V = 0.36, while the half width
            // grows from 0.08 to 0.16.
            const float Shade = (V - 0.22f) / 0.14f;
            if (Shade > 0.0f && Shade < 1.0f && std::fabs(U - 0.35f) * Aspect < 0.08f + 0.08f * Shade)
                C = Mix(Hex(0xffe0a0), Hex(0xe8a050), Shade);                // the lamp's shade
            // Starts at the shade's rim and ends at 0.72, a little past the floor line at 0.7, so
            // the lamp seems to stand on the floor; the armchair ends at the same height.
            if (V > 0.36f && V < 0.72f && std::fabs(U - 0.35f) * Aspect < 0.01f)
                C = Hex(0x2a1a10);                                           // its stand
            if (V > 0.5f && V < 0.72f && U > 0.55f && U < 0.85f)
                C = Mix(Hex(0x7a3a2a), Hex(0x4a2018), (V - 0.5f) / 0.22f);    // an armchair
            Out.At(X, Y) = C;
        }
    return Out;
}
}
