/*
 * Gives each test its own engine run: SetUp prepares the folder and default game mode, Open boots
 * the engine and finds the flow, and Step or StepUntil moves time on. Open must come before any
 * stepping, because Step uses Engine unchecked; the accessors answer null or NAME_None until then.
 * The saved folder, default game mode, command line and clock are process-wide, so TearDown resets
 * them for the next test.
 */
#pragma once
// The real engine headless under the game's own game mode, opened on one scene's URL in fixed
// step, for the scenes' end-to-end tests: a fresh Saved folder, no sound, and the flow's current
// scene to watch.

#include "Flow/MorvekFlowSubsystem.h"
#include "Game/MorvekGameMode.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/Paths.h"
#include "Framework/GameEngine.h"
#include "Framework/GameInstance.h"
#include "Framework/GameMapsSettings.h"
#include "Framework/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

class FMorvekSceneRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id together keep test processes running side by side out of
        // each other's folders.
        Saved = std::filesystem::temp_directory_path() /
                (FString("MorvekSceneRun_") + Info->test_suite_name() + "_" + Info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Saved);
        std::filesystem::create_directories(Saved);
        FPaths::SetSavedDir(Saved.string());
        SavedGameMode = FGameMapsSettings::Get().GlobalDefaultGameMode;
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
    }

    void TearDown() override
    {
        // Engine is still null when a test never called Open.
        if (Engine)
        {
            Engine->Shutdown();
            Engine->MarkAsGarbage();
            CollectGarbage();
        }
        FGameMapsSettings::Get().GlobalDefaultGameMode = SavedGameMode;
        FCommandLine::Set("");
        FPaths::SetSavedDir("");
        FApp::ResetClock();
        // With an error code, a folder that can't be deleted doesn't throw out of TearDown.
        std::error_code Ignored;
        std::filesystem::remove_all(Saved, Ignored);
    }

    // Opens URL ("?Scene=Void") at FixedFPS frames a second.
    void Open(const FString& URL, double FixedFPS = 60.0)
    {
        // Set before Parse below, which reads the options back from this command line.
        FCommandLine::Set(URL + " -NullRender -NoSound");
        FApp::ResetClock();
        Engine = NewObject<UGameEngine>();
        FEngineStartupOptions Options = FEngineStartupOptions::Parse(FCommandLine::Get());
        Options.bNullRender = true;
        Options.bNoSound = true;
        Options.FixedFPS = FixedFPS;
        // A failed assertion only returns from Open; the test body carries on unless it checks for
        // fatal failures.
        ASSERT_TRUE(Engine->Init(Options));
        Flow = UMorvekFlowSubsystem::Get(Engine->GetGameInstance());
        ASSERT_NE(Flow, nullptr);
    }

    void Step(int32 Frames = 1)
    {
        for (int32 I = 0; I < Frames; ++I)
            Engine->Tick();
    }

    // Frames stepped until Done holds (checked after each frame); -1 after Limit frames.
    int32 StepUntil(const std::function<bool()>& Done, int32 Limit)
    {
        // Counts from 1, so a condition that already holds still costs one frame and returns 1; at
        // 60 frames a second, a Limit of 120 gives up after two seconds of game time.
        for (int32 I = 1; I <= Limit; ++I)
        {
            Step();
            if (Done())
                return I;
        }
        return -1;
    }

    [[nodiscard]] UWorld* World() const { return Engine ? Engine->GetWorld() : nullptr; }
    [[nodiscard]] AMorvekPlayerCharacter* Player() const { return World() ? AMorvekPlayerCharacter::Get(World()) : nullptr; }
    [[nodiscard]] FName CurrentScene() const { return Flow ? Flow->Transition.CurrentScene : NAME_None; }
    template <class T>
    [[nodiscard]] T* Scene() const
    {
        // Null also when the mode is of another class or its active scene is not a T.
        AMorvekGameMode* Mode = World() ? Cast<AMorvekGameMode>(World()->GetAuthGameMode()) : nullptr;
        return Mode ? Cast<T>(Mode->ActiveScene.Get()) : nullptr;
    }

    std::filesystem::path Saved;
    UClass* SavedGameMode = nullptr;
    UGameEngine* Engine = nullptr;
    UMorvekFlowSubsystem* Flow = nullptr;
};
