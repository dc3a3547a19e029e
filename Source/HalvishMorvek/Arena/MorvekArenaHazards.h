#pragma once
// AMorvekArenaHazards: the boss deck's hazards. Eight claw arms stand in the sea around the deck
// (four far ones behind the side lane, four near ones in front); water strips, two water sheets
// and fourteen spray slots draw the water; an invisible striker delivers every blow through the
// player's combat component. The boss starts hazards by name through the world's hazard service
// (UMorvekArenaHazardSubsystem), which this actor binds at begin-play:
//   ClawSlam       three far claws come down in a row through the player and stay as steps
//   Wave           three water strips cross the deck; shelter claws are laid down first
//   ClawBarrage    ("ShellWalks") claws stab the spot where the player stands, one at a time
//   TidalDivide    two walls of water rise over the deck, leaving one dry channel
//   HighTideStair / CollapsingStair   a slam whose steps a wave then uses (the second sinks them)
//   ClawsEmerge    brings the claws out of the sea
// Hazards that need the claws wait in a queue while the claws come out. The claws come out when
// the watched boss has lost a third of its health and go back when it is healed in full.
//
// Times are the world's game time in seconds; lengths cm; tuning angles degrees. Every request
// and tick does nothing before Setup. Game thread only.

#include "CoreMinimal.h"
#include "Arena/MorvekArenaHazardTuning.h"
#include "Arena/MorvekClawPose.h"
#include "Arena/MorvekClawSurface.h"
#include "Core/Math/RandomStream.h"
#include "Framework/Actor.h"
#include "Player/DefenseOutcome.h"

#include <array>
#include <vector>

class AMorvekArenaDirector;
class AMorvekArenaStriker;
class AMorvekBoss;
class AMorvekPlayerCharacter;
class UDynamicMeshComponent;
class UMaterialInstanceDynamic;
class UMorvekAttackShapes;
class USceneComponent;
class UMaterialInterface;
class UStaticMesh;
class UStaticMeshComponent;
struct FAttackTiming;

enum class EMorvekArenaHazard : uint8 { None = 0, ClawSlam = 1, Wave = 2, ClawBarrage = 3, TidalDivide = 4 };
MORVEK_ENUM(EMorvekArenaHazard, None, ClawSlam, Wave, ClawBarrage, TidalDivide)

enum class EMorvekClawPhase : uint8 { UnderSea = 0, Emerging = 1, Out = 2 };
MORVEK_ENUM(EMorvekClawPhase, UnderSea, Emerging, Out)

enum class EMorvekClawState : uint8 { Idle = 0, Blending = 1, Landed = 2, Held = 3 };

enum class EMorvekSprayKind : uint8 { Water = 0, Sparks = 1 };

struct FMorvekClawArm
{
    TObjectPtr<UStaticMeshComponent> Mesh;
    TObjectPtr<UMaterialInstanceDynamic> Material;
    TObjectPtr<UDynamicMeshComponent> SurfaceMesh;   // far arms only
    FMorvekClawSurface Surface;
    bool bSurfaceBuilt = false;

    float AngleDegrees = 0.0f;
    double BaseX = 0.0;
    double BaseY = 0.0;
    bool bNear = false;
    float SwayPhase = 0.0f;

    FMorvekClawPose Pose;
    FMorvekClawPose FromPose;
    FMorvekClawPose ToPose;
    double BlendStart = 0.0;
    float BlendSeconds = 0.01f;
    float BlendAccel = 0.0f;   // 0 eases in and out, 1 accelerates from rest
    EMorvekClawState BlendEndState = EMorvekClawState::Idle;
    EMorvekClawState State = EMorvekClawState::Idle;

    float Warn = 0.0f;         // 0..1, the material's warning glow
    float Risen = 0.0f;        // 0 sunk .. 1 up
    bool bUp = false;
    uint8 EmergeStage = 0;     // 0 waiting, 1 rising, 2 out
    bool bCastShadow = false;
};

