#pragma once
// UGameplayStatics: the gameplay helpers reached from any world-context object (an actor, a
// component, a subsystem, the world or the game instance).

#include "Core/CoreTypes.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/Name.h"

#include <vector>

class AActor;
class AGameModeBase;
class UClass;
class UGameInstance;
class UAudioComponent;
class UObject;
class USaveGame;

// What LoadGameFromSlotChecked found in a slot.
enum class ESaveGameLoadStatus : uint8
{
    Missing,      // no file
    Loaded,       // read; see WrongMembers
    Unreadable,   // a file is there but holds no readable save of the expected class
};

struct FSaveGameLoad
{
    USaveGame* SaveGame = nullptr;          // set only when Loaded; outered to nothing
    ESaveGameLoadStatus Status = ESaveGameLoadStatus::Missing;
    std::vector<FString> WrongMembers;      // members of the wrong type, left at their defaults
    // True when the file holds data the object does not: writing over it would lose some.
    [[nodiscard]] bool IsDamaged() const
    {
        return Status == ESaveGameLoadStatus::Unreadable || !WrongMembers.empty();
    }
};
class USoundAttenuation;
class USoundBase;
class USoundConcurrency;
class UWorld;

class UGameplayStatics
{
public:
    // ---- World and game instance ----
    [[nodiscard]] static UWorld* GetWorld(const UObject* WorldContextObject);
    [[nodiscard]] static UGameInstance* GetGameInstance(const UObject* WorldContextObject);
    [[nodiscard]] static AGameModeBase* GetGameMode(const UObject* WorldContextObject);

    // ---- Levels ----
    // Opens LevelName ("M_Graybox" or "/Game/MorvekDemo/Maps/M_Graybox") with Options ("Scene=Boss",
    // a leading '?' optional) at the start of the next frame; the current world is torn down then.
    static void OpenLevel(const UObject* WorldContextObject, FName LevelName, bool bAbsolute = true, const FString& Options = FString());
    [[nodiscard]] static FString GetCurrentLevelName(const UObject* WorldContextObject, bool bRemovePrefixString = true);

    // ---- Actors ----
    static void GetAllActorsOfClass(const UObject* WorldContextObject, const UClass* ActorClass, std::vector<AActor*>& OutActors);
    static void GetAllActorsWithTag(const UObject* WorldContextObject, FName Tag, std::vector<AActor*>& OutActors);
    static void GetAllActorsOfClassWithTag(const UObject* WorldContextObject, const UClass* ActorClass, FName Tag,
                                           std::vector<AActor*>& OutActors);
    [[nodiscard]] static AActor* GetActorOfClass(const UObject* WorldContextObject, const UClass* ActorClass);
    static AActor* FinishSpawningActor(AActor* Actor, const FTransform& SpawnTransform);

    // ---- Time and pause ----
    static void SetGlobalTimeDilation(const UObject* WorldContextObject, float TimeDilation);
    [[nodiscard]] static float GetGlobalTimeDilation(const UObject* WorldContextObject);
    // Pauses the world: game time and timers stop, only ticks that run while paused run.
    static bool SetGamePaused(const UObject* WorldContextObject, bool bPaused);
    [[nodiscard]] static bool IsGamePaused(const UObject* WorldContextObject);
    [[nodiscard]] static double GetTimeSeconds(const UObject* WorldContextObject);
    [[nodiscard]] static double GetUnpausedTimeSeconds(const UObject* WorldContextObject);
    [[nodiscard]] static double GetRealTimeSeconds(const UObject* WorldContextObject);
    [[nodiscard]] static float GetWorldDeltaSeconds(const UObject* WorldContextObject);

