/*
 * Folds one source of picture settings into the running result, value by value, so the order of
 * calls matters: at weight 1 a later source replaces what earlier ones set. Overridden quantities
 * are interpolated, the exposure method is switched, and post-process materials are appended to a
 * list.
 */
#include "Render/PostProcessSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
float Lerp(float A, float B, float T)
{
    return A + (B - A) * T;
}

FLinearColor Lerp(const FLinearColor& A, const FLinearColor& B, float T)
{
    return FLinearColor(Lerp(A.R, B.R, T), Lerp(A.G, B.G, T), Lerp(A.B, B.B, T), Lerp(A.A, B.A, T));
}
}

void FFinalPostProcessSettings::Blend(const FPostProcessSettings& S, float Weight)
{
    const float W = std::clamp(Weight, 0.0f, 1.0f);
    if (W <= 0.0f)
        return;
    if (S.bOverride_BloomIntensity)
        BloomIntensity = Lerp(BloomIntensity, S.BloomIntensity, W);
    if (S.bOverride_BloomThreshold)
        BloomThreshold = Lerp(BloomThreshold, S.BloomThreshold, W);
    // The bias becomes a scale before blending, so the mix is linear in brightness: from scale 1,
    // a bias of 2 at weight 0.5 gives 1 + (4 - 1) * 0.5 = 2.5.
    if (S.bOverride_AutoExposureBias)
        ExposureScale = Lerp(ExposureScale, std::exp2(S.AutoExposureBias), W);
    // A method is a choice, not a quantity: the stronger side of the blend takes it.
    if (S.bOverride_AutoExposureMethod && W >= 0.5f)
        bAutoExposure = S.AutoExposureMethod != EAutoExposureMethod::Manual;
    if (S.bOverride_AutoExposureSpeedUp)
        AutoExposureSpeedUp = Lerp(AutoExposureSpeedUp, S.AutoExposureSpeedUp, W);
    if (S.bOverride_AutoExposureSpeedDown)
        AutoExposureSpeedDown = Lerp(AutoExposureSpeedDown, S.AutoExposureSpeedDown, W);
    if (S.bOverride_ColorSaturation)
        ColorSaturation = Lerp(ColorSaturation, S.ColorSaturation, W);
    if (S.bOverride_ColorContrast)
        ColorContrast = Lerp(ColorContrast, S.ColorContrast, W);
    if (S.bOverride_ColorGain)
        ColorGain = Lerp(ColorGain, S.ColorGain, W);
    if (S.bOverride_VignetteIntensity)
        VignetteIntensity = Lerp(VignetteIntensity, S.VignetteIntensity, W);
    // No override flag guards this list, and a material two sources name is added twice.
    for (const FWeightedBlendable& B : S.WeightedBlendables)
        if (B.Material && B.Weight * W > 0.0f)
            Blendables.push_back({B.Material, B.Weight * W});
}
