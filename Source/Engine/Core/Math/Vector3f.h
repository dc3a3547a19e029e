/*
 * Provides a three-component float vector whose arithmetic stays in float from operands to result.
 * Values enter from FVector by an explicit cast and leave through an implicit conversion, so
 * precision is dropped only where the caller writes it. Length, normalizing and tolerance checks
 * build on the same component sums, and the axis constants are defined after the struct.
 */
#pragma once
// FVector3f: single-precision 3D vector for vertex data and formulas fixed to float.
// Converts to FVector implicitly (widening) and from it explicitly.

#include "Core/Math/Vector.h"

struct FVector3f
{
    float X = 0.f;
    float Y = 0.f;
    float Z = 0.f;

    constexpr FVector3f() = default;
    constexpr FVector3f(float InX, float InY, float InZ) : X(InX), Y(InY), Z(InZ) {}
    explicit constexpr FVector3f(float InF) : X(InF), Y(InF), Z(InF) {}
    // The casts round to the nearest float: 16777217 becomes 16777216, so large coordinates lose
    // their low digits here.
    explicit constexpr FVector3f(const FVector& V) : X(float(V.X)), Y(float(V.Y)), Z(float(V.Z)) {}
    // Left implicit because each float fits exactly in a wider component, so an FVector3f can be
    // passed where an FVector is expected.
    constexpr operator FVector() const { return {X, Y, Z}; }

    static const FVector3f ZeroVector;
    static const FVector3f OneVector;
    static const FVector3f UpVector;
    static const FVector3f ForwardVector;
    static const FVector3f RightVector;

    [[nodiscard]] constexpr FVector3f operator+(const FVector3f& V) const { return {X + V.X, Y + V.Y, Z + V.Z}; }
    [[nodiscard]] constexpr FVector3f operator-(const FVector3f& V) const { return {X - V.X, Y - V.Y, Z - V.Z}; }
    [[nodiscard]] constexpr FVector3f operator*(const FVector3f& V) const { return {X * V.X, Y * V.Y, Z * V.Z}; }
    [[nodiscard]] constexpr FVector3f operator*(float S) const { return {X * S, Y * S, Z * S}; }
    [[nodiscard]] constexpr FVector3f operator/(float S) const { return {X / S, Y / S, Z / S}; }
    [[nodiscard]] constexpr FVector3f operator-() const { return {-X, -Y, -Z}; }
    // Forwards to the member operator so that both operand orders give the same result.
    [[nodiscard]] friend constexpr FVector3f operator*(float S, const FVector3f& V) { return V * S; }
    constexpr FVector3f& operator+=(const FVector3f& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
    constexpr FVector3f& operator-=(const FVector3f& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
    constexpr FVector3f& operator*=(float S) { X *= S; Y *= S; Z *= S; return *this; }
    constexpr FVector3f& operator/=(float S) { X /= S; Y /= S; Z /= S; return *this; }
    // Exact per component; a vector with a NaN is unequal even to itself.
    [[nodiscard]] constexpr bool operator==(const FVector3f& V) const = default;
    // Indices are not checked: anything other than 0 or 1 selects Z.
    [[nodiscard]] constexpr float& operator[](int32 I) { return I == 0 ? X : (I == 1 ? Y : Z); }
    [[nodiscard]] constexpr float operator[](int32 I) const { return I == 0 ? X : (I == 1 ? Y : Z); }

    [[nodiscard]] constexpr float operator|(const FVector3f& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
    [[nodiscard]] constexpr FVector3f operator^(const FVector3f& V) const
    {
        // Operand order sets the sign: ForwardVector ^ RightVector gives (0, 0, 1), which is
        // UpVector, and the reverse gives (0, 0, -1).
        return {Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X};
    }
    [[nodiscard]] static constexpr float DotProduct(const FVector3f& A, const FVector3f& B) { return A | B; }
    [[nodiscard]] static constexpr FVector3f CrossProduct(const FVector3f& A, const FVector3f& B) { return A ^ B; }

    [[nodiscard]] float Size() const { return std::sqrt(X * X + Y * Y + Z * Z); }
    // The sum is held in float, so a component of 1e20 already overflows to infinity although the
    // vector itself can store it.
    [[nodiscard]] constexpr float SizeSquared() const { return X * X + Y * Y + Z * Z; }
    [[nodiscard]] static float Dist(const FVector3f& A, const FVector3f& B) { return (B - A).Size(); }
    [[nodiscard]] FVector3f GetSafeNormal(float Tolerance = float(UE_SMALL_NUMBER)) const
    {
        // Tolerance applies to the squared length: 0.0001 zeroes vectors shorter than 0.01. Keep
        // it above zero so that a zero vector does not reach the division.
        const float SquareSum = SizeSquared();
        if (SquareSum < Tolerance)
            return ZeroVector;
        // (0, 3, 4) has a squared length of 25, so it is scaled by 0.2 to (0, 0.6, 0.8).
        return *this * (1.f / std::sqrt(SquareSum));
    }
    [[nodiscard]] bool IsNearlyZero(float Tolerance = float(UE_KINDA_SMALL_NUMBER)) const
    {
        return std::fabs(X) <= Tolerance && std::fabs(Y) <= Tolerance && std::fabs(Z) <= Tolerance;
    }
    [[nodiscard]] bool Equals(const FVector3f& V, float Tolerance = float(UE_KINDA_SMALL_NUMBER)) const
    {
        // The limit is inclusive and applies per axis, not to the distance between the points; a
        // NaN on either side gives false.
        return std::fabs(X - V.X) <= Tolerance && std::fabs(Y - V.Y) <= Tolerance && std::fabs(Z - V.Z) <= Tolerance;
    }
    // True for infinities too, not only for NaN.
    [[nodiscard]] bool ContainsNaN() const { return !std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z); }
    [[nodiscard]] FString ToString() const { return Printf("X=%3.3f Y=%3.3f Z=%3.3f", double(X), double(Y), double(Z)); }
};

// Defined after the struct, once the type is complete. Being constexpr, these are ready before any
// dynamic initialization that reads them.
inline constexpr FVector3f FVector3f::ZeroVector{0.f, 0.f, 0.f};
inline constexpr FVector3f FVector3f::OneVector{1.f, 1.f, 1.f};
inline constexpr FVector3f FVector3f::UpVector{0.f, 0.f, 1.f};
inline constexpr FVector3f FVector3f::ForwardVector{1.f, 0.f, 0.f};
inline constexpr FVector3f FVector3f::RightVector{0.f, 1.f, 0.f};
