/*
 * Runs an actor's life in a world and passes transform, attachment and collision requests on to
 * its root and owned components. FinishSpawning places the root, runs the construction hooks and,
 * in a world already in play, goes on to DispatchBeginPlay; Destroy takes the actor down through
 * RouteEndPlay, unregistration and removal from the world. Private flags shared by these methods
 * stop a step from running twice or after destruction. The play and unregister loops walk the copy
 * made by GetComponents, so components may come and go while their callbacks run.
 */
#include "Framework/Actor.h"

#include "Framework/ActorComponent.h"
#include "Framework/Components/PrimitiveComponent.h"
#include "Framework/FrameworkLog.h"
#include "Framework/SceneComponent.h"
#include "Framework/TimerManager.h"
#include "Framework/World.h"
#include "Framework/WorldSettings.h"
#include "Physics/HitResult.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(AActor, CLASS_None)
{
    MORVEK_PROPERTY(Tags);
    MORVEK_PROPERTY(CustomTimeDilation);
    MORVEK_PROPERTY(InitialLifeSpan);
}

// The actor's own dilation is applied here, on top of the delta passed in: 0.02 s with
// CustomTimeDilation 0.5 reaches Tick as 0.01 s.
void FActorTickFunction::ExecuteTick(float DeltaTime, ELevelTick TickType)
{
    if (IsValid(Target))
        Target->TickActor(DeltaTime * Target->CustomTimeDilation, TickType);
}

AActor::AActor()
{
    // Ticking is opt-in. DispatchBeginPlay reads bCanEverTick once to decide whether to register
    // the tick, so a subclass that ticks must set it before then, normally in its constructor.
    PrimaryActorTick.Target = this;
    PrimaryActorTick.bCanEverTick = false;
}

UWorld* AActor::GetWorld() const { return UObject::GetWorld(); }

bool AActor::ActorHasTag(FName Tag) const
{
    // NAME_None never matches, even if the list holds such an entry.
    return !Tag.IsNone() && std::find(Tags.begin(), Tags.end(), Tag) != Tags.end();
}

FString AActor::GetActorLabel() const { return ActorLabel.empty() ? GetName() : ActorLabel; }

// ---- Play ---------------------------------------------------------------------------------------

void AActor::DispatchBeginPlay()
{
    UWorld* World = GetWorld();
    // bActorBeginningPlay catches a call made from inside BeginPlay, when bHasBegunPlay is not set
    // yet.
    if (bHasBegunPlay || bActorBeginningPlay || bActorIsBeingDestroyed || IsGarbage() || !World)
        return;
    // Set before BeginPlay so that IsBeginningOrInPlay is already true there, and a component
    // registered inside BeginPlay begins play at once.
    bActorBeginningPlay = true;
    // The tick is registered before BeginPlay, but TickActor drops ticks until bHasBegunPlay is
    // set at the end.
    if (PrimaryActorTick.bCanEverTick)
        PrimaryActorTick.RegisterTickFunction(World->GetTickTaskManager());
    // Started before BeginPlay so that BeginPlay has the last word: with InitialLifeSpan 5, a
    // SetLifeSpan(0) there cancels the timer.
    if (InitialLifeSpan > 0.0f)
        SetLifeSpan(InitialLifeSpan);
    // BeginPlay may destroy the actor, so garbage is checked before the components are visited
    // again. For components that the base BeginPlay already started, BeginPlayFromOwner returns
    // early.
    BeginPlay();
    // Components of a subclass whose BeginPlay skipped the base one still begin play.
    if (!IsGarbage())
        for (UActorComponent* C : GetComponents())
            C->BeginPlayFromOwner();
    bActorBeginningPlay = false;
    // If BeginPlay destroyed the actor, RouteEndPlay has already cleared the play flags, and this
    // must not turn bHasBegunPlay back on.
    bHasBegunPlay = !bActorIsBeingDestroyed && !IsGarbage();
}

void AActor::BeginPlay()
{
    // An override that calls this first finds its registered components in play; one that calls it
    // last runs its own code before theirs.
    for (UActorComponent* C : GetComponents())
        C->BeginPlayFromOwner();
}

void AActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    (void)EndPlayReason;
    // This also drops the life span timer, which is bound to this actor.
    if (UWorld* World = GetWorld())
        World->GetTimerManager().ClearAllTimersForObject(this);
}

void AActor::RouteEndPlay(EEndPlayReason::Type Reason)
{
    // Nothing here clears this flag, so EndPlay runs at most once however many paths lead to it.
    if (bEndPlayRouted)
        return;
    bEndPlayRouted = true;
    // An actor that never began play gets no EndPlay. One destroyed from inside its own BeginPlay
    // does, because bActorBeginningPlay is still set.
    if (bHasBegunPlay || bActorBeginningPlay)
    {
        EndPlay(Reason);
        for (UActorComponent* C : GetComponents())
            C->RouteEndPlay(Reason);
        // Cleared a second time because an EndPlay override may skip the base one, and the
        // components' EndPlay may have set new timers on this actor.
        if (UWorld* World = GetWorld())
            World->GetTimerManager().ClearAllTimersForObject(this);
    }
    bHasBegunPlay = false;
    bActorBeginningPlay = false;
    // Done outside the check above, so the tick function is released whether or not play had
    // begun.
    PrimaryActorTick.UnRegisterTickFunction();
}

bool AActor::Destroy()
{
    if (bActorIsBeingDestroyed || IsGarbage())
        return true;
    // Set before any callback, so that a nested Destroy from Destroyed or EndPlay returns at once.
    bActorIsBeingDestroyed = true;
    Destroyed();

    // Attached actors outlive this one: they are let go where they stand in the world. They are
    // gathered into a separate list first, because detaching changes the child lists being read.
    std::vector<AActor*> Attached;
    GetAttachedActors(Attached);
    for (AActor* Child : Attached)
        Child->DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);
    DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);

    // EndPlay runs while the components are still registered and neither they nor the actor are
    // marked as garbage by this call, so overrides can still use them.
    RouteEndPlay(EEndPlayReason::Destroyed);
    UnregisterAllComponents();
    if (UWorld* World = GetWorld())
        World->RemoveActor(this);
    // Left to the end because IsValid and weak pointers stop recognising the actor from here on.
    MarkAsGarbage();
    return true;
}

void AActor::BeginDestroy()
{
    // The tick function is a member of this object, so it has to leave the tick manager before the
    // memory goes.
    PrimaryActorTick.UnRegisterTickFunction();
    UObject::BeginDestroy();
}

void AActor::SetLifeSpan(float InLifespan)
{
    UWorld* World = GetWorld();
    if (!World)
        return;
    FTimerManager& Timers = World->GetTimerManager();
    // Zero and negative values both cancel a running life span. Without a world there is no timer
    // manager, so the call does nothing.
    if (InLifespan > 0.0f)
        Timers.SetTimer(LifeSpanTimer, this, &AActor::LifeSpanExpired, InLifespan);
    else
        Timers.ClearTimer(LifeSpanTimer);
}

float AActor::GetLifeSpan() const
{
    UWorld* World = GetWorld();
    if (!World)
        return 0.0f;
    const float Remaining = World->GetTimerManager().GetTimerRemaining(LifeSpanTimer);
    // A negative remaining time is reported as 0, so callers never see a value below zero.
    return Remaining < 0.0f ? 0.0f : Remaining;
}

float AActor::GetGameTimeSinceCreation() const
{
    const UWorld* World = GetWorld();
    // The subtraction is done in double and only the small result is narrowed. At 100000 s a float
    // steps by about 0.008 s, which would make the age of a young actor coarse.
    return World ? float(World->GetTimeSeconds() - CreationTime) : 0.0f;
}

void AActor::LifeSpanExpired() { Destroy(); }

