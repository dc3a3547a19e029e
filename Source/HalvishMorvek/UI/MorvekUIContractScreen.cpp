/*
 * Runs the contract screen shown after a death, and its short refusal form, as a phase machine.
 * UpdateScreen turns clock time into a step; Advance moves the spoken line, motes and fades, then
 * the current phase. A death goes Fall, Intro or Repeat, Terms, Renew, Bloom, White, Reveal, with
 * Wait between the last two when the retry fails; Warn leads back to Terms or on to Abandon. A
 * finished line can itself change the phase through RunAction. Painting fills ItemRects, which the
 * mouse code reads, so clicks follow the last painted frame.
 */
#include "UI/MorvekUIContractScreen.h"

#include "Audio/MorvekAudio.h"
#include "Dialogue/MorvekDialogueLine.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/ContractClauses.h"
#include "UI/MorvekUIDirector.h"
#include "UI/MorvekUIMenuPage.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/Math/MathUtility.h"
#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Framework/GameplayStatics.h"
#include "Framework/World.h"
#include "Slate/SlateApplication.h"

#include <algorithm>
#include <cmath>

namespace
{
// One row per clause. The index is shared with GetClauseFlag, ClauseFlash, ItemRects and the
// values 0 to 2 of Selected, so the rows cannot be reordered alone. StruckText is what SayLine
// shows when the dialogue does not play StruckId.
struct FClauseText
{
    const char* Title;
    const char* Description;
    const char* Label;
    const char* StruckId;
    const char* StruckText;
};
constexpr FClauseText Clauses[3] = {
    {"CLAUSE I  GHOST WOUNDS", "Part of every wound stays amber and heals back if you avoid the next hit.", "Clause I", "Contract.StruckGhostWounds",
     "Struck out. More of you, and every wound stays."},
    {"CLAUSE II  THE UNTOUCHED STEP", "While you dash, nothing can touch you.", "Clause II", "Contract.StruckUntouchedStep",
     "Struck out. More of you, and your dash spares you nothing."},
    {"CLAUSE III  THE THORNED STEP", "Your dash cuts whatever it passes through, and takes a little of you each time.", "Clause III",
     "Contract.StruckThornedStep", "Struck out. Your dash cuts nothing."},
};
// Indexed by the phase's numeric value in GetPhaseName, so the names must stand in the enum's
// order and a new phase needs its name at the same place.
const char* const PhaseNames[] = {"Fall", "Intro", "Repeat", "Terms", "Renew", "Bloom", "White", "Wait", "Reveal", "Warn", "Abandon", "Refuse", "RefuseOut"};

// Smooth step with flat ends: 0.25 gives 0.156, 0.5 gives 0.5. The clamp lets callers pass raw
// time ratios, such as the negative one in the first 0.15 seconds of Fall.
float Smooth01(float X)
{
    X = std::clamp(X, 0.f, 1.f);
    return X * X * (3.f - 2.f * X);
}

// Moves Value towards Target by at most Rate * Dt, so a rate of 1 / 0.55 takes 0.55 seconds from 0
// to 1. Dt must not be negative, or the clamp's bounds would cross. The last sliver is snapped, so
// Value ends exactly on Target.
void Ease(float& Value, float Target, float Rate, float Dt)
{
    Value += std::clamp(Target - Value, -Rate * Dt, Rate * Dt);
    if (std::fabs(Target - Value) < 0.0001f)
        Value = Target;
}

// Counts code points by skipping UTF-8 continuation bytes, those of the form 10xxxxxx. An e with
// an acute accent is the bytes C3 A9 and counts as one.
int32 CountLetters(const FString& S)
{
    int32 N = 0;
    for (const char C : S)
        N += (static_cast<unsigned char>(C) & 0xC0) != 0x80;
    return N;
}

// The code point at letter index I, as its bytes.
FString LetterAt(const FString& S, int32 I)
{
    // Starts at -1 so that the first lead byte becomes letter 0; ++N runs only for lead bytes,
    // because the left side of && is tested first.
    int32 N = -1;
    for (size_t B = 0; B < S.size(); ++B)
        if ((static_cast<unsigned char>(S[B]) & 0xC0) != 0x80 && ++N == I)
        {
            size_t E = B + 1;
            while (E < S.size() && (static_cast<unsigned char>(S[E]) & 0xC0) == 0x80)
                ++E;
            return S.substr(B, E - B);
        }
    return FString();
}

// Cuts between code points, so a half-typed line does not end in a broken character. A count past
// the end gives the whole text, and zero or less gives an empty one.
FString FirstLetters(const FString& S, int32 Letters)
{
    size_t I = 0;
    for (int32 N = 0; I < S.size() && N < Letters; ++N)
    {
        ++I;
        while (I < S.size() && (static_cast<unsigned char>(S[I]) & 0xC0) == 0x80)
            ++I;
    }
    return S.substr(0, I);
}

// An invalid rectangle contains nothing. Painting resets ItemRects to that state, which keeps
// items that were not drawn out of the hit test.
bool Contains(const FBox2f& R, const FVector2f& P)
{
    return R.IsValid && R.Min.X < P.X && P.X < R.Max.X && R.Min.Y < P.Y && P.Y < R.Max.Y;
}
}

SMorvekUIContractScreen::SMorvekUIContractScreen(const FArguments& Args, UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner)
    : SMorvekUIMenuScreen(InFlow, InOwner), bFirstDeath(Args.bFirstDeath)
{
    LastUpdateAt = ShownAt;
    if (!Args.bRefusal)
        return;
    Phase = EMorvekContractPhase::Refuse;
    // The refusal starts with the lotus fully open and withered, so PaintLotus shows the last
    // frame of the withering row at once.
    LotusAlpha = LotusOpenTarget = LotusOpen = Wither = 1.f;
    Cue("ui_contract_quit");
    SayLine(FName("Contract.Refuse"), "You broke our contract. You're gone.", true, RefuseHoldSeconds, EMorvekContractLineAction::EndRefusal);
    // Set after SayLine, which replaces the whole Line and would wipe a delay set earlier.
    Line.DelaySeconds = RefuseDelaySeconds;
}

void SMorvekUIContractScreen::OpenRefusal(AMorvekUIDirector* Director)
{
    if (!Director || Director->Contract || !FSlateApplication::IsInitialized())
        return;
    FArguments Args;
    Args.bRefusal = true;
    auto Screen = std::make_shared<SMorvekUIContractScreen>(Args, Director->Flow.Get(), Director);
    Director->Contract = Screen;
    FSlateApplication::Get().GetGameViewportWidgets().AddViewportWidgetContent(Screen, AMorvekUIDirector::ContractZOrder);
    Director->SetMenuMode(true);
}

void SMorvekUIContractScreen::Cue(const char* Name) const
{
    const AMorvekUIDirector* D = Owner.Get();
    if (UMorvekAudio* Audio = D ? UMorvekAudio::Get(D) : nullptr)
        Audio->PlayCue(D, FName(Name));
}

FName SMorvekUIContractScreen::GetPhaseName() const
{
    return FName(PhaseNames[size_t(Phase)]);
}

// Rounds to the nearest whole point: a scale of 1.25 shows 125. PaintTerms also uses the number as
// a length in canvas pixels.
int32 SMorvekUIContractScreen::GetShownMaxHealth()
{
    return int32(std::floor(100.f * GetMaxHealthScale() + 0.5f));
}

// Each phase counts its own time from zero, so a running screen changes phase here and not by
// writing Phase. PhaseProgress is left as it is: StartBloom and the Bloom step clear it
// themselves.
void SMorvekUIContractScreen::SetPhase(EMorvekContractPhase NewPhase)
{
    Phase = NewPhase;
    PhaseTime = 0.f;
    ShakeOffset = FVector2f::ZeroVector;   // the shake belongs to the White phase alone
}

// ---- Lines ---------------------------------------------------------------------------------------

void SMorvekUIContractScreen::SayLine(FName Id, const FString& Text, bool bBig, float Hold, EMorvekContractLineAction Action, bool bInWarning)
{
    // A new line replaces the old one whole, with its timers and any action that had not run yet.
    // The caller's Text is a fallback: when the dialogue system plays Id, the text and length of
    // its active line take over.
    Line = FMorvekContractLine();
    Line.bActive = true;
    Line.Text = Text;
    Line.bBig = bBig;
    Line.HoldSeconds = Hold;
    Line.Action = Action;
    Line.bInWarning = bInWarning;
    AMorvekUIDirector* D = Owner.Get();
    UMorvekDialogueSubsystem* Dialogue = D ? UMorvekDialogueSubsystem::Get(D) : nullptr;
    if (Dialogue && Dialogue->PlayLine(D, Id, true))
        if (const FMorvekDialogueLine* Active = Dialogue->GetActiveLine(D))
        {
            Line.Text = Active->Text;
            Line.VoiceSeconds = Active->Seconds;
        }
}

