#pragma once
// A game instance (with its subsystems, the visual slot table among them) and one game world for
// the prop tests, with its own Saved folder and a silent audio device of its own (so no other
// test's sounds take its voices). The world has not begun play until BeginPlay(), as while a
// scene builder runs; Step() advances it and the device in fixed steps.

#include "Meshes/MorvekVisuals.h"

#include "Audio/AudioBackend.h"
#include "Audio/AudioDevice.h"
#include "Core/Paths.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/GameInstance.h"
#include "Framework/URL.h"
#include "Framework/World.h"
#include "Object/Object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

class FPropTestWorld : public testing::Test
{
protected:
    void SetUp() override
    {
        SilentAudio = std::make_unique<FAudioDevice>(CreateNullAudioBackend());
        FEngineDevices::SetAudioDevice(SilentAudio.get());
        const auto* Info = testing::UnitTest::GetInstance()->current_test_info();
        Saved = std::filesystem::temp_directory_path() /
                (FString("MorvekPropTest_") + Info->test_suite_name() + "_" + Info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Saved);
        FPaths::SetSavedDir(Saved.string());
        GameInstance = NewObject<UGameInstance>();
        GameInstance->Init();
        World = UWorld::CreateWorld(EWorldType::Game, GameInstance, FURL("/Game/Test/Maps/M_Props"));
        GameInstance->SetWorld(World);
        Visuals = UMorvekVisuals::Get(World);
        ASSERT_NE(Visuals, nullptr);
    }

    void TearDown() override
    {
        if (World)
            World->DestroyWorld(EEndPlayReason::Quit, true);
        if (GameInstance)
        {
            GameInstance->SetWorld(nullptr);
            GameInstance->Shutdown();
            GameInstance->MarkAsGarbage();
        }
        CollectGarbage();
        FPaths::SetSavedDir("");
        std::error_code Ignored;
        std::filesystem::remove_all(Saved, Ignored);
        FEngineDevices::SetAudioDevice(nullptr);
        SilentAudio.reset();
    }

    void BeginPlay() { World->BeginPlay(); }

    void Step(int32 Frames, double Delta = 0.01)
    {
        for (int32 I = 0; I < Frames; ++I)
        {
            World->Tick(Delta);
            SilentAudio->Update(Delta);
        }
    }

    UGameInstance* GameInstance = nullptr;
    TObjectPtr<UWorld> World;   // reads null once a test has destroyed the world
    UMorvekVisuals* Visuals = nullptr;
    std::filesystem::path Saved;
    std::unique_ptr<FAudioDevice> SilentAudio;
};
