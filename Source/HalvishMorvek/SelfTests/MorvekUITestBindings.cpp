// The UI self-test's last steps in the boss scene: the menu keys setting, the key-bindings page and
// Jump rebound to H and reset (24); Restart game and its question (25).
#include "SelfTests/MorvekUITest.h"

#include "Boss/MorvekBoss.h"
#include "Flow/MorvekFlowSlotSave.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "SelfTests/FindFightBoss.h"
#include "SelfTests/MorvekUITestRun.h"
#include "UI/MorvekUIDirector.h"

#include "Core/Strings.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/World.h"
#include "Input/Keys.h"

#include <cmath>

namespace
{
// Letter case is ignored, so a check on a menu label does not hang on how the menu capitalises it.
// A different wording still fails.
bool Is(const FString& A, const char* B)
{
    return Str::EqualsIgnoreCase(A, B);
}

// Finds the row by its label and not by a fixed number, so the steps still work when bindings are
// added or reordered. The first match wins. Without one the result is INDEX_NONE, so callers test
// Jump >= 0 before they pass it to GetBoundKey.
int32 JumpRow()
{
    const auto Rows = AMorvekUIDirector::GetBindingRows();
    for (size_t I = 0; I < Rows.size(); ++I)
        if (Str::EqualsIgnoreCase(Rows[I].Label, "Jump"))
            return int32(I);
    return INDEX_NONE;
}

// A missing pawn or movement component counts as not falling, so a false result alone does not
// prove that a pawn stands on the ground. StepBindings has returned by then if there is no pawn.
bool Falling(const AMorvekPlayerCharacter* Pawn)
{
    return Pawn && Pawn->GetCharacterMovement() && Pawn->GetCharacterMovement()->IsFalling();
}
}

// Both steps below call this on every pass, before their sub-step runs. A custom time dilation of
// 0 stops the boss's own time while the world and the player go on, so she cannot disturb the jump
// checks. Healing is left out while a screen is open or the player is dead.
void AMorvekUITest::HoldBossAndHeal()
{
    if (AMorvekBoss* Boss = FindFightBoss(this))
        Boss->CustomTimeDilation = 0.f;
    if (F.Pawn && !F.Pawn->IsDead() && F.Screen.IsNone() && F.Pawn->Health)
        F.Pawn->Health->HealFull();
}

