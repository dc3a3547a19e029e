#pragma once
// FMorvekSeaSwell: the height of the packaged sea material's surface, worked out on the CPU. The
// material raises eight travelling waves (MorvekPropWaterSea.cpp holds their shader copy; the
// arena's spray samples the same table) plus a slosh inside its body. Heights are cm above the
// grid's rest plane in the grid's own frame; times are the material's seconds.

#include "CoreMinimal.h"

#include <cmath>

struct FMorvekSeaSwell
{
    // Direction (x, y), wavelength cm and amplitude cm at "Amp" 1.
    struct FWave
    {
        double Dx, Dy, Length, Amplitude;
    };
    static constexpr FWave Waves[8] = {{0.985, 0.174, 14000, 260}, {0.927, -0.375, 9500, 170}, {0.788, 0.616, 6200, 110},
                                       {0.669, -0.743, 4100, 70},  {0.956, 0.292, 2700, 45},   {0.988, -0.156, 1700, 28},
                                       {0.485, 0.875, 1100, 18},   {0.391, -0.921, 730, 11}};

    // The highest the surface can ever stand over its rest plane: every wave cresting at once on
    // top of the slosh (712 cm at "Amp" 1, far above the 300 cm crest scale the shading uses).
    [[nodiscard]] static double Peak(float Amp, float SloshAmp)
    {
        double Sum = 0.0;
        for (const FWave& W : Waves)
            Sum += W.Amplitude;
        return std::abs(double(Amp)) * Sum + std::abs(double(SloshAmp));
    }

    // The waves' height at (X, Y) and time T, without the slosh (Peak bounds that too).
    [[nodiscard]] static double Height(double X, double Y, double T, float Amp, float Speed)
    {
        double H = 0.0;
        for (int32 I = 0; I < 8; ++I)
        {
            const FWave& W = Waves[I];
            const double K = 2.0 * 3.14159265358979323846 / W.Length;
            H += double(Amp) * W.Amplitude * std::sin(K * (W.Dx * X + W.Dy * Y) - std::sqrt(981.0 * K) * double(Speed) * T + 1.7 * I);
        }
        return H;
    }
};
