#pragma once
// Small actors, components and subsystems shared by the framework tests. They record what the
// engine calls into one event log, so tests compare sequences.

#include "Framework/Actor.h"
#include "Framework/ActorComponent.h"
#include "Framework/GameInstanceSubsystem.h"
#include "Framework/GameModeBase.h"
#include "Framework/SaveGame.h"
#include "Framework/SceneComponent.h"
#include "Framework/TickableWorldSubsystem.h"
#include "Framework/World.h"
#include "Framework/WorldSubsystem.h"

#include <map>
#include <vector>

namespace FrameworkTest
{
// "Name:Event" entries, in call order.
std::vector<FString>& Events();
void Record(const FString& Who, const char* What);
// Entries of Events() that end with ":What".
std::vector<FString> EventsOf(const char* What);
// Test subsystems exist only while this is set, so other tests' worlds stay bare.
extern bool bTestSubsystemsEnabled;
extern bool bDependencyFirst;
}

class UTestTickComponent : public UActorComponent
{
    MORVEK_CLASS(UTestTickComponent, UActorComponent)
public:
    UTestTickComponent();
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    int32 TickCount = 0;
    float LastDelta = 0.0f;
    int32 EndPlayCount = 0;
};

class ATestActor : public AActor
{
    MORVEK_CLASS(ATestActor, AActor)
public:
    ATestActor();
    ~ATestActor() override;
    static int32 DestructorCount;
    void Tick(float DeltaSeconds) override;
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void OnConstruction(const FTransform& Transform) override;
    void Destroy_ForTimer() { Destroy(); }

    USceneComponent* Root = nullptr;
    int32 TickCount = 0;
    float LastDelta = 0.0f;
    float SumDelta = 0.0f;
    int32 BeginPlayCount = 0;
    int32 EndPlayCount = 0;
    EEndPlayReason::Type LastEndPlayReason = EEndPlayReason::Quit;
    // Set before FinishSpawning in deferred spawns; BeginPlay copies it to SeenAtBeginPlay.
    int32 Height = 0;
    int32 SeenAtBeginPlay = -1;
    int32 SeenAtConstruction = -1;
    // Spawned by BeginPlay when set (tests actors spawned while play begins).
    UClass* SpawnOnBeginPlay = nullptr;
};

// A ticking actor with a ticking component, for order tests.
class ATestTickActor : public ATestActor
{
    MORVEK_CLASS(ATestTickActor, ATestActor)
public:
    ATestTickActor();
    UTestTickComponent* Comp = nullptr;
};

class ATestChildActor : public ATestActor
{
    MORVEK_CLASS(ATestChildActor, ATestActor)
};

class ATestGameMode : public AGameModeBase
{
    MORVEK_CLASS(ATestGameMode, AGameModeBase)
public:
    void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage) override;
    void StartPlay() override;
    FString SeenMap;
    FString SeenOptions;
};

class UTestSaveGame : public USaveGame
{
    MORVEK_CLASS(UTestSaveGame, USaveGame)
public:
    int32 Level = 1;
    FString PlayerName = "Nobody";
    std::vector<float> Times;
    std::map<FString, int32> Counters;
};

class UTestGameInstanceSubsystemA : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UTestGameInstanceSubsystemA, UGameInstanceSubsystem)
public:
    bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    int32 InitCount = 0;
};

// Declares A as a dependency although it comes after A in class order.
class UTestGameInstanceSubsystemB : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UTestGameInstanceSubsystemB, UGameInstanceSubsystem)
public:
    bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    UTestGameInstanceSubsystemA* Dependency = nullptr;
};

class UTestWorldSubsystem : public UTickableWorldSubsystem
{
    MORVEK_CLASS(UTestWorldSubsystem, UTickableWorldSubsystem)
public:
    bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
    void Tick(float DeltaTime) override;
    int32 TickCount = 0;
    int32 ActorsBegunAtWorldBeginPlay = -1;
};

// Never made: it does not support game worlds.
class UTestEditorOnlySubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UTestEditorOnlySubsystem, UWorldSubsystem)
public:
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;
};

// A world with play begun, torn down after the test.
class FTestWorld
{
public:
    explicit FTestWorld(bool bBeginPlay = true);
    ~FTestWorld();
    UWorld* operator->() const { return World; }
    UWorld* Get() const { return World; }
    // Ticks N frames of Delta seconds and collects garbage after each, as the engine does.
    void Tick(int32 Frames = 1, double Delta = 1.0 / 60.0);

    TObjectPtr<UWorld> World;   // reads null once a test has destroyed the world
};