void AActor::FinishSpawning(const FTransform& Transform, bool bIsDefaultTransform)
{
    // bActorInitialized makes a second call do nothing once the first has got through
    // PostInitializeComponents.
    if (bActorInitialized || IsGarbage())
        return;
    // The root's constructed scale is kept as a factor: a RootConstructionScale of 2 with a spawn
    // scale of 3 gives a world scale of 6 on that axis. Location and rotation are replaced
    // outright.
    if (!bIsDefaultTransform)
        if (USceneComponent* Root = RootComponent.Get())
            Root->SetWorldTransform(FTransform(Transform.GetRotation(), Transform.GetLocation(),
                                               RootConstructionScale * Transform.GetScale3D()));
    // Passes the transform the actor really has, which differs from the argument when the spawn
    // default is kept or there is no root. OnConstruction may destroy the actor, hence the check
    // after it.
    OnConstruction(GetActorTransform());
    if (IsGarbage())
        return;
    PostInitializeComponents();
    bActorInitialized = true;
    // PostInitializeComponents may have destroyed the actor too, so garbage is checked again. If
    // the world has not begun play, BeginPlay is left until it does.
    UWorld* World = GetWorld();
    if (World && World->HasBegunPlay() && !IsGarbage())
        DispatchBeginPlay();
}

// ---- Ticking ------------------------------------------------------------------------------------

void AActor::Tick(float DeltaSeconds) { (void)DeltaSeconds; }

void AActor::TickActor(float DeltaSeconds, ELevelTick TickType)
{
    (void)TickType;
    // The tick function is registered before BeginPlay has finished, so ticks outside play are
    // dropped here.
    if (bHasBegunPlay && !bActorIsBeingDestroyed)
        Tick(DeltaSeconds);
}

void AActor::SetActorTickEnabled(bool bEnabled)
{
    // Has no effect on an actor that can never tick or on a template.
    if (PrimaryActorTick.bCanEverTick && !IsTemplate())
        PrimaryActorTick.SetTickFunctionEnable(bEnabled);
}

void AActor::AddTickPrerequisiteActor(AActor* PrerequisiteActor)
{
    // Both sides must be able to tick, since a prerequisite that never ticks gives nothing to wait
    // for, and an actor cannot wait for itself.
    if (PrimaryActorTick.bCanEverTick && IsValid(PrerequisiteActor) && PrerequisiteActor != this &&
        PrerequisiteActor->PrimaryActorTick.bCanEverTick)
        PrimaryActorTick.AddPrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
}

void AActor::AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
    if (PrimaryActorTick.bCanEverTick && IsValid(PrerequisiteComponent) && PrerequisiteComponent->PrimaryComponentTick.bCanEverTick)
        PrimaryActorTick.AddPrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
}

float AActor::GetActorTimeDilation() const
{
    const UWorld* World = GetWorld();
    const AWorldSettings* Settings = World ? World->GetWorldSettings() : nullptr;
    // The two factors multiply: world 0.5 and actor 0.5 give 0.25. Without a world or its
    // settings, only the actor's factor counts.
    return (Settings ? Settings->GetEffectiveTimeDilation() : 1.0f) * CustomTimeDilation;
}

// ---- Hidden and collision -----------------------------------------------------------------------

void AActor::SetActorHiddenInGame(bool bNewHidden)
{
    if (bHidden == bNewHidden)
        return;
    // The flag changes before the components are told, so any that read IsHidden in reply see the
    // new value.
    bHidden = bNewHidden;
    for (UActorComponent* C : GetComponents())
        if (USceneComponent* S = Cast<USceneComponent>(C))
            S->NotifyVisibilityChanged();
}

void AActor::SetActorEnableCollision(bool bNewActorEnableCollision)
{
    if (bActorEnableCollision == bNewActorEnableCollision)
        return;
    // Stored first for the same reason: a primitive that asks GetActorEnableCollision in the
    // callback must get the new answer.
    bActorEnableCollision = bNewActorEnableCollision;
    for (UActorComponent* C : GetComponents())
        if (UPrimitiveComponent* P = Cast<UPrimitiveComponent>(C))
            P->OnActorEnableCollisionChanged();
}

// ---- Transform ----------------------------------------------------------------------------------

bool AActor::SetRootComponent(USceneComponent* NewRootComponent)
{
    // The root must be owned by this actor, since the actor's transform is read and written
    // through it. Null is accepted and leaves the actor without a root.
    if (NewRootComponent && NewRootComponent->GetOwner() != this)
    {
        UE_LOG(LogFramework, Warning, "%s: root component %s belongs to another actor", GetName().c_str(),
               NewRootComponent->GetName().c_str());
        return false;
    }
    // Only the pointer changes; no component is attached or moved to fit the new root.
    RootComponent = NewRootComponent;
    return true;
}

