#pragma once
// AMorvekBossTest: the boss self-test ("-MorvekBossTest"). It waits for the player, takes the
// scene's bosses out of play, spawns a test boss of its own and runs the scenario list
// (SelfTests/MorvekBossTestScenario.h) one after another in the running game: a standard scenario
// starts one attack row, plays the scripted defence through the player's own input handlers and
// judges the hits, the damage, the stagger, the health bookkeeping, her line and her cues; a topic
// scenario hands its frames to a numbered topic check. Every check is one PASS or FAIL line; the
// lines and the summary go to Saved/BossTest/results_<Scene>_fps<N>.txt and the program quits,
// with exit status 0 only when the file was written and nothing failed (the shared self-test run,
// whose watchdog ends a run that overruns its scenarios' limits by a minute).
//
// "World time" and "now" are the world's game clock in seconds. Distances are horizontal (X, Y) in
// cm, speeds in cm/s (positive: closing in). Game thread only.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "Player/DefenseOutcome.h"
#include "Player/RealityMode.h"
#include "SelfTests/MorvekBossTestScenario.h"

#include <array>
#include <functional>
#include <vector>

class AMorvekBoss;
class AMorvekPlayerCharacter;
class UMorvekArenaHazardSubsystem;
struct FAttackTiming;

// Topic 40's measures of her hops and dashes, taken when the check begins.
struct FHopWatch
{
    float StartDistance = 0.0f;
    float Nearest = 0.0f;
    float HighestLift = 0.0f;
    float Sideways = 0.0f;          // summed change of her ground Y, cm
    float AirSeconds = 0.0f;        // frames with her lift above 1 cm
    int32 FramesOutside = 0;        // frames outside her movement circle
    int32 HopsBefore = 0;
    int32 DashesBefore = 0;
    float DeepestCrouch = 0.0f;
    FVector Previous = FVector::ZeroVector;
    bool bHopShot = false;
    bool bDashShot = false;
};

// Topic 34's marks taken as the supper begins.
struct FSupperWatch
{
    FVector PlayerDeck = FVector::ZeroVector;
    FVector BossDeck = FVector::ZeroVector;
    bool bGradeOverride = false;    // the camera's colour gain, which the dining room changes
    FLinearColor Grade = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float NearClip = 0.0f;
    float HealthBeforeCounter = 0.0f;
    // Her own settings that the fight's set-up replaces, put back when the check ends.
    FVector MoveCenter = FVector::ZeroVector;
    float MoveRadius = 0.0f;
    bool bUseSpawnAsMoveCenter = true;
    float AggroRange = 0.0f;
    std::vector<FString> GuaranteedAttackIDs;
};

// Topic 48's marks.
struct FForkWatch
{
    bool bViewBefore = false;        // the player's bThirdPerson as the attack started
    bool bGradeBefore[2] = {false, false};   // the camera's colour gain and saturation overrides
    float SnapClock = 0.0f;          // her clock when the giant phase began
    bool bSnapIn2D = false;          // the axe point came from the side view's sprite
    bool bCutBeforeShot = false;
    bool bFallingShot = false;
};

// Topic 46's measures of the umbrella top, taken from its launch on.
struct FTopWatch
{
    float LowestX = 1e9f;
    float HighestX = -1e9f;
    float Farthest = 0.0f;          // from her MoveCenter, cm
    float Fastest = 0.0f;           // her umbrella's fastest speed, cm/s
    FVector MeshAt = FVector::ZeroVector;
    bool bMeshStored = false;
    int32 WheelStage = 0;           // 0 not seen, 1 seen, 2 seen and photographed
    FVector LaunchPoint = FVector::ZeroVector;
};

class AMorvekBossTest : public AActor
{
    MORVEK_CLASS(AMorvekBossTest, AActor)
public:
    AMorvekBossTest();

