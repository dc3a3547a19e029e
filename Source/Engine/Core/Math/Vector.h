#pragma once
// FVector: double-precision 3D vector. World space is left-handed, Z up, X forward, Y right,
// lengths in centimetres. The cross product is the usual component formula, so X ^ Y == Z.

#include "Core/Math/MathUtility.h"
#include "Core/Math/Vector2D.h"
#include "Core/Strings.h"

struct FRotator;
struct FQuat;

struct FVector
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;

    constexpr FVector() = default;
    constexpr FVector(double InX, double InY, double InZ) : X(InX), Y(InY), Z(InZ) {}
    explicit constexpr FVector(double InF) : X(InF), Y(InF), Z(InF) {}
    constexpr FVector(const FVector2D& V, double InZ) : X(V.X), Y(V.Y), Z(InZ) {}

    static const FVector ZeroVector;
    static const FVector OneVector;
    static const FVector UpVector;      // (0, 0, 1)
    static const FVector DownVector;    // (0, 0, -1)
    static const FVector ForwardVector; // (1, 0, 0)
    static const FVector BackwardVector;
    static const FVector RightVector;   // (0, 1, 0)
    static const FVector LeftVector;
    static const FVector XAxisVector;
    static const FVector YAxisVector;
    static const FVector ZAxisVector;

    // ---- Operators -----------------------------------------------------------------------------
    [[nodiscard]] constexpr FVector operator+(const FVector& V) const { return {X + V.X, Y + V.Y, Z + V.Z}; }
    [[nodiscard]] constexpr FVector operator-(const FVector& V) const { return {X - V.X, Y - V.Y, Z - V.Z}; }
    [[nodiscard]] constexpr FVector operator*(const FVector& V) const { return {X * V.X, Y * V.Y, Z * V.Z}; }
    [[nodiscard]] constexpr FVector operator/(const FVector& V) const { return {X / V.X, Y / V.Y, Z / V.Z}; }
    [[nodiscard]] constexpr FVector operator*(double S) const { return {X * S, Y * S, Z * S}; }
    [[nodiscard]] constexpr FVector operator/(double S) const { return {X / S, Y / S, Z / S}; }
    [[nodiscard]] constexpr FVector operator+(double S) const { return {X + S, Y + S, Z + S}; }
    [[nodiscard]] constexpr FVector operator-(double S) const { return {X - S, Y - S, Z - S}; }
    [[nodiscard]] constexpr FVector operator-() const { return {-X, -Y, -Z}; }
    [[nodiscard]] friend constexpr FVector operator*(double S, const FVector& V) { return V * S; }
    constexpr FVector& operator+=(const FVector& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
    constexpr FVector& operator-=(const FVector& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
    constexpr FVector& operator*=(const FVector& V) { X *= V.X; Y *= V.Y; Z *= V.Z; return *this; }
    constexpr FVector& operator/=(const FVector& V) { X /= V.X; Y /= V.Y; Z /= V.Z; return *this; }
    constexpr FVector& operator*=(double S) { X *= S; Y *= S; Z *= S; return *this; }
    constexpr FVector& operator/=(double S) { X /= S; Y /= S; Z /= S; return *this; }
    [[nodiscard]] constexpr bool operator==(const FVector& V) const = default;
    [[nodiscard]] constexpr double& operator[](int32 I) { return I == 0 ? X : (I == 1 ? Y : Z); }
    [[nodiscard]] constexpr double operator[](int32 I) const { return I == 0 ? X : (I == 1 ? Y : Z); }

    // Dot product.
    [[nodiscard]] constexpr double operator|(const FVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
    // Cross product.
    [[nodiscard]] constexpr FVector operator^(const FVector& V) const
    {
        return {Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X};
    }
    [[nodiscard]] static constexpr double DotProduct(const FVector& A, const FVector& B) { return A | B; }
    [[nodiscard]] static constexpr FVector CrossProduct(const FVector& A, const FVector& B) { return A ^ B; }
    [[nodiscard]] constexpr double Dot(const FVector& V) const { return *this | V; }
    [[nodiscard]] constexpr FVector Cross(const FVector& V) const { return *this ^ V; }

    // ---- Length and distance -------------------------------------------------------------------
    [[nodiscard]] double Size() const { return std::sqrt(X * X + Y * Y + Z * Z); }
    [[nodiscard]] double Length() const { return Size(); }
    [[nodiscard]] constexpr double SizeSquared() const { return X * X + Y * Y + Z * Z; }
    [[nodiscard]] constexpr double SquaredLength() const { return SizeSquared(); }
    // Length of the XY part.
    [[nodiscard]] double Size2D() const { return std::sqrt(X * X + Y * Y); }
    [[nodiscard]] constexpr double SizeSquared2D() const { return X * X + Y * Y; }
    [[nodiscard]] static double Dist(const FVector& A, const FVector& B) { return (B - A).Size(); }
    [[nodiscard]] static double Distance(const FVector& A, const FVector& B) { return Dist(A, B); }
    [[nodiscard]] static constexpr double DistSquared(const FVector& A, const FVector& B) { return (B - A).SizeSquared(); }
    // Distance in the XY plane (Z ignored).
    [[nodiscard]] static double Dist2D(const FVector& A, const FVector& B) { return (B - A).Size2D(); }
    [[nodiscard]] static double DistXY(const FVector& A, const FVector& B) { return Dist2D(A, B); }
    [[nodiscard]] static constexpr double DistSquared2D(const FVector& A, const FVector& B) { return (B - A).SizeSquared2D(); }

    // ---- Normals -------------------------------------------------------------------------------
    // Unit vector, or zero when the squared length is below Tolerance.
    [[nodiscard]] FVector GetSafeNormal(double Tolerance = UE_SMALL_NUMBER) const
    {
        const double SquareSum = SizeSquared();
        if (SquareSum == 1.0)
            return *this;
        if (SquareSum < Tolerance)
            return ZeroVector;
        return *this * (1.0 / std::sqrt(SquareSum));
    }
    // Unit vector of the XY part (Z set to 0), or zero when too short.
    [[nodiscard]] FVector GetSafeNormal2D(double Tolerance = UE_SMALL_NUMBER) const
    {
        const double SquareSum = SizeSquared2D();
        if (SquareSum == 1.0)
            return {X, Y, 0.0};
        if (SquareSum < Tolerance)
            return ZeroVector;
        const double Scale = 1.0 / std::sqrt(SquareSum);
        return {X * Scale, Y * Scale, 0.0};
    }
    // No check for zero length; only for vectors known to be long enough.
    [[nodiscard]] FVector GetUnsafeNormal() const { return *this * (1.0 / Size()); }
    // Normalizes in place; a vector too short is left unchanged and false is returned.
    bool Normalize(double Tolerance = UE_SMALL_NUMBER)
    {
        const double SquareSum = SizeSquared();
        if (SquareSum > Tolerance)
        {
            *this *= 1.0 / std::sqrt(SquareSum);
            return true;
        }
        return false;
    }
    [[nodiscard]] bool IsNormalized() const { return std::fabs(1.0 - SizeSquared()) < UE_THRESH_VECTOR_NORMALIZED; }
    // Splits into a unit direction and a length (zero direction for a zero vector).
    void ToDirectionAndLength(FVector& OutDir, double& OutLength) const
    {
        OutLength = Size();
        OutDir = OutLength > UE_SMALL_NUMBER ? *this * (1.0 / OutLength) : ZeroVector;
    }

    // ---- Tests ---------------------------------------------------------------------------------
    [[nodiscard]] bool IsNearlyZero(double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return std::fabs(X) <= Tolerance && std::fabs(Y) <= Tolerance && std::fabs(Z) <= Tolerance;
    }
    [[nodiscard]] constexpr bool IsZero() const { return X == 0.0 && Y == 0.0 && Z == 0.0; }
    // Every component within Tolerance.
    [[nodiscard]] bool Equals(const FVector& V, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return std::fabs(X - V.X) <= Tolerance && std::fabs(Y - V.Y) <= Tolerance && std::fabs(Z - V.Z) <= Tolerance;
    }
    [[nodiscard]] bool AllComponentsEqual(double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return std::fabs(X - Y) <= Tolerance && std::fabs(X - Z) <= Tolerance && std::fabs(Y - Z) <= Tolerance;
    }
    // True when any component is NaN or infinite.
    [[nodiscard]] bool ContainsNaN() const { return !std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z); }

    // ---- Components ----------------------------------------------------------------------------
    [[nodiscard]] constexpr double GetMax() const { return FMath::Max3(X, Y, Z); }
    [[nodiscard]] constexpr double GetMin() const { return FMath::Min3(X, Y, Z); }
    [[nodiscard]] constexpr double GetAbsMax() const { return FMath::Max3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
    [[nodiscard]] constexpr double GetAbsMin() const { return FMath::Min3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
    [[nodiscard]] constexpr FVector GetAbs() const { return {FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)}; }
    [[nodiscard]] constexpr FVector GetSignVector() const { return {X >= 0.0 ? 1.0 : -1.0, Y >= 0.0 ? 1.0 : -1.0, Z >= 0.0 ? 1.0 : -1.0}; }
    [[nodiscard]] constexpr FVector ComponentMin(const FVector& V) const
    {
        return {FMath::Min(X, V.X), FMath::Min(Y, V.Y), FMath::Min(Z, V.Z)};
    }
    [[nodiscard]] constexpr FVector ComponentMax(const FVector& V) const
    {
        return {FMath::Max(X, V.X), FMath::Max(Y, V.Y), FMath::Max(Z, V.Z)};
    }
    [[nodiscard]] constexpr FVector BoundToCube(double Radius) const
    {
        return {FMath::Clamp(X, -Radius, Radius), FMath::Clamp(Y, -Radius, Radius), FMath::Clamp(Z, -Radius, Radius)};
    }
    // Same direction, length at most MaxSize (zero when MaxSize is about zero).
    [[nodiscard]] FVector GetClampedToMaxSize(double MaxSize) const;
    // Same direction, length within [MinSize, MaxSize] (a zero vector stays zero).
    [[nodiscard]] FVector GetClampedToSize(double MinSize, double MaxSize) const;
    // XY limited to MaxSize, Z kept.
    [[nodiscard]] FVector GetClampedToMaxSize2D(double MaxSize) const;

    // ---- Rotation and projection ---------------------------------------------------------------
    // The rotator that looks along this vector: yaw = atan2(Y, X), pitch from Z, roll 0.
    [[nodiscard]] FRotator Rotation() const;
    [[nodiscard]] FRotator ToOrientationRotator() const;
    // The quaternion of Rotation() (roll 0).
    [[nodiscard]] FQuat ToOrientationQuat() const;
    // Rotated by AngleDegrees about Axis (a unit vector), turning by the quaternion of that axis-angle.
    [[nodiscard]] FVector RotateAngleAxis(double AngleDegrees, const FVector& Axis) const;
    // The part of this vector along Target (zero when Target is zero).
    [[nodiscard]] FVector ProjectOnTo(const FVector& Target) const
    {
        const double TargetSquare = Target.SizeSquared();
        return TargetSquare > 0.0 ? Target * ((*this | Target) / TargetSquare) : ZeroVector;
    }
    // The part along a unit Normal.
    [[nodiscard]] constexpr FVector ProjectOnToNormal(const FVector& Normal) const { return Normal * (*this | Normal); }
    // V with its part along the unit PlaneNormal removed.
    [[nodiscard]] static constexpr FVector VectorPlaneProject(const FVector& V, const FVector& PlaneNormal)
    {
        return V - V.ProjectOnToNormal(PlaneNormal);
    }
    // Point moved onto the plane through PlaneBase with the unit PlaneNormal.
    [[nodiscard]] static constexpr FVector PointPlaneProject(const FVector& Point, const FVector& PlaneBase, const FVector& PlaneNormal)
    {
        return Point - PlaneNormal * ((Point - PlaneBase) | PlaneNormal);
    }
    // Reflection of this direction off a surface with the unit Normal.
    [[nodiscard]] constexpr FVector MirrorByVector(const FVector& Normal) const { return *this - Normal * (2.0 * (*this | Normal)); }

    [[nodiscard]] FString ToString() const { return Printf("X=%3.3f Y=%3.3f Z=%3.3f", X, Y, Z); }
};

inline constexpr FVector FVector::ZeroVector{0.0, 0.0, 0.0};
inline constexpr FVector FVector::OneVector{1.0, 1.0, 1.0};
inline constexpr FVector FVector::UpVector{0.0, 0.0, 1.0};
inline constexpr FVector FVector::DownVector{0.0, 0.0, -1.0};
inline constexpr FVector FVector::ForwardVector{1.0, 0.0, 0.0};
inline constexpr FVector FVector::BackwardVector{-1.0, 0.0, 0.0};
inline constexpr FVector FVector::RightVector{0.0, 1.0, 0.0};
inline constexpr FVector FVector::LeftVector{0.0, -1.0, 0.0};
inline constexpr FVector FVector::XAxisVector{1.0, 0.0, 0.0};
inline constexpr FVector FVector::YAxisVector{0.0, 1.0, 0.0};
inline constexpr FVector FVector::ZAxisVector{0.0, 0.0, 1.0};