// Each case acts and the following case checks the result after a wait, which gives the menu or
// the jump time to react. An early return keeps the sub-step, so the same case is tried again on
// the next call; a break goes on to NextSubStep at the end.
void AMorvekUITest::StepBindings()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    HoldBossAndHeal();
    if (!F.Pawn)
        return;
    AMorvekUIDirector& D = *F.Director;
    UMorvekFlowSubsystem& Flow = *F.Flow;
    // Looked up again on each call, because the cases that use it run in different calls and
    // nothing but the sub-step carries over.
    const int32 Jump = JumpRow();
    const UWorld* World = GetWorld();
    switch (R.SubStep)
    {
    case 0:
        if (!Dwelt(1.0))
            return;
        // The setting is in place before the menu opens. As the checks below use the values, 1
        // takes arrows only and 2 takes WASD only; 0 is set afterwards and stays for the rest of
        // the step.
        Flow.SetMenuKeys(1);
        D.HandlePause();
        break;
    case 1:
        if (!Dwelt(0.6))
            return;
        PressKey(EKeys::S);
        break;
    case 2:
        if (!Dwelt(0.35))
            return;
        // The key that must be ignored is tried before the one that must work: had S moved the
        // selection, it would no longer be on Resume here.
        RecordCheck(Is(SelectedLabel(), "Resume"), "Menu keys on arrows only: S does not move the selection", SelectedLabel());
        PressKey(EKeys::Down);
        break;
    case 3:
        if (!Dwelt(0.35))
            return;
        RecordCheck(Is(SelectedLabel(), "Settings"), "Menu keys on arrows only: the down arrow moves it", SelectedLabel());
        // The selection is on Settings now, so an up arrow that still worked would bring it back
        // to Resume. Staying on Settings is what the next case looks for.
        Flow.SetMenuKeys(2);
        PressKey(EKeys::Up);
        break;
    case 4:
        if (!Dwelt(0.35))
            return;
        RecordCheck(Is(SelectedLabel(), "Settings"), "Menu keys on WASD only: the up arrow does not move it", SelectedLabel());
        // The setting has to change before the press of J. The selection is still on Settings, so
        // a confirm opens that page.
        Flow.SetMenuKeys(0);
        PressKey(EKeys::J);
        break;
    case 5:
        if (!Dwelt(0.5))
            return;
        RecordCheck(F.Screen == FName("Settings"), "J confirms in the pause menu too", F.Screen.ToString());
        // HandleAccept acts on the selected row, so the row must be selected first.
        RecordCheck(SelectRow("Key bindings"), "the settings list Key bindings");
        D.HandleAccept();
        break;
    case 6:
        if (!Dwelt(0.5))
            return;
        RecordCheck(F.Screen == FName("Bindings") && Is(SelectedLabel(), "Move left"), "Key bindings opens its page with the first action selected",
                    SelectedLabel());
        // A negative index means the row is not listed. The God mode half relies on the secrets
        // being unlocked earlier in the run, as StepContract does with the secret sequence.
        RecordCheck(D.FindItemIndex("Cut (when allowed)") < 0 && D.FindItemIndex("God mode") >= 0,
                    "the key-bindings page has no Cut key (2D and 3D are not switched by hand) and, the code being in, lists God mode");
        // SelectRow comes first in the chain because it also leaves Jump selected for the accept
        // in the next case. The Jump >= 0 test then guards both key lookups; false asks for the
        // keyboard key, true for the gamepad's.
        RecordCheck(SelectRow("Jump") && Jump >= 0 && D.GetBoundKey(Jump, false) == EKeys::SpaceBar &&
                        D.GetBoundKey(Jump, true) == EKeys::Gamepad_FaceButton_Bottom,
                    "the page lists Jump with Space and the gamepad's lower face button");
        break;
    case 7:
        if (!Dwelt(0.5))
            return;
        TakeShot("28_key_bindings");
        D.HandleAccept();
        break;
    case 8:
        if (!Dwelt(0.5))
            return;
        // ListeningRow differs from INDEX_NONE while the page waits for a key. H is pressed after
        // this is confirmed, so it should be taken as the new binding.
        RecordCheck(D.ListeningRow != INDEX_NONE, "confirming an action waits for its new key");
        PressKey(EKeys::H);
        break;
    case 9:
    {
        if (!Dwelt(0.6))
            return;
        // Without a Jump row an empty key takes its place, so the check fails with a readable
        // detail and no negative row is looked up.
        const FKey Bound = Jump >= 0 ? D.GetBoundKey(Jump, false) : FKey();
        RecordCheck(D.ListeningRow == INDEX_NONE && Bound == EKeys::H, "the next key pressed becomes Jump", Bound.ToString());
        RecordCheck(F.Screen == FName("Bindings"), "the key that was bound did nothing else in the menu", F.Screen.ToString());
        TakeShot("28b_key_bindings_changed");
        break;
    }
    case 10:
        if (!Dwelt(0.6))
            return;
        // One step back for each level that was opened: the bindings page, the settings and the
        // pause menu.
        D.HandleBack();
        D.HandleBack();
        D.HandleBack();
        break;
    case 11:
        if (!Dwelt(0.6))
            return;
        // Both halves are needed, since a closed menu over a world that is still paused would
        // satisfy the first one.
        RecordCheck(F.Screen.IsNone() && !(World && World->IsPaused()), "Back three times leaves the pause menu", F.Screen.ToString());
        PressKey(EKeys::H);
        break;
    case 12:
        // The wait is short so that the pawn is still in the air when the check looks at it.
        if (!Dwelt(0.25))
            return;
        RecordCheck(Falling(F.Pawn), "the new key works in play: H jumps");
        break;
    case 13:
        // Long enough for the jump with H to end. If the pawn were still falling when Space is
        // pressed, the next case would take that for a jump with the old key.
        if (!Dwelt(1.4))
            return;
        PressKey(EKeys::SpaceBar);
        break;
    case 14:
        if (!Dwelt(0.25))
            return;
        RecordCheck(!Falling(F.Pawn), "the old key no longer jumps");
        D.ResetKeyBindings();
        break;
    case 15:
        if (!Dwelt(0.5))
            return;
        PressKey(EKeys::SpaceBar);
        break;
    case 16:
        if (!Dwelt(0.25))
            return;
        // Tests the behaviour and the stored binding together, so neither a reset that is merely
        // displayed nor a leftover fall is enough by itself.
        RecordCheck(Falling(F.Pawn) && Jump >= 0 && D.GetBoundKey(Jump, false) == EKeys::SpaceBar, "Reset to defaults: Space jumps again");
        break;
    default:
        // Leaves time for the last jump before the next step takes over. The return matters:
        // NextStep has moved on already, and NextSubStep must not run after it.
        if (!Dwelt(1.3))
            return;
        NextStep();
        return;
    }
    NextSubStep();
}

