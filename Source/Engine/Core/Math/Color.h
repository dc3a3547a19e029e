#pragma once
// FColor: 8-bit colour, stored B, G, R, A in memory (the BGRA layout of textures and image
// buffers) but constructed as (R, G, B, A). The values are usually sRGB-encoded; see
// FLinearColor::ToFColor and FLinearColor::FromSRGBColor for the conversions.

#include "Core/CoreTypes.h"
#include "Core/Strings.h"

struct FLinearColor;

struct FColor
{
    uint8 B = 0;
    uint8 G = 0;
    uint8 R = 0;
    uint8 A = 0;

    constexpr FColor() = default;
    constexpr FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : B(InB), G(InG), R(InR), A(InA) {}
    // From 0xAARRGGBB.
    explicit constexpr FColor(uint32 InARGB)
        : B(uint8(InARGB & 0xFF)), G(uint8((InARGB >> 8) & 0xFF)), R(uint8((InARGB >> 16) & 0xFF)), A(uint8(InARGB >> 24))
    {
    }

    static const FColor White;
    static const FColor Black;
    static const FColor Transparent;
    static const FColor Red;
    static const FColor Green;
    static const FColor Blue;
    static const FColor Yellow;
    static const FColor Cyan;
    static const FColor Magenta;

    [[nodiscard]] constexpr bool operator==(const FColor& C) const = default;
    // 0xAARRGGBB.
    [[nodiscard]] constexpr uint32 ToPackedARGB() const { return (uint32(A) << 24) | (uint32(R) << 16) | (uint32(G) << 8) | uint32(B); }
    [[nodiscard]] constexpr uint32 ToPackedRGBA() const { return (uint32(R) << 24) | (uint32(G) << 16) | (uint32(B) << 8) | uint32(A); }
    // The same 8-bit values divided by 255, without sRGB decoding.
    [[nodiscard]] FLinearColor ReinterpretAsLinear() const;
    [[nodiscard]] constexpr FColor WithAlpha(uint8 InAlpha) const { return FColor(R, G, B, InAlpha); }
    [[nodiscard]] FString ToString() const { return Printf("(R=%d,G=%d,B=%d,A=%d)", R, G, B, A); }
    // "RRGGBBAA" in upper-case hex.
    [[nodiscard]] FString ToHex() const { return Printf("%02X%02X%02X%02X", R, G, B, A); }
};

static_assert(sizeof(FColor) == 4, "FColor must be four packed bytes");

inline constexpr FColor FColor::White{255, 255, 255, 255};
inline constexpr FColor FColor::Black{0, 0, 0, 255};
inline constexpr FColor FColor::Transparent{0, 0, 0, 0};
inline constexpr FColor FColor::Red{255, 0, 0, 255};
inline constexpr FColor FColor::Green{0, 255, 0, 255};
inline constexpr FColor FColor::Blue{0, 0, 255, 255};
inline constexpr FColor FColor::Yellow{255, 255, 0, 255};
inline constexpr FColor FColor::Cyan{0, 255, 255, 255};
inline constexpr FColor FColor::Magenta{255, 0, 255, 255};
