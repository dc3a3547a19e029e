#pragma once
// AMorvekAutoTest: the auto test ("-MorvekAutoTest"). The game mode spawns one at StartPlay; under
// the same switch the flow ignores every scene request, so the run stays in the gray-box room with
// its boss, parry dummy and cut seam. Steps 0..15 drive the player only through his input
// handlers (his own input is switched off) and check the core rules of movement, the Cut,
// defence, ghost health, the super move, the wall slide and the player's sounds, one line per
// rule ("PASS: sentence -- detail", last "RESULT: %d passed, %d failed", CRLF) in
// <Saved>/AutoTest/results.txt, with seven pictures beside it when a renderer runs. 1.5 s of world
// time after the file is written the program exits (status 0 only when nothing failed).
// A step that waits for more than 14 s fails with its sub-step and the next one begins; without
// pawn, game mode, boss, dummy or seam for 10 s the file holds one FAIL "setup". World time in
// seconds, lengths in cm. Game thread only.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "Player/DefenseOutcome.h"
#include "SelfTests/MorvekTestReport.h"

class AMorvekBoss;
class AMorvekGameMode;
class AMorvekPlayerCharacter;
class ACutSeam;
struct FAttackTiming;

class AMorvekAutoTest : public AActor
{
    MORVEK_CLASS(AMorvekAutoTest, AActor)
public:
    AMorvekAutoTest();

    // Spawns one at the origin when the command line asks for it ("-MorvekAutoTest"); the game
    // mode calls it at the end of StartPlay.
    static void SpawnIfAsked(UWorld& World);

    static constexpr float SetupWaitSeconds = 10.0f;
    static constexpr float StepLimitSeconds = 14.0f;
    static constexpr float ExitDelaySeconds = 1.5f;
    static constexpr int32 LastStep = 15;

    // The ghost health that step 8 expects back Elapsed seconds after the hit: none before the
    // delay, then RecoverSharePerSecond of MaxHP a second, never more than was held (GhostHeld).
    [[nodiscard]] static float ExpectedRecovery(float GhostHeld, float RecoverSharePerSecond, float MaxHP, float Elapsed,
                                                float RecoverDelaySeconds);

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    // Records one check line.
    void Check(bool bOk, const FString& Sentence, const FString& Detail = FString());
    // Step + 1, SubStep 0, the step's clock restarted.
    void NextStep();
    // A picture of this moment, UI included, as <Saved>/AutoTest/<Name>.png; nothing without a
    // renderer (not reported).
    void TakeShot(const TCHAR* Name);
    // Once: the RESULT line, the file, the run's verdict; the exit follows ExitDelaySeconds later.
    void WriteResults();

    [[nodiscard]] const FMorvekTestReport& GetReport() const { return Report; }
    [[nodiscard]] bool IsFinished() const { return bFinished; }
    [[nodiscard]] static FString GetResultPath();

    int32 Step = 0;
    int32 SubStep = 0;
    bool bStarted = false;
    float SavedGauge = 0.0f;
    float StepStartTime = 0.0f;
    float LapTime = 0.0f;
    FVector SavedLocation = FVector::ZeroVector;
    float SavedA = 0.0f;
    float SavedB = 0.0f;

private:
    // What one tick of a step sees: the actors, world time T, pawn location P, step clock S.
    struct FFrame
    {
        AMorvekPlayerCharacter* Player = nullptr;
        AMorvekGameMode* Mode = nullptr;
        AMorvekBoss* Boss = nullptr;
        AMorvekBoss* Dummy = nullptr;
        ACutSeam* Seam = nullptr;
        float T = 0.0f;
        FVector P = FVector::ZeroVector;
        float S = 0.0f;
    };

    // MorvekAutoTestSteps.cpp: one function a step or group of steps.
    void RunStep(const FFrame& F);
    void StepStart(const FFrame& F);
    void StepRun(const FFrame& F, bool b3D);
    void StepJump(const FFrame& F);
    void StepDash(const FFrame& F);
    void StepDummyParry(const FFrame& F);
    void StepCut(const FFrame& F);
    void StepShoulder(const FFrame& F);
    void StepHitAndRecovery(const FFrame& F);
    void StepGuard(const FFrame& F);
    void StepBossParry(const FFrame& F);
    void StepBackTo2D(const FFrame& F);
    void StepSuper(const FFrame& F);
    void StepWall(const FFrame& F);
    void StepDirectHits(const FFrame& F);
    void StepSounds(const FFrame& F);

    void PlaceAt(const FFrame& F, const FVector& Location) const;
    void Move(const FFrame& F, double X) const;
    // The last outcome came at or after Since (bStrictlyAfter: after it) from Attacker.
    [[nodiscard]] static bool OutcomeFrom(const FFrame& F, const AActor* Attacker, float Since, bool bStrictlyAfter);

    // Every resolved blow on the player: the strike as the combat component judged it.
    void OnOutcome(EDefenseOutcome Outcome, const FAttackTiming& Strike);

    // The last strike resolved: whether it could be parried and its own numbers (a hit's damage,
    // ghost share and guard multiplier may differ from its row's).
    bool bLastStrikeParryable = true;
    float LastStrikeDamageHP = 0.0f;
    float LastStrikeGhostFraction = 0.0f;
    float LastStrikeGuardMultiplier = 0.0f;

    FMorvekTestReport Report;
    bool bFinished = false;
    float FinishTime = 0.0f;
    bool bExitRequested = false;
};
