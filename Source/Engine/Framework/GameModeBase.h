#pragma once
// AGameModeBase: the rules of a world, made by the world on every map load from the game's game
// mode class (FGameMapsSettings::GlobalDefaultGameMode).
//
// Map load order (UWorld::InitializeActorsForPlay, then UWorld::BeginPlay):
//   1. InitGame(map, options): the game builds its scene here.
//   2. SpawnLocalPlayer: a controller of PlayerControllerClass, then PostLogin: the HUD of
//      HUDClass, then RestartPlayer: ChoosePlayerStart picks a start (the base: the first
//      APlayerStart, else none, meaning the origin), a pawn of DefaultPawnClass is spawned there
//      facing the start's yaw (no pawn when the class is null) and possessed, and the control
//      rotation takes the start's pitch and yaw.
//   3. StartPlay: the base begins play of every actor.

#include "Framework/Actor.h"

class AController;
class APawn;
class APlayerController;

class AGameModeBase : public AActor
{
    MORVEK_CLASS(AGameModeBase, AActor)
public:
    AGameModeBase();

    // The classes the player gets (null: none). UClass* restricted by convention to the named
    // base (APawn, AHUD, APlayerController); other classes are refused with a warning.
    UClass* DefaultPawnClass = nullptr;
    UClass* HUDClass = nullptr;
    UClass* PlayerControllerClass = nullptr;

    // The travel options of this map load ("?Scene=Boss"), as given to InitGame.
    FString OptionsString;

    // Before any actor has begun play. The base stores the options.
    virtual void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage);
    // The base begins play of every actor of the world.
    virtual void StartPlay();
    // Where the player's pawn starts: the base answers the first APlayerStart of the world, or
    // null (the origin) when there is none.
    virtual AActor* ChoosePlayerStart(AController* Player);

    // Engine routing: makes the local player (step 2 above). Null when the controller class
    // cannot be spawned.
    APlayerController* SpawnLocalPlayer();
    // The HUD and the first pawn of a new player.
    virtual void PostLogin(APlayerController* NewPlayer);
    // Spawns and possesses a new pawn for NewPlayer at ChoosePlayerStart's start.
    virtual void RestartPlayer(AController* NewPlayer);
    // Null when DefaultPawnClass is null or not a pawn class.
    [[nodiscard]] virtual UClass* GetDefaultPawnClassForController(AController* InController) const;
    virtual APawn* SpawnDefaultPawnAtTransform(AController* NewPlayer, const FTransform& SpawnTransform);
};
