#pragma once
// A game instance and one game world with a possessed player for the dream scene's tests: the
// scene is built from level text as the game mode builds it (before play begins), then the world
// begins play and Step() advances it in fixed steps.

#include "Dream/MorvekDreamActorRegistry.h"
#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamScene.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Core/Paths.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/GameInstance.h"
#include "Framework/PlayerController.h"
#include "Framework/URL.h"
#include "Framework/World.h"
#include "Object/Object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

class FDreamTestWorld
{
public:
    explicit FDreamTestWorld(const FString& LevelText, double InStep = 1.0 / 60.0) : Step(InStep)
    {
        const auto* Info = testing::UnitTest::GetInstance()->current_test_info();
        Saved = std::filesystem::temp_directory_path() /
                (FString("MorvekDreamTest_") + Info->test_suite_name() + "_" + Info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Saved);
        FPaths::SetSavedDir(Saved.string());
        GameInstance = NewObject<UGameInstance>();
        GameInstance->Init();
        World = UWorld::CreateWorld(EWorldType::Game, GameInstance, FURL("/Game/Test/Maps/M_Dream"));
        GameInstance->SetWorld(World);
        Scene = World->SpawnActor<AMorvekDreamScene>(FVector::ZeroVector, FRotator());
        Start = Scene->BuildSceneFromText(LevelText, "test level");
    }

    ~FDreamTestWorld()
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
        SetDreamOrigin(FVector::ZeroVector);
        FPaths::SetSavedDir("");
        std::error_code Ignored;
        std::filesystem::remove_all(Saved, Ignored);
    }

    // Begins play with the player standing at the scene's start (or FeetPx, in dream pixels).
    AMorvekPlayerCharacter* BeginPlay()
    {
        Controller = World->SpawnActor<APlayerController>(FVector::ZeroVector, FRotator());
        Player = World->SpawnActor<AMorvekPlayerCharacter>(Start.GetLocation(), FRotator());
        Controller->Possess(Player);
        World->BeginPlay();
        return Player;
    }

    void Tick(int32 Frames = 1)
    {
        for (int32 I = 0; I < Frames; ++I)
        {
            World->Tick(float(Step));
            CollectGarbage();
        }
    }

    // Stands the player's feet on dream pixel (X, Y).
    void PlaceFeetPx(float X, float Y)
    {
        const double Half = Player->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
        Player->SetActorLocation(DreamPixelToWorld(X, Y, 0.0f) + FVector(0.0, 0.0, Half + 1.0));
    }

    UGameInstance* GameInstance = nullptr;
    UWorld* World = nullptr;
    AMorvekDreamScene* Scene = nullptr;
    APlayerController* Controller = nullptr;
    AMorvekPlayerCharacter* Player = nullptr;
    FTransform Start;
    double Step;
    std::filesystem::path Saved;
};

// Takes a kind out of the dream actor registry for the guard's life (a level whose record finds no
// factory), then puts its factory back.
class FScopedDreamKindRemoved
{
public:
    explicit FScopedDreamKindRemoved(const char* InKind) : Kind(InKind)
    {
        auto& Kinds = FMorvekDreamActorRegistry::Get();
        if (const auto It = Kinds.find(Kind); It != Kinds.end())
        {
            Saved = It->second;
            Kinds.erase(It);
        }
    }
    ~FScopedDreamKindRemoved()
    {
        if (Saved)
            FMorvekDreamActorRegistry::Register(Kind, Saved);
    }
    FScopedDreamKindRemoved(const FScopedDreamKindRemoved&) = delete;
    FScopedDreamKindRemoved& operator=(const FScopedDreamKindRemoved&) = delete;

private:
    FName Kind;
    FMorvekDreamActorFactory Saved;
};

namespace DreamTest
{
// A flat level 60 tiles wide (960 px) and 8 high, the floor's top at y 96 px.
inline FString FlatLevel()
{
    FString Text = R"({"W": 60, "H": 8, "solid": [)";
    for (int32 Row = 0; Row < 8; ++Row)
        Text += Printf("%s\"%s\"", Row ? ", " : "", Row >= 6 ? FString(60, '#').c_str() : FString(60, '.').c_str());
    return Text + R"(], "start": {"x": 40, "y": 96}})";
}

// Spawns the registry's kind at dream pixel (X, Y), by default on that level's floor.
template <class T>
T* SpawnKind(FDreamTestWorld& W, const char* Kind, float X, const FMorvekDreamRecord& Record = {}, float Y = 96.0f)
{
    return Cast<T>(FMorvekDreamActorRegistry::SpawnAtPixel(W.World, FName(Kind), X, Y, Record));
}
}
