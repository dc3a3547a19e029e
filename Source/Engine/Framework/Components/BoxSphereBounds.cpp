/*
 * Builds, transforms and merges box-and-sphere bounds. Both operations first make the sphere
 * through the new box's corners, then keep a smaller one if the input spheres allow it.
 */
#include "Framework/Components/BoxSphereBounds.h"

#include <algorithm>

FBoxSphereBounds::FBoxSphereBounds(const FBox& Box)
{
    if (!Box.IsValid)
        return;
    Box.GetCenterAndExtents(Origin, BoxExtent);
    SphereRadius = BoxExtent.Size();
}

FBoxSphereBounds FBoxSphereBounds::TransformBy(const FTransform& Transform) const
{
    FBoxSphereBounds Result(GetBox().TransformBy(Transform));
    // For extents of 10 with a sphere of 10, scale 2 gives a corner sphere of about 34.6, but the
    // scaled sphere of 20 is kept.
    Result.SphereRadius = std::min(Result.SphereRadius, SphereRadius * Transform.GetMaximumAxisScale());
    return Result;
}

FBoxSphereBounds FBoxSphereBounds::operator+(const FBoxSphereBounds& Other) const
{
    FBoxSphereBounds Result(GetBox() + Other.GetBox());
    // The smallest sphere about the new origin that holds both spheres, if smaller than the box's.
    const double Holding = std::max(FVector::Dist(Result.Origin, Origin) + SphereRadius,
                                    FVector::Dist(Result.Origin, Other.Origin) + Other.SphereRadius);
    Result.SphereRadius = std::min(Result.SphereRadius, Holding);
    return Result;
}