FVector AActor::GetActorLocation() const { return RootComponent ? RootComponent->GetComponentLocation() : FVector::ZeroVector; }
FRotator AActor::GetActorRotation() const { return RootComponent ? RootComponent->GetComponentRotation() : FRotator(0.0, 0.0, 0.0); }
FQuat AActor::GetActorQuat() const { return RootComponent ? RootComponent->GetComponentQuat() : FQuat::Identity; }
FVector AActor::GetActorScale3D() const { return RootComponent ? RootComponent->GetComponentScale() : FVector::OneVector; }
FTransform AActor::GetActorTransform() const { return RootComponent ? RootComponent->GetComponentTransform() : FTransform(); }
// The direction vectors come from the quaternion, so an actor without a root gets the axes of the
// identity rotation.
FVector AActor::GetActorForwardVector() const { return GetActorQuat().GetForwardVector(); }
FVector AActor::GetActorRightVector() const { return GetActorQuat().GetRightVector(); }
FVector AActor::GetActorUpVector() const { return GetActorQuat().GetUpVector(); }

bool AActor::SetActorLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (!RootComponent)
        return false;
    if (!bSweep)
    {
        RootComponent->SetWorldLocation(NewLocation, false, OutSweepHitResult, Teleport);
        return true;
    }
    // MoveComponent takes an offset, not a target: going from X 100 to X 150 passes 50. The
    // current rotation is passed so that it stays as it is.
    return RootComponent->MoveComponent(NewLocation - GetActorLocation(), GetActorQuat(), true, OutSweepHitResult,
                                        MOVECOMP_NoFlags, Teleport);
}

bool AActor::SetActorRotation(const FRotator& NewRotation, bool)
{
    // The unnamed teleport argument is ignored here and in the quaternion form.
    if (!RootComponent)
        return false;
    RootComponent->SetWorldRotation(NewRotation);
    return true;
}

bool AActor::SetActorRotation(const FQuat& NewRotation, bool)
{
    if (!RootComponent)
        return false;
    RootComponent->SetWorldRotation(NewRotation);
    return true;
}

bool AActor::SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep,
                                         FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (!RootComponent)
        return false;
    if (!bSweep)
    {
        RootComponent->SetWorldLocationAndRotation(NewLocation, NewRotation, false, OutSweepHitResult, Teleport);
        return true;
    }
    // The location goes in as an offset but the rotation as the final value, so only the location
    // is subtracted.
    return RootComponent->MoveComponent(NewLocation - GetActorLocation(), NewRotation.Quaternion(), true,
                                        OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
}

bool AActor::SetActorLocationAndRotation(const FVector& NewLocation, const FQuat& NewRotation, bool bSweep,
                                         FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (!RootComponent)
        return false;
    if (!bSweep)
    {
        RootComponent->SetWorldLocationAndRotation(NewLocation, NewRotation, false, OutSweepHitResult, Teleport);
        return true;
    }
    return RootComponent->MoveComponent(NewLocation - GetActorLocation(), NewRotation, true, OutSweepHitResult,
                                        MOVECOMP_NoFlags, Teleport);
}

void AActor::SetActorScale3D(const FVector& NewScale3D)
{
    if (RootComponent)
        RootComponent->SetWorldScale3D(NewScale3D);
}

void AActor::SetActorRelativeScale3D(const FVector& NewScale3D)
{
    if (RootComponent)
        RootComponent->SetRelativeScale3D(NewScale3D);
}

bool AActor::SetActorTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (!RootComponent)
        return false;
    if (!bSweep)
    {
        // SetWorldTransform takes no hit result, so one is filled in here for the unswept move.
        // This has to come before the move, while GetActorLocation is still the starting point.
        if (OutSweepHitResult)
            *OutSweepHitResult = FHitResult(GetActorLocation(), NewTransform.GetLocation());
        RootComponent->SetWorldTransform(NewTransform);
        return true;
    }
    // Scale at once, then the swept move with the new rotation.
    RootComponent->SetWorldScale3D(NewTransform.GetScale3D());
    // The new scale is already in place by now, so a false result does not mean that nothing
    // changed.
    return RootComponent->MoveComponent(NewTransform.GetLocation() - GetActorLocation(), NewTransform.GetRotation(), true,
                                        OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
}

