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
class UObject;
class USaveGame;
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

    // ---- Save games: Saved/SaveGames/<SlotName>.sav, JSON of the reflected properties ----
    // A slot name is a plain file name: empty names and names with a path separator or ".." are
    // refused (false / null), so no slot can reach outside the save folder. UserIndex is kept in
    // the file only: one player per machine.
    [[nodiscard]] static USaveGame* CreateSaveGameObject(UClass* SaveGameClass);
    // Written atomically: a failed write leaves the previous file as it was.
    static bool SaveGameToSlot(USaveGame* SaveGameObject, const FString& SlotName, int32 UserIndex);
    // A new object of the stored class (outered to nothing: keep it in a member or outer it), or
    // null when the file is missing, unreadable, malformed or names an unknown class.
    [[nodiscard]] static USaveGame* LoadGameFromSlot(const FString& SlotName, int32 UserIndex);
    [[nodiscard]] static bool DoesSaveGameExist(const FString& SlotName, int32 UserIndex);
    static bool DeleteGameInSlot(const FString& SlotName, int32 UserIndex);
    // The file a slot is stored in; empty for a refused slot name.
    [[nodiscard]] static FString GetSaveGamePath(const FString& SlotName);
};
