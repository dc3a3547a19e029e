#pragma once
// UMorvekVfxDirector: the one entry of the visual effects in a game world. It owns the world's
// effects field, and once a frame, while a player character exists, reads the camera and the
// player, runs the player effects, then the boss effects, then ticks the field with the frame's
// view. Nothing pushes state into it: it polls the player and every boss (FMorvekVfxSources) and
// plays effects on what changed. Code elsewhere calls its one-shot effects or hands records to
// GetField(). Every played effect is counted by name in EffectCounts (the effects self-test).
//
// Conventions: world space in cm, Z up; times in seconds of the world's game time. Random values
// come from the runtime's 15-bit rand(). Game thread only.
//
// Implementation by concern: MorvekVfxDirector.cpp (tick, view, shared queries),
// MorvekVfxDirectorPlayer.cpp (player and super move effects), MorvekVfxDirectorBoss.cpp
// (boss effects, telegraphs, weapon arcs, stagger stars, ribbons, overlays) and
// MorvekVfxDirectorOneShots.cpp (one-shot effects and the super-shot trail).

#include "CoreMinimal.h"
#include "Effects/MorvekVfxParticle.h"
#include "Effects/MorvekVfxService.h"
#include "EffectsDirector/MorvekVfxBossTrack.h"
#include "EffectsDirector/MorvekVfxSources.h"

#include <unordered_map>

class AActor;
class IMorvekScreenFeedback;
class AMorvekVfxField;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UStaticMeshComponent;
struct FMorvekVfxTuning;

// The blade of a mesh: its longest axis through its bounds; Base is the end nearer the hand (the
// attach socket, else the owner's root).
void GetMeshSegment(const UStaticMeshComponent* Mesh, FVector& OutBase, FVector& OutTip);
// A uniformly random direction (rejection inside the unit ball).
FVector RandomUnitVector();

class UMorvekVfxDirector : public UMorvekVfxService
{
    MORVEK_CLASS(UMorvekVfxDirector, UMorvekVfxService)
public:
    [[nodiscard]] static UMorvekVfxDirector* Get(const UObject* WorldContext);
    void Tick(float DeltaSeconds) override;

    // ---- Bookkeeping ----
    void CountEffect(FName Effect);
    [[nodiscard]] int32 GetEffectCount(FName Effect) const;
    // True when the 2D sprite draws its own versions of the field's web effects: the side view
    // (SideWeight above 0.5) with the tuning's SideWebEffects.
    [[nodiscard]] bool ShouldMuteWebEffects() const;
    [[nodiscard]] const FMorvekVfxTuning& GetTuning() const;
    [[nodiscard]] bool IsReducedEffects() const;
    // The pixel look's screen reactions (FMorvekVfxSources::ScreenFeedback); null without one.
    [[nodiscard]] IMorvekScreenFeedback* GetScreenFeedback() const;

    // ---- Shared building blocks ----
    void SpawnBurst(const FVector& Origin, const FVector& Direction, int32 Count, const FLinearColor& ColorA,
                    const FLinearColor& ColorB, float Speed, float Spread, float FloorZ);
    // The number of sparks SpawnBurst makes for Count (density and reduced effects applied).
    [[nodiscard]] int32 GetBurstCount(int32 Count) const;
    bool GetSwordSegment(AActor* Actor, FVector& OutBase, FVector& OutTip) const;
    FVector GetSwordTip(const FMorvekVfxPlayerView& Player) const;
    FVector GetHeadPosition(AActor* Actor) const;
    bool GetWeaponSweep(AActor* Wielder, FVector& OutBase, FVector& OutTip) const;
    [[nodiscard]] static bool IsAxeOrFork(const UStaticMeshComponent* Mesh);
    [[nodiscard]] static bool IsVerticalAttack(const FAttackTiming& Row);
    // Ribbon of line quads filling the surface a blade swept this frame; the number of segments.
    int32 AddTrailRibbon(const FVector& PrevBase, const FVector& PrevTip, const FVector& Base, const FVector& Tip,
                         const FLinearColor& StartColor, const FLinearColor& EndColor, float Lifetime, float TipShare,
                         float Halo);
    // Overlay material of the actor's meshes (null clears).
    void SetActorOverlay(AActor* Actor, UMaterialInterface* Material);

    // ---- Player effects ----
    void TickPlayerEffects(const FMorvekVfxPlayerView& Player, float DeltaSeconds);
    void UpdateSwordTrail(const FMorvekVfxPlayerView& Player);
    void UpdateSuperMoveEffects(const FMorvekVfxPlayerView& Player, float DeltaSeconds);
    void UpdateFootShadow(const FMorvekVfxPlayerView& Player);
    void UpdateGhostGlow(const FMorvekVfxPlayerView& Player, float DeltaSeconds);
    FVector GetSwordHitPoint(const FMorvekVfxPlayerView& Player) const;

