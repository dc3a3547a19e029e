#pragma once
// FRotationMatrix: the pure rotation of an FRotator or FQuat as an FMatrix, and the
// "rotation from axes" builders. The MakeFrom* builders keep the first named axis exactly
// (normalized), keep the second as close as possible, and complete a right-angled frame with
// X ^ Y == Z. When the axes are (nearly) parallel, or only one is given, the second axis is world
// +Z (world +X when the first axis itself is vertical); MakeFromZ takes world +X (+Z when Z lies
// along X). Read the result with Rotator() or ToQuat().

#include "Core/Math/Matrix.h"

struct FRotationMatrix : FMatrix
{
    explicit FRotationMatrix(const FRotator& Rot);

    [[nodiscard]] static FMatrix Make(const FRotator& Rot) { return FRotationMatrix(Rot); }
    [[nodiscard]] static FMatrix Make(const FQuat& Rot);

    // Only X given: Y is horizontal (Z up where possible), so roll is 0.
    [[nodiscard]] static FMatrix MakeFromX(const FVector& XAxis);
    [[nodiscard]] static FMatrix MakeFromY(const FVector& YAxis);
    [[nodiscard]] static FMatrix MakeFromZ(const FVector& ZAxis);
    [[nodiscard]] static FMatrix MakeFromXY(const FVector& XAxis, const FVector& YAxis);
    [[nodiscard]] static FMatrix MakeFromXZ(const FVector& XAxis, const FVector& ZAxis);
    [[nodiscard]] static FMatrix MakeFromYX(const FVector& YAxis, const FVector& XAxis);
    [[nodiscard]] static FMatrix MakeFromYZ(const FVector& YAxis, const FVector& ZAxis);
    [[nodiscard]] static FMatrix MakeFromZX(const FVector& ZAxis, const FVector& XAxis);
    [[nodiscard]] static FMatrix MakeFromZY(const FVector& ZAxis, const FVector& YAxis);
};
