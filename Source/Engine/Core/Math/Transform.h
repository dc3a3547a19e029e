#pragma once
// FTransform: scale, then rotation, then translation: P' = Rotation(Scale3D * P) + Translation.
// A * B applies A first and then B, so ChildRelative * ParentWorld == ChildWorld.
// With non-uniform scale and rotation mixed, products and inverses are the usual approximation
// (scale stays axis-aligned in the child's frame); uniform scale is exact.

#include "Core/Math/Matrix.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"

struct FTransform
{
    FQuat Rotation = FQuat::Identity;
    FVector Translation = FVector::ZeroVector;
    FVector Scale3D = FVector::OneVector;

    constexpr FTransform() = default;
    explicit constexpr FTransform(const FVector& InTranslation) : Translation(InTranslation) {}
    explicit constexpr FTransform(const FQuat& InRotation) : Rotation(InRotation) {}
    explicit FTransform(const FRotator& InRotation) : Rotation(InRotation) {}
    constexpr FTransform(const FQuat& InRotation, const FVector& InTranslation, const FVector& InScale = FVector::OneVector)
        : Rotation(InRotation), Translation(InTranslation), Scale3D(InScale)
    {
    }
    FTransform(const FRotator& InRotation, const FVector& InTranslation, const FVector& InScale = FVector::OneVector)
        : Rotation(InRotation), Translation(InTranslation), Scale3D(InScale)
    {
    }
    // From a matrix of rotation, scale (positive) and translation.
    explicit FTransform(const FMatrix& InMatrix);

    static const FTransform Identity;

    // ---- Parts ---------------------------------------------------------------------------------
    [[nodiscard]] constexpr const FVector& GetLocation() const { return Translation; }
    [[nodiscard]] constexpr const FVector& GetTranslation() const { return Translation; }
    [[nodiscard]] constexpr const FQuat& GetRotation() const { return Rotation; }
    [[nodiscard]] FRotator Rotator() const { return Rotation.Rotator(); }
    [[nodiscard]] constexpr const FVector& GetScale3D() const { return Scale3D; }
    constexpr void SetLocation(const FVector& V) { Translation = V; }
    constexpr void SetTranslation(const FVector& V) { Translation = V; }
    constexpr void SetRotation(const FQuat& Q) { Rotation = Q; }
    constexpr void SetScale3D(const FVector& S) { Scale3D = S; }
    constexpr void AddToTranslation(const FVector& Delta) { Translation += Delta; }
    constexpr void SetComponents(const FQuat& InRotation, const FVector& InTranslation, const FVector& InScale)
    {
        Rotation = InRotation;
        Translation = InTranslation;
        Scale3D = InScale;
    }
    constexpr void SetIdentity() { *this = FTransform(); }
    [[nodiscard]] double GetMaximumAxisScale() const { return Scale3D.GetAbsMax(); }
    [[nodiscard]] double GetMinimumAxisScale() const { return Scale3D.GetAbsMin(); }
    // World direction of a local axis, unit length, or scaled by Scale3D.
    [[nodiscard]] FVector GetUnitAxis(EAxis::Type Axis) const;
    [[nodiscard]] FVector GetScaledAxis(EAxis::Type Axis) const;

    // ---- Transforming --------------------------------------------------------------------------
    [[nodiscard]] FVector TransformPosition(const FVector& P) const { return Rotation.RotateVector(Scale3D * P) + Translation; }
    [[nodiscard]] FVector TransformPositionNoScale(const FVector& P) const { return Rotation.RotateVector(P) + Translation; }
    [[nodiscard]] FVector TransformVector(const FVector& V) const { return Rotation.RotateVector(Scale3D * V); }
    [[nodiscard]] FVector TransformVectorNoScale(const FVector& V) const { return Rotation.RotateVector(V); }
    [[nodiscard]] FQuat TransformRotation(const FQuat& Q) const { return Rotation * Q; }
    // The inverse mappings; a zero scale component maps to 0 on that axis.
    [[nodiscard]] FVector InverseTransformPosition(const FVector& P) const
    {
        return Rotation.UnrotateVector(P - Translation) * GetSafeScaleReciprocal(Scale3D);
    }
    [[nodiscard]] FVector InverseTransformPositionNoScale(const FVector& P) const { return Rotation.UnrotateVector(P - Translation); }
    [[nodiscard]] FVector InverseTransformVector(const FVector& V) const
    {
        return Rotation.UnrotateVector(V) * GetSafeScaleReciprocal(Scale3D);
    }
    [[nodiscard]] FVector InverseTransformVectorNoScale(const FVector& V) const { return Rotation.UnrotateVector(V); }
    [[nodiscard]] FQuat InverseTransformRotation(const FQuat& Q) const { return Rotation.Inverse() * Q; }

    // ---- Combining -----------------------------------------------------------------------------
    // This first, then Other: ChildRelative * ParentWorld == ChildWorld.
    [[nodiscard]] FTransform operator*(const FTransform& Other) const;
    FTransform& operator*=(const FTransform& Other) { return *this = *this * Other; }
    // The inverse, so that T * T.Inverse() is the identity.
    [[nodiscard]] FTransform Inverse() const;
    // This transform expressed relative to Other: Result * Other == *this.
    [[nodiscard]] FTransform GetRelativeTransform(const FTransform& Other) const;
    // Interpolates translation and scale linearly and rotation by slerp.
    void Blend(const FTransform& A, const FTransform& B, double Alpha);

    [[nodiscard]] FMatrix ToMatrixWithScale() const;
    [[nodiscard]] FMatrix ToMatrixNoScale() const;

    [[nodiscard]] bool Equals(const FTransform& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance) &&
            Scale3D.Equals(Other.Scale3D, Tolerance);
    }
    [[nodiscard]] bool ContainsNaN() const { return Rotation.ContainsNaN() || Translation.ContainsNaN() || Scale3D.ContainsNaN(); }
    [[nodiscard]] bool IsRotationNormalized() const { return Rotation.IsNormalized(); }

    // 1/S per component, 0 where |S| <= Tolerance.
    [[nodiscard]] static FVector GetSafeScaleReciprocal(const FVector& S, double Tolerance = UE_SMALL_NUMBER)
    {
        return {std::fabs(S.X) <= Tolerance ? 0.0 : 1.0 / S.X, std::fabs(S.Y) <= Tolerance ? 0.0 : 1.0 / S.Y,
                std::fabs(S.Z) <= Tolerance ? 0.0 : 1.0 / S.Z};
    }

    [[nodiscard]] FString ToString() const;
};

inline constexpr FTransform FTransform::Identity{};

// Inline: instance uploads build thousands of these per frame.
inline FMatrix FTransform::ToMatrixWithScale() const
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