void SMorvekUIContractScreen::AdvanceLine(float Dt)
{
    if (!Line.bActive)
        return;
    if (Line.DelaySeconds > 0.f)
    {
        Line.DelaySeconds = std::max(0.f, Line.DelaySeconds - Dt);
        return;
    }
    Line.Elapsed += Dt;
    Line.FadeIn = std::min(1.f, Line.FadeIn + 5.f * Dt);
    if (Line.bTyped)
        Line.SinceTyped += Dt;
    else
    {
        const int32 N = CountLetters(Line.Text);
        // Typing follows elapsed time and not frames: at 30 letters a second, 0.5 seconds would
        // show 15, and a slow frame may add several at once.
        const int32 Count = std::min(int32(std::floor(Line.Elapsed * LettersPerSecond)), N);
        const double Now = FPlatformTime::Seconds();
        // Letters with an even index that are not spaces may make a sound, more than 0.03 seconds
        // apart. Now is fixed during the loop, so one step makes one sound at most however many
        // letters it adds.
        for (int32 I = Line.Typed; I < Count; ++I)
            if (I % 2 == 0 && LetterAt(Line.Text, I) != " " && Now - LastLetterSoundAt > 0.03)
            {
                Cue("ui_contract_line");
                LastLetterSoundAt = Now;
            }
        Line.Typed = Count;
        Line.bTyped = Line.Typed >= N;
    }
    // The action waits for the full text, the hold time since then, and the end of the voice plus
    // 0.1 seconds. Typed at 1.5 with a hold of 0.9 and a voice of 3.0, it runs at about 3.1, not
    // 2.4.
    if (Line.Action != EMorvekContractLineAction::None && !Line.bActionDone && Line.bTyped && Line.SinceTyped >= Line.HoldSeconds &&
        Line.Elapsed >= Line.VoiceSeconds + 0.1f)
    {
        // Marked before the call because RunAction may start a new line through SayLine; marking
        // afterwards would cancel the new line's own action.
        Line.bActionDone = true;
        RunAction(Line.Action);
    }
}

void SMorvekUIContractScreen::RunAction(EMorvekContractLineAction Action)
{
    // The renewal and refusal actions test the phase first, so a line that finishes after the
    // screen has moved on changes nothing. The first death line chains to a second, whose action
    // opens the terms.
    switch (Action)
    {
    case EMorvekContractLineAction::NextFirstLine:
        SayLine(FName("Contract.DeathFirst2"), "Come. Let us review our contract.", true, 0.9f, EMorvekContractLineAction::OpenTerms);
        break;
    case EMorvekContractLineAction::OpenTerms:
        OpenTerms();
        break;
    case EMorvekContractLineAction::BeginRenewal:
        if (Phase == EMorvekContractPhase::Renew)
            StartBloom();
        break;
    case EMorvekContractLineAction::AbandonRun:
        if (!bAbandoned && Owner.Get())
        {
            // Guards against running this twice. Phase Abandon repeats the ReturnToTitle call only
            // once this is set.
            bAbandoned = true;
            if (UMorvekFlowSubsystem* F = Flow.Get())
            {
                F->bContractPending = true;
                F->ReturnToTitle();
            }
        }
        break;
    case EMorvekContractLineAction::EndRefusal:
        if (Phase == EMorvekContractPhase::Refuse)
            SetPhase(EMorvekContractPhase::RefuseOut);
        break;
    case EMorvekContractLineAction::None:
        break;
    }
}

bool SMorvekUIContractScreen::SkipLine()
{
    if (!Line.bActive)
        return false;
    // The first press shows the rest of the text, the next runs the waiting action without its
    // hold or voice time. False means there was nothing to skip, which ClickAt passes on to its
    // caller.
    if (!Line.bTyped)
    {
        const int32 N = CountLetters(Line.Text);
        Line.Typed = N;
        Line.bTyped = true;
        Line.DelaySeconds = 0.f;
        Line.Elapsed = std::max(Line.Elapsed, float(N) / LettersPerSecond);
        return true;
    }
    if (Line.Action != EMorvekContractLineAction::None && !Line.bActionDone)
    {
        const AMorvekUIDirector* D = Owner.Get();
        if (UMorvekAudio* Audio = D ? UMorvekAudio::Get(D) : nullptr)
        {
            if (Line.Action == EMorvekContractLineAction::BeginRenewal)
                Audio->StopVoiceWithEcho(1.2f);
            else
                Audio->StopVoice(0.15f);
        }
        Line.bActionDone = true;
        RunAction(Line.Action);
        return true;
    }
    return false;
}

// Seconds until the boss's own death line has ended, or 0 when it is not the active line or voices
// are off. The opening lines of Intro and Repeat are held back while it is above 0, so that they
// do not talk over the boss.
float SMorvekUIContractScreen::BossLineTimeLeft() const
{
    const AMorvekUIDirector* D = Owner.Get();
    const UMorvekDialogueSubsystem* Dialogue = D ? UMorvekDialogueSubsystem::Get(D) : nullptr;
    const FMorvekDialogueLine* Active = Dialogue ? Dialogue->GetActiveLine(D) : nullptr;
    if (!Active || Active->Key != FName("Boss.PlayerDeath"))
        return 0.f;
    const UMorvekAudio* Audio = UMorvekAudio::Get(D);
    if (Audio && !Audio->bVoices)
        return 0.f;
    // With reveal points the line lasts until the last one plus 0.4: a last point at 2.1 gives
    // 2.5, and one second after the start 1.5 is left.
    const double Length = Active->Reveal.empty() ? Active->Seconds : Active->Reveal.back().X + 0.4;
    const UWorld* World = D->GetWorld();
    const double Now = World ? World->GetRealTimeSeconds() : Active->StartSeconds;
    return float(std::max(0.0, Length - (Now - Active->StartSeconds)));
}

// ---- Terms ---------------------------------------------------------------------------------------

void SMorvekUIContractScreen::ToggleClause(int32 Index)
{
    // The clause is switched in place through the pointer from GetClauseFlag. Both lines carry the
    // action None, so striking or signing does not leave the terms. The flash set to 1 fades in
    // Advance at 2.2 a second, in about 0.45 seconds.
    Index = std::clamp(Index, 0, 2);
    ClauseFlash[size_t(Index)] = 1.f;
    uint8* Flag = GetClauseFlag(Index);
    *Flag = *Flag ? 0 : 1;
    if (!*Flag)
    {
        Cue("ui_contract_refuse");
        SayLine(FName(Clauses[Index].StruckId), Clauses[Index].StruckText, false, ShortLineHoldSeconds, EMorvekContractLineAction::None);
    }
    else
    {
        Cue("ui_contract_renew");
        SayLine(FName("Contract.Signed"), "Signed again. The term holds.", false, ShortLineHoldSeconds, EMorvekContractLineAction::None);
    }
}

void SMorvekUIContractScreen::ChooseTermsItem()
{
    if (Selected <= 2)
    {
        ToggleClause(Selected);
        return;
    }
    if (Phase != EMorvekContractPhase::Terms)
        return;
    if (Selected == 3)
    {
        SetPhase(EMorvekContractPhase::Renew);
        bLotusRaised = bTermsOpen = false;
        Cue("ui_menu_select");
        // On a first death the bloom waits for the line, voice included, through BeginRenewal. On
        // later ones the line has no action and RenewTimer starts the bloom after 0.35 seconds,
        // counted from the SetPhase above.
        if (bFirstDeath)
            SayLine(FName("Contract.Renew"), "Then rise. The debt walks with you.", true, 0.35f, EMorvekContractLineAction::BeginRenewal);
        else
        {
            SayLine(FName("Contract.Renew"), "Then rise. The debt walks with you.", true, 0.f, EMorvekContractLineAction::None);
            RenewTimer = 0.35f;
        }
        return;
    }
    SetPhase(EMorvekContractPhase::Warn);
    WarnSelected = 0;
    InputLock = 0.7f * TermsInputLockSeconds;
    Cue("ui_menu_select");
    SayLine(FName("Contract.QuitWarn"), "Leave now, and the contract is void. There is no coming back from that.", false, 0.2f,
            EMorvekContractLineAction::None, true);
}

void SMorvekUIContractScreen::OpenTerms()
{
    // The terms are reached from a timer and from a line's action; a second call would reset the
    // selection and the lock.
    if (bTermsOpen)
        return;
    InputLock = TermsInputLockSeconds;
    SetPhase(EMorvekContractPhase::Terms);
    bLotusRaised = bTermsOpen = true;
    // Skipped lines can bring the player here before Intro has let the lotus open, so the target
    // is set again.
    LotusOpenTarget = 1.f;
    Selected = 3;
}

// Fades out the death music and brings back the loops that EndFall quieted, then starts the bloom
// from zero progress. Reached from the renewal line's action or from RenewTimer, both only in
// phase Renew.
void SMorvekUIContractScreen::StartBloom()
{
    const AMorvekUIDirector* D = Owner.Get();
    if (UMorvekAudio* Audio = D ? UMorvekAudio::Get(D) : nullptr)
    {
        Audio->StopLoop(FName("music_death_screen_loop"), 1.2f);
        Audio->RestoreLoopLevels(1.5f);
    }
    SetPhase(EMorvekContractPhase::Bloom);
    PhaseProgress = 0.f;
    Cue("ui_contract_renew");
}

void SMorvekUIContractScreen::LeaveWarning()
{
    SetPhase(EMorvekContractPhase::Terms);
    // Clearing the line removes the warning text and keeps it from showing above the terms. The
    // terms themselves did not close: bTermsOpen stayed set under the warning.
    Line = FMorvekContractLine();
    InputLock = 0.15f;
    const AMorvekUIDirector* D = Owner.Get();
    if (UMorvekAudio* Audio = D ? UMorvekAudio::Get(D) : nullptr)
        Audio->StopVoice(0.15f);
    Cue("ui_back");
}

