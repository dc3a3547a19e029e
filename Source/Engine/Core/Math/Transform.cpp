/*
 * Composes, inverts and blends transforms held as separate rotation, translation and scale, and
 * converts them from and to matrices. The combining methods work on each part directly, so their
 * order of scaling and rotating has to match TransformPosition.
 */
#include "Core/Math/Transform.h"

FTransform::FTransform(const FMatrix& InMatrix)
{
    Scale3D = InMatrix.GetScaleVector();
    Rotation = InMatrix.ToQuat();
    Translation = InMatrix.GetOrigin();
}

// A value other than X, Y or Z yields the zero vector, not a direction.
FVector FTransform::GetUnitAxis(EAxis::Type Axis) const
{
    switch (Axis)
    {
    case EAxis::X:
        return Rotation.GetAxisX();
    case EAxis::Y:
        return Rotation.GetAxisY();
    case EAxis::Z:
        return Rotation.GetAxisZ();
    default:
        return FVector::ZeroVector;
    }
}

FVector FTransform::GetScaledAxis(EAxis::Type Axis) const
{
    switch (Axis)
    {
    case EAxis::X:
        return Rotation.GetAxisX() * Scale3D.X;
    case EAxis::Y:
        return Rotation.GetAxisY() * Scale3D.Y;
    case EAxis::Z:
        return Rotation.GetAxisZ() * Scale3D.Z;
    default:
        return FVector::ZeroVector;
    }
}

FTransform FTransform::operator*(const FTransform& Other) const
{
    FTransform Result;
    // A quaternion product applies its right operand first, so Other stands on the left, the
    // reverse of the transform order.
    Result.Rotation = Other.Rotation * Rotation;
    Result.Scale3D = Scale3D * Other.Scale3D;
    // This translation is a point in Other's space. With (1, 0, 0) and Other at scale 2, yaw 90,
    // translation (10, 0, 0), it becomes (2, 0, 0), then (0, 2, 0), then (10, 2, 0).
    Result.Translation = Other.Rotation.RotateVector(Other.Scale3D * Translation) + Other.Translation;
    return Result;
}

FTransform FTransform::Inverse() const
{
    const FQuat InvRotation = Rotation.Inverse();
    const FVector InvScale = GetSafeScaleReciprocal(Scale3D);
    // The result also scales before it rotates, so the negated translation goes through the
    // inverse scale first and the inverse rotation second.
    return FTransform(InvRotation, InvRotation.RotateVector(InvScale * -Translation), InvScale);
}

FTransform FTransform::GetRelativeTransform(const FTransform& Other) const
{
    const FVector InvScale = GetSafeScaleReciprocal(Other.Scale3D);
    const FQuat InvRotation = Other.Rotation.Inverse();
    FTransform Result;
    Result.Scale3D = Scale3D * InvScale;
    Result.Rotation = InvRotation * Rotation;
    // Undoes Other's steps in reverse: translation, rotation, scale. In the operator* example,
    // (10, 2, 0) goes back through (0, 2, 0) and (2, 0, 0) to (1, 0, 0).
    Result.Translation = InvRotation.RotateVector(Translation - Other.Translation) * InvScale;
    return Result;
}

// Each part is read from A and B before the same part is written here, so either may be this
// transform.
void FTransform::Blend(const FTransform& A, const FTransform& B, double Alpha)
{
    Rotation = FQuat::Slerp(A.Rotation, B.Rotation, Alpha);
    Translation = FMath::Lerp(A.Translation, B.Translation, Alpha);
    Scale3D = FMath::Lerp(A.Scale3D, B.Scale3D, Alpha);
}

FMatrix FTransform::ToMatrixNoScale() const
{
    return FMatrix(Rotation.GetAxisX(), Rotation.GetAxisY(), Rotation.GetAxisZ(), Translation);
}

FString FTransform::ToString() const
{
    const FRotator R = Rotator();
    return Printf("%f,%f,%f|%f,%f,%f|%f,%f,%f", Translation.X, Translation.Y, Translation.Z, R.Pitch, R.Yaw, R.Roll, Scale3D.X,
                  Scale3D.Y, Scale3D.Z);
}
