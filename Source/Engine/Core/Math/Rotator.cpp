/*
 * Converts rotators to directions and quaternions, and does rotation and inversion through a
 * quaternion built anew on each call.
 */
#include "Core/Math/Rotator.h"

#include "Core/Math/Quat.h"

FRotator::FRotator(const FQuat& Q)
{
    *this = Q.Rotator();
}

FVector FRotator::Vector() const
{
    const double P = FMath::DegreesToRadians(Pitch);
    const double Y = FMath::DegreesToRadians(Yaw);
    // Roll is not read, since it turns about this very direction. Pitch 30 with yaw 90 gives about
    // (0, 0.866, 0.5).
    const double CP = std::cos(P);
    return {CP * std::cos(Y), CP * std::sin(Y), std::sin(P)};
}

FQuat FRotator::Quaternion() const
{
    return FQuat(*this);
}

FVector FRotator::RotateVector(const FVector& V) const
{
    return Quaternion().RotateVector(V);
}

FVector FRotator::UnrotateVector(const FVector& V) const
{
    return Quaternion().UnrotateVector(V);
}

FRotator FRotator::GetInverse() const
{
    // Negating the three angles would not do in general, as the inverse must also undo them in
    // reverse order.
    return Quaternion().Inverse().Rotator();
}