// One claw of a slam (or a wave's shelter step).
struct FMorvekSlamClaw
{
    int32 ArmIndex = -1;
    FVector2D Target = FVector2D::ZeroVector;      // the spot the step stands over
    FVector2D PlacePoint = FVector2D::ZeroVector;  // where the arm is aimed
    float HoldHeight = 100.0f;
    float TopHeight = 100.0f;
    float StartSeconds = 0.0f;
    float ImpactSeconds = 0.0f;
    float FallSeconds = 0.24f;
    bool bStrikes = true;
    bool bFalling = false;
    bool bLanded = false;
    bool bDone = false;
    bool bShielded = false;
    bool bBounced = false;
    bool bRecoiled = false;
    float BounceSeconds = 0.0f;
    FVector ShieldContact = FVector::ZeroVector;
    uint8 WaveSprayMask = 0;
    int8 Facing = 0;           // written by the flat view for the flat surface
    FMorvekClawPose TargetPose;
};

// What the flat view reads of one slam claw.
struct FMorvekSlamClawInfo
{
    float X = 0.0f;
    float TopHeight = 0.0f;
    float StartSeconds = 0.0f;
    float ImpactSeconds = 0.0f;
    bool bLanded = false;
    bool bDone = false;
    bool bShieldedOrBounced = false;
};

struct FMorvekBarrageStab
{
    int32 ArmIndex = -1;
    FVector2D Target = FVector2D::ZeroVector;
    float TopZ = 0.0f;
    float MarkSeconds = 0.0f;      // since the barrage's start
    float StrikeSeconds = -1.0f;   // since the barrage's start
    bool bFalling = false;
    bool bStruck = false;
    bool bWithdrawn = false;
    float WithdrawnAt = 0.0f;      // world time
};

struct FMorvekDivideRound
{
    float WarnStart = 0.0f;
    float RiseStart = 0.0f;
    float FallStart = 0.0f;
    float End = 0.0f;
    float ChannelX = 0.0f;
    bool bStarted = false;
    bool bCrashed = false;
    bool bReceded = false;
    bool bResolved = false;
    float NextCheckAt = 0.0f;
};

struct FMorvekWaterStrip
{
    std::array<TObjectPtr<UStaticMeshComponent>, 3> Meshes;
    std::array<TObjectPtr<UMaterialInstanceDynamic>, 3> Materials;
    float CentreY = 0.0f;
    float HalfWidth = 0.0f;
    float StartSeconds = 1000.0f;
    bool bResolved = false;
    bool bRisePlayed = false;
    bool bCrashed = false;
    bool bFarCrashed = false;
    int32 RimSprayMask = 0;
    float Alpha = 0.0f;
};

struct FMorvekSpraySlot
{
    TObjectPtr<UStaticMeshComponent> MeshA;
    TObjectPtr<UStaticMeshComponent> MeshB;
    TObjectPtr<UMaterialInstanceDynamic> MaterialA;
    TObjectPtr<UMaterialInstanceDynamic> MaterialB;
    float StartSeconds = -100.0f;
    bool bActive = false;
};

// One water front as the sheet material reads it.
struct FMorvekWaterFront
{
    float StartSeconds = 1e9f;
    float Height = 0.0f;
    float CentreY = 0.0f;
    float HalfWidth = 1000.0f;
};

struct FMorvekDelayedHazard
{
    float AtSeconds = 0.0f;
    EMorvekArenaHazard Hazard = EMorvekArenaHazard::None;
};

// A rotated box on the deck (z 0 up to twice HalfHeight) covering part of a bent arm.
struct FMorvekClawFootprintBox
{
    double CentreX = 0.0;
    double CentreY = 0.0;
    double HalfHeight = 0.0;
    double HalfLength = 0.0;
    double HalfWidth = 0.0;
    double YawDegrees = 0.0;
};

