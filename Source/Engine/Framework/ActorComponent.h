#pragma once
// UActorComponent: a piece of behaviour owned by an actor (its outer).
//
// Life: made in the actor's constructor (CreateDefaultSubobject; registered when the actor is
// spawned) or at run time (NewObject<T>(Actor) then RegisterComponent). Registration enters the
// world: OnRegister, the tick function, activation; BeginPlay follows when the owner has begun
// play (or when it does). DestroyComponent ends play, unregisters and marks the component at
// once; its memory goes after the frame.
//
// Ticking: PrimaryComponentTick (bCanEverTick off by default). The component ticks after its
// owner's actor tick in the same frame, with the owner's CustomTimeDilation applied.

#include "Core/Name.h"
#include "Framework/EngineTypes.h"
#include "Framework/TickFunction.h"
#include "Object/Class.h"
#include "Object/DelegateWeakCheck.h"
#include "Object/Object.h"
#include "Object/ObjectPtr.h"

#include <vector>

class AActor;
class USceneComponent;
class UWorld;

class UActorComponent : public UObject
{
    MORVEK_CLASS(UActorComponent, UObject)
public:
    UActorComponent();

    FActorComponentTickFunction PrimaryComponentTick;
    std::vector<FName> ComponentTags;
    // Activate() on registration. Activation only switches the tick on and the active flag.
    bool bAutoActivate = false;

    [[nodiscard]] AActor* GetOwner() const { return Owner; }
    [[nodiscard]] UWorld* GetWorld() const override;
    [[nodiscard]] bool ComponentHasTag(FName Tag) const;

    // ---- Registration ----
    // Enters the world of the owner (which must be spawned). Idempotent.
    void RegisterComponent();
    void UnregisterComponent();
    [[nodiscard]] bool IsRegistered() const { return bRegistered; }

    // This component as a scene component, or null: what Cast<USceneComponent> answers (null while
    // the scene part is not yet made or already gone), without the run-time type check, for the
    // walks over every component of an actor.
    [[nodiscard]] virtual USceneComponent* AsSceneComponent() { return nullptr; }
    [[nodiscard]] virtual const USceneComponent* AsSceneComponent() const { return nullptr; }

    // Ends play (if begun), unregisters, detaches and marks the component as garbage at once.
    virtual void DestroyComponent(bool bPromoteChildren = false);
    [[nodiscard]] bool IsBeingDestroyed() const { return bIsBeingDestroyed; }

    // ---- Play ----
    virtual void BeginPlay();
    virtual void EndPlay(const EEndPlayReason::Type EndPlayReason);
    [[nodiscard]] bool HasBegunPlay() const { return bHasBegunPlay; }

    // ---- Ticking ----
    virtual void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction);
    void SetComponentTickEnabled(bool bEnabled);
    [[nodiscard]] bool IsComponentTickEnabled() const { return PrimaryComponentTick.IsTickFunctionEnabled(); }
    void SetTickGroup(ETickingGroup Group) { PrimaryComponentTick.TickGroup = Group; }
    void AddTickPrerequisiteActor(AActor* PrerequisiteActor);
    void AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);
    void RemoveTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);

    // ---- Activation ----
    virtual void Activate(bool bReset = false);
    virtual void Deactivate();
    void SetActive(bool bNewActive, bool bReset = false);
    [[nodiscard]] bool IsActive() const { return bIsActive; }

    // Engine routing (actor and world); game code uses the functions above.
    void PostInitProperties() override;
    void BeginDestroy() override;
    void RegisterComponentTickFunctions();
    void UnregisterComponentTickFunctions();
    void RouteEndPlay(EEndPlayReason::Type Reason);
    // Begins play when registered and not begun yet (the owner's BeginPlay calls this).
    void BeginPlayFromOwner();

protected:
    // Entering and leaving the world: render, collision and audio components create and free
    // their handles here.
    virtual void OnRegister() {}
    virtual void OnUnregister() {}

private:
    TObjectPtr<AActor> Owner;
    bool bRegistered = false;
    bool bHasBegunPlay = false;
    bool bIsActive = false;
    bool bIsBeingDestroyed = false;
};
