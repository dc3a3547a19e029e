#pragma once
// Tick functions: what an actor or component runs once per frame, in a tick group.
//
// A frame runs the groups in order: PrePhysics, DuringPhysics, PostPhysics, PostUpdateWork (the
// world does its timers, tickable subsystems and camera update between PostPhysics and
// PostUpdateWork). Within a group, functions run in registration order, except that a function
// runs after its prerequisites. A prerequisite in a later group moves the dependent function into
// that group for the frame, so prerequisites hold across groups. Prerequisites that are disabled,
// unregistered or whose object is gone are ignored; a cycle is broken at the point it is found.
//
// Tick functions registered during a frame first run on the next frame; a function disabled or
// unregistered during a frame does not run for the rest of it.

#include "Core/CoreTypes.h"
#include "Framework/EngineTypes.h"
#include "Object/WeakObjectPtr.h"

#include <vector>

class AActor;
class UActorComponent;
class FTickTaskManager;

enum ETickingGroup : uint8
{
    TG_PrePhysics,
    TG_DuringPhysics,
    TG_PostPhysics,
    TG_PostUpdateWork,
    TG_MAX,
};

struct FTickFunction
{
    // Settings, usually set in the owner's constructor.
    ETickingGroup TickGroup = TG_PrePhysics;
    bool bCanEverTick = false;          // without it the function is never registered
    bool bStartWithTickEnabled = true;  // the enabled state it gets when it is registered
    bool bTickEvenWhenPaused = false;   // runs while the world is paused
    // Seconds between ticks; 0 ticks every frame. With an interval the first tick comes one
    // interval after the function first runs (or is enabled again), and each tick receives the
    // time since the previous one.
    float TickInterval = 0.0f;

    FTickFunction() = default;
    FTickFunction(const FTickFunction&) = delete;
    FTickFunction& operator=(const FTickFunction&) = delete;
    virtual ~FTickFunction();

    // DeltaTime is the world's (dilated) frame delta; subclasses apply their owner's dilation.
    virtual void ExecuteTick(float DeltaTime, ELevelTick TickType) = 0;

    // Before registration this sets the state registration will give (bStartWithTickEnabled).
    void SetTickFunctionEnable(bool bInEnabled);
    [[nodiscard]] bool IsTickFunctionEnabled() const { return Manager ? bEnabled : bStartWithTickEnabled; }
    [[nodiscard]] bool IsTickFunctionRegistered() const { return Manager != nullptr; }

    // This function then runs after Target's in every frame both tick. TargetObject owns Target
    // (its actor or component); it guards against Target's owner being destroyed.
    void AddPrerequisite(const UObject* TargetObject, FTickFunction& Target);
    void RemovePrerequisite(const UObject* TargetObject, FTickFunction& Target);

    void RegisterTickFunction(FTickTaskManager& InManager);
    void UnRegisterTickFunction();

private:
    friend class FTickTaskManager;

    struct FPrerequisite
    {
        TWeakObjectPtr<UObject> Object;
        FTickFunction* Function = nullptr;
    };

    FTickTaskManager* Manager = nullptr;
    bool bEnabled = false;
    std::vector<FPrerequisite> Prerequisites;
    // Scheduling state of the current frame.
    uint64 ScheduledFrame = 0;
    uint64 VisitedFrame = 0;
    ETickingGroup ActualGroup = TG_PrePhysics;
    bool bVisiting = false;
    bool bIntervalStarted = false;
    double CooldownLeft = 0.0;
    double AccumulatedDelta = 0.0;
};

// An actor's PrimaryActorTick: calls AActor::TickActor with the delta scaled by the actor's
// CustomTimeDilation.
struct FActorTickFunction : FTickFunction
{
    AActor* Target = nullptr;
    void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
};

// A component's PrimaryComponentTick: calls TickComponent with the delta scaled by the owning
// actor's CustomTimeDilation.
struct FActorComponentTickFunction : FTickFunction
{
    UActorComponent* Target = nullptr;
    void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
};
