#include "Core/Math/Quat.h"

namespace
{
// Below this horizontal length of the forward axis the pitch is treated as straight up or down:
// yaw and roll then turn about the same axis, so all of it goes into yaw and roll is 0.
constexpr double GimbalHorizontalThreshold = 1.e-6;

FQuat FindBetweenHelper(const FVector& A, const FVector& B, double NormAB)
{
    const double W = NormAB + (A | B);
    FQuat Result;
    if (W >= 1.e-6 * NormAB)
    {
        const FVector Axis = A ^ B;
        Result = FQuat(Axis.X, Axis.Y, Axis.Z, W);
    }
    else
    {
        // Opposite vectors: a half turn about any axis perpendicular to A.
        Result = std::fabs(A.X) > std::fabs(A.Y) ? FQuat(-A.Z, 0.0, A.X, 0.0) : FQuat(0.0, -A.Z, A.Y, 0.0);
    }
    Result.Normalize();
    return Result;
}
}

FQuat::FQuat(const FRotator& R)
{
    // Yaw about +Z, after pitch about -Y, after roll about -X (see Rotator.h), multiplied out.
    const double HalfToRadians = UE_PI / 360.0;
    const double SP = std::sin(R.Pitch * HalfToRadians), CP = std::cos(R.Pitch * HalfToRadians);
    const double SY = std::sin(R.Yaw * HalfToRadians), CY = std::cos(R.Yaw * HalfToRadians);
    const double SR = std::sin(R.Roll * HalfToRadians), CR = std::cos(R.Roll * HalfToRadians);
    X = CR * SP * SY - SR * CP * CY;
    Y = -CR * SP * CY - SR * CP * SY;
    Z = CR * CP * SY - SR * SP * CY;
    W = CR * CP * CY + SR * SP * SY;
}

FRotator FQuat::Rotator() const
{
    const FVector AxisX = GetAxisX();
    const FVector AxisY = GetAxisY();
    const FVector AxisZ = GetAxisZ();
    const double Horizontal = std::sqrt(AxisX.X * AxisX.X + AxisX.Y * AxisX.Y);
    const double Pitch = std::atan2(AxisX.Z, Horizontal);
    if (Horizontal < GimbalHorizontalThreshold)
        return FRotator(FMath::RadiansToDegrees(Pitch), FMath::RadiansToDegrees(std::atan2(-AxisY.X, AxisY.Y)), 0.0);

    const double Yaw = std::atan2(AxisX.Y, AxisX.X);
    // The right axis of the same yaw and pitch without roll; roll turns it toward -Z.
    const FVector RightNoRoll(-std::sin(Yaw), std::cos(Yaw), 0.0);
    const double Roll = std::atan2(AxisZ | RightNoRoll, AxisY | RightNoRoll);
    return FRotator(FMath::RadiansToDegrees(Pitch), FMath::RadiansToDegrees(Yaw), FMath::RadiansToDegrees(Roll));
}

FVector FQuat::Euler() const
{
    return Rotator().Euler();
}

FQuat FQuat::MakeFromEuler(const FVector& Euler)
{
    return FQuat(FRotator::MakeFromEuler(Euler));
}

FVector FQuat::GetRotationAxis() const
{
    const double S = std::sqrt(FMath::Max(1.0 - W * W, 0.0));
    if (S >= 1.e-4)
        return FVector(X / S, Y / S, Z / S);
    return FVector::XAxisVector;
}

double FQuat::AngularDistance(const FQuat& Q) const
{
    const double Inner = *this | Q;
    return std::acos(FMath::Clamp(2.0 * Inner * Inner - 1.0, -1.0, 1.0));
}

FQuat FQuat::FindBetweenNormals(const FVector& A, const FVector& B)
{
    return FindBetweenHelper(A, B, 1.0);
}

FQuat FQuat::FindBetweenVectors(const FVector& A, const FVector& B)
{
    return FindBetweenHelper(A, B, std::sqrt(A.SizeSquared() * B.SizeSquared()));
}

FQuat FQuat::Slerp_NotNormalized(const FQuat& A, const FQuat& B, double Alpha)
{
    const double RawCosom = A | B;
    // Take the short way: B and -B are the same rotation.
    const double Cosom = std::fabs(RawCosom);
    double Scale0 = 1.0 - Alpha;
    double Scale1 = Alpha;
    if (Cosom < 0.9999)
    {
        const double Omega = std::acos(Cosom);
        const double InvSin = 1.0 / std::sin(Omega);
        Scale0 = std::sin((1.0 - Alpha) * Omega) * InvSin;
        Scale1 = std::sin(Alpha * Omega) * InvSin;
    }
    if (RawCosom < 0.0)
        Scale1 = -Scale1;
    return A * Scale0 + B * Scale1;
}
