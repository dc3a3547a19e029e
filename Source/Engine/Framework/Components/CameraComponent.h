#pragma once
// UCameraComponent: a lens at the component's transform. While registered and active it is a
// candidate for its world's default view (see URenderSceneSubsystem); the player's camera code
// reads GetCameraView. FieldOfView is horizontal, in degrees; OrthoWidth in cm.

#include "Framework/Components/MinimalViewInfo.h"
#include "Framework/Components/PostProcessBlendables.h"
#include "Framework/SceneComponent.h"

class UCameraComponent : public USceneComponent
{
    MORVEK_CLASS(UCameraComponent, USceneComponent)
public:
    UCameraComponent();

    float FieldOfView = 90.0f;
    float OrthoWidth = 512.0f;
    float AspectRatio = 1.777778f;
    bool bConstrainAspectRatio = false;
    ECameraProjectionMode::Type ProjectionMode = ECameraProjectionMode::Perspective;
    // Applied at PostProcessBlendWeight over the scene's volumes.
    FPostProcessSettings PostProcessSettings;
    // A post-process material at Weight (0 switches it off), added after the others.
    void AddOrUpdateBlendable(UMaterialInterface* Material, float InWeight = 1.0f)
    {
        PostProcessBlendables::AddOrUpdate(PostProcessSettings, Material, InWeight);
    }
    void RemoveBlendable(UMaterialInterface* Material) { PostProcessBlendables::Remove(PostProcessSettings, Material); }
    float PostProcessBlendWeight = 1.0f;
    // The view turns with the owning pawn's view rotation instead of the component's.
    bool bUsePawnControlRotation = false;

    void SetFieldOfView(float InFieldOfView) { FieldOfView = InFieldOfView; }
    void SetOrthoWidth(float InOrthoWidth) { OrthoWidth = InOrthoWidth; }
    void SetProjectionMode(ECameraProjectionMode::Type InMode) { ProjectionMode = InMode; }
    void SetAspectRatio(float InAspectRatio) { AspectRatio = InAspectRatio; }
    void SetConstraintAspectRatio(bool bInConstrain) { bConstrainAspectRatio = bInConstrain; }
    void SetPostProcessBlendWeight(float InWeight) { PostProcessBlendWeight = InWeight; }

    // The view from the component's world transform (see bUsePawnControlRotation); the owner is
    // the view's owner.
    virtual void GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView);

protected:
    void OnRegister() override;
    void OnUnregister() override;
};
