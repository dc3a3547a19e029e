#pragma once
// SMorvekUIContractScreen: the "contract" between a death and the next attempt, at z-order 120.
// A voice types lines in the dark; the terms page offers three clauses to strike out or sign
// again (the process-wide clause flags, changing the maximum health), "Renew contract" (white
// bloom, then the retry) and "Quit" (a warning, then the abandonment, which voids the contract and
// returns to the title). The title's Continue opens it in its short refusal form after that.
//
// Every time is platform (real-clock) seconds: the screen runs while the game is paused and is
// unaffected by time dilation. The director closes it (CloseContract) at the end of Reveal or
// RefuseOut. Game thread only.

#include "UI/MorvekUIMenuScreen.h"

#include "Core/Math/Box2f.h"
#include "Core/Math/RandomStream.h"
#include "Core/Math/Vector2f.h"

#include <array>
#include <vector>

enum class EMorvekContractPhase : uint8
{
    Fall, Intro, Repeat, Terms, Renew, Bloom, White, Wait, Reveal, Warn, Abandon, Refuse, RefuseOut
};

enum class EMorvekContractLineAction : uint8
{
    None, NextFirstLine, OpenTerms, BeginRenewal, AbandonRun, EndRefusal
};

struct FMorvekContractLine
{
    FString Text;
    bool bActive = false;
    bool bBig = false;
    bool bInWarning = false;
    bool bTyped = false;
    bool bActionDone = false;
    float Elapsed = 0.f;
    float FadeIn = 0.f;
    float SinceTyped = 0.f;
    float HoldSeconds = 0.f;
    float DelaySeconds = 0.f;
    float VoiceSeconds = 0.f;
    int32 Typed = 0;
    EMorvekContractLineAction Action = EMorvekContractLineAction::None;
};

// One drifting mote of the kit look (art pixels of the 480 x 270 canvas, seconds).
struct FMorvekContractMote
{
    float X = 0.f, Y = 0.f, VX = 0.f, VY = 0.f, Age = 0.f, Life = 1.f, Swing = 0.f;
    bool bSparkle = false;
};

class FMorvekUIPixelCanvas;

class SMorvekUIContractScreen : public SMorvekUIMenuScreen
{
public:
    struct FArguments
    {
        bool bFirstDeath = true;
        bool bRefusal = false;
    };
    SMorvekUIContractScreen(const FArguments& Args, UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner);

    // Opens the refusal form over the title for the director (nothing when one is open already).
    static void OpenRefusal(AMorvekUIDirector* Director);

    // ---- Tunings ----
    float FallSeconds = 0.8f, FallTimeDilation = 0.3f, IntroFadeSeconds = 0.7f, FirstOpenSeconds = 3.4f, RepeatOpenSeconds = 0.5f;
    float FirstLineDelaySeconds = 0.9f, LettersPerSecond = 30.f, FirstLineHoldSeconds = 1.2f, ShortLineHoldSeconds = 0.45f;
    float RepeatTermsDelaySeconds = 0.35f, TermsInputLockSeconds = 0.45f;
    float BloomSeconds = 1.1f, RepeatBloomSeconds = 0.85f, WhiteSeconds = 0.55f, RepeatWhiteSeconds = 0.4f;
    float RevealSeconds = 0.9f, RepeatRevealSeconds = 0.7f, AbandonHoldSeconds = 1.5f;
    float RefuseDelaySeconds = 0.45f, RefuseHoldSeconds = 1.8f, RefuseOutSeconds = 0.5f;

    // ---- State ----
    bool bFirstDeath = true;
    EMorvekContractPhase Phase = EMorvekContractPhase::Fall;
    float PhaseTime = 0.f, TotalTime = 0.f, InputLock = 0.f, Cover = 0.f;
    float LotusAlpha = 0.f, LotusOpen = 0.f, LotusOpenTarget = 0.f, LotusOpenSeconds = 1.f, Wither = 0.f;
    bool bLotusRaised = false, bTermsOpen = false;
    float LotusRaise = 0.f, TermsShown = 0.f, WarnShown = 0.f, PhaseProgress = 0.f, RenewTimer = -1.f;
    std::array<float, 3> ClauseFlash = {0.f, 0.f, 0.f};
    int32 Selected = 3;       // 0..2 clauses, 3 Renew contract, 4 Quit
    int32 WarnSelected = 0;   // 0 Stay, 1 Abandon
    mutable std::array<FBox2f, 7> ItemRects;
    double LastUpdateAt = 0.0, LastLetterSoundAt = -1000.0;
    bool bAbandoned = false, bRepeatLinePending = false;
    FMorvekContractLine Line;
    // The kit look's motes (at most 34, 14 with reduced effects) and the White phase's shake.
    std::vector<FMorvekContractMote> Motes;
    float MoteTimer = 0.f;
    FVector2f ShakeOffset = FVector2f::ZeroVector;
    FRandomStream PictureRandom{0x5EED};

    [[nodiscard]] FName GetPageName() const override { return FName("Contract"); }
    [[nodiscard]] FName GetPhaseName() const override;
    void MoveSelection(int32 DX, int32 DY) override;
    void Accept() override;
    void Back() override;
    void UpdateScreen() override;
    [[nodiscard]] FString GetSelectedLabel() const override;
    void HoverAt(const FVector2f& Point, const FVector2f& Size) override;
    bool ClickAt(const FVector2f& Point, const FVector2f& Size) override;
    [[nodiscard]] FVector2f GetItemPoint(int32 Index, const FVector2f& Size) const override;
    void PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const override;
    void OnSecretsUnlocked() override;

    // One frame of Dt seconds (UpdateScreen measures it on the real clock).
    void Advance(float Dt);
    void SayLine(FName Id, const FString& Text, bool bBig, float Hold, EMorvekContractLineAction Action, bool bInWarning = false);
    void ToggleClause(int32 Index);
    bool SkipLine();
    // The maximum health the terms promise, for a base of 100.
    [[nodiscard]] static int32 GetShownMaxHealth();

private:
    [[nodiscard]] bool IsInputPhase() const;
    void ChooseTermsItem();
    void OpenTerms();
    void StartBloom();
    void LeaveWarning();
    void EndFall();
    void Retry();
    void RunAction(EMorvekContractLineAction Action);
    void AdvanceLine(float Dt);
    void SetPhase(EMorvekContractPhase NewPhase);
    [[nodiscard]] float BossLineTimeLeft() const;
    [[nodiscard]] int32 ItemAt(const FVector2f& Point) const;
    void Cue(const char* Name) const;
    // ---- The kit look (only the picture: motes and shake change nothing else) ----
    void AdvanceMotes(float Dt);
    void AdvanceShake();
    bool PaintKitScreen(FMorvekUIPainter& Painter) const;
    void PaintLotus(FMorvekUIPixelCanvas& Canvas, float X, float Y, int32 Size, float Opacity, bool bWhite) const;
    void PaintMotes(FMorvekUIPixelCanvas& Canvas) const;
    void PaintLine(FMorvekUIPixelCanvas& Canvas) const;
    void PaintTerms(FMorvekUIPixelCanvas& Canvas) const;
    void PaintWarning(FMorvekUIPixelCanvas& Canvas) const;
    [[nodiscard]] float Pick(float First, float Repeat) const { return bFirstDeath ? First : Repeat; }
};
