#pragma once
// One row of the visual slot table (Content/Data/visual_slots.json): which packaged asset fills a
// named place in the game's look, and where it sits. Property names are the file's keys.

#include "CoreMinimal.h"

#include <vector>

struct FMorvekVisualSlot
{
    MORVEK_STRUCT(FMorvekVisualSlot)

    FString Slot;                     // dotted name ("Void.Chair"), compared ignoring case
    FString Asset;                    // object path: a static mesh, a skeletal mesh or an animation
    float Scale = 1.0f;               // uniform scale of the mesh or figure
    FVector Offset = FVector::ZeroVector;   // relative location (cm)
    FRotator Rotation = FRotator(0.0, 0.0, 0.0);   // relative rotation (degrees)
    FString Bone;                     // bone or socket, for slots that attach to a skeleton
    float Start = 0.0f;               // animation slots: used range start (s)
    float Time = 0.0f;                // ... key moment (s)
    float End = 0.0f;                 // ... used range end (s)
    std::vector<float> StrikeTimes;   // ... further key moments (s)
};
