/*
 * Pins scalar helpers with tables of inputs and expected outputs: rounding, angle wrapping, range
 * mapping, smoothing and stepping toward a target. The cases concentrate on seams and limits such
 * as halves, the 180 degree wrap, empty ranges, zero speed and steps that would overshoot. The
 * last test also fixes the result type of calls with mixed argument types, mostly at compile time.
 * Each test stands alone and keeps no state.
 */
#include "Core/Math/MathTypes.h"

#include <gtest/gtest.h>

TEST(MathUtility, RoundingHalvesUp)
{
    struct FCase { double In; int32 Round, Floor, Ceil, Trunc; };
    // Rounding is floor(x + 0.5), so halves go toward positive infinity: -2.5 gives floor(-2.0) =
    // -2, where std::round would give -3.
    const FCase Cases[] = {
        {-0.5, 0, -1, 0, 0},   {0.5, 1, 0, 1, 0},     {2.5, 3, 2, 3, 2},      {-2.5, -2, -3, -2, -2},
        {-1.5, -1, -2, -1, -1}, {1.49, 1, 1, 2, 1},    {-0.51, -1, -1, 0, 0},  {0.0, 0, 0, 0, 0},
        {7.0, 7, 7, 7, 7},     {-7.2, -7, -8, -7, -7},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(FMath::RoundToInt(C.In), C.Round) << C.In;
        EXPECT_EQ(FMath::FloorToInt(C.In), C.Floor) << C.In;
        EXPECT_EQ(FMath::CeilToInt(C.In), C.Ceil) << C.In;
        EXPECT_EQ(FMath::TruncToInt(C.In), C.Trunc) << C.In;
        EXPECT_EQ(FMath::RoundToFloat(float(C.In)), float(C.Round)) << C.In;
    }
    // Frac measures from the floor, -0.25 - (-1) = 0.75, while Fractional measures from the
    // truncated value and keeps the sign.
    EXPECT_DOUBLE_EQ(FMath::Frac(-0.25), 0.75);
    EXPECT_DOUBLE_EQ(FMath::Fractional(-0.25), -0.25);
    // The remainder takes the sign of the dividend: -7 = -2 * 3 - 1.
    EXPECT_FLOAT_EQ(FMath::Fmod(-7.f, 3.f), -1.f);
    // A zero divisor gives 0, where std::fmod would give NaN.
    EXPECT_EQ(FMath::Fmod(5.0, 0.0), 0.0);
}

TEST(MathUtility, UnwindAndDeltaAngles)
{
    struct FCase { double In, Unwound; };
    // Both ends of the range are kept as they are: 540 unwinds to 180 but -540 to -180.
    const FCase Cases[] = {{180, 180}, {-180, -180}, {540, 180}, {-540, -180}, {190, -170}, {-190, 170},
                           {360, 0},   {720.5, 0.5}, {-45, -45}, {359, -1},    {181, -179}};
    for (const FCase& C : Cases)
        EXPECT_NEAR(FMath::UnwindDegrees(C.In), C.Unwound, 1e-9) << C.In;
    EXPECT_NEAR(FMath::UnwindDegrees(540.f), 180.f, 1e-4);

    struct FDelta { double A, B, Delta; };
    // The result is B - A, wrapped: -170 - 170 = -340, which is a turn of +20.
    const FDelta Deltas[] = {{170, -170, 20}, {-170, 170, -20}, {0, 90, 90}, {10, 370, 0}, {350, 10, 20}};
    for (const FDelta& D : Deltas)
        EXPECT_NEAR(FMath::FindDeltaAngleDegrees(D.A, D.B), D.Delta, 1e-9) << D.A << " -> " << D.B;

    // Unlike UnwindDegrees, NormalizeAxis folds -180 onto 180.
    EXPECT_NEAR(FRotator::NormalizeAxis(-180), 180, 1e-12);
    EXPECT_NEAR(FRotator::NormalizeAxis(270), -90, 1e-12);
    EXPECT_NEAR(FRotator::ClampAxis(-90), 270, 1e-12);
    EXPECT_NEAR(FRotator::ClampAxis(720), 0, 1e-12);
}

TEST(MathUtility, FixedTurnGoesTheShortWay)
{
    struct FCase { double Current, Desired, Rate, Result; };
    // Rate is the largest turn in one call, and results come back from 0 up to 360. To reach 180.5
    // from 0, backwards is shorter at 179.5 degrees, so a step of 10 lands on 350.
    const FCase Cases[] = {
        {0, 90, 30, 30},      {0, -90, 30, 330},   {350, 10, 5, 355},  {10, 350, 5, 5},
        {350, 10, 50, 10},    {0, 180.5, 10, 350}, {45, 90, 0, 45},    {45, 90, 360, 90},
        {-30, 30, 1000, 30},  {90, 90, 10, 90},
    };
    for (const FCase& C : Cases)
        EXPECT_NEAR(FMath::FixedTurn(C.Current, C.Desired, C.Rate), C.Result, 1e-9)
            << C.Current << " -> " << C.Desired << " by " << C.Rate;
}

