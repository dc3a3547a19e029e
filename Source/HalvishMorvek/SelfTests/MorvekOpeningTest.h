#pragma once
// UMorvekOpeningTest ("-MorvekOpeningTest", from ?Scene=Prologue): plays a run's first minutes by
// script and checks the opening's rules: the prologue's speech with her back turned, the question
// and its answers, her cry and dash, the blow held in slow motion and the black fog; the 3 % of
// health the wound carries into the Dream, the Dream's mercy, a change of scene through the Void
// and back, the fight where a killing blow kills, and the retry after that death. A game-instance
// subsystem on the core ticker, so it lives across the map loads. Lines "PASS: sentence  [detail]",
// last "OPENING TEST: %d passed, %d failed", in <Saved>/OpeningTest/results.txt; numbered shots
// 01_prologue_start.png .. there. Both clocks take each frame's real delta clamped to 0..0.1 s;
// stuck for 30 s in a step or 120 s in all, it records the one failure naming its step and ends.
// Steps: MorvekOpeningTestSteps.cpp.

#include "CoreMinimal.h"
#include "Core/Ticker.h"
#include "Framework/GameInstanceSubsystem.h"

#include <cmath>
#include <vector>

class AMorvekBoss;
class AMorvekFlowPrologueScene;
class AMorvekPlayerCharacter;
class UMorvekAssemble;
class UMorvekFlowSubsystem;
struct FMorvekDialogueLine;

class UMorvekOpeningTest : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekOpeningTest, UGameInstanceSubsystem)
public:
    static constexpr float StepLimitSeconds = 30.0f;
    static constexpr float TotalLimitSeconds = 120.0f;

    [[nodiscard]] bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    bool TickTest(float DeltaSeconds);
    void ReportCheck(bool bPass, const FString& Sentence, const FString& Detail = FString());
    void TakeShot(const FString& Name);
    void NextStep();
    // A new map (not the step's world) has begun play in Scene, the flow is not moving, its real
    // time is at least MinSeconds and player 0 is the player character.
    [[nodiscard]] bool IsSceneReady(FName Scene, float MinSeconds) const;
    void WriteResults();

    // ---- Pure parts (tests) ----
    // "PASS: sentence", or with a detail "FAIL: sentence  [detail]".
    [[nodiscard]] static FString FormatLine(bool bPass, const FString& Sentence, const FString& Detail);
    // The frame's delta as both clocks take it: 0..0.1 s.
    [[nodiscard]] static float ClampDelta(float DeltaSeconds);
    // "%02d_%s.png".
    [[nodiscard]] static FString ShotFileName(int32 Count, const FString& Name);
    // (secure + ghost) / max of the player's health, -1 without a player, health or max.
    [[nodiscard]] static float HealthShare(const AMorvekPlayerCharacter* Player);
    [[nodiscard]] static bool Near(float A, float B, float Tolerance = 0.004f) { return std::abs(A - B) <= Tolerance; }
    [[nodiscard]] static FString GetFolder();

    // What one pass sees.
    struct FView
    {
        UWorld* World = nullptr;
        UMorvekFlowSubsystem* Flow = nullptr;
        UMorvekAssemble* Assemble = nullptr;
        AMorvekPlayerCharacter* Player = nullptr;
        AMorvekFlowPrologueScene* Scene = nullptr;
        AMorvekBoss* Boss = nullptr;
        const FMorvekDialogueLine* Line = nullptr;
        FString LineName;   // the active line's key, "no line" without one
    };

    std::vector<FString> Lines;
    int32 Passed = 0;
    int32 Failed = 0;
    int32 ShotCount = 0;
    int32 Step = 0;
    float StepSeconds = 0.0f;
    float TotalSeconds = 0.0f;
    bool bFinished = false;
    bool bWritten = false;
    int32 MercyBefore = 0;
    TWeakObjectPtr<UWorld> StepWorld;
    FTSTicker::FDelegateHandle TickerHandle;

private:
    void RunStep(const FView& V);
    bool RunSpeechStep(const FView& V);
    bool RunPrologueStep(const FView& V);
    bool RunRunStep(const FView& V);
};
