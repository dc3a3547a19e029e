#pragma once
// UGameInstance: the game's session, alive from engine start to shutdown, across map loads. Owns
// the game-instance subsystems (made at Init, deinitialized at Shutdown). Its GetWorld() is the
// current world.

#include "Framework/GameInstanceSubsystem.h"
#include "Framework/SubsystemCollection.h"
#include "Object/Class.h"
#include "Object/Object.h"
#include "Object/ObjectPtr.h"

class UGameEngine;
class UWorld;

class UGameInstance : public UObject
{
    MORVEK_CLASS(UGameInstance, UObject)
public:
    UGameInstance();

    // Makes the game-instance subsystems. Overrides call the base first.
    virtual void Init();
    // Deinitializes the subsystems (reverse order). Overrides call the base last.
    virtual void Shutdown();

    [[nodiscard]] UWorld* GetWorld() const override { return World; }
    void SetWorld(UWorld* InWorld);
    [[nodiscard]] UGameEngine* GetEngine() const;

    [[nodiscard]] USubsystem* GetSubsystemBase(const UClass* Class) const { return Subsystems.GetSubsystemInternal(Class); }
    template <class T>
    [[nodiscard]] T* GetSubsystem() const { return static_cast<T*>(GetSubsystemBase(T::StaticClass())); }
    template <class T>
    [[nodiscard]] static T* GetSubsystem(const UGameInstance* GameInstance) { return GameInstance ? GameInstance->GetSubsystem<T>() : nullptr; }
    [[nodiscard]] std::vector<USubsystem*> GetSubsystemArray() const { return Subsystems.GetSubsystems(); }

private:
    FSubsystemCollectionBase Subsystems;
    TObjectPtr<UWorld> World;
};
