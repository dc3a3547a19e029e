#pragma once
// AMorvekBoss: the boss of the fight. Plays attack rows of Data/attack_timing.json on an attack
// clock (AttackClock, seconds since the row started, held during a time hold), telegraphs and
// resolves their hits against the player's defence, takes sword hits, staggers, dies or ends in the
// false victory. With bHarmless set the same class is the training dummy: its blows deal 0 damage
// and it speaks no lines.
//
// Everything runs on the game thread. Blows on the player go through the player's combat
// component, which answers synchronously through OnDefenseOutcome and may stagger or defeat the
// boss inside that call, so the attack clock checks State after every contact.
//
// Conventions: lengths in cm, times in seconds, angles in degrees, shares 0..1. World times are the
// world's time in seconds as floats; a time long past reads -1000. LiftCm is the height above the
// ground point (never negative): the actor's z is ground z + LiftCm and its feet are at
// GetFeetZ (). Random draws are r = Rand15 () / 32767 through DrawRandom (), which tests can replace.
//
// The implementation is split by concern: MorvekBoss.cpp (components, life cycle, queries),
// MorvekBossBrain.cpp (choice and start of attacks, idle hops), MorvekBossAttack.cpp (the attack
// clock), MorvekBossBlows.cpp (blows on the player, damage, stagger, defeat), MorvekBossMoves.cpp
// (moves and lane), MorvekBossShield.cpp (shell, time hold, hazards, dome, brood), MorvekBossTop.cpp
// (umbrella top and thrown weapons), MorvekBossView.cpp (pose and camera), MorvekBossCues.cpp (cues,
// fight events, lines and their rings), MorvekBossHits.cpp (hit centres and hit warnings),
// MorvekBossShellVisuals.cpp (the shell and the time hold as drawn each frame).

#include "CoreMinimal.h"
#include "Core/Delegate.h"
#include "Framework/Actor.h"
#include "Framework/TimerHandle.h"
#include "Player/AttackTiming.h"
#include "Player/MorvekAttacker.h"
#include "Player/MorvekSweepTarget.h"
#include "Player/RealityMode.h"
#include "Player/SwordHittable.h"

#include <functional>
#include <set>
#include <vector>

class AMorvekAttackTarget;
class AMorvekBossGiant;
class AMorvekBroodCrab;
class AMorvekForceDome;
class AMorvekPlayerCharacter;
class AMorvekVfxField;
class UBoxComponent;
class UCapsuleComponent;
class UMaterialInstanceDynamic;
class UMorvekAttackShapes;
class UMorvekReflectionPane;
class USceneComponent;
class UStaticMesh;
class UStaticMeshComponent;
struct FMorvekBossAnimTimeline;

DECLARE_LOG_CATEGORY_EXTERN(LogMorvekBoss);

enum class EBossState : uint8 { Idle, Windup, Active, Recovery, Staggered, Dead };
MORVEK_ENUM(EBossState, Idle, Windup, Active, Recovery, Staggered, Dead)

enum class EBossHitResult : uint8 { Pending, Missed, Jumped, Evaded, Perfect, Guarded, Hit, Suppressed, Cancelled };
MORVEK_ENUM(EBossHitResult, Pending, Missed, Jumped, Evaded, Perfect, Guarded, Hit, Suppressed, Cancelled)

// The record of one hit of the running row, in the order of its Hits.
struct FBossHitState
{
    EBossHitResult Result = EBossHitResult::Pending;
    bool bTelegraphed = false;   // the telegraph window was entered
    bool bStarted = false;       // the impact time was reached
    bool bContact = false;       // the blow went to the player's combat component
    bool bJumped = false;
    bool bAimLocked = false;
    bool bCounted = false;       // processed once after its impact
    FVector Center = FVector::ZeroVector;
    float RingRadius = 0.0f;
    FVector TravelStart = FVector::ZeroVector;
    FVector TravelDirection = FVector(1, 0, 0);
    FVector PreviousCenter = FVector::ZeroVector;
    float TravelLength = 0.0f;
    float TravelCurve = 0.0f;
    float LastFlyCueTime = -1000.0f;
    float LastFlyEffectTime = -1000.0f;
};

