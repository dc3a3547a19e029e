#pragma once
// Which map, game mode and game instance the engine uses. The game sets these once at start-up
// (before the engine initializes); unset classes fall back to the engine's bases.

#include "Core/CoreTypes.h"

class UClass;

struct FGameMapsSettings
{
    // Opened when the command line names no map.
    FString GameDefaultMap = "/Game/MorvekDemo/Maps/M_Graybox";
    // Spawned by every game world on map load; null: no game mode.
    UClass* GlobalDefaultGameMode = nullptr;
    // Null: UGameInstance.
    UClass* GameInstanceClass = nullptr;

    [[nodiscard]] static FGameMapsSettings& Get();
};
