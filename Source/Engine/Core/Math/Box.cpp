/*
 * Intersects boxes and transforms them by taking all eight corners through the given mapping and
 * growing a new box around the results.
 */
#include "Core/Math/Box.h"

#include "Core/Math/Matrix.h"
#include "Core/Math/Transform.h"

namespace
{
template <typename FPointFn>
FBox TransformCorners(const FBox& Box, FPointFn&& TransformPoint)
{
    // Without this, the zero corners of an empty box would produce a valid one.
    if (!Box.IsValid)
        return FBox();
    FBox Result;
    for (int32 Corner = 0; Corner < 8; ++Corner)
    {
        // Each bit picks one axis: corner 5 (binary 101) is Max.X, Min.Y, Max.Z.
        const FVector P((Corner & 1) ? Box.Max.X : Box.Min.X, (Corner & 2) ? Box.Max.Y : Box.Min.Y, (Corner & 4) ? Box.Max.Z : Box.Min.Z);
        Result += TransformPoint(P);
    }
    return Result;
}
}

FBox FBox::Overlap(const FBox& Other) const
{
    // Boxes that only touch pass, giving a valid box of zero thickness.
    if (!IsValid || !Other.IsValid || !Intersect(Other))
        return FBox();
    return FBox(Min.ComponentMax(Other.Min), Max.ComponentMin(Other.Max));
}

FBox FBox::TransformBy(const FTransform& T) const
{
    return TransformCorners(*this, [&T](const FVector& P) { return T.TransformPosition(P); });
}

FBox FBox::TransformBy(const FMatrix& M) const
{
    return TransformCorners(*this, [&M](const FVector& P) { return M.TransformPosition(P); });
}
