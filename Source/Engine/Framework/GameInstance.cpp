/*
 * Ties the subsystems' lifetime to the game instance's Init and Shutdown, and remembers the world
 * the engine hands over after each map load.
 */
#include "Framework/GameInstance.h"

#include "Framework/GameEngine.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UGameInstance, CLASS_None) {}

UGameInstance::UGameInstance() : Subsystems(UGameInstanceSubsystem::StaticClass()) {}

void UGameInstance::Init()
{
    if (!IsTemplate())
        Subsystems.Initialize(this);
}

void UGameInstance::Shutdown() { Subsystems.Deinitialize(); }

UGameEngine* UGameInstance::GetEngine() const { return GetTypedOuter<UGameEngine>(); }

void UGameInstance::SetWorld(UWorld* InWorld) { World = InWorld; }
