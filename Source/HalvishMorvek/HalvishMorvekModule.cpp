// The game's settings for the engine: which game mode every world of the one map uses.

#include "Flow/MorvekGameMode.h"

#include "Framework/GameMapsSettings.h"

namespace
{
struct FHalvishMorvekModule
{
    FHalvishMorvekModule()
    {
        FGameMapsSettings& Settings = FGameMapsSettings::Get();
        Settings.GameDefaultMap = "/Game/MorvekDemo/Maps/M_Graybox";
        Settings.GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
    }
};
const FHalvishMorvekModule Module;
}
