/*
 * Computes the fade's shapes as plain numbers and draws nothing. A caller passes a coverage
 * function, such as one wrapping Coverage, to FilledRuns, which tests it against Threshold cell by
 * cell and joins neighbours into runs.
 */
#include "UIKit/MorvekFadeDither.h"

#include "Core/Math/MathUtility.h"

#include <cmath>

namespace
{
float Ease(float X)
{
    return (3.f - 2.f * X) * X * X;
}
}

float FMorvekFadeDither::PlainAlpha(float FadeAlpha)
{
    return Ease(FMath::Clamp(FadeAlpha, 0.f, 1.f));
}

float FMorvekFadeDither::Threshold(int32 X, int32 Y)
{
    static constexpr int32 Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The second modulo keeps negatives in range: for Y = -1, -1 % 4 is -1, plus 4 gives row 3.
    const int32 Row = ((Y % 4) + 4) % 4;
    const int32 Column = ((X % 4) + 4) % 4;
    return (float(Bayer[Row][Column]) + 0.5f) / 16.f;
}

float FMorvekFadeDither::Coverage(int32 X, int32 Y, int32 Columns, int32 Rows, float FadeAlpha)
{
    const float S = Ease(FMath::Clamp(1.f - FadeAlpha, 0.f, 1.f));
    const float HalfW = FMath::Max(float(Columns) * 0.5f, 0.5f);
    const float HalfH = FMath::Max(float(Rows) * 0.5f, 0.5f);
    const float Dx = (float(X) - HalfW) / HalfW;
    const float Dy = (float(Y) - HalfH) / HalfH;
    const float Rho = std::sqrt(Dx * Dx + Dy * Dy);
    // At alpha 1, S is 0 and the result is at least 1, above the top threshold 15.5/16. At alpha 0
    // a corner has Rho 1.414 and gets about 0.0005, below the lowest, 0.5/16.
    return 2.3573785f * Rho - (4.333333f * S - 1.f);
}

std::vector<FMorvekFadeDither::FRun> FMorvekFadeDither::FilledRuns(int32 Columns, int32 Rows,
                                                                   const std::function<float(int32, int32)>& CoverageOf)
{
    std::vector<FRun> Runs;
    for (int32 Y = 0; Y < Rows; ++Y)
    {
        int32 Start = -1;
        // One step past the last column closes a run that touches the edge; CoverageOf is not
        // called there.
        for (int32 X = 0; X <= Columns; ++X)
        {
            const bool bFilled = X < Columns && Threshold(X, Y) < CoverageOf(X, Y);
            if (bFilled && Start < 0)
                Start = X;
            else if (!bFilled && Start >= 0)
            {
                Runs.push_back({Start, Y, X - Start});
                Start = -1;
            }
        }
    }
    return Runs;
}
