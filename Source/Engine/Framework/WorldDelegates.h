#pragma once
// Process-wide world events, for services that outlive worlds (game-instance subsystems).

#include "Core/Delegate.h"
#include "Object/DelegateWeakCheck.h"

class UWorld;

class FWorldDelegates
{
public:
    // A world was made and its subsystems initialized (before the game mode and any actor).
    DECLARE_MULTICAST_DELEGATE_OneParam(FWorldInitializationEvent, UWorld*);
    static FWorldInitializationEvent OnPostWorldInitialization;

    // The world began play: after the game mode's StartPlay, every actor's BeginPlay and the
    // world subsystems' OnWorldBeginPlay.
    DECLARE_MULTICAST_DELEGATE_OneParam(FWorldEvent, UWorld*);
    static FWorldEvent OnWorldBeginPlay;

    // The world is being torn down (its actors have ended play; subsystems deinitialized).
    // bSessionEnded: the program is ending; bCleanupResources: always true here.
    DECLARE_MULTICAST_DELEGATE_ThreeParams(FWorldCleanupEvent, UWorld*, bool, bool);
    static FWorldCleanupEvent OnWorldCleanup;
};
