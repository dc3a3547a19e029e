#pragma once
// UWorld: one per map load. Owns its actors, its world subsystems, its tick functions and timers.
//
// Life: CreateWorld (subsystems, world settings) → InitializeActorsForPlay (game mode: InitGame
// builds the scene) → BeginPlay (game mode StartPlay, every actor's BeginPlay, subsystems'
// OnWorldBeginPlay) → Tick once per frame → DestroyWorld (EndPlay on every actor, subsystems
// deinitialized, OnWorldCleanup, everything marked; memory freed after the frame).
//
// Frame (Tick): clocks → player input hook → tick groups PrePhysics, DuringPhysics, PostPhysics →
// timers → tickable world subsystems → camera update hook → PostUpdateWork → destroyed actors
// dropped from the actor list.
//
// Clocks, in seconds since the world began: GetTimeSeconds is game time (scaled by the global
// time dilation, stands still while paused); GetUnpausedTimeSeconds is the same but keeps running
// while paused; GetRealTimeSeconds is undilated and never pauses. GetDeltaSeconds is the frame's
// dilated delta. In fixed-step mode each clock is start + frames * step, never a running sum.
//
// Collision: the world owns one collision scene (made with the world, freed with it) holding the
// bodies of its registered primitive components. The query methods (WorldCollision.cpp) answer
// as FCollisionScene does, with hits and overlaps that resolve to actors and components.

#include "Core/Delegate.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Framework/Actor.h"
#include "Framework/ActorSpawnParameters.h"
#include "Framework/EngineTypes.h"
#include "Framework/SubsystemCollection.h"
#include "Framework/TickTaskManager.h"
#include "Framework/TimerManager.h"
#include "Framework/URL.h"
#include "Object/Class.h"
#include "Object/Object.h"
#include "Object/ObjectPtr.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionShape.h"
#include "Physics/HitResult.h"
#include "Physics/OverlapResult.h"

#include <memory>
#include <vector>

class AGameModeBase;
class APlayerController;
class AWorldSettings;
class UGameInstance;
class UWorldSubsystem;
class UTickableWorldSubsystem;
class UPrimitiveComponent;
class FCollisionScene;
class FDebugDrawList;

// A clock advanced once per frame: Base + Count * Step while the step stays the same, so a fixed
// step gives exact multiples; a new step starts a new base.
struct FWorldClock
{
    double Base = 0.0;
    uint64 Count = 0;
    double Step = 0.0;
    double Rate = 0.0;   // 1 / Step when that is a whole number (60 for 1/60), else 0

    void Advance(double Delta);
    [[nodiscard]] double Get() const;
};

class UWorld : public UObject
{
    MORVEK_CLASS(UWorld, UObject)
public:
    UWorld();
    ~UWorld() override;

    // Makes a world with its world settings and subsystems. OwningGameInstance (may be null in
    // tests) becomes the outer.
    static UWorld* CreateWorld(EWorldType::Type InWorldType, UGameInstance* OwningGameInstance, const FURL& InURL = FURL());
    // Spawns the game mode of GameModeClass (null: none), calls its InitGame with the map name
    // and options, then (game worlds) lets it make the local player (AGameModeBase::SpawnLocalPlayer).
    void InitializeActorsForPlay(UClass* GameModeClass);
    // Starts play: game mode StartPlay (whose base begins play of every actor), then the
    // subsystems' OnWorldBeginPlay, then FWorldDelegates::OnWorldBeginPlay.
    void BeginPlay();
    // Begins play of every actor not begun yet, in spawn order (also those spawned meanwhile).
    void DispatchBeginPlayToActors();
    [[nodiscard]] bool HasBegunPlay() const { return bBegunPlay; }
    // Ends play of every actor (Reason), deinitializes subsystems, broadcasts OnWorldCleanup and
    // marks the world and all it owns as garbage. bSessionEnded: the program is quitting.
    void DestroyWorld(EEndPlayReason::Type Reason = EEndPlayReason::LevelTransition, bool bSessionEnded = false);
    [[nodiscard]] bool IsTearingDown() const { return bIsTearingDown; }

