#pragma once
// UMorvekPixelLook: gives the picture its pixel-art look, and carries the game's screen feedback.
//
// Every frame it drives the post-process material M_MorvekPixel_Post, a blendable on the player's
// camera: the cell size in screen pixels (one cell matches the player's sprite art at the
// player's depth), a grid anchored to the world so it does not crawl, the look blended away as
// the view turns 3D, the effects tuning, the screen flashes and the whole-picture style
// (morvek.Vfx.Style: 0 normal, 1 ink sketch, 2 night blue, 3 tape glitch). It tags what the look
// must treat differently through the custom-depth stencil: 1 the player's own parts, 2 the boss,
// everything attached to her and every actor tagged "MorvekKeepColours", 8 sprite materials at
// the mobile feature level. Text the scenes set to TextStencil (4) is left as drawn: its strokes
// are one art pixel, finer than the look's cells. It keeps the camera's bloom override, may snap r.ScreenPercentage
// to whole render pixels per cell, and polls the effects tuning file once a second.
//
// Screen feedback (flash, tint, hit flash, colour flash, splice, field-of-view punch, camera
// kick) obeys the comfort settings: reduced effects scale tints by 0.33 and drop flashes and
// punches; screen shake off, morvek.Vfx.CameraKick 0 or the tuning's ParryCameraKick off drop
// kicks and punches; hit flashes and colour flashes always play. The punch and the kick are laid
// on top of the camera's values of this frame and taken off again, so they never compound.
//
// A tickable world subsystem of game worlds; game thread only.

#include "CoreMinimal.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Framework/Actor.h"
#include "Framework/Components/MeshComponent.h"
#include "Framework/TickableWorldSubsystem.h"
#include "OverlayKit/MorvekScreenFeedback.h"
#include "Player/RealityMode.h"

#include <vector>

class AActor;
class APostProcessVolume;
class UCameraComponent;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UMeshComponent;
class UPrimitiveComponent;
class URealityComponent;
class USceneComponent;
class UWorld;

// One mesh faded by SetActorFade: its own materials and the fade instances put in their place.
struct FMorvekDissolvePart
{
    MORVEK_STRUCT(FMorvekDissolvePart)

    TObjectPtr<UMeshComponent> Mesh;                         // reads null once the mesh is gone
    std::vector<TObjectPtr<UMaterialInterface>> Originals;   // per slot, before the swap
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> Fades; // per slot; null where nothing was swapped
    bool bApplied = false;                                   // not reflected: the swap is in place
};

// What the look reads of the player each frame.
struct FMorvekPixelLookPlayer
{
    AActor* Actor = nullptr;
    UCameraComponent* Camera = nullptr;
    URealityComponent* Reality = nullptr;
    bool bSpriteLoaded = false;
    float CmPerPixel = 0.0f;                 // sprite art: world cm per art pixel
    int32 LookCells = 1;                     // sprite art pixels per cell of the look
    float SideViewWeight = 1.0f;             // 1 the sprite shows, 0 the 3D figure
    float SideViewWidth = 0.0f;              // world width the side view shows; 0 unknown
    bool bSnappedSideView = false;           // the side-view camera was snapped to whole art pixels this frame
    bool bSmoothSideFollow = false;
};

class UMorvekPixelLook : public UTickableWorldSubsystem, public IMorvekScreenFeedback
{
    MORVEK_CLASS(UMorvekPixelLook, UTickableWorldSubsystem)
public:
    static constexpr const TCHAR* MaterialPath = TEXT("/Game/MorvekDemo/Art/VFX/M_MorvekPixel_Post.M_MorvekPixel_Post");
    static constexpr const TCHAR* FadeMaterialPath = TEXT("/Game/MorvekDemo/Art/Player2D/M_MorvekPlayer_Fade.M_MorvekPlayer_Fade");

    UMorvekPixelLook();

    // The boss's class: actors of it, and everything attached to them, get stencil 2. The boss
    // lives above the look, so HalvishMorvekModule sets it at start; unset, only tagged actors do.
    static inline const UClass* HerClass = nullptr;
    // Game.ini section of the look's settings: "SceneCellPixels" sets r.PostCellScene (the 3D
    // scene's pixels a cell under the look; 0 renders it at full size).
    static constexpr const char* ConfigSection = "/Script/HalvishMorvek.MorvekPixelLook";

    [[nodiscard]] static UMorvekPixelLook* Get(const UObject* WorldContext);

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Tick(float DeltaTime) override;

    // "morvek.Vfx.Style" clamped to 0..3.
    [[nodiscard]] static int32 GetVfxStyle();
    // CellPixels screen pixels per cell; SpriteSubdivisions art pixels per cell (see the switch
    // morvek.Vfx.PixelSnapResolution: 0 leave, 1 whole render pixels per cell, 2 per art pixel).
    // A new target is written after it has held for 0.3 s (platform time; Now for tests).
    void SnapScreenPercentage(float CellPixels, int32 SpriteSubdivisions);
    void SnapScreenPercentageAt(float CellPixels, int32 SpriteSubdivisions, double Now);

    // ---- Screen feedback ----
    [[nodiscard]] bool IsCameraKickAllowed() const;
    [[nodiscard]] bool IsReducedEffects() const;
    void Flash(float Amount, float Seconds) override;
    void Tint(const FLinearColor& Color, float Amount, float Seconds) override;
    void HitFlash(float Amount, float Seconds) override;
    void FlashColor(const FLinearColor& Color, float Amount);
    void FovPunch(float Degrees, float Seconds) override;
    void CameraKick(const FVector& Direction, float Amount) override;
    // Binds the splice and commit beats to the player's reality component (weakly).
    void BindPlayer(AActor* Player, URealityComponent* Reality);
    void OnShiftStarted(ERealityMode From, ERealityMode To, int32 Count);
    void OnShiftFinished(ERealityMode Mode, int32 Count);

