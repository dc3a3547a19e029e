#pragma once
// One clip of a figure, read from one visual slot: an animation and the part of it the figure
// uses, with its key moments. Only Anim is reflected.

#include "CoreMinimal.h"

#include <vector>

class UAnimSequence;

struct FMorvekClip
{
    MORVEK_STRUCT(FMorvekClip)

    TObjectPtr<UAnimSequence> Anim;   // none when the slot is missing or not an animation
    float Start = 0.0f;               // s, first second used
    float Time = 0.0f;                // s, the key moment (hold or strike), within Start..End
    float End = 0.0f;                 // s, last second used
    std::vector<float> StrikeTimes;   // s, ascending within Start..End; at least Time once loaded
};