// The run state of one move (a row's move, the turn-in or an idle hop).
struct FBossMoveRun
{
    bool bStarted = false;
    bool bDone = false;
    FVector StartLocation = FVector::ZeroVector;    // ground point at the start
    FVector TargetLocation = FVector::ZeroVector;   // z = the start ground z
    float StartLiftCm = 0.0f;
    float StartYaw = 0.0f;
    float LastStreakTime = -1000.0f;
};

// The thrown spinning umbrella top of the running row.
struct FBossTopState
{
    int32 State = 0;             // 0 none, 1 winding up, 2 roaming, 3 returning, 4 caught
    FUmbrellaTop Top;
    float Timer = 0.0f;          // seconds in the current state
    FVector Location = FVector::ZeroVector;
    FVector Velocity = FVector::ZeroVector;
    FVector Direction = FVector(1, 0, 0);
    int32 Crossings = 0;         // 1 when it sets off, +1 at each bounce and when it turns back
    int32 Bounces = 0;
    float LastSide = 0.0f;
    float Open = 1.0f;
    float SpinShare = 0.0f;
    float CatchOpen = 1.0f;
    float CatchSpin = 0.0f;
    bool bFastCatch = false;
    float LastRollCueTime = -1000.0f;
    FAttackBrood Brood;
    int32 BroodThrown = 0;
};

DECLARE_MULTICAST_DELEGATE_ThreeParams(FBossCueEvent, class AMorvekBoss* /*Boss*/, FName /*Cue*/, const FAttackTiming& /*Row*/);
DECLARE_MULTICAST_DELEGATE_FourParams(FBossHitResultEvent, class AMorvekBoss* /*Boss*/, const FAttackTiming& /*Row*/, int32 /*Hit*/,
                                      EBossHitResult /*Result*/);
DECLARE_MULTICAST_DELEGATE_OneParam(FBossDefeatedEvent, class AMorvekBoss* /*Boss*/);

class AMorvekBoss : public AActor, public ISwordHittable, public IMorvekAttacker, public IMorvekSweepTarget
{
    MORVEK_CLASS(AMorvekBoss, AActor)
public:
    AMorvekBoss();

    // ---- Components ----
    TObjectPtr<UCapsuleComponent> Capsule;
    TObjectPtr<USceneComponent> ShapeBody;     // "BossShapeBody": body and held axes
    TObjectPtr<UStaticMeshComponent> BodyMesh;
    TObjectPtr<USceneComponent> AxeRightPivot;
    TObjectPtr<UStaticMeshComponent> AxeRightMesh;
    TObjectPtr<USceneComponent> AxeLeftPivot;
    TObjectPtr<UStaticMeshComponent> AxeLeftMesh;
    TObjectPtr<USceneComponent> ForkPivot;
    TObjectPtr<UStaticMeshComponent> ForkMesh;
    TObjectPtr<USceneComponent> ShellRoot;
    TObjectPtr<UStaticMeshComponent> ShellMesh;
    std::vector<TObjectPtr<UStaticMeshComponent>> ShellTiles;
    TObjectPtr<UBoxComponent> ShieldBlocker;
    TObjectPtr<UCapsuleComponent> ShieldRing;
    TObjectPtr<UMorvekAttackShapes> Shapes;
    TObjectPtr<UMaterialInstanceDynamic> BodyMaterial;
    TObjectPtr<AMorvekAttackTarget> GlintTarget;
    TObjectPtr<AMorvekBossGiant> Giant;
    TObjectPtr<UStaticMesh> PhantomAxeMesh;
    TObjectPtr<AMorvekAttackTarget> FractureTarget;
    TObjectPtr<AMorvekAttackTarget> SeamTarget;
    TObjectPtr<UStaticMeshComponent> ShellMirror;
    TObjectPtr<UMaterialInstanceDynamic> ShellMirrorMaterial;
    // The live reflection on the mirror's outer face (its capture runs only while it is seen).
    TObjectPtr<UMorvekReflectionPane> ShellMirrorPane;
    std::vector<TObjectPtr<UStaticMeshComponent>> ThrownMeshes;
    TObjectPtr<AMorvekForceDome> Dome;