    // DeltaSeconds: the frame's undilated delta (double, so fixed steps stay exact).
    void Tick(double DeltaSeconds);

    EWorldType::Type WorldType = EWorldType::None;
    FURL URL;
    [[nodiscard]] FString GetMapName() const { return URL.GetShortMapName(); }
    [[nodiscard]] UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }
    [[nodiscard]] bool IsGameWorld() const { return WorldType == EWorldType::Game || WorldType == EWorldType::PIE; }
    [[nodiscard]] UGameInstance* GetGameInstance() const;
    [[nodiscard]] AWorldSettings* GetWorldSettings() const { return WorldSettings; }
    [[nodiscard]] AGameModeBase* GetAuthGameMode() const { return GameMode; }
    template <class T>
    [[nodiscard]] T* GetAuthGameMode() const { return Cast<T>(GetAuthGameMode()); }
    [[nodiscard]] FTimerManager& GetTimerManager() { return TimerManager; }
    [[nodiscard]] const FTimerManager& GetTimerManager() const { return TimerManager; }
    [[nodiscard]] FTickTaskManager& GetTickTaskManager() { return TickTaskManager; }

    // ---- Spawning ----
    // Null (with a log) for a class that is not a concrete actor class, a taken name, or a world
    // being torn down. A null Transform spawns at the origin.
    AActor* SpawnActor(UClass* Class, const FTransform* Transform, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
    AActor* SpawnActor(UClass* Class, const FVector* Location = nullptr, const FRotator* Rotation = nullptr,
                       const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
    template <class T>
    T* SpawnActor(const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(T::StaticClass(), static_cast<const FTransform*>(nullptr), SpawnParameters));
    }
    template <class T>
    T* SpawnActor(UClass* Class, const FTransform& Transform, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Transform, SpawnParameters));
    }
    template <class T>
    T* SpawnActor(const FVector& Location, const FRotator& Rotation, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(T::StaticClass(), &Location, &Rotation, SpawnParameters));
    }
    template <class T>
    T* SpawnActor(UClass* Class, const FVector& Location, const FRotator& Rotation,
                  const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Location, &Rotation, SpawnParameters));
    }
    // Spawns without construction: set properties, then call Actor->FinishSpawning(Transform).
    template <class T>
    T* SpawnActorDeferred(UClass* Class, const FTransform& Transform, AActor* Owner = nullptr, AActor* Instigator = nullptr,
                          ESpawnActorCollisionHandlingMethod CollisionHandling = ESpawnActorCollisionHandlingMethod::Undefined)
    {
        FActorSpawnParameters Params;
        Params.Owner = Owner;
        Params.Instigator = Instigator;
        Params.SpawnCollisionHandlingOverride = CollisionHandling;
        Params.bDeferConstruction = true;
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Transform, Params));
    }

    // ---- Actors ----
    // Spawn order; entries may be null (destroyed this frame). Use TActorIterator / TActorRange.
    [[nodiscard]] const std::vector<TObjectPtr<AActor>>& GetActorList() const { return Actors; }
    [[nodiscard]] int32 GetNumActors() const;
    [[nodiscard]] AActor* FindActorByName(FName ActorName) const;
    void RemoveActor(AActor* Actor);

    // Player controllers register themselves here; the first registered one is "first".
    void AddPlayerController(AActor* Controller);
    void RemovePlayerController(AActor* Controller);
    template <class T = APlayerController>
    [[nodiscard]] T* GetFirstPlayerController() const { return Cast<T>(GetFirstPlayerControllerActor()); }
    [[nodiscard]] AActor* GetFirstPlayerControllerActor() const;
    [[nodiscard]] std::vector<AActor*> GetPlayerControllers() const;

    // ---- Time ----
    [[nodiscard]] double GetTimeSeconds() const { return TimeSeconds; }
    [[nodiscard]] double GetUnpausedTimeSeconds() const { return UnpausedTimeSeconds; }
    [[nodiscard]] double GetRealTimeSeconds() const { return RealTimeSeconds; }
    [[nodiscard]] float GetDeltaSeconds() const { return DeltaTimeSeconds; }
    [[nodiscard]] float GetDeltaRealSeconds() const { return DeltaRealTimeSeconds; }
    [[nodiscard]] double TimeSince(double Time) const { return TimeSeconds - Time; }
    [[nodiscard]] bool IsPaused() const { return bPaused; }
    void SetPaused(bool bInPaused) { bPaused = bInPaused; }
    [[nodiscard]] uint64 GetFrameNumber() const { return FrameNumber; }

    // ---- Subsystems ----
    [[nodiscard]] USubsystem* GetSubsystemBase(const UClass* Class) const { return Subsystems.GetSubsystemInternal(Class); }
    template <class T>
    [[nodiscard]] T* GetSubsystem() const { return static_cast<T*>(GetSubsystemBase(T::StaticClass())); }
    template <class T>
    [[nodiscard]] static T* GetSubsystem(const UWorld* World) { return World ? World->GetSubsystem<T>() : nullptr; }

    // ---- Collision (WorldCollision.cpp) ----
    [[nodiscard]] FCollisionScene& GetCollisionScene() const { return *CollisionScene; }
    // Debug shapes for the renderer to draw (DrawDebugLine and the like add to it).
    [[nodiscard]] FDebugDrawList& GetDebugDrawList() const { return *DebugDrawList; }
    bool LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End,
                                  ECollisionChannel TraceChannel,
                                  const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                                  const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    bool LineTraceMultiByChannel(std::vector<FHitResult>& OutHits, const FVector& Start, const FVector& End,
                                 ECollisionChannel TraceChannel,
                                 const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                                 const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    bool LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End,
                                     const FCollisionObjectQueryParams& ObjectQueryParams,
                                     const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    bool SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
                              ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
                              const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                              const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    bool SweepMultiByChannel(std::vector<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
                             ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
                             const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                             const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    bool OverlapMultiByChannel(std::vector<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
                               ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
                               const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                               const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    bool OverlapMultiByObjectType(std::vector<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
                                  const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
                                  const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
    // True when some body blocks the shape there.
    bool OverlapBlockingTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
                                      const FCollisionShape& CollisionShape,
                                      const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                                      const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    // True when some body blocks or overlaps the shape there.
    bool OverlapAnyTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
                                 const FCollisionShape& CollisionShape,
                                 const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
                                 const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
    // Overlap events: primitives ask for a refresh when they move or change; Tick runs the
    // refresh after the post-physics group (tests may call UpdateOverlaps themselves).
    void RequestOverlapUpdate(UPrimitiveComponent* Component);
    void UpdateOverlaps();

    // ---- Frame hooks for the player controller and camera code (latest added runs first) ----
    DECLARE_MULTICAST_DELEGATE_OneParam(FOnWorldTickPhase, float /*DeltaSeconds*/);
    FOnWorldTickPhase OnProcessPlayerInput;   // before the tick groups, also while paused
    FOnWorldTickPhase OnUpdateCameras;        // after tickable subsystems, before PostUpdateWork

private:
    void CompactActorList();

    std::unique_ptr<FCollisionScene> CollisionScene;
    std::unique_ptr<FDebugDrawList> DebugDrawList;
    std::vector<TWeakObjectPtr<UPrimitiveComponent>> PendingOverlapUpdates;

    std::vector<TObjectPtr<AActor>> Actors;
    int32 NumNullActors = 0;
    std::vector<TObjectPtr<AActor>> PlayerControllers;
    FSubsystemCollectionBase Subsystems;
    FTickTaskManager TickTaskManager;
    FTimerManager TimerManager;
    TObjectPtr<AWorldSettings> WorldSettings;
    TObjectPtr<AGameModeBase> GameMode;

    FWorldClock GameClock;
    FWorldClock UnpausedClock;
    FWorldClock RealClock;
    double TimeSeconds = 0.0;
    double UnpausedTimeSeconds = 0.0;
    double RealTimeSeconds = 0.0;
    float DeltaTimeSeconds = 0.0f;
    float DeltaRealTimeSeconds = 0.0f;
    uint64 FrameNumber = 0;
    bool bBegunPlay = false;
    bool bPaused = false;
    bool bIsTearingDown = false;
    bool bIsTicking = false;
};
