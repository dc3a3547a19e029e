// The UI self-test from the intro card on: the prologue, skipped to its exchange and then followed
// through the hold, the slow-down, her line and the shift out (5), and the scenes after it,
// completed one by one up to the boss fight (6).
#include "SelfTests/MorvekUITest.h"

#include "Boss/MorvekBoss.h"
#include "Cinematics/MorvekAssemble.h"
#include "Cinematics/MorvekFlowPrologueScene.h"
#include "Flow/MorvekFlowSlotSave.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Game/MorvekGameMode.h"
#include "Overlays/MorvekDreamShift.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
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
// For the detail texts: an empty string stands for a missing record as well as for a record
// without a scene.
FString Furthest(const UMorvekFlowSubsystem& Flow)
{
    const UMorvekFlowSlotSave* Slot = Flow.GetSlot(0);
    return Slot ? Slot->FurthestScene : FString();
}

// False without a record in slot 0, so a check that uses this fails and does not crash when
// nothing was saved.
bool StoresFurthest(const UMorvekFlowSubsystem& Flow, FName Scene)
{
    const UMorvekFlowSlotSave* Slot = Flow.GetSlot(0);
    return Slot && Str::EqualsIgnoreCase(Slot->FurthestScene, Scene.ToString());
}

float GlobalDilation(const UObject* Context)
{
    return UGameplayStatics::GetGlobalTimeDilation(Context);
}
}

// Cases 2 to 4 wait for the scene's own flags (time held, player wounded, player leaving) and not
// for a fixed time, so the step follows the exchange at whatever pace it runs. The last case waits
// for the next scene by the name noted before the shift.
void AMorvekUITest::StepPrologue()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    UMorvekFlowSubsystem& Flow = *F.Flow;
    // Fetched again on each call, since the active scene changes during the step. The cast gives
    // null for another kind of scene; case 1 then records failures, and cases 2 to 4 keep waiting.
    AMorvekFlowPrologueScene* Scene = F.GameMode ? Cast<AMorvekFlowPrologueScene>(F.GameMode->ActiveScene.Get()) : nullptr;
    switch (R.SubStep)
    {
    case 0:
    {
        if (!Dwelt(0.7))
            return;
        const FName Next = NextSceneAfter(FName("Intro"));
        RecordCheck(Next == FName("Prologue"), "the Prologue follows the intro card in the flow's order", Next.ToString());
        PressKey(EKeys::Enter);
        break;
    }
    case 1:
    {
        if (!IsSceneReady(FName("Prologue"), 1.2))
            return;
        AMorvekBoss* Boss = FindFightBoss(this);
        RecordCheck(Scene && Boss, "the intro card opens the Prologue, built on the boss arena");
        AMorvekPlayerCharacter* Pawn = F.Pawn;
        RecordCheck(Pawn && Pawn->Reality && Pawn->Reality->Mode == ERealityMode::Side2D, "the Prologue starts in the 2D side view");
        // Distance along X alone, the axis along which the fighters stand apart in the side view.
        // A missing fighter gives -1, which the test for >= 0 below turns into a failure.
        const double Distance = Pawn && Boss ? std::fabs(Boss->GetActorLocation().X - Pawn->GetActorLocation().X) : -1.0;
        // Allows 150 cm over the scene's own start distance: with a start distance of 300 the
        // check passes up to 450.
        RecordCheck(Scene && Distance >= 0.0 && Distance <= Scene->StartDistanceFromBoss + 150.0, "the player starts next to the boss",
                    Printf("%.0f cm", Distance));
        const UGhostHealthComponent* Health = Pawn ? Pawn->Health.Get() : nullptr;
        // The player is marked when the secure health is below the maximum and some loss is
        // lasting; the boss when her health is below her maximum.
        RecordCheck(Health && Health->MaxHP > Health->SecureHP && Health->LastingLoss > 0.f && Boss && Boss->MaxHP > Boss->HP,
                    "mid-fight: both fighters are already marked",
                    Printf("player %.1f secure, %.1f lost; boss %.1f of %.1f", Health ? Health->SecureHP : 0.f,
                           Health ? Health->LastingLoss : 0.f, Boss ? Boss->HP : 0.f, Boss ? Boss->MaxHP : 0.f));
        RecordCheck(Boss && Scene && !Boss->bUsePhaseDirector && !Boss->bFalseVictoryEnding && Boss->AttackIDs == Scene->BossAttackIDs,
                    "the boss is limited to her plain attacks here");
        RecordCheck(!Flow.IsDeathScreenEnabled(), "the Prologue has no death screen");
        RecordCheck(F.Screen.IsNone() && F.Director->IsHudVisible(), "the Prologue shows the HUD and no menu", F.Screen.ToString());
        RecordCheck(StoresFurthest(Flow, FName("Prologue")), "the record stores 'Prologue' as the furthest scene", Furthest(Flow));
        TakeShot("06_prologue_fight");
        // Has to come after the checks above, because they describe the start of the fight, which
        // the skip leaves behind.
        if (Scene)
            Scene->SkipToExchange();
        break;
    }
    case 2:
        if (!Scene || !Scene->bTimeHeld)
            return;
        RecordCheck(Scene->ExchangeClock <= Scene->MaxExchangeSeconds + 0.5f, "Morvek holds time within the exchange limit",
                    Printf("after %.1fs, cause: %s", Scene->ExchangeClock, Scene->HoldReason.ToString().c_str()));
        RecordCheck(CueCount(FName("reality_time_hold")) >= 1, "the hold plays its sound");
        break;
    case 3:
    {
        // Waits until the wound is older than the slow-down by 0.15 seconds on the hold's clock,
        // so the dilation is read after the ramp. With a wound at 2.0 and a slow-down of 1.0 the
        // case goes on from 3.15.
        if (!Scene || !Scene->bWounded || Scene->HoldClock - Scene->WoundTime < Scene->SlowdownSeconds + 0.15f)
            return;
        const float Dilation = GlobalDilation(this);
        RecordCheck(Dilation <= Scene->HeldTimeDilation + 0.02f, "the world slows to a near stop", Printf("time dilation %.3f", Dilation));
        // The wound belongs to the scene and must neither kill the player nor bring up the death
        // screen that a real defeat would.
        RecordCheck(F.Pawn && !F.Pawn->IsDead() && F.Screen.IsNone(), "the player is alive and no death screen opens during the hold",
                    F.Screen.ToString());
        TakeShot("07_prologue_slowing");
        break;
    }
    case 4:
        if (!Scene || !Scene->bLeaving)
            return;
        RecordCheck(Scene->bHoldLineSaid, "she has spoken in the hold, and a dream shift carries the player out", Scene->LineId.ToString());
        RecordCheck(CueCount(FName("motif_three_note")) >= 1, "the three-note motif plays with her line");
        TakeShot("08_prologue_lines");
        // Noted now because the default case needs the name when the Prologue is no longer the
        // running scene.
        R.ExpectedScene = NextSceneAfter(FName("Prologue"));
        break;
    default:
    {
        const UMorvekAssemble* Assemble = UMorvekAssemble::Get(this);
        // Also waits for the assemble effect to come to rest, so the checks see the finished
        // scene. If there is no such object, it does not hold the step up.
        if (!IsSceneReady(R.ExpectedScene, 1.8) || (Assemble && Assemble->Phase != EMorvekAssemblePhase::Idle))
            return;
        const FString Expected = R.ExpectedScene.ToString();
        // Recorded as passed without a test, because the wait above is the test: this line is
        // reached once the expected scene is up, without any key press or CompleteScene call from
        // this step.
        RecordCheck(true, Printf("the Prologue hands over to '%s' by itself", Expected.c_str()));
        RecordCheck(std::fabs(GlobalDilation(this) - 1.f) <= 0.001f, "time runs normally again in the next scene");
        RecordCheck(Flow.IsDeathScreenEnabled(), "the death screen is back on after the Prologue");
        const UMorvekDreamShift* Shift = UMorvekDreamShift::Get(this);
        RecordCheck(Shift && Shift->ShiftCount >= 1, "the dream shift played on the way out (as the opening's glass locks)");
        RecordCheck(Flow.CarriedHealth >= 0.f, "the opening's wound goes with the player");
        // Must follow the check above, which needs the carried value. Clearing it keeps the
        // opening's wound out of the scenes walked next.
        Flow.CarriedHealth = -1.f;   // none; the setter would store a share of 0
        RecordCheck(StoresFurthest(Flow, R.ExpectedScene), Printf("the record stores '%s' as the furthest scene", Expected.c_str()),
                    Furthest(Flow));
        NextStep();
        return;
    }
    }
    NextSubStep();
}

