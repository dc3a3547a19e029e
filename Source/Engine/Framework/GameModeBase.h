#pragma once
// AGameModeBase: the rules of a world, made by the world on every map load from the game's game
// mode class. InitGame runs before play (the game builds its scene there); StartPlay begins play.

#include "Framework/Actor.h"

class AController;

class AGameModeBase : public AActor
{
    MORVEK_CLASS(AGameModeBase, AActor)
public:
    AGameModeBase();

    // The classes the player gets (null: none). UClass* restricted by convention to the named
    // base; the player framework spawns them.
    UClass* DefaultPawnClass = nullptr;
    UClass* HUDClass = nullptr;
    UClass* PlayerControllerClass = nullptr;

    // The travel options of this map load ("?Scene=Boss"), as given to InitGame.
    FString OptionsString;

    // Before any actor has begun play. The base stores the options.
    virtual void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage);
    // The base begins play of every actor of the world.
    virtual void StartPlay();
    // Where the player's pawn starts; the base has no starts to choose from and answers null.
    virtual AActor* ChoosePlayerStart(AController* Player);
};
