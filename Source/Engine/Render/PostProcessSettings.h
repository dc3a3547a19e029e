#pragma once
// FPostProcessSettings: the look of the final picture. Each value applies only with its
// bOverride_ flag set; unset values keep the defaults (or what a lower-priority source set).
// Sources blend in order: unbound volumes by ascending priority, then the view's own settings;
// each source moves every value it overrides toward its own by its blend weight.

#include "Core/CoreTypes.h"
#include "Core/Math/LinearColor.h"

#include <memory>
#include <vector>

class FMaterialInstance;

struct FWeightedBlendable
{
    std::shared_ptr<FMaterialInstance> Material;   // a post-process material
    float Weight = 1.0f;                           // 0 switches it off; above 0 its pass runs
};

// The values of the auto-exposure method, in the order the game's data numbers them.
enum class EAutoExposureMethod : uint8 { Histogram = 0, Basic = 1, Manual = 2 };

struct FPostProcessSettings
{
    bool bOverride_BloomIntensity = false;
    float BloomIntensity = 0.675f;
    bool bOverride_BloomThreshold = false;
    float BloomThreshold = -1.0f;   // below 0: everything blooms a little, scaled by brightness

    bool bOverride_AutoExposureBias = false;
    float AutoExposureBias = 0.0f;   // exposure compensation in stops (EV)
    // Eye adaptation: with the method overridden to Histogram or Basic the picture's exposure
    // follows the scene's measured mean luminance (measured and adapted on the GPU, never read
    // back); Manual, or no source overriding it, leaves the exposure at the bias alone.
    bool bOverride_AutoExposureMethod = false;
    EAutoExposureMethod AutoExposureMethod = EAutoExposureMethod::Histogram;
    bool bOverride_AutoExposureSpeedUp = false;
    float AutoExposureSpeedUp = 3.0f;     // 1/s, toward a brighter scene (the exposure falls)
    bool bOverride_AutoExposureSpeedDown = false;
    float AutoExposureSpeedDown = 1.0f;   // 1/s, toward a darker scene (the exposure rises)

    bool bOverride_ColorSaturation = false;
    FLinearColor ColorSaturation = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);   // rgb per channel, a overall
    bool bOverride_ColorContrast = false;
    FLinearColor ColorContrast = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    bool bOverride_ColorGain = false;
    FLinearColor ColorGain = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

    bool bOverride_VignetteIntensity = false;
    float VignetteIntensity = 0.4f;   // 0..1

    // Post-process materials; passes run in list order after the volumes' lists.
    std::vector<FWeightedBlendable> WeightedBlendables;
};

// The blended result the renderer applies, every value resolved.
struct FFinalPostProcessSettings
{
    float BloomIntensity = 0.675f;
    float BloomThreshold = -1.0f;
    float ExposureScale = 1.0f;   // 2^AutoExposureBias
    // Eye adaptation: the adapted log2 luminance A moves toward the frame's measured log2 mean
    // luminance T by the share 1 - exp(-Speed x dt) each frame (SpeedUp while T > A, else
    // SpeedDown), and the picture is scaled by 0.18 / 2^A (held within 1/16..16) on top of
    // ExposureScale. Off by default; turned on, it starts from the unadapted picture (A with a
    // scale of 1), so the picture settles from the look it had.
    bool bAutoExposure = false;
    float AutoExposureSpeedUp = 3.0f;
    float AutoExposureSpeedDown = 1.0f;
    FLinearColor ColorSaturation = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    FLinearColor ColorContrast = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    FLinearColor ColorGain = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float VignetteIntensity = 0.4f;
    std::vector<FWeightedBlendable> Blendables;   // weight above 0 only, in pass order

    // Blends Source over this with weight 0..1 (1 replaces every overridden value).
    void Blend(const FPostProcessSettings& Source, float Weight);
};