TEST(MathUtility, SmoothStepEdgesAndRanges)
{
    struct FCase { double A, B, X, Out; };
    // The curve is t * t * (3 - 2t), so t = 0.25 gives 0.0625 * 2.5 = 0.15625. When both edges are
    // equal it becomes a hard step, which must not divide by the zero width.
    const FCase Cases[] = {{0.1, 0.45, 0.0, 0.0}, {0.1, 0.45, 0.1, 0.0},  {0.1, 0.45, 0.45, 1.0},
                           {0.1, 0.45, 0.9, 1.0}, {0.0, 1.0, 0.5, 0.5},   {0.0, 1.0, 0.25, 0.15625},
                           {2.0, 2.0, 1.9, 0.0},  {2.0, 2.0, 2.0, 1.0}};
    for (const FCase& C : Cases)
        EXPECT_NEAR(FMath::SmoothStep(C.A, C.B, C.X), C.Out, 1e-12) << C.A << ".." << C.B << " at " << C.X;
    EXPECT_FLOAT_EQ(FMath::SmoothStep(0.f, 1.f, 0.25f), 0.15625f);

    EXPECT_DOUBLE_EQ(FMath::GetRangePct(10.0, 20.0, 15.0), 0.5);
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(0.0, 10.0, 100.0, 200.0, 25.0), 200.0);
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(0.0, 10.0, 100.0, 200.0, -5.0), 100.0);
    // A descending input range works as well: (2.5 - 10) / (0 - 10) = 0.75.
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(10.0, 0.0, 0.0, 1.0, 2.5), 0.75);
    // Without the clamp, 20 on a range of 0 to 10 carries on to twice the output range.
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueUnclamped(0.0, 10.0, 0.0, 1.0, 20.0), 2.0);
    EXPECT_DOUBLE_EQ(FMath::Clamp(5.0, 0.0, 1.0), 1.0);
    EXPECT_EQ(FMath::Sign(-3), -1);
    EXPECT_EQ(FMath::Sign(0.0), 0.0);
    EXPECT_DOUBLE_EQ(FMath::Lerp(2.0, 4.0, 0.25), 2.5);
    EXPECT_TRUE(FMath::Lerp(FVector(0, 0, 0), FVector(10, 20, 30), 0.5).Equals(FVector(5, 10, 15)));
    EXPECT_TRUE(FMath::Lerp(FLinearColor(0, 0, 0, 0), FLinearColor(1, 1, 1, 1), 0.5f).Equals(FLinearColor(0.5f, 0.5f, 0.5f, 0.5f)));
    // Rotators lerp the short way round.
    EXPECT_TRUE(FMath::Lerp(FRotator(0, 170, 0), FRotator(0, -170, 0), 0.5).Equals(FRotator(0, 180, 0)));
}