class AMorvekArenaHazards : public AActor
{
    MORVEK_CLASS(AMorvekArenaHazards, AActor)
public:
    AMorvekArenaHazards();

    // ---- Reflected ----
    std::vector<TObjectPtr<UStaticMeshComponent>> WaveMeshes;
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> WaveMaterials;
    TObjectPtr<AMorvekArenaDirector> Director;
    TObjectPtr<AMorvekArenaStriker> Striker;
    TObjectPtr<UMorvekAttackShapes> Shapes;
    std::vector<TObjectPtr<UStaticMeshComponent>> ClawMeshes;
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> ClawMaterials;
    std::vector<TObjectPtr<UDynamicMeshComponent>> ClawSolids;

    // ---- Life cycle ----
    // Once, after the boss scene has built the deck and dressed the arena; a second call does nothing.
    void Setup(AMorvekArenaDirector* InDirector);
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    // ---- Control ----
    // The request rules: true when the hazard started or was queued behind the emerging claws
    // (and for "ClawsEmerge"); false for unknown names, a hazard already running or queued, a
    // stair that collides with water, or a refusal by StartHazard.
    bool StartHazardByName(FName Name, AActor* InInstigator);
    // Starts one hazard now.
    bool StartHazard(EMorvekArenaHazard Hazard);
    // Forced out; instant: every arm up at once and the queued hazards start.
    void SetClawsOut(bool bInstant);
    void BringClawsOut();
    void WithdrawClaws();
    void LoadTuning();
    void LoadClawProfile();
    // Reads a claw profile's text into the profile numbers; false (no profile) when unusable.
    bool ParseClawProfile(const FString& Text);
    // Every hazard sound goes through here; silent while the arena is hidden.
    void PlayHazardCue(FName Cue, const FVector& Location) const;

    // ---- Queries ----
    [[nodiscard]] static AMorvekArenaHazards* Find(const UObject* WorldContext);
    [[nodiscard]] AMorvekBoss* FindBoss() const;
    // A hazard runs, is queued or waits as a delayed start.
    [[nodiscard]] bool IsAnyHazardActive() const;
    [[nodiscard]] bool IsHazardActive(EMorvekArenaHazard Hazard) const;
    // A wave runs (not passed) or floods, a divide runs, or a Wave or TidalDivide is queued or delayed.
    [[nodiscard]] bool IsWaterHazardPending() const;
    [[nodiscard]] float GetSecondsToWater() const;
    [[nodiscard]] float GetWaterHazardHeight() const;
    [[nodiscard]] bool IsDryAt(const FVector& Point) const;
    // Height up to which water hurts at Point's x and y; 0 beyond the deck radius.
    [[nodiscard]] float GetWaterHeightAt(const FVector2D& Point) const;
    [[nodiscard]] float GetWaterHeightAt(const FVector& Point) const { return GetWaterHeightAt(FVector2D(Point.X, Point.Y)); }
    bool GetWaveFront(float& OutFrontX, float& OutDirection, float& OutAlpha) const;
    [[nodiscard]] float GetWaveFrontX(int32 Strip) const;
    [[nodiscard]] float GetTideLevel() const;
    bool GetBarrageStrike(int32 Index, FVector2D& OutPoint, float& OutStabAt, bool& bOutStruck, bool& bOutWithdrawn) const;
    bool GetSlamClaw(int32 Index, FMorvekSlamClawInfo& Out) const;
    // The bent arm's point at Along cm from its base, Across to the side, Off from its axis.
    [[nodiscard]] FVector GetClawArmPoint(int32 Arm, const FMorvekClawPose& Pose, float Along, float Across = 0.0f, float Off = 0.0f) const;
    // The arm's point in its current pose; zero for a bad index.
    void GetClawPoint(FVector& OutPoint, int32 Arm, float Along) const;
    // How the arm material maps the arm mesh (its Dim parameter).
    [[nodiscard]] FMorvekClawMath::FMeshMapping ClawMeshMapping() const;
    [[nodiscard]] float GetClawSurfaceHeightAt(const FVector& Point) const;
    // Feet (Point.z - 88) more than 12 cm below a solid claw top at Point or 17 cm beside it.
    [[nodiscard]] bool IsInsideClaw(const FVector& Point) const;
    [[nodiscard]] int32 CountBuiltClaws() const;
    // Flat mode only: each built claw's outline in the x-z plane.
    void GetClawOutlines(std::vector<std::vector<FVector>>& Out) const;
    // Scale 0.55 and kind 0 are the thrown axes' splash.
    void SpawnSpray(const FVector& Location, float Scale, int32 Kind);

