/*
 * Takes a component from creation through registration and play to destruction, in step with the
 * actor that owns it. PostInitProperties joins it to the owner, RegisterComponent brings it into
 * the world, and play begins either from the owner's BeginPlay or, for a late arrival, right at
 * registration. bRegistered and bHasBegunPlay are the gates: the tick function is registered only
 * when play begins, and ExecuteTick needs both flags.
 */
#include "Framework/ActorComponent.h"

#include "Framework/Actor.h"
#include "Framework/FrameworkLog.h"
#include "Framework/World.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(UActorComponent, CLASS_None)
{
    MORVEK_PROPERTY(ComponentTags);
    MORVEK_PROPERTY(bAutoActivate);
}

void FActorComponentTickFunction::ExecuteTick(float DeltaTime, ELevelTick TickType)
{
    if (!IsValid(Target) || !Target->IsRegistered() || !Target->HasBegunPlay())
        return;
    const AActor* Owner = Target->GetOwner();
    // Components tick through their own function, not through the actor's, so the owner's dilation
    // must be applied here as well to keep both at the same speed.
    const float Dilation = Owner ? Owner->CustomTimeDilation : 1.0f;
    Target->TickComponent(DeltaTime * Dilation, TickType, this);
}

UActorComponent::UActorComponent()
{
    PrimaryComponentTick.Target = this;
    PrimaryComponentTick.bCanEverTick = false;
}

void UActorComponent::PostInitProperties()
{
    UObject::PostInitProperties();
    // The owner is the actor found among the outers, so a component created outside an actor has
    // none and joins no list.
    Owner = GetTypedOuter<AActor>();
    if (AActor* O = Owner.Get())
        O->AddOwnedComponent(this);
}

UWorld* UActorComponent::GetWorld() const
{
    // The owner's world comes first; the outer chain is used only when there is no owner.
    if (AActor* O = Owner.Get())
        return O->GetWorld();
    return UObject::GetWorld();
}

bool UActorComponent::ComponentHasTag(FName Tag) const
{
    return !Tag.IsNone() && std::find(ComponentTags.begin(), ComponentTags.end(), Tag) != ComponentTags.end();
}

// ---- Registration -------------------------------------------------------------------------------

void UActorComponent::RegisterComponent()
{
    if (bRegistered || IsGarbage() || IsTemplate())
        return;
    if (!GetWorld())
    {
        UE_LOG(LogFramework, Warning, "%s cannot register: its owner is not in a world", GetPathName().c_str());
        return;
    }
    // Set before OnRegister, so a nested RegisterComponent call returns at once.
    bRegistered = true;
    OnRegister();
    // Activation comes before BeginPlay, so an auto-activated component is already active there.
    if (bAutoActivate && !bIsActive)
        Activate(true);
    AActor* O = Owner.Get();
    // Covers a component registered during or after its owner's BeginPlay. Before that, the owner
    // starts it later through BeginPlayFromOwner.
    if (O && !bHasBegunPlay && O->IsBeginningOrInPlay())
    {
        RegisterComponentTickFunctions();
        // Set before BeginPlay so that the owner's own pass over its components, which may still
        // be to come, does not start this one twice.
        bHasBegunPlay = true;
        BeginPlay();
    }
}

void UActorComponent::UnregisterComponent()
{
    if (!bRegistered)
        return;
    // Ticking stops first, and bRegistered is cleared last, so OnUnregister still sees the
    // component as registered.
    UnregisterComponentTickFunctions();
    OnUnregister();
    bRegistered = false;
}

void UActorComponent::DestroyComponent(bool bPromoteChildren)
{
    (void)bPromoteChildren;
    if (bIsBeingDestroyed || IsGarbage())
        return;
    // Set first so that a DestroyComponent call from EndPlay or OnUnregister returns at once.
    bIsBeingDestroyed = true;
    RouteEndPlay(EEndPlayReason::Destroyed);
    UnregisterComponent();
    // Leaving the owner's list also clears the owner's root if this component was it.
    if (AActor* O = Owner.Get())
        O->RemoveOwnedComponent(this);
    MarkAsGarbage();
}

