/*
 * Converts between a widget's local units and viewport pixels through one accumulated transform.
 * The root geometry takes its scale from the viewport height; child and paint geometries put their
 * offset in front of the parent's transform, so the scale carries down. The way back to local
 * space inverts the transform on each call, and hit tests go that way.
 */
#include "Slate/Geometry.h"

#include <algorithm>

FGeometry::FGeometry(const FVector2f& InLocalSize, const FSlateRenderTransform& InTransform)
    : Size(InLocalSize), Scale(InTransform.GetScale()), Transform(InTransform)
{
}

float FGeometry::GetViewportScale(int32 ViewportHeight)
{
    return float(std::max(ViewportHeight, 1)) / ReferenceHeight;
}

FGeometry FGeometry::MakeViewportRoot(const FIntPoint& ViewportSize)
{
    const float Width = float(std::max(ViewportSize.X, 1));
    const float PixelScale = GetViewportScale(ViewportSize.Y);
    // 1280 x 720 pixels give a scale of 0.667 and a local size of 1920 x 1080.
    return FGeometry(FVector2f(Width / PixelScale, ReferenceHeight), FSlateRenderTransform(PixelScale, FVector2f::ZeroVector));
}

FVector2f FGeometry::AbsoluteToLocal(const FVector2f& AbsolutePoint) const
{
    return Transform.Inverse().TransformPoint(AbsolutePoint);
}

FVector2D FGeometry::LocalToAbsolute(const FVector2D& LocalPoint) const
{
    return FVector2D(LocalToAbsolute(FVector2f(LocalPoint)));
}

FVector2D FGeometry::AbsoluteToLocal(const FVector2D& AbsolutePoint) const
{
    return FVector2D(AbsoluteToLocal(FVector2f(AbsolutePoint)));
}

bool FGeometry::IsUnderLocation(const FVector2D& AbsolutePoint) const
{
    // Testing in local space stays exact for a rotated widget, whose absolute bounding box covers
    // more than the widget.
    const FVector2f Local = AbsoluteToLocal(FVector2f(AbsolutePoint));
    return Local.X >= 0.f && Local.Y >= 0.f && Local.X <= Size.X && Local.Y <= Size.Y;
}

FSlateRect FGeometry::GetLayoutBoundingRect() const
{
    const FVector2f Corners[4] = {Transform.TransformPoint(FVector2f(0.f, 0.f)), Transform.TransformPoint(FVector2f(Size.X, 0.f)),
                                  Transform.TransformPoint(Size), Transform.TransformPoint(FVector2f(0.f, Size.Y))};
    // Starts from a real corner, not from zero, so the origin is not pulled into the result.
    FSlateRect R(Corners[0], Corners[0]);
    for (const FVector2f& C : Corners)
    {
        R.Left = std::min(R.Left, C.X);
        R.Top = std::min(R.Top, C.Y);
        R.Right = std::max(R.Right, C.X);
        R.Bottom = std::max(R.Bottom, C.Y);
    }
    return R;
}

FPaintGeometry FGeometry::ToPaintGeometry(const FVector2f& LocalOffset, const FVector2f& LocalSize) const
{
    // The offset applies first, in local units: at scale 2 and translation (100, 50), offset (10,
    // 5) lands on pixel (120, 60).
    return FPaintGeometry(FSlateRenderTransform::Concatenate(FSlateRenderTransform(LocalOffset), Transform), LocalSize);
}

FGeometry FGeometry::MakeChild(const FVector2f& LocalOffset, const FVector2f& LocalSize) const
{
    return FGeometry(LocalSize, FSlateRenderTransform::Concatenate(FSlateRenderTransform(LocalOffset), Transform));
}
