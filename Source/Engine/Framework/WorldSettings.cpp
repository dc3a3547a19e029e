/*
 * Registers the settings class and its TimeDilation property, and limits changes to it.
 */
#include "Framework/WorldSettings.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(AWorldSettings, CLASS_None)
{
    MORVEK_PROPERTY(TimeDilation);
}

AWorldSettings::AWorldSettings() = default;

float AWorldSettings::SetTimeDilation(float NewTimeDilation)
{
    // A request of 0 is stored as 0.0001 and 50 as 20.
    TimeDilation = std::clamp(NewTimeDilation, MinGlobalTimeDilation, MaxGlobalTimeDilation);
    return TimeDilation;
}
