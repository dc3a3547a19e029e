#pragma once
// USceneCaptureComponent2D: a camera that renders its world's scene into a render target, from
// the component's transform. With bCaptureEveryFrame it renders every frame; otherwise only on
// CaptureScene (during the next rendered frame, before the main view). A custom projection
// uses the renderer's convention (row vectors, view X right / Y up / Z forward, reversed depth:
// see FSceneView). Hidden components are never drawn in the capture; primitives flagged visible
// in scene captures only appear here and not in the main view.

#include "Framework/Components/MinimalViewInfo.h"
#include "Framework/SceneComponent.h"
#include "Object/ObjectPtr.h"
#include "Object/WeakObjectPtr.h"
#include "Render/RenderHandles.h"

#include <vector>

class UPrimitiveComponent;
class URenderSceneSubsystem;
class UTextureRenderTarget2D;

class USceneCaptureComponent2D : public USceneComponent
{
    MORVEK_CLASS(USceneCaptureComponent2D, USceneComponent)
public:
    USceneCaptureComponent2D();

    TObjectPtr<UTextureRenderTarget2D> TextureTarget;
    float FOVAngle = 90.0f;                    // horizontal, degrees
    ECameraProjectionMode::Type ProjectionType = ECameraProjectionMode::Perspective;
    float OrthoWidth = 512.0f;
    bool bCaptureEveryFrame = true;
    bool bCaptureOnMovement = true;            // accepted; captures follow bCaptureEveryFrame
    bool bUseCustomProjectionMatrix = false;
    FMatrix CustomProjectionMatrix = FMatrix::Identity;
    float MaxViewDistanceOverride = -1.0f;     // accepted; the capture draws the whole scene
    FPostProcessSettings PostProcessSettings;
    float PostProcessBlendWeight = 1.0f;
    std::vector<TWeakObjectPtr<UPrimitiveComponent>> HiddenComponents;

    void HideComponent(UPrimitiveComponent* InComponent);
    // Every primitive component of the actor.
    void HideActorComponents(AActor* InActor, bool bIncludeFromChildActors = false);
    void RemoveHiddenComponent(UPrimitiveComponent* InComponent);
    void ClearHiddenComponents();

    // Renders into TextureTarget during the next frame (after sending the current settings).
    void CaptureScene();
    // Sends the current settings (location, lens, target, hidden list) to the scene.
    void UpdateSceneCaptureContents();
    [[nodiscard]] FSceneCaptureHandle GetCaptureHandle() const { return CaptureHandle; }

    // Every-frame captures send their settings after each frame's updates.
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

protected:
    void OnRegister() override;
    void OnUnregister() override;
    void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags) override;

private:
    FSceneCaptureHandle CaptureHandle;
    TWeakObjectPtr<URenderSceneSubsystem> RenderSubsystem;
};
