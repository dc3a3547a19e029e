#pragma once
// FSlateRect: an axis-aligned rectangle by its edges (Left <= Right, Top <= Bottom for a
// non-empty one), in whatever space its user states (usually viewport pixels).

#include "Core/Math/Vector2f.h"

struct FSlateRect
{
    float Left = 0.f;
    float Top = 0.f;
    float Right = 0.f;
    float Bottom = 0.f;

    constexpr FSlateRect() = default;
    constexpr FSlateRect(float InLeft, float InTop, float InRight, float InBottom)
        : Left(InLeft), Top(InTop), Right(InRight), Bottom(InBottom)
    {
    }
    constexpr FSlateRect(const FVector2f& TopLeft, const FVector2f& BottomRight)
        : Left(TopLeft.X), Top(TopLeft.Y), Right(BottomRight.X), Bottom(BottomRight.Y)
    {
    }

    [[nodiscard]] constexpr FVector2f GetTopLeft() const { return {Left, Top}; }
    [[nodiscard]] constexpr FVector2f GetBottomRight() const { return {Right, Bottom}; }
    [[nodiscard]] constexpr FVector2f GetSize() const { return {Right - Left, Bottom - Top}; }
    [[nodiscard]] constexpr FVector2f GetCenter() const { return {(Left + Right) * 0.5f, (Top + Bottom) * 0.5f}; }
    [[nodiscard]] constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // Edges included.
    [[nodiscard]] constexpr bool ContainsPoint(const FVector2f& P) const
    {
        return P.X >= Left && P.X <= Right && P.Y >= Top && P.Y <= Bottom;
    }
    // The overlap; empty (all zero) when there is none.
    [[nodiscard]] constexpr FSlateRect IntersectionWith(const FSlateRect& O) const
    {
        const FSlateRect R(Left > O.Left ? Left : O.Left, Top > O.Top ? Top : O.Top,
                           Right < O.Right ? Right : O.Right, Bottom < O.Bottom ? Bottom : O.Bottom);
        return R.IsEmpty() ? FSlateRect() : R;
    }
    [[nodiscard]] constexpr bool operator==(const FSlateRect&) const = default;
};
