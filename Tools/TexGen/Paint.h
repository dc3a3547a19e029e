#pragma once
// Colour and shape helpers shared by the picture generators. Colours are sRGB-encoded values in
// 0..1 (the pictures are albedo art, mixed by eye, not lit); a picture is a grid of them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct FRgb
{
    float R = 0.0f, G = 0.0f, B = 0.0f;
};

inline FRgb operator+(FRgb A, FRgb B) { return {A.R + B.R, A.G + B.G, A.B + B.B}; }
inline FRgb operator-(FRgb A, FRgb B) { return {A.R - B.R, A.G - B.G, A.B - B.B}; }
inline FRgb operator*(FRgb A, float K) { return {A.R * K, A.G * K, A.B * K}; }
inline FRgb operator*(FRgb A, FRgb B) { return {A.R * B.R, A.G * B.G, A.B * B.B}; }

inline float Clamp01(float X) { return std::clamp(X, 0.0f, 1.0f); }
inline float Frac(float X) { return X - std::floor(X); }
inline float Mix(float A, float B, float T) { return A + (B - A) * T; }
inline FRgb Mix(FRgb A, FRgb B, float T) { return A + (B - A) * T; }
inline float Smooth(float E0, float E1, float X)
{
    const float T = Clamp01((X - E0) / (E1 - E0));
    return T * T * (3.0f - 2.0f * T);
}
inline FRgb Hex(uint32_t RGB)
{
    return {float((RGB >> 16) & 0xFF) / 255.0f, float((RGB >> 8) & 0xFF) / 255.0f, float(RGB & 0xFF) / 255.0f};
}
// The distance from (U, V) to the nearest edge of the unit cell it is in, along either axis, for
// grids whose lines fall on the tile border: the same on both sides of the seam.
inline float EdgeDistance(float F) { return std::min(Frac(F), 1.0f - Frac(F)); }

// Distance from P to the segment A-B, and how far along it (0..1) the nearest point lies.
inline float SegmentDistance(float PX, float PY, float AX, float AY, float BX, float BY, float* OutT = nullptr)
{
    const float DX = BX - AX, DY = BY - AY;
    const float L2 = DX * DX + DY * DY;
    const float T = L2 > 0.0f ? Clamp01(((PX - AX) * DX + (PY - AY) * DY) / L2) : 0.0f;
    if (OutT)
        *OutT = T;
    const float EX = PX - (AX + DX * T), EY = PY - (AY + DY * T);
    return std::sqrt(EX * EX + EY * EY);
}

struct FPicture
{
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<FRgb> Pixels;

    FPicture(int32_t W, int32_t H, FRgb Fill = {}) : Width(W), Height(H), Pixels(size_t(W) * size_t(H), Fill) {}
    FRgb& At(int32_t X, int32_t Y) { return Pixels[size_t(Y) * size_t(Width) + size_t(X)]; }
};
