// The UI self-test in the boss scene: the pause menu over the fight, then a first death and the
// contract screen it opens, walked by keys, mouse and the hidden sequence to its renewal (7).
#include "SelfTests/MorvekUITest.h"

#include "Boss/MorvekBoss.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/ContractClauses.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "SelfTests/FindFightBoss.h"
#include "SelfTests/MorvekUITestRun.h"
#include "UI/MorvekUIDirector.h"

#include "Core/Strings.h"
#include "Framework/GameplayStatics.h"
#include "Framework/World.h"
#include "Input/Keys.h"

#include <cmath>

namespace
{
// For menu labels, where letter case does not matter. The contract's spoken lines are compared
// exactly with == instead.
bool Is(const FString& A, const char* B)
{
    return Str::EqualsIgnoreCase(A, B);
}

// The clause flags I, II, III (1 signed, 0 struck).
void SetClauses(uint8 First, uint8 Second, uint8 Third)
{
    *GetClauseFlag(0) = First;
    *GetClauseFlag(1) = Second;
    *GetClauseFlag(2) = Third;
}

bool Near(double A, double B)
{
    return std::fabs(A - B) <= 1e-6;
}
}

// Sub-steps 0 to 3 try the pause menu and end with a deadly blow, 4 to 16 follow the contract
// through its phases Fall, Intro, Terms and Bloom, and the default case checks the renewed scene.
// Where the contract runs at its own pace, the case waits for the phase name as well as for time.
void AMorvekUITest::StepContract()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekPlayerCharacter* Pawn = F.Pawn;
    if (!Pawn)
        return;
    AMorvekUIDirector& D = *F.Director;
    UWorld* World = GetWorld();
    AMorvekBoss* Boss = FindFightBoss(this);
    // The healing ends with sub-step 3. In that sub-step it runs before the blow is dealt, so it
    // cannot undo it.
    if (R.SubStep <= 3)
    {
        if (Boss)
            Boss->CustomTimeDilation = 0.f;   // she stands frozen while the pause is tried
        if (!Pawn->IsDead() && F.Screen.IsNone() && Pawn->Health)
            Pawn->Health->HealFull();
    }
    // Frozen again in the renewed scene until the boss-bar step takes her over: her first pick
    // there is the process-wide generator's, and a row that forces 3D would start that step in
    // 3D whenever anything earlier in the run changed how many draws were made.
    if (R.SubStep >= 17 && Boss)
        Boss->CustomTimeDilation = 0.f;
    // These values are read once, before the case acts. A case that changes the contract asks the
    // director again, because the copies here still show the state from before.
    const FName Phase = D.GetContractPhaseName();
    const FString Line = D.GetContractLine();
    const bool bPaused = World && World->IsPaused();
    const float Dilation = UGameplayStatics::GetGlobalTimeDilation(this);
    switch (R.SubStep)
    {
    case 0:
        if (!Dwelt(1.0))
            return;
        D.HandlePause();
        break;
    case 1:
        if (!Dwelt(0.8))
            return;
        RecordCheck(F.Screen == FName("Pause") && bPaused, "the pause menu opens over the real boss scene", F.Screen.ToString());
        TakeShot("09_pause");
        break;
    case 2:
        if (!Dwelt(0.7))
            return;
        D.HandlePause();
        break;
    case 3:
        if (!Dwelt(0.4))
            return;
        RecordCheck(F.Screen.IsNone() && !bPaused, "the boss scene resumes from the pause menu");
        // Dealt after the resume has been checked, so the death happens in running play. 999 is
        // meant to be more than the player can have left.
        if (Pawn->Health)
            Pawn->Health->ApplyDamage(999.f, 0.f, true);
        break;
    case 4:
    {
        if (!Dwelt(0.3))
            return;
        RecordCheck(F.Screen == FName("Contract") && Phase == FName("Fall"), "death in the boss scene opens the contract", Phase.ToString());
        // Slowed but not paused: the real pause comes with the black screen and is checked in the
        // next case.
        RecordCheck(!bPaused && Dilation < 0.5f, "the last beat: the world runs slow while the dark closes in",
                    Printf("time dilation %.2f", Dilation));
        // What the dialogue put up, not what she asked for: an unknown line is asked for and never said.
        const UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this);
        const FMorvekDialogueLine* Said = Dialogue ? Dialogue->GetActiveLine(this) : nullptr;
        // The key alone would not show that anything was displayed, so the text must not be empty
        // either.
        const bool bSaid = Said && Said->Key == FName("Boss.PlayerDeath") && !Said->Text.empty();
        RecordCheck(bSaid, "as she kills the player she says Boss.PlayerDeath (\"Why do you keep leaving?\")",
                    Said ? Printf("%s: \"%s\"", Said->Key.ToString().c_str(), Said->Text.c_str()) : FString("no line is said"));
        TakeShot("10_contract_fall");
        break;
    }
    case 5:
    {
        const int32 Typed = D.GetContractTypedLetters();
        // Waits until more than five letters are there, so the check meets the line while it is
        // being typed.
        if (Phase != FName("Intro") || Typed <= 5)
            return;
        RecordCheck(bPaused, "the world stops when the screen is black");
        // Counts characters and not bytes, to match a count of typed letters. The line has 37, so
        // with 6 typed the check sees 6 < 37, an unfinished line.
        const int32 Length = Str::CodePointCount(Line);
        RecordCheck(Line == "Again? You always did stop too early." && Typed < Length,
                    "first death of the run: the first opening line, typed letter by letter",
                    Printf("\"%s\" %d of %d", Line.c_str(), Typed, Length));
        break;
    }
    case 6:
        if (!Dwelt(1.6))
            return;
        TakeShot("10a_contract_first_line");
        break;
    case 7:
        if (!Dwelt(0.5))
            return;
        PressKey(EKeys::Enter);
        break;
    case 8:
        if (!Dwelt(0.6))
            return;
        RecordCheck(Line == "Come. Let us review our contract.", "then the second opening line", Line);
        // Two accepts in a row lead on from the second line; the next case waits for the phase
        // Terms and does not assume that it is already there.
        D.HandleAccept();
        D.HandleAccept();
        break;
    case 9:
        if (Phase != FName("Terms") || !Dwelt(1.2))
            return;
        RecordCheck(Is(SelectedLabel(), "Renew contract"), "the terms open with Renew contract selected", SelectedLabel());
        // The world's time now, compared in the next case after at least 0.6 seconds. A running
        // world would have moved on by about that much; less than 0.02 counts as standing still.
        R.KeptTime = World ? World->GetTimeSeconds() : 0.0;
        TakeShot("10b_contract_terms");
        break;
    case 10:
    {
        if (!Dwelt(0.6))
            return;
        RecordCheck(World && World->GetTimeSeconds() - R.KeptTime < 0.02, "world time stands still behind the contract");
        FVector2D Point;
        // Quit is hovered first because Renew contract is already selected: hovering that alone
        // would prove nothing. Items 0 to 2 are the clauses, 3 and 4 the buttons.
        if (D.GetItemScreenPosition(4, Point))
            HoverAt(Point);
        // Read between the two hovers, since the second one replaces the selection.
        const FString First = SelectedLabel();
        if (D.GetItemScreenPosition(3, Point))
            HoverAt(Point);
        const FString Second = SelectedLabel();
        RecordCheck(Is(First, "Quit") && Is(Second, "Renew contract"), "mouse: hovering selects Quit, then Renew contract again",
                    Printf("%s, then %s", First.c_str(), Second.c_str()));
        PressKey(EKeys::W);
        break;
    }
    case 11:
        if (!Dwelt(0.35))
            return;
        RecordCheck(Is(SelectedLabel(), "Clause III"), "keyboard: W moves up to Clause III (the thorned dash)", SelectedLabel());
        D.HandleMove(0, -1);
        RecordCheck(Is(SelectedLabel(), "Clause II"), "and up again to Clause II (the untouchable dash)", SelectedLabel());
        // Checked before any clause is touched: flags 0, 1 and 2 are the clauses I, II and III,
        // and just the last one starts struck out.
        RecordCheck(*GetClauseFlag(0) && *GetClauseFlag(1) && !*GetClauseFlag(2),
                    "Clauses I and II are signed at the start; Clause III (the thorned dash) is opt-in, struck out");
        PressKey(EKeys::Enter);
        break;
    case 12:
    {
        if (!Dwelt(0.6))
            return;
        // The terms must stay open with the same clause selected, so striking a clause neither
        // leaves the page nor moves the selection.
        RecordCheck(!*GetClauseFlag(1) && Near(GetMaxHealthScale(), 1.15) && Phase == FName("Terms") && Is(SelectedLabel(), "Clause II"),
                    "choosing Clause II strikes it out: max health +15 %", Line);
        TakeShot("10c_contract_struck");
        // The flags are written directly to compare the scales without walking the menu. With III
        // struck and the others signed the scale is 1.0, so striking III earns nothing; with all
        // three struck it is 1.35.
        SetClauses(1, 1, 0);
        const float FirstScale = GetMaxHealthScale();
        SetClauses(0, 0, 0);
        const float SecondScale = GetMaxHealthScale();
        RecordCheck(Near(FirstScale, 1.0) && Near(SecondScale, 1.35), "Clause III (opt-in) gives no health either way; all three struck +35 %",
                    Printf("%.2f, %.2f", FirstScale, SecondScale));
        // III must be struck before the accept, which would otherwise strike it and not sign it.
        // The selection is still on Clause II, so one move down reaches it.
        SetClauses(1, 1, 0);
        D.HandleMove(0, 1);
        D.HandleAccept();
        const FString Signed = D.GetContractLine();
        RecordCheck(*GetClauseFlag(2) && Signed == "Signed again. The term holds.", "choosing Clause III signs it; the contract says Contract.Signed",
                    Signed);
        // Undoes the signing, so the contract is renewed with the clauses as they stood at the
        // start.
        SetClauses(1, 1, 0);
        // Taken before the code is fed, because the sound may have played earlier in the run; the
        // check wants exactly one more.
        const int32 Glints = CueCount(FName("reality_glint_triple"));
        bool bLast = false;
        // bLast keeps the answer to the final key alone, which must be the one that completes the
        // code.
        for (const FKey& Key : SecretSequenceKeys())
            bLast = D.FeedSecretCode(Key, false);
        const FString Vantor = D.GetContractLine();
        RecordCheck(bLast && F.Flow->AreSecretsUnlocked() && Vantor == "Check settings, bro." &&
                        CueCount(FName("reality_glint_triple")) == Glints + 1 && D.GetContractPhaseName() == FName("Terms"),
                    "the Vantor code on the terms page: the contract says Contract.Vantor, the code's sound plays, the terms stay open", Vantor);
        PressKey(EKeys::S);
        break;
    }
    case 13:
        if (!Dwelt(0.35))
            return;
        // The selection was left on Clause III by the move in the case before, so one press of S
        // is enough to reach the buttons.
        RecordCheck(Is(SelectedLabel(), "Renew contract"), "keyboard: S moves down to the buttons, on Renew contract", SelectedLabel());
        PressKey(EKeys::D);
        break;
    case 14:
        if (!Dwelt(0.35))
            return;
        RecordCheck(Is(SelectedLabel(), "Quit"), "keyboard: D moves to Quit", SelectedLabel());
        PressKey(EKeys::A);
        break;
    case 15:
        if (!Dwelt(0.35))
            return;
        RecordCheck(Is(SelectedLabel(), "Renew contract"), "keyboard: A moves back to Renew contract", SelectedLabel());
        PressKey(EKeys::SpaceBar);
        break;
    case 16:
        if (Phase != FName("Bloom") || !Dwelt(0.5))
            return;
        // Passes without a test of its own: the wait for the phase Bloom above has already shown
        // that Space renewed the contract.
        RecordCheck(true, "keyboard: Space on Renew contract renews (the black floods to white)");
        TakeShot("10d_contract_flood");
        break;
    default:
    {
        // The scene being ready is not enough; the contract's screen must be gone as well before
        // the renewed fight is judged.
        if (!IsSceneReady(FName("Boss"), 1.8) || !F.Screen.IsNone())
            return;
        const UGhostHealthComponent* Health = Pawn->Health.Get();
        const float Secure = Health ? Health->SecureHP : 0.f;
        const float Max = Health ? Health->MaxHP : 0.f;
        const int32 Take = F.Flow->GetTakeNumber();
        // One death makes this take 2. Health must be full, unless the director has counted a blow
        // since, which explains a lower value without the renewal being at fault.
        RecordCheck(!Pawn->IsDead() && Take == 2 && Health && (std::fabs(Secure - Max) <= 1e-6f || D.HitsTaken >= 1),
                    "Renew contract: back in the scene at its start, alive, with full health (take 2)",
                    Printf("take %d, %.2f of %.2f, %d blows since", Take, Secure, Max, D.HitsTaken));
        RecordCheck(!bPaused && std::fabs(Dilation - 1.f) <= 1e-6f, "the world runs at its own speed again");
        if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
            Dialogue->SayLine(this, "Morvek", "I only ever kept you warm.", 4.5f);
        NextStep();
        return;
    }
    }
    NextSubStep();
}
