#pragma once
// FGeometry: the space a widget is painted and hit-tested in. Local space has its origin at the
// widget's top left, x right, y down, in local units; GetLocalSize is the widget's extent in them.
// The accumulated render transform takes local points to absolute space, which is viewport
// (window) pixels with the origin at the top left, the space cursor positions arrive in.
//
// Full-viewport widgets get MakeViewportRoot: the layout is authored for 1920 x 1080 local
// units, so Scale = viewport height / 1080 and the local height is always 1080. The widget covers
// the whole viewport: at any other aspect than 16:9 the local width is viewport width / Scale
// (2560 x 1080 pixels give 2560 x 1080 units, 1280 x 1024 give 1350 x 1080), with no bars and no
// offset. Widgets lay out from GetLocalSize (centring themselves), never from a fixed 1920.

#include "Core/Math/IntPoint.h"
#include "Core/Math/Vector2D.h"
#include "Core/Math/Vector2f.h"
#include "Slate/PaintGeometry.h"
#include "Slate/SlateRect.h"
#include "Slate/SlateRenderTransform.h"

struct FGeometry
{
    // Read-only by convention: the widget's local size and its device pixels per local unit.
    FVector2f Size = FVector2f::ZeroVector;
    float Scale = 1.f;

    FGeometry() = default;
    FGeometry(const FVector2f& InLocalSize, const FSlateRenderTransform& InTransform);

    // Height of the layout the game's widgets are authored for.
    static constexpr float ReferenceHeight = 1080.f;
    // The root geometry of a viewport of ViewportSize pixels (see above). A degenerate size
    // (height or width below 1) is treated as 1 pixel.
    [[nodiscard]] static FGeometry MakeViewportRoot(const FIntPoint& ViewportSize);
    // Pixels per local unit for a viewport of this height.
    [[nodiscard]] static float GetViewportScale(int32 ViewportHeight);

    [[nodiscard]] const FVector2f& GetLocalSize() const { return Size; }
    [[nodiscard]] const FSlateRenderTransform& GetAccumulatedRenderTransform() const { return Transform; }
    // The widget's top left in absolute pixels, and its size there.
    [[nodiscard]] FVector2f GetAbsolutePosition() const { return Transform.Translation; }
    [[nodiscard]] FVector2f GetAbsoluteSize() const { return Transform.TransformVector(Size); }

    [[nodiscard]] FVector2f LocalToAbsolute(const FVector2f& LocalPoint) const { return Transform.TransformPoint(LocalPoint); }
    [[nodiscard]] FVector2f AbsoluteToLocal(const FVector2f& AbsolutePoint) const;
    // Double-precision forms for cursor positions as input events carry them.
    [[nodiscard]] FVector2D LocalToAbsolute(const FVector2D& LocalPoint) const;
    [[nodiscard]] FVector2D AbsoluteToLocal(const FVector2D& AbsolutePoint) const;
    // True when the absolute point lies inside the widget's box (edges included).
    [[nodiscard]] bool IsUnderLocation(const FVector2D& AbsolutePoint) const;
    // The widget's box in absolute pixels (its bounding box when rotated).
    [[nodiscard]] FSlateRect GetLayoutBoundingRect() const;

    // A box at LocalOffset with LocalSize inside this widget, for a draw element.
    [[nodiscard]] FPaintGeometry ToPaintGeometry(const FVector2f& LocalOffset, const FVector2f& LocalSize) const;
    // The whole widget.
    [[nodiscard]] FPaintGeometry ToPaintGeometry() const { return FPaintGeometry(Transform, Size); }
    // A child box at LocalOffset of LocalSize, sharing this geometry's scale.
    [[nodiscard]] FGeometry MakeChild(const FVector2f& LocalOffset, const FVector2f& LocalSize) const;

private:
    FSlateRenderTransform Transform;
};