void UActorComponent::BeginDestroy()
{
    // The tick function lives inside this object and must be unregistered before the object goes
    // away.
    PrimaryComponentTick.UnRegisterTickFunction();
    UObject::BeginDestroy();
}

// ---- Play ---------------------------------------------------------------------------------------

void UActorComponent::BeginPlay() {}

void UActorComponent::EndPlay(const EEndPlayReason::Type EndPlayReason) { (void)EndPlayReason; }

void UActorComponent::BeginPlayFromOwner()
{
    // An unregistered component is passed over here; RegisterComponent starts its play if it is
    // registered later.
    if (bHasBegunPlay || !bRegistered)
        return;
    RegisterComponentTickFunctions();
    bHasBegunPlay = true;
    BeginPlay();
}

void UActorComponent::RouteEndPlay(EEndPlayReason::Type Reason)
{
    if (bHasBegunPlay)
    {
        // Cleared before EndPlay so that destroying the component from inside it does not send
        // EndPlay again.
        bHasBegunPlay = false;
        EndPlay(Reason);
    }
    UnregisterComponentTickFunctions();
}

// ---- Ticking ------------------------------------------------------------------------------------

void UActorComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    (void)DeltaTime;
    (void)TickType;
    (void)ThisTickFunction;
}

void UActorComponent::SetComponentTickEnabled(bool bEnabled)
{
    if (PrimaryComponentTick.bCanEverTick && !IsTemplate())
        PrimaryComponentTick.SetTickFunctionEnable(bEnabled);
}

void UActorComponent::RegisterComponentTickFunctions()
{
    UWorld* World = GetWorld();
    // The registered check keeps the owner's prerequisite from being added again when the function
    // is already in place.
    if (!World || !PrimaryComponentTick.bCanEverTick || PrimaryComponentTick.IsTickFunctionRegistered())
        return;
    // The owner's tick comes first, so a component sees what its actor did this frame.
    if (AActor* O = Owner.Get(); O && O->PrimaryActorTick.bCanEverTick)
        PrimaryComponentTick.AddPrerequisite(O, O->PrimaryActorTick);
    PrimaryComponentTick.RegisterTickFunction(World->GetTickTaskManager());
}

void UActorComponent::UnregisterComponentTickFunctions() { PrimaryComponentTick.UnRegisterTickFunction(); }

void UActorComponent::AddTickPrerequisiteActor(AActor* PrerequisiteActor)
{
    if (PrimaryComponentTick.bCanEverTick && IsValid(PrerequisiteActor) && PrerequisiteActor->PrimaryActorTick.bCanEverTick)
        PrimaryComponentTick.AddPrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
}

void UActorComponent::AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
    if (PrimaryComponentTick.bCanEverTick && IsValid(PrerequisiteComponent) &&
        PrerequisiteComponent->PrimaryComponentTick.bCanEverTick)
        PrimaryComponentTick.AddPrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
}

void UActorComponent::RemoveTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
    // Only null is ruled out, unlike when adding, so the link to a component already marked as
    // garbage can still be removed.
    if (PrerequisiteComponent)
        PrimaryComponentTick.RemovePrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
}

// ---- Activation ---------------------------------------------------------------------------------

void UActorComponent::Activate(bool bReset)
{
    // bReset lets an already active component run through activation again.
    if (!bReset && bIsActive)
        return;
    // Does nothing for a component that cannot tick; for those, being active is just the flag
    // below.
    SetComponentTickEnabled(true);
    bIsActive = true;
}

void UActorComponent::Deactivate()
{
    if (!bIsActive)
        return;
    SetComponentTickEnabled(false);
    bIsActive = false;
}

void UActorComponent::SetActive(bool bNewActive, bool bReset)
{
    // bReset matters only when switching on.
    if (bNewActive)
        Activate(bReset);
    else
        Deactivate();
}
