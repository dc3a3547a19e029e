/*
 * Steps scalars, vectors and rotators toward a target, limits and turns angles in degrees, and
 * draws random directions. The interpolators keep no state: a caller passes each result back as
 * the next Current. The InterpTo forms cover a share of the remaining gap, so they slow down on
 * approach, while the ConstantTo forms cap the step. Rotator versions work on the normalized
 * difference, which takes the short way round.
 */
#include "Core/Math/MathUtility.h"

#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"

FRotator FMath::Lerp(const FRotator& A, const FRotator& B, double Alpha)
{
    // Yaw 350 to 10 differs by -340, normalized to 20, so Alpha 0.5 gives 360; the sum is not
    // wrapped again.
    return A + (B - A).GetNormalized() * Alpha;
}

double FMath::FInterpTo(double Current, double Target, double DeltaTime, double InterpSpeed)
{
    if (InterpSpeed <= 0.0)
        return Target;
    const double Dist = Target - Current;
    // Snaps within 1e-4 of Target, since a proportional step alone would keep leaving a remainder.
    if (Dist * Dist < UE_SMALL_NUMBER)
        return Target;
    return Current + Dist * Clamp(DeltaTime * InterpSpeed, 0.0, 1.0);
}

double FMath::FInterpConstantTo(double Current, double Target, double DeltaTime, double InterpSpeed)
{
    if (InterpSpeed <= 0.0)
        return Target;
    const double Dist = Target - Current;
    if (Dist * Dist < UE_SMALL_NUMBER)
        return Target;
    const double Step = InterpSpeed * DeltaTime;
    return Current + Clamp(Dist, -Step, Step);
}

FVector FMath::VInterpTo(const FVector& Current, const FVector& Target, double DeltaTime, double InterpSpeed)
{
    if (InterpSpeed <= 0.0)
        return Target;
    const FVector Dist = Target - Current;
    // Compares a squared length, so the snap distance is 0.01.
    if (Dist.SizeSquared() < UE_KINDA_SMALL_NUMBER)
        return Target;
    return Current + Dist * Clamp(DeltaTime * InterpSpeed, 0.0, 1.0);
}

FVector FMath::VInterpConstantTo(const FVector& Current, const FVector& Target, double DeltaTime, double InterpSpeed)
{
    const FVector Delta = Target - Current;
    const double DeltaSize = Delta.Size();
    const double MaxStep = InterpSpeed * DeltaTime;
    // Scaling the whole vector keeps the path straight. Unlike the scalar version, a zero speed
    // stays at Current.
    if (DeltaSize > MaxStep)
        return MaxStep > 0.0 ? Current + Delta * (MaxStep / DeltaSize) : Current;
    return Target;
}

FRotator FMath::RInterpTo(const FRotator& Current, const FRotator& Target, double DeltaTime, double InterpSpeed)
{
    // Tested before the speed, so a zero-length frame never jumps to Target.
    if (DeltaTime == 0.0 || Current == Target)
        return Current;
    if (InterpSpeed <= 0.0)
        return Target;
    const FRotator Delta = (Target - Current).GetNormalized();
    if (Delta.IsNearlyZero())
        return Target;
    return (Current + Delta * Clamp(InterpSpeed * DeltaTime, 0.0, 1.0)).GetNormalized();
}

FRotator FMath::RInterpConstantTo(const FRotator& Current, const FRotator& Target, double DeltaTime, double InterpSpeed)
{
    if (DeltaTime == 0.0 || Current == Target)
        return Current;
    if (InterpSpeed <= 0.0)
        return Target;
    const double Step = InterpSpeed * DeltaTime;
    const FRotator Delta = (Target - Current).GetNormalized();
    // Each axis is capped separately: with Step 10, a pitch gap of 10 closes in one call while a
    // yaw gap of 90 takes nine.
    const FRotator Result(Current.Pitch + Clamp(Delta.Pitch, -Step, Step), Current.Yaw + Clamp(Delta.Yaw, -Step, Step),
                          Current.Roll + Clamp(Delta.Roll, -Step, Step));
    return Result.GetNormalized();
}

double FMath::ClampAngle(double AngleDegrees, double MinDegrees, double MaxDegrees)
{
    // Half the arc's width, measured upward from Min so arcs may cross 0: 350 to 10 gives MaxDelta
    // 10 and centre 0, and an angle of 30 is limited to 10.
    const double MaxDelta = FRotator::ClampAxis(MaxDegrees - MinDegrees) * 0.5;
    const double RangeCenter = FRotator::ClampAxis(MinDegrees + MaxDelta);
    const double DeltaFromCenter = FRotator::NormalizeAxis(AngleDegrees - RangeCenter);
    if (DeltaFromCenter > MaxDelta)
        return FRotator::NormalizeAxis(RangeCenter + MaxDelta);
    if (DeltaFromCenter < -MaxDelta)
        return FRotator::NormalizeAxis(RangeCenter - MaxDelta);
    return FRotator::NormalizeAxis(AngleDegrees);
}

double FMath::FixedTurn(double Current, double Desired, double DeltaRate)
{
    if (DeltaRate == 0.0)
        return FRotator::ClampAxis(Current);
    if (DeltaRate >= 360.0)
        return FRotator::ClampAxis(Desired);
    Current = FRotator::ClampAxis(Current);
    Desired = FRotator::ClampAxis(Desired);
    // The sign of DeltaRate is dropped; the shorter way alone picks the direction.
    const double Rate = std::fabs(DeltaRate);
    double Result = Current;
    if (Current > Desired)
    {
        // A direct gap of 180 or more goes through the 0/360 seam instead: 350 to 10 at rate 15
        // reaches 365, wrapped to 5 on return.
        if (Current - Desired < 180.0)
            Result -= Min(Current - Desired, Rate);
        else
            Result += Min(Desired + 360.0 - Current, Rate);
    }
    else
    {
        if (Desired - Current < 180.0)
            Result += Min(Desired - Current, Rate);
        else
            Result -= Min(Current + 360.0 - Desired, Rate);
    }
    return FRotator::ClampAxis(Result);
}

FVector FMath::VRand()
{
    FVector Result;
    double LengthSquared = 0.0;
    do
    {
        Result.X = FRand() * 2.0 - 1.0;
        Result.Y = FRand() * 2.0 - 1.0;
        Result.Z = FRand() * 2.0 - 1.0;
        LengthSquared = Result.SizeSquared();
    } while (LengthSquared > 1.0 || LengthSquared < UE_KINDA_SMALL_NUMBER);
    return Result * (1.0 / std::sqrt(LengthSquared));
}