void AActor::AddActorWorldOffset(const FVector& DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    // Without a root nothing happens and OutSweepHitResult keeps whatever the caller had in it.
    if (RootComponent)
        RootComponent->AddWorldOffset(DeltaLocation, bSweep, OutSweepHitResult, Teleport);
}

void AActor::AddActorWorldRotation(const FRotator& DeltaRotation, bool, FHitResult* OutSweepHitResult, ETeleportType)
{
    // Rotations are not swept, so the result is a fresh hit that starts and ends at the actor's
    // location, replacing anything stale. It is written even without a root.
    if (OutSweepHitResult)
        *OutSweepHitResult = FHitResult(GetActorLocation(), GetActorLocation());
    if (RootComponent)
        RootComponent->AddWorldRotation(DeltaRotation);
}

void AActor::AddActorLocalOffset(const FVector& DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (RootComponent)
        RootComponent->AddLocalOffset(DeltaLocation, bSweep, OutSweepHitResult, Teleport);
}

void AActor::AddActorLocalRotation(const FRotator& DeltaRotation, bool, FHitResult* OutSweepHitResult, ETeleportType)
{
    // Same fresh result as for the world rotation, with start and end at the current location.
    if (OutSweepHitResult)
        *OutSweepHitResult = FHitResult(GetActorLocation(), GetActorLocation());
    if (RootComponent)
        RootComponent->AddLocalRotation(DeltaRotation);
}

// ---- Bounds -------------------------------------------------------------------------------------

FBox AActor::GetComponentsBoundingBox(bool bNonColliding, bool bIncludeFromChildActors) const
{
    // Starts out invalid and stays so until a primitive adds its bounds, which lets callers tell
    // no bounds from a tiny box.
    FBox Box;
    for (UActorComponent* C : GetComponents())
    {
        const UPrimitiveComponent* P = Cast<UPrimitiveComponent>(C);
        // bNonColliding lifts only the collision test; an unregistered primitive is left out
        // either way.
        if (P && P->IsRegistered() && (bNonColliding || P->IsCollisionEnabled()))
            Box += P->GetBounds().GetBox();
    }
    if (bIncludeFromChildActors)
    {
        std::vector<AActor*> Children;
        GetAttachedActors(Children, true, true);
        // The list already holds every level of attached actors, so each is asked for its own
        // components only. Passing true would walk the deeper ones again.
        for (const AActor* Child : Children)
            Box += Child->GetComponentsBoundingBox(bNonColliding, false);
    }
    return Box;
}

void AActor::GetActorBounds(bool bOnlyCollidingComponents, FVector& OutOrigin, FVector& OutBoxExtent, bool bIncludeFromChildActors) const
{
    // The flag is inverted because the two methods word it the opposite way round.
    const FBox Box = GetComponentsBoundingBox(!bOnlyCollidingComponents, bIncludeFromChildActors);
    if (Box.IsValid)
    {
        // A box from (10, 0, 0) to (30, 20, 10) gives origin (20, 10, 5) and extent (10, 10, 5).
        Box.GetCenterAndExtents(OutOrigin, OutBoxExtent);
        return;
    }
    OutOrigin = FVector::ZeroVector;
    OutBoxExtent = FVector::ZeroVector;
}

// ---- Attachment ---------------------------------------------------------------------------------

bool AActor::AttachToActor(AActor* ParentActor, const FAttachmentTransformRules& Rules, FName SocketName)
{
    if (!IsValid(ParentActor) || ParentActor == this)
        return false;
    // A parent without a root component is turned down by the null check in AttachToComponent.
    return AttachToComponent(ParentActor->GetRootComponent(), Rules, SocketName);
}

bool AActor::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& Rules, FName SocketName)
{
    if (!RootComponent || !Parent)
        return false;
    return RootComponent->AttachToComponent(Parent, Rules, SocketName);
}

