#include "UI/MorvekUIContractScreen.h"

#include "Audio/MorvekAudio.h"
#include "Flow/MorvekDialogueLine.h"
#include "Flow/MorvekDialogueSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/ContractClauses.h"
#include "UI/MorvekUIDirector.h"
#include "UI/MorvekUIMenuPage.h"
#include "UI/MorvekUIPainter.h"

#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Framework/GameplayStatics.h"
#include "Framework/World.h"
#include "Slate/SlateApplication.h"

#include <algorithm>
#include <cmath>

namespace
{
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
const char* const PhaseNames[] = {"Fall", "Intro", "Repeat", "Terms", "Renew", "Bloom", "White", "Wait", "Reveal", "Warn", "Abandon", "Refuse", "RefuseOut"};

float Smooth01(float X)
{
    X = std::clamp(X, 0.f, 1.f);
    return X * X * (3.f - 2.f * X);
}

void Ease(float& Value, float Target, float Rate, float Dt)
{
    Value += std::clamp(Target - Value, -Rate * Dt, Rate * Dt);
    if (std::fabs(Target - Value) < 0.0001f)
        Value = Target;
}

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
    LotusAlpha = LotusOpenTarget = LotusOpen = Wither = 1.f;
    Cue("ui_contract_quit");
    SayLine(FName("Contract.Refuse"), "You broke our contract. You're gone.", true, RefuseHoldSeconds, EMorvekContractLineAction::EndRefusal);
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

int32 SMorvekUIContractScreen::GetShownMaxHealth()
{
    return int32(std::floor(100.f * GetMaxHealthScale() + 0.5f));
}

void SMorvekUIContractScreen::SetPhase(EMorvekContractPhase NewPhase)
{
    Phase = NewPhase;
    PhaseTime = 0.f;
}

// ---- Lines ---------------------------------------------------------------------------------------

void SMorvekUIContractScreen::SayLine(FName Id, const FString& Text, bool bBig, float Hold, EMorvekContractLineAction Action, bool bInWarning)
{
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
        const int32 Count = std::min(int32(std::floor(Line.Elapsed * LettersPerSecond)), N);
        const double Now = FPlatformTime::Seconds();
        for (int32 I = Line.Typed; I < Count; ++I)
            if (I % 2 == 0 && LetterAt(Line.Text, I) != " " && Now - LastLetterSoundAt > 0.03)
            {
                Cue("ui_contract_line");
                LastLetterSoundAt = Now;
            }
        Line.Typed = Count;
        Line.bTyped = Line.Typed >= N;
    }
    if (Line.Action != EMorvekContractLineAction::None && !Line.bActionDone && Line.bTyped && Line.SinceTyped >= Line.HoldSeconds &&
        Line.Elapsed >= Line.VoiceSeconds + 0.1f)
    {
        Line.bActionDone = true;
        RunAction(Line.Action);
    }
}

void SMorvekUIContractScreen::RunAction(EMorvekContractLineAction Action)
{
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
    const double Length = Active->Reveal.empty() ? Active->Seconds : Active->Reveal.back().X + 0.4;
    const UWorld* World = D->GetWorld();
    const double Now = World ? World->GetRealTimeSeconds() : Active->StartSeconds;
    return float(std::max(0.0, Length - (Now - Active->StartSeconds)));
}

// ---- Terms ---------------------------------------------------------------------------------------

void SMorvekUIContractScreen::ToggleClause(int32 Index)
{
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
    if (bTermsOpen)
        return;
    InputLock = TermsInputLockSeconds;
    SetPhase(EMorvekContractPhase::Terms);
    bLotusRaised = bTermsOpen = true;
    LotusOpenTarget = 1.f;
    Selected = 3;
}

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
    if (BossLineTimeLeft() > 0.f)
        bRepeatLinePending = true;
    else
        SayLine(FName("Contract.DeathRepeat"), "The contract, then.", false, ShortLineHoldSeconds, EMorvekContractLineAction::None);
}

void SMorvekUIContractScreen::Retry()
{
    AMorvekUIDirector* D = Owner.Get();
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
    Ease(LotusRaise, bLotusRaised ? 1.f : 0.f, 1.f / 0.55f, Dt);
    Ease(TermsShown, bTermsOpen ? 1.f : 0.f, bTermsOpen ? 1.f / 0.45f : 1.f / 0.3f, Dt);
    Ease(WarnShown, Phase == EMorvekContractPhase::Warn ? 1.f : 0.f, 1.f / 0.18f, Dt);
    for (float& Flash : ClauseFlash)
        Flash = std::max(0.f, Flash - 2.2f * Dt);
    if (LotusOpen < LotusOpenTarget)
        LotusOpen = std::min(LotusOpenTarget, LotusOpen + Dt / std::max(LotusOpenSeconds, 0.01f));
    if (bRepeatLinePending && BossLineTimeLeft() <= 0.f)
    {
        bRepeatLinePending = false;
        if ((Phase == EMorvekContractPhase::Repeat || Phase == EMorvekContractPhase::Terms) && !Line.bActive)
            SayLine(FName("Contract.DeathRepeat"), "The contract, then.", false, ShortLineHoldSeconds, EMorvekContractLineAction::None);
    }
    const float T = PhaseTime;
    UMorvekFlowSubsystem* F = Flow.Get();
    AMorvekUIDirector* D = Owner.Get();
    switch (Phase)
    {
    case EMorvekContractPhase::Fall:
        Cover = Smooth01((T - 0.15f) / (FallSeconds - 0.25f));
        if (T >= FallSeconds)
            EndFall();
        break;
    case EMorvekContractPhase::Intro:
        LotusAlpha = std::min(1.f, T / IntroFadeSeconds);
        if (T > 0.6f * IntroFadeSeconds)
            LotusOpenTarget = 1.f;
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
    if (Phase == EMorvekContractPhase::Warn)
        Index = Index < 1 ? 5 : 6;
    else
        Index = std::clamp(Index, 0, 4);
    const FBox2f& R = ItemRects[size_t(Index)];
    return R.IsValid ? (R.Min + R.Max) * 0.5f : Size * 0.5f;
}

// ---- Painting (the plain look) -------------------------------------------------------------------

void SMorvekUIContractScreen::PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const
{
    (void)Now;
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