    std::vector<FName> HazardRequests;       // what a topic check's hazard hook received
    TObjectPtr<AMorvekBoss> Boss;            // the test boss
    TObjectPtr<AMorvekPlayerCharacter> Player;
    std::vector<FMorvekBossTestScenario> Scenarios;   // after filtering
    int32 ScenarioIndex = -1;
    int32 Stage = 0;                         // standard scenario: 0 to 3
    int32 SubStep = 0;                       // topic check's step
    float StageStartSeconds = 0.0f;
    float ScenarioStartSeconds = 0.0f;
    bool bWaitingForQuietArena = false;      // the scenario waits for the last one's hazards to end
    float QuietArenaSince = 0.0f;            // world time the wait began
    float CounterHPBefore = 0.0f;            // also a topic check's scratch value
    float TopClosingSpeed = 0.0f;
    float BossClosingSpeed = 0.0f;
    float BossDistance = 0.0f;               // player to her ground location
    float TopDistance = 0.0f;                // player to her spinning top while out, else as above
    std::vector<int32> DefenceStates;        // per defence: 0 waiting, 1 acting, 2 done
    std::array<bool, 8> ImpactShotTaken{};
    bool bWarningShotTaken = false;
    bool bRingsShotTaken = false;
    float DamageTaken = 0.0f;                // this scenario, every attacker
    float ClawDamageTaken = 0.0f;            // the arena hazards' part of it
    std::vector<uint8> OutcomeLog;           // EDefenseOutcome per resolved blow
    bool bSetUp = false;
    bool bSceneCompleted = false;            // shortens the wait before quitting
    FVector SpawnLocation = FVector(3000.0, 0.0, 150.0);
    float FloorZ = 95.0f;
    FString SceneLabel;                      // the active scene's name; empty without one
    int32 Fps = 0;                           // "fps=": names file and folder
    int32 PassCount = 0;
    int32 FailCount = 0;
    std::vector<FString> Lines;
    bool bFinished = false;
    float FinishSeconds = 0.0f;

    // ---- Topic checks' scratch values ----
    int32 LegsStartCount = 0;                // topic 42: her started attacks when last looked
    FVector HeldLocation = FVector::ZeroVector;   // topic 16: where the hold caught the player
    float HeldClock = 0.0f;                  // topic 16: her clock when the hold began
    int32 FractureCutsBefore = 0;            // topic 16: the fracture's strikes before the cut
    int32 PhaseIndex = 0;                    // topic 24: the phase the walk has reached
    bool bWasAttacking = false;              // topic 24: attacking in the previous frame
    bool bLegsSeen = false;                  // topic 24: her legs-out row came in this walk
    int32 DefeatNotices = 0;                 // topic 24: her defeat notifications since the walk began
    bool bDefeatListenerBound = false;       // topic 24: once per test actor
    float LastSeamStrike = -1000.0f;         // topic 24: world time of the last seam strike
    TWeakObjectPtr<class AMorvekForceDome> DomeLookDome;     // topic 59: its own dome
    TWeakObjectPtr<class ACameraActor> DomeLookCamera;       // topic 59: the camera that looks at it
    float HeadYawBefore = 0.0f;              // topic 49: her yaw before the player moved
    float FarthestOffLine = 0.0f;            // topic 44: the first axe's widest way off her line, cm
    int32 LookSequence = 0;                  // topic 52: the looks seen, one digit each
    int32 LastLook = 0;                      // topic 52
    bool bLookShotDue = false;               // topic 52
    float LookChangedAt = 0.0f;              // topic 52: world time of the last change
    bool bMidShotTaken = false;              // topic 56: the "_mid" moment has passed
    std::vector<int32> CueSnapshot;          // topic 31: play counts of its six cue names
    // Topics 51, 54, 57: the hazard service's own handlers while the test's hooks stand in.
    std::function<bool(FName, AActor*)> SavedRequestHandler;
    std::function<bool()> SavedRunningHandler;
    bool bHazardHandlersSaved = false;
    float LastGrantSeconds = -1000.0f;       // world time of the last request a hook granted
    bool HazardAnswer = false;               // topic 51: what the hook answers
    int32 HazardRequestCount = 0;            // topic 51: requests since the last binding
    FName LastHazardRequest;                 // topic 51
    int32 HazardStartCount = 0;              // topic 51: her started attacks when the free choice began
    bool bHazardShotPending = false;         // topic 54
    std::vector<FString> WaysDown;           // topic 57: each run's way down
    int32 WaterRuns = 0;                     // topic 57
    float LowestLift = 1e9f;                 // topic 57: her lowest lift in this run, cm
    bool bAfloatRecorded = false;            // topic 57
    int32 DiveShot = 0;                      // topic 57: 0 none, 1 due, 2 taken
    FHopWatch Hop;                           // topic 40
    float FloatHighest = 0.0f;               // topic 45: her highest lift so far, cm
    float FloatDistanceAtTop = 0.0f;         // topic 45: player to her ground point at clock 1 s
    FVector FoldPoint = FVector::ZeroVector; // topic 45: her ground point when she folded
    bool bDownShotTaken = false;             // topic 53
    FTopWatch Top;                           // topic 46
    FVector VanishStartDirection = FVector::ZeroVector;   // topic 43: player to her at the start
    float BellBeyondEdge = -1e9f;            // topic 58: farthest the player got past the shell
    int32 BellTolls = 0;                     // topic 58: toll pictures taken
    float BellRestartGap = 0.0f;             // topic 58: player to her when the row restarted
    float ShellStartAngle = 0.0f;            // topic 3: degrees between player and plate as the walk began
    bool bShellSideBlowTried = false;        // topic 3
    float LegsCrackSeenAt = -1.0f;           // topic 41: her clock when the crack was judged
    int32 LegsCrackCountAtStart = 0;         // topic 41
    bool bLegsShoulderAtStart = false;       // topic 41
    FSupperWatch Supper;                     // topic 34
    FForkWatch Fork;                         // topic 48

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    // The test's frame, run in the world's input phase as a device's input is: it reads what the
    // last frame left, and its presses act on the player in this frame's movement.
    void RunFrame(float DeltaSeconds);

