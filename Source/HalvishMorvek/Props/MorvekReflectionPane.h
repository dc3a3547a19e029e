#pragma once
// UMorvekReflectionPane: a flat pane that shows a live reflection, for an owner that moves or
// resizes the pane itself (the boss's shell mirror). One scene capture renders the scene from the
// player's camera mirrored through the pane into a small render target that the pane's glass shows,
// with the same off-axis frustum as AMorvekPropMirror. The capture runs only while the pane is
// shown, the camera stands in front of it within MaxCaptureDistance and the pane lies in the view,
// and then once every CaptureIntervalFrames frames (at once on coming into view): the scene it sees
// holds the arena's whole sea, whose vertices cost a software rasteriser as much as a full view;
// the player camera's attachments stay out of it. Whenever it does not run the glass is hidden, so whatever stands behind it (the owner's own
// panel) shows instead of a stale picture.
//
// Pane frame (SetPane): X is the pane's facing (the reflection is seen from +X), Y runs along its
// width, Z up; the glass spans Y -W/2..W/2 and Z 0..H at X = 0. Lengths in cm. Game thread only.

#include "CoreMinimal.h"
#include "Framework/SceneComponent.h"

class AActor;
class UMaterialInstanceDynamic;
class UPrimitiveComponent;
class USceneCaptureComponent2D;
class UStaticMeshComponent;
class UTextureRenderTarget2D;

class UMorvekReflectionPane : public USceneComponent
{
    MORVEK_CLASS(UMorvekReflectionPane, USceneComponent)
public:
    UMorvekReflectionPane();

    int32 TargetWidth = 192;              // render target pixels across; the height follows the pane
    float MaxCaptureDistance = 3200.0f;   // cm from the pane's centre; farther cameras see the owner's panel
    float ViewMarginDegrees = 10.0f;      // added to half the camera's field of view for the in-view test
    int32 CaptureIntervalFrames = 3;      // frames from one capture to the next while in view (1: every frame)

    TObjectPtr<USceneCaptureComponent2D> Capture;
    TObjectPtr<UStaticMeshComponent> Glass;
    TObjectPtr<UTextureRenderTarget2D> RenderTarget;
    TObjectPtr<UMaterialInstanceDynamic> GlassMaterial;

    // A new pane on Parent (Owner's root without one), registered and hidden.
    static UMorvekReflectionPane* Create(AActor* Owner, USceneComponent* Parent);

    // Shows the pane at Frame (world) with Width x Height cm; the render target is made on the first
    // call (its aspect from that size). Width or Height below 1 cm hides it.
    void SetPane(const FTransform& Frame, float Width, float Height);
    void HidePane();
    // Keeps Component out of the reflection.
    void HideFromReflection(UPrimitiveComponent* Component);

    [[nodiscard]] bool IsPaneShown() const { return bPaneShown; }
    // True while the pane is in view and near enough: the glass shows the latest capture.
    [[nodiscard]] bool IsCapturing() const { return bCapturing; }
    // Captures asked for since the pane was made.
    [[nodiscard]] int32 GetCaptureCount() const { return CaptureCount; }

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
    void SetGlassShown(bool bShown);
    // Whether the pane is seen from near enough; when it is, places the capture at the mirrored
    // camera and asks for a capture when one is due.
    bool UpdateCapture();
    // Every half second: the player camera's attachments (the first-person arm) stay out of it.
    void HideCameraAttachments(float DeltaSeconds);

    FTransform PaneFrame = FTransform::Identity;
    float PaneWidth = 0.0f;
    float PaneHeight = 0.0f;
    bool bPaneShown = false;
    bool bCapturing = false;
    bool bGlassShown = false;
    int32 CaptureCount = 0;
    int32 FramesSinceCapture = 0;
    float HideCheckTimer = 1000.0f;
};
