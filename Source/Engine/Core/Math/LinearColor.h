#pragma once
// FLinearColor: linear-light colour, float R, G, B, A (1 = full). Colours are blended and lit in
// linear space; 8-bit output is sRGB-encoded with ToFColor(true).

#include "Core/Math/Color.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/Vector.h"

#include <span>

struct FLinearColor
{
    float R = 0.f;
    float G = 0.f;
    float B = 0.f;
    float A = 0.f;

    constexpr FLinearColor() = default;
    constexpr FLinearColor(float InR, float InG, float InB, float InA = 1.f) : R(InR), G(InG), B(InB), A(InA) {}
    // (X, Y, Z) as (R, G, B), alpha 1.
    explicit constexpr FLinearColor(const FVector& V) : R(float(V.X)), G(float(V.Y)), B(float(V.Z)), A(1.f) {}
    // Decodes an sRGB 8-bit colour (same as FromSRGBColor).
    explicit FLinearColor(const FColor& C);

    static const FLinearColor White;
    static const FLinearColor Gray;
    static const FLinearColor Black;
    static const FLinearColor Transparent;
    static const FLinearColor Red;
    static const FLinearColor Green;
    static const FLinearColor Blue;
    static const FLinearColor Yellow;

    [[nodiscard]] constexpr FLinearColor operator+(const FLinearColor& C) const { return {R + C.R, G + C.G, B + C.B, A + C.A}; }
    [[nodiscard]] constexpr FLinearColor operator-(const FLinearColor& C) const { return {R - C.R, G - C.G, B - C.B, A - C.A}; }
    [[nodiscard]] constexpr FLinearColor operator*(const FLinearColor& C) const { return {R * C.R, G * C.G, B * C.B, A * C.A}; }
    [[nodiscard]] constexpr FLinearColor operator*(float S) const { return {R * S, G * S, B * S, A * S}; }
    [[nodiscard]] constexpr FLinearColor operator/(float S) const { return {R / S, G / S, B / S, A / S}; }
    [[nodiscard]] friend constexpr FLinearColor operator*(float S, const FLinearColor& C) { return C * S; }
    constexpr FLinearColor& operator+=(const FLinearColor& C) { R += C.R; G += C.G; B += C.B; A += C.A; return *this; }
    constexpr FLinearColor& operator-=(const FLinearColor& C) { R -= C.R; G -= C.G; B -= C.B; A -= C.A; return *this; }
    constexpr FLinearColor& operator*=(const FLinearColor& C) { R *= C.R; G *= C.G; B *= C.B; A *= C.A; return *this; }
    constexpr FLinearColor& operator*=(float S) { R *= S; G *= S; B *= S; A *= S; return *this; }
    [[nodiscard]] constexpr bool operator==(const FLinearColor& C) const = default;

    [[nodiscard]] bool Equals(const FLinearColor& C, float Tolerance = float(UE_KINDA_SMALL_NUMBER)) const
    {
        return std::fabs(R - C.R) <= Tolerance && std::fabs(G - C.G) <= Tolerance && std::fabs(B - C.B) <= Tolerance &&
            std::fabs(A - C.A) <= Tolerance;
    }
    // Every channel limited to [Lo, Hi].
    [[nodiscard]] constexpr FLinearColor GetClamped(float Lo = 0.f, float Hi = 1.f) const
    {
        return {FMath::Clamp(R, Lo, Hi), FMath::Clamp(G, Lo, Hi), FMath::Clamp(B, Lo, Hi), FMath::Clamp(A, Lo, Hi)};
    }
    [[nodiscard]] constexpr FLinearColor CopyWithNewOpacity(float NewOpacity) const { return {R, G, B, NewOpacity}; }
    [[nodiscard]] constexpr float GetMax() const { return FMath::Max(FMath::Max(R, G), FMath::Max(B, A)); }
    [[nodiscard]] constexpr float GetMin() const { return FMath::Min(FMath::Min(R, G), FMath::Min(B, A)); }
    // Rec. 709 luminance of the linear RGB.
    [[nodiscard]] constexpr float GetLuminance() const { return R * 0.2126f + G * 0.7152f + B * 0.0722f; }
    [[nodiscard]] bool ContainsNaN() const { return !std::isfinite(R) || !std::isfinite(G) || !std::isfinite(B) || !std::isfinite(A); }

    // 8-bit colour: channels clamped to [0, 1], RGB sRGB-encoded when bSRGB (alpha never is),
    // then floor(x * 255.999). So linear 0.5 -> 188 with bSRGB, 127 without.
    [[nodiscard]] FColor ToFColor(bool bSRGB) const;
    [[nodiscard]] FColor ToFColorSRGB() const { return ToFColor(true); }
    // Linear colour of an sRGB-encoded 8-bit colour; alpha is A / 255.
    [[nodiscard]] static FLinearColor FromSRGBColor(const FColor& C);
    // sRGB transfer functions for one channel in [0, 1].
    [[nodiscard]] static float LinearToSRGB(float Linear);
    [[nodiscard]] static float SRGBToLinear(float Encoded);
    // The sRGB byte ToFColor(true) gives one channel (limited to 0..1; NaN counts as 1), by table.
    [[nodiscard]] static uint8 LinearToSRGBByte(float Linear);
    // LinearToSRGBByte of every channel of Linear into Out (as many as the shorter holds), for
    // painters that encode thousands of channels a frame.
    static void LinearToSRGBBytes(std::span<const float> Linear, std::span<uint8> Out);

    [[nodiscard]] FString ToString() const { return Printf("(R=%f,G=%f,B=%f,A=%f)", double(R), double(G), double(B), double(A)); }
};

inline constexpr FLinearColor FLinearColor::White{1.f, 1.f, 1.f, 1.f};
inline constexpr FLinearColor FLinearColor::Gray{0.5f, 0.5f, 0.5f, 1.f};
inline constexpr FLinearColor FLinearColor::Black{0.f, 0.f, 0.f, 1.f};
inline constexpr FLinearColor FLinearColor::Transparent{0.f, 0.f, 0.f, 0.f};
inline constexpr FLinearColor FLinearColor::Red{1.f, 0.f, 0.f, 1.f};
inline constexpr FLinearColor FLinearColor::Green{0.f, 1.f, 0.f, 1.f};
inline constexpr FLinearColor FLinearColor::Blue{0.f, 0.f, 1.f, 1.f};
inline constexpr FLinearColor FLinearColor::Yellow{1.f, 1.f, 0.f, 1.f};
