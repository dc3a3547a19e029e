/*
 * Builds rotation matrices from one or two directions with cross products, or from a rotator by
 * way of its quaternion. The MakeFrom builders normalize the first axis, cross it with a reference
 * not parallel to it, and renormalize, since the two need not be perpendicular. The remaining
 * cross takes perpendicular unit vectors and needs no normalizing. Operand order follows X ^ Y =
 * Z, Y ^ Z = X, Z ^ X = Y; swapping operands flips an axis. A first axis of about zero length
 * gives three zero rows.
 */
#include "Core/Math/RotationMatrix.h"

namespace
{
// Threshold on |dot| above which two axes count as parallel.
constexpr double ParallelThreshold = 1.0 - UE_KINDA_SMALL_NUMBER;

FMatrix FromAxes(const FVector& X, const FVector& Y, const FVector& Z)
{
    return FMatrix(X, Y, Z, FVector::ZeroVector);
}

// World +Z, or world +X when Axis is (nearly) vertical.
FVector UpUnlessVertical(const FVector& Axis)
{
    return std::fabs(Axis.Z) < ParallelThreshold ? FVector::UpVector : FVector::ForwardVector;
}

// Second axis, replaced by a fallback when it is (nearly) parallel to the first.
FVector SecondAxis(const FVector& First, const FVector& Second)
{
    const FVector Norm = Second.GetSafeNormal();
    // A zero Norm has dot 0 and would pass the parallel test, yet its cross product would be zero,
    // so it is tested separately.
    if (Norm.IsZero() || std::fabs(First | Norm) > ParallelThreshold)
        return UpUnlessVertical(First);
    return Norm;
}
}

// The explicit FQuat picks the quaternion overload; Make(Rot) would call this constructor again
// without end.
FRotationMatrix::FRotationMatrix(const FRotator& Rot)
{
    *static_cast<FMatrix*>(this) = Make(FQuat(Rot));
}

FMatrix FRotationMatrix::Make(const FQuat& Rot)
{
    return FromAxes(Rot.GetAxisX(), Rot.GetAxisY(), Rot.GetAxisZ());
}

FMatrix FRotationMatrix::MakeFromX(const FVector& XAxis)
{
    const FVector NewX = XAxis.GetSafeNormal();
    // For X = (0, 1, 0), up ^ X gives Y = (-1, 0, 0), and X ^ Y then gives Z = (0, 0, 1).
    const FVector NewY = (UpUnlessVertical(NewX) ^ NewX).GetSafeNormal();
    return FromAxes(NewX, NewY, NewX ^ NewY);
}

FMatrix FRotationMatrix::MakeFromY(const FVector& YAxis)
{
    const FVector NewY = YAxis.GetSafeNormal();
    const FVector NewX = (NewY ^ UpUnlessVertical(NewY)).GetSafeNormal();
    return FromAxes(NewX, NewY, NewX ^ NewY);
}

FMatrix FRotationMatrix::MakeFromZ(const FVector& ZAxis)
{
    const FVector NewZ = ZAxis.GetSafeNormal();
    // World +X is the first choice here because Z is often vertical; Z = (0, 0, 1) gives the
    // identity axes.
    const FVector Reference = std::fabs(NewZ.X) < ParallelThreshold ? FVector::ForwardVector : FVector::UpVector;
    const FVector NewY = (NewZ ^ Reference).GetSafeNormal();
    return FromAxes(NewY ^ NewZ, NewY, NewZ);
}

FMatrix FRotationMatrix::MakeFromXY(const FVector& XAxis, const FVector& YAxis)
{
    const FVector NewX = XAxis.GetSafeNormal();
    // X = (1, 0, 0) with Y = (1, 1, 0) gives Z = (0, 0, 1), and Z ^ X then straightens Y to (0, 1,
    // 0).
    const FVector NewZ = (NewX ^ SecondAxis(NewX, YAxis)).GetSafeNormal();
    return FromAxes(NewX, NewZ ^ NewX, NewZ);
}

FMatrix FRotationMatrix::MakeFromXZ(const FVector& XAxis, const FVector& ZAxis)
{
    const FVector NewX = XAxis.GetSafeNormal();
    const FVector NewY = (SecondAxis(NewX, ZAxis) ^ NewX).GetSafeNormal();
    return FromAxes(NewX, NewY, NewX ^ NewY);
}

FMatrix FRotationMatrix::MakeFromYX(const FVector& YAxis, const FVector& XAxis)
{
    const FVector NewY = YAxis.GetSafeNormal();
    const FVector NewZ = (SecondAxis(NewY, XAxis) ^ NewY).GetSafeNormal();
    return FromAxes(NewY ^ NewZ, NewY, NewZ);
}

FMatrix FRotationMatrix::MakeFromYZ(const FVector& YAxis, const FVector& ZAxis)
{
    const FVector NewY = YAxis.GetSafeNormal();
    const FVector NewX = (NewY ^ SecondAxis(NewY, ZAxis)).GetSafeNormal();
    return FromAxes(NewX, NewY, NewX ^ NewY);
}

FMatrix FRotationMatrix::MakeFromZX(const FVector& ZAxis, const FVector& XAxis)
{
    const FVector NewZ = ZAxis.GetSafeNormal();
    const FVector NewY = (NewZ ^ SecondAxis(NewZ, XAxis)).GetSafeNormal();
    return FromAxes(NewY ^ NewZ, NewY, NewZ);
}

FMatrix FRotationMatrix::MakeFromZY(const FVector& ZAxis, const FVector& YAxis)
{
    const FVector NewZ = ZAxis.GetSafeNormal();
    const FVector NewX = (SecondAxis(NewZ, YAxis) ^ NewZ).GetSafeNormal();
    return FromAxes(NewX, NewZ ^ NewX, NewZ);
}
