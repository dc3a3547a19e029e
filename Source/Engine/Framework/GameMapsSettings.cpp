/*
 * Holds the process's single settings object, created on the first call.
 */
#include "Framework/GameMapsSettings.h"

FGameMapsSettings& FGameMapsSettings::Get()
{
    static FGameMapsSettings Settings;
    return Settings;
}
