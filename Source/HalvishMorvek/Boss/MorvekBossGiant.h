#pragma once
// AMorvekBossGiant: the towering form that delivers rows with a Giant. From the row's SnapSeconds
// until it leaves Windup and Active the giant shows behind the boss, grows, and drives its weapon
// down onto the blow's target so that the tip lands on the blow's impact. With GiantWorld
// "Dining" the fight is carried into a dining room that grows around the boss (the arena hides
// once it is half grown) and the giant stands on the room's floor.
//
// When the boss is staggered out of the attack the giant shrinks back into her with afterimages,
// wearing its stagger form, or, in the dining room, the screen dissolves back to the arena.
//
// The form's parts come from the visual slots "Boss.Giant.<form>" (a skeletal body), ".Anim" (its
// clip, shown so that the clip's Time frame lands on the blow), ".Weapon" (a static mesh held at
// the slot's Bone), ".Stagger" and ".Stagger.Anim" (the body and clip of the handover). A form
// without a body never shows; without a weapon nothing is held. Lengths in cm, times in seconds.
// Game thread only.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "Render/PostProcessSettings.h"

class AMorvekBoss;
class AMorvekDiningRoom;
class UAnimSequence;
class USkeletalMesh;
class USkeletalMeshComponent;
class UStaticMeshComponent;
class USceneComponent;
struct FAttackHit;
struct FAttackTiming;

class AMorvekBossGiant : public AActor
{
    MORVEK_CLASS(AMorvekBossGiant, AActor)
public:
    AMorvekBossGiant();

    // ---- Tuning (reflected) ----
    float WarmSeconds = 2.5f;
    float WarmDepthCm = 60000.0f;
    float WorldGrowSeconds = 0.9f;
    float TableEdgeBehindBossCm = 300.0f;
    float StandBeyondEdgeCm = 1500.0f;
    float RoomFloorBelowTableCm = 1920.0f;
    float WeaponReachSeconds = 0.5f;
    float MaxLeanCm = 1100.0f;
    float WorldStartScale = 0.03f;
    float WorldExposureSpeed = 20.0f;   // 1/s, the camera's eye adaptation up and down in the dining room
    float WorldFlash = 0.5f;
    float BackCm = 430.0f;
    float GrowSeconds = 0.5f;
    float WeaponHoverHeight = 560.0f;
    float WeaponReadyHeight = 330.0f;
    float WeaponImpactHeight = 95.0f;
    float WeaponLean = 0.5f;
    float WeaponStabSeconds = 0.14f;
    float WorldDissolveSeconds = 1.1f;
    int32 WorldDissolveStyle = 2;   // EMorvekDissolveStyle
    float HandoverSeconds = 0.5f;
    float StaggerRatio = 1.0f;                 // body scale share of the form's at the handover's start
    float AfterimageSeconds = 0.07f;
    float AfterimageFadeSeconds = 0.4f;
    FLinearColor AfterimageColor = FLinearColor(1.0f, 0.9f, 0.6f, 1.0f);

    // ---- Components (reflected) ----
    TObjectPtr<USceneComponent> Root;
    TObjectPtr<USkeletalMeshComponent> Body;   // single-animation mode, posed even unseen
    TObjectPtr<UStaticMeshComponent> Weapon;   // absolute transform
    TObjectPtr<AMorvekDiningRoom> Room;
    TObjectPtr<USkeletalMesh> MainMesh;        // the current form's assets
    TObjectPtr<UAnimSequence> Clip;
    TObjectPtr<USkeletalMesh> StaggerMesh;
    TObjectPtr<UAnimSequence> StaggerClip;

