#pragma once
// AMorvekWebMoveTestActor: the web-movement comparison ("-MorvekWebMoveTest"). Replays each side-
// view movement case of SourceAssets/WebMovementRef (FMorvekWebMoveCase) under the Classic2D
// profile on a private course (a floor and a wall on its left, 600 m from the scene and 90 m up),
// the buttons pressed through the movement profile's StepHook before the fixed step they belong
// to, and compares the player's position once a frame with the reference path. One line a case
// (its largest differences in art pixels and "under one pixel" or "OVER"), a header and a WORST
// line in Saved/WebMoveTest/results.txt; with "-WebMoveTrace" a per-step trace_<case>.txt.
// "-WebMoveOnly=<case>" plays that case alone. A case that is OVER or NOT READ ends the run with
// status 1. Game thread; steps of 1/120 s.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "SelfTests/MorvekWebMoveCase.h"

#include <vector>

class AMorvekPlayerCharacter;
class UMorvekMovementProfile;
class USceneComponent;

class AMorvekWebMoveTestActor : public AActor
{
    MORVEK_CLASS(AMorvekWebMoveTestActor, AActor)
public:
    AMorvekWebMoveTestActor();

    static constexpr float CmPerPixel = 4.0f;
    static constexpr float FloorFeetY = 336.0f;

    // "%-34s steps %4d  x %+6.2f px (step %d)  height %+6.2f px (step %d)  %s"; OVER at 1 px or more.
    [[nodiscard]] static FString FormatCaseLine(const FString& Name, int32 Samples, float WorstX, int32 WorstXStep,
                                                float WorstHeight, int32 WorstHeightStep);
    // Keeps the signed difference of the largest size; a tie keeps the earlier step.
    static void KeepWorst(float Difference, int32 Step, float& Worst, int32& WorstStep);

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    bool ReadCase(const FString& Name);
    void AddBox(const FVector& Centre, const FVector& HalfExtent);
    void InstallStepHook(AMorvekPlayerCharacter* Player, UMorvekMovementProfile* Profile);
    // The events whose step lies in First..Last, releases before presses, then the move input.
    void ApplyInputs(AMorvekPlayerCharacter* Player, int32 First, int32 Last);
    void WriteResults();

    TObjectPtr<USceneComponent> Root;
    std::vector<FString> CaseNames;
    int32 CaseIndex = -1;
    int32 State = 0;   // 0 set-up, 1 next case, 2 settling, 3 comparing, 9 finished
    FMorvekWebMoveCase Case;
    int64 SettleStart = 0;
    int64 CompareStart = 0;
    bool bHeldLeft = false;
    bool bHeldRight = false;
    float GroundOffset = 2.0f;   // cm between the standing player's feet and the floor's top
    bool bGroundMeasured = false;
    float WorstX = 0.0f;
    float WorstHeight = 0.0f;
    int32 WorstXStep = 0;
    int32 WorstHeightStep = 0;
    int32 Samples = 0;
    FVector CourseOrigin = FVector::ZeroVector;
    bool bCourseBuilt = false;
    std::vector<FString> ResultLines;
    float OverallWorstX = 0.0f;
    float OverallWorstHeight = 0.0f;
    int32 Failed = 0;
    float LastDelta = 0.0f;

    // Filled only under "-WebMoveTrace"; written and emptied after each case.
    static std::vector<FString> TraceLines;

private:
    void RemoveStepHook();
    TWeakObjectPtr<UMorvekMovementProfile> HookedProfile;
};