    // ---- Sound (GameplayStaticsAudio.cpp), on the engine's audio device ----
    // Volume and pitch are factors, StartTime seconds into the sound. Each answers whether a
    // voice started (false for a null or unplayable sound, no world, or no free voice).
    // Concurrency settings and owners are accepted for the callers' sake and not used.
    // A fire-and-forget 2D sound; a UI sound keeps playing while the game is paused.
    static bool PlaySound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier = 1.0f,
                            float PitchMultiplier = 1.0f, float StartTime = 0.0f,
                            USoundConcurrency* ConcurrencySettings = nullptr, const AActor* OwningActor = nullptr,
                            bool bIsUISound = true);
    // A 2D sound on a new audio component (a UI sound), outered to the world, or to the game
    // instance when it persists across a level transition (its voice then survives map loads).
    // With bAutoDestroy the component goes when the sound ends. Null when nothing started.
    static UAudioComponent* SpawnSound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier = 1.0f,
                                         float PitchMultiplier = 1.0f, float StartTime = 0.0f,
                                         USoundConcurrency* ConcurrencySettings = nullptr,
                                         bool bPersistAcrossLevelTransition = false, bool bAutoDestroy = true);
    // A fire-and-forget sound at Location (cm), attenuated by distance from the listener as
    // AttenuationSettings says; without attenuation it plays in 2D at full volume.
    static bool PlaySoundAtLocation(const UObject* WorldContextObject, USoundBase* Sound, const FVector& Location,
                                    const FRotator& Rotation, float VolumeMultiplier = 1.0f, float PitchMultiplier = 1.0f,
                                    float StartTime = 0.0f, USoundAttenuation* AttenuationSettings = nullptr,
                                    USoundConcurrency* ConcurrencySettings = nullptr, const AActor* OwningActor = nullptr);
    static bool PlaySoundAtLocation(const UObject* WorldContextObject, USoundBase* Sound, const FVector& Location,
                                    float VolumeMultiplier = 1.0f, float PitchMultiplier = 1.0f, float StartTime = 0.0f,
                                    USoundAttenuation* AttenuationSettings = nullptr,
                                    USoundConcurrency* ConcurrencySettings = nullptr)
    {
        return PlaySoundAtLocation(WorldContextObject, Sound, Location, FRotator(0.0, 0.0, 0.0), VolumeMultiplier,
                                   PitchMultiplier, StartTime, AttenuationSettings, ConcurrencySettings);
    }

    // ---- Save games: Saved/SaveGames/<SlotName>.sav, JSON of the reflected properties ----
    // A slot name is a plain file name: empty names and names with a path separator or ".." are
    // refused (false / null), so no slot can reach outside the save folder. UserIndex is kept in
    // the file only: one player per machine.
    [[nodiscard]] static USaveGame* CreateSaveGameObject(UClass* SaveGameClass);
    // Written atomically: a failed write leaves the previous file as it was.
    static bool SaveGameToSlot(USaveGame* SaveGameObject, const FString& SlotName, int32 UserIndex);
    // A new object of the stored class (outered to nothing: keep it in a member or outer it), or
    // null when the file is missing, unreadable, malformed, names an unknown class or has a member
    // of the wrong type.
    [[nodiscard]] static USaveGame* LoadGameFromSlot(const FString& SlotName, int32 UserIndex);
    // Reads a slot member by member, for callers that must keep what they could not read. A file
    // that exists but cannot be parsed, names no save game class or a class that is not
    // ExpectedClass (or below it) is Unreadable; a member of the wrong type keeps its default and
    // is listed in WrongMembers. Each problem is logged with the file's path.
    [[nodiscard]] static FSaveGameLoad LoadGameFromSlotChecked(const FString& SlotName, int32 UserIndex, UClass* ExpectedClass);
    // Renames the slot's file to "<SlotName>.unreadable-<UTC yyyymmdd-hhmmss>.sav" in the same
    // folder, adding "-2", "-3", ... rather than replacing an earlier one. The new path, or empty
    // when there is no file or it could not be moved.
    static FString MoveSaveGameAside(const FString& SlotName, int32 UserIndex);
    [[nodiscard]] static bool DoesSaveGameExist(const FString& SlotName, int32 UserIndex);
    static bool DeleteGameInSlot(const FString& SlotName, int32 UserIndex);
    // The file a slot is stored in; empty for a refused slot name.
    [[nodiscard]] static FString GetSaveGamePath(const FString& SlotName);
};
