#pragma once
// The shapes of the scene-change fade: the plain form (one box whose alpha eases with the fade)
// and the dithered form after a death retry, in which the clear area opens from the centre as a
// 4 x 4 ordered dither over cells of 2 x 2 art pixels.

#include "CoreMinimal.h"

#include <functional>
#include <vector>

struct FMorvekFadeDither
{
    // A horizontal run of filled cells in row Y, from column X, Length cells long.
    struct FRun
    {
        int32 X = 0;
        int32 Y = 0;
        int32 Length = 0;
        bool operator==(const FRun&) const = default;
    };

    // (3 - 2x) x^2 of the fade alpha clamped to 0..1: the plain overlay's alpha.
    [[nodiscard]] static float PlainAlpha(float FadeAlpha);

    // The ordered-dither threshold of cell (X, Y): (k + 0.5) / 16 for the Bayer index k at
    // (Y mod 4, X mod 4); negative coordinates wrap.
    [[nodiscard]] static float Threshold(int32 X, int32 Y);

    // Coverage of cell (X, Y) in a grid of Columns x Rows while the fade stands at FadeAlpha: every
    // cell is covered at alpha 1; at alpha 0 the clear area reaches the corners.
    [[nodiscard]] static float Coverage(int32 X, int32 Y, int32 Columns, int32 Rows, float FadeAlpha);

    // The cells of a grid whose coverage exceeds their threshold, as runs per row (top to bottom,
    // left to right).
    [[nodiscard]] static std::vector<FRun> FilledRuns(int32 Columns, int32 Rows, const std::function<float(int32, int32)>& CoverageOf);
};
