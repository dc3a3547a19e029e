/*
 * Turns integer lattice points into repeatable random numbers and blends them into value,
 * gradient, layered and cellular noise. Samples are scaled to cells, and neighbouring cell indices
 * go through Wrap before hashing, which makes the noise tile. No state is kept, so threads can
 * share these functions.
 */
#include "TileNoise.h"

#include <cmath>

namespace
{
constexpr float TwoPi = 6.28318530718f;

// Quintic ease from 0 to 1 whose slope and curvature are 0 at both ends, so cells join without
// creases.
float Fade(float T)
{
    return T * T * T * (T * (T * 6.0f - 15.0f) + 10.0f);
}

float Lerp(float A, float B, float T)
{
    return A + (B - A) * T;
}
}

namespace TileNoise
{
int32_t Wrap(int32_t I, int32_t P)
{
    // The remainder takes the sign of I: -1 % 8 is -1, which becomes 7. P must be positive.
    const int32_t M = I % P;
    return M < 0 ? M + P : M;
}

uint32_t HashBits(int32_t X, int32_t Y, uint32_t Seed)
{
    // Unsigned arithmetic, because the products are meant to overflow.
    uint32_t H = uint32_t(X) * 0x8da6b343u ^ uint32_t(Y) * 0xd8163841u ^ Seed * 0xcb1ab31fu;
    H ^= H >> 16;
    H *= 0x7feb352du;
    H ^= H >> 15;
    H *= 0x846ca68bu;
    H ^= H >> 16;
    return H;
}

float Hash(int32_t X, int32_t Y, uint32_t Seed)
{
    // 24 bits fit a float exactly, so the largest result stays below 1; all 32 could round up to
    // 1.
    return float(HashBits(X, Y, Seed) >> 8) * (1.0f / 16777216.0f);
}

float Value(float U, float V, int32_t PX, int32_t PY, uint32_t Seed)
{
    const float X = U * float(PX), Y = V * float(PY);
    const int32_t X0 = int32_t(std::floor(X)), Y0 = int32_t(std::floor(Y));
    const float TX = Fade(X - float(X0)), TY = Fade(Y - float(Y0));
    auto At = [&](int32_t I, int32_t J) { return Hash(Wrap(I, PX), Wrap(J, PY), Seed); };
    return Lerp(Lerp(At(X0, Y0), At(X0 + 1, Y0), TX), Lerp(At(X0, Y0 + 1), At(X0 + 1, Y0 + 1), TX), TY);
}

float Gradient(float U, float V, int32_t PX, int32_t PY, uint32_t Seed)
{
    const float X = U * float(PX), Y = V * float(PY);
    const int32_t X0 = int32_t(std::floor(X)), Y0 = int32_t(std::floor(Y));
    const float FX = X - float(X0), FY = Y - float(Y0);
    auto Dot = [&](int32_t I, int32_t J, float DX, float DY) {
        const float A = Hash(Wrap(X0 + I, PX), Wrap(Y0 + J, PY), Seed) * TwoPi;
        return std::cos(A) * DX + std::sin(A) * DY;
    };
    const float TX = Fade(FX), TY = Fade(FY);
    const float N = Lerp(Lerp(Dot(0, 0, FX, FY), Dot(1, 0, FX - 1.0f, FY), TX),
                         Lerp(Dot(0, 1, FX, FY - 1.0f), Dot(1, 1, FX - 1.0f, FY - 1.0f), TX), TY);
    // With unit gradients the blend peaks near 0.707, so the square root of 2 stretches it to
    // about 1.
    return N * 1.41421356f;
}

float Fbm(float U, float V, int32_t PX, int32_t PY, int32_t Octaves, uint32_t Seed, float Gain)
{
    float Sum = 0.0f, Weight = 1.0f, Total = 0.0f;
    for (int32_t O = 0; O < Octaves; ++O)
    {
        // Doubling keeps the cell counts whole, and the changed seed gives each octave its own
        // pattern.
        Sum += Weight * Gradient(U, V, PX << O, PY << O, Seed + uint32_t(O) * 101u);
        Total += Weight;
        Weight *= Gain;
    }
    return Total > 0.0f ? Sum / Total * 1.6f : 0.0f;
}

FCell Cellular(float U, float V, int32_t PX, int32_t PY, uint32_t Seed, float Jitter)
{
    const float X = U * float(PX), Y = V * float(PY);
    const int32_t X0 = int32_t(std::floor(X)), Y0 = int32_t(std::floor(Y));
    FCell Out;
    for (int32_t J = -1; J <= 1; ++J)
    {
        for (int32_t I = -1; I <= 1; ++I)
        {
            const int32_t CX = Wrap(X0 + I, PX), CY = Wrap(Y0 + J, PY);
            const uint32_t Bits = HashBits(CX, CY, Seed);
            // Low bits place X, high bits Y: a Jitter of 0.8 spans 0.1 to 0.9 of the cell.
            const float JX = 0.5f + Jitter * (float(Bits & 0xFFFF) / 65535.0f - 0.5f);
            const float JY = 0.5f + Jitter * (float(Bits >> 16) / 65535.0f - 0.5f);
            const float DX = float(X0 + I) + JX - X, DY = float(Y0 + J) + JY - Y;
            const float D = std::sqrt(DX * DX + DY * DY);
            if (D < Out.F1)
            {
                // The old nearest becomes second before F1 is overwritten.
                Out.F2 = Out.F1;
                Out.F1 = D;
                Out.DX = DX;
                Out.DY = DY;
                Out.Id = uint32_t(CY * PX + CX);
            }
            else if (D < Out.F2)
                Out.F2 = D;
        }
    }
    return Out;
}
}