    // False while the player or the test boss cannot be had yet (or before 2 s of world time).
    bool SetUp();
    void BuildScenarios();
    void StartScenario();
    void ResetForScenario(float DistanceCm, ERealityMode View);
    void RunStage();
    void RunDefence();
    // Seconds until the hit reaches the player; -1 when she is not attacking or Hit is not a hit of
    // the running row; 1000 for a top or a chase that does not close in.
    [[nodiscard]] float EstimateContactSeconds(int32 Hit) const;
    void AimAt(const FVector& Point);
    void JudgeAttack();
    void FinishScenario();
    void NextSubStep();
    void Record(bool bOk, const FString& Check, const FString& Detail = FString());
    void TakeShot(const FString& Name);
    void WriteResults();
    void OnPlayerDefense(EDefenseOutcome Outcome, const FAttackTiming* Attack);
    // The topic check of that number for this frame; true when it is done. An unknown number
    // records one FAIL and is done.
    bool RunCheck(int32 Check);

    // "results_<Scene>_fps<N>.txt" (no underscore without a scene).
    [[nodiscard]] FString GetResultFileName() const;
    [[nodiscard]] const FMorvekBossTestScenario* GetScenario() const;
    [[nodiscard]] float Now() const;

    // ---- Topic checks (MorvekBossTestChecks.cpp) ----
    bool CheckAudioCues();           // 31
    bool CheckChase();               // 32
    bool CheckFalseVictoryFlow();    // 33
    bool CheckForcedView();          // 35
    bool CheckLegsByHealth();        // 42
    bool CheckHeadLook();            // 49
    bool CheckLines();               // 50
    bool CheckLooks();               // 52
    bool CheckBrood();               // 55
    bool CheckPlanRow();             // 56
    bool CheckDomeLook();            // 59
    bool CheckBoomerangAxes();       // 44
    bool CheckFlinch();              // 47
    bool CheckNoCutSeam();           // 36
    bool CheckCutDuringAttack();     // 1
    bool CheckTimeHeld();            // 16
    bool CheckPhaseDirector();       // 24
    void OnBossDefeatNotice();
    bool CheckSupperData();          // 17
    bool CheckArenaStairAndClaws();  // 54
    bool CheckHazardRows();          // 51
    bool CheckWater();               // 57
    bool CheckHopMovement();         // 40
    bool CheckFloatAndSlam();        // 45
    bool CheckFloat();               // 53
    bool CheckVanish();              // 43
    bool CheckUmbrellaTop();         // 46
    bool CheckBell();                // 58
    bool CheckShellShield();         // 3
    bool CheckLegsMoment();          // 41
    bool CheckSupperInDining();      // 34
    bool CheckForkOverhead();        // 48
    // How often "Morvek.DreamShift" stands in her log of fired cues.
    [[nodiscard]] int32 CountDreamShifts() const;
    // Topic 34: unlinks her from the fight service and switches her fight settings off again.
    void EndSupperFight();
    // Topic 3: walks the player straight at Point (move input (0, 1)) until within ToleranceCm;
    // true, with the input cleared, once there.
    bool WalkTo(const FVector& Point, float ToleranceCm);
    // Keeps the service's handlers (once) / puts them back (a no-op when none are kept).
    void SaveHazardHandlers(UMorvekArenaHazardSubsystem& Hazards);
    void RestoreHazardHandlers();
    // Topic 51's answering hooks in place of the service's current ones; bAnswer grants requests.
    void BindHazardHooks(bool bAnswer);
    // The names in HazardRequests, each followed by a blank.
    [[nodiscard]] FString JoinHazardRequests() const;
    void SnapshotCueCounts();
    // Topic 49: her skeletal body with a "headfront" bone (the last such), the yaw between where
    // her face looks and the player (degrees, 0..180; 180 without a body), and the player's view
    // turned onto her "Head" bone.
    [[nodiscard]] class USkeletalMeshComponent* FindHeadBody() const;
    [[nodiscard]] float GetHeadOffAngle() const;
    void LookAtHead();
    [[nodiscard]] bool HasCue(const FString& Cue) const;

private:
    // Tells the watchdog which scenario, stage and sub-step the run is in.
    void UpdateWaiting() const;
    // The watchdog's time-out records its line here and writes the file.
    void ArmTimeout();
    void MeasureDistances(float DeltaSeconds);
    void TakeStageShots();
    void AimAtSource(const struct FAttackHit& Hit);
};