    // ---- Flat view ----
    // The flat view's switch: hides the 3D claws and water and rebuilds the surfaces as slabs.
    void SetFlatMode(bool bFlat);

    // ---- State (read, and in a few cases written, by the flat view and the self-tests) ----
    FMorvekArenaHazardTuning Tuning;
    bool bSetUp = false;
    EMorvekClawPhase ClawPhase = EMorvekClawPhase::UnderSea;
    float EmergeStartSeconds = 0.0f;
    bool bClawsForcedOut = false;
    bool bWithdrawPending = false;
    float LastBossHealthFraction = -1.0f;
    mutable TWeakObjectPtr<AMorvekBoss> BossRef;
    std::vector<EMorvekArenaHazard> QueuedHazards;
    std::vector<FMorvekDelayedHazard> DelayedStarts;
    bool bStairPending = false;
    bool bCollapsingStair = false;
    bool bClawSlamRunning = false;
    bool bWaveRunning = false;
    bool bBarrageRunning = false;
    bool bDivideRunning = false;
    float ClawSlamStartSeconds = 0.0f;
    float WaveStartSeconds = 0.0f;
    float BarrageStartSeconds = 0.0f;
    float DivideStartSeconds = 0.0f;
    float LastHazardStartSeconds = 0.0f;
    TWeakObjectPtr<AActor> HazardInstigator;
    std::vector<EDefenseOutcome> Outcomes;
    int32 StrikesLanded = 0;

    std::vector<FName> TimerHazards;
    float TimerEverySeconds = 14.0f;
    float TimerGapSeconds = 3.0f;
    float TimerBurstStart = 6.0f;
    int32 TimerIndex = 0;
    float EmergeAtSeconds = -1.0f;

    bool bDirectorHidden = false;
    float ReseatUntilSeconds = 0.0f;
    bool bWaterWarmUp = false;
    bool bWarmUpDone = false;
    bool bFlatMode = false;
    std::array<float, 2> FlatStepHalfWidths = {232.0f, 272.0f};   // high step, low step

    // Claw profile (the far arms' 3D standing surfaces).
    float ProfileAlongStart = 0.0f;
    float ProfileAlongStep = 0.4f;
    float ProfileAcrossHalf = 6.5f;
    float ProfileAcrossStep = 0.5f;
    float ProfileNoSurface = -100.0f;
    int32 ProfileRows = 0;
    int32 ProfileColumns = 0;
    std::vector<float> ProfileHeights;

    // Flat claw outlines from the flat view's data file.
    float CmPerPixel = 4.0f;
    float HoldCentreX = 0.0f;
    float HoldTopY = 0.0f;
    std::vector<FVector2D> HoldOutline;
    float DownCentreX = 0.0f;
    float DownTopY = 0.0f;
    std::vector<FVector2D> DownOutline;
    bool bFlatOutlinesLoaded = false;

    std::vector<FMorvekClawArm> Arms;
    std::vector<FVector2D> ClawRings;   // the arm mesh's rings (FMorvekClawMath::RingReaches)

