#pragma once
// FPaintGeometry: where one draw element goes: a box of LocalSize in its own local space (origin
// at the box's top left) and the transform from that space to viewport pixels. Made by
// FGeometry::ToPaintGeometry.

#include "Core/Math/Vector2f.h"
#include "Slate/SlateRenderTransform.h"

struct FPaintGeometry
{
    FSlateRenderTransform Transform;
    FVector2f LocalSize = FVector2f::ZeroVector;

    constexpr FPaintGeometry() = default;
    constexpr FPaintGeometry(const FSlateRenderTransform& InTransform, const FVector2f& InLocalSize)
        : Transform(InTransform), LocalSize(InLocalSize)
    {
    }

    [[nodiscard]] const FSlateRenderTransform& GetAccumulatedRenderTransform() const { return Transform; }
    [[nodiscard]] const FVector2f& GetLocalSize() const { return LocalSize; }
    // Pixels per local unit.
    [[nodiscard]] float GetScale() const { return Transform.GetScale(); }
};
