#pragma once
// AMorvekPropMirror: a standing mirror with a live reflection. A scene capture renders the scene
// from the player's camera mirrored through the glass, with an off-axis frustum through the glass
// rectangle, into a render target the glass shows. Around the glass: a rectangular or arched frame,
// optional feet, an optional sign (slot mesh or text) with its light, an optional blocker behind,
// and two stages of crack lines that sword strikes reveal. The mirror never breaks; what a strike
// means beyond the cracks and the cue belongs to the OnStruck listeners.
//
// Glass pivot frame (GetGlassTransform): X is the glass's facing direction (the reflection is seen
// from +X), Y runs along its width, Z up; the glass spans Y -W/2..W/2 and Z GlassBottom..GlassBottom
// + GlassHeight at X = 0. Lengths in cm, angles in degrees.
//
// The engine's captures always render HDR scene colour and keep no state between captures, so the
// capture needs no settings for either.

#include "CoreMinimal.h"
#include "Player/SwordHittable.h"
#include "Props/MorvekPropActor.h"

#include "Core/Math/IntPoint.h"
#include "Core/Math/Matrix.h"

#include <vector>

class AMorvekPropMirror;
class UBoxComponent;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UPrimitiveComponent;
class USceneCaptureComponent2D;
class UTextRenderComponent;
class UTextureRenderTarget2D;

DECLARE_MULTICAST_DELEGATE_TwoParams(FMorvekMirrorStruck, AMorvekPropMirror* /*Mirror*/, AActor* /*Striker*/);

class AMorvekPropMirror : public AMorvekPropActor, public ISwordHittable
{
    MORVEK_CLASS(AMorvekPropMirror, AMorvekPropActor)
public:
    AMorvekPropMirror();

    // ---- Set by the builders before the spawn finishes ----
    float GlassWidth = 360.0f;
    float GlassHeight = 300.0f;
    float GlassBottom = 30.0f;              // lower edge above the glass pivot
    float FrameThickness = 14.0f;           // 0 or less: no frame
    FLinearColor FrameColor = FLinearColor(0.35f, 0.22f, 0.08f, 1.0f);
    bool bArchedTop = false;
    bool bOnFeet = false;
    float FootReach = 46.0f;                // half length of each foot
    FString FrameTexture;                   // empty: plain coloured frame
    float FrameTextureTile = 70.0f;
    float FrameRoughness = 0.35f;
    FVector GlassOrigin = FVector(0.0, 0.0, 0.0);   // glass pivot relative to the actor
    float GlassLeanDegrees = 0.0f;          // pitch of the glass pivot: the glass leans back
    FName SignSlot;
    float SignScale = 1.0f;
    FName StrikeCue = FName("world_mirror_crack");
    FString SignText;                       // used when no sign mesh was made
    bool bMirrorSign = true;                // the sign is mirrored in Y
    float SignLightCandelas = 0.0f;         // 0: no light at the sign
    bool bBlockPawn = false;
    FVector HitZoneExtent = FVector(0.0, 0.0, 0.0);   // zero: fitted to the glass
    FVector HitZoneCenter = FVector(0.0, 0.0, 0.0);   // on the glass pivot, with a non-zero extent
    float ReflectionZoom = 1.0f;            // below 1 counts as 1
    bool bShowSlashOnStrike = false;        // build the crack lines strikes reveal
    int32 RenderTargetWidth = 1024;         // pixels, clamped 64..2048
    float MaxCaptureDistance = 9000.0f;     // no capture with the camera farther from the glass pivot
    float FullRateDistance = 2600.0f;       // beyond it captures are throttled
    float FarIntervalSeconds = 0.2f;        // least time between throttled captures

    // ---- Components ----
    TObjectPtr<USceneCaptureComponent2D> Capture;
    TObjectPtr<UBoxComponent> HitZone;
    TObjectPtr<USceneComponent> GlassPivot;
    TObjectPtr<UStaticMeshComponent> Glass;
    std::vector<TObjectPtr<UStaticMeshComponent>> FirstCracks;
    std::vector<TObjectPtr<UStaticMeshComponent>> SecondCracks;
    TObjectPtr<UTextRenderComponent> Sign;
    TObjectPtr<UTextureRenderTarget2D> RenderTarget;
    TObjectPtr<UMaterialInterface> GlassMaterial;
    TObjectPtr<UMaterialInstanceDynamic> GlassMaterialInstance;

    // Called on every strike, after the cracks and the cue.
    FMorvekMirrorStruck OnStruck;

    // ---- Glass ----
    // The glass pivot's world transform: pitch GlassLeanDegrees at GlassOrigin, then the actor root's.
    [[nodiscard]] FTransform GetGlassTransform() const;
    // World point at the middle of the glass.
    [[nodiscard]] FVector GetGlassCenter() const;

    // First cracks shown from stage 1, second cracks from stage 2, each hidden below its stage.
    void SetCrackStage(int32 Stage);
    // Keeps Component out of the reflection; nothing without a capture or a component.
    void HideFromReflection(UPrimitiveComponent* Component);

    // The render target's size for a glass of Width x Height cm: the width clamped to 64..2048, the
    // height from the glass's aspect, clamped the same way.
    [[nodiscard]] static FIntPoint ComputeRenderTargetSize(int32 RenderTargetWidth, float Width, float Height);
    // The capture's projection for an eye at Eye in the glass pivot frame (Eye.X > 0, in front):
    // an off-axis frustum from the mirrored eye (-Eye.X, Eye.Y, Eye.Z) through the glass rectangle,
    // its near plane 1 cm beyond the glass, reversed depth, no far plane (row vectors, view X right
    // along the glass's Y, Y up, Z forward along the glass's X). OutFovDegrees: its horizontal
    // field of view, clamped 1..170.
    [[nodiscard]] static FMatrix MakeReflectionProjection(const FVector& Eye, float Width, float Height, float Bottom,
                                                          float Zoom, float& OutFovDegrees);

    // ---- Run-time state ----
    [[nodiscard]] int32 GetHitCount() const { return HitCount; }
    // Seconds since the last capture (1000 before the first).
    [[nodiscard]] float GetSinceCapture() const { return SinceCapture; }

    void OnSwordHit(AActor* Striker, float Damage) override;
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

private:
    void BuildMirror();
    void BuildFrame(float Top, float HalfSpan);
    void BuildSign(float Top);
    void BuildCracks(const FVector& ZoneCenter);
    // Every 0.5 s: the player camera's attachments are kept out of the reflection.
    void UpdateHiddenComponents(float DeltaSeconds);
    // Places and aims the capture at the mirrored camera and captures once, when it is worth it.
    void UpdateCapture(float DeltaSeconds);

    int32 HitCount = 0;
    float SinceCapture = 1000.0f;
    float HideCheckTimer = 1000.0f;
};
