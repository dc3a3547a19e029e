#pragma once
// AMorvekTutorialTest ("-MorvekTutorialTest", from ?Scene=Tutorial, Void or Dream): plays the
// tutorial, the void and the dream by script through the player's own input operations and checks
// their rules one sentence at a time. A fresh actor is spawned in every world; the lines, counts
// and hand-over state live process-wide (GetRunRecord) across map loads. Lines "PASS: sentence --
// detail", last "RESULT: %d passed, %d failed", in <Saved>/AutoTest/tutorial_results.txt; shots in
// AutoTest/. The run exits 1.5 s of world time after writing, 0 only when nothing failed; each step
// has 30 s of world time, and the shared watchdog ends a run that hangs all the same.

#include "SelfTests/MorvekTestReport.h"

#include "CoreMinimal.h"
#include "Framework/Actor.h"

#include <vector>

class AMorvekDreamJungle;
class AMorvekDreamMirror;
class AMorvekDreamScene;
class AMorvekPlayerCharacter;
class AMorvekPropCrab;
class AMorvekTutorialScene;
class AMorvekVoidScene;
class UWorld;

// What survives map loads for one run.
struct FMorvekTutorialRunRecord
{
    FMorvekTestReport Report = FMorvekTestReport(FMorvekTestLineForm::Result());
    int32 HandOver = 0;          // 0 none; 1 a scene's end led to the void; 2 the void's exit was used
    bool bFirstPersonSet = false;
};

class AMorvekTutorialTest : public AActor
{
    MORVEK_CLASS(AMorvekTutorialTest, AActor)
public:
    AMorvekTutorialTest();

    static constexpr float StepLimitSeconds = 30.0f;
    static constexpr float SetupWaitSeconds = 12.0f;
    static constexpr float ExitDelaySeconds = 1.5f;

    int32 StepIndex = 0;
    int32 SubStep = 0;
    float StepStartSeconds = 0.0f;
    float SubStepStartSeconds = 0.0f;
    float SavedSeconds = 0.0f;
    FVector SavedLocation = FVector::ZeroVector;
    float SavedValue = 0.0f;
    int32 SavedCount = 0;
    int32 SavedCount2 = 0;
    int32 SavedCount3 = 0;
    int32 RouteIndex = 0;
    int32 Attempts = 0;
    bool bOnceFlag = false;
    bool bHeldFlag = false;
    float YawInputSign = 1.0f;
    float PitchInputSign = 1.0f;
    float LastYawError = 0.0f;
    float LastPitchError = 0.0f;
    bool bTurning = false;
    bool bHudHidden = false;
    bool bFinished = false;
    float FinishSeconds = 0.0f;

    [[nodiscard]] static FMorvekTutorialRunRecord& GetRunRecord();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    void ReportCheck(bool bPass, const FString& Sentence, const FString& Detail = FString());
    void WriteResults();
    void TakeShot(const FString& Name) const;
    [[nodiscard]] static FString GetResultsFolder();
    [[nodiscard]] FName GetSceneOption() const;
    void NextStep();
    void SetSubStep(int32 N);

    [[nodiscard]] static bool IsNear(const AMorvekPlayerCharacter& Player, const FVector& Point, float Radius);
    [[nodiscard]] static bool IsSettledNear(const AMorvekPlayerCharacter& Player, const FVector& Point, float Radius);
    void SteerToward(AMorvekPlayerCharacter& Player, const FVector& Point, float SpeedCap) const;
    // The move input SteerToward gives: Offset and Velocity horizontal (cm, cm/s), the view's yaw
    // in degrees (used only in 3D).
    [[nodiscard]] static FVector2D ComputeSteer(const FVector& Offset, const FVector& Velocity, float SpeedCap, bool bSideView,
                                                float ViewYawDegrees);
    bool TurnViewToward(AMorvekPlayerCharacter& Player, float Yaw, float Pitch, float Tolerance);
    bool TurnViewTowardPoint(AMorvekPlayerCharacter& Player, const FVector& Point, float Tolerance);
    // The look input for the current control rotation (degrees) toward the target; learns the
    // sign of each axis from the last frame's error. False with OutLook set while turning.
    bool ComputeTurn(const FRotator& Control, float Yaw, float Pitch, float Tolerance, float Sensitivity, FVector2D& OutLook);

