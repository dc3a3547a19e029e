/*
 * Mirrors a block of post-process settings into the render scene as one volume, held by handle
 * from OnRegister to OnUnregister. The tick resends the whole description each time, which is how
 * direct writes to the members reach the scene without a setter.
 */
#include "Framework/Components/PostProcessComponent.h"

#include "Framework/Components/RenderSceneSubsystem.h"

MORVEK_IMPLEMENT_CLASS(UPostProcessComponent, CLASS_None)
{
    MORVEK_PROPERTY(Priority);
    MORVEK_PROPERTY(BlendWeight);
    MORVEK_PROPERTY(bUnbound);
    MORVEK_PROPERTY(bEnabled);
}

UPostProcessComponent::UPostProcessComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bTickEvenWhenPaused = true;
    PrimaryComponentTick.TickGroup = TG_PostUpdateWork;
}

void UPostProcessComponent::MarkRenderStateDirty()
{
    // Does nothing before registration or once the subsystem is gone.
    URenderSceneSubsystem* Subsystem = RenderSubsystem.Get();
    if (!Subsystem || !VolumeHandle.IsValid())
        return;
    FPostProcessVolumeDesc Desc;
    Desc.Settings = Settings;
    Desc.Priority = Priority;
    Desc.BlendWeight = BlendWeight;
    Desc.bUnbound = bUnbound;
    Desc.bEnabled = bEnabled;
    Subsystem->GetScene().UpdatePostProcessVolume(VolumeHandle, Desc);
}

void UPostProcessComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    USceneComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
    MarkRenderStateDirty();
}

void UPostProcessComponent::OnRegister()
{
    USceneComponent::OnRegister();
    URenderSceneSubsystem* Subsystem = URenderSceneSubsystem::Get(this);
    if (!Subsystem || VolumeHandle.IsValid())
        return;
    RenderSubsystem = Subsystem;
    // The volume starts with a default description. Subsystem and handle must be stored first,
    // because MarkRenderStateDirty returns early without them.
    VolumeHandle = Subsystem->GetScene().AddPostProcessVolume(FPostProcessVolumeDesc());
    MarkRenderStateDirty();
}

void UPostProcessComponent::OnUnregister()
{
    // The subsystem is held weakly and may already be gone; the handle is dropped either way.
    if (URenderSceneSubsystem* Subsystem = RenderSubsystem.Get(); Subsystem && VolumeHandle.IsValid())
        Subsystem->GetScene().RemovePostProcessVolume(VolumeHandle);
    VolumeHandle.Reset();
    RenderSubsystem = nullptr;
    USceneComponent::OnUnregister();
}