    // The player the look follows: player 0's AMorvekPlayerCharacter; without one, the world's
    // first actor that answers as the player (a stand-in with its own camera and reality
    // component). False without one that has begun play and has both.
    [[nodiscard]] static bool FindPlayer(const UWorld* World, FMorvekPixelLookPlayer& Out);
    // World point to viewport pixels through the camera; false behind or too near it (1 cm).
    [[nodiscard]] static bool ProjectToScreen(const UCameraComponent& Camera, const FVector& Point, float Width, float Height,
                                              FVector2D& OutScreen);

    // ---- Reflected ----
    TObjectPtr<UMaterialInstanceDynamic> Material;   // the instance of M_MorvekPixel_Post
    std::vector<FMorvekDissolvePart> DissolveParts;

    // ---- Run-time state ----
    int32 LookMode = -1;          // -1 automatic, 0 off, 1 always full, other: blend without the settings' gate
    float PixelSize = 1.0f;       // sent to the material
    float Look = 0.0f;
    bool bLookActive = false;     // the blendable's weight is 1
    float LastSideCellPixels = 0.0f;
    bool bShiftingToSide = false;
    double GridOffsetX = 0.0;
    double GridOffsetY = 0.0;
    FVector2D FocusUV = FVector2D(0.5, 0.5);
    float ReloadClock = 0.0f;
    float ScanClock = 0.0f;
    int32 SpriteStencilCount = 0;
    bool bBloomOverride = false;
    bool bMaterialMissing = false;
    float StyleTime = 0.0f;
    int32 HerComponents = 0;      // components tagged with stencil 2 this frame
    // OpenGL 3.3 core is the desktop feature level; the stencil-8 paths run only when set.
    bool bMobileFeatureLevel = false;
    // Screen percentage
    float BasePercentage = 0.0f;
    float LastWrittenPercentage = -1.0f;
    float PendingPercentage = -1.0f;
    double PendingSince = 0.0;

    // Feedback (amounts are shares of full effect, rates per second)
    float TintAmount = 0.0f;
    float TintRate = 0.0f;
    FLinearColor TintColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float HitAmount = 0.0f;
    float HitRate = 0.0f;
    float FlashAmount = 0.0f;
    float FlashRate = 0.0f;
    FLinearColor ColorFlashColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float ColorFlashTarget = 0.0f;
    float ColorFlashValue = 0.0f;
    float ColorFlashClock = 1.0f;   // the target holds while below 0.1 s
    float SpliceClock = -1.0f;      // -1 off
    float SplicePosition = 0.5f;    // sent as "Splice"
    float SpliceAmount = 0.0f;
    float PunchDegrees = 0.0f;
    float PunchSeconds = 0.3f;
    float PunchClock = -1.0f;
    FVector KickDirection = FVector::ZeroVector;
    float KickAmount = 0.0f;
    float KickClock = -1.0f;

    TWeakObjectPtr<AActor> BoundPlayer;
    TWeakObjectPtr<UCameraComponent> BoundCamera;

    // The per-frame feedback steps, with the camera they act on (exposed for the tests).
    void ApplyCameraFeedback(UCameraComponent& Camera, float DeltaTime);
    void DecayFeedback(float DeltaTime);

private:
    void TagPlayer(const FMorvekPixelLookPlayer& Player);
    int32 TagHerColours(UWorld& World);
    void ScanSpriteMaterials(UWorld& World);
    void ApplyBloom(UCameraComponent& Camera);
    void SendParameters(const FMorvekPixelLookPlayer& Player, float Blend, float ShiftPulse, float Comfort, int32 Style,
                        float LevelBoost, float Height);
    void SetBlendableWeight(UCameraComponent& Camera, float Weight);

    // What the punch and the kick last wrote, so a camera nobody rewrote is not punched twice.
    float PunchBaseFov = 0.0f;
    float PunchWrittenFov = -1.0f;
    FRotator KickBaseRotation = FRotator::ZeroRotator;
    FRotator KickWrittenRotation = FRotator::ZeroRotator;
    bool bKickWritten = false;
    TWeakObjectPtr<UCameraComponent> FeedbackCamera;

    // TagHerColours' lists, kept so the per-frame scan allocates nothing (raw pointers never
    // outlive the call).
    std::vector<AActor*> KeepScratch;
    std::vector<AActor*> AttachedScratch;
    std::vector<UPrimitiveComponent*> PrimitiveScratch;
};

// The custom-depth stencil of text the look leaves as drawn (signs, credit lines).
inline constexpr int32 MorvekTextStencil = 4;
// Sets the component's custom-depth rendering only when it differs, and, when on, its stencil
// value only when it differs.
void SetCustomDepth(UPrimitiveComponent* Component, bool bOn, int32 Stencil);
// The component has a material and the base material of its slot 0 is M_MorvekPlayer_Sprite or
// M_MorvekBreakout_Letter.
[[nodiscard]] bool UsesSpriteMaterial(const UPrimitiveComponent* Component);
// The fixed post-process volume several scenes build: unbound, manual exposure at ExposureBias,
// no vignette. Null without a world.
APostProcessVolume* SpawnScenePostProcess(UWorld* World, float ExposureBias);
// Fades the meshes of Root and everything attached below it: while 0.004 < Opacity < 0.996 each
// textured slot shows an instance of M_MorvekPlayer_Fade with "Fade" = Opacity; outside that
// range the meshes get their own materials back. Nothing without Root or its world's pixel look.
void SetActorFade(USceneComponent* Root, float Opacity);
