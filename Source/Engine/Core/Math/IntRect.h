/*
 * Builds pixel-rectangle tests and combinations from FIntPoint's component-wise operations. Max is
 * exclusive, so sizes are plain differences and rectangles sharing an edge do not overlap.
 * Constructors do not reorder corners, so a rectangle can be inverted; IsEmpty() treats that as
 * empty.
 */
#pragma once
// FIntRect: integer rectangle from Min (inclusive) to Max (exclusive), in pixels; x right, y down.

#include "Core/Math/IntPoint.h"

struct FIntRect
{
    FIntPoint Min;
    FIntPoint Max;

    constexpr FIntRect() = default;
    constexpr FIntRect(int32 X0, int32 Y0, int32 X1, int32 Y1) : Min(X0, Y0), Max(X1, Y1) {}
    constexpr FIntRect(const FIntPoint& InMin, const FIntPoint& InMax) : Min(InMin), Max(InMax) {}

    [[nodiscard]] constexpr bool operator==(const FIntRect& R) const = default;
    [[nodiscard]] constexpr FIntRect operator+(const FIntPoint& Offset) const { return {Min + Offset, Max + Offset}; }

    [[nodiscard]] constexpr int32 Width() const { return Max.X - Min.X; }
    [[nodiscard]] constexpr int32 Height() const { return Max.Y - Min.Y; }
    [[nodiscard]] constexpr FIntPoint Size() const { return {Width(), Height()}; }
    // Two negative sides multiply to a positive area, so test emptiness with IsEmpty().
    [[nodiscard]] constexpr int32 Area() const { return Width() * Height(); }
    [[nodiscard]] constexpr bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }
    // Centre, rounded toward Min.
    [[nodiscard]] constexpr FIntPoint Center() const { return {Min.X + Width() / 2, Min.Y + Height() / 2}; }
    // Min inclusive, Max exclusive.
    [[nodiscard]] constexpr bool Contains(const FIntPoint& P) const { return P.X >= Min.X && P.X < Max.X && P.Y >= Min.Y && P.Y < Max.Y; }
    [[nodiscard]] constexpr bool Intersect(const FIntRect& R) const
    {
        // Strict comparisons: x ranges 0..10 and 10..20 only touch and do not intersect.
        return Min.X < R.Max.X && R.Min.X < Max.X && Min.Y < R.Max.Y && R.Min.Y < Max.Y;
    }
    // The overlap of two rectangles (empty when they do not overlap).
    [[nodiscard]] constexpr FIntRect Clip(const FIntRect& R) const
    {
        FIntRect Out(Min.ComponentMax(R.Min), Max.ComponentMin(R.Max));
        // Without overlap Max can fall below Min; raising it gives zero size instead of a negative
        // one. (0,0,10,10) clipped by (20,5,30,8) becomes (20,5)-(20,8).
        Out.Max = Out.Max.ComponentMax(Out.Min);
        return Out;
    }
    // Empty operands still count: a default rectangle pulls the origin into the result.
    [[nodiscard]] constexpr FIntRect Union(const FIntRect& R) const { return {Min.ComponentMin(R.Min), Max.ComponentMax(R.Max)}; }
    // Each side moves in, so the width drops by twice Shrink.X; too large a Shrink inverts the
    // rectangle.
    [[nodiscard]] constexpr FIntRect Inner(const FIntPoint& Shrink) const { return {Min + Shrink, Max - Shrink}; }
    [[nodiscard]] FString ToString() const { return Printf("Min=(%s) Max=(%s)", Min.ToString().c_str(), Max.ToString().c_str()); }
};
