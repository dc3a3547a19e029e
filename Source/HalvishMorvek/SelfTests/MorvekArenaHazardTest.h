#pragma once
// AMorvekArenaHazardTest: the arena hazard self-test ("-MorvekArenaTest" on "?Scene=Boss"). It
// takes the boss out of play, spawns a quiet test boss, drives the player through its input
// handlers through a fixed list of cases (each one or more hazards, in 2D or 3D), records one
// "PASS: [case] sentence -- detail" line per check and writes
// <Saved>/ArenaTest/results_fps<N>.txt with the summary line, then ends the program (exit status 0
// only when the file is written and nothing failed).
//
// Only blows whose attack row's AttackID begins with "arena_" count as the hazards' outcomes.
// Times are the world's game time in seconds; lengths cm. Game thread only.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "Player/DefenseOutcome.h"
#include "Player/RealityMode.h"
#include "SelfTests/MorvekArenaTestCase.h"

#include <vector>

class ACameraActor;
class AMorvekArenaDirector;
class AMorvekArenaFlat;
class AMorvekArenaHazards;
class AMorvekBoss;
class AMorvekPlayerCharacter;
struct FAttackTiming;
struct FMinimalViewInfo;

// One sphere of an arm as the view-fill count sees it.
struct FMorvekViewFillSphere
{
    FVector Centre = FVector::ZeroVector;
    double Radius = 0.0;
};

class AMorvekArenaHazardTest : public AActor
{
    MORVEK_CLASS(AMorvekArenaHazardTest, AActor)
public:
    AMorvekArenaHazardTest();

    float MaxViewFill = 0.0f;

    // ---- Reflected ----
    TObjectPtr<AMorvekArenaHazards> Hazards;
    TObjectPtr<AMorvekPlayerCharacter> Player;
    TObjectPtr<AMorvekArenaDirector> Arena;
    TObjectPtr<AMorvekArenaFlat> Flat;
    TObjectPtr<AMorvekBoss> TestBoss;
    TObjectPtr<ACameraActor> TestCamera;

    // ---- State ----
    float BossMaxHP = 12.0f;
    std::vector<FMorvekArenaTestCase> Cases;
    bool bBetweenCases = true;
    int32 NextCase = 0;
    int32 CurrentCase = -1;
    float CaseStartSeconds = 0.0f;
    int32 Stage = 0;
    int32 LastSeenStage = -1;
    float StageStartSeconds = 0.0f;
    std::vector<EDefenseOutcome> Outcomes;   // arena blows only, in order
    float DamageTaken = 0.0f;
    float RestZ = 90.0f;
    float ScratchValue = 0.0f;
    float ScratchSeconds = 0.0f;
    FVector KeptLocation = FVector::ZeroVector;
    int32 StageFlag = 0;
    int32 StepCount = 0;
    bool bSetupDone = false;
    bool bFinished = false;
    bool bShots = false;
    float FinishSeconds = 0.0f;
    int32 FixedFps = 0;
    int32 Passed = 0;
    int32 Failed = 0;
    std::vector<FString> Lines;

    // Limits of the waits the harness itself does (world seconds): for a player pawn at start-up,
    // and for the hazards to fall quiet between cases.
    float SetupLimitSeconds = 15.0f;
    float QuietLimitSeconds = 30.0f;
    float QuietWaitStartSeconds = -1.0f;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    // ---- Harness ----
    void ReportCheck(bool bPass, const FString& Sentence, const FString& Detail = FString());
    // Only with "ArenaTestShots": <Saved>/ArenaTest/<Name>.png of this moment, UI shown.
    void TakeShot(const FString& Name);
    void NextStage();
    [[nodiscard]] float StageSeconds() const;
    // Starts a hazard through the world's hazard service exactly as the boss does; false without one.
    bool RequestHazard(FName Name, AActor* InInstigator);
    // Inputs released, health full, the view set at once, placed facing +X, outcomes cleared.
    void ResetPlayer(const FVector& Location, ERealityMode Mode);
    // At least three slam strikes, every one landed and none lifting.
    [[nodiscard]] bool AreSlamClawsDown() const;
    // Arms of that side (near = camera side) whose point 1000 cm short of the tip stands above 200 cm.
    [[nodiscard]] int32 CountClawsAboveDeck(bool bNearSide) const;
    void OnDefenseResolved(EDefenseOutcome Outcome, const FAttackTiming& Attack);
    // Share (0..1) of the player camera's view covered by raised, visible claw arms.
    [[nodiscard]] float ClawViewFill() const;

