#pragma once
// FSlateRenderTransform: a 2D affine transform from a widget's local space (x right, y down,
// local units) to viewport pixels. A point maps as
//     x' = x * M00 + y * M10 + Tx,   y' = x * M01 + y * M11 + Ty
// (row vector times matrix). Concatenate(A, B) applies A first, then B.

#include "Core/Math/Vector2f.h"

#include <cmath>

struct FSlateRenderTransform
{
    float M00 = 1.f;
    float M01 = 0.f;
    float M10 = 0.f;
    float M11 = 1.f;
    FVector2f Translation = FVector2f::ZeroVector;

    constexpr FSlateRenderTransform() = default;
    constexpr FSlateRenderTransform(float InM00, float InM01, float InM10, float InM11, const FVector2f& InTranslation)
        : M00(InM00), M01(InM01), M10(InM10), M11(InM11), Translation(InTranslation)
    {
    }
    // Uniform scale, then translation.
    constexpr FSlateRenderTransform(float Scale, const FVector2f& InTranslation)
        : M00(Scale), M11(Scale), Translation(InTranslation)
    {
    }
    explicit constexpr FSlateRenderTransform(const FVector2f& InTranslation) : Translation(InTranslation) {}

    // Rotation by Radians about the origin; positive turns +x toward +y (clockwise on screen).
    [[nodiscard]] static FSlateRenderTransform MakeRotation(float Radians)
    {
        const float C = std::cos(Radians);
        const float S = std::sin(Radians);
        return FSlateRenderTransform(C, S, -S, C, FVector2f::ZeroVector);
    }

    [[nodiscard]] constexpr FVector2f TransformPoint(const FVector2f& P) const
    {
        return {P.X * M00 + P.Y * M10 + Translation.X, P.X * M01 + P.Y * M11 + Translation.Y};
    }
    [[nodiscard]] constexpr FVector2f TransformVector(const FVector2f& V) const
    {
        return {V.X * M00 + V.Y * M10, V.X * M01 + V.Y * M11};
    }
    [[nodiscard]] constexpr float Determinant() const { return M00 * M11 - M01 * M10; }
    // Identity when the matrix is singular.
    [[nodiscard]] FSlateRenderTransform Inverse() const
    {
        const float D = Determinant();
        if (std::fabs(D) < 1e-12f)
            return FSlateRenderTransform();
        const float I = 1.f / D;
        FSlateRenderTransform R(M11 * I, -M01 * I, -M10 * I, M00 * I, FVector2f::ZeroVector);
        R.Translation = -R.TransformVector(Translation);
        return R;
    }
    // Local units to pixels along each axis: the length a unit step grows to (a uniform scale
    // for the transforms widgets get).
    [[nodiscard]] float GetScale() const
    {
        return std::sqrt(std::fabs(Determinant()));
    }
    [[nodiscard]] constexpr bool IsAxisAligned() const { return M01 == 0.f && M10 == 0.f; }

    [[nodiscard]] static constexpr FSlateRenderTransform Concatenate(const FSlateRenderTransform& First,
                                                                   const FSlateRenderTransform& Second)
    {
        return FSlateRenderTransform(First.M00 * Second.M00 + First.M01 * Second.M10,
                                     First.M00 * Second.M01 + First.M01 * Second.M11,
                                     First.M10 * Second.M00 + First.M11 * Second.M10,
                                     First.M10 * Second.M01 + First.M11 * Second.M11,
                                     Second.TransformPoint(First.Translation));
    }

    [[nodiscard]] bool Equals(const FSlateRenderTransform& O, float Tolerance = 1e-4f) const
    {
        return std::fabs(M00 - O.M00) <= Tolerance && std::fabs(M01 - O.M01) <= Tolerance &&
            std::fabs(M10 - O.M10) <= Tolerance && std::fabs(M11 - O.M11) <= Tolerance &&
            Translation.Equals(O.Translation, Tolerance);
    }
};
