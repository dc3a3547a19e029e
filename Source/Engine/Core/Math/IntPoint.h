/*
 * Provides value-type arithmetic on a pair of int32 coordinates, with component-wise operators
 * that return new points or update in place. Equality compares both components, and the hash
 * specialisation at the end agrees with it, so points can key unordered containers. Nothing checks
 * for overflow or a zero divisor, so callers keep values in range.
 */
#pragma once
// FIntPoint: integer 2D point or size (pixels, grid cells).

#include "Core/Math/MathUtility.h"
#include "Core/Strings.h"

#include <functional>

struct FIntPoint
{
    int32 X = 0;
    int32 Y = 0;

    constexpr FIntPoint() = default;
    constexpr FIntPoint(int32 InX, int32 InY) : X(InX), Y(InY) {}
    // Explicit, so a bare integer never silently becomes a point with both components equal.
    explicit constexpr FIntPoint(int32 InXY) : X(InXY), Y(InXY) {}

    static const FIntPoint ZeroValue;
    static const FIntPoint NoneValue; // (INDEX_NONE, INDEX_NONE)

    [[nodiscard]] constexpr FIntPoint operator+(const FIntPoint& P) const { return {X + P.X, Y + P.Y}; }
    [[nodiscard]] constexpr FIntPoint operator-(const FIntPoint& P) const { return {X - P.X, Y - P.Y}; }
    [[nodiscard]] constexpr FIntPoint operator*(int32 S) const { return {X * S, Y * S}; }
    // Integer division, truncating toward zero.
    [[nodiscard]] constexpr FIntPoint operator/(int32 S) const { return {X / S, Y / S}; }
    constexpr FIntPoint& operator+=(const FIntPoint& P) { X += P.X; Y += P.Y; return *this; }
    constexpr FIntPoint& operator-=(const FIntPoint& P) { X -= P.X; Y -= P.Y; return *this; }
    constexpr FIntPoint& operator*=(int32 S) { X *= S; Y *= S; return *this; }
    [[nodiscard]] constexpr bool operator==(const FIntPoint& P) const = default;
    // Index 0 is X; every other index gives Y, with no range check.
    [[nodiscard]] constexpr int32& operator[](int32 I) { return I == 0 ? X : Y; }
    [[nodiscard]] constexpr int32 operator[](int32 I) const { return I == 0 ? X : Y; }

    [[nodiscard]] constexpr int32 GetMax() const { return FMath::Max(X, Y); }
    [[nodiscard]] constexpr int32 GetMin() const { return FMath::Min(X, Y); }
    // Computed in int32: components within ±32767 fit (at most 2147352578). Size() widens only
    // afterwards, so it has the same limit.
    [[nodiscard]] constexpr int32 SizeSquared() const { return X * X + Y * Y; }
    [[nodiscard]] double Size() const { return std::sqrt(double(SizeSquared())); }
    [[nodiscard]] constexpr FIntPoint ComponentMin(const FIntPoint& P) const { return {FMath::Min(X, P.X), FMath::Min(Y, P.Y)}; }
    [[nodiscard]] constexpr FIntPoint ComponentMax(const FIntPoint& P) const { return {FMath::Max(X, P.X), FMath::Max(Y, P.Y)}; }
    [[nodiscard]] FString ToString() const { return Printf("X=%d Y=%d", X, Y); }
};

// Defined out here because the struct is still incomplete inside its own body.
inline constexpr FIntPoint FIntPoint::ZeroValue{0, 0};
inline constexpr FIntPoint FIntPoint::NoneValue{INDEX_NONE, INDEX_NONE};

template <>
struct std::hash<FIntPoint>
{
    size_t operator()(const FIntPoint& P) const noexcept
    {
        // Going through uint32 stops a negative Y from sign-extending over X's half: (-1, 2) packs
        // to 0xFFFFFFFF00000002.
        return std::hash<uint64>()((uint64(uint32(P.X)) << 32) | uint32(P.Y));
    }
};
