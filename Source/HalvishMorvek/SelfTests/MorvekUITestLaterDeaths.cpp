// The UI self-test's later deaths: the short contract renewed by mouse and the victory screen on
// request in the gray-box room (21); in the boss scene the terms' Quit and warning, the abandon,
// the title's one refusal and the Continue after it (23).
#include "SelfTests/MorvekUITest.h"

#include "Flow/MorvekFlowSlotSave.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "SelfTests/FindFightBoss.h"
#include "SelfTests/MorvekUITestRun.h"
#include "UI/MorvekUIDirector.h"

#include "Core/Strings.h"
#include "Input/Keys.h"

#include <cmath>

namespace
{
bool Is(const FString& A, const char* B)
{
    return Str::EqualsIgnoreCase(A, B);
}

// A missing record in slot 0 counts as zero deaths, so the callers can compare counts without
// testing for null.
int32 Deaths(const UMorvekFlowSubsystem& Flow)
{
    const UMorvekFlowSlotSave* Slot = Flow.GetSlot(0);
    return Slot ? Slot->Deaths : 0;
}
}

// Each call does at most one sub-step. A case returns while its condition is not yet met, so the
// next call tries the same case again, and a break leads to NextSubStep at the end. Most checks
// therefore judge what the sub-step before them set off.
void AMorvekUITest::StepLaterDeath()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekUIDirector& D = *F.Director;
    UMorvekFlowSubsystem& Flow = *F.Flow;
    AMorvekPlayerCharacter* Pawn = F.Pawn;
    const FName Phase = D.GetContractPhaseName();
    const FString Line = D.GetContractLine();
    switch (R.SubStep)
    {
    case 0:
        if (!Pawn || !Pawn->Health)
            return;
        // The count is taken before the damage, so that sub-step 3 can ask for exactly one more: 2
        // before the blow has to read 3 after the retry.
        R.RememberedA = Deaths(Flow);
        Pawn->Health->ApplyDamage(999.f, 0.f, true);
        break;
    case 1:
        // Once the terms are up and 2.4 seconds have passed, the expected line lets the step go on
        // at once. Any other line is given until 6.0 seconds; then the checks run anyway and the
        // first one fails with the line that was really shown, instead of the step standing still.
        if (Phase != FName("Terms") || !Dwelt(2.4) || (Line != "The contract, then." && !Dwelt(6.0)))
            return;
        RecordCheck(F.Screen == FName("Contract") && Line == "The contract, then.", "a later death: one short line, then the terms", Line);
        RecordCheck(Pawn && Pawn->IsDead(), "the pawn does not respawn by itself behind the contract");
        RecordCheck(Is(SelectedLabel(), "Renew contract"), "the terms open with Renew contract selected again", SelectedLabel());
        TakeShot("23f_contract_repeat");
        break;
    case 2:
    {
        if (!Dwelt(0.7))
            return;
        // Row 4 is Quit and row 3 is Renew contract. The hover on Quit comes first, so a click
        // that merely accepted the selected row would not renew, and the check below would fail.
        FVector2D Point;
        if (D.GetItemScreenPosition(4, Point))
            HoverAt(Point);
        RecordCheck(Is(SelectedLabel(), "Quit"), "mouse: hovering selects Quit", SelectedLabel());
        const bool bFound = D.GetItemScreenPosition(3, Point);
        const bool bHandled = bFound && ClickAt(Point);
        // The phase is read afresh here, because Phase was taken at the top of the call, before
        // the click, and still says Terms.
        const FName After = D.GetContractPhaseName();
        RecordCheck(bFound && bHandled && After == FName("Renew"), "mouse: a click on Renew contract renews", After.ToString());
        break;
    }
    case 3:
    {
        // A take number above 1 is part of the wait, so the checks cannot run before the retry has
        // been counted.
        if (!IsSceneReady(FName("UITestNoSuchScene"), 1.8) || !F.Screen.IsNone() || Flow.GetTakeNumber() <= 1)
            return;
        const UGhostHealthComponent* Health = Pawn ? Pawn->Health.Get() : nullptr;
        // The health is compared within a small tolerance, as both values are fractional numbers.
        RecordCheck(Pawn && !Pawn->IsDead() && Health && std::fabs(Health->SecureHP - Health->MaxHP) <= 1e-6f,
                    "renewing reloads the scene with a living pawn at full health");
        RecordCheck(Flow.GetTakeNumber() == 2, "the retry is take 2", Printf("%d", Flow.GetTakeNumber()));
        RecordCheck(Flow.GetSlot(0) && Deaths(Flow) == R.RememberedA + 1, "the death is counted on the record");
        RecordCheck(F.Screen.IsNone() && D.IsHudVisible(), "the HUD is back after the retry");
        // The victory screen is asked for directly, without a fight won; the next sub-step looks
        // at it after 1.8 seconds.
        D.ShowDeathScreen(true);
        break;
    }
    case 4:
        if (!Dwelt(1.8))
            return;
        RecordCheck(F.Screen == FName("Victory") && D.FindItemIndex("Title") == 1, "the victory end screen opens on request", F.Screen.ToString());
        RecordCheck(Is(SelectedLabel(), "Retry boss"), "the end screen opens with its first item selected", SelectedLabel());
        TakeShot("24_end_victory");
        break;
    case 5:
        if (!Dwelt(0.7))
            return;
        // Retry boss was found selected in the sub-step before and nothing has moved the cursor
        // since, so this accept goes to the first row.
        D.HandleAccept();
        break;
    default:
        if (!Dwelt(1.0) || !IsSceneReady(FName("UITestNoSuchScene"), 1.8) || !F.Screen.IsNone())
            return;
        RecordCheck(Pawn && !Pawn->IsDead(), "the first row of the victory screen restarts the scene");
        // NextStep starts the next step at sub-step 0. The return must follow it: falling through
        // to NextSubStep would start that step at 1 and skip its first case.
        NextStep();
        return;
    }
    NextSubStep();
}

