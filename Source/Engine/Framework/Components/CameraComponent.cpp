/*
 * Fills a view from the component's transform and lens settings, and lists the camera with its
 * world's render scene subsystem while registered. GetCameraView reads the fields on each call, so
 * a changed setting shows in the next view without any notice.
 */
#include "Framework/Components/CameraComponent.h"

#include "Framework/Actor.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/Pawn.h"

MORVEK_IMPLEMENT_CLASS(UCameraComponent, CLASS_None)
{
    MORVEK_PROPERTY(FieldOfView);
    MORVEK_PROPERTY(OrthoWidth);
    MORVEK_PROPERTY(AspectRatio);
    MORVEK_PROPERTY(bConstrainAspectRatio);
    MORVEK_PROPERTY(PostProcessBlendWeight);
    MORVEK_PROPERTY(bUsePawnControlRotation);
}

UCameraComponent::UCameraComponent()
{
    // Only active cameras are candidates for the default view, so a new one activates by itself.
    bAutoActivate = true;
}

void UCameraComponent::GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView)
{
    (void)DeltaTime;
    DesiredView.Location = GetComponentLocation();
    DesiredView.Rotation = GetComponentRotation();
    // If the owner is not a pawn, the component's rotation set above stands.
    if (const APawn* Pawn = bUsePawnControlRotation ? Cast<APawn>(GetOwner()) : nullptr)
        DesiredView.Rotation = Pawn->GetViewRotation();
    DesiredView.FOV = FieldOfView;
    DesiredView.ProjectionMode = ProjectionMode;
    DesiredView.OrthoWidth = OrthoWidth;
    DesiredView.AspectRatio = AspectRatio;
    DesiredView.bConstrainAspectRatio = bConstrainAspectRatio;
    DesiredView.PostProcessSettings = PostProcessSettings;
    DesiredView.PostProcessBlendWeight = PostProcessBlendWeight;
    DesiredView.ViewOwnerId = URenderSceneSubsystem::GetOwnerId(GetOwner());
}

void UCameraComponent::OnRegister()
{
    USceneComponent::OnRegister();
    if (URenderSceneSubsystem* Subsystem = URenderSceneSubsystem::Get(this))
        Subsystem->AddCamera(this);
}

void UCameraComponent::OnUnregister()
{
    // The reverse of OnRegister: the camera leaves the subsystem before the base class unregisters
    // the component.
    if (URenderSceneSubsystem* Subsystem = URenderSceneSubsystem::Get(this))
        Subsystem->RemoveCamera(this);
    USceneComponent::OnUnregister();
}