    // ---- Tuning (reflected) ----
    float MaxHP = 12.0f;
    bool bHarmless = false;
    std::vector<FString> AttackIDs;          // not empty: the only rows the brain may pick
    bool bAutoAttack = true;
    bool bForceReality = true;
    float ForceRealityTimeoutSeconds = 3.0f;
    bool bUsePhaseDirector = false;
    bool bFalseVictoryEnding = false;
    bool bChasePlayer = false;
    float ChaseSpeed = 260.0f;
    float PreferredRange = 300.0f;
    bool bHopAround = false;
    float TurnInDegrees = 25.0f;
    float TurnInSeconds = 0.26f;
    float TurnInHeight = 36.0f;
    float AimTurnRate = 240.0f;
    float HopCrouchSeconds = 0.13f;
    float LandSeconds = 0.18f;
    float DashSpeed = 2300.0f;
    float DashMinGap = 260.0f;
    float DashDistance = 1000.0f;
    float DashChance = 0.3f;
    float StreakSeconds = 0.04f;
    float StreakFadeSeconds = 0.28f;
    FLinearColor StreakColor = FLinearColor(0.75f, 0.45f, 1.0f, 1.0f);
    float HopSeconds = 0.4f;
    float HopPauseSeconds = 0.16f;
    float HopDistance = 340.0f;
    float HopHeight = 110.0f;
    float LeapChance = 0.3f;
    float LeapSeconds = 0.75f;
    float LeapHeight = 360.0f;
    float FallSpeed = 2600.0f;
    FVector MoveCenter = FVector::ZeroVector;
    float MoveRadius = 1500.0f;              // <= 0: unbounded
    bool bUseSpawnAsMoveCenter = true;
    float LaneAlignSpeed = 2400.0f;
    float LaneMinGap = 260.0f;
    bool bLegsFromStart = false;
    float LegsOutHealthFraction = 0.333f;
    FString LegsOutAttackID = TEXT("B20_legs_out");
    float LegsSpeedScale = 1.25f;
    float ThrownSpinDegreesPerSec = 1100.0f;
    float FlyCueSeconds = 0.28f;
    float ThrowOffsetCm = 90.0f;
    float ShoulderBackCm = 250.0f;
    float ShoulderSideCm = 105.0f;
    float ShoulderHeightCm = 42.0f;
    float ShoulderLookHeightCm = 600.0f;
    float ShoulderFOV = 94.0f;
    float ShoulderGiantShare = 0.25f;
    float FlinchSeconds = 0.32f;
    float HurtLineSeconds = 6.0f;
    float ParriedLineSeconds = 9.0f;
    float LowHealthFraction = 0.2f;
    float PlayerLowFraction = 0.3f;
    bool bSpeaks = true;
    float AggroRange = 1100.0f;
    float AttackRange = 420.0f;
    float IdleSeconds = 1.1f;
    float FacingLockFraction = 0.6f;
    float CounterWindowSeconds = 0.6f;
    float PostureBreakSeconds = 2.0f;
    float CounterDamageMultiplier = 2.0f;
    float RespawnSeconds = 3.0f;
    float ShieldDistance = 170.0f;
    float ShieldHalfWidth = 240.0f;
    float ShieldHeight = 700.0f;
    int32 ShellColumns = 2;
    int32 ShellRows = 2;
    float ShieldRadius = 300.0f;
    float SeamMinAngle = 110.0f;
    float ShieldStandOff = 60.0f;
    float SeamDistance = 300.0f;
    float TelegraphBrightness = 1.4f;
    float FloorWarningScale = 1.0f;
    bool bDrawHitWarnings = true;
    float FractureDistance = 170.0f;
    float KeepIn3DUntil = -1.0f;
    float FlipEverySeconds = 0.0f;
    std::vector<FString> GuaranteedAttackIDs;
    float DamageScale = 1.0f;
    float SnapCrackLeadSeconds = 0.45f;
    float LegsCrackSeconds = 0.1f;
    std::vector<float> LegsFlickerSeconds = {0.42f, 0.58f, 0.7f, 0.81f, 0.92f};
    std::vector<FString> WaterHazards = {TEXT("Wave"), TEXT("TidalDivide")};
    float WaterFloatHeightCm = 480.0f;
    float WaterRiseRate = 4.0f;
    float WaterDriftCmPerSec = 90.0f;
    float FallLineSeconds = 5.8f;