void AActor::DetachFromActor(const FDetachmentTransformRules& Rules)
{
    if (RootComponent)
        RootComponent->DetachFromComponent(Rules);
}

AActor* AActor::GetAttachParentActor() const { return RootComponent ? RootComponent->GetAttachParentActor() : nullptr; }

void AActor::GetAttachedActors(std::vector<AActor*>& OutActors, bool bResetArray, bool bRecursivelyIncludeAttachedActors) const
{
    if (bResetArray)
        OutActors.clear();
    // Looks at every owned scene component, not just the root, because another actor may be
    // attached to any of them.
    for (const TObjectPtr<UActorComponent>& C : OwnedComponents)
    {
        const UActorComponent* Component = C.Get();
        const USceneComponent* S = Component ? Component->AsSceneComponent() : nullptr;
        if (!S)
            continue;
        S->ForEachAttachChild([&](USceneComponent* Child) {
            AActor* ChildOwner = Child->GetOwner();
            // Children owned by this actor are part of its own component tree and do not count.
            // The search in OutActors lists an actor once even if it is attached through two
            // components.
            if (!ChildOwner || ChildOwner == this || std::find(OutActors.begin(), OutActors.end(), ChildOwner) != OutActors.end())
                return;
            // Added before going deeper, so the duplicate check also stops a second visit. With C
            // attached to B and B to this actor, the order is B, C; the nested call passes false
            // to keep what is already collected.
            OutActors.push_back(ChildOwner);
            if (bRecursivelyIncludeAttachedActors)
                ChildOwner->GetAttachedActors(OutActors, false, true);
        });
    }
}

// ---- Components ---------------------------------------------------------------------------------

std::vector<UActorComponent*> AActor::GetComponents() const
{
    // Returns a copy without null entries, so callers may add or remove components while walking
    // it.
    std::vector<UActorComponent*> Out;
    Out.reserve(OwnedComponents.size());
    for (const TObjectPtr<UActorComponent>& C : OwnedComponents)
        if (UActorComponent* Comp = C.Get())
            Out.push_back(Comp);
    return Out;
}

UActorComponent* AActor::FindComponentByClass(const UClass* ComponentClass) const
{
    // The first match in list order wins, and a component of a derived class counts as a match.
    for (const TObjectPtr<UActorComponent>& C : OwnedComponents)
        if (UActorComponent* Comp = C.Get(); Comp && Comp->IsA(ComponentClass))
            return Comp;
    return nullptr;
}

std::vector<UActorComponent*> AActor::GetComponentsByTag(const UClass* ComponentClass, FName Tag) const
{
    std::vector<UActorComponent*> Out;
    // A null ComponentClass matches every class, leaving the tag as the only filter.
    for (UActorComponent* C : GetComponents())
        if ((!ComponentClass || C->IsA(ComponentClass)) && C->ComponentHasTag(Tag))
            Out.push_back(C);
    return Out;
}

void AActor::AddOwnedComponent(UActorComponent* Component)
{
    // Adding the same component again changes nothing, so each is visited once by the loops over
    // this list.
    if (std::find(OwnedComponents.begin(), OwnedComponents.end(), Component) == OwnedComponents.end())
        OwnedComponents.push_back(Component);
}

void AActor::RemoveOwnedComponent(UActorComponent* Component)
{
    // Entries that have become null are swept out along with the one being removed.
    std::erase_if(OwnedComponents, [Component](const TObjectPtr<UActorComponent>& C) { return C.Get() == Component || !C; });
    // Dropping the root sends the transform getters back to their defaults instead of reading a
    // component the actor no longer owns.
    if (RootComponent.Get() == Component)
        RootComponent = nullptr;
}

void AActor::RegisterAllComponents()
{
    // Registration may add components (a component making others in OnRegister): index loop.
    for (size_t I = 0; I < OwnedComponents.size(); ++I)
        if (UActorComponent* C = OwnedComponents[I].Get())
            C->RegisterComponent();
}

void AActor::UnregisterAllComponents()
{
    for (UActorComponent* C : GetComponents())
        C->UnregisterComponent();
}
