#pragma once
// A simple collision shape centred on its transform's origin, lengths in cm.
// Box: half extents along local X, Y, Z. Sphere: radius. Capsule, cylinder and cone: radius
// and half height along local Z; a capsule's half height includes its hemispherical caps, a
// cone's apex is at +half height and its base at -half height. A line has no volume (a
// sweep of a line is a line trace). Every kind can be a body and every solid kind can be swept.

#include "Core/Math/Vector.h"

enum class ECollisionShape : uint8
{
    Line,
    Box,
    Sphere,
    Capsule,
    Cylinder,
    Cone
};

struct FCollisionShape
{
    ECollisionShape ShapeType = ECollisionShape::Line;
    FVector HalfExtent = FVector::ZeroVector; // box
    double Radius = 0.0;                      // sphere, capsule, cylinder, cone
    double HalfHeight = 0.0;                  // capsule, cylinder, cone

    [[nodiscard]] static FCollisionShape MakeBox(const FVector& BoxHalfExtent)
    {
        FCollisionShape Shape;
        Shape.ShapeType = ECollisionShape::Box;
        Shape.HalfExtent = BoxHalfExtent;
        return Shape;
    }
    [[nodiscard]] static FCollisionShape MakeSphere(double SphereRadius)
    {
        FCollisionShape Shape;
        Shape.ShapeType = ECollisionShape::Sphere;
        Shape.Radius = SphereRadius;
        return Shape;
    }
    // The half height is raised to the radius when below it.
    [[nodiscard]] static FCollisionShape MakeCapsule(double CapsuleRadius, double CapsuleHalfHeight)
    {
        FCollisionShape Shape;
        Shape.ShapeType = ECollisionShape::Capsule;
        Shape.Radius = CapsuleRadius;
        Shape.HalfHeight = CapsuleHalfHeight < CapsuleRadius ? CapsuleRadius : CapsuleHalfHeight;
        return Shape;
    }
    [[nodiscard]] static FCollisionShape MakeCylinder(double CylinderRadius, double CylinderHalfHeight)
    {
        FCollisionShape Shape;
        Shape.ShapeType = ECollisionShape::Cylinder;
        Shape.Radius = CylinderRadius;
        Shape.HalfHeight = CylinderHalfHeight;
        return Shape;
    }
    [[nodiscard]] static FCollisionShape MakeCone(double ConeRadius, double ConeHalfHeight)
    {
        FCollisionShape Shape;
        Shape.ShapeType = ECollisionShape::Cone;
        Shape.Radius = ConeRadius;
        Shape.HalfHeight = ConeHalfHeight;
        return Shape;
    }

    [[nodiscard]] bool IsLine() const { return ShapeType == ECollisionShape::Line; }
    [[nodiscard]] bool IsBox() const { return ShapeType == ECollisionShape::Box; }
    [[nodiscard]] bool IsSphere() const { return ShapeType == ECollisionShape::Sphere; }
    [[nodiscard]] bool IsCapsule() const { return ShapeType == ECollisionShape::Capsule; }

    [[nodiscard]] FVector GetBox() const { return HalfExtent; }
    [[nodiscard]] double GetSphereRadius() const { return Radius; }
    [[nodiscard]] double GetCapsuleRadius() const { return Radius; }
    [[nodiscard]] double GetCapsuleHalfHeight() const { return HalfHeight; }

    // Half size of the local bounding box.
    [[nodiscard]] FVector GetExtent() const
    {
        switch (ShapeType)
        {
        case ECollisionShape::Box: return HalfExtent;
        case ECollisionShape::Sphere: return FVector(Radius);
        case ECollisionShape::Capsule:
        case ECollisionShape::Cylinder:
        case ECollisionShape::Cone: return FVector(Radius, Radius, HalfHeight);
        case ECollisionShape::Line: break;
        }
        return FVector::ZeroVector;
    }
    // True for a line, or a shape with no size at all.
    [[nodiscard]] bool IsNearlyZero(double Tolerance = 1e-4) const
    {
        return IsLine() || GetExtent().GetAbsMax() <= Tolerance;
    }
};