    // ---- Events ----
    FBossCueEvent OnCue;
    FBossHitResultEvent OnHitResult;
    FBossDefeatedEvent OnDefeated;     // only when the false victory begins

    // ---- State (read by the visuals, HUD, arena, directors and self-tests) ----
    EBossState State = EBossState::Idle;
    float StateSeconds = 0.0f;
    float StaggerDurationSeconds = 0.0f;
    FAttackTiming CurrentAttack;
    std::vector<FBossHitState> HitStates;
    int32 WarningShapesShown = 0;      // hit warnings her last frame drew that can be seen
    std::vector<int32> DeliveredHits;
    int32 AttackSerial = 0;
    float AttackClock = 0.0f;
    float AttackEndSeconds = 0.0f;
    int32 NextCueIndex = 0;
    int32 PerfectParryCount = 0;
    bool bDefenseNotClean = false;
    bool bShieldUp = false;
    float ShieldSeconds = 0.0f;
    float HazardSeconds = 0.0f;
    float LastShieldBlockTime = -1000.0f;
    float SeamBreakTime = -1000.0f;
    bool bHoldActive = false;
    bool bHoldDone = false;
    float HoldSeconds = 0.0f;
    TWeakObjectPtr<AMorvekPlayerCharacter> HeldPlayer;
    bool bGlintStruck = false;
    FString CurrentPhaseName;
    FString PendingEntryAttackID;
    std::set<FString, FAttackEventKeyLess> UsedAttackIDs;
    float PhaseIdleSeconds = 0.0f;
    bool bFalseVictoryRunning = false;
    bool bForceRealityPending = false;
    ERealityMode ForceRealityTarget = ERealityMode::Side2D;
    float ForceRealitySeconds = 0.0f;
    bool bSnapDone = false;
    bool bSnapCrackDone = false;
    ERealityMode LastSettledMode = ERealityMode::Side2D;
    float LastModeChangeTime = 0.0f;
    bool bLegsCrackDone = false;
    int32 NextLegsFlicker = 0;
    float SideOnBlend = 0.0f;
    bool bBodyHidden = false;
    bool bGiantShown = false;
    float HP = 12.0f;
    float Posture = 0.0f;                  // breaks at 1
    float LastHurtTime = -1000.0f;
    bool bBodySlotApplied = false;
    bool bShellSlotApplied = false;
    bool bForkSlotApplied = false;
    FVector ShellOrigin = FVector::ZeroVector;
    FRotator ShellRotation = FRotator::ZeroRotator;
    float ShellTileWidth = 0.0f;
    float ShellTileHeight = 0.0f;
    int32 ShellRingTileCount = 8;
    int32 ShellTilesUsed = 0;
    FVector ShellMirrorRest = FVector::ZeroVector;
    float ShellStackHeight = 0.0f;         // how far the tiled shell rises out of the floor
    float ShellSpanLow = 0.0f;             // bottom and top of the tiles in ShellRoot space, cm
    float ShellSpanHigh = 0.0f;
    bool bShellShown = false;
    bool bShellMirrorShown = false;
    float SeamAngle = 180.0f;
    FString LastAttackID;
    std::vector<FName> CueLog;
    std::vector<FName> LineLog;
    std::vector<FBossMoveRun> MoveStates;
    FAttackMove HopMove;
    FBossMoveRun HopMoveState;
    float HopMoveSeconds = 0.0f;
    bool bHopRunning = false;
    bool bTurnInRunning = false;
    float HopPauseLeft = 0.0f;
    float SideSign = 1.0f;
    int32 HopCount = 0;
    int32 DashCount = 0;
    float CrouchAmount = 0.0f;
    float LandTime = -1000.0f;
    float FlinchStartTime = -1000.0f;
    float FlinchStrength = 0.0f;
    FVector FlinchDirection = FVector::ZeroVector;
    float LiftCm = 0.0f;
    bool bFloating = false;
    bool bHoverAfterMove = false;          // the last move ended in the air: she keeps her height
    bool bLegsOut = false;
    float LegsOutTime = -1000.0f;
    bool bAttackLineSaid = false;
    FTimerHandle FalseVictoryTimer;
    bool bFalseVictoryLineSaid = false;
    float LastHurtLineTime = -1000.0f;
    float LastParriedLineTime = -1000.0f;
    bool bLowLineSaid = false;
    bool bPlayerLowSaid = false;
    std::vector<FString> ThrownWeaponNames;
    std::vector<FQuat> ThrownRotations;
    float ThrownSpinAngle = 0.0f;          // degrees, 0..360
    FBossTopState TopState;
    std::vector<TWeakObjectPtr<AMorvekBroodCrab>> BroodCrabs;
    int32 BroodCrabsThrown = 0;
    bool bTopLaunched = false;
    FVector2D CutLineStart = FVector2D(0.5, 0.3);
    FVector2D CutLineEnd = FVector2D(0.5, 0.4);
    bool bCutLineStart = false;
    bool bCutLineEnd = false;
    FString LastThenAttackID;
    FString RunningHazardName;
    FString FloatPoseName;
    bool bFloatStarted = false;
    float FloatClock = 0.0f;
    float FloatCueTimer = 0.0f;
    bool bHazardRequested = false;
    bool bShieldHazardStarted = false;
    bool bHazardThenUsed = false;
    FVector CueLocation = FVector::ZeroVector;
    bool bCueLocationSet = false;
    bool bDomeRaised = false;
    bool bDomeBroken = false;
    int32 VfxStyle = 0;                    // last value meant for "morvek.Vfx.Style"
    float CameraBlend = 0.0f;              // the row's camera effect, eased 0..1
    float ShoulderWeight = 0.0f;           // set to 1 by a snap cut inside the camera window
    bool bViewOverrideBound = false;       // the reality component's view override is ours
    TWeakObjectPtr<AMorvekPlayerCharacter> ViewPlayer;   // whose view override and camera we hold
    bool bThirdPersonForced = false;       // bThirdPerson set true by the camera window
    bool bFirstPersonForced = false;       // bThirdPerson set false by a "FirstPerson" row
    bool bSavedThirdPerson = true;         // the value to give back (saved once for either)