    // Slam and steps.
    std::vector<FMorvekSlamClaw> SlamClaws;
    bool bLifting = false;
    float LiftStartSeconds = 0.0f;
    float LiftSeconds = 1.5f;
    bool bHoldThenLift = false;
    bool bHoldForWave = false;
    bool bLiftNow = false;
    FVector2D SlamDirection = FVector2D::ZeroVector;

    // Barrage.
    std::vector<FMorvekBarrageStab> Stabs;

    // Wave and flood.
    std::vector<FMorvekWaterStrip> Strips;
    float WaveDirection = 1.0f;
    bool bWavePassed = false;
    bool bCollapsingWave = false;
    bool bFlooding = false;
    float FloodStartSeconds = 0.0f;
    float FloodDrainAt = 0.0f;
    int32 CollapsedSteps = 0;
    float NextFloodHurtAt = 0.0f;
    float InWaterSince = 0.0f;
    float FloodTarget = 0.0f;
    float FloodRate = 60.0f;
    float FloodLevel = 0.0f;
    std::array<FMorvekWaterFront, 3> Fronts;

    // Tidal divide.
    std::vector<FMorvekDivideRound> DivideRounds;
    int32 CurrentRound = -1;
    float DivideChannelX = 0.0f;
    float DivideHalfWidth = 240.0f;
    float DivideLevel = 0.0f;
    float DivideWall = 70.0f;
    float DivideRiseStart = 1e9f;
    float DivideRiseSeconds = 0.3f;
    float DivideFallStart = 1e9f;
    float DivideFallSeconds = 0.6f;
    float LastChannelSide = 1.0f;
    float NextWallSprayAt = 0.0f;

    // Water surfaces and sprays.
    TObjectPtr<UStaticMeshComponent> WaterSheet;
    TObjectPtr<UMaterialInstanceDynamic> WaterSheetMaterial;
    TObjectPtr<UStaticMeshComponent> SideWaterSheet;
    TObjectPtr<UMaterialInstanceDynamic> SideWaterSheetMaterial;
    std::vector<FMorvekSpraySlot> SpraySlots;
    int32 NextSpraySlot = 0;
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> SprayMaterials;
    FLinearColor SprayColour = FLinearColor(2.5f, 2.65f, 3.3f, 1.0f);
    float LastViewBlend = -1.0f;
    bool bWaterShown = false;
    FRandomStream SprayStream = FRandomStream(1979);   // where the tidal walls splash

    // ---- Claw arms ----
    void BuildClawArm(float AngleDegrees, bool bNear);
    [[nodiscard]] FMorvekClawPose IdlePose(int32 Arm, float T) const;
    [[nodiscard]] FMorvekClawPose SunkPose(int32 Arm) const;
    [[nodiscard]] FMorvekClawPose RaisedPose(int32 Arm, float YawDegrees) const;
    [[nodiscard]] FMorvekClawPose SlamPose(int32 Arm, const FVector2D& Target, float HoldHeight, float FingerAngle, float FingerFromTip) const;
    [[nodiscard]] FMorvekClawPose BarragePose(int32 Arm, const FVector2D& Target, float Height) const;
    void BlendClawPose(int32 Arm, const FMorvekClawPose& To, float Seconds, float Accel, EMorvekClawState EndState);
    void UpdateClawArm(int32 Arm, float Now, float DeltaSeconds);
    void ApplyClawArmPose(int32 Arm);
    void UpdateClawsEmerge(float Now);
    [[nodiscard]] float GetPlayerShiftBlend() const;

    // ---- Slam and stairs ----
    void PlaceSlamClaws(bool bStrikes, float WarnSeconds, float StaggerSeconds, float FallSeconds);
    void UpdateSlamClaws(float Now);
    void UpdateClawLift(float Now);
    void ClawSlamImpact(FMorvekSlamClaw& Claw);
    bool ClawHitsBossShield(const FMorvekSlamClaw& Claw, FVector& OutContact, float& OutHeight) const;
    void DrawClawWarning(const FMorvekSlamClaw& Claw, float Strength, bool bAmber);
    void ResetSlamClaws();