void SMorvekUIContractScreen::OnSecretsUnlocked()
{
    if (Phase == EMorvekContractPhase::Terms)
        SayLine(FName("Contract.Vantor"), "Check settings, bro.", false, ShortLineHoldSeconds, EMorvekContractLineAction::None);
}

// ---- Phases --------------------------------------------------------------------------------------

void SMorvekUIContractScreen::EndFall()
{
    Cover = 1.f;
    InputLock = 0.6f;
    AMorvekUIDirector* D = Owner.Get();
    if (D)
    {
        // Time speed is set back to normal before the pause. The screen keeps running while the
        // game is paused because UpdateScreen reads the platform clock, not game time.
        UGameplayStatics::SetGlobalTimeDilation(D, 1.f);
        UGameplayStatics::SetGamePaused(D, true);
    }
    Cue("ui_contract_open");
    if (UMorvekAudio* Audio = D ? UMorvekAudio::Get(D) : nullptr)
    {
        Audio->QuietLoopsExcept(FName("music_death_screen_loop"), 0.f, 0.8f);
        Audio->StartLoop(D, FName("music_death_screen_loop"), 1.5f);
    }
    if (bFirstDeath)
    {
        // The first death keeps the lotus shut until Intro lets it open; a later death skips Intro
        // and starts with the lotus raised, partly visible and opening.
        LotusOpenSeconds = FirstOpenSeconds;
        LotusOpenTarget = 0.f;
        SetPhase(EMorvekContractPhase::Intro);
        return;
    }
    LotusOpenSeconds = RepeatOpenSeconds;
    SetPhase(EMorvekContractPhase::Repeat);
    LotusOpenTarget = 1.f;
    LotusAlpha = 0.3f;
    bLotusRaised = true;
    LotusRaise = 1.f;
    // When the boss is still speaking the line is put off; Advance says it once BossLineTimeLeft
    // reaches 0.
    if (BossLineTimeLeft() > 0.f)
        bRepeatLinePending = true;
    else
        SayLine(FName("Contract.DeathRepeat"), "The contract, then.", false, ShortLineHoldSeconds, EMorvekContractLineAction::None);
}

void SMorvekUIContractScreen::Retry()
{
    AMorvekUIDirector* D = Owner.Get();
    // A refused retry leaves the screen white in Wait, which moves on to Reveal when the flow is
    // idle.
    if (!D || !D->RetryAfterDeath())
    {
        SetPhase(EMorvekContractPhase::Wait);
        return;
    }
    SetPhase(EMorvekContractPhase::Reveal);
}

void SMorvekUIContractScreen::UpdateScreen()
{
    // Closing the contract releases the director's hold on this screen mid-frame.
    const std::shared_ptr<SWidget> Self = shared_from_this();
    const double Now = FPlatformTime::Seconds();
    // A long stall counts as half a second at most, so a 3-second load moves the phases on by only
    // 0.5. The lost time is not made up, since LastUpdateAt still takes the real clock.
    const float Dt = std::clamp(float(Now - LastUpdateAt), 0.f, 0.5f);
    LastUpdateAt = Now;
    Advance(Dt);
}

void SMorvekUIContractScreen::Advance(float Dt)
{
    PhaseTime += Dt;
    TotalTime += Dt;
    InputLock = std::max(0.f, InputLock - Dt);
    AdvanceLine(Dt);
    AdvanceMotes(Dt);
    AdvanceShake();
    Ease(LotusRaise, bLotusRaised ? 1.f : 0.f, 1.f / 0.55f, Dt);
    Ease(TermsShown, bTermsOpen ? 1.f : 0.f, bTermsOpen ? 1.f / 0.45f : 1.f / 0.3f, Dt);
    Ease(WarnShown, Phase == EMorvekContractPhase::Warn ? 1.f : 0.f, 1.f / 0.18f, Dt);
    for (float& Flash : ClauseFlash)
        Flash = std::max(0.f, Flash - 2.2f * Dt);
    if (LotusOpen < LotusOpenTarget)
        LotusOpen = std::min(LotusOpenTarget, LotusOpen + Dt / std::max(LotusOpenSeconds, 0.01f));
    // There is one chance: if the phase has moved on or another line is showing, such as one from
    // ToggleClause, the greeting is dropped.
    if (bRepeatLinePending && BossLineTimeLeft() <= 0.f)
    {
        bRepeatLinePending = false;
        if ((Phase == EMorvekContractPhase::Repeat || Phase == EMorvekContractPhase::Terms) && !Line.bActive)
            SayLine(FName("Contract.DeathRepeat"), "The contract, then.", false, ShortLineHoldSeconds, EMorvekContractLineAction::None);
    }
    // Read after AdvanceLine, which may have changed the phase and reset PhaseTime; T must belong
    // to the phase the switch is about to run.
    const float T = PhaseTime;
    UMorvekFlowSubsystem* F = Flow.Get();
    AMorvekUIDirector* D = Owner.Get();
    switch (Phase)
    {
    case EMorvekContractPhase::Fall:
        // The cover starts at 0.15 seconds and is complete at FallSeconds - 0.1, because (T -
        // 0.15) / (FallSeconds - 0.25) is 1 there. The view is therefore hidden when EndFall
        // pauses the game.
        Cover = Smooth01((T - 0.15f) / (FallSeconds - 0.25f));
        if (T >= FallSeconds)
            EndFall();
        break;
    case EMorvekContractPhase::Intro:
        LotusAlpha = std::min(1.f, T / IntroFadeSeconds);
        if (T > 0.6f * IntroFadeSeconds)
            LotusOpenTarget = 1.f;
        // The active-line test keeps this from starting again on the next step, and the boss's
        // line is left to finish first.
        if (!Line.bActive && T >= FirstLineDelaySeconds && BossLineTimeLeft() <= 0.f)
            SayLine(FName("Contract.DeathFirst1"), "Again? You always did stop too early.", true, FirstLineHoldSeconds,
                    EMorvekContractLineAction::NextFirstLine);
        break;
    case EMorvekContractPhase::Repeat:
        LotusAlpha = std::min(1.f, LotusAlpha + Dt / 0.3f);
        if (T >= RepeatTermsDelaySeconds)
            OpenTerms();
        break;
    case EMorvekContractPhase::Terms:
    case EMorvekContractPhase::Warn:
        LotusAlpha = std::min(1.f, LotusAlpha + Dt / 0.3f);
        break;
    case EMorvekContractPhase::Renew:
        if (RenewTimer >= 0.f && T >= RenewTimer)
        {
            RenewTimer = -1.f;
            StartBloom();
        }
        break;
    case EMorvekContractPhase::Bloom:
        PhaseProgress = T / Pick(BloomSeconds, RepeatBloomSeconds);
        if (PhaseProgress >= 1.f)
        {
            // Cleared so that White starts its shake and fade at full strength.
            PhaseProgress = 0.f;
            SetPhase(EMorvekContractPhase::White);
        }
        break;
    case EMorvekContractPhase::White:
        PhaseProgress = T / Pick(WhiteSeconds, RepeatWhiteSeconds);
        if (PhaseProgress >= 1.f)
            Retry();
        break;
    case EMorvekContractPhase::Wait:
        if (T > 2.5f && F && !F->IsTransitioning())
        {
            PhaseProgress = 0.f;
            SetPhase(EMorvekContractPhase::Reveal);
        }
        break;
    case EMorvekContractPhase::Reveal:
        PhaseProgress = T / Pick(RevealSeconds, RepeatRevealSeconds);
        if (PhaseProgress >= 1.f && D)
            D->CloseContract();   // destroys this screen: nothing may follow
        return;
    case EMorvekContractPhase::Abandon:
        // Withers fully in 1.6 seconds; any value above 0 already switches PaintLotus to the
        // withering row.
        Wither = std::min(1.f, Wither + 0.625f * Dt);
        // The way out is the title: when the flow refused it (a transition running, a travel
        // dropped), ask again once it is idle, so the screen never stays over a paused game.
        if (bAbandoned && F && !F->IsTransitioning() && F->GetCurrentScene() != FName("Title"))
            F->ReturnToTitle();
        break;
    case EMorvekContractPhase::Refuse:
        Cover = Smooth01(T / 0.45f);
        break;
    case EMorvekContractPhase::RefuseOut:
        Cover = 1.f - Smooth01(T / RefuseOutSeconds);
        if (T >= RefuseOutSeconds && D)
        {
            if (F)
                F->bContractPending = false;
            D->CloseContract();
        }
        return;
    }
}

// ---- Input ---------------------------------------------------------------------------------------

bool SMorvekUIContractScreen::IsInputPhase() const
{
    // In the listed phases Accept and Back do nothing. The default also covers Intro, Repeat,
    // Renew, Abandon and Refuse, where those two can only skip the line.
    switch (Phase)
    {
    case EMorvekContractPhase::Fall:
    case EMorvekContractPhase::Bloom:
    case EMorvekContractPhase::White:
    case EMorvekContractPhase::Wait:
    case EMorvekContractPhase::Reveal:
    case EMorvekContractPhase::RefuseOut:
        return false;
    default:
        return true;
    }
}