// Walks from a death to the title and back into the boss scene. Most keys are sent at the end of a
// sub-step and their effect is checked in the next one, after a wait.
void AMorvekUITest::StepAbandon()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekUIDirector& D = *F.Director;
    UMorvekFlowSubsystem& Flow = *F.Flow;
    AMorvekPlayerCharacter* Pawn = F.Pawn;
    // Taken once, before this call presses anything, so a check on Phase always speaks of the
    // effect of an earlier sub-step.
    const FName Phase = D.GetContractPhaseName();
    switch (R.SubStep)
    {
    case 0:
        if (!Pawn || !Pawn->Health || !Dwelt(1.0))
            return;
        Pawn->Health->ApplyDamage(999.f, 0.f, true);
        break;
    case 1:
        if (Phase != FName("Terms") || !Dwelt(2.6))
            return;
        PressKey(EKeys::Escape);
        break;
    case 2:
        if (!Dwelt(0.35))
            return;
        RecordCheck(Phase == FName("Terms") && Is(SelectedLabel(), "Quit"), "Esc on the terms puts the cursor on Quit; it does not leave",
                    SelectedLabel());
        PressKey(EKeys::Enter);
        break;
    case 3:
        if (!Dwelt(1.0))
            return;
        RecordCheck(Phase == FName("Warn") && Is(SelectedLabel(), "Stay"), "Quit asks first, with Stay selected", SelectedLabel());
        TakeShot("25_contract_warn");
        PressKey(EKeys::Escape);
        break;
    case 4:
        if (!Dwelt(0.5))
            return;
        RecordCheck(Phase == FName("Terms"), "Esc on the warning goes back to the terms", Phase.ToString());
        // Escape has closed the warning, so it has to be opened a second time. This Enter relies
        // on the cursor being on Quit again.
        PressKey(EKeys::Enter);
        break;
    case 5:
        if (!Dwelt(0.9))
            return;
        // D has to move from Stay to Abandon; the label is checked in the next sub-step, before
        // Enter confirms it.
        PressKey(EKeys::D);
        break;
    case 6:
        if (!Dwelt(0.35))
            return;
        RecordCheck(Is(SelectedLabel(), "Abandon"), "keyboard: D moves to Abandon", SelectedLabel());
        PressKey(EKeys::Enter);
        break;
    case 7:
    {
        if (!Dwelt(1.4))
            return;
        const FString Line = D.GetContractLine();
        RecordCheck(Phase == FName("Abandon") && Line == "You abandoned our project.",
                    "Abandon: the contract says so (the user's take: \"project\")", Line);
        TakeShot("26_contract_abandon");
        break;
    }
    case 8:
        if (!IsSceneReady(FName("Title"), 1.5) || F.Screen != FName("Title"))
            return;
        RecordCheck(Flow.bContractPending, "abandoning leads to the title");
        RecordCheck(Str::StartsWith(SelectedLabel(), "Continue", true), "the title opens with Continue selected", SelectedLabel());
        // This one count serves two later checks. Through the refusal it must not change, and
        // after the second Continue it must be one higher: 3, still 3, then 4.
        R.RememberedA = CueCount(FName("ui_start_game"));
        PressKey(EKeys::Enter);
        break;
    case 9:
        if (!Dwelt(1.4))
            return;
        // The scene and the transition are checked along with the screen, since a Continue that
        // had begun to load the game would also leave the title.
        RecordCheck(F.Screen == FName("Contract") && Phase == FName("Refuse") && F.Scene == FName("Title") && !Flow.IsTransitioning(),
                    "after abandoning, the first Continue is answered by the contract's refusal", D.GetContractLine());
        TakeShot("27_contract_refusal");
        D.HandleAccept();
        D.HandleAccept();
        break;
    case 10:
        // The wait is for the title screen itself, so the checks cannot run while the contract is
        // still up.
        if (F.Screen != FName("Title") || !Dwelt(0.9))
            return;
        // The pending flag that abandoning set must be cleared by now; the Enter below is the
        // second Continue, which has to go through.
        RecordCheck(!Flow.bContractPending && CueCount(FName("ui_start_game")) == R.RememberedA, "the refusal is said once, and nothing started");
        RecordCheck(Str::StartsWith(SelectedLabel(), "Continue", true), "the title is back with Continue selected", SelectedLabel());
        PressKey(EKeys::Enter);
        break;
    default:
        if (!IsSceneReady(FName("Boss"), 1.2))
            return;
        RecordCheck(CueCount(FName("ui_start_game")) == R.RememberedA + 1, "the next Continue starts the game: nobody is shut out");
        NextStep();
        return;
    }
    NextSubStep();
}
