/*
 * Limits vector lengths by scaling, and turns directions into rotators and quaternions with roll
 * 0.
 */
#include "Core/Math/Vector.h"

#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"

FVector FVector::GetClampedToMaxSize(double MaxSize) const
{
    // Also catches negative limits, which would pass the squared comparison below and reverse the
    // vector.
    if (MaxSize < UE_KINDA_SMALL_NUMBER)
        return ZeroVector;
    const double SquareSum = SizeSquared();
    // Comparing squares leaves the root for vectors that must shrink: (3, 4, 0) with limit 2.5 has
    // 25 > 6.25 and becomes (1.5, 2, 0).
    if (SquareSum > MaxSize * MaxSize)
        return *this * (MaxSize / std::sqrt(SquareSum));
    return *this;
}

FVector FVector::GetClampedToSize(double MinSize, double MaxSize) const
{
    double Length = Size();
    // Without a direction MinSize cannot be met, and the division below would blow up.
    if (Length <= UE_SMALL_NUMBER)
        return ZeroVector;
    const double Clamped = FMath::Clamp(Length, MinSize, MaxSize);
    return *this * (Clamped / Length);
}

FVector FVector::GetClampedToMaxSize2D(double MaxSize) const
{
    if (MaxSize < UE_KINDA_SMALL_NUMBER)
        return {0.0, 0.0, Z};
    const double SquareSum = SizeSquared2D();
    if (SquareSum > MaxSize * MaxSize)
    {
        const double Scale = MaxSize / std::sqrt(SquareSum);
        return {X * Scale, Y * Scale, Z};
    }
    return *this;
}

FRotator FVector::Rotation() const
{
    // Using atan2 on the horizontal length keeps pitch within -90 to 90 and needs no unit vector;
    // (0, 0, 5) gives pitch 90, yaw 0.
    return FRotator(FMath::RadiansToDegrees(std::atan2(Z, std::sqrt(X * X + Y * Y))),
                    FMath::RadiansToDegrees(std::atan2(Y, X)), 0.0);
}

FRotator FVector::ToOrientationRotator() const
{
    return Rotation();
}

FQuat FVector::ToOrientationQuat() const
{
    return FQuat(Rotation());
}

FVector FVector::RotateAngleAxis(double AngleDegrees, const FVector& Axis) const
{
    return FQuat(Axis, FMath::DegreesToRadians(AngleDegrees)).RotateVector(*this);
}
