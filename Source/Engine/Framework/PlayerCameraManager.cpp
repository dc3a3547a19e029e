/*
 * Computes the player's view once per update and caches it for readers. UpdateCamera resolves the
 * view target, takes its view, blends that with the earlier one if a blend is running, stores the
 * result in CameraCache, moves the actor there and finally advances the fade. Fade calls made
 * between updates write into the same cache, so it carries the current fade without waiting for
 * the next update. InitializeFor must run first for the fallback to the controller and its pawn to
 * work.
 */
#include "Framework/PlayerCameraManager.h"

#include "Core/Math/MathUtility.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Pawn.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <cmath>

namespace
{
// Float frame deltas summed against a duration leave crumbs (0.6 - 6 x 0.1 is not 0 in float):
// a remainder this small counts as done, so a fade or blend ends on the frame it should.
float SnapToZero(float Seconds) { return Seconds <= 1e-5f ? 0.0f : Seconds; }
}

MORVEK_IMPLEMENT_CLASS(APlayerCameraManager, CLASS_None)
{
    MORVEK_PROPERTY(DefaultFOV);
    MORVEK_PROPERTY(ViewPitchMin);
    MORVEK_PROPERTY(ViewPitchMax);
}

APlayerCameraManager::APlayerCameraManager()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>(FName("TransformComponent")));
}

void APlayerCameraManager::InitializeFor(APlayerController* PlayerController)
{
    PCOwner = PlayerController;
    SetOwner(PlayerController);
    // Readers of the field of view get DefaultFOV before the first update, although HasCameraCache
    // still reports false.
    CameraCache.FOV = DefaultFOV;
}

APlayerController* APlayerCameraManager::GetOwningPlayerController() const { return PCOwner.Get(); }

// ---- View target --------------------------------------------------------------------------------

AActor* APlayerCameraManager::GetViewTarget() const { return ResolveViewTarget(); }

// Worked out anew on each call and never written back to ViewTarget. A target that is being
// destroyed is passed over, so the view falls back to the controller's pawn, then to the
// controller; null is left only without an owner.
AActor* APlayerCameraManager::ResolveViewTarget() const
{
    if (AActor* Target = ViewTarget.Get(); Target && !Target->IsActorBeingDestroyed())
        return Target;
    if (APlayerController* PC = PCOwner.Get())
    {
        if (APawn* P = PC->GetPawn())
            return P;
        return PC;
    }
    return nullptr;
}

void APlayerCameraManager::SetViewTarget(AActor* NewViewTarget, float InBlendTime)
{
    // A blend needs a view to start from, so before the first update a blend time is ignored and
    // the switch is immediate.
    if (InBlendTime > 0.0f && bHasCameraCache)
    {
        // The cache holds the blended view, so a new blend begun halfway through another continues
        // from what was last shown, without a jump.
        BlendFrom = CameraCache;
        BlendTime = InBlendTime;
        BlendTimeRemaining = InBlendTime;
    }
    else
    {
        BlendTime = 0.0f;
        BlendTimeRemaining = 0.0f;
    }
    ViewTarget = NewViewTarget;
}

// ---- Update -------------------------------------------------------------------------------------

void APlayerCameraManager::CalcViewTargetPOV(AActor* Target, float DeltaTime, FMinimalViewInfo& OutPOV) const
{
    (void)DeltaTime;
    // Reset first, so the paths below that set only location and rotation keep default values and
    // DefaultFOV for the rest.
    OutPOV = FMinimalViewInfo();
    OutPOV.FOV = DefaultFOV;
    if (!Target)
        return;
    for (UCameraComponent* Camera : Target->GetComponentsByClass<UCameraComponent>())
        if (Camera->IsActive() && Camera->IsRegistered())
        {
            Camera->GetCameraView(DeltaTime, OutPOV);
            return;
        }
    if (const APawn* P = Cast<APawn>(Target))
    {
        P->GetActorEyesViewPoint(OutPOV.Location, OutPOV.Rotation);
        return;
    }
    // A controller looks along its control rotation, which need not match its actor rotation.
    if (const APlayerController* PC = Cast<APlayerController>(Target))
    {
        OutPOV.Location = PC->GetActorLocation();
        OutPOV.Rotation = PC->GetControlRotation();
        return;
    }
    OutPOV.Location = Target->GetActorLocation();
    OutPOV.Rotation = Target->GetActorRotation();
}

