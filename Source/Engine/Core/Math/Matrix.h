#pragma once
// FMatrix: 4x4 double matrix, M[Row][Column], for row vectors: v' = v * M.
// Rows 0..2 are the (scaled) X, Y, Z axes and row 3 the translation, so A * B applies A first, then B.
//
// Camera builders produce a left-handed view space with +X right, +Y up, +Z forward (into the
// screen), and projections map it to OpenGL clip space: x and y in [-w, w], depth z in [-w, w]
// with the near plane at -1 and the far plane at +1 after the divide.

#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"

#include <array>

namespace EAxis
{
enum Type
{
    None,
    X,
    Y,
    Z
};
}

struct FMatrix
{
    double M[4][4] = {};

    constexpr FMatrix() = default;
    // Rows: three axes (w = 0) and the origin (w = 1).
    constexpr FMatrix(const FVector& InX, const FVector& InY, const FVector& InZ, const FVector& InW)
        : M{{InX.X, InX.Y, InX.Z, 0.0}, {InY.X, InY.Y, InY.Z, 0.0}, {InZ.X, InZ.Y, InZ.Z, 0.0}, {InW.X, InW.Y, InW.Z, 1.0}}
    {
    }

    static const FMatrix Identity;

    // ---- Products ------------------------------------------------------------------------------
    // This first, then Other.
    [[nodiscard]] FMatrix operator*(const FMatrix& Other) const;
    FMatrix& operator*=(const FMatrix& Other) { return *this = *this * Other; }
    [[nodiscard]] bool operator==(const FMatrix& Other) const;
    [[nodiscard]] bool Equals(const FMatrix& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const;

    // (P, 1) * M, without the divide by w.
    [[nodiscard]] FVector TransformPosition(const FVector& P) const
    {
        return {P.X * M[0][0] + P.Y * M[1][0] + P.Z * M[2][0] + M[3][0],
                P.X * M[0][1] + P.Y * M[1][1] + P.Z * M[2][1] + M[3][1],
                P.X * M[0][2] + P.Y * M[1][2] + P.Z * M[2][2] + M[3][2]};
    }
    // (V, 0) * M: direction, no translation.
    [[nodiscard]] FVector TransformVector(const FVector& V) const
    {
        return {V.X * M[0][0] + V.Y * M[1][0] + V.Z * M[2][0],
                V.X * M[0][1] + V.Y * M[1][1] + V.Z * M[2][1],
                V.X * M[0][2] + V.Y * M[1][2] + V.Z * M[2][2]};
    }
    // (X, Y, Z, W) * M as homogeneous coordinates; projections need the w.
    [[nodiscard]] std::array<double, 4> TransformVector4(double X, double Y, double Z, double W) const
    {
        std::array<double, 4> Out{};
        for (int32 C = 0; C < 4; ++C)
            Out[C] = X * M[0][C] + Y * M[1][C] + Z * M[2][C] + W * M[3][C];
        return Out;
    }
    // Inverse of TransformPosition through the full inverse.
    [[nodiscard]] FVector InverseTransformPosition(const FVector& P) const { return Inverse().TransformPosition(P); }
    [[nodiscard]] FVector InverseTransformVector(const FVector& V) const { return Inverse().TransformVector(V); }

    [[nodiscard]] FMatrix GetTransposed() const;
    [[nodiscard]] double Determinant() const;
    // Full inverse; a singular matrix logs and returns the identity.
    [[nodiscard]] FMatrix Inverse() const;
    [[nodiscard]] FMatrix InverseFast() const { return Inverse(); }

    // ---- Axes and origin -----------------------------------------------------------------------
    [[nodiscard]] FVector GetOrigin() const { return {M[3][0], M[3][1], M[3][2]}; }
    void SetOrigin(const FVector& Origin) { M[3][0] = Origin.X; M[3][1] = Origin.Y; M[3][2] = Origin.Z; }
    [[nodiscard]] FVector GetScaledAxis(EAxis::Type Axis) const;
    [[nodiscard]] FVector GetUnitAxis(EAxis::Type Axis) const { return GetScaledAxis(Axis).GetSafeNormal(); }
    void GetScaledAxes(FVector& OutX, FVector& OutY, FVector& OutZ) const;
    void SetAxis(int32 Index, const FVector& Axis) { M[Index][0] = Axis.X; M[Index][1] = Axis.Y; M[Index][2] = Axis.Z; }
    // Length of each axis row.
    [[nodiscard]] FVector GetScaleVector() const;
    // Same matrix with the translation cleared.
    [[nodiscard]] FMatrix RemoveTranslation() const;
    [[nodiscard]] FMatrix ConcatTranslation(const FVector& Translation) const;

    // The rotation of the axes, their lengths (scale) ignored.
    [[nodiscard]] FRotator Rotator() const;
    [[nodiscard]] FQuat ToQuat() const;

    [[nodiscard]] bool ContainsNaN() const;

    // ---- Builders ------------------------------------------------------------------------------
    [[nodiscard]] static FMatrix MakeTranslation(const FVector& Translation);
    [[nodiscard]] static FMatrix MakeScale(const FVector& Scale);
    // World -> view for an eye at Eye looking toward LookAt with Up roughly up (left-handed view
    // space: +X right, +Y up, +Z forward).
    [[nodiscard]] static FMatrix MakeLookAt(const FVector& Eye, const FVector& LookAt, const FVector& Up);
    // World -> view for a camera placed with a world rotation (its X forward, Y right, Z up).
    [[nodiscard]] static FMatrix MakeView(const FVector& Location, const FRotator& Rotation);
    // View -> clip for a horizontal field of view FovXDegrees across Width x Height pixels.
    // Depth: near -> -1, far -> +1 (OpenGL). Near and Far in centimetres, 0 < Near < Far.
    [[nodiscard]] static FMatrix MakePerspective(double FovXDegrees, double Width, double Height, double Near, double Far);
    // View -> clip for an orthographic view OrthoWidth x OrthoHeight centimetres across,
    // depth Near..Far mapped to -1..+1.
    [[nodiscard]] static FMatrix MakeOrtho(double OrthoWidth, double OrthoHeight, double Near, double Far);

    [[nodiscard]] FString ToString() const;
};

inline constexpr FMatrix FMatrix::Identity{FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1), FVector(0, 0, 0)};