    // Random share r in [0, 1] = Rand15 () / 32767; replaceable (tests set a fixed sequence).
    std::function<float()> RandomSource;
    [[nodiscard]] float DrawRandom() const;

    // ---- Life cycle ----
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    // Starts the fight over: full health, no phase, standing on the floor in Idle.
    void ResetFight();

    // ---- Brain (MorvekBossBrain.cpp) ----
    void UpdateBrain(AMorvekPlayerCharacter* Player, float DeltaSeconds);
    bool ChooseAttack(AMorvekPlayerCharacter* Player, FAttackTiming& Out);
    void StartAttack(const FAttackTiming& Row);
    // Refused unless Idle or Recovery, and for "Ending" rows.
    bool StartAttackByID(const FString& AttackID);
    bool StartThenAttack();
    void UpdateIdleHop(AMorvekPlayerCharacter* Player, float DeltaSeconds);
    void TurnTowardPlayer(AMorvekPlayerCharacter* Player, float MaxDegrees);
    [[nodiscard]] float GetYawToward(const FVector& From, const AMorvekPlayerCharacter* Player) const;
    void StartFlinch(const FVector& Direction, float Strength);

    // ---- Attack clock (MorvekBossAttack.cpp) ----
    void AdvanceAttack(AMorvekPlayerCharacter* Player, float DeltaSeconds);
    // Moves AttackClock on by DeltaSeconds. The clock sums in double and reads a hair ahead (far
    // under a frame), so a time on a frame boundary is reached in that frame, not the next; a clock
    // set from outside is taken up as it stands.
    void StepAttackClock(float DeltaSeconds);
    // Ends the running row's effects at once; State is left alone.
    void CancelAttack();
    void InitTravel(int32 Hit, FBossHitState& HitState);
    [[nodiscard]] FVector GetTravelPoint(const FAttackHit& Hit, const FBossHitState& HitState, float Share) const;
    [[nodiscard]] FVector GetTravelDirection(const FAttackHit& Hit) const;