void APlayerCameraManager::UpdateCamera(float DeltaTime)
{
    FMinimalViewInfo POV;
    CalcViewTargetPOV(ResolveViewTarget(), DeltaTime, POV);
    if (BlendTimeRemaining > 0.0f)
    {
        // Time is taken off before Alpha is computed, so the first blended update already moves.
        // With BlendTime 2 and a delta of 0.5, 1.5 remains and Alpha is 1 - 1.5 / 2 = 0.25; at 0
        // remaining Alpha is exactly 1.
        BlendTimeRemaining = SnapToZero(BlendTimeRemaining - DeltaTime);
        const double Alpha = BlendTime > 0.0f ? 1.0 - double(BlendTimeRemaining) / double(BlendTime) : 1.0;
        POV.Location = FMath::Lerp(BlendFrom.Location, POV.Location, Alpha);
        POV.Rotation = FMath::Lerp(BlendFrom.Rotation, POV.Rotation, Alpha);
        // Only location, rotation and field of view are blended; the other view settings come from
        // the new target from the first update on.
        POV.FOV = float(FMath::Lerp(double(BlendFrom.FOV), double(POV.FOV), Alpha));
    }
    CameraCache = POV;
    bHasCameraCache = true;
    if (USceneComponent* Root = GetRootComponent())
        Root->SetWorldLocationAndRotation(POV.Location, POV.Rotation);
    UpdateFade(DeltaTime);
    // The assignment to CameraCache above replaced its fade fields, so they have to be written
    // again after each update.
    PublishFade();
}

void APlayerCameraManager::GetCameraViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    OutLocation = CameraCache.Location;
    OutRotation = CameraCache.Rotation;
}

void APlayerCameraManager::ProcessViewRotation(float DeltaTime, FRotator& OutViewRotation, FRotator& OutDeltaRot)
{
    (void)DeltaTime;
    OutViewRotation += OutDeltaRot;
    OutDeltaRot = FRotator(0.0, 0.0, 0.0);
    // The limits apply to the sum: with the default limits, pitch 85 plus 10 gives 95 and is held
    // at 89.9. Yaw has no limit and only wraps, so 170 plus 20 becomes -170.
    OutViewRotation.Pitch = FMath::ClampAngle(OutViewRotation.Pitch, double(ViewPitchMin), double(ViewPitchMax));
    OutViewRotation.Pitch = FRotator::NormalizeAxis(OutViewRotation.Pitch);
    OutViewRotation.Yaw = FRotator::NormalizeAxis(OutViewRotation.Yaw);
    OutViewRotation.Roll = FRotator::NormalizeAxis(OutViewRotation.Roll);
}

// ---- Fades --------------------------------------------------------------------------------------

void APlayerCameraManager::StartCameraFade(float FromAlpha, float ToAlpha, float Duration, FLinearColor Color,
                                           bool bShouldFadeAudio, bool bHoldWhenFinished)
{
    bEnableFading = true;
    bAutoAnimateFade = true;
    bHoldFadeWhenFinished = bHoldWhenFinished;
    bFadeAudio = bShouldFadeAudio;
    FadeColor = Color;
    FadeAlpha = FVector2D(FromAlpha, ToAlpha);
    FadeTime = FMath::Max(Duration, 0.0f);
    FadeTimeRemaining = FadeTime;
    // Visible from the frame it starts; a zero duration lands on ToAlpha at once.
    FadeAmount = FadeTime > 0.0f ? FromAlpha : ToAlpha;
    PublishFade();
}

void APlayerCameraManager::StopCameraFade()
{
    if (!bEnableFading)
        return;
    // Stopping early also jumps to the end amount, but with fading off PublishFade writes 0 to the
    // view.
    FadeAmount = float(FadeAlpha.Y);
    bEnableFading = false;
    bAutoAnimateFade = false;
    PublishFade();
}

void APlayerCameraManager::SetManualCameraFade(float InFadeAmount, FLinearColor Color, bool bInFadeAudio)
{
    bEnableFading = true;
    bAutoAnimateFade = false;
    FadeColor = Color;
    FadeAmount = InFadeAmount;
    // Equal ends make StopCameraFade leave FadeAmount at the manual value.
    FadeAlpha = FVector2D(InFadeAmount, InFadeAmount);
    bFadeAudio = bInFadeAudio;
    PublishFade();
}

void APlayerCameraManager::PublishFade()
{
    // Only the published copy is clamped to 0..1, and a NaN or infinite amount shows as no fade;
    // GetFadeAmount returns the raw value.
    CameraCache.FadeAmount = bEnableFading && std::isfinite(FadeAmount) ? FMath::Clamp(FadeAmount, 0.0f, 1.0f) : 0.0f;
    CameraCache.FadeColor = FadeColor;
}

void APlayerCameraManager::UpdateFade(float DeltaTime)
{
    if (!bEnableFading || !bAutoAnimateFade)
        return;
    FadeTimeRemaining = SnapToZero(FadeTimeRemaining - DeltaTime);
    // Fading from 0.2 to 1 over 4 seconds, with 3 left: 0.2 + (1 - 3 / 4) * 0.8 = 0.4.
    if (FadeTime > 0.0f)
        FadeAmount = float(FadeAlpha.X + (1.0 - double(FadeTimeRemaining) / double(FadeTime)) * (FadeAlpha.Y - FadeAlpha.X));
    else
        FadeAmount = float(FadeAlpha.Y);
    // With the hold flag set, fading stays on and each update yields the end amount again until
    // something stops or replaces the fade.
    if (!bHoldFadeWhenFinished && FadeTimeRemaining <= 0.0f)
        StopCameraFade();
}
