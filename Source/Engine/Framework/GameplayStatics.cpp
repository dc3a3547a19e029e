/*
 * Static helpers that start from a world-context object and answer from its world, game instance,
 * game mode or engine. Calls about time, pause and actors resolve the context through GetWorld and
 * then read or change what that world holds; where no world is found, the state queries give a
 * neutral value such as null, false, zero seconds or a dilation of 1. OpenLevel goes through the
 * game instance to the engine instead, so travel can be requested without a world. Nothing is
 * stored here between calls.
 */
#include "Framework/GameplayStatics.h"

#include "Framework/ActorIterator.h"
#include "Framework/EngineGlobals.h"
#include "Framework/FrameworkLog.h"
#include "Framework/GameEngine.h"
#include "Framework/GameInstance.h"
#include "Framework/GameModeBase.h"
#include "Framework/World.h"
#include "Framework/WorldSettings.h"

UWorld* UGameplayStatics::GetWorld(const UObject* WorldContextObject)
{
    return WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
}

// The outer chain is walked first, beginning with the object itself, so a game instance and
// anything outered below it are answered without needing a world.
UGameInstance* UGameplayStatics::GetGameInstance(const UObject* WorldContextObject)
{
    if (!WorldContextObject)
        return nullptr;
    // Asked many times a frame: the class chain answers where dynamic_cast would compare type
    // names. An object's class is its C++ type, and a game instance derives from UObject alone,
    // so the cast is right even while one is being made.
    const UClass* GameInstanceClass = UGameInstance::StaticClass();
    for (const UObject* O = WorldContextObject; O; O = O->GetOuter())
        if (O->IsA(GameInstanceClass))
            return static_cast<UGameInstance*>(const_cast<UObject*>(O));
    // Reached when no outer is a game instance; the object's world may still know one.
    const UWorld* World = WorldContextObject->GetWorld();
    return World ? World->GetGameInstance() : nullptr;
}

AGameModeBase* UGameplayStatics::GetGameMode(const UObject* WorldContextObject)
{
    const UWorld* World = GetWorld(WorldContextObject);
    return World ? World->GetAuthGameMode() : nullptr;
}

// ---- Levels -------------------------------------------------------------------------------------

void UGameplayStatics::OpenLevel(const UObject* WorldContextObject, FName LevelName, bool bAbsolute, const FString& Options)
{
    const UGameInstance* GameInstance = GetGameInstance(WorldContextObject);
    // GEngine stands in only when no game instance was found, which lets even a null context
    // travel. A game instance whose engine is null does not fall back to it and ends in the
    // warning.
    UGameEngine* Engine = GameInstance ? GameInstance->GetEngine() : GEngine;
    if (!Engine)
    {
        UE_LOG(LogFramework, Warning, "OpenLevel %s: no engine is running", LevelName.ToString().c_str());
        return;
    }
    // A None name goes in as an empty map name, leaving only the options to describe the travel.
    const FURL URL(LevelName.IsNone() ? FString() : LevelName.ToString(), Options);
    Engine->SetClientTravel(URL.ToString(), bAbsolute);
}

FString UGameplayStatics::GetCurrentLevelName(const UObject* WorldContextObject, bool bRemovePrefixString)
{
    (void)bRemovePrefixString;
    const UWorld* World = GetWorld(WorldContextObject);
    // The world's map name is returned unchanged for either value of bRemovePrefixString.
    return World ? World->GetMapName() : FString();
}

// ---- Actors -------------------------------------------------------------------------------------

void UGameplayStatics::GetAllActorsOfClass(const UObject* WorldContextObject, const UClass* ActorClass, std::vector<AActor*>& OutActors)
{
    // Cleared before the class check, so a null class leaves an empty list and not the caller's
    // earlier contents.
    OutActors.clear();
    if (!ActorClass)
        return;
    for (TActorIterator<AActor> It(GetWorld(WorldContextObject), ActorClass); It; ++It)
        OutActors.push_back(*It);
}

