#pragma once
// FQuat: rotation quaternion (X, Y, Z, W), double precision.
// A * B is the rotation B followed by A: (A * B).RotateVector(V) == A.RotateVector(B.RotateVector(V)).
// The axis-angle constructor takes radians; a positive angle about +Z turns +X toward +Y (as yaw does).
// Unlike the other math types a default FQuat is the identity, so an unset rotation is harmless.

#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"

struct FQuat
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    double W = 1.0;

    constexpr FQuat() = default;
    constexpr FQuat(double InX, double InY, double InZ, double InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
    // Rotation of AngleRadians about the unit Axis.
    FQuat(const FVector& Axis, double AngleRadians)
    {
        const double S = std::sin(0.5 * AngleRadians);
        X = Axis.X * S;
        Y = Axis.Y * S;
        Z = Axis.Z * S;
        W = std::cos(0.5 * AngleRadians);
    }
    explicit FQuat(const FRotator& R);

    static const FQuat Identity;

    // ---- Operators -----------------------------------------------------------------------------
    // Composition: B first, then this.
    [[nodiscard]] constexpr FQuat operator*(const FQuat& B) const
    {
        return {W * B.X + X * B.W + Y * B.Z - Z * B.Y,
                W * B.Y - X * B.Z + Y * B.W + Z * B.X,
                W * B.Z + X * B.Y - Y * B.X + Z * B.W,
                W * B.W - X * B.X - Y * B.Y - Z * B.Z};
    }
    constexpr FQuat& operator*=(const FQuat& B) { return *this = *this * B; }
    // Rotates a vector (same as RotateVector).
    [[nodiscard]] FVector operator*(const FVector& V) const { return RotateVector(V); }
    [[nodiscard]] constexpr FQuat operator*(double S) const { return {X * S, Y * S, Z * S, W * S}; }
    [[nodiscard]] constexpr FQuat operator/(double S) const { return {X / S, Y / S, Z / S, W / S}; }
    [[nodiscard]] constexpr FQuat operator+(const FQuat& Q) const { return {X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W}; }
    [[nodiscard]] constexpr FQuat operator-(const FQuat& Q) const { return {X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W}; }
    [[nodiscard]] constexpr FQuat operator-() const { return {-X, -Y, -Z, -W}; }
    [[nodiscard]] constexpr bool operator==(const FQuat& Q) const = default;
    // 4D dot product.
    [[nodiscard]] constexpr double operator|(const FQuat& Q) const { return X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W; }

    // Same rotation within Tolerance per component (Q and -Q count as the same rotation).
    [[nodiscard]] bool Equals(const FQuat& Q, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        const auto Near = [Tolerance](const FQuat& A, const FQuat& B) {
            return std::fabs(A.X - B.X) <= Tolerance && std::fabs(A.Y - B.Y) <= Tolerance && std::fabs(A.Z - B.Z) <= Tolerance &&
                std::fabs(A.W - B.W) <= Tolerance;
        };
        return Near(*this, Q) || Near(*this, -Q);
    }
    [[nodiscard]] bool IsIdentity(double Tolerance = UE_SMALL_NUMBER) const { return Equals(Identity, Tolerance); }
    [[nodiscard]] bool ContainsNaN() const
    {
        return !std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z) || !std::isfinite(W);
    }

    // ---- Size ----------------------------------------------------------------------------------
    [[nodiscard]] constexpr double SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
    [[nodiscard]] double Size() const { return std::sqrt(SizeSquared()); }
    [[nodiscard]] bool IsNormalized() const { return std::fabs(1.0 - SizeSquared()) < UE_THRESH_QUAT_NORMALIZED; }
    // Scales to unit length; a quaternion too short becomes the identity.
    void Normalize(double Tolerance = UE_SMALL_NUMBER)
    {
        const double SquareSum = SizeSquared();
        if (SquareSum >= Tolerance)
            *this = *this * (1.0 / std::sqrt(SquareSum));
        else
            *this = Identity;
    }
    [[nodiscard]] FQuat GetNormalized(double Tolerance = UE_SMALL_NUMBER) const
    {
        FQuat Result = *this;
        Result.Normalize(Tolerance);
        return Result;
    }

    // ---- Rotation ------------------------------------------------------------------------------
    // The inverse of a unit quaternion (its conjugate).
    [[nodiscard]] constexpr FQuat Inverse() const { return {-X, -Y, -Z, W}; }
    [[nodiscard]] FVector RotateVector(const FVector& V) const
    {
        // v' = v + 2w(q x v) + 2 q x (q x v)
        const FVector Q(X, Y, Z);
        const FVector T = (Q ^ V) * 2.0;
        return V + T * W + (Q ^ T);
    }
    [[nodiscard]] FVector UnrotateVector(const FVector& V) const
    {
        const FVector Q(-X, -Y, -Z);
        const FVector T = (Q ^ V) * 2.0;
        return V + T * W + (Q ^ T);
    }
    [[nodiscard]] FVector GetAxisX() const { return RotateVector(FVector::XAxisVector); }
    [[nodiscard]] FVector GetAxisY() const { return RotateVector(FVector::YAxisVector); }
    [[nodiscard]] FVector GetAxisZ() const { return RotateVector(FVector::ZAxisVector); }
    [[nodiscard]] FVector GetForwardVector() const { return GetAxisX(); }
    [[nodiscard]] FVector GetRightVector() const { return GetAxisY(); }
    [[nodiscard]] FVector GetUpVector() const { return GetAxisZ(); }
    [[nodiscard]] FVector Vector() const { return GetAxisX(); }

    [[nodiscard]] FRotator Rotator() const;
    // Euler as (Roll, Pitch, Yaw) in degrees, and back.
    [[nodiscard]] FVector Euler() const;
    [[nodiscard]] static FQuat MakeFromEuler(const FVector& Euler);
    [[nodiscard]] static FQuat MakeFromRotator(const FRotator& R) { return FQuat(R); }

    // Angle of rotation in radians, in [0, 2*pi].
    [[nodiscard]] double GetAngle() const { return 2.0 * std::acos(FMath::Clamp(W, -1.0, 1.0)); }
    // Unit axis of rotation; +X for (nearly) no rotation.
    [[nodiscard]] FVector GetRotationAxis() const;
    void ToAxisAndAngle(FVector& OutAxis, double& OutAngleRadians) const
    {
        OutAxis = GetRotationAxis();
        OutAngleRadians = GetAngle();
    }
    // Angle in radians between the two rotations, in [0, pi].
    [[nodiscard]] double AngularDistance(const FQuat& Q) const;

    // ---- Building and blending -----------------------------------------------------------------
    // Shortest-arc rotation taking unit vector A onto unit vector B. Opposite vectors give a
    // half turn about an axis perpendicular to A.
    [[nodiscard]] static FQuat FindBetweenNormals(const FVector& A, const FVector& B);
    // As FindBetweenNormals for vectors of any length (zero vectors give the identity).
    [[nodiscard]] static FQuat FindBetweenVectors(const FVector& A, const FVector& B);
    [[nodiscard]] static FQuat FindBetween(const FVector& A, const FVector& B) { return FindBetweenVectors(A, B); }
    // Spherical interpolation the short way round, not renormalized.
    [[nodiscard]] static FQuat Slerp_NotNormalized(const FQuat& A, const FQuat& B, double Alpha);
    // Spherical interpolation the short way round: Alpha 0 gives A, 1 gives B; result normalized.
    [[nodiscard]] static FQuat Slerp(const FQuat& A, const FQuat& B, double Alpha)
    {
        return Slerp_NotNormalized(A, B, Alpha).GetNormalized();
    }

    [[nodiscard]] FString ToString() const { return Printf("X=%.9f Y=%.9f Z=%.9f W=%.9f", X, Y, Z, W); }
};

inline constexpr FQuat FQuat::Identity{0.0, 0.0, 0.0, 1.0};