TEST(MathUtility, InterpToTable)
{
    struct FCase { double Current, Target, Delta, Speed, Out; };
    // The step is the gap times Delta * Speed, limited to 1. In the last row that is -10 * 0.2 =
    // -2.
    const FCase Cases[] = {
        {0, 10, 0.1, 5, 5},       // half the gap
        {0, 10, 1.0, 5, 10},      // big delta clamps to the target
        {0, 10, 0.1, 0, 10},      // speed 0 jumps
        {0, 10, 0.1, -1, 10},     // negative speed jumps
        {10, 10, 0.1, 5, 10},     // already there
        {0, -10, 0.05, 4, -2},
    };
    for (const FCase& C : Cases)
        EXPECT_NEAR(FMath::FInterpTo(C.Current, C.Target, C.Delta, C.Speed), C.Out, 1e-12) << C.Current << "->" << C.Target;

    // Here the step is Speed * Delta whatever the gap, so 5 * 0.1 moves 0.5, and a step beyond the
    // target stops on it. Speed 0 still jumps.
    const FCase Constant[] = {{0, 10, 0.1, 5, 0.5}, {0, 10, 10, 5, 10}, {0, -10, 0.1, 5, -0.5}, {0, 10, 0.1, 0, 10}};
    for (const FCase& C : Constant)
        EXPECT_NEAR(FMath::FInterpConstantTo(C.Current, C.Target, C.Delta, C.Speed), C.Out, 1e-12) << C.Current << "->" << C.Target;

    EXPECT_TRUE(FMath::VInterpTo(FVector(0, 0, 0), FVector(10, 0, 0), 0.1, 5).Equals(FVector(5, 0, 0)));
    EXPECT_TRUE(FMath::VInterpTo(FVector(0, 0, 0), FVector(10, 0, 0), 3.0, 5).Equals(FVector(10, 0, 0)));
    // The speed applies along the line and not per component: the step of 1 follows the direction
    // (0, 0.6, 0.8).
    EXPECT_TRUE(FMath::VInterpConstantTo(FVector(0, 0, 0), FVector(0, 30, 40), 0.1, 10).Equals(FVector(0, 0.6, 0.8)));
    EXPECT_TRUE(FMath::VInterpConstantTo(FVector(0, 0, 0), FVector(0, 30, 40), 10, 10).Equals(FVector(0, 30, 40)));
    // No elapsed time means no movement, unlike a speed of 0.
    EXPECT_TRUE(FMath::VInterpConstantTo(FVector(0, 0, 0), FVector(0, 30, 40), 0, 10).Equals(FVector(0, 0, 0)));

    // Rotators take the short way across +-180 and come back normalized.
    EXPECT_TRUE(FMath::RInterpTo(FRotator(0, 170, 0), FRotator(0, -170, 0), 0.1, 5).Equals(FRotator(0, 180, 0), 1e-9));
    EXPECT_TRUE(FMath::RInterpTo(FRotator(0, 170, 0), FRotator(0, -170, 0), 1.0, 5).Equals(FRotator(0, -170, 0), 1e-9));
    EXPECT_TRUE(FMath::RInterpTo(FRotator(10, 0, 0), FRotator(20, 0, 0), 0.0, 5).Equals(FRotator(10, 0, 0)));
    // A step of 50 * 0.1 = 5 degrees out of the 20 degree gap reaches 175.
    EXPECT_TRUE(FMath::RInterpConstantTo(FRotator(0, 170, 0), FRotator(0, -170, 0), 0.1, 50).Equals(FRotator(0, 175, 0), 1e-9));
    EXPECT_TRUE(FMath::RInterpConstantTo(FRotator(0, 170, 0), FRotator(0, -170, 0), 1.0, 50).Equals(FRotator(0, -170, 0), 1e-9));
}

TEST(MathUtility, ClampAngleKeepsInsideArc)
{
    struct FCase { double Angle, Min, Max, Out; };
    // An angle outside the arc goes to the nearer end: 200 is the same as -160, which is 115 from
    // -45 but 155 from 45. An arc from 160 to -160 runs through 180. Angle 0 is equally far from
    // both of its ends, and the tie goes to Max.
    const FCase Cases[] = {{0, -45, 45, 0}, {90, -45, 45, 45}, {-90, -45, 45, -45}, {200, -45, 45, -45}, {170, 160, -160, 170}, {0, 160, -160, -160}};
    for (const FCase& C : Cases)
        EXPECT_NEAR(FMath::ClampAngle(C.Angle, C.Min, C.Max), C.Out, 1e-9) << C.Angle;
}

TEST(MathUtility, MixedPrecisionArgumentsPickTheWiderType)
{
    const float F = 0.75f;
    static_assert(std::is_same_v<decltype(FMath::Clamp(F, 0.0, 1.0)), double>);
    static_assert(std::is_same_v<decltype(FMath::Clamp(F, 0.f, 1.f)), float>);
    // An integer argument does not widen a float to double.
    static_assert(std::is_same_v<decltype(FMath::Max(F, 2)), float>);
    static_assert(std::is_same_v<decltype(FMath::SmoothStep(0.1f, 0.45f, F)), float>);
    static_assert(std::is_same_v<decltype(FMath::SmoothStep(0.1f, 0.45, F)), double>);
    static_assert(std::is_same_v<decltype(FMath::Lerp(0.f, 1.0, F)), double>);
    // Two integers give a float here, so the random result can be fractional.
    static_assert(std::is_same_v<decltype(FMath::FRandRange(-1, 1)), float>);
    EXPECT_DOUBLE_EQ(FMath::Clamp(F, 0.0, 0.5), 0.5);
    // An integer result type would cut 2.5 down to 2.
    EXPECT_EQ(FMath::Min(3, 2.5), 2.5);
    EXPECT_EQ(FMath::Max(2.5, 3), 3.0);
    EXPECT_EQ(FMath::Clamp(7, 0, 5), 5);
    EXPECT_FLOAT_EQ(FMath::Fmod(7.5f, 2.0), 1.5f);
    // The tolerance of 1e-12 is finer than float precision, so this passes in double arithmetic
    // alone.
    EXPECT_NEAR(FMath::Atan2(1.f, 1.0), UE_PI / 4, 1e-12);
    // The 2D vectors hold the start of a range in X and its end in Y.
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(FVector2D(0, 10), FVector2D(100, 200), 5.0), 150.0);
    EXPECT_DOUBLE_EQ(FMath::GetRangePct(FVector2D(10, 20), 12.5), 0.25);
}