void UGameplayStatics::GetAllActorsWithTag(const UObject* WorldContextObject, FName Tag, std::vector<AActor*>& OutActors)
{
    // Every actor is an AActor, so the tag alone decides; clearing the list and refusing a None
    // tag happen in the callee.
    GetAllActorsOfClassWithTag(WorldContextObject, AActor::StaticClass(), Tag, OutActors);
}

void UGameplayStatics::GetAllActorsOfClassWithTag(const UObject* WorldContextObject, const UClass* ActorClass, FName Tag,
                                                  std::vector<AActor*>& OutActors)
{
    OutActors.clear();
    // A None tag gives an empty list; it does not mean "actors without a tag".
    if (!ActorClass || Tag.IsNone())
        return;
    for (TActorIterator<AActor> It(GetWorld(WorldContextObject), ActorClass); It; ++It)
        if (It->ActorHasTag(Tag))
            OutActors.push_back(*It);
}

AActor* UGameplayStatics::GetActorOfClass(const UObject* WorldContextObject, const UClass* ActorClass)
{
    if (!ActorClass)
        return nullptr;
    // A new iterator already stands on its first match, so no loop is needed. With several matches
    // the iterator's order picks the one returned.
    TActorIterator<AActor> It(GetWorld(WorldContextObject), ActorClass);
    return It ? *It : nullptr;
}

AActor* UGameplayStatics::FinishSpawningActor(AActor* Actor, const FTransform& SpawnTransform)
{
    if (IsValid(Actor))
        Actor->FinishSpawning(SpawnTransform);
    // The pointer comes back even when it was not valid and nothing was finished, so the result
    // does not tell success.
    return Actor;
}

// ---- Time and pause -----------------------------------------------------------------------------

void UGameplayStatics::SetGlobalTimeDilation(const UObject* WorldContextObject, float TimeDilation)
{
    const UWorld* World = GetWorld(WorldContextObject);
    if (AWorldSettings* Settings = World ? World->GetWorldSettings() : nullptr)
        Settings->SetTimeDilation(TimeDilation);
}

float UGameplayStatics::GetGlobalTimeDilation(const UObject* WorldContextObject)
{
    const UWorld* World = GetWorld(WorldContextObject);
    const AWorldSettings* Settings = World ? World->GetWorldSettings() : nullptr;
    // This reads the effective dilation, which need not equal the value last given to
    // SetGlobalTimeDilation.
    return Settings ? Settings->GetEffectiveTimeDilation() : 1.0f;
}

bool UGameplayStatics::SetGamePaused(const UObject* WorldContextObject, bool bPaused)
{
    UWorld* World = GetWorld(WorldContextObject);
    if (!World)
        return false;
    World->SetPaused(bPaused);
    // True means a world was found and told, for pausing and unpausing alike; it does not report
    // the resulting state.
    return true;
}

bool UGameplayStatics::IsGamePaused(const UObject* WorldContextObject)
{
    const UWorld* World = GetWorld(WorldContextObject);
    return World && World->IsPaused();
}

double UGameplayStatics::GetTimeSeconds(const UObject* WorldContextObject)
{
    const UWorld* World = GetWorld(WorldContextObject);
    return World ? World->GetTimeSeconds() : 0.0;
}

double UGameplayStatics::GetUnpausedTimeSeconds(const UObject* WorldContextObject)
{
    const UWorld* World = GetWorld(WorldContextObject);
    return World ? World->GetUnpausedTimeSeconds() : 0.0;
}

double UGameplayStatics::GetRealTimeSeconds(const UObject* WorldContextObject)
{
    const UWorld* World = GetWorld(WorldContextObject);
    return World ? World->GetRealTimeSeconds() : 0.0;
}

float UGameplayStatics::GetWorldDeltaSeconds(const UObject* WorldContextObject)
{
    const UWorld* World = GetWorld(WorldContextObject);
    // Zero without a world, so a caller that divides by the frame time must check it first.
    return World ? World->GetDeltaSeconds() : 0.0f;
}
