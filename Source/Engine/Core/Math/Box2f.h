/*
 * Builds up a box from points or other boxes and answers simple geometric questions about it. The
 * += operators are where IsValid matters: they use it to tell a first point or box from a later
 * one. The measuring and testing methods work on Min and Max alone, so callers check IsValid where
 * an empty box is possible.
 */
#pragma once
// FBox2f: axis-aligned 2D box in single precision (screen and picture rectangles).
// A default box is empty (IsValid false).

#include "Core/Math/Vector2f.h"

struct FBox2f
{
    FVector2f Min = FVector2f::ZeroVector;
    FVector2f Max = FVector2f::ZeroVector;
    bool IsValid = false;

    constexpr FBox2f() = default;
    // The corners are stored as given, so the caller must pass InMin no greater than InMax on both
    // axes.
    constexpr FBox2f(const FVector2f& InMin, const FVector2f& InMax) : Min(InMin), Max(InMax), IsValid(true) {}

    FBox2f& operator+=(const FVector2f& P)
    {
        if (IsValid)
        {
            Min = Min.ComponentMin(P);
            Max = Max.ComponentMax(P);
        }
        else
        {
            // The zero corners of an empty box must not take part, or the box would stretch to the
            // origin.
            Min = Max = P;
            IsValid = true;
        }
        return *this;
    }
    FBox2f& operator+=(const FBox2f& Other)
    {
        if (!Other.IsValid)
            return *this;
        if (IsValid)
        {
            Min = Min.ComponentMin(Other.Min);
            Max = Max.ComponentMax(Other.Max);
        }
        else
        {
            *this = Other;
        }
        return *this;
    }
    [[nodiscard]] FBox2f operator+(const FVector2f& P) const { return FBox2f(*this) += P; }
    [[nodiscard]] FBox2f operator+(const FBox2f& Other) const { return FBox2f(*this) += Other; }
    [[nodiscard]] constexpr bool operator==(const FBox2f& Other) const = default;

    [[nodiscard]] constexpr FVector2f GetCenter() const { return (Min + Max) * 0.5f; }
    // Half the size: from (0,0) to (10,4) this is (5,2).
    [[nodiscard]] constexpr FVector2f GetExtent() const { return (Max - Min) * 0.5f; }
    [[nodiscard]] constexpr FVector2f GetSize() const { return Max - Min; }
    [[nodiscard]] constexpr float GetArea() const { return (Max.X - Min.X) * (Max.Y - Min.Y); }
    // Strictly inside.
    [[nodiscard]] constexpr bool IsInside(const FVector2f& P) const { return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y; }
    [[nodiscard]] constexpr bool IsInsideOrOn(const FVector2f& P) const
    {
        return P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y;
    }
    // Touching edges count as intersecting.
    [[nodiscard]] constexpr bool Intersect(const FBox2f& Other) const
    {
        return !(Min.X > Other.Max.X || Other.Min.X > Max.X || Min.Y > Other.Max.Y || Other.Min.Y > Max.Y);
    }
    // W is added on each side, so the size grows by twice W.
    [[nodiscard]] constexpr FBox2f ExpandBy(float W) const { return FBox2f(Min - FVector2f(W), Max + FVector2f(W)); }
    [[nodiscard]] constexpr FBox2f ShiftBy(const FVector2f& Offset) const { return FBox2f(Min + Offset, Max + Offset); }
    [[nodiscard]] constexpr FVector2f GetClosestPointTo(const FVector2f& P) const
    {
        // A point already inside comes back unchanged.
        return {FMath::Clamp(P.X, Min.X, Max.X), FMath::Clamp(P.Y, Min.Y, Max.Y)};
    }
};
