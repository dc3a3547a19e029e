#pragma once
// AMorvekDemoReelActor: the demo reel, a capture tool on the boss scene ("-MorvekDemoReel"). At 7 s
// of world time it resets the fight and plays one step list (FMorvekReelLists): the side-view shot
// list, with "-MorvekAttacks3D" her attacks in 3D over the shoulder, with "-MorvekOwnAttacks" the
// arena's hazards. The boss attacks only when a step says; the player, driven by the reel alone,
// keeps a distance, parries, jumps rings and strikes back. The game's sound is recorded to
// <Saved>/DemoReel/reel_audio.wav and the reel's real-time length written to reel_done.txt
// ("seconds=%.3f"); the program ends 3 s of real time after the last step.
// "-ReelShotSeconds=S" (S > 0) also takes a picture (with the UI) every S s of world time from the
// start, DemoReel/reel_NN.png, listed in DemoReel/shots.txt (the run's result file).
// "-ReelSteps=N" (N > 0) plays only the list's first N steps and then ends as usual, so a check can
// run a few cards of a long list. The run concludes with status 0 only when the sound,
// reel_done.txt and the list were written and every picture was taken on. Without a player or a boss it waits (the watchdog ends such a run).
// Distances in cm, times in seconds. Game thread only.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "SelfTests/MorvekCaptureShots.h"
#include "SelfTests/MorvekReelCue.h"
#include "SelfTests/MorvekReelRunner.h"

#include <vector>

class AMorvekBoss;
class AMorvekPlayerCharacter;

class AMorvekDemoReelActor : public AActor
{
    MORVEK_CLASS(AMorvekDemoReelActor, AActor)
public:
    AMorvekDemoReelActor();

    TObjectPtr<AMorvekPlayerCharacter> Player;
    TObjectPtr<AMorvekBoss> Boss;

    float StartDelaySeconds = 7.0f;
    FMorvekReelRunner Runner;
    bool b3D = false;
    bool bBossAttacks3D = false;
    float LastHoldPressSeconds = -1.0f;
    bool bSetUp = false;
    bool bBegun = false;
    bool bFinished = false;
    double BeginRealSeconds = 0.0;
    double EndRealSeconds = 0.0;
    float FlashSeconds = 0.5f;
    float FlashEndRealSeconds = 0.0f;
    bool bAimCamera = false;
    float KeepDistanceCm = 0.0f;
    bool bWalkToTarget = false;
    FVector WalkTarget = FVector::ZeroVector;
    bool bParryBarrage = false;
    int32 LastBarrageStrike = -1;
    bool bAimAtClaws = false;
    float ClawAimHeightCm = 900.0f;
    float AimChangeSeconds = -1000.0f;
    bool bDefend = false;
    int32 LastHandledHitKey = -1;
    float ParryReleaseSeconds = -1.0f;
    float ShotEverySeconds = 0.0f;     // 0: no pictures
    int32 ShotsTaken = 0;
    FMorvekCaptureShots Shots;

    void Tick(float DeltaSeconds) override;
    // Finds player and boss and reads the switches; false (tried again next frame) while either is missing.
    bool SetUp();
    void AddStep(float DelaySeconds, std::function<void()> Action, std::function<bool()> WaitUntil = {}, float TimeoutSeconds = 6.0f);
    // Adds the step a cue describes (its wait and action bound to this reel).
    void AddCue(const FMorvekReelCue& Cue);
    void BuildShotList();
    void BuildAttackList();
    void BuildHazardList();
    void Defend(float Now);
    void Steer(float DeltaSeconds);
    // Ground-plane (x, y) distance between boss and player; a missing one stands at the origin.
    [[nodiscard]] float GetBossDistance() const;
    void FinishReel();
    void ShowTitle(const FString& Title);
    void SetWalkTarget();
    // The condition a cue waits for; true when the reel has no boss or player to ask.
    [[nodiscard]] bool Holds(EMorvekReelWait Wait, float WaitCm) const;
    // "-ReelShotSeconds=" from CommandLine: a positive number, else 0 (no pictures).
    [[nodiscard]] static float ReadShotSeconds(const FString& CommandLine);
    // "-ReelSteps=" from CommandLine: a positive whole number, else 0 (the whole list; logged).
    [[nodiscard]] static int32 ReadStepLimit(const FString& CommandLine);
    // The text of reel_done.txt for a reel of Seconds.
    [[nodiscard]] static FString DoneText(double Seconds);

private:
    void Begin(float Now);
    void RunAction(const FMorvekReelCue& Cue);
    void PlaceBoss(double X);
    float BeginWorldSeconds = 0.0f;
    bool bExitRequested = false;
};
