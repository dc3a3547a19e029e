// The UI self-test's end of a run (9): the boss's defeat into the false victory, the credits scene,
// the end card over it and the way back to the title; then the prologue's rescue from a killing
// blow (10).
#include "SelfTests/MorvekUITest.h"

#include "Boss/MorvekBoss.h"
#include "Cinematics/MorvekFlowPrologueScene.h"
#include "Flow/MorvekFlowSlotSave.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Game/MorvekGameMode.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Scenes/MorvekSceneBuilder.h"
#include "SelfTests/FindFightBoss.h"
#include "SelfTests/MorvekUITestRun.h"
#include "UI/MorvekUIDirector.h"
#include "UIKit/MorvekUIKit.h"

#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Input/Keys.h"

#include <cmath>
#include <vector>

namespace
{
// The cue whose plays are counted before the boss falls, in the credits and under the end card.
constexpr const char* FanfareCue = "music_false_victory";

// Names the scene that is actually built, which can differ from the flow's scene: under the end
// card the flow is at Ending while the built scene is still Credits. Without a game mode or a
// scene it gives none, so the comparisons fail cleanly.
FName BuiltSceneName(const AMorvekGameMode* GameMode)
{
    const AMorvekSceneBuilder* Scene = GameMode ? GameMode->ActiveScene.Get() : nullptr;
    return Scene ? Scene->GetSceneName() : NAME_None;
}
}

// Follows the flow from the boss's death to the title. The fanfare count taken in the first
// sub-step serves both later music checks, and the waits on scene and screen keep the checks from
// running during a change of scene.
void AMorvekUITest::StepEnding()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    UMorvekFlowSubsystem& Flow = *F.Flow;
    AMorvekUIDirector& D = *F.Director;
    AMorvekBoss* Boss = FindFightBoss(this);
    // Repeated on each call, before the switch, so the boss's death runs at normal speed even if
    // he was slowed earlier.
    if (Boss)
        Boss->CustomTimeDilation = 1.f;
    switch (R.SubStep)
    {
    case 0:
        RecordCheck(NextSceneAfter(FName("Boss")) == FName("Credits") && NextSceneAfter(FName("Credits")) == FName("Ending"),
                    "the credits and then the end card follow the boss in the flow's order");
        // Taken before the boss can die, so the fanfare of his defeat is counted.
        R.RememberedA = CueCount(FName(FanfareCue));
        // Zero lets the first blow land without a pause once the clock is past half a second.
        R.KeptTime = 0.0;
        break;
    case 1:
        if (!Boss || !F.Pawn)
            return;
        // The fight goes on while this sub-step waits, so the pawn is healed on each call to
        // outlast it.
        if (!F.Pawn->IsDead() && F.Pawn->Health)
            F.Pawn->Health->HealFull();
        if (Boss->GetState() == EBossState::Dead && Boss->bFalseVictoryRunning && Boss->StateSeconds >= 0.f)
        {
            RecordCheck(F.Scene == FName("Boss") && F.Screen.IsNone(), "the boss falls into the false-victory beat; no card opens over it",
                        F.Screen.ToString());
            break;
        }
        // The blow is repeated every half second until the boss is in his false-victory beat, so
        // the step does not depend on a single hit being enough. The return below keeps the
        // sub-step in place meanwhile.
        if (F.Now - R.KeptTime > 0.5)
        {
            R.KeptTime = F.Now;
            Boss->OnSwordHit(F.Pawn, 9999.f);
        }
        return;
    case 2:
    {
        if (!IsSceneReady(FName("Credits"), 1.6))
            return;
        RecordCheck(BuiltSceneName(F.GameMode) == FName("Credits") && F.Pawn && F.Screen.IsNone(),
                    "after the false victory the credits open as a scene of their own, with the pawn in it", F.Screen.ToString());
        RecordCheck(!D.IsHudVisible(), "no HUD over the credits");
        const int32 Fanfares = CueCount(FName(FanfareCue));
        // Exactly one more than before: from 2 plays, 3 passes, while 2 means silence and 4 a
        // second start.
        RecordCheck(Fanfares == R.RememberedA + 1, "the false-victory music played once: the boss lane's",
                    Printf("%d -> %d", R.RememberedA, Fanfares));
        const UMorvekFlowSlotSave* Slot = Flow.GetSlot(0);
        RecordCheck(Slot && Slot->bCleared, "the record is marked as cleared");
        std::vector<FString> Lines;
        const bool bRead = FFileHelper::LoadFileToStringArray(Lines, FPaths::Combine(FMorvekUIKit::GetUIDir(), "credits.txt"));
        // An unreadable file counts as 0 groups, so the check fails with a plain number in its
        // detail.
        const int32 Groups = bRead ? FMorvekUITestRun::CountCreditGroups(Lines) : 0;
        RecordCheck(bRead && Groups > 5, "Content/UI/credits.txt is there and lists the credit groups shown on the boards",
                    Printf("%d groups", Groups));
        TakeShot("14_credits_scene");
        break;
    }
    case 3:
        if (!Dwelt(0.7))
            return;
        Flow.CompleteScene();
        break;
    case 4:
    {
        // The scene name alone is not enough: the card must also be open, settled and 1.6 seconds
        // old, so that its items and the shot are complete.
        if (F.Scene != FName("Ending") || F.Screen != FName("Victory") || !F.bSettled || D.GetScreenAge() < 1.6f)
            return;
        RecordCheck(BuiltSceneName(F.GameMode) == FName("Credits") && F.Pawn, "the end card opens over the credits, with no map load");
        RecordCheck(D.FindItemIndex("Retry boss") >= 0 && D.FindItemIndex("Title") >= 0, "the end card is the kit's victory screen: Retry boss and Title",
                    SelectedLabel());
        RecordCheck(F.Pawn && F.Pawn->GetHolder(), "the pawn is out of the player's hands under the end card");
        const int32 Fanfares = CueCount(FName(FanfareCue));
        // Compared with the same count from before the boss's death, not with a new one, so a
        // fanfare started by the end card would show as two more and fail.
        RecordCheck(Fanfares == R.RememberedA + 1, "the end card does not bring the fanfare back after the credits",
                    Printf("%d -> %d", R.RememberedA, Fanfares));
        TakeShot("15_ending_card");
        break;
    }
    case 5:
        if (!Dwelt(0.6))
            return;
        D.HandleMove(0, 1);
        break;
    case 6:
        if (!Dwelt(0.6))
            return;
        // Checked before Enter is pressed, since Enter acts on whichever item is selected.
        RecordCheck(Str::EqualsIgnoreCase(SelectedLabel(), "Title"), "one step down on the end card is Title", SelectedLabel());
        PressKey(EKeys::Enter);
        break;
    default:
    {
        // Waits for both the scene and its screen, because the scene can be ready before the menu
        // is open.
        if (!IsSceneReady(FName("Title"), 1.5) || F.Screen != FName("Title"))
            return;
        RecordCheck(true, "the end card ends back at the title");
        const UMorvekFlowSlotSave* Slot = Flow.GetSlot(0);
        RecordCheck(Slot && Str::EqualsIgnoreCase(Slot->FurthestScene, "Boss"), "the cleared record still resumes at the boss, not at the ending",
                    Slot ? Slot->FurthestScene : FString());
        NextStep();
        return;
    }
    }
    NextSubStep();
}

