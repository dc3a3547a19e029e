#pragma once
// AMorvekArenaShowcaseActor: two capture tools on the boss scene that check nothing.
// - The tour ("-MorvekArenaShots"): a camera flies through ten fixed views of the arena with the
//   player in 3D, then two lightning strikes (side view and first person) are taken; twelve
//   pictures in <Saved>/ArenaShots, without the UI ("-ArenaShots3D": the first strike in 3D too).
// - The frame-rate capture ("-MorvekArenaPerf"): after 12 s of settling, the frame rate in the
//   side view, in first person facing the boss and facing the sea ("-ArenaPerfSeconds=" each), or
//   with "-ArenaPerfAB" the pairs of console commands of <Saved>/ArenaPerf/ab.txt compared in
//   turn; the report goes to <Saved>/ArenaPerf/perf.txt. Only lines whose two commands the
//   console entry accepts become pairs; the others are skipped with one warning each.
// The boss holds her attacks all through both. Frame times come from the platform's wall clock.
// Both tools end the program themselves.
// Game thread only.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

#include <array>
#include <vector>

class ACameraActor;
class AMorvekArenaDirector;
class AMorvekPlayerCharacter;
class APlayerController;

class AMorvekArenaShowcaseActor : public AActor
{
    MORVEK_CLASS(AMorvekArenaShowcaseActor, AActor)
public:
    AMorvekArenaShowcaseActor();

    TObjectPtr<ACameraActor> Camera;

    bool bPerfMode = false;
    int32 Step = 0;
    float StepStartSeconds = 0.0f;
    bool bStepStarted = false;
    double LastClockSeconds = 0.0;
    double SumFrameSeconds = 0.0;
    int32 FrameCount = 0;
    double WorstFrameSeconds = 0.0;
    double SecondAccumSeconds = 0.0;
    int32 SecondFrames = 0;
    double BestSecondFps = 0.0;
    double SumGameMs = 0.0;
    double SumDrawMs = 0.0;
    double SumGpuMs = 0.0;
    float MeasureSeconds = 12.0f;
    std::vector<FString> ABPairs;
    int32 ABIndex = 0;
    int32 ABPhase = -1;
    double ABPhaseStartSeconds = 0.0;
    std::array<double, 2> ABSumSeconds = {0.0, 0.0};
    std::array<int32, 2> ABFrames = {0, 0};
    FString Report;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    // <Saved>/ArenaShots/<Name>.png of this moment, without the UI.
    void TakeShot(const FString& Name);
    [[nodiscard]] static AMorvekArenaDirector* FindArenaDirector(const UWorld* World);
    // The pairs of an ab.txt: each line with a "|", trimmed, whose two commands (split at the
    // first "|", trimmed) the console entry accepts; OutRefused counts the lines with a "|" left out.
    [[nodiscard]] static std::vector<FString> ReadABPairs(const FString& Text, int32& OutRefused);

private:
    void TickTour(float Now);
    // FrameSeconds: the wall clock since the previous frame.
    void TickPerf(float Now, double FrameSeconds);
    void NextStep(float Now, int32 To = -1);
    [[nodiscard]] bool FirstFrameOfStep();
    void ResetMeasure();
    void WriteReport();
    void Finish();

    TObjectPtr<AMorvekPlayerCharacter> Player;
    TObjectPtr<APlayerController> Controller;
    bool bFinished = false;
};
