/*
 * Holds stateless helpers that bring a setting's number into range and turn it into display text.
 */
#include "Flow/MorvekFlowSettings.h"

#include "Core/Math/MathUtility.h"

int32 FMorvekFlowSettings::Wrap(int32 Value, int32 Count)
{
    if (Count <= 0)
        return 0;
    // The remainder takes the sign of Value, hence the second step: for -1 of 5, -1 % 5 is -1,
    // plus 5 is 4, and 4 % 5 stays 4.
    return ((Value % Count) + Count) % Count;
}

FString FMorvekFlowSettings::GetArtStyleName(int32 Style)
{
    static const char* const Names[] = {"Auto (scene)", "Normal", "Ink sketch", "Night blue", "Tape glitch"};
    // The upper bound must follow the table's length, or the index runs past it.
    return Names[FMath::Clamp(Style, 0, 4)];
}

FString FMorvekFlowSettings::GetLetteringName(int32 Lettering)
{
    static const char* const Names[] = {"Ours", "Web", "Web, our lettering"};
    return Names[FMath::Clamp(Lettering, 0, 2)];
}

FString FMorvekFlowSettings::GetMovementProfileName(int32 Profile)
{
    switch (Profile)
    {
    case 0: return "Classic 2D";
    case 1: return "3D";
    default: return "Balanced";
    }
}

FString FMorvekFlowSettings::GetVoiceOptionName(int32 Option)
{
    return Option == 1 ? "Base" : "Turbo";
}