    // ---- State ----
    TWeakObjectPtr<AMorvekBoss> Boss;
    FString FormName;
    int32 WarmCount = 0;
    float ClipStart = 0.0f;
    float ClipStrike = 0.0f;
    float ClipEnd = 0.0f;
    float StaggerStart = 0.0f;
    FVector FormScale = FVector(1.0, 1.0, 1.0);
    FVector StaggerScale = FVector(1.0, 1.0, 1.0);
    FVector FormOffset = FVector::ZeroVector;
    FRotator FormRotation = FRotator::ZeroRotator;
    FVector StaggerOffset = FVector::ZeroVector;
    FRotator StaggerRotation = FRotator::ZeroRotator;
    FName WeaponSocket = FName("RightHand");
    float WeaponScale = 1.0f;
    float WeaponLengthCm = 100.0f;
    float WeaponTwistDegrees = 0.0f;
    FVector WeaponTip = FVector::ZeroVector;
    float StabStartHeight = -1.0f;
    float ShownSeconds = 0.0f;
    float StaggerSeconds = 0.0f;
    float AfterimageTimer = 0.0f;
    int32 DissolveTicks = 0;
    bool bShown = false;
    bool bStaggered = false;                   // shrinking back into the boss
    bool bDissolving = false;                  // the dining room dissolves away
    bool bArenaHidden = false;
    bool bWorldEntered = false;
    FVector RoomStartPoint = FVector::ZeroVector;
    FVector RoomEndPoint = FVector::ZeroVector;
    FVector StartLocation = FVector::ZeroVector;
    FVector TargetLocation = FVector::ZeroVector;
    FRotator WorldRotation = FRotator::ZeroRotator;
    FPostProcessSettings SavedPostProcess;
    float SavedSideNearClipMargin = 0.0f;
    float SavedSidePivotHeight = 0.0f;

    // Takes the boss and the form of a row ("Mother", ...); the same form again loads nothing.
    void SetupForm(AMorvekBoss* InBoss, const FString& Form);
    // Spawns a short-lived copy of the named world far below, so its assets are loaded in time.
    void WarmDiningWorld(const FString& World);
    [[nodiscard]] bool IsShown() const { return bShown; }
    // The world location of the body's "Spine02" bone; the actor raised 500 cm without one.
    [[nodiscard]] FVector GetSpineLocation() const;

    void Tick(float DeltaSeconds) override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    void EnterDiningWorld(AMorvekBoss& InBoss);
    void ExitDiningWorld(bool bFlash);
    // Share 0..1 of the room's growth; the arena hides from 0.5.
    void SetWorldGrow(float Share);
    void SetArenaHidden(bool bHidden);
    // Puts Mesh on the body (the stagger mesh wears the main mesh's materials) and shows Clip
    // stopped at StartSeconds.
    void SetBodyForm(USkeletalMesh* Mesh, UAnimSequence* InClip, float StartSeconds);
    // One frame of the shrink back into the staggered boss; it ends when done or she recovers.
    void UpdateStagger(AMorvekBoss* InBoss, float DeltaSeconds);
    void Reset();

    // ---- The timings, public for tests ----
    // The giant's blow: the first hit at or after SnapSeconds that strikes; null when none.
    [[nodiscard]] static const FAttackHit* FindGiantBlow(const FAttackTiming& Row);
    // Seconds into the clip at attack clock Clock for a blow at Impact.
    [[nodiscard]] static float GetClipSeconds(float Clock, float Impact, float ClipStart, float ClipStrike, float ClipEnd, float ClipLength);
    // The arena weapon tip's height above her feet; StabStart is kept across ticks (-1: not taken).
    [[nodiscard]] float GetArenaTipHeight(float Clock, float Impact, float SnapSeconds, float LastHeight, float& StabStart) const;

private:
    void PlaceWeapon(const FVector& Upper, const FVector& Tip, float Scale);
    // Shows the hidden-giant's end: the stagger handover (true) or nothing to hand over (false).
    bool StartHandover(AMorvekBoss& InBoss);
    void AddAfterimage(float FadeSeconds, float Intensity, float Opacity);
    // Shows Anim stopped at Seconds (clamped to its length).
    void ShowClip(UAnimSequence* Anim, float Seconds);
    TObjectPtr<UAnimSequence> ShownClip;   // the clip the body holds
    // The dining weapon of a snap cut; false when there is no line of sight to start it from.
    bool PlaceSnapCutWeapon(const AMorvekBoss& InBoss, const FVector& Aim, const FVector& Hand, float Clock, float Impact);
};