    // ---- Barrage, wave, divide ----
    [[nodiscard]] int32 FindNearestClawArm(const FVector2D& Point) const;
    void UpdateClawBarrage(float Now);
    bool StartWave();
    void UpdateWave(float Now, float DeltaSeconds);
    bool StartTidalDivide();
    void UpdateTidalDivide(float Now);
    [[nodiscard]] float ChooseDivideChannelX(int32 Round);

    // ---- Water ----
    void BuildWater();
    void UpdateWaterMaterial(float Now, float DeltaSeconds);
    void FadeSprays(float Now);
    void HideWaterStrips();

    // ---- Strikes ----
    [[nodiscard]] FAttackTiming MakeStrike(const FMorvekArenaStrikeRow& Row, float Windup) const;
    // One blow through the combat component; returns the outcome reported during the call (None
    // when there was no blow or no outcome yet). ContactTime (world s) is when the blow struck,
    // inside the frame just stepped; below 0 it struck at this frame.
    EDefenseOutcome StrikePlayer(const FMorvekArenaStrikeRow& Row, float Windup, float ContactTime = -1.0f);
    void ReportEvade(const FMorvekArenaStrikeRow& Row, float Windup);

    // ---- Standing surfaces and footprints ----
    void BuildClawSurface(int32 Arm, const FMorvekClawPose& Pose, FMorvekClawSurface& Out) const;
    void BuildFlatClawSurface(int32 Arm, FMorvekClawSurface& Out);
    void BuildClawSurfaceMesh(int32 Arm);
    void RebuildClawSurface(int32 Arm);
    void ClearClawSurface(int32 Arm);
    void GetClawFootprint(int32 Arm, const FMorvekClawPose& Pose, std::vector<FMorvekClawFootprintBox>& Out) const;
    [[nodiscard]] static bool FindFootprintBox(const std::vector<FMorvekClawFootprintBox>& Boxes, const FVector& Point, float Margin, int32& OutIndex);
    [[nodiscard]] bool IsInsideClawArm(int32 Arm, const FVector& Point, float Probe) const;
    void PushPlayerOutOfClaw(int32 Arm);
    void LoadFlatOutlines();

    [[nodiscard]] float GetDeckRadius() const;
    [[nodiscard]] float Now() const;
    [[nodiscard]] AMorvekPlayerCharacter* GetPlayer() const;

    // Logs the end of a hazard with the strikes landed since the run began.
    void NoteHazardEnded(EMorvekArenaHazard Hazard) const;

private:
    bool StartClawSlam();
    void BeginShapesFrame();
    void EndShapesFrame();
    void ShowShapeBox(const FVector& Location, const FRotator& Rotation, const FVector& Size, const FLinearColor& Colour);
    void ShowShapeDisc(const FVector& Location, float Radius, float Height, const FLinearColor& Colour);
    void ShowShapeRing(const FVector& Centre, float Radius, float Thickness, float Height, const FLinearColor& Colour, int32 Segments);
    void UpdateClawShadow(int32 Arm);
    void SetWarmUpLook(UStaticMeshComponent* Mesh, bool bQuiet);
    // A hidden, shadowless, collision-free water mesh under Root with its own instance of Material
    // (OutMaterial, null without one); BoundsScale > 0 also gives it sort priority 3. Null without a mesh.
    UStaticMeshComponent* AddWaterMesh(UStaticMesh* Mesh, UMaterialInterface* Material, UMaterialInstanceDynamic*& OutMaterial, float BoundsScale);
    void BindService();
    void UpdateDirectorVisibility(float Now);
    void UpdateWaterWarmUp();
    void UpdateBossHealthRule();
    void UpdateTimerSchedule(float Now);
    void UpdateDelayedStarts(float Now);
    void StartQueuedHazards();
    void ReadCommandLine();

    TObjectPtr<USceneComponent> Root;
};
