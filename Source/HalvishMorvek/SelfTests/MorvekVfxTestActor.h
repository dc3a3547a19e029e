#pragma once
// AMorvekVfxTestActor: the effects self-test ("-MorvekVfxTest"). It plays the player through a
// fixed script of steps 0 to 17 in the real scene (run, jump, dash, swings, the super move, the
// defence cases against the boss, the cut into 3D and back, the picture styles, the pixel look's
// cost) and checks one sentence at a time that each effect plays when its event happens. Shots
// are taken by name the moment they are asked for; the lines go to Saved/VfxTest[/<VfxTestOut>]/results.txt
// ("PASS  sentence  : detail", last "ALL PASSED: 0 failed" or "FAILED: N failed"), then the game quits.
//
// Options: "VfxTestSteps=5,9" runs step 0 and only those steps after it; "VfxTestOut=NAME" writes
// into that subfolder (one plain name); "VfxTestBuffers" adds base-colour shots and card lists.
// Times are world seconds unless named real (FPlatformTime::Seconds) or wall (WallSeconds).
//
// Implementation by concern: MorvekVfxTestActor.cpp (runner), MorvekVfxTestActorRoutines.cpp (combo,
// super), MorvekVfxTestActorDefence.cpp (defence cases, steps 5-8, 12-14),
// MorvekVfxTestActorSteps2D.cpp (steps 0-4), MorvekVfxTestActorSteps3D.cpp (9-11, 15-17).

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "SelfTests/MorvekVfxDefenceCase.h"

#include <set>
#include <vector>

class AMorvekBoss;
class AMorvekPlayerCharacter;

class AMorvekVfxTestActor : public AActor
{
    MORVEK_CLASS(AMorvekVfxTestActor, AActor)
public:
    AMorvekVfxTestActor();

    static constexpr int32 LastStep = 17;
    static constexpr float TimeLimitSeconds = 200.0f;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    // ---- The runner ----
    void ReportCheck(const FString& Sentence, bool bPass, const FString& Detail = FString());
    void AddLine(const FString& Line) { Lines.push_back(Line); }
    // The picture of this moment, drawn at once.
    void TakeShot(const FString& Name);
    // The same for a picture that must show her: records whether she is alive (not in the false
    // victory) as it is taken.
    void ShotOfHer(const FString& Name);
    void AdvanceStep();
    void WriteResults();
    void StandBeforeBoss(AMorvekPlayerCharacter& Player);

    // "PASS  sentence" with "  : detail" when the detail is not empty.
    [[nodiscard]] static FString FormatCheckLine(const FString& Sentence, bool bPass, const FString& Detail);
    // The step after Current: the next one in Filter (every one when Filter is empty); past
    // LastStep the closing (LastStep + 1).
    [[nodiscard]] static int32 NextStep(int32 Current, const std::set<int32>& Filter);
    // "5,9" -> {5, 9}; empty parts dropped, text that is no number counts as 0.
    [[nodiscard]] static std::set<int32> ParseStepFilter(const FString& Value);

    // ---- Routines (MorvekVfxTestActorRoutines.cpp) ----
    bool RunCombo(AMorvekPlayerCharacter& Player, const FString& Name, float Now);
    bool RunSuper(AMorvekPlayerCharacter& Player, const FString& Name, float Now, bool bAtHer);

    // ---- Defence cases (MorvekVfxTestActorDefence.cpp) ----
    void LoadDefenceCase(const FMorvekVfxDefenceCase& Case);
    bool RunDefenceCase(AMorvekPlayerCharacter& Player, float Now);
    [[nodiscard]] static FMorvekVfxDefenceCase MakeStepCase(int32 Step);