    // ---- Blows, damage, stagger, defeat (MorvekBossBlows.cpp) ----
    void TryHitPlayer(int32 Hit, AMorvekPlayerCharacter* Player);
    FAttackTiming& MakeStrike(FAttackTiming& Out, int32 Hit) const;
    void SetHitResult(int32 Hit, EBossHitResult Result, AMorvekPlayerCharacter* Player);
    void OnDefenseOutcome(EDefenseOutcome Outcome, const FAttackTiming* Attack) override;
    void OnAxeClash(int32 Hit) override;
    void OnSwordHit(AActor* Striker, float Damage) override;
    void OnTargetStruck(AMorvekAttackTarget* Target, AActor* Striker);
    void TakeDamage(float Amount);
    void Stagger(float Seconds, const FString& Event);
    void Defeat();
    void BreakSeam();
    void SayFalseVictoryLine();
    void ClearFalseVictoryTimer();

    // ---- Moves (MorvekBossMoves.cpp) ----
    // Advances one move by a frame; true on the frame it finishes. Elapsed: seconds since it started.
    bool AdvanceMove(const FAttackMove& Move, FBossMoveRun& Run, float ElapsedSeconds, AMorvekPlayerCharacter* Player, float DeltaSeconds);
    [[nodiscard]] FVector GetMoveTarget(const FAttackMove& Move, const FVector& From, const AMorvekPlayerCharacter* Player) const;
    [[nodiscard]] FVector ClampToMoveArea(const FVector& Point) const;
    void AlignToLane(AMorvekPlayerCharacter* Player, float Speed, float DeltaSeconds);
    void SetLift(const FVector& FloorPoint, float NewLift);

    // ---- Shell, time hold, hazards, dome, brood (MorvekBossShield.cpp) ----
    // MorvekBoss.cpp: the tiles of the "Boss.Shell" slot's mesh (on ShellMesh) and the mirror;
    // begin play calls it when the slot loaded.
    void BuildShellTiles();
    void LayoutShellTiles(bool bAllRound);
    void AdvanceShieldAttack(AMorvekPlayerCharacter* Player, float DeltaSeconds);
    void AdvanceHazardAttack(AMorvekPlayerCharacter* Player, float DeltaSeconds);
    void RaiseShield();
    void LowerShield();
    bool RequestHazard(const FString& Hazard);
    // The arena's hazard service has its start handler bound and no hazard runs.
    [[nodiscard]] bool CanStartHazard() const;
    [[nodiscard]] bool IsAnyHazardRunning() const;
    void UpdateWaterFloat(AMorvekPlayerCharacter* Player, float DeltaSeconds);
    void UpdateDome(AMorvekPlayerCharacter* Player);
    void BreakDome();
    void StartTimeHold(AMorvekPlayerCharacter* Player);
    void EndTimeHold(bool bBroken);
    void SpawnBroodCrab(bool bAlternate);

    // ---- Shell and time hold as drawn (MorvekBossShellVisuals.cpp; between the pool's frame calls) ----
    // The rising and standing shell: tiles, mirror panel and glow, or the fallback wall of boxes,
    // the seam slab and the seam's glints.
    void UpdateShellVisuals();
    // While a hold runs: a sphere around the player (or a colour flash in the player's eyes) and a
    // dashed floor ring. Nothing without a player.
    void DrawTimeHold(AMorvekPlayerCharacter* Player);