// Starts the Prologue, strikes the pawn with a blow far above his health and checks that the scene
// holds time and keeps him alive. The cast gives null while another scene is active, so the
// sub-steps that need the Prologue wait for it.
void AMorvekUITest::StepRescue()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekFlowPrologueScene* Scene = F.GameMode ? Cast<AMorvekFlowPrologueScene>(F.GameMode->ActiveScene.Get()) : nullptr;
    switch (R.SubStep)
    {
    case 0:
        if (!Dwelt(0.4))
            return;
        F.Flow->StartScene(FName("Prologue"));
        break;
    case 1:
        // Time must not be held already, or the hold found afterwards could not be put down to the
        // blow.
        if (!IsSceneReady(FName("Prologue"), 1.0) || !Scene || Scene->bTimeHeld || !F.Pawn || !F.Pawn->Health)
            return;
        F.Pawn->Health->ApplyDamage(999.f, 0.f, true);
        break;
    case 2:
    {
        if (!Dwelt(0.5) || !Scene)
            return;
        const UGhostHealthComponent* Health = F.Pawn ? F.Pawn->Health.Get() : nullptr;
        // Secure health must be within 0.3 of the scene's own rescue value, so with a value of 1.0
        // anything from 0.7 to 1.3 passes. Taking it from the scene keeps the check valid when
        // that value is tuned.
        RecordCheck(F.Pawn && !F.Pawn->IsDead() && Health && std::fabs(Health->SecureHP - Scene->RescueSecureHP) <= 0.3f && Health->GhostHP > 0.f,
                    "a killing blow in the Prologue does not kill: the wound is held as ghost health",
                    Printf("secure %.1f, ghost %.1f", Health ? Health->SecureHP : 0.f, Health ? Health->GhostHP : 0.f));
        RecordCheck(Scene->bTimeHeld && Scene->HoldReason == FName("rescue"), "the killing blow starts the hold at once",
                    Scene->HoldReason.ToString());
        RecordCheck(F.Screen.IsNone(), "no death screen opens in the Prologue", F.Screen.ToString());
        TakeShot("17_prologue_rescue");
        break;
    }
    default:
        // No call here completes the Prologue; the step waits until the scene that follows it in
        // the flow's order is ready.
        if (!IsSceneReady(NextSceneAfter(FName("Prologue")), 0.6))
            return;
        F.Flow->CarriedHealth = -1.f;   // none; the setter would store a share of 0
        NextStep();
        return;
    }
    NextSubStep();
}
