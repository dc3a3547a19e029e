#pragma once
// AMorvekDreamActorsTest: the dream-actors self-test ("-MorvekDreamActorsTest", in
// ?Scene=DreamActors). It runs a fixed list of timed steps, one at a time, each driving the real
// player through its press handlers against the stage's dream enemies and props and recording
// check lines; then it writes <Saved>/DreamActors/results.txt (summary first) and exits 1.5 s later.
// With "-MorvekDreamActorsShots" it runs a list of screenshot steps into DreamActors/Shots instead
// and writes no results. A step over its time limit records a FAIL naming it with the player's and
// every enemy's state; a step whose actor is missing records "FAIL <step> : not found"; a run that
// hangs (no player ever comes) is ended by the shared self-test watchdog with a FAIL line.
// Times in seconds, lengths in cm. Game thread only.

#include "CoreMinimal.h"
#include "SelfTests/MorvekTimedTestStep.h"

#include "Framework/Actor.h"

#include <functional>
#include <vector>

class AMorvekDreamEnemy;
class AMorvekPlayerCharacter;

class AMorvekDreamActorsTest : public AActor
{
    MORVEK_CLASS(AMorvekDreamActorsTest, AActor)
public:
    AMorvekDreamActorsTest();

    std::vector<FTimedTestStep> Tests;
    int32 TestIndex = -1;                 // -1 until the first frame with a player
    double StepStartSeconds = 0.0;        // world seconds
    bool bStepStarting = true;
    int32 PassedCount = 0;
    int32 FailedCount = 0;
    std::vector<FString> Lines;
    bool bShotsMode = false;
    bool bFinished = false;
    double ExitAtSeconds = 0.0;           // platform clock; 0 none
    // Scratch of the steps; only bOnceFlag is cleared on every advance.
    float SavedSeconds = 0.0f;
    int32 SavedCount = 0;
    int32 SavedCount2 = 0;
    bool bOnceFlag = false;
    bool bCueSeen = false;
    // The sword hits the attack crab has taken since it was last whole, and the swing last counted.
    int32 CrabHitsLanded = 0;
    int32 CrabSwingCounted = -1;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    // Once: the summary line at the front, results.txt (in shots mode only after a failure), the
    // run's verdict, exit 1.5 s later (status 0 only when written without a failure).
    void WriteResults();
    // "timed out; player x %.0f" then "; id state %.2fs x %.0f strikes %d" per dream enemy.
    [[nodiscard]] FString DescribeTimeOut() const;

    void BuildTestList();
    void BuildShotList();

    // ---- Helpers of the steps ----
    [[nodiscard]] AMorvekPlayerCharacter* GetPlayer() const;
    // The first dream enemy whose record id is Id (ASCII case ignored), or null.
    [[nodiscard]] AMorvekDreamEnemy* FindEnemy(const FString& Id) const;
    template <class T>
    [[nodiscard]] T* FindFirst() const;
    // Move input cleared, then placed at (X, Y, 92) facing +X when Facing >= 0.
    void PlacePlayer(double X, float Facing = 1.0f, double Y = 0.0) const;
    void HealPlayer() const;
    // Adds one to CrabHitsLanded when this swing of the player struck Enemy and it answered Hit
    // (once a swing, whatever else the swing struck).
    void CountCrabHit(const AMorvekDreamEnemy& Enemy);
    [[nodiscard]] float GetPlayerSecure() const;
    [[nodiscard]] float GetPlayerMax() const;
    // Records "FAIL <step> : not found" for the running step; true (the step is done).
    bool ReportMissing();
    // Screenshot <Saved>/DreamActors/Shots/<Name>.png without the UI.
    void TakeShot(const FString& Name) const;
    [[nodiscard]] static FString GetFolder();

private:
    void AddEnemyShot(const FString& EnemyId, double OffsetX, const FString& ShotName,
                      std::function<bool(const AMorvekDreamEnemy*)> Condition);
    // ApproachCm > 0: the player stands that far short of StandX until 0.8 s, then at StandX.
    void AddPropShot(const FString& ShotName, std::function<double()> StandX, std::function<bool()> Condition,
                     double ApproachCm = 0.0);
    void AddParryStep(const FString& Name, float Limit, const FString& Id, const FString& Label);
    void AddPogoStep(const FString& Name, float Limit, const FString& Label, int32 ExpectedHP);
    void AddCrabSteps();
    void AddPropSteps();
    void Advance();
};