    // ---- Umbrella top and thrown weapons (MorvekBossTop.cpp) ----
    void LaunchTop(AMorvekPlayerCharacter* Player);
    void UpdateTop(AMorvekPlayerCharacter* Player, float DeltaSeconds);
    [[nodiscard]] FString GetUmbrellaPoseName() const;
    // False when no top is out. Spin in degrees per second; Lean in degrees, full at cruising speed.
    bool GetTopState(FVector& Location, FVector& Velocity, float& Open, float& SpinDegreesPerSec, float& LeanDegrees) const;
    // 0 while the top winds up, its crossing number while it roams or returns, else -1.
    [[nodiscard]] int32 GetTopCrossing() const;
    [[nodiscard]] UStaticMeshComponent* GetThrownMesh(int32 Slot, const FString& Weapon);
    void UpdateThrownMeshes(float DeltaSeconds);

    // ---- Pose and camera (MorvekBossView.cpp) ----
    void UpdateAttackCamera(AMorvekPlayerCharacter* Player, float DeltaSeconds);
    void PlayDreamShift();
    void ReleaseView();
    void ApplyViewOverride(FVector& Location, FRotator& Rotation, float& FOV);
    [[nodiscard]] FRotator GetAxeSwingPose(const FString& Weapon, float Clock) const;
    void UpdatePartVisuals();
    // The glint target's flash, streaks and floor ring as effect quads while it is shown; without
    // the effects field the target shows its own visual instead.
    void DrawGlint();
    // The snap cut's line on the screen: her 2D axe to her hand while the sprite draws, else the
    // highest visible 3D axe as its start.
    void MeasureCutLine(AMorvekPlayerCharacter* Player);
    // The attack segment her pictures follow: false outside Windup, Active and Recovery. With
    // bWholeAttack a sequence row counts as one segment. Declared in Boss/MorvekBossSprite.h.
    bool GetAnimTimeline(FMorvekBossAnimTimeline& Out, bool bWholeAttack) const;

    // ---- Cues, fight events, lines (MorvekBossCues.cpp) ----
    // One ring for this frame: an effect quad facing along Normal (cm, linear colour, A the
    // opacity), else a ring of the shape pool (dashed when pulsing). Nothing for a radius of 1 cm
    // or less.
    void DrawRing(const FVector& Centre, const FVector& Normal, float RadiusCm, float ThicknessCm, const FLinearColor& Colour, bool bPulse);
    // The rhythm of the row's ring cues in front of her and a ring closing on the next blow.
    void DrawCueRings(AMorvekPlayerCharacter* Player);
    // The ending row's ring cues above her while the false victory plays.
    void DrawEndingRings(AMorvekPlayerCharacter* Player);
    void FireRowCues();
    void FireCue(const FString& Cue);
    void FireCueAt(const FString& Cue, const FVector& Location);
    void FireEventCue(const FString& Event);
    void EmitFightEvent(const FString& Event);
    void SayLine(const FString& Key, bool bForce);
    void OnOwnCue(AMorvekBoss* Boss, FName Cue, const FAttackTiming& Row);
    void SetVfxStyle(int32 Style);

    // ---- Hit centres and warnings (MorvekBossHits.cpp) ----
    [[nodiscard]] FVector ComputeHitCenter(int32 Hit) const;
    // Nothing unless bDrawHitWarnings and the row's DrawWarningShapes; effect quads with a ready
    // effects field, else the shape pool's meshes.
    void DrawHitWarnings();
    // MorvekBossWarnings.cpp: the top's guide line, then every hit's warning, as frame quads.
    void DrawEffectWarnings(const AMorvekPlayerCharacter& Player, AMorvekVfxField& Field);
    void DrawTopPath(AMorvekVfxField* Field) const;
    void DrawMeshWarnings(const AMorvekPlayerCharacter& Player, UMorvekAttackShapes& Pool);