void SMorvekUIContractScreen::MoveSelection(int32 DX, int32 DY)
{
    if (InputLock > 0.f)
        return;
    if (Phase == EMorvekContractPhase::Terms)
    {
        if (DY != 0)
        {
            // Renew and Quit share row 3, so from Quit (4) up goes to clause index 2 and down
            // stays where it is. The ends do not wrap.
            const int32 C = std::min(Selected, 3);
            const int32 Next = std::clamp(C + DY, 0, 3);
            if (Next != C)
            {
                Selected = Next;
                PlayUISound(FName("ui_menu_move"));
            }
            return;
        }
        if (DX == 0)
            return;
        if (Selected <= 2)
        {
            ChooseTermsItem();
            return;
        }
        const int32 Next = DX < 0 ? 3 : 4;
        if (Next != Selected)
        {
            Selected = Next;
            PlayUISound(FName("ui_menu_move"));
        }
        return;
    }
    if (Phase == EMorvekContractPhase::Warn && (DX != 0 || DY != 0))
    {
        WarnSelected = 1 - WarnSelected;
        PlayUISound(FName("ui_menu_move"));
    }
}

void SMorvekUIContractScreen::Accept()
{
    if (InputLock > 0.f || !IsInputPhase())
        return;
    if (Phase == EMorvekContractPhase::Terms)
        ChooseTermsItem();
    else if (Phase == EMorvekContractPhase::Warn)
    {
        if (WarnSelected == 0)
        {
            LeaveWarning();
            return;
        }
        const AMorvekUIDirector* D = Owner.Get();
        if (UMorvekAudio* Audio = D ? UMorvekAudio::Get(D) : nullptr)
        {
            Audio->StopLoop(FName("music_death_screen_loop"), 1.2f);
            Audio->RestoreLoopLevels(1.5f);
        }
        SetPhase(EMorvekContractPhase::Abandon);
        bLotusRaised = bTermsOpen = false;
        Cue("ui_contract_quit");
        // Nothing travels yet: the title is first asked for by the AbandonRun action, when this
        // line has been heard or skipped.
        SayLine(FName("Contract.Abandon"), "You abandoned our project.", true, AbandonHoldSeconds, EMorvekContractLineAction::AbandonRun);
    }
    else
        SkipLine();
}

void SMorvekUIContractScreen::Back()
{
    if (InputLock > 0.f || !IsInputPhase())
        return;
    if (Phase == EMorvekContractPhase::Terms)
    {
        // Back on the terms only moves the selection to Quit; a separate Accept must open the
        // warning, so one key press cannot abandon the run.
        if (Selected != 4)
        {
            Selected = 4;
            PlayUISound(FName("ui_menu_move"));
        }
    }
    else if (Phase == EMorvekContractPhase::Warn)
        LeaveWarning();
    else
        SkipLine();
}

// Items 0 to 4 belong to the terms and 5 and 6 to the warning. Only the current phase's items are
// tested, because the terms are still painted, with their rectangles, beneath the warning. The
// result is -1 when nothing is hit.
int32 SMorvekUIContractScreen::ItemAt(const FVector2f& Point) const
{
    if (Phase == EMorvekContractPhase::Terms)
    {
        for (int32 I = 4; I >= 0; --I)
            if (Contains(ItemRects[size_t(I)], Point))
                return I;
    }
    else if (Phase == EMorvekContractPhase::Warn)
    {
        for (int32 I = 6; I >= 5; --I)
            if (Contains(ItemRects[size_t(I)], Point))
                return I;
    }
    return -1;
}

bool SMorvekUIContractScreen::ClickAt(const FVector2f& Point, const FVector2f&)
{
    if (InputLock > 0.f)
        return false;
    const int32 Item = ItemAt(Point);
    if (Phase == EMorvekContractPhase::Terms)
    {
        if (Item < 0)
            return SkipLine();
        Selected = Item;
        ChooseTermsItem();
        return true;
    }
    if (Phase == EMorvekContractPhase::Warn)
    {
        if (Item < 5)
            return false;
        WarnSelected = Item - 5;
        Accept();
        return true;
    }
    return SkipLine();
}

void SMorvekUIContractScreen::HoverAt(const FVector2f& Point, const FVector2f&)
{
    const int32 Item = ItemAt(Point);
    if (Item >= 5 && Item - 5 != WarnSelected)
    {
        WarnSelected = Item - 5;
        PlayUISound(FName("ui_menu_move"));
    }
    else if (Item >= 0 && Item <= 4 && Item != Selected)
    {
        Selected = Item;
        PlayUISound(FName("ui_menu_move"));
    }
}

FString SMorvekUIContractScreen::GetSelectedLabel() const
{
    if (Phase == EMorvekContractPhase::Warn)
        return WarnSelected == 1 ? "Abandon" : "Stay";
    if (Phase != EMorvekContractPhase::Terms)
        return FString();
    if (Selected == 3)
        return "Renew contract";
    if (Selected == 4)
        return "Quit";
    return Clauses[std::clamp(Selected, 0, 2)].Label;
}

FVector2f SMorvekUIContractScreen::GetItemPoint(int32 Index, const FVector2f& Size) const
{
    // In the warning, index 0 means Stay and 1 or more means Abandon. An item not painted yet has
    // no rectangle, so the middle of the given size is returned.
    if (Phase == EMorvekContractPhase::Warn)
        Index = Index < 1 ? 5 : 6;
    else
        Index = std::clamp(Index, 0, 4);
    const FBox2f& R = ItemRects[size_t(Index)];
    return R.IsValid ? (R.Min + R.Max) * 0.5f : Size * 0.5f;
}

// ---- Painting (the plain look, without the kit's contract pictures) -------------------------------------------------------------------

void SMorvekUIContractScreen::PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const
{
    (void)Now;
    // The kit look is tried first; everything below runs only when the kit or its lotus picture is
    // not there.
    if (PaintKitScreen(Painter))
        return;
    const float W = Size.X, H = Size.Y, CX = W * 0.5f;
    const FLinearColor Ink = FMorvekUIPainter::HexColor(0x07050C);
    const FLinearColor Frost = FMorvekUIPainter::HexColor(0xECEEF6), Dusk = FMorvekUIPainter::HexColor(0xA29FB8);
    const FLinearColor Amber = FMorvekUIPainter::HexColor(0xD8B161), Pale = FMorvekUIPainter::HexColor(0xF6E2A8);
    auto Alpha = [](FLinearColor C, float A) { C.A *= A; return C; };
    for (FBox2f& R : ItemRects)
        R = FBox2f();

    Painter.FillBox(FVector2f(0.f, 0.f), Size, Alpha(Ink, Cover));
    // The lotus: petals opening from the centre.
    if (LotusAlpha > 0.f)
    {
        // The lotus rises from 0.42 to 0.22 of the height, for example from about 454 to 238 on a
        // height of 1080, which clears room for the terms.
        const FVector2f Centre(CX, H * (0.42f - 0.2f * LotusRaise));
        const FLinearColor Petal = FMorvekUIPainter::HexColor(Wither > 0.5f ? 0x5A4E6C : 0xE7C6F0, LotusAlpha * 0.85f);
        for (int32 I = -2; I <= 2; ++I)
        {
            const float Spread = (12.f + 26.f * LotusOpen) * float(I);
            Painter.DrawDiamondOutline(FVector2f(Centre.X + Spread, Centre.Y - 4.f * float(2 - std::abs(I))), 26.f, Petal, 1.5f);
        }
        Painter.DrawDiamond(Centre, 8.f, Alpha(Amber, LotusAlpha));
    }
    if (TermsShown > 0.01f)
    {
        const float Base = Painter.Opacity;
        // Multiplies the opacity already set instead of replacing it, and puts it back afterwards
        // so that later parts are not faded as well.
        Painter.Opacity = Base * TermsShown;
        float Y = 0.36f * H;
        for (int32 I = 0; I < 3; ++I)
        {
            const bool bSel = Selected == I;
            const bool bInForce = *GetClauseFlag(I) != 0;
            const FLinearColor TitleColour = bInForce ? (bSel ? Frost : Dusk) : Alpha(Dusk, 0.45f);
            const FVector2f TS = Painter.DrawTintedText(Clauses[I].Title, FMorvekUIPainter::EngineFont(21.f, FName("Medium"), 300), FVector2f(CX, Y),
                                                        TitleColour, 0.5f, 0.5f);
            if (!bInForce)
                Painter.FillBox(FVector2f(CX - TS.X * 0.5f - 8.f, Y), FVector2f(TS.X + 16.f, 2.f), Alpha(Amber, 0.85f));
            if (ClauseFlash[size_t(I)] > 0.f)
                Painter.FillBox(FVector2f(CX - TS.X * 0.5f - 12.f, Y - 18.f), FVector2f(TS.X + 24.f, 36.f), Alpha(Pale, 0.3f * ClauseFlash[size_t(I)]));
            Painter.DrawTintedText(Clauses[I].Description, FMorvekUIPainter::EngineFont(17.f, FName("Light"), 40), FVector2f(CX, Y + 28.f),
                                   Alpha(Dusk, bInForce ? 0.9f : 0.5f), 0.5f, 0.5f);
            if (bSel)
            {
                Painter.DrawDiamond(FVector2f(CX - TS.X * 0.5f - 26.f, Y), 6.f, Amber);
                Painter.DrawDiamond(FVector2f(CX + TS.X * 0.5f + 26.f, Y), 6.f, Amber);
            }
            ItemRects[size_t(I)] = FBox2f(FVector2f(CX - 480.f, Y - 24.f), FVector2f(CX + 480.f, Y + 44.f));
            Y += 96.f;
        }
        Painter.DrawTintedText(Printf("MAX HEALTH  %d", GetShownMaxHealth()), FMorvekUIPainter::EngineFont(15.f, FName("Medium"), 520), FVector2f(CX, Y),
                               Amber, 0.5f, 0.5f);
        Y += 64.f;
        const char* Buttons[2] = {"Renew contract", "Quit"};
        for (int32 B = 0; B < 2; ++B)
        {
            const bool bSel = Selected == 3 + B;
            const FVector2f At(CX + (B == 0 ? -200.f : 200.f), Y);
            const FVector2f BS = Painter.DrawTintedText(Buttons[B], FMorvekUIPainter::EngineFont(24.f, bSel ? FName("Regular") : FName("Light"), 300), At,
                                                        bSel ? Frost : Alpha(Dusk, 0.82f), 0.5f, 0.5f);
            if (bSel)
                Painter.FillBox(FVector2f(At.X - BS.X * 0.5f - 15.f, At.Y + 23.f), FVector2f(BS.X + 30.f, 1.f), Alpha(Amber, 0.75f));
            ItemRects[size_t(3 + B)] = FBox2f(FVector2f(At.X - 170.f, At.Y - 30.f), FVector2f(At.X + 170.f, At.Y + 30.f));
        }
        Painter.Opacity = Base;
    }
    if (WarnShown > 0.01f)
    {
        const float Base = Painter.Opacity;
        Painter.Opacity = Base * WarnShown;
        Painter.FillBox(FVector2f(CX - 460.f, 0.42f * H - 110.f), FVector2f(920.f, 220.f), Alpha(Ink, 0.94f));
        Painter.DrawBoxOutline(FVector2f(CX - 460.f, 0.42f * H - 110.f), FVector2f(920.f, 220.f), Amber, 1.5f);
        const char* Choices[2] = {"Stay", "Abandon"};
        for (int32 B = 0; B < 2; ++B)
        {
            const FVector2f At(CX + (B == 0 ? -160.f : 160.f), 0.42f * H + 60.f);
            Painter.DrawTintedText(Choices[B], FMorvekUIPainter::EngineFont(22.f, WarnSelected == B ? FName("Regular") : FName("Light"), 300), At,
                                   WarnSelected == B ? Frost : Alpha(Dusk, 0.82f), 0.5f, 0.5f);
            ItemRects[size_t(5 + B)] = FBox2f(FVector2f(At.X - 120.f, At.Y - 26.f), FVector2f(At.X + 120.f, At.Y + 26.f));
        }
        Painter.Opacity = Base;
    }
    if (Line.bActive && Line.Typed > 0)
    {
        const FString Shown = FirstLetters(Line.Text, Line.Typed);
        const FVector2f At = Line.bInWarning ? FVector2f(CX, 0.42f * H - 50.f) : Line.bBig ? FVector2f(CX, 0.6f * H) : FVector2f(CX, 0.14f * H);
        const FSlateFontInfo Font = Line.bBig ? FMorvekUIPainter::GameFont(40.f, 60) : FMorvekUIPainter::EngineFont(21.f, FName("Italic"), 40);
        Painter.DrawShadowedLabel(Shown, Font, At, Alpha(Line.bBig ? Frost : Pale, Line.FadeIn), 0.5f, 0.5f);
    }
    // Bloom, White and Reveal flood the screen with white and open it again.
    float White = 0.f;
    if (Phase == EMorvekContractPhase::Bloom)
        White = Smooth01(PhaseProgress);
    else if (Phase == EMorvekContractPhase::White || Phase == EMorvekContractPhase::Wait)
        White = 1.f;
    else if (Phase == EMorvekContractPhase::Reveal)
        White = 1.f - Smooth01(PhaseProgress);
    if (White > 0.f)
        Painter.FillBox(FVector2f(0.f, 0.f), Size, FLinearColor(1.f, 1.f, 1.f, White));
}

