/*
 * Out-of-line part of the row-vector matrix: arithmetic, inversion, splitting a transform into
 * axes, scale and rotation, and building view and projection matrices. No method here modifies its
 * own matrix; results come back by value or through out parameters. Scale and rotation extraction
 * both read the rows through GetScaledAxis, and Rotator goes by way of ToQuat. Inverse,
 * MakePerspective and MakeOrtho answer unusable input with a logged warning and Identity, so the
 * result alone doesn't tell a caller that they failed.
 */
#include "Core/Math/Matrix.h"

#include "Core/Log.h"

#include <utility>

DEFINE_LOG_CATEGORY_STATIC(LogMath);

FMatrix FMatrix::operator*(const FMatrix& Other) const
{
    // A separate Result keeps both operands intact while they are read, which operator*= and M * M
    // depend on.
    FMatrix Result;
    for (int32 R = 0; R < 4; ++R)
        for (int32 C = 0; C < 4; ++C)
            Result.M[R][C] = M[R][0] * Other.M[0][C] + M[R][1] * Other.M[1][C] + M[R][2] * Other.M[2][C] + M[R][3] * Other.M[3][C];
    return Result;
}

bool FMatrix::operator==(const FMatrix& Other) const
{
    // Exact comparison: a NaN entry makes a matrix unequal even to itself, while 0.0 and -0.0
    // match.
    for (int32 R = 0; R < 4; ++R)
        for (int32 C = 0; C < 4; ++C)
            if (M[R][C] != Other.M[R][C])
                return false;
    return true;
}

bool FMatrix::Equals(const FMatrix& Other, double Tolerance) const
{
    for (int32 R = 0; R < 4; ++R)
        for (int32 C = 0; C < 4; ++C)
            if (std::fabs(M[R][C] - Other.M[R][C]) > Tolerance)
                return false;
    return true;
}

FMatrix FMatrix::GetTransposed() const
{
    FMatrix Result;
    for (int32 R = 0; R < 4; ++R)
        for (int32 C = 0; C < 4; ++C)
            Result.M[R][C] = M[C][R];
    return Result;
}

double FMatrix::Determinant() const
{
    // Expansion along the first row with 2x2 minors of the lower two rows.
    const double S0 = M[2][2] * M[3][3] - M[2][3] * M[3][2];
    const double S1 = M[2][1] * M[3][3] - M[2][3] * M[3][1];
    const double S2 = M[2][1] * M[3][2] - M[2][2] * M[3][1];
    const double S3 = M[2][0] * M[3][3] - M[2][3] * M[3][0];
    const double S4 = M[2][0] * M[3][2] - M[2][2] * M[3][0];
    const double S5 = M[2][0] * M[3][1] - M[2][1] * M[3][0];
    // Each minor serves two of the four cofactors, which is why the six are computed once up
    // front.
    return M[0][0] * (M[1][1] * S0 - M[1][2] * S1 + M[1][3] * S2) - M[0][1] * (M[1][0] * S0 - M[1][2] * S3 + M[1][3] * S4) +
        M[0][2] * (M[1][0] * S1 - M[1][1] * S3 + M[1][3] * S5) - M[0][3] * (M[1][0] * S2 - M[1][1] * S4 + M[1][2] * S5);
}

FMatrix FMatrix::Inverse() const
{
    // Gauss-Jordan elimination with partial pivoting.
    double A[4][8];
    // The left half starts as this matrix and the right half as the identity. Row operations that
    // reduce the left half to the identity turn the right half into the inverse.
    for (int32 R = 0; R < 4; ++R)
        for (int32 C = 0; C < 4; ++C)
        {
            A[R][C] = M[R][C];
            A[R][C + 4] = (R == C) ? 1.0 : 0.0;
        }
    for (int32 Col = 0; Col < 4; ++Col)
    {
        // Dividing by the largest remaining entry of the column keeps the multipliers small and
        // limits rounding error.
        int32 Pivot = Col;
        for (int32 R = Col + 1; R < 4; ++R)
            if (std::fabs(A[R][Col]) > std::fabs(A[Pivot][Col]))
                Pivot = R;
        // With finite entries, a zero here means no remaining row can supply a pivot. The test is
        // exact, so a nearly singular matrix passes and yields very large entries.
        if (A[Pivot][Col] == 0.0 || !std::isfinite(A[Pivot][Col]))
        {
            UE_LOG(LogMath, Warning, "FMatrix::Inverse of a singular matrix; using the identity");
            return Identity;
        }
        if (Pivot != Col)
            for (int32 C = 0; C < 8; ++C)
                std::swap(A[Pivot][C], A[Col][C]);
        // Taken before the loop, which overwrites A[Col][Col] on the way.
        const double InvPivot = 1.0 / A[Col][Col];
        for (int32 C = 0; C < 8; ++C)
            A[Col][C] *= InvPivot;
        // Rows above the pivot are cleared as well as those below, so no back substitution is
        // needed.
        for (int32 R = 0; R < 4; ++R)
        {
            if (R == Col || A[R][Col] == 0.0)
                continue;
            const double Factor = A[R][Col];
            for (int32 C = 0; C < 8; ++C)
                A[R][C] -= Factor * A[Col][C];
        }
    }
    FMatrix Result;
    for (int32 R = 0; R < 4; ++R)
        for (int32 C = 0; C < 4; ++C)
            Result.M[R][C] = A[R][C + 4];
    return Result;
}