    // ---- Fight subsystem warm-up ----
    void WarmGiantForms();

    // ---- Setters ----
    void SetBodyHidden(bool bHidden);
    void SetGiantShown(bool bShown);
    void SetLegsOut(bool bOut);
    void ClearCueLog() { CueLog.clear(); }
    void ClearLineLog() { LineLog.clear(); }

    // ---- Queries ----
    [[nodiscard]] bool IsAttacking() const { return State == EBossState::Windup || State == EBossState::Active; }
    [[nodiscard]] EBossState GetState() const { return State; }
    // HP / MaxHP, 0 when MaxHP is not positive.
    [[nodiscard]] float GetHealthFraction() const;
    [[nodiscard]] EBossHitResult GetHitResult(int32 Hit) const;
    [[nodiscard]] int32 GetNextHitIndex() const;
    [[nodiscard]] float GetSecondsToHit(int32 Hit) const;
    [[nodiscard]] float GetSecondsToFirstHit() const;
    [[nodiscard]] float GetHitLeadTime(float LeadSeconds) const;
    [[nodiscard]] FVector GetHitCenter(int32 Hit) const;
    [[nodiscard]] bool IsHitTravelling(int32 Hit) const;
    [[nodiscard]] bool IsProjectileTravelling(const FString& Projectile) const;
    void GetTravellingProjectiles(std::vector<FMorvekThrownWeapon>& Out) const override;
    [[nodiscard]] bool IsMoving() const;
    [[nodiscard]] bool WantsParryPrompt() const;
    [[nodiscard]] bool IsUntouchablePose() const;
    [[nodiscard]] bool IsGiantPhase() const;
    [[nodiscard]] bool IsGiantShown() const;
    [[nodiscard]] bool IsHazardAttackActive() const;
    // True while she is in a hazard row that calls the tidal divide and floats over it: she keeps
    // the water calm under her, over `MoveCenter`, so the divide opens its channel there.
    [[nodiscard]] bool HoldsCalmUnderDivide() const;
    // Phase thresholds strictly between 0 and 1, in the data file's order (the HUD's bar marks).
    void GetPhaseThresholds(std::vector<float>& Out) const;
    [[nodiscard]] float GetFlinch(FVector& Direction) const;
    [[nodiscard]] float GetCrouchAmount() const;
    [[nodiscard]] float GetFeetZ() const;
    [[nodiscard]] FVector GetGroundLocation() const;
    [[nodiscard]] float GetSecondsSinceLegsOut() const;
    [[nodiscard]] FVector GetSeamLocation(float HeightShare) const;
    [[nodiscard]] int32 CountLiveBrood() const;
    [[nodiscard]] AMorvekVfxField* GetReadyVfxField() const;
    // Where the player's camera is this frame; the player's location without a camera.
    [[nodiscard]] static FVector GetViewLocation(const AMorvekPlayerCharacter& Player);
    [[nodiscard]] EMorvekSweepTargetKind GetSweepTargetKind() const override { return EMorvekSweepTargetKind::Boss; }
    [[nodiscard]] float GetWorldTime() const;
    // Player 0's pawn when it is the game's character, else null.
    [[nodiscard]] AMorvekPlayerCharacter* FindPlayer() const;
    // The player is present and in the side view.
    [[nodiscard]] static bool IsSideView(const AMorvekPlayerCharacter* Player);

private:
    double AttackClockExact = 0.0;     // the clock's sum in double, without the lead
    float AttackClockWritten = 0.0f;   // what the clock last wrote, so a write from outside shows
    // This frame's step of the clock: the clock as it read before (hits at or before it started on
    // an earlier frame) and the exact step.
    float FrameClockShownBefore = 0.0f;
    double FrameClockStep = 0.0;
    // The exact clock, first taking up a value written to AttackClock from outside.
    [[nodiscard]] double GetExactAttackClock();
    void WriteAttackClock(double Exact);
    void SpawnAttackTargets();
    void UpdateBodyVisibility();
    void OnFalseVictoryTimer();
    void SetIdle();
};
