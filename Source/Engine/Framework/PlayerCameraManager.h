#pragma once
// APlayerCameraManager: the player's view. Spawned by its player controller, which updates it once
// per frame in the world's camera phase (after the tick groups and tickable subsystems, before
// post-update work), so the view reflects where everything ended up that frame.
//
// The view comes from the view target: its first active camera component when it has one (its
// whole view: lens, near plane, post-process), else a pawn's eyes (location plus BaseEyeHeight, the view rotation), else the actor's own location and
// rotation. Without a view target the controller's pawn, then the controller itself, is used.
// SetViewTarget with a blend time moves linearly from the last view to the new target's over that
// many seconds of world time.
//
// Fades: StartCameraFade animates FadeAmount (0 clear .. 1 fully FadeColor) from FromAlpha to
// ToAlpha over Duration seconds of world time; when done it ends (fading off) unless told to hold
// the last amount. SetManualCameraFade holds a given amount until StopCameraFade. The view
// (GetCameraCachePOV) carries FadeColor at FadeAmount while IsFading(), 0 otherwise, from the
// call on; the renderer blends it over the finished picture and the overlays.

#include "Core/Math/LinearColor.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"
#include "Framework/Actor.h"
#include "Framework/Components/MinimalViewInfo.h"

class APlayerController;

class APlayerCameraManager : public AActor
{
    MORVEK_CLASS(APlayerCameraManager, AActor)
public:
    APlayerCameraManager();

    float DefaultFOV = 90.0f;
    // Limits of the control rotation's pitch under look input, degrees.
    float ViewPitchMin = -89.9f;
    float ViewPitchMax = 89.9f;

    // Engine routing: the controller that spawned this manager.
    void InitializeFor(APlayerController* PlayerController);
    [[nodiscard]] APlayerController* GetOwningPlayerController() const;

    // ---- View target ----
    [[nodiscard]] AActor* GetViewTarget() const;
    // Null means the controller's pawn (or the controller). BlendTime 0 switches at once.
    void SetViewTarget(AActor* NewViewTarget, float BlendTime = 0.0f);

    // ---- The view of the last update ----
    void UpdateCamera(float DeltaTime);
    [[nodiscard]] const FMinimalViewInfo& GetCameraCachePOV() const { return CameraCache; }
    // False until the first UpdateCamera.
    [[nodiscard]] bool HasCameraCache() const { return bHasCameraCache; }
    [[nodiscard]] FVector GetCameraLocation() const { return CameraCache.Location; }
    [[nodiscard]] FRotator GetCameraRotation() const { return CameraCache.Rotation; }
    [[nodiscard]] float GetFOVAngle() const { return CameraCache.FOV; }
    void GetCameraViewPoint(FVector& OutLocation, FRotator& OutRotation) const;

    // Applies look input (DeltaRot, then zeroed) to the view rotation and keeps pitch in limits.
    virtual void ProcessViewRotation(float DeltaTime, FRotator& OutViewRotation, FRotator& OutDeltaRot);

    // ---- Fades ----
    void StartCameraFade(float FromAlpha, float ToAlpha, float Duration, FLinearColor Color, bool bShouldFadeAudio = false,
                         bool bHoldWhenFinished = false);
    void StopCameraFade();
    void SetManualCameraFade(float InFadeAmount, FLinearColor Color, bool bInFadeAudio = false);
    [[nodiscard]] bool IsFading() const { return bEnableFading; }
    [[nodiscard]] float GetFadeAmount() const { return FadeAmount; }
    [[nodiscard]] const FLinearColor& GetFadeColor() const { return FadeColor; }
    [[nodiscard]] bool ShouldFadeAudio() const { return bEnableFading && bFadeAudio; }

protected:
    // The view of Target this frame (see the header comment).
    virtual void CalcViewTargetPOV(AActor* Target, float DeltaTime, FMinimalViewInfo& OutPOV) const;

private:
    void UpdateFade(float DeltaTime);
    // Copies the fade into CameraCache so the next drawn frame shows it.
    void PublishFade();
    [[nodiscard]] AActor* ResolveViewTarget() const;

    TObjectPtr<APlayerController> PCOwner;
    TObjectPtr<AActor> ViewTarget;
    FMinimalViewInfo CameraCache;
    bool bHasCameraCache = false;

    // Blend from BlendFrom toward the view target.
    FMinimalViewInfo BlendFrom;
    float BlendTime = 0.0f;
    float BlendTimeRemaining = 0.0f;

    bool bEnableFading = false;
    bool bAutoAnimateFade = false;
    bool bHoldFadeWhenFinished = false;
    bool bFadeAudio = false;
    float FadeAmount = 0.0f;
    FVector2D FadeAlpha = FVector2D(0.0, 0.0);
    float FadeTime = 0.0f;
    float FadeTimeRemaining = 0.0f;
    FLinearColor FadeColor = FLinearColor::Black;
};