    // Whether the crab's place (its location raised 330 cm) is in player 0's view: true without a
    // camera manager; else within AppearRadius, or inside half the field of view widened by the
    // place's apparent radius and AppearMarginDegrees.
    // Feet Z minus the ground's under a visibility trace from 40 cm above the feet to 300 cm below
    // them (complex geometry, the player ignored); 1000 when nothing is hit.
    [[nodiscard]] float MeasureDropBelowFeet(const AMorvekPlayerCharacter& Player) const;
    [[nodiscard]] bool IsCrabPlaceInView(const AMorvekPropCrab& Crab) const;
    [[nodiscard]] static bool IsPlaceInView(const FVector& CameraLocation, const FVector& ViewDirection, float FieldOfViewDegrees,
                                            const FVector& Place, float Radius, float MarginDegrees);

    // The way round a crab that has shown itself, from Here toward a point past its near end:
    // the point CrabSide.Y - TriggerRadius - 200 at Here's X and Z when the crab has appeared and
    // Here lies more than 80 cm beyond that line (inside or behind its grab zone), else zero.
    [[nodiscard]] static FVector ComputeCrabDetour(const FVector& Here, bool bCrabAppeared, const FVector& CrabSide, float TriggerRadius);
    // Whether the jump is held SubSeconds into the first-tree attempt: one long jump over
    // [0.8, 1.1), then presses every 0.3 s held for 0.15 s over [1.15, 2.8).
    [[nodiscard]] static bool IsFirstTreeJumpHeld(float SubSeconds);
    // The row of platforms between the trees, pair by pair: flat (|dZ| < 0.5), even (dX within 1 of
    // the first pair's) and separate (|dY| > 150); Step is the first pair's dX (0 for fewer than 2).
    struct FRowLayout
    {
        double Step = 0.0;
        bool bFlat = true;
        bool bEven = true;
        bool bSeparate = true;
    };
    [[nodiscard]] static FRowLayout JudgeRowLayout(const std::vector<FVector>& Pads);
    // The first tree gives no way up: the feet rose more than 60 cm but stayed more than 60 cm
    // below the platforms (Rise above the path), no wall kick, and he stands within 30 cm of the path.
    [[nodiscard]] static bool IsNoWayUpAtFirstTree(float HighestCm, double RiseCm, int32 Kicks, double FeetAbovePathCm);

    void RunTutorialSteps(AMorvekPlayerCharacter& Player, AMorvekTutorialScene& Scene);
    void RunVoidSteps(AMorvekPlayerCharacter& Player, AMorvekVoidScene& Scene);
    void RunDreamSteps(AMorvekPlayerCharacter& Player, AMorvekDreamScene& Scene);
    // The dream's steps 0..6 (the waterfall to the camera moment) and 7..12 (the jungle to the shatter).
    void RunDreamMirrorSteps(AMorvekPlayerCharacter& Player, AMorvekDreamScene& Scene, AMorvekDreamMirror& Mirror,
                             AMorvekDreamJungle& Jungle);
    void RunDreamJungleSteps(AMorvekPlayerCharacter& Player, AMorvekDreamScene& Scene, AMorvekDreamMirror& Mirror,
                             AMorvekDreamJungle& Jungle);
    void CheckHandOver();

private:
    [[nodiscard]] float Now() const;
    [[nodiscard]] float StepClock() const { return Now() - StepStartSeconds; }
    [[nodiscard]] float SubClock() const { return Now() - SubStepStartSeconds; }
};