    // ---- Boss effects ----
    void TickBossEffects(const FMorvekVfxPlayerView& Player, const std::vector<FMorvekVfxBossView>& Bosses, float DeltaSeconds);
    void DrawTelegraph(const FMorvekVfxBossView& Boss, FMorvekVfxBossTrack& Track, float InSideWeight);
    void PlayHitShapeEffect(const FMorvekVfxBossView& Boss, const FMorvekVfxBossTrack& Track, int32 HitIndex);
    void UpdateWeaponArc(const FMorvekVfxBossView& Boss, FMorvekVfxBossTrack& Track, bool bDraw);
    void DrawStaggerStars(const FMorvekVfxBossView& Boss, const FMorvekVfxBossTrack& Track);
    // The "Telegraph" string of the row's AttackID in the attack table (read on first need).
    [[nodiscard]] FString GetTelegraphKind(const FAttackTiming& Row);
    // False when Kind hides the telegraph ("None"); else OutVertical: "Slam" vertical, "Sweep"
    // horizontal, anything else (the empty kind too) by the row's name. Kinds ignore case.
    [[nodiscard]] static bool ResolveTelegraphKind(const FString& Kind, const FAttackTiming& Row, bool& OutVertical);

    // ---- One-shot effects (callable at any time during the frame) ----
    void PlayBossDeath(const FVector& Location, float Size);
    void PlayBossHit(AActor* Boss, const FVector& Location, const FVector& Direction);
    void PlayEvade(AActor* Player);
    void PlayFootstep(const FVector& Location, const FVector& Direction);
    void PlayGuard(const FVector& Location, const FVector& Direction);
    void PlayJumpDust(const FVector& Location);
    void PlayLandDust(const FVector& Location, float Strength);
    void PlayPerfectParry(const FVector& Location, const FVector& Direction);
    void PlayPlayerHit(const FVector& Location, const FVector& Direction);
    void PlayShockwave(const FVector& Location, float Radius);
    void PlaySweepSlash(const FVector& Location, const FVector& Direction, float Radius, float ConeDegrees);
    void PlaySwordHit(const FVector& Location, const FVector& Direction);
    void PlaySuperImpact(AActor* Shooter, AActor* Target, const FVector& Location, const FVector& Direction) override;
    void SuperShotTrail(AActor* Shooter, const FVector& PrevLocation, const FVector& Location, const FVector& Direction,
                        float Size, float AgeSeconds, bool bEnding) override;

    // ---- Reflected ----
    TObjectPtr<UMaterialInstanceDynamic> GhostGlowOverlay;
    TObjectPtr<UMaterialInstanceDynamic> BossFlashOverlay;

    // ---- Run-time state ----
    std::unordered_map<FName, int32> EffectCounts;
    struct FBossTrackEntry
    {
        TWeakObjectPtr<AActor> Boss;
        FMorvekVfxBossTrack Track;
    };
    std::vector<FBossTrackEntry> BossTracks;   // pruned of gone bosses each tick
    int32 TelegraphsThisFrame = 0;
    float Time = 0.0f;
    float DeltaSeconds = 0.0f;
    float SideWeight = 1.0f;
    float FirstPersonWeight = 0.0f;
    FVector CameraLocation = FVector(0.0, 0.0, 0.0);
    FQuat CameraRotation = FQuat::Identity;
    bool bWarmedUp = false;
    // The view handed to the field at the last tick.
    FMorvekVfxView LastView;
    // The player as read this frame (for one-shots that need the combo step or the sprite).
    FMorvekVfxPlayerView CurrentPlayer;

    // Player-effect memory.
    TWeakObjectPtr<AActor> TrackedPlayer;
    int32 LastHitCount = 0;
    float LastDefenseTime = -1000.0f;
    bool bWasDashing = false;
    bool bWasOnGround = true;
    float AirSeconds = 0.0f;
    float FallSpeed = 0.0f;
    float StepDistance = 0.0f;
    float AfterimageClock = 0.0f;
    float LastGhostHP = 0.0f;
    float GhostGlowWeight = 0.0f;
    float GhostReturnWeight = 0.0f;
    float MoteClock = 0.0f;
    bool bGhostOverlayOn = false;
    bool bTrailRunning = false;
    bool bHasBladeSample = false;
    FVector LastBladeBase = FVector(0.0, 0.0, 0.0);
    FVector LastBladeTip = FVector(0.0, 0.0, 0.0);
    FVector LastGroundPoint = FVector(0.0, 0.0, 0.0);
    float DashStreakBudget = 0.0f;
    bool bWasWallSliding = false;
    int32 LastWallJumpCount = 0;
    float WallSlideClock = 0.0f;
    // Super move memory (kept across tracked players).
    EMorvekVfxSuperPhase LastSuperPhase = EMorvekVfxSuperPhase::None;
    int32 LastSuperRaiseCount = 0;
    int32 LastSuperShotCount = 0;
    float RaiseSparkBudget = 0.0f;

private:
    [[nodiscard]] FVector CameraRight() const { return CameraRotation.RotateVector(FVector(0.0, 1.0, 0.0)); }
    [[nodiscard]] FVector CameraUp() const { return CameraRotation.RotateVector(FVector(0.0, 0.0, 1.0)); }
    void AddParticle(const FMorvekVfxParticle& Particle);
    void AddFrameQuad(const FMorvekVfxParticle& Quad);
    void WarmUp(const FMorvekVfxPlayerView& Player);
    void ResetPlayerMemory(const FMorvekVfxPlayerView& Player);
    void UpdateDefenseOutcome(const FMorvekVfxPlayerView& Player);
    void UpdateDash(const FMorvekVfxPlayerView& Player, float Dt);
    void UpdateGround(const FMorvekVfxPlayerView& Player, float Dt);
    void UpdateWalls(const FMorvekVfxPlayerView& Player, float Dt);
    void StaggerBurst(const FMorvekVfxBossView& Boss, float HalfHeight);
    void UpdateBossFlash(const FMorvekVfxBossView& Boss, FMorvekVfxBossTrack& Track);
};