// ---- Painting (the kit look) ---------------------------------------------------------------------

namespace
{
// The kit look is laid out on a 480 x 270 canvas. Ox and Oy in the paint methods shift that layout
// to where it starts on the visible canvas, so plain numbers below are layout pixels.
constexpr int32 ContractW = 480, ContractH = 270;

FLinearColor Contract(int32 Rgb, float A = 1.f)
{
    return FMorvekUIPainter::HexColor(Rgb, A);
}

const FName& LotusPicture()
{
    static const FName N("contract/lotus");
    return N;
}

const FName& IconsPicture()
{
    static const FName N("contract/icons");
    return N;
}

// Lines no wider than Width at Size times the font's measure; a word too long alone stands alone.
std::vector<FString> WrapContract(const FMorvekUIPixelCanvas& Canvas, EMorvekUIFont Font, const FString& Text, int32 Width, int32 Size)
{
    std::vector<FString> Lines;
    FString Current;
    for (const FString& Word : Str::Split(Text, " ", true))
    {
        const FString Candidate = Current.empty() ? Word : Current + " " + Word;
        // The empty test lets an over-long word start a line and avoids a blank line before it. At
        // Size 2 with Width 420, a measure of 210 still fits (420) and 211 wraps (422).
        if (Current.empty() || Canvas.MeasureText(Font, Candidate) * Size <= Width)
            Current = Candidate;
        else
        {
            Lines.push_back(std::move(Current));
            Current = Word;
        }
    }
    if (!Current.empty())
        Lines.push_back(std::move(Current));
    return Lines;
}

// Coverage of an iris cell: D is 0 in the middle, 1 at an edge's middle.
float IrisDistance(const FMorvekUIPixelCanvas& Canvas, int32 CellX, int32 CellY)
{
    // Each axis is divided by its own half size, so the shape follows the canvas's proportions. A
    // corner gives about 1.414, which callers multiply by 0.7072 to bring the far end to 1.
    const float Hx = float(Canvas.GetCellColumns()) * 0.5f, Hy = float(Canvas.GetCellRows()) * 0.5f;
    const float Dx = (float(CellX) - Hx) / std::max(Hx, 1.f), Dy = (float(CellY) - Hy) / std::max(Hy, 1.f);
    return std::sqrt(Dx * Dx + Dy * Dy);
}
}

void SMorvekUIContractScreen::AdvanceMotes(float Dt)
{
    MoteTimer -= Dt;
    const UMorvekFlowSubsystem* F = Flow.Get();
    const size_t Cap = Phase == EMorvekContractPhase::Fall ? 0 : (F && F->IsReducedEffects()) ? 14 : 34;
    if (Motes.size() < Cap && MoteTimer <= 0.f)
    {
        FMorvekContractMote M;
        M.X = PictureRandom.FRandRange(20.f, 460.f);
        M.Y = PictureRandom.FRandRange(40.f, 274.f);
        M.VX = PictureRandom.FRandRange(-2.f, 2.f);
        M.VY = PictureRandom.FRandRange(-7.f, -2.5f);
        M.Life = PictureRandom.FRandRange(4.f, 9.f);
        M.Swing = PictureRandom.FRandRange(0.f, 6.f);
        M.bSparkle = PictureRandom.GetFraction() < 0.18f;
        Motes.push_back(M);
        MoteTimer = 0.08f;
    }
    for (FMorvekContractMote& M : Motes)
    {
        M.Age += Dt;
        if (Phase == EMorvekContractPhase::Bloom)
        {
            const float Dx = M.X - 240.f, Dy = M.Y - 118.f;
            // The bloom pushes motes away from the point (240, 118). The floor of 8 avoids
            // dividing by zero and softens the push right at that point.
            const float L = std::max(8.f, std::sqrt(Dx * Dx + Dy * Dy));
            M.VX += PhaseProgress * 140.f * Dt * Dx / L;
            M.VY += PhaseProgress * 140.f * Dt * Dy / L;
        }
        M.X += Dt * (M.VX + 2.5f * std::sin(0.9f * M.Age + M.Swing));
        M.Y += Dt * M.VY;
    }
    // Motes go when their life ends or when they pass the top or a side. The bottom is not tested:
    // one pushed down by the bloom goes by age.
    std::erase_if(Motes, [](const FMorvekContractMote& M) { return M.Age >= M.Life || M.Y <= -6.f || M.X <= -6.f || M.X >= 486.f; });
}

void SMorvekUIContractScreen::AdvanceShake()
{
    if (Phase != EMorvekContractPhase::White)
    {
        ShakeOffset = FVector2f::ZeroVector;
        return;
    }
    const UMorvekFlowSubsystem* F = Flow.Get();
    const float E = !F ? 3.5f : !F->IsScreenShakeEnabled() ? 0.f : F->IsReducedEffects() ? 1.2f : 3.5f;
    // Falls to 40% as White runs, from 3.5 to 1.4 pixels. Rounding keeps the offset on whole
    // canvas pixels; with reduced effects the end value of 0.48 rounds to no shake.
    const float A = E * (1.f - 0.6f * PhaseProgress);
    ShakeOffset = FVector2f(float(FMath::RoundToInt(PictureRandom.FRandRange(-A, A))), float(FMath::RoundToInt(PictureRandom.FRandRange(-A, A))));
}

