#pragma once
// FBox: axis-aligned box in world units. A default box is empty (IsValid false); adding a point
// or box to an empty box makes it that point or box.

#include "Core/Math/Vector.h"

struct FTransform;
struct FMatrix;

struct FBox
{
    FVector Min = FVector::ZeroVector;
    FVector Max = FVector::ZeroVector;
    bool IsValid = false;

    constexpr FBox() = default;
    constexpr FBox(const FVector& InMin, const FVector& InMax) : Min(InMin), Max(InMax), IsValid(true) {}
    // Smallest box holding every point (empty for no points).
    template <typename Range>
        requires requires(const Range& R) { std::begin(R); std::end(R); }
    explicit FBox(const Range& Points)
    {
        for (const FVector& P : Points)
            *this += P;
    }

    [[nodiscard]] static constexpr FBox BuildAABB(const FVector& Origin, const FVector& Extent)
    {
        return FBox(Origin - Extent, Origin + Extent);
    }

    FBox& operator+=(const FVector& P)
    {
        if (IsValid)
        {
            Min = Min.ComponentMin(P);
            Max = Max.ComponentMax(P);
        }
        else
        {
            Min = Max = P;
            IsValid = true;
        }
        return *this;
    }
    FBox& operator+=(const FBox& Other)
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
    [[nodiscard]] FBox operator+(const FVector& P) const { return FBox(*this) += P; }
    [[nodiscard]] FBox operator+(const FBox& Other) const { return FBox(*this) += Other; }
    [[nodiscard]] constexpr bool operator==(const FBox& Other) const = default;

    [[nodiscard]] constexpr FVector GetCenter() const { return (Min + Max) * 0.5; }
    // Half the size on each axis.
    [[nodiscard]] constexpr FVector GetExtent() const { return (Max - Min) * 0.5; }
    [[nodiscard]] constexpr FVector GetSize() const { return Max - Min; }
    [[nodiscard]] constexpr double GetVolume() const { return (Max.X - Min.X) * (Max.Y - Min.Y) * (Max.Z - Min.Z); }
    void GetCenterAndExtents(FVector& OutCenter, FVector& OutExtent) const
    {
        OutExtent = GetExtent();
        OutCenter = Min + OutExtent;
    }

    // Strictly inside (points on a face are outside).
    [[nodiscard]] constexpr bool IsInside(const FVector& P) const
    {
        return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y && P.Z > Min.Z && P.Z < Max.Z;
    }
    // Inside or on a face.
    [[nodiscard]] constexpr bool IsInsideOrOn(const FVector& P) const
    {
        return P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y && P.Z >= Min.Z && P.Z <= Max.Z;
    }
    // Overlap test; touching faces count as intersecting.
    [[nodiscard]] constexpr bool Intersect(const FBox& Other) const
    {
        return !(Min.X > Other.Max.X || Other.Min.X > Max.X || Min.Y > Other.Max.Y || Other.Min.Y > Max.Y ||
                 Min.Z > Other.Max.Z || Other.Min.Z > Max.Z);
    }
    // The overlap of two boxes, or an empty box.
    [[nodiscard]] FBox Overlap(const FBox& Other) const;
    [[nodiscard]] constexpr FBox ExpandBy(double W) const { return FBox(Min - FVector(W), Max + FVector(W)); }
    [[nodiscard]] constexpr FBox ExpandBy(const FVector& V) const { return FBox(Min - V, Max + V); }
    [[nodiscard]] constexpr FBox ShiftBy(const FVector& Offset) const { return FBox(Min + Offset, Max + Offset); }
    [[nodiscard]] constexpr FBox MoveTo(const FVector& Destination) const
    {
        const FVector Offset = Destination - GetCenter();
        return FBox(Min + Offset, Max + Offset);
    }
    // Closest point of the box to P.
    [[nodiscard]] constexpr FVector GetClosestPointTo(const FVector& P) const
    {
        return {FMath::Clamp(P.X, Min.X, Max.X), FMath::Clamp(P.Y, Min.Y, Max.Y), FMath::Clamp(P.Z, Min.Z, Max.Z)};
    }
    [[nodiscard]] double ComputeSquaredDistanceToPoint(const FVector& P) const { return FVector::DistSquared(GetClosestPointTo(P), P); }
    // The box around the eight transformed corners (empty stays empty).
    [[nodiscard]] FBox TransformBy(const FTransform& T) const;
    [[nodiscard]] FBox TransformBy(const FMatrix& M) const;

    [[nodiscard]] FString ToString() const
    {
        return Printf("IsValid=%s, Min=(%s), Max=(%s)", IsValid ? "true" : "false", Min.ToString().c_str(), Max.ToString().c_str());
    }
};
