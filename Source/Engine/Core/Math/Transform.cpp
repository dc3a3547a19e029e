#include "Core/Math/Transform.h"

FTransform::FTransform(const FMatrix& InMatrix)
{
    Scale3D = InMatrix.GetScaleVector();
    Rotation = InMatrix.ToQuat();
    Translation = InMatrix.GetOrigin();
}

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
    Result.Rotation = Other.Rotation * Rotation;
    Result.Scale3D = Scale3D * Other.Scale3D;
    Result.Translation = Other.Rotation.RotateVector(Other.Scale3D * Translation) + Other.Translation;
    return Result;
}

FTransform FTransform::Inverse() const
{
    const FQuat InvRotation = Rotation.Inverse();
    const FVector InvScale = GetSafeScaleReciprocal(Scale3D);
    return FTransform(InvRotation, InvRotation.RotateVector(InvScale * -Translation), InvScale);
}

FTransform FTransform::GetRelativeTransform(const FTransform& Other) const
{
    const FVector InvScale = GetSafeScaleReciprocal(Other.Scale3D);
    const FQuat InvRotation = Other.Rotation.Inverse();
    FTransform Result;
    Result.Scale3D = Scale3D * InvScale;
    Result.Rotation = InvRotation * Rotation;
    Result.Translation = InvRotation.RotateVector(Translation - Other.Translation) * InvScale;
    return Result;
}

void FTransform::Blend(const FTransform& A, const FTransform& B, double Alpha)
{
    Rotation = FQuat::Slerp(A.Rotation, B.Rotation, Alpha);
    Translation = FMath::Lerp(A.Translation, B.Translation, Alpha);
    Scale3D = FMath::Lerp(A.Scale3D, B.Scale3D, Alpha);
}

FMatrix FTransform::ToMatrixWithScale() const
{
    // The rotated unit axes written out (the same sums RotateVector forms), as this runs per instance.
    const double X = Rotation.X, Y = Rotation.Y, Z = Rotation.Z, W = Rotation.W;
    const double XX = X * X, YY = Y * Y, ZZ = Z * Z, XY = X * Y, XZ = X * Z, YZ = Y * Z, WX = W * X, WY = W * Y, WZ = W * Z;
    FMatrix M;
    M.M[0][0] = (1.0 - 2.0 * (YY + ZZ)) * Scale3D.X;
    M.M[0][1] = 2.0 * (XY + WZ) * Scale3D.X;
    M.M[0][2] = 2.0 * (XZ - WY) * Scale3D.X;
    M.M[0][3] = 0.0;
    M.M[1][0] = 2.0 * (XY - WZ) * Scale3D.Y;
    M.M[1][1] = (1.0 - 2.0 * (XX + ZZ)) * Scale3D.Y;
    M.M[1][2] = 2.0 * (YZ + WX) * Scale3D.Y;
    M.M[1][3] = 0.0;
    M.M[2][0] = 2.0 * (XZ + WY) * Scale3D.Z;
    M.M[2][1] = 2.0 * (YZ - WX) * Scale3D.Z;
    M.M[2][2] = (1.0 - 2.0 * (XX + YY)) * Scale3D.Z;
    M.M[2][3] = 0.0;
    M.M[3][0] = Translation.X;
    M.M[3][1] = Translation.Y;
    M.M[3][2] = Translation.Z;
    M.M[3][3] = 1.0;
    return M;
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
