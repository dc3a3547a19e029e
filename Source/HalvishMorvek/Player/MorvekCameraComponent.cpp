/*
 * Lets the base camera fill the view first, so that a positive near clip override has the last
 * word.
 */
#include "Player/MorvekCameraComponent.h"

MORVEK_IMPLEMENT_CLASS(UMorvekCameraComponent, CLASS_None) {}

void UMorvekCameraComponent::GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView)
{
    Super::GetCameraView(DeltaTime, DesiredView);
    if (NearClipOverride > 0.0f)
        DesiredView.PerspectiveNearClipPlane = NearClipOverride;
}