void SMorvekUIContractScreen::PaintLotus(FMorvekUIPixelCanvas& Canvas, float X, float Y, int32 Size, float Opacity, bool bWhite) const
{
    if (Opacity <= 0.01f)
        return;
    // Picks the picture cell: row 0 holds ten opening frames, row 1 a loop of six at five a
    // second, row 2 eight withering frames. Withering wins over the other two. LotusOpen 0.5 gives
    // column 4, from 9 * 0.5 = 4.5 rounded down.
    int32 Row = 0, Column = 0;
    if (Wither > 0.f)
        Row = 2, Column = std::min(7, int32(std::floor(7.f * Wither)));
    else if (LotusOpen >= 1.f)
        Row = 1, Column = int32(std::floor(5.f * TotalTime)) % 6;
    else
        Column = std::min(9, int32(std::floor(9.f * Smooth01(LotusOpen))));
    const int32 Ox = Canvas.CanvasOffsetX, Oy = Canvas.CanvasOffsetY;
    if (!bWhite)
    {
        const float B = Wither > 0.f ? (1.f - Wither) * 0.08f : 0.16f + 0.05f * std::sin(1.7f * TotalTime);
        const float D = B * Opacity * Smooth01(1.3f * LotusOpen + 0.2f);
        if (D > 0.005f)
        {
            // Brightness over the glow's radius: D in the middle, 0.35 D at 0.45 and about 0 at
            // the rim, in two straight pieces that meet.
            const auto Profile = [D](float P) { return P < 0.45f ? D * (1.f - 1.4444f * P) : D * (0.35f - 0.6364f * (P - 0.45f)); };
            const int32 Cx = Ox + FMath::RoundToInt(X), Cy = Oy + FMath::RoundToInt(Y - 18.f * float(Size));
            for (int32 N = 16; N >= 1; --N)
            {
                // The discs lie over one another, largest first, so each adds only the difference
                // between its ring and the next one out. At a given point the layers then add up
                // to roughly the profile.
                const float A = Profile(float(N) / 16.f - 1.f / 32.f) - (N == 16 ? 0.f : Profile(float(N) / 16.f + 1.f / 32.f));
                if (A <= 0.f)
                    continue;
                const int32 R = 3 * Size * N;
                // Strips are two pixels high and start on an even offset at or above the top: R =
                // 3 starts at -4. Inside is measured at the strip's middle, W + 1, so the strips
                // at -4 and 2 come out empty and those at -2 and 0 are 6 wide.
                for (int32 W = -R - ((-R) & 1 ? 1 : 0); W < R; W += 2)
                {
                    const float Inside = float(R * R - (W + 1) * (W + 1));
                    const int32 Half = Inside > 0.f ? FMath::RoundToInt(std::sqrt(Inside)) : 0;
                    if (Half > 0)
                        Canvas.FillRect(Cx - Half, Cy + W, 2 * Half, 2, FLinearColor(1.f, 1.f, 1.f, A));
                }
            }
        }
    }
    static const FName White("contract/lotus_white");
    const FName& Picture = bWhite ? White : LotusPicture();
    const std::shared_ptr<FSlateBrush> Brush =
        Canvas.Kit ? Canvas.Kit->GetSubBrush(Picture, 64 * Column, 48 * Row, 64 * Column + 64, 48 * Row + 48) : nullptr;
    // X is the cell's middle and Y lies 44 of its 48 rows down. With Y 158 at Size 2 the picture
    // runs from 70 to 166.
    Canvas.DrawBrush(Brush.get(), float(Ox + FMath::RoundToInt(X) - 32 * Size), float(Oy + FMath::RoundToInt(Y) - 44 * Size), float(64 * Size), float(48 * Size),
                     FLinearColor(1.f, 1.f, 1.f, Opacity));
}

void SMorvekUIContractScreen::PaintMotes(FMorvekUIPixelCanvas& Canvas) const
{
    const int32 Ox = Canvas.CanvasOffsetX, Oy = Canvas.CanvasOffsetY;
    for (const FMorvekContractMote& M : Motes)
    {
        // A twinkle between 0 and 0.7, multiplied by a fade in over the first 0.8 seconds and a
        // fade out over the last 1.2, so motes neither pop in nor vanish suddenly.
        const float A = (std::sin(3.f * M.Age + M.Swing) + 1.f) * 0.35f * std::min((M.Life - M.Age) / 1.2f, std::min(1.25f * M.Age, 1.f));
        if (A <= 0.f)
            continue;
        if (M.bSparkle)
            Canvas.DrawSheetCell(IconsPicture(), 16, 16, 5, Ox + FMath::RoundToInt(M.X) - 8, Oy + FMath::RoundToInt(M.Y) - 8, FLinearColor(1.f, 1.f, 1.f, A));
        else
            Canvas.FillRect(Ox + FMath::RoundToInt(M.X), Oy + FMath::RoundToInt(M.Y), 1, 1, FLinearColor(1.f, 1.f, 1.f, A));
    }
}

void SMorvekUIContractScreen::PaintLine(FMorvekUIPixelCanvas& Canvas) const
{
    const bool bWarning = Line.bInWarning;
    if (!Line.bActive || Line.Text.empty())
        return;
    const int32 Ox = Canvas.CanvasOffsetX, Oy = Canvas.CanvasOffsetY;
    const float E = Smooth01(LotusRaise);
    const bool bBig = Line.bBig && !bWarning;
    // Big lines fade out as the lotus rises and the others fade in, so the two styles change
    // places with the layout. A warning line ignores this and takes its fade from the canvas
    // opacity set in PaintWarning.
    const float Opacity = bWarning ? 1.f : (bBig ? 1.f - E : E) * Line.FadeIn;
    if (Opacity < 0.01f)
        return;
    const EMorvekUIFont Font = EMorvekUIFont::ContractLarge;
    const int32 Size = bBig ? 2 : 1;
    const std::vector<FString> Lines = WrapContract(Canvas, Font, Line.Text, bWarning ? 260 : bBig ? 420 : 380, Size);
    const int32 N = int32(Lines.size());
    // The warning case repeats the sliding box position from PaintWarning plus 52, and the two
    // must change together. Big text is centred on its rows: three lines start at 192 - 20 = 172.
    const int32 Top = bWarning ? FMath::RoundToInt(97.f + 6.f * (1.f - Smooth01(WarnShown))) + 52 : bBig ? 192 - (N - 1) * 20 / 2 : 52;
    const int32 Pitch = bBig ? 20 : 11;
    const FLinearColor Ink = bWarning ? Contract(0xF2F2F6, Opacity) : FLinearColor(1.f, 1.f, 1.f, Opacity);
    // Letters still to be handed out, line by line. The whole text is wrapped and centred first
    // and then shown in part, so words do not jump while typing.
    int32 Left = Line.Typed;
    bool bCursorDrawn = false;
    for (int32 I = 0; I < N; ++I)
    {
        const int32 Length = CountLetters(Lines[size_t(I)]);
        const int32 Shown = std::clamp(Left, 0, Length);
        const int32 Full = Canvas.MeasureText(Font, Lines[size_t(I)]) * Size;
        const int32 X = Ox + 240 - Full / 2, Y = Oy + Top + I * Pitch;
        if (Shown > 0)
        {
            if (Size == 2)
                Canvas.DrawScaledText(Font, Lines[size_t(I)], X, Y, Ink, 2, -1, Shown);
            else
                Canvas.DrawShadowedText(Font, Lines[size_t(I)], X, Y, Ink, -1, false, Shown);
        }
        // The cursor follows the letters shown on the line where the typing stands.
        if (!bWarning && !bCursorDrawn && (Shown < Length || I == N - 1))
        {
            bCursorDrawn = true;
            if (!Line.bTyped || int32(std::floor(2.4f * TotalTime)) % 2 == 0)
            {
                const int32 Drawn = Canvas.MeasureText(Font, FirstLetters(Lines[size_t(I)], Shown)) * Size;
                Canvas.FillRect(X + Drawn + Size, Y + 1 + (bBig ? 1 : 0), bBig ? 6 : 3, bBig ? 14 : 7, FLinearColor(1.f, 1.f, 1.f, Opacity));
            }
        }
        // The extra 1 stands for the space removed at the wrap. With 12 letters typed and a first
        // line of 9, the second shows 12 - 10 = 2.
        Left -= Length + 1;
    }
}