FVector FMatrix::GetScaledAxis(EAxis::Type Axis) const
{
    switch (Axis)
    {
    case EAxis::X:
        return {M[0][0], M[0][1], M[0][2]};
    case EAxis::Y:
        return {M[1][0], M[1][1], M[1][2]};
    case EAxis::Z:
        return {M[2][0], M[2][1], M[2][2]};
    default:
        // EAxis::None ends up here.
        return FVector::ZeroVector;
    }
}

void FMatrix::GetScaledAxes(FVector& OutX, FVector& OutY, FVector& OutZ) const
{
    OutX = GetScaledAxis(EAxis::X);
    OutY = GetScaledAxis(EAxis::Y);
    OutZ = GetScaledAxis(EAxis::Z);
}

FVector FMatrix::GetScaleVector() const
{
    // Lengths carry no sign: MakeScale of (-2, 1, 1) reports (2, 1, 1).
    return {GetScaledAxis(EAxis::X).Size(), GetScaledAxis(EAxis::Y).Size(), GetScaledAxis(EAxis::Z).Size()};
}

FMatrix FMatrix::RemoveTranslation() const
{
    FMatrix Result = *this;
    Result.SetOrigin(FVector::ZeroVector);
    return Result;
}

FMatrix FMatrix::ConcatTranslation(const FVector& Translation) const
{
    // Equals *this * MakeTranslation(Translation) when the last column is 0, 0, 0, 1: the offset
    // is applied after this matrix, unaffected by its rotation or scale.
    FMatrix Result = *this;
    Result.M[3][0] += Translation.X;
    Result.M[3][1] += Translation.Y;
    Result.M[3][2] += Translation.Z;
    return Result;
}

FQuat FMatrix::ToQuat() const
{
    const FVector AX = GetUnitAxis(EAxis::X), AY = GetUnitAxis(EAxis::Y), AZ = GetUnitAxis(EAxis::Z);
    // Rows are the rotated axes, so this is the transpose of the column-vector rotation matrix.
    const double M00 = AX.X, M01 = AX.Y, M02 = AX.Z;
    const double M10 = AY.X, M11 = AY.Y, M12 = AY.Z;
    const double M20 = AZ.X, M21 = AZ.Y, M22 = AZ.Z;
    const double Trace = M00 + M11 + M22;
    FQuat Q;
    // For a rotation the trace is 4W² - 1, so a positive one means |W| > 0.5 and the division is
    // well conditioned. A 90 degree yaw has trace 1, S = 0.3536, and gives Z = W = 0.7071.
    if (Trace > 0.0)
    {
        const double S = 0.5 / std::sqrt(Trace + 1.0);
        Q = FQuat((M12 - M21) * S, (M20 - M02) * S, (M01 - M10) * S, 0.25 / S);
    }
    else if (M00 > M11 && M00 > M22)
    {
        // W may be near zero here, so the largest of X, Y and Z becomes the divisor instead; S is
        // four times it. A half turn about X has M00 = 1 and M11 = M22 = -1, so S = 4 and X = 1.
        const double S = 2.0 * std::sqrt(1.0 + M00 - M11 - M22);
        Q = FQuat(0.25 * S, (M10 + M01) / S, (M20 + M02) / S, (M12 - M21) / S);
    }
    else if (M11 > M22)
    {
        const double S = 2.0 * std::sqrt(1.0 + M11 - M00 - M22);
        Q = FQuat((M10 + M01) / S, 0.25 * S, (M21 + M12) / S, (M20 - M02) / S);
    }
    else
    {
        const double S = 2.0 * std::sqrt(1.0 + M22 - M00 - M11);
        Q = FQuat((M20 + M02) / S, (M21 + M12) / S, 0.25 * S, (M01 - M10) / S);
    }
    // Absorbs the length error left by rounding or by rows that aren't quite perpendicular.
    Q.Normalize();
    return Q;
}

FRotator FMatrix::Rotator() const
{
    return ToQuat().Rotator();
}

bool FMatrix::ContainsNaN() const
{
    // Infinities count too, not just NaN.
    for (int32 R = 0; R < 4; ++R)
        for (int32 C = 0; C < 4; ++C)
            if (!std::isfinite(M[R][C]))
                return true;
    return false;
}

FMatrix FMatrix::MakeTranslation(const FVector& Translation)
{
    FMatrix Result = Identity;
    Result.SetOrigin(Translation);
    return Result;
}

