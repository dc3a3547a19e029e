#pragma once
// UGameInstanceSubsystem: lives as long as the game instance, across map loads. Outer: the game
// instance. Its GetWorld() is the game instance's current world (null between worlds).
//   UMorvekFlowSubsystem* Flow = GetGameInstanceSubsystem<UMorvekFlowSubsystem>(WorldContext);

#include "Framework/Subsystem.h"

class UGameInstance;

class UGameInstanceSubsystem : public USubsystem
{
    MORVEK_CLASS(UGameInstanceSubsystem, USubsystem)
public:
    [[nodiscard]] UGameInstance* GetGameInstance() const;
};

// The game-instance subsystem of class T reached from any world-context object (a world, an actor,
// a component, a subsystem, the game instance); null when there is none.
UGameInstanceSubsystem* GetGameInstanceSubsystemOfClass(const UObject* WorldContextObject, const UClass* Class);
template <class T>
T* GetGameInstanceSubsystem(const UObject* WorldContextObject)
{
    return static_cast<T*>(GetGameInstanceSubsystemOfClass(WorldContextObject, T::StaticClass()));
}
