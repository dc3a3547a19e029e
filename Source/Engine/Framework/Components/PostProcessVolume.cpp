/*
 * Hands an actor's post-process settings to the component it owns as its root. The copy runs at
 * BeginPlay and on each tick, and ends by making the component send at once.
 */
#include "Framework/Components/PostProcessVolume.h"

MORVEK_IMPLEMENT_CLASS(APostProcessVolume, CLASS_None)
{
    MORVEK_PROPERTY(Priority);
    MORVEK_PROPERTY(BlendWeight);
    MORVEK_PROPERTY(bUnbound);
    MORVEK_PROPERTY(bEnabled);
}

APostProcessVolume::APostProcessVolume()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bTickEvenWhenPaused = true;
    PrimaryActorTick.TickGroup = TG_PostUpdateWork;
    Component = CreateDefaultSubobject<UPostProcessComponent>("PostProcessComponent");
    RootComponent = Component.Get();
}

void APostProcessVolume::MarkRenderStateDirty()
{
    UPostProcessComponent* PostProcess = Component.Get();
    if (!PostProcess)
        return;
    // The actor's members win: values written straight to the component are overwritten by the
    // next copy.
    PostProcess->Settings = Settings;
    PostProcess->Priority = Priority;
    PostProcess->BlendWeight = BlendWeight;
    PostProcess->bUnbound = bUnbound;
    PostProcess->bEnabled = bEnabled;
    PostProcess->MarkRenderStateDirty();
}

void APostProcessVolume::BeginPlay()
{
    AActor::BeginPlay();
    MarkRenderStateDirty();
}

void APostProcessVolume::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    MarkRenderStateDirty();
}