    // The line of one check: "PASS: [case] sentence -- detail" (no " -- " for an empty detail).
    [[nodiscard]] static FString FormatLine(bool bPass, const FString& CaseName, const FString& Sentence, const FString& Detail);
    // Keeps the cases whose name contains a ";"-separated, trimmed piece of Only (case-blind);
    // empty pieces are dropped. Order is kept.
    static void FilterCases(std::vector<FMorvekArenaTestCase>& InOutCases, const FString& Only);
    // Share of a 64 x 36 grid over the view covered by the spheres' projected discs; 1 at once
    // when a sphere holds the camera.
    [[nodiscard]] static float ViewFillOfSpheres(const FMinimalViewInfo& View, int32 Width, int32 Height,
                                                 const std::vector<FMorvekViewFillSphere>& Spheres);

    // ---- What the cases share ----
    [[nodiscard]] float Now() const;
    // True on the first frame of a stage (and marks it seen).
    bool FirstFrameOfStage();
    [[nodiscard]] FVector PlayerLocation() const;
    [[nodiscard]] FString AtText() const;
    [[nodiscard]] bool IsOnGround() const;
    [[nodiscard]] float FeetHeight() const;
    [[nodiscard]] bool IsInsideClaw() const;
    [[nodiscard]] int32 SolidClaws() const;
    [[nodiscard]] float TopAt(const FVector2D& Point) const;
    [[nodiscard]] float TopUnderPlayer() const;
    [[nodiscard]] int32 SlamStrikeCount() const;
    [[nodiscard]] bool IsStrikeDown(int32 K) const;
    [[nodiscard]] FVector2D LanePoint(int32 K) const;
    [[nodiscard]] bool StrikeUsesNearArm(int32 K) const;
    [[nodiscard]] int32 NearSlamStrikes() const;
    [[nodiscard]] bool IsQuiet() const;
    [[nodiscard]] int32 CountOutcomes(EDefenseOutcome Outcome) const;
    [[nodiscard]] bool IsOnlyOutcome(EDefenseOutcome Outcome) const;
    void ClearOutcomes();
    void ReleaseInputs();
    void SetMove(double X, double Y);
    void SetView(ERealityMode Mode);
    // On slam strike K's lane point at its top + RestZ + 6, facing +X.
    void PlaceOnClaw(int32 K);
    void PlaceAt(const FVector& Location, float FacingX = 1.0f);
    // The arms back under the sea: state under the sea, not forced out, every arm sunk.
    void PutArmsUnderSea();
    [[nodiscard]] float SlamLandedAfter() const;   // WarnSeconds + 2 * StaggerSeconds
    [[nodiscard]] float NearestSlamClawDistance() const;

    // The 42 cases in their fixed order (nothing runs until a case starts).
    void BuildCases();

private:
    bool SetUpTest();
    void StartCase(int32 Index);
    void EndCase();
    void WriteResults();
    void ReadCommandLine();
    // What the frame's time-out line names as the place the run waited in.
    void NoteWaiting(const FString& What);

    // Cases, in the files named after their family.
    FMorvekArenaTestCase MakeSlamStandStill();
    FMorvekArenaTestCase MakeSlamWalkOut();
    FMorvekArenaTestCase MakeSlamParry();
    FMorvekArenaTestCase MakeSlam3DStair();
    FMorvekArenaTestCase MakeSmash(const FString& Name, bool b3D, int32 K);
    FMorvekArenaTestCase MakeFooting(const FString& Name, bool b3D, const FString& ShotPrefix);
    FMorvekArenaTestCase MakeWave(const FString& Name, bool b3D, const FVector2D& Start, int32 Claw, int32 Strip, EDefenseOutcome Expected,
                                  const FString& ShotPrefix);
    FMorvekArenaTestCase MakeWaveGoingRound();
    FMorvekArenaTestCase MakeDivide(const FString& Name, bool b3D, const FVector2D& Start, bool bFirstInWater, const FString& ShotPrefix);
    FMorvekArenaTestCase MakeBarrageStandStill();
    FMorvekArenaTestCase MakeBarrageKeepMoving();
    FMorvekArenaTestCase MakeBarrageParry();
    FMorvekArenaTestCase MakeBarrage3D();
    FMorvekArenaTestCase MakeWaveAndBarrage();
    FMorvekArenaTestCase MakeArmsComeOut();
    FMorvekArenaTestCase MakeShieldThrowsBack();
    FMorvekArenaTestCase MakeLedges();
    FMorvekArenaTestCase MakeFlatView();
    FMorvekArenaTestCase MakeTurnAlone();
    FMorvekArenaTestCase MakeShoulderSlam();
    FMorvekArenaTestCase MakeForcedView(const FString& Name, bool bThirdPerson);
    FMorvekArenaTestCase MakeStairSlamThenWave();
    FMorvekArenaTestCase MakeStairByName();
    FMorvekArenaTestCase MakeWaveAndDivide();
    FMorvekArenaTestCase MakeCollapsingStair();
    FMorvekArenaTestCase MakeStairSmashed();
    FMorvekArenaTestCase MakeStairStepOut();
    FMorvekArenaTestCase MakeWaterQuestions();

    bool bListening = false;
    float SetupWaitStartSeconds = -1.0f;
};