    // ---- Run state ----
    TWeakObjectPtr<AMorvekBoss> Boss;
    FString OutputDir;
    FString SceneName;
    std::vector<FString> Lines;
    int32 Failed = 0;
    int32 Step = 0;
    float StepStart = 0.0f;
    int32 Stage = 0;
    float StageStart = 0.0f;
    bool bStarted = false;
    bool bFinished = false;
    float ExitTime = -1.0f;
    FVector StartLocation = FVector::ZeroVector;
    float SavedAggroRange = 1100.0f;
    bool bCutShotTaken = false;
    bool bBuffers = false;

    // Super routine
    int32 MostHits = 0;
    float Farthest = 0.0f;
    int32 ShotsBefore = 0;
    int32 CrescentsBefore = 0;

    // Defence case
    FMorvekVfxDefenceCase Case;
    int32 CasePhase = 0;
    float CaseStart = 0.0f;
    float OutcomeTime = 0.0f;
    float OutcomeStamp = 0.0f;
    int32 HitsBefore = 0;
    int32 NextAfterShot = 0;
    bool bTelegraphShotTaken = false;
    int32 TelegraphShapes = -1;            // her visible warning shapes at the telegraph moment; -1 not reached
    float TelegraphShare = 0.0f;
    bool bLateShotTaken = false;
    bool bDefencePressed = false;
    bool bCounterPressed = false;
    bool bCounterLanded = false;

    // Step 0
    double WaitWallStart = 0.0;
    float SavedSwapStart = 0.1f;
    float SavedSwapEnd = 0.45f;

    // Step 17
    int32 FrameCounter = 0;
    double LastWallTime = 0.0;
    double FrameOffMs = 0.0;
    double GpuOffMs = 0.0;
    double FrameOnMs = 0.0;
    double GpuOnMs = 0.0;
    int32 UndrawnFrames = 0;
    bool bSkippedUnread = false;   // the renderer's setting before the step, put back after

private:
    [[nodiscard]] float Now() const;
    [[nodiscard]] float StageClock() const { return Now() - StageStart; }
    void SetStage(int32 NewStage, bool bRestartClock = true);
    void Begin(AMorvekPlayerCharacter& Player);
    void TakeCutShot(AMorvekPlayerCharacter& Player);
    void Close(AMorvekPlayerCharacter& Player);
    void RunStep(AMorvekPlayerCharacter& Player, float InStep);
    // Through the player controller's console; false (and logged once) for a command the engine
    // has no entry for.
    void ConsoleCommand(const FString& Command);
    [[nodiscard]] float BossX() const;
    [[nodiscard]] float GetPixelSize() const;
    [[nodiscard]] static bool IsWhole(float Value);
    // The sprite is on: it has its sheet (without one it plays and shows nothing).
    [[nodiscard]] static bool IsSpriteEnabled(const class UMorvekPlayerSprite* Sprite);

    void Step0(AMorvekPlayerCharacter& Player, float InStep);
    void Step1(AMorvekPlayerCharacter& Player, float InStep);
    void Step2(AMorvekPlayerCharacter& Player, float InStep);
    void Step3(AMorvekPlayerCharacter& Player, float InStep);
    void Step4(AMorvekPlayerCharacter& Player, float InStep);
    void StepDefence(AMorvekPlayerCharacter& Player);
    void Step9(AMorvekPlayerCharacter& Player, float InStep);
    void Step10(AMorvekPlayerCharacter& Player, float InStep);
    void Step11(AMorvekPlayerCharacter& Player, float InStep);
    void Step15(AMorvekPlayerCharacter& Player, float InStep);
    void Step16(AMorvekPlayerCharacter& Player, float InStep);
    void Step17(AMorvekPlayerCharacter& Player, float InStep);
    void RecordDefenceEffects(int32 ForStep);
    [[nodiscard]] int32 EffectCount(const char* Effect) const;
    // The warning shapes of hers that can be seen: her own hit warnings and the effects' telegraph.
    [[nodiscard]] int32 CountWarningShapes(const AMorvekBoss& Her) const;

    std::set<FString> WarnedCommands;
};
