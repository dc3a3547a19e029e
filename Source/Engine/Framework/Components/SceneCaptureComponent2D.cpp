/*
 * Keeps one capture entry in the world's render scene in step with this component's lens, target
 * and hidden list. OnRegister obtains the entry's handle and OnUnregister gives it back; in
 * between, ticks, moves and hidden-list changes all go through UpdateSceneCaptureContents, which
 * rebuilds the whole description and overwrites the scene's copy. While no handle is held, list
 * changes are only stored, and the next register sends them. Pushing a description is separate
 * from requesting a picture, which CaptureScene does.
 */
#include "Framework/Components/SceneCaptureComponent2D.h"

#include "Framework/Actor.h"
#include "Framework/Components/MeshComponent.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/Components/TextureRenderTarget2D.h"
#include "Framework/FrameworkLog.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(USceneCaptureComponent2D, CLASS_None)
{
    MORVEK_PROPERTY(TextureTarget);
    MORVEK_PROPERTY(FOVAngle);
    MORVEK_PROPERTY(bCaptureEveryFrame);
    MORVEK_PROPERTY(bCaptureOnMovement);
}

USceneCaptureComponent2D::USceneCaptureComponent2D()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bTickEvenWhenPaused = true;
    // A late tick group, so the pushed view includes movement made by earlier groups in the same
    // frame.
    PrimaryComponentTick.TickGroup = TG_PostUpdateWork;
}

void USceneCaptureComponent2D::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    USceneComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
    // Re-reading the members each tick picks up values written straight to them, such as FOVAngle.
    // Without the flag they reach the scene at the next move, hidden-list change or CaptureScene.
    if (bCaptureEveryFrame)
        UpdateSceneCaptureContents();
}

void USceneCaptureComponent2D::HideComponent(UPrimitiveComponent* InComponent)
{
    TWeakObjectPtr<UPrimitiveComponent> Weak(InComponent);
    if (InComponent && std::find(HiddenComponents.begin(), HiddenComponents.end(), Weak) == HiddenComponents.end())
        HiddenComponents.push_back(Weak);
    UpdateSceneCaptureContents();
}

void USceneCaptureComponent2D::HideActorComponents(AActor* InActor, bool bIncludeFromChildActors)
{
    (void)bIncludeFromChildActors;
    if (!InActor)
        return;
    // Hides the components the actor has now; ones it gains later are not added. The description
    // is pushed once after the loop rather than once per component.
    for (UPrimitiveComponent* Component : InActor->GetComponentsByClass<UPrimitiveComponent>())
    {
        TWeakObjectPtr<UPrimitiveComponent> Weak(Component);
        if (std::find(HiddenComponents.begin(), HiddenComponents.end(), Weak) == HiddenComponents.end())
            HiddenComponents.push_back(Weak);
    }
    UpdateSceneCaptureContents();
}

void USceneCaptureComponent2D::RemoveHiddenComponent(UPrimitiveComponent* InComponent)
{
    std::erase_if(HiddenComponents, [InComponent](const TWeakObjectPtr<UPrimitiveComponent>& W) {
        // Entries whose component has died go too, so a null argument still tidies the list.
        return !W.IsValid() || W.Get() == InComponent;
    });
    UpdateSceneCaptureContents();
}

void USceneCaptureComponent2D::ClearHiddenComponents()
{
    HiddenComponents.clear();
    UpdateSceneCaptureContents();
}

void USceneCaptureComponent2D::UpdateSceneCaptureContents()
{
    URenderSceneSubsystem* Subsystem = RenderSubsystem.Get();
    // Moves and hide calls can arrive while no handle is held. They end here, and the push in
    // OnRegister later sends the state they left.
    if (!Subsystem || !CaptureHandle.IsValid())
        return;
    FMinimalViewInfo Lens;
    Lens.Location = GetComponentLocation();
    Lens.Rotation = GetComponentRotation();
    Lens.FOV = FOVAngle;
    Lens.ProjectionMode = ProjectionType;
    Lens.OrthoWidth = OrthoWidth;
    Lens.PostProcessSettings = PostProcessSettings;
    Lens.PostProcessBlendWeight = PostProcessBlendWeight;
    FSceneCaptureDesc Desc;
    Desc.View = Lens.ToSceneView();
    // The capture fields must follow the conversion, because assigning its result replaces the
    // whole view.
    Desc.View.bIsSceneCapture = true;
    Desc.View.bUseCustomProjection = bUseCustomProjectionMatrix;
    Desc.View.CustomProjection = CustomProjectionMatrix;
    // The list accepts any primitive, but only meshes with a valid handle can be named to the
    // scene. Handles are looked up afresh on each push, so a mesh that gets its handle later is
    // covered from the next push on.
    for (const TWeakObjectPtr<UPrimitiveComponent>& Weak : HiddenComponents)
        if (const UMeshComponent* Mesh = Cast<UMeshComponent>(Weak.Get()); Mesh && Mesh->GetPrimitiveHandle().IsValid())
            Desc.View.HiddenPrimitives.push_back(Mesh->GetPrimitiveHandle());
    if (UTextureRenderTarget2D* Target = TextureTarget.Get())
        Desc.Target = Target->GetTextureHandle();
    Desc.bCaptureEveryFrame = bCaptureEveryFrame;
    Subsystem->GetScene().UpdateSceneCapture(CaptureHandle, Desc);
}

void USceneCaptureComponent2D::CaptureScene()
{
    URenderSceneSubsystem* Subsystem = RenderSubsystem.Get();
    if (!Subsystem || !CaptureHandle.IsValid())
        return;
    if (!TextureTarget || !TextureTarget->GetTextureHandle().IsValid())
    {
        UE_LOG(LogFramework, Warning, "%s: no render target to capture into", GetName().c_str());
        return;
    }
    // Pushed before the request, so that the capture is asked for with the current lens, target
    // and hidden list.
    UpdateSceneCaptureContents();
    Subsystem->GetScene().RequestCapture(CaptureHandle);
}

void USceneCaptureComponent2D::OnRegister()
{
    USceneComponent::OnRegister();
    URenderSceneSubsystem* Subsystem = URenderSceneSubsystem::Get(this);
    // A handle already held is kept; adding a second entry would overwrite it and leave the first
    // with nothing to remove it by.
    if (!Subsystem || CaptureHandle.IsValid())
        return;
    RenderSubsystem = Subsystem;
    // Added with an empty description just to get the handle, without which the update below would
    // return early.
    CaptureHandle = Subsystem->GetScene().AddSceneCapture(FSceneCaptureDesc());
    UpdateSceneCaptureContents();
}

void USceneCaptureComponent2D::OnUnregister()
{
    if (URenderSceneSubsystem* Subsystem = RenderSubsystem.Get(); Subsystem && CaptureHandle.IsValid())
        Subsystem->GetScene().RemoveSceneCapture(CaptureHandle);
    // Reset even when the subsystem is already gone, since a stale handle would make the next
    // OnRegister return without adding an entry.
    CaptureHandle.Reset();
    RenderSubsystem = nullptr;
    USceneComponent::OnUnregister();
}

void USceneCaptureComponent2D::OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags)
{
    USceneComponent::OnUpdateTransform(UpdateTransformFlags);
    UpdateSceneCaptureContents();
}
