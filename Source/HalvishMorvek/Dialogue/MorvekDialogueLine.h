#pragma once
// One shown dialogue line: the argument of the dialogue's line event and the active line.

#include "CoreMinimal.h"

#include <vector>

struct FMorvekDialogueLine
{
    MORVEK_STRUCT(FMorvekDialogueLine)

    FName Key;                          // the line id; None for a free line
    FString Speaker;
    FString Text;                       // the chosen option
    float Seconds = 2.6f;               // how long the line stays active
    int32 Take = 0;                     // index of the chosen option (the voice take)
    double StartSeconds = 0.0;          // the world's real time when shown; 0 without a world
    std::vector<FVector2D> Reveal;      // typing schedule: (seconds from the start, letters shown)
    float Cue = 0.f;                    // the option's cue number (a time into the line)
};
