#pragma once
// The game benchmarks' engine: one engine for the life of a benchmark, null render, no sound,
// 100 Hz fixed step, saves in a private temporary folder.

#include "Audio/MorvekAudio.h"

#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/Paths.h"
#include "Framework/GameEngine.h"
#include "Framework/GameInstance.h"
#include "Framework/GameMapsSettings.h"
#include "Framework/World.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

// The boss arena's render benchmarks share one arena played into the same state, so both
// programs draw the very same frame; any other benchmark's engine, and main() at the end, free it.
void ReleaseArenaRenderBench();

class FBenchEngine
{
public:
    FBenchEngine(const FString& URL, UClass* GameMode)
    {
        ReleaseArenaRenderBench();   // one engine at a time
        Root = (std::filesystem::temp_directory_path() / ("MorvekGameBench_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(Root);
        FPaths::SetSavedDir(Root);
        SavedGameMode = FGameMapsSettings::Get().GlobalDefaultGameMode;
        FGameMapsSettings::Get().GlobalDefaultGameMode = GameMode;
        FCommandLine::Set(URL);
        FApp::ResetClock();
        Engine = NewObject<UGameEngine>();
        FEngineStartupOptions Options;
        Options.bNullRender = true;
        Options.bNoSound = true;
        Options.FixedFPS = 100.0;
        Options.URL = URL;
        bStarted = Engine->Init(Options);
        // Let the scene build and the pawn arrive before timing.
        for (int32 I = 0; bStarted && I < 10; ++I)
            Engine->Tick();
        WaitForAudioPreload();
    }

    // The audio streams every cue and voice file in over the first few hundred frames of a game;
    // timed frames start after that, so a figure does not depend on how many frames were run.
    void WaitForAudioPreload()
    {
        const UMorvekAudio* Audio = bStarted ? UMorvekAudio::Get(Engine->GetGameInstance()) : nullptr;
        for (int32 I = 0; Audio && I < 100000 &&
                          (Audio->PreloadNextIndex < int32(Audio->PreloadPaths.size()) || !Audio->PreloadRequests.empty());
             ++I)
            Engine->Tick();
    }

    ~FBenchEngine()
    {
        if (bStarted)
            Engine->Shutdown();
        Engine->MarkAsGarbage();
        CollectGarbage();
        FGameMapsSettings::Get().GlobalDefaultGameMode = SavedGameMode;
        FCommandLine::Set("");
        FPaths::SetSavedDir("");
        FApp::ResetClock();
        std::filesystem::remove_all(Root);
    }

    UWorld* World() const { return bStarted ? Engine->GetWorld() : nullptr; }

    // A game frame that loaded no sound for any cue ran without the game's content (it was not
    // found) and measured less work than the game does: that run is an error, not a figure.
    void RequireCueSounds(benchmark::State& State) const
    {
        const UMorvekAudio* Audio = bStarted ? UMorvekAudio::Get(Engine->GetGameInstance()) : nullptr;
        int32 Loaded = 0;
        if (Audio)
            for (const auto& [Path, Sound] : Audio->LoadedSounds)
                Loaded += Sound ? 1 : 0;
        if (Loaded == 0)
            State.SkipWithError("no cue loaded a sound: the game's content was not found");
    }

    UGameEngine* Engine = nullptr;
    bool bStarted = false;

private:
    FString Root;
    UClass* SavedGameMode = nullptr;
};