// Sub-step 0 starts the walk and sub-step 1 is its loop: wait for the expected scene, check it,
// name the next one and complete the current one. The loop ends at the boss scene or after one
// whole pass through the order.
void AMorvekUITest::StepChain()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    UMorvekFlowSubsystem& Flow = *F.Flow;
    if (R.SubStep == 0)
    {
        if (!Dwelt(0.5))
            return;
        // The name of the next scene is taken before CompleteScene, while F.Scene is still the
        // scene being left.
        R.ExpectedScene = NextSceneAfter(F.Scene);
        R.ScenesWalked = 0;
        Flow.CompleteScene();
        NextSubStep();
        return;
    }
    if (!IsSceneReady(R.ExpectedScene, 1.8))
        return;
    const FString Name = R.ExpectedScene.ToString();
    RecordCheck(true, Printf("the flow reaches '%s' in order", Name.c_str()));
    RecordCheck(StoresFurthest(Flow, R.ExpectedScene), Printf("the record stores '%s' as the furthest scene", Name.c_str()), Furthest(Flow));
    // The one scene that is expected without HUD and pawn; the others on the way must show the HUD
    // and no menu.
    if (R.ExpectedScene == FName("Breakout"))
        RecordCheck(F.Screen.IsNone() && !F.Director->IsHudVisible() && !F.Pawn, "'Breakout' shows its pictures: no menu, no HUD, no pawn",
                    F.Screen.ToString());
    else
        RecordCheck(F.Screen.IsNone() && F.Director->IsHudVisible(), Printf("'%s' shows the HUD and no menu", Name.c_str()),
                    F.Screen.ToString());
    // Stops before completing the boss scene, because the following steps need to stay in it.
    if (R.ExpectedScene == FName("Boss"))
    {
        NextStep();
        return;
    }
    // An order without the boss would walk round it for ever: one pass is enough to know.
    if (FMorvekUITestRun::HasWalkedWholeOrder(++R.ScenesWalked, Flow.SceneOrder.size()))
    {
        // Ends the whole test with its results written. NextStep is not called, since the later
        // steps need the boss scene that was never found.
        RecordCheck(false, FMorvekUITestRun::TimeoutSentence(R.Step), "the scene order has no Boss");
        WriteResults();
        return;
    }
    R.ExpectedScene = NextSceneAfter(R.ExpectedScene);
    Flow.CompleteScene();
    // The sub-step number does not change in this loop, so its clock is restarted by hand;
    // otherwise it would go on counting from the scene before.
    R.SubStepClock = F.Now;
}
