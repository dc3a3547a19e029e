#pragma once
// AActor: a thing placed in a world, made of components (the root scene component gives it its
// transform). Kept thin: behaviour lives in components and subclasses.
//
// Life: UWorld::SpawnActor makes it (constructor with default subobjects, then owner, transform,
// component registration, OnConstruction), then BeginPlay at once when the world has begun play,
// else when it does. Destroy() ends play (EndPlay with Destroyed, once), unregisters the
// components and marks the actor and its components at once: IsValid reads false, iteration
// skips it, weak pointers read null. The memory goes after the frame.
//
// Ticking: PrimaryActorTick (bCanEverTick off by default) runs Tick(DeltaSeconds) with the world's
// delta scaled by CustomTimeDilation; the actor's components tick after it with the same scale.

#include "Core/Math/Box.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/Name.h"
#include "Framework/EngineTypes.h"
#include "Framework/TickFunction.h"
#include "Framework/TimerHandle.h"
#include "Object/Class.h"
#include "Object/DelegateWeakCheck.h"
#include "Object/Object.h"
#include "Object/ObjectPtr.h"

#include <type_traits>
#include <vector>

struct FHitResult;
class UActorComponent;
class USceneComponent;
class UWorld;
class AController;
class APawn;

class AActor : public UObject
{
    MORVEK_CLASS(AActor, UObject)
public:
    AActor();

    FActorTickFunction PrimaryActorTick;
    std::vector<FName> Tags;
    // Scales this actor's and its components' tick delta (not world timers). 1 = normal speed.
    float CustomTimeDilation = 1.0f;
    // Seconds until the actor destroys itself after BeginPlay; 0 = never. See SetLifeSpan.
    float InitialLifeSpan = 0.0f;

    // ---- Identity ----
    [[nodiscard]] UWorld* GetWorld() const override;
    [[nodiscard]] bool ActorHasTag(FName Tag) const;
    // The display label; the object name unless one was set.
    [[nodiscard]] FString GetActorLabel() const;
    void SetActorLabel(const FString& NewLabel) { ActorLabel = NewLabel; }
    [[nodiscard]] FString GetActorNameOrLabel() const { return GetActorLabel(); }

    // ---- Ownership ----
    [[nodiscard]] AActor* GetOwner() const { return Owner; }
    void SetOwner(AActor* NewOwner) { Owner = NewOwner; }
    // The pawn responsible for this actor (damage and the like). Templates so that this header
    // needs no pawn type: GetInstigator() reads as APawn* wherever APawn is known.
    template <class T = APawn>
    [[nodiscard]] T* GetInstigator() const { return Cast<T>(Instigator.Get()); }
    template <class T>
    void SetInstigator(T* NewInstigator) { Instigator = static_cast<AActor*>(NewInstigator); }
    template <class T>
    [[nodiscard]] T* GetOwner() const { return Cast<T>(GetOwner()); }

    // ---- Play ----
    [[nodiscard]] bool HasActorBegunPlay() const { return bHasBegunPlay; }
    [[nodiscard]] bool IsActorBeingDestroyed() const { return bActorIsBeingDestroyed; }
    // True (and nothing more happens) when already being destroyed.
    bool Destroy();
    // Destroys the actor after InLifespan seconds of world time (timers follow world time); 0 cancels.
    void SetLifeSpan(float InLifespan);
    [[nodiscard]] float GetLifeSpan() const;
    // Game time since the world spawned this actor, in seconds (its age).
    [[nodiscard]] float GetGameTimeSinceCreation() const;

