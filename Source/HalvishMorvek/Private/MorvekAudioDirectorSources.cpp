/*
 * Supplies the audio director with the scene name and the dinner table actor through a table of
 * replaceable functions. MakeDefault fills the table with world lookups; Get builds one shared
 * table on its first call and returns it by mutable reference.
 */
#include "MorvekAudioDirectorSources.h"

#include "MorvekGameMode.h"
#include "MorvekSceneBuilder.h"

#include "Framework/Actor.h"
#include "Framework/GameplayStatics.h"
#include "Framework/World.h"

FMorvekAudioDirectorSources& FMorvekAudioDirectorSources::Get()
{
    static FMorvekAudioDirectorSources Sources = MakeDefault();
    return Sources;
}

FMorvekAudioDirectorSources FMorvekAudioDirectorSources::MakeDefault()
{
    FMorvekAudioDirectorSources Sources;
    Sources.SceneName = [](UWorld& World, FString& OutSceneName)
    {
        const AMorvekGameMode* GameMode = World.GetAuthGameMode<AMorvekGameMode>();
        // OutSceneName stays untouched on this path; a game mode without an active scene still
        // succeeds, as "Graybox".
        if (!GameMode)
            return false;
        OutSceneName = GameMode->ActiveScene ? GameMode->ActiveScene->GetSceneName().ToString() : FString("Graybox");
        return true;
    };
    Sources.DinnerTable = [](UWorld& World) -> AActor*
    {
        std::vector<AActor*> Tables;
        UGameplayStatics::GetAllActorsWithTag(&World, FName("Void.DinnerTable"), Tables);
        return Tables.empty() ? nullptr : Tables.front();
    };
    return Sources;
}
