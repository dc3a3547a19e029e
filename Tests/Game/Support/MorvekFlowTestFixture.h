#pragma once
// A real engine run for the flow's tests: a fresh Saved folder, the null renderer, fixed steps
// of 1/100 s (so every clock the flow reads advances exactly 0.01 s a frame), a plain game
// mode so worlds carry their travel options, and a silent audio device of its own that the
// frame loop updates as the game's platform does (so sounds end, and none outlives the run).

#include "Flow/MorvekFlowProfileSave.h"
#include "Flow/MorvekFlowSlotSave.h"
#include "Flow/MorvekFlowSubsystem.h"

#include "Audio/AudioBackend.h"
#include "Audio/AudioDevice.h"
#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/Paths.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/EngineHooks.h"
#include "Framework/GameEngine.h"
#include "Framework/GameInstance.h"
#include "Framework/GameMapsSettings.h"
#include "Framework/GameModeBase.h"
#include "Framework/GameplayStatics.h"
#include "Framework/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>

class FMorvekFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Root = (std::filesystem::temp_directory_path() /
                (FString("MorvekFlowTest_") + Info->test_suite_name() + "_" + Info->name() + "_" + std::to_string(::getpid())))
                   .string();
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root);
        FPaths::SetSavedDir(Root);
        SavedGameMode = FGameMapsSettings::Get().GlobalDefaultGameMode;
        FGameMapsSettings::Get().GlobalDefaultGameMode = AGameModeBase::StaticClass();
    }

    void TearDown() override
    {
        Stop();
        FGameMapsSettings::Get().GlobalDefaultGameMode = SavedGameMode;
        FCommandLine::Set("");
        FPaths::SetSavedDir("");
        FApp::ResetClock();
        std::filesystem::remove_all(Root);
    }

    // Starts the engine on URL with the given switches, FixedFPS frames a second; Flow is its
    // flow subsystem.
    void Start(const FString& URL = "?Scene=Title", const FString& Switches = "", double FixedFPS = 100.0)
    {
        Stop();
        FCommandLine::Set(URL + " " + Switches);
        FApp::ResetClock();
        Engine = NewObject<UGameEngine>();
        FEngineStartupOptions Options;
        Options.bNullRender = true;
        Options.bNoSound = true;
        Options.FixedFPS = FixedFPS;
        Options.URL = URL;
        SilentAudio = std::make_unique<FAudioDevice>(CreateNullAudioBackend());
        FEngineDevices::SetAudioDevice(SilentAudio.get());
        AudioHook = FEngineHooks::Get().UpdateAudio.AddLambda([Device = SilentAudio.get()](UWorld*, float) { Device->Update(FApp::GetDeltaTime()); });
        ASSERT_TRUE(Engine->Init(Options));
        Flow = UMorvekFlowSubsystem::Get(Engine->GetGameInstance());
        ASSERT_NE(Flow, nullptr);
    }

    void Stop()
    {
        if (!Engine)
            return;
        Engine->Shutdown();
        Engine->MarkAsGarbage();
        CollectGarbage();
        Engine = nullptr;
        Flow = nullptr;
        FEngineHooks::Get().UpdateAudio.Remove(AudioHook);
        FEngineDevices::SetAudioDevice(nullptr);
        SilentAudio.reset();
    }

    void Step(int32 Frames = 1)
    {
        for (int32 I = 0; I < Frames; ++I)
            Engine->Tick();
    }

    // Frames stepped until Done holds (checked after each frame); -1 after Limit frames.
    int32 StepUntil(const std::function<bool()>& Done, int32 Limit = 3000)
    {
        for (int32 I = 1; I <= Limit; ++I)
        {
            Step();
            if (Done())
                return I;
        }
        return -1;
    }

    // Runs a travel to its end: the new world has begun and the fade is clear again.
    void SettleTravel()
    {
        ASSERT_GT(StepUntil([&] { return !Flow->IsTransitioning() && Flow->Transition.FadeAlpha <= 0.001f; }), 0);
    }

    [[nodiscard]] UWorld* World() const { return Engine->GetWorld(); }
    [[nodiscard]] FString WorldOptions() const
    {
        AGameModeBase* GameMode = World() ? World()->GetAuthGameMode() : nullptr;
        return GameMode ? GameMode->OptionsString : FString();
    }

    template <class T>
    T* LoadSave(const FString& Slot) const
    {
        return Cast<T>(UGameplayStatics::LoadGameFromSlot(Slot, 0));
    }

    FString Root;
    UGameEngine* Engine = nullptr;
    UMorvekFlowSubsystem* Flow = nullptr;
    UClass* SavedGameMode = nullptr;
    std::unique_ptr<FAudioDevice> SilentAudio;
    FDelegateHandle AudioHook;
};