    // ---- Ticking ----
    virtual void Tick(float DeltaSeconds);
    void SetActorTickEnabled(bool bEnabled);
    [[nodiscard]] bool IsActorTickEnabled() const { return PrimaryActorTick.IsTickFunctionEnabled(); }
    void SetActorTickInterval(float TickInterval) { PrimaryActorTick.TickInterval = TickInterval; }
    void SetTickGroup(ETickingGroup Group) { PrimaryActorTick.TickGroup = Group; }
    void AddTickPrerequisiteActor(AActor* PrerequisiteActor);
    void AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);
    // The global dilation times CustomTimeDilation.
    [[nodiscard]] float GetActorTimeDilation() const;

    // ---- Hidden and collision flags (read by the renderer and by collision) ----
    void SetActorHiddenInGame(bool bNewHidden);
    [[nodiscard]] bool IsHidden() const { return bHidden; }
    void SetActorEnableCollision(bool bNewActorEnableCollision);
    [[nodiscard]] bool GetActorEnableCollision() const { return bActorEnableCollision; }

    // ---- Transform (all through the root component; without one: identity, and sets fail) ----
    [[nodiscard]] USceneComponent* GetRootComponent() const { return RootComponent; }
    bool SetRootComponent(USceneComponent* NewRootComponent);
    [[nodiscard]] FVector GetActorLocation() const;
    [[nodiscard]] FRotator GetActorRotation() const;
    [[nodiscard]] FQuat GetActorQuat() const;
    [[nodiscard]] FVector GetActorScale3D() const;
    [[nodiscard]] FTransform GetActorTransform() const;
    [[nodiscard]] FVector GetActorForwardVector() const;
    [[nodiscard]] FVector GetActorRightVector() const;
    [[nodiscard]] FVector GetActorUpVector() const;
    // bSweep: the root component sweeps to the new place (see USceneComponent: a primitive root
    // stops short of the first blocking hit, reported in OutSweepHitResult). Rotations are never
    // swept. Location setters return whether the location was set (no sweep) or the actor moved at
    // all (sweep); false without a root component.
    bool SetActorLocation(const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                          ETeleportType Teleport = ETeleportType::None);
    bool SetActorRotation(const FRotator& NewRotation, bool bTeleport = false);
    bool SetActorRotation(const FQuat& NewRotation, bool bTeleport = false);
    bool SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep = false,
                                     FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    bool SetActorLocationAndRotation(const FVector& NewLocation, const FQuat& NewRotation, bool bSweep = false,
                                     FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetActorScale3D(const FVector& NewScale3D);
    void SetActorRelativeScale3D(const FVector& NewScale3D);
    bool SetActorTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                           ETeleportType Teleport = ETeleportType::None);
    void AddActorWorldOffset(const FVector& DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                             ETeleportType Teleport = ETeleportType::None);
    void AddActorWorldRotation(const FRotator& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                               ETeleportType Teleport = ETeleportType::None);
    void AddActorLocalOffset(const FVector& DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                             ETeleportType Teleport = ETeleportType::None);
    void AddActorLocalRotation(const FRotator& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                               ETeleportType Teleport = ETeleportType::None);

    // ---- Bounds ----
    // The box around the components' bounds (bOnlyCollidingComponents: only registered
    // primitives with collision enabled; else every registered primitive), as centre and half
    // size; both zero when there is none. bIncludeFromChildActors adds the
    // actors attached to this one.
    void GetActorBounds(bool bOnlyCollidingComponents, FVector& OutOrigin, FVector& OutBoxExtent,
                        bool bIncludeFromChildActors = false) const;
    // The same box; invalid when no component counts.
    [[nodiscard]] FBox GetComponentsBoundingBox(bool bNonColliding = false, bool bIncludeFromChildActors = false) const;

    // ---- Attachment (of the root component) ----
    bool AttachToActor(AActor* ParentActor, const FAttachmentTransformRules& Rules, FName SocketName = NAME_None);
    bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& Rules, FName SocketName = NAME_None);
    void DetachFromActor(const FDetachmentTransformRules& Rules);
    [[nodiscard]] AActor* GetAttachParentActor() const;
    // Actors whose root is attached to one of this actor's components (bRecursive: and theirs).
    void GetAttachedActors(std::vector<AActor*>& OutActors, bool bResetArray = true, bool bRecursivelyIncludeAttachedActors = false) const;

    // ---- Components ----
    // Every live component this actor owns, in creation order.
    [[nodiscard]] std::vector<UActorComponent*> GetComponents() const;
    // A class that declares itself is matched by its class chain, as FindComponentByClass does
    // (a live owned component is a whole object of its class); interfaces and undeclared
    // subclasses take Cast.
    template <class T>
    void GetComponents(std::vector<T*>& Out) const
    {
        Out.clear();
        for (const TObjectPtr<UActorComponent>& C : OwnedComponents)
        {
            UActorComponent* Component = C.Get();
            if constexpr (requires { typename T::ThisClassType; })
            {
                if constexpr (std::is_same_v<typename T::ThisClassType, T>)
                {
                    if (IsOfClass<T>(Component))
                        Out.push_back(static_cast<T*>(Component));
                    continue;
                }
            }
            if (T* Typed = Cast<T>(Component))
                Out.push_back(Typed);
        }
    }
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponentsByClass() const
    {
        std::vector<T*> Out;
        GetComponents(Out);
        return Out;
    }
    [[nodiscard]] UActorComponent* FindComponentByClass(const UClass* ComponentClass) const;
    template <class T>
    [[nodiscard]] T* FindComponentByClass() const { return static_cast<T*>(FindComponentByClass(T::StaticClass())); }
    [[nodiscard]] std::vector<UActorComponent*> GetComponentsByTag(const UClass* ComponentClass, FName Tag) const;
    // Registers every owned component that is not registered yet (run-time ones included).
    void RegisterAllComponents();
    void UnregisterAllComponents();

    // ---- Overridables ----
    // After spawning (and before BeginPlay), with the spawn transform; also for deferred spawns
    // once FinishSpawning runs.
    virtual void OnConstruction(const FTransform& Transform) { (void)Transform; }
    virtual void PostInitializeComponents() {}
    virtual void BeginPlay();
    virtual void EndPlay(const EEndPlayReason::Type EndPlayReason);
    // Called by Destroy before EndPlay.
    virtual void Destroyed() {}

    // Completes a deferred spawn: applies Transform (location and rotation; scale multiplies the
    // root's constructed scale), runs OnConstruction, then BeginPlay when the world has begun play.
    // bIsDefaultTransform keeps the transform given at spawn. Does nothing the second time.
    void FinishSpawning(const FTransform& Transform, bool bIsDefaultTransform = false);

    // ---- Engine routing (world and components) ----
    void DispatchBeginPlay();
    void RouteEndPlay(EEndPlayReason::Type Reason);
    void TickActor(float DeltaSeconds, ELevelTick TickType);
    void AddOwnedComponent(UActorComponent* Component);
    void RemoveOwnedComponent(UActorComponent* Component);
    [[nodiscard]] bool IsActorInitialized() const { return bActorInitialized; }
    // Inside BeginPlay or after it (components registered then begin play at once).
    [[nodiscard]] bool IsBeginningOrInPlay() const { return bHasBegunPlay || bActorBeginningPlay; }
    void BeginDestroy() override;

protected:
    TObjectPtr<USceneComponent> RootComponent;

private:
    void LifeSpanExpired();
    friend class UWorld;

    TObjectPtr<AActor> Owner;
    TObjectPtr<AActor> Instigator;
    // GetComponents' class test: a template, so the component type is complete where it is used.
    template <class T, class TComponent>
    static bool IsOfClass(const TComponent* Component)
    {
        return Component && Component->IsA(T::StaticClass());
    }
    std::vector<TObjectPtr<UActorComponent>> OwnedComponents;
    FString ActorLabel;
    FTimerHandle LifeSpanTimer;
    FVector RootConstructionScale = FVector::OneVector;
    double CreationTime = 0.0;           // world game time at spawn
    int32 WorldListIndex = INDEX_NONE;   // its entry in the world's actor list, kept by the world
    bool bHasBegunPlay = false;
    bool bActorBeginningPlay = false;
    bool bActorIsBeingDestroyed = false;
    bool bActorInitialized = false;
    bool bHidden = false;
    bool bActorEnableCollision = true;
    bool bEndPlayRouted = false;
};
