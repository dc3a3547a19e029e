#pragma once
// AMorvekDreamEnemy: what the dream level's four crab kinds share. A pixel-sprite body with a parry
// star and a ground shadow; its own small physics (gravity and a line-traced walk in the side-view
// plane: X and Z move, Y stays); the contact blow and the strike blow through the player's combat
// component; the answers to the player's sword and defence; the death hold; and the return home
// when the player respawns. Each kind adds one state machine (TickBehaviour) and a few answers.
//
// Lengths: fields named ...Px are dream pixels (4 cm), speeds ...Px are pixels per second; world
// positions and the geometry operations are cm. Game thread only.

#include "CoreMinimal.h"
#include "Dream/MorvekDreamContactTrack.h"
#include "Player/DefenseOutcome.h"
#include "Player/MorvekAttacker.h"
#include "Player/MorvekDreamHit.h"
#include "Player/MorvekSweepTarget.h"
#include "Player/SwordHittable.h"

#include "Framework/Actor.h"

class AMorvekPlayerCharacter;
class UBoxComponent;
class UMaterialInstanceDynamic;
class UMorvekDreamSprite;
class USceneComponent;
class UStaticMeshComponent;
struct FIntRect;
struct FMorvekDreamSpawnInfo;

class AMorvekDreamEnemy : public AActor, public ISwordHittable, public IMorvekAttacker, public IMorvekSweepTarget
{
    MORVEK_CLASS(AMorvekDreamEnemy, AActor)
public:
    AMorvekDreamEnemy();

    // ---- Reflected ----
    float DepthHalfCm = 48.0f;             // half depth (Y) of the body box and of the reach boxes
    float MinX = -10000000.0f;             // world X of the lane's left end (record "minX")
    float MaxX = 10000000.0f;              // ... and right end (record "maxX")
    float DamageScale = 0.1f;              // health points per damage unit of its blows
    float GhostFraction = 0.5f;            // recoverable share of the health its blows take
    float ContactRepeatSeconds = 0.9f;
    float DeathHoldSeconds = 1.25f;
    TObjectPtr<USceneComponent> Root;      // "Feet": its location is the enemy's feet
    TObjectPtr<UBoxComponent> Body;        // found by the sword sweep and the dash strike; query only
    TObjectPtr<UMorvekDreamSprite> Sprite;
    TObjectPtr<UMorvekDreamSprite> Glint;  // the parry star
    TObjectPtr<UStaticMeshComponent> Shadow;
    TObjectPtr<UMaterialInstanceDynamic> ShadowMaterial;

    // ---- State ----
    FName SheetName;                       // body sheet; also the middle word of its attack ids
    FString EnemyId;
    float WidthPx = 24.0f;
    float HeightPx = 14.0f;
    FName State;
    float StateTime = 0.0f;
    float Facing = -1.0f;                  // +1 right, -1 left; the sprite and reach boxes follow it
    float PatrolDir = -1.0f;
    float VelocityX = 0.0f;                // cm/s
    float VelocityZ = 0.0f;
    bool bGrounded = false;
    bool bBlockedLeft = false;
    bool bBlockedRight = false;
    int32 HP = 1;
    int32 MaxHP = 1;
    bool bDying = false;
    bool bDead = false;
    float Flash = 0.0f;                    // hit flash 0..1, falls by 4 per second
    float WindupFlash = 0.0f;              // asked for this frame
    int32 DipPx = 0;                       // body lowered by this many pixels this frame
    int32 StrikeId = 0;
    bool bStrikeLanded = false;
    float ExtraPerfectWindow = -1.0f;      // s; a parryable strike grants it as an extra perfect window
    int32 StrikeCount = 0;
    float ContactCooldown = 0.0f;
    int32 ContactCount = 0;
    FVector HomeLocation = FVector::ZeroVector;
    bool bPlayerWasDead = false;
    float LastSwordDamage = 1.0f;
    EMorvekDreamHit LastHitResult = EMorvekDreamHit::None;
    EDefenseOutcome LastDefenseOutcome = EDefenseOutcome::None;
    FMorvekDreamContactTrack ContactTrack; // it and the player at the start of this frame and the last
    bool bMovedThisFrame = false;          // MoveEnemy has run in this frame's tick
    double TouchBarredAt = -1.0e9;         // world time its contact blow was last barred (off, dying, jumped over)