void SMorvekUIContractScreen::PaintTerms(FMorvekUIPixelCanvas& Canvas) const
{
    const float T = Smooth01(TermsShown);
    if (T <= 0.01f)
        return;
    const float Base = Canvas.Opacity;
    Canvas.Opacity = Base * T;
    // The panel slides up by 8 pixels as it fades in; hit rectangles use the same Oy and move with
    // it.
    const int32 Ox = Canvas.CanvasOffsetX, Oy = Canvas.CanvasOffsetY + FMath::RoundToInt(8.f * (1.f - T));
    const int32 Bob = FMath::RoundToInt(std::sin(6.f * TotalTime));
    const FLinearColor White = FLinearColor::White, Grey = Contract(0x8A8C98), Pale = Contract(0xC6C8D2), Dark = Contract(0x55575F);
    const EMorvekUIFont Large = EMorvekUIFont::ContractLarge, Small = EMorvekUIFont::ContractSmall;
    const auto Rect = [&](int32 Index, int32 X0, int32 Y0, int32 X1, int32 Y1) {
        // Stored in local units through ToLocal, since the mouse code compares them with its
        // points and not with canvas pixels.
        ItemRects[size_t(Index)] = FBox2f(Canvas.ToLocal(float(Ox + X0), float(Oy + Y0)), Canvas.ToLocal(float(Ox + X1), float(Oy + Y1)));
    };
    const auto Icon = [&](int32 Cell, int32 X, int32 Y, const FLinearColor& C) { Canvas.DrawSheetCell(IconsPicture(), 16, 16, Cell, Ox + X, Oy + Y, C); };

    const int32 HeadingW = Canvas.MeasureText(Large, "THE TERMS");
    const int32 H = HeadingW / 2;
    Canvas.DrawShadowedText(Large, "THE TERMS", Ox + 240, Oy + 64, White, 0, false);
    Icon(10, 223 - H, 60, White);
    Icon(10, 241 + H, 60, White);

    // Top of the first clause. Everything below is stacked from here by the wrapped line count M.
    // With one line per description the clauses end at B = 185, then D = 215 and F = 231, and the
    // key hint sits at 255 of 270; each extra line pushes it all down by 8.
    int32 B = 80;
    for (int32 I = 0; I < 3; ++I)
    {
        const std::vector<FString> Description = WrapContract(Canvas, Small, Clauses[I].Description, 316, 1);
        const int32 M = int32(Description.size());
        const bool bSigned = *GetClauseFlag(I) != 0;
        Rect(I, 62, B - 3, 418, B + 21 + 8 * M);
        // 8 * M + 22 is even, so | 1 makes it one larger: M = 1 gives 31 and M = 2 gives 39.
        const int32 BoxH = (8 * M + 22) | 1;
        if (Selected == I && Phase == EMorvekContractPhase::Terms)
        {
            Canvas.FillRect(Ox + 64, Oy + B - 3, 352, BoxH, FLinearColor(1.f, 1.f, 1.f, 0.07f));
            Icon(0, 46 + Bob, B + 4 * M + 2, White);
            Icon(1, 418 - Bob, B + 4 * M + 2, White);
        }
        if (ClauseFlash[size_t(I)] > 0.f)
            Canvas.FillRect(Ox + 64, Oy + B - 3, 352, BoxH, FLinearColor(1.f, 1.f, 1.f, 0.25f * ClauseFlash[size_t(I)]));
        Icon(bSigned ? 2 : 3, 70, B - 2, White);
        const int32 TitleW = Canvas.DrawShadowedText(Large, Clauses[I].Title, Ox + 92, Oy + B, bSigned ? White : Grey, -1, false);
        if (!bSigned)
            Canvas.FillRect(Ox + 90, Oy + B + 5, TitleW + 4, 1, FLinearColor(1.f, 1.f, 1.f, 0.9f));
        Canvas.DrawShadowedText(Small, bSigned ? "SIGNED" : "STRUCK OUT", Ox + 408, Oy + B + 1, bSigned ? Pale : White, 1, false);
        for (int32 K = 0; K < M; ++K)
            Canvas.DrawShadowedText(Small, Description[size_t(K)], Ox + 92, Oy + B + 12 + 8 * K, bSigned ? Pale : Dark, -1, false);
        const int32 Bonus = GetClauseHealthBonus(I);
        const FString Hint = Bonus > 0 ? (bSigned ? Printf("Strike it out: +%d max health.", Bonus) : Printf("+%d max health. Choose it to sign again.", Bonus))
                                       : (bSigned ? FString("Choose it to strike it out.") : FString("Choose it to sign."));
        Canvas.DrawShadowedText(Small, Hint, Ox + 92, Oy + B + 12 + 8 * M, bSigned ? Grey : FLinearColor(1.f, 1.f, 1.f, 0.85f), -1, false);
        B += 8 * M + 27;
    }

    // These two rows set no rectangle and have no item number, so they cannot be selected.
    int32 G = B;
    for (const char* Name : {"CLAUSE IV", "CLAUSE V"})
    {
        Icon(4, 70, G - 4, FLinearColor(1.f, 1.f, 1.f, 0.9f));
        const int32 W = Canvas.DrawShadowedText(Large, Name, Ox + 92, Oy + G, Dark, -1, false);
        for (int32 X = W + 100; X < 338; X += 3)
            Canvas.FillRect(Ox + X, Oy + G + 6, 1, 1, Dark);
        Canvas.DrawShadowedText(Small, "COMING SOON", Ox + 408, Oy + G + 1, Grey, 1, false);
        G += 13;
    }
    const int32 D = (G - 13) + 17;
    const int32 P = GetShownMaxHealth();
    Canvas.DrawShadowedText(Small, "MAX HEALTH", Ox + 92, Oy + D + 1, Pale, -1, false);
    const FLinearColor Outline(1.f, 1.f, 1.f, 0.8f);
    // One pixel per point of health: the frame is P + 2 wide, the first 100 are white and the rest
    // is coloured from x = 238. P = 125 adds 25 pixels.
    Canvas.FillRect(Ox + 137, Oy + D, P + 2, 1, Outline);
    Canvas.FillRect(Ox + 137, Oy + D + 6, P + 2, 1, Outline);
    Canvas.FillRect(Ox + 137, Oy + D + 1, 1, 5, Outline);
    Canvas.FillRect(Ox + 138 + P, Oy + D + 1, 1, 5, Outline);
    Canvas.FillRect(Ox + 138, Oy + D + 1, 100, 5, White);
    if (P > 100)
        Canvas.FillRect(Ox + 238, Oy + D + 1, P - 100, 5, Contract(0xE8C77A));
    Canvas.DrawShadowedText(Large, Printf("%d", P), Ox + 408, Oy + D - 1, White, 1, false);

    const int32 F = D + 16;
    const char* Labels[2] = {"RENEW CONTRACT", "QUIT"};
    const int32 W0 = Canvas.MeasureText(Large, Labels[0]) + 20, W1 = Canvas.MeasureText(Large, Labels[1]) + 20;
    // Centres both buttons with their gap of 26 as one group: widths 100 and 50 total 176, so X
    // would start at 152.
    int32 X = FMath::RoundToInt(240.f - float(W0 + 26 + W1) / 2.f);
    for (int32 K = 0; K < 2; ++K)
    {
        const int32 W = K == 0 ? W0 : W1;
        const bool bSel = Selected == 3 + K && Phase == EMorvekContractPhase::Terms;
        Rect(3 + K, X - 2, F - 2, X + W + 2, F + 17);
        if (bSel)
        {
            Canvas.FillRect(Ox + X, Oy + F, W, 15, White);
            Canvas.DrawShadowedText(Large, Labels[K], Ox + X + W / 2, Oy + F + 4, FLinearColor::Black, 0, false);
            Icon(0, X + Bob - 15, F - 1, White);
            Icon(1, X + W - Bob - 1, F - 1, White);
        }
        else
        {
            const FLinearColor C(1.f, 1.f, 1.f, 0.75f);
            Canvas.FillRect(Ox + X, Oy + F, W, 1, C);
            Canvas.FillRect(Ox + X, Oy + F + 14, W, 1, C);
            Canvas.FillRect(Ox + X, Oy + F + 1, 1, 13, C);
            Canvas.FillRect(Ox + X + W - 1, Oy + F + 1, 1, 13, C);
            Canvas.DrawShadowedText(Large, Labels[K], Ox + X + W / 2, Oy + F + 4, Pale, 0, false);
        }
        X += W + 26;
    }

    const FLinearColor Frame(1.f, 1.f, 1.f, 0.55f);
    Canvas.FillRect(Ox + 68, Oy + 68, 154 - H, 1, Frame);
    Canvas.FillRect(Ox + 258 + H, Oy + 68, 154 - H, 1, Frame);
    Canvas.FillRect(Ox + 68, Oy + F + 17, 344, 1, Frame);
    Canvas.FillRect(Ox + 58, Oy + 78, 1, F - 70, Frame);
    Canvas.FillRect(Ox + 421, Oy + 78, 1, F - 70, Frame);
    Icon(6, 58, 68, Frame);
    Icon(7, 406, 68, Frame);
    Icon(8, 58, F + 2, Frame);
    Icon(9, 406, F + 2, Frame);
    Canvas.DrawShadowedText(Small, "W S  SELECT     Enter  CHOOSE     Esc  QUIT", Ox + 240, Oy + F + 24, Dark, 0, false);
    Canvas.Opacity = Base;
}