FMatrix FMatrix::MakeScale(const FVector& Scale)
{
    FMatrix Result = Identity;
    Result.M[0][0] = Scale.X;
    Result.M[1][1] = Scale.Y;
    Result.M[2][2] = Scale.Z;
    return Result;
}

FMatrix FMatrix::MakeLookAt(const FVector& Eye, const FVector& LookAt, const FVector& Up)
{
    const FVector ZAxis = (LookAt - Eye).GetSafeNormal();
    // Up must not be parallel to the view direction, or this cross product has no direction.
    // Looking along +X with Up = +Z gives XAxis = +Y.
    const FVector XAxis = (Up ^ ZAxis).GetSafeNormal();
    const FVector YAxis = ZAxis ^ XAxis;
    FMatrix Result;
    // The axes go into columns, so multiplying a row vector takes its dot product with each axis.
    for (int32 R = 0; R < 3; ++R)
    {
        Result.M[R][0] = XAxis[R];
        Result.M[R][1] = YAxis[R];
        Result.M[R][2] = ZAxis[R];
    }
    // Minus the eye position measured along the view axes, so Eye itself maps to the origin.
    Result.M[3][0] = -(Eye | XAxis);
    Result.M[3][1] = -(Eye | YAxis);
    Result.M[3][2] = -(Eye | ZAxis);
    Result.M[3][3] = 1.0;
    return Result;
}

FMatrix FMatrix::MakeView(const FVector& Location, const FRotator& Rotation)
{
    const FQuat Q(Rotation);
    const FVector Forward = Q.GetForwardVector(), Right = Q.GetRightVector(), Up = Q.GetUpVector();
    FMatrix Result;
    for (int32 R = 0; R < 3; ++R)
    {
        // Reorders the axes: the camera's Y, Z and X become view x, y and z.
        Result.M[R][0] = Right[R];
        Result.M[R][1] = Up[R];
        Result.M[R][2] = Forward[R];
    }
    Result.M[3][0] = -(Location | Right);
    Result.M[3][1] = -(Location | Up);
    Result.M[3][2] = -(Location | Forward);
    Result.M[3][3] = 1.0;
    return Result;
}

FMatrix FMatrix::MakePerspective(double FovXDegrees, double Width, double Height, double Near, double Far)
{
    // The negated comparisons also reject NaN, which fails every ordered comparison.
    if (!(FovXDegrees > 0.0 && FovXDegrees < 180.0) || !(Width > 0.0) || !(Height > 0.0) || !(Near > 0.0) || !(Far > Near))
    {
        UE_LOG(LogMath, Warning, "FMatrix::MakePerspective: bad arguments (fov %f, %f x %f, near %f, far %f)", FovXDegrees,
               Width, Height, Near, Far);
        return Identity;
    }
    const double XScale = 1.0 / std::tan(FMath::DegreesToRadians(FovXDegrees) * 0.5);
    FMatrix Result;
    Result.M[0][0] = XScale;
    // The vertical scale follows from the aspect ratio: 90 degrees at 1920 x 1080 gives 1 across
    // and 1.778 up.
    Result.M[1][1] = XScale * Width / Height;
    Result.M[2][2] = (Far + Near) / (Far - Near);
    // Copies view z into w for the perspective divide; M[3][3] must stay 0. With Near 10 and Far
    // 1000, z = 10 gives -10 / 10 = -1 and z = 1000 gives 1000 / 1000 = 1.
    Result.M[2][3] = 1.0;
    Result.M[3][2] = -2.0 * Far * Near / (Far - Near);
    return Result;
}

FMatrix FMatrix::MakeOrtho(double OrthoWidth, double OrthoHeight, double Near, double Far)
{
    // Unlike the perspective case, Near may be zero or negative, as nothing is divided by depth.
    if (!(OrthoWidth > 0.0) || !(OrthoHeight > 0.0) || !(Far > Near))
    {
        UE_LOG(LogMath, Warning, "FMatrix::MakeOrtho: bad arguments (%f x %f, near %f, far %f)", OrthoWidth, OrthoHeight, Near, Far);
        return Identity;
    }
    FMatrix Result;
    Result.M[0][0] = 2.0 / OrthoWidth;
    Result.M[1][1] = 2.0 / OrthoHeight;
    Result.M[2][2] = 2.0 / (Far - Near);
    // Near 0 and Far 100 give scale 0.02 and offset -1, so z = 100 lands on 1.
    Result.M[3][2] = -(Far + Near) / (Far - Near);
    Result.M[3][3] = 1.0;
    return Result;
}

FString FMatrix::ToString() const
{
    FString Out;
    // %g prints six significant digits, so the text can't restore the exact values.
    for (int32 R = 0; R < 4; ++R)
        Out += Printf("[%g %g %g %g] ", M[R][0], M[R][1], M[R][2], M[R][3]);
    return Out;
}