    // ---- Kinds ----
    // Reads "id", "minX", "maxX" (dream px); the registry calls it before BeginPlay.
    virtual void ApplyObjectRecord(const FMorvekDreamSpawnInfo& Info);
    // Home, whole and idle; nothing while dying or dead.
    virtual void ResetToHome();
    virtual EMorvekDreamHit ReceiveSwordHit(AMorvekPlayerCharacter* Player);
    // An outcome of its current strike (late reports included).
    virtual void OnParried(EDefenseOutcome Outcome, const FAttackTiming* Attack);
    // Player is the living player character, else null.
    virtual void TickBehaviour(float DeltaSeconds, AMorvekPlayerCharacter* Player);
    [[nodiscard]] virtual FName GetIdleState() const { return FName("Patrol"); }

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    void OnSwordHit(AActor* Striker, float Damage) override;
    void OnDefenseOutcome(EDefenseOutcome Outcome, const FAttackTiming* Attack) override;
    [[nodiscard]] EMorvekSweepTargetKind GetSweepTargetKind() const override { return EMorvekSweepTargetKind::DreamEnemy; }
    [[nodiscard]] EMorvekDreamHit GetLastDreamHit() const override { return LastHitResult; }

    // Sheet and body size; the body box stands on the feet, extraHeightCm taller than the picture.
    void SetupBody(FName Sheet, float InWidthPx, float InHeightPx, float ExtraHeightCm);
    void MoveEnemy(float DeltaSeconds);
    // Keeps where it and the player stood as this frame began, for the contact instants.
    void NoteFrameStart(const AMorvekPlayerCharacter* Player);
    // Patrol turning at the lane's ends and at walls; X is the actor's X at the start of the frame.
    void TurnPatrol(double X);
    void TouchPlayer(AMorvekPlayerCharacter* Player, float Damage, bool bActive);
    // ContactSecondsAgo: how long before this frame's world time the strike met the player (s).
    void StrikePlayer(AMorvekPlayerCharacter* Player, float Damage, bool bParryable, const FString& AttackName, float ContactSecondsAgo = 0.0f);

    // Ranges in cm from the feet, X along Facing; the player's capsule and the depth are tested.
    [[nodiscard]] bool OverlapsPlayer(const AMorvekPlayerCharacter* Player, float X0, float X1, float Z0, float Z1) const;
    bool FindSheetRect(FName Name, FIntRect& Out) const;
    [[nodiscard]] bool OverlapsPlayerWithRect(const AMorvekPlayerCharacter* Player, FName Rect, float PadPx) const;
    // How long before this frame's world time (s, 0 .. LiveSeconds) the ranges (as OverlapsPlayer)
    // first met the player, on both paths over this frame and the last; 0 when they never did.
    [[nodiscard]] float GetContactSecondsAgo(const AMorvekPlayerCharacter* Player, float X0, float X1, float Z0, float Z1, double LiveSeconds) const;
    [[nodiscard]] float GetRectContactSecondsAgo(const AMorvekPlayerCharacter* Player, FName Rect, float PadPx, double LiveSeconds) const;
    void FacePlayer(const AMorvekPlayerCharacter* Player, float RangePx);
    [[nodiscard]] bool IsStrikeFromAbove(const AMorvekPlayerCharacter* Player, float HeightCm) const;
    [[nodiscard]] float GetTopZ() const;
    void PlayCue(FName Cue) const;
    // The player bounces: 1.1 x its jump speed upward, its horizontal velocity kept.
    static void BouncePlayer(AMorvekPlayerCharacter* Player);
    void SetState(FName NewState);
};