void SMorvekUIContractScreen::PaintWarning(FMorvekUIPixelCanvas& Canvas) const
{
    const float W = Smooth01(WarnShown);
    if (W <= 0.01f)
        return;
    const float Base = Canvas.Opacity;
    Canvas.Opacity = Base * W;
    const int32 Ox = Canvas.CanvasOffsetX, Oy = Canvas.CanvasOffsetY;
    Canvas.FillRect(-1, -1, Canvas.VisibleWidth + 2, Canvas.VisibleHeight + 2, FLinearColor(0.f, 0.f, 0.f, 0.82f));
    // Slides from 103 up to 97 as the box appears. PaintLine works out the same value for the
    // warning text.
    const int32 V = FMath::RoundToInt(97.f + 6.f * (1.f - W));
    const FLinearColor White = FLinearColor::White, Faint(1.f, 1.f, 1.f, 0.35f), Pale = Contract(0xC6C8D2);
    const auto Outline = [&](int32 X, int32 Y, int32 Wd, int32 Ht, const FLinearColor& C) {
        Canvas.FillRect(Ox + X, Oy + Y, Wd, 1, C);
        Canvas.FillRect(Ox + X, Oy + Y + Ht - 1, Wd, 1, C);
        Canvas.FillRect(Ox + X, Oy + Y + 1, 1, Ht - 2, C);
        Canvas.FillRect(Ox + X + Wd - 1, Oy + Y + 1, 1, Ht - 2, C);
    };
    Canvas.FillRect(Ox + 90, Oy + V, 300, 112, FLinearColor::Black);
    Outline(90, V, 300, 112, White);
    Outline(93, V + 3, 294, 106, Faint);
    Canvas.DrawSheetCell(IconsPicture(), 16, 16, 6, Ox + 87, Oy + V - 3, White);
    Canvas.DrawSheetCell(IconsPicture(), 16, 16, 7, Ox + 377, Oy + V - 3, White);
    Canvas.DrawSheetCell(IconsPicture(), 16, 16, 8, Ox + 87, Oy + V + 99, White);
    Canvas.DrawSheetCell(IconsPicture(), 16, 16, 9, Ox + 377, Oy + V + 99, White);
    const EMorvekUIFont Large = EMorvekUIFont::ContractLarge, Small = EMorvekUIFont::ContractSmall;
    const int32 AskW = Canvas.MeasureText(Large, "ARE YOU SURE?");
    // AskW is measured at normal size and the text is drawn at double size, so half of its drawn
    // width is AskW itself.
    Canvas.DrawScaledText(Large, "ARE YOU SURE?", Ox + 240 - AskW, Oy + V + 12, White, 2);
    Canvas.DrawShadowedText(Small, "ABANDON THE CONTRACT AND YOU", Ox + 240, Oy + V + 31, White, 0, false);
    Canvas.DrawShadowedText(Small, "WILL NOT BE ABLE TO PLAY AGAIN.", Ox + 240, Oy + V + 40, White, 0, false);
    // Drawn here under the warning's opacity; PaintKitScreen skips such a line so that it is not
    // painted twice.
    if (Line.bActive && Line.bInWarning)
        PaintLine(Canvas);
    const char* Labels[2] = {"STAY", "ABANDON"};
    const int32 W0 = Canvas.MeasureText(Large, Labels[0]) + 22, W1 = Canvas.MeasureText(Large, Labels[1]) + 22;
    int32 X = FMath::RoundToInt(240.f - float(W0 + 30 + W1) / 2.f);
    const int32 Y = V + 88;
    const int32 Bob = FMath::RoundToInt(std::sin(6.f * TotalTime));
    for (int32 K = 0; K < 2; ++K)
    {
        const int32 Wd = K == 0 ? W0 : W1;
        ItemRects[size_t(5 + K)] = FBox2f(Canvas.ToLocal(float(Ox + X - 2), float(Oy + Y - 2)), Canvas.ToLocal(float(Ox + X + Wd + 2), float(Oy + Y + 17)));
        if (WarnSelected == K)
        {
            Canvas.FillRect(Ox + X, Oy + Y, Wd, 15, White);
            Canvas.DrawShadowedText(Large, Labels[K], Ox + X + Wd / 2, Oy + V + 92, FLinearColor::Black, 0, false);
            Canvas.DrawSheetCell(IconsPicture(), 16, 16, 0, Ox + X + Bob - 15, Oy + V + 87, White);
            Canvas.DrawSheetCell(IconsPicture(), 16, 16, 1, Ox + X + Wd - Bob - 1, Oy + V + 87, White);
        }
        else
        {
            Outline(X, Y, Wd, 15, FLinearColor(1.f, 1.f, 1.f, 0.75f));
            Canvas.DrawShadowedText(Large, Labels[K], Ox + X + Wd / 2, Oy + V + 92, Pale, 0, false);
        }
        X += Wd + 30;
    }
    Canvas.Opacity = Base;
}

bool SMorvekUIContractScreen::PaintKitScreen(FMorvekUIPainter& Painter) const
{
    UMorvekFlowSubsystem* F = Flow.Get();
    const std::shared_ptr<FMorvekUIKit> Kit = F ? F->GetUIKit() : nullptr;
    // False sends PaintScreen to its plain look, so this test comes before anything is drawn or
    // any rectangle is reset.
    if (!Kit || Kit->GetTexture(LotusPicture()) == nullptr)
        return false;
    for (FBox2f& R : ItemRects)
        R = FBox2f();
    FMorvekUIPixelCanvas Canvas(&Painter, Kit.get(), Painter.Geometry, ContractW, ContractH);
    const int32 Ox = Canvas.CanvasOffsetX, Oy = Canvas.CanvasOffsetY;
    const bool bCovering = Phase == EMorvekContractPhase::Fall || Phase == EMorvekContractPhase::Refuse || Phase == EMorvekContractPhase::RefuseOut;
    const FLinearColor Black = FLinearColor::Black, White = FLinearColor::White;
    if (bCovering && Cover < 0.999f)
    {
        // The iris closes from the corners inwards. The scaled distance runs from 0 in the middle
        // to about 1 in a corner, with a dithered band 0.3 wide: Cover 0 gives no more than about
        // 0 anywhere, Cover 1 gives at least 1, and Cover 0.5 starts the band at 0.35 and ends it
        // at 0.65.
        if (Cover > 0.001f)
            Canvas.FillDithered(Black, [&](int32 X, int32 Y) { return (0.7072136f * IrisDistance(Canvas, X, Y) - (1.f - 1.3f * Cover)) * 3.3333f; });
    }
    else if (Phase != EMorvekContractPhase::Reveal)
        Canvas.FillRect(-1, -1, Canvas.VisibleWidth + 2, Canvas.VisibleHeight + 2, Black);
    if (Phase == EMorvekContractPhase::Fall)
        return true;

    const float M = Smooth01(LotusRaise);
    const float LotusY = 158.f - 26.f * M;
    const bool bQuiet = Phase == EMorvekContractPhase::White || Phase == EMorvekContractPhase::Wait || Phase == EMorvekContractPhase::Reveal;
    if (!bQuiet)
    {
        Canvas.Opacity = (Phase == EMorvekContractPhase::Refuse || Phase == EMorvekContractPhase::RefuseOut) ? Cover : 1.f;
        PaintMotes(Canvas);
        // Two sizes cross-fade as M grows: the large lotus low down goes out while the small one
        // at the top comes in.
        PaintLotus(Canvas, 240.f, LotusY, 2, (1.f - M) * LotusAlpha, false);
        PaintLotus(Canvas, 240.f, 46.f + 10.f * (1.f - M), 1, M * LotusAlpha, false);
        if (!Line.bInWarning)
            PaintLine(Canvas);
        PaintTerms(Canvas);
        PaintWarning(Canvas);
        Canvas.Opacity = 1.f;
    }
    if (Phase == EMorvekContractPhase::Bloom)
    {
        const float S = std::max(float(Canvas.GetCellRows()) / 135.f, float(Canvas.GetCellColumns()) / 240.f);
        // The radius must outrun the farthest corner. With 240 x 135 cells and no offset it ends
        // at 179; with the lotus back at 158 the centre is (120, 61), a bottom corner measures
        // about 147, and (179 - 147) / 28 is above 1, so the white is complete.
        const float Radius = S * 175.f * Smooth01(PhaseProgress) + 4.f;
        const float Cx = float(Ox + 240) / 2.f, Cy = float(Oy + FMath::RoundToInt(LotusY) - 36) / 2.f;
        Canvas.FillDithered(White, [&](int32 X, int32 Y) {
            const float Dx = float(X) - Cx, Dy = float(Y) - Cy;
            return (Radius - std::sqrt(1.3225f * Dy * Dy + Dx * Dx)) / 28.f;
        });
        PaintLotus(Canvas, 240.f, LotusY, 2, std::min(1.f, 1.4f * Smooth01(PhaseProgress)), true);
    }
    else if (Phase == EMorvekContractPhase::White || Phase == EMorvekContractPhase::Wait)
    {
        Canvas.FillRect(-1, -1, Canvas.VisibleWidth + 2, Canvas.VisibleHeight + 2, White);
        if (Phase == EMorvekContractPhase::White)
        {
            const float U = 1.f - std::clamp(PhaseProgress, 0.f, 1.f);
            const float Sx = ShakeOffset.X, Sy = ShakeOffset.Y;
            PaintLotus(Canvas, 240.f + Sx, LotusY + Sy, 2, 0.32f * U, false);
            PaintLotus(Canvas, 240.f - 2.f * Sx, LotusY - Sy, 2, 0.16f * U, false);
            const FLinearColor Speck = Contract(0x9698A5, 0.5f * U);
            // The specks sit at fixed places worked out from I, so between frames they move only
            // by the shake: I = 5 lands at (5, 35) before it.
            for (int32 I = 0; I < 14; ++I)
                Canvas.FillRect(Ox + int32(float((I % 3) + 1) * Sx) + (97 * I) % 480, Oy + int32(float((I % 2) + 1) * Sy) + (53 * I + 40) % 270, 1, 1,
                                Speck);
        }
    }
    else if (Phase == EMorvekContractPhase::Reveal)
    {
        const float K = Smooth01(PhaseProgress);
        // The closing iris turned round: K = 0 gives 1 or more everywhere and K = 1 no more than
        // about 0, so the white opens from the middle outwards.
        Canvas.FillDithered(White, [&](int32 X, int32 Y) { return (0.7072136f * IrisDistance(Canvas, X, Y) - (1.3f * K - 0.3f)) * 3.3333f; });
    }
    return true;
}
