#pragma once
// A primitive's bounds: an axis-aligned box (Origin +- BoxExtent) and a sphere about the same
// origin that holds it. World space, cm.

#include "Core/Math/Box.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"

struct FBoxSphereBounds
{
    FVector Origin = FVector::ZeroVector;
    FVector BoxExtent = FVector::ZeroVector;
    double SphereRadius = 0.0;

    FBoxSphereBounds() = default;
    FBoxSphereBounds(const FVector& InOrigin, const FVector& InBoxExtent, double InSphereRadius)
        : Origin(InOrigin), BoxExtent(InBoxExtent), SphereRadius(InSphereRadius)
    {
    }
    // The box and the sphere through its corners; an empty box gives zero bounds at the origin.
    explicit FBoxSphereBounds(const FBox& Box);

    [[nodiscard]] FBox GetBox() const { return FBox(Origin - BoxExtent, Origin + BoxExtent); }
    // The box around the transformed box (and a sphere scaled by the largest axis scale, kept no
    // larger than the new box's corner sphere).
    [[nodiscard]] FBoxSphereBounds TransformBy(const FTransform& Transform) const;
    // The union of both boxes, with a sphere that holds both spheres.
    [[nodiscard]] FBoxSphereBounds operator+(const FBoxSphereBounds& Other) const;
    [[nodiscard]] FBoxSphereBounds ExpandBy(double Amount) const
    {
        return FBoxSphereBounds(Origin, BoxExtent + FVector(Amount), SphereRadius + Amount);
    }
};
