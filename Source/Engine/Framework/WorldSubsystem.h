#pragma once
// UWorldSubsystem: one per world, made when the world is created and deinitialized when it is
// torn down (so rebuilt on every map load). Outer: the world.
// By default a world subsystem is made for game and play-in-editor worlds (DoesSupportWorldType).
// OnWorldBeginPlay runs after the game mode has built the scene and every actor has begun play.

#include "Framework/EngineTypes.h"
#include "Framework/Subsystem.h"

class UWorld;

class UWorldSubsystem : public USubsystem
{
    MORVEK_CLASS(UWorldSubsystem, USubsystem)
public:
    // Answers DoesSupportWorldType for the outer world's type; overrides should call it.
    [[nodiscard]] bool ShouldCreateSubsystem(UObject* Outer) const override;
    [[nodiscard]] virtual bool DoesSupportWorldType(const EWorldType::Type WorldType) const;
    // After every world subsystem of this world is initialized.
    virtual void PostInitialize() {}
    virtual void OnWorldBeginPlay(UWorld& InWorld) { (void)InWorld; }

    [[nodiscard]] UWorld* GetWorld() const override;
    [[nodiscard]] UWorld& GetWorldRef() const { return *GetWorld(); }
};

// The world subsystem of class T of the world of any world-context object; null when none.
UWorldSubsystem* GetWorldSubsystemOfClass(const UObject* WorldContextObject, const UClass* Class);
template <class T>
T* GetWorldSubsystem(const UObject* WorldContextObject)
{
    return static_cast<T*>(GetWorldSubsystemOfClass(WorldContextObject, T::StaticClass()));
}
