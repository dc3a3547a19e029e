#pragma once
// AMorvekFlowPrologueScene: the "Prologue" scene, the boss arena played as a scripted exchange in
// the side view. The hero arrives wounded and held; the boss speaks with her back to him, turning
// at TurnAtLine; he picks one of the answers (the last, silence, when AnswerSeconds run out); she
// rushes him; time is held as the blow comes, the colour drains, his health is left at
// HealthAfterDash and the scene hands over to the next one with that health carried. He cannot
// die here: a fatal blow becomes a rescue. Phases run on the world's dilated frame time (seconds);
// the held blow on the world's real frame time, so it proceeds while time is nearly stopped.
// Game thread only.

#include "CoreMinimal.h"
#include "Arena/MorvekBossArenaScene.h"

#include <memory>
#include <vector>

class AMorvekPlayerCharacter;
class SWidget;

enum class EMorvekProloguePhase : uint8
{
    Speech = 0,
    Choice = 1,
    Answer = 2,
    Cry = 3,
    Exchange = 4,
};
MORVEK_ENUM(EMorvekProloguePhase, Speech, Choice, Answer, Cry, Exchange)

class AMorvekFlowPrologueScene : public AMorvekBossArenaScene
{
    MORVEK_CLASS(AMorvekFlowPrologueScene, AMorvekBossArenaScene)
public:
    AMorvekFlowPrologueScene();

    [[nodiscard]] FName GetSceneName() const override { return FName("Prologue"); }
    [[nodiscard]] bool HasCompletedScene() const override { return bLeaving; }
    FTransform BuildScene() override;
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    // ---- Queries ----
    // "Speech", "Choice", "Answer", "Cry" or "Exchange".
    [[nodiscard]] FName GetPhaseName() const;
    // Share of the time to answer left: 1 at the start of Choice, 0 at its end and outside it.
    [[nodiscard]] float GetChoiceTimeLeft() const;
    // The answer panel's alpha: in over 0.35 s of Choice, out between 0.5 and 0.85 s of Answer.
    [[nodiscard]] float GetChoicePanelAlpha() const;

    // ---- Actions ----
    // In Choice, before an answer: the highlight one back (Direction < 0) or on, wrapping.
    void MoveChoice(int32 Direction);
    // In Choice, once: answers with Index (clamped; -1 the highlighted one) and says its line.
    void ChooseAnswer(int32 Index);
    // Cuts the current line in Speech or Answer (not before SkipLockSeconds into it, never an
    // answer line with a cry point); the next step comes 0.12 s later. Returns the phase.
    EMorvekProloguePhase SkipLine();
    // Straight to the exchange from any other phase, the boss facing the hero.
    void SkipToExchange();

    // ---- Tunables (reflected) ----
    float PlayerStartX = -2300.0f;
    float StartDistanceFromBoss = 1100.0f;
    float PlayerStartLastingDamage = 3.0f;
    float PlayerStartGhostDamage = 2.0f;
    float BossStartHealthFraction = 0.62f;
    // Her rush of the prologue is its own row: the fight's axe rush starts too far off to reach
    // the hero before time is held, and the fight's row must keep its own pace.
    std::vector<FString> BossAttackIDs = {"prologue_axe_rush"};
    bool bAllowManualCut = false;
    FName LineId = FName("Boss.Opening");
    float FightLineSeconds = -1.0f;
    bool bSpeech = true;
    std::vector<FName> SpeechLineIds;
    int32 TurnAtLine = 2;
    float SpeechLeadSeconds = 1.1f;
    float SpeechGapSeconds = 0.45f;
    float SkipLockSeconds = 0.35f;
    std::vector<FString> AnswerTexts = {"To end this.", "Let me go.", ". . ."};
    std::vector<FName> AnswerLineIds;
    float AnswerSeconds = 8.0f;
    FName CryLineId = FName("Prologue.Stay");
    float CryGapSeconds = 0.4f;
    float DashAfterCrySeconds = 0.3f;
    FString DashAttackID = "prologue_axe_rush";
    float DashAtSeconds = 0.9f;
    float HealthAfterDash = 0.03f;
    float SlowAtDashSeconds = 0.5f;
    float MaxExchangeSeconds = 6.0f;
    float RescueSecureHP = 1.0f;
    float ImpactSlowSeconds = 0.25f;
    float ImpactTimeDilation = 0.16f;
    float SlowdownSeconds = 0.5f;
    float HeldTimeDilation = 0.03f;
    float WoundBySeconds = 3.0f;
    float DrainSeconds = 1.8f;
    float DrainedSaturation = 0.1f;
    float HoldLineSeconds = 0.8f;
    float FogAtSeconds = 0.55f;
    float AssembleSeconds = 3.4f;
    float HeldSoundLevel = 0.12f;
    FName FallbackNextScene = FName("Dream");

    // ---- State ----
    EMorvekProloguePhase Phase = EMorvekProloguePhase::Exchange;
    float PhaseClock = 0.0f;
    float ExchangeClock = 0.0f;
    float LoopClock = 0.0f;
    int32 LineIndex = -1;
    float LineStart = 0.0f;
    float LineEnd = 0.0f;
    float LineCue = 0.0f;
    int32 Highlighted = 0;
    int32 ChosenAnswer = -1;
    bool bSpeechTurn = false;
    bool bCrySaid = false;
    bool bCryPending = false;
    TWeakObjectPtr<AMorvekPlayerCharacter> BoundPlayer;
    float BindTime = 0.0f;
    bool bLoopsStarted = false;
    bool bDashStarted = false;
    bool bWounded = false;
    bool bAssembleStarted = false;
    bool bRescued = false;
    bool bTimeHeld = false;
    bool bFightLineSaid = false;
    bool bHoldLineSaid = false;
    bool bLeaving = false;
    float WoundTime = 0.0f;
    float SavedTimeDilation = 1.0f;
    float HoldClock = 0.0f;
    FName HoldReason;
    std::shared_ptr<SWidget> Overlay;

    static constexpr int32 OverlayZOrder = 50;

    void BindPlayer(AMorvekPlayerCharacter* Player);
    // True while a phase other than Exchange holds the tick.
    bool UpdatePhases(float DeltaSeconds, AMorvekPlayerCharacter* Player);
    void HandleInput();
    void SayPrologueLine(FName Line);
    void HoldTime(AMorvekPlayerCharacter* Player, FName Reason);
    // The player's death event: he is healed back to RescueSecureHP and time is held.
    void OnPlayerDied();
    // The moment the picture is fully covered on the way out: hands over to the next scene.
    void OnAssembleClosed();
    // Once: carries HealthAfterDash and completes the scene through the flow, else opens the map
    // with "Scene=<FallbackNextScene>" itself.
    void LoadNextScene();

private:
    void TickHeld(float RealDelta, AMorvekPlayerCharacter* Player);
    void Wound(AMorvekPlayerCharacter* Player, float AtHoldTime);
    void SayFightLine(bool bForce);
    void TurnBossToHero();
    void BeginExchange();
};