// Takes the question twice: first from the pause menu, answered with Cancel, then through the
// settings, answered with Restart game. Cancel has to come first, because the confirmed restart
// leaves this scene for good.
void AMorvekUITest::StepRestartGame()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    HoldBossAndHeal();
    AMorvekUIDirector& D = *F.Director;
    UMorvekFlowSubsystem& Flow = *F.Flow;
    switch (R.SubStep)
    {
    case 0:
        // This is the one case that asks for a pawn. The later ones work in menus or wait for a
        // scene, and HoldBossAndHeal copes without a pawn.
        if (!F.Pawn || !Dwelt(1.0))
            return;
        // Kept for the last check: a restart resets the record but must leave the settings as they
        // were.
        R.RememberedFloat = Flow.GetMouseSensitivity();
        D.HandlePause();
        break;
    case 1:
        if (!Dwelt(0.6))
            return;
        RecordCheck(SelectRow("Restart game"), "the pause menu lists Restart game");
        D.HandleAccept();
        break;
    case 2:
        if (!Dwelt(0.5))
            return;
        // Cancel being selected at the start is what makes the accept below harmless; with Restart
        // game selected it would already restart.
        RecordCheck(D.GetScreenName() == FName("Confirm") && Is(SelectedLabel(), "Cancel"), "Restart game asks first, with Cancel selected",
                    SelectedLabel());
        TakeShot("29_restart_confirm");
        D.HandleAccept();
        break;
    case 3:
        if (!Dwelt(0.5))
            return;
        // The transition is tested as well as the screen, since the pause menu could still be
        // showing while a restart had begun.
        RecordCheck(F.Screen == FName("Pause") && !Flow.IsTransitioning(), "Cancel goes back and nothing is lost", F.Screen.ToString());
        RecordCheck(SelectRow("Settings"), "the pause menu lists Settings");
        D.HandleAccept();
        break;
    case 4:
        if (!Dwelt(0.5))
            return;
        RecordCheck(SelectRow("Restart game"), "the settings list Restart game too");
        D.HandleAccept();
        break;
    case 5:
        if (!Dwelt(0.5))
            return;
        // The move takes effect at once, so the label is read in the same call and the accept then
        // lands on Restart game.
        D.HandleMove(0, 1);
        RecordCheck(D.GetScreenName() == FName("Confirm") && Is(SelectedLabel(), "Restart game"), "one step down is Restart game", SelectedLabel());
        D.HandleAccept();
        break;
    default:
    {
        // The first scene is taken from the flow's order, as the one after Title, so the step
        // follows a changed order. It then waits until that scene has settled and has been up for
        // 1.5 seconds.
        const FName First = NextSceneAfter(FName("Title"));
        if (F.Scene != First || !F.bSettled || F.WorldUp < 1.5)
            return;
        const UMorvekFlowSlotSave* Slot = Flow.GetSlot(0);
        const FString Scene = F.Scene.ToString();
        // The furthest scene must equal the scene now running. That shows the old progress is
        // gone, where a record that merely exists would prove nothing. A missing record fails the
        // check and is named in the detail.
        RecordCheck(Slot && Slot->bPreexisting && !Slot->bCleared && Str::EqualsIgnoreCase(Slot->FurthestScene, Scene),
                    "Restart game: the record is the first day's again and the game starts from the very beginning",
                    Slot ? Printf("%s: deaths %d, cleared %d, %.0f s played, furthest %s", Scene.c_str(), Slot->Deaths, Slot->bCleared ? 1 : 0,
                                  Slot->PlaySeconds, Slot->FurthestScene.c_str())
                         : FString("no record"));
        // The tolerance is so small that the sensitivity has to come back practically identical.
        RecordCheck(std::fabs(Flow.GetMouseSensitivity() - R.RememberedFloat) <= 1e-8f, "the settings are kept",
                    Printf("%.2f", Flow.GetMouseSensitivity()));
        NextStep();
        return;
    }
    }
    NextSubStep();
}
