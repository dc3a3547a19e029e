// The prologue under the game's own game mode at 60 frames a second: the speech, the answer panel
// and its keys, the held blow, the rescue and the hand-over to the Dream with the health carried.

#include "Cinematics/MorvekAssemble.h"
#include "Cinematics/MorvekFlowPrologueOverlay.h"
#include "Cinematics/MorvekFlowPrologueScene.h"

#include "Support/MorvekSceneRun.h"

#include "Boss/MorvekBoss.h"
#include "Dialogue/MorvekDialogueLine.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Player/GhostHealthComponent.h"

#include "Core/Strings.h"
#include "Framework/GameplayStatics.h"
#include "Framework/PlayerController.h"
#include "Input/InputRouter.h"
#include "Input/Keys.h"
#include "Slate/Geometry.h"
#include "Slate/SlateWindowElementList.h"

#include <cmath>

namespace
{
constexpr float Frame = 1.0f / 60.0f;

class PrologueScene : public FMorvekSceneRun
{
protected:
    // The prologue with speech lines that are not in the dialogue table, so each lasts 2.5 s.
    AMorvekFlowPrologueScene* OpenPrologue(bool bFakeLines)
    {
        Open("?Scene=Prologue");
        AMorvekFlowPrologueScene* Prologue = Scene<AMorvekFlowPrologueScene>();
        if (Prologue && bFakeLines)
        {
            Prologue->SpeechLineIds = {FName("Test.Fake1"), FName("Test.Fake2"), FName("Test.Fake3")};
            Prologue->AnswerLineIds = {FName("Test.FakeA"), FName("Test.FakeB"), FName("Test.FakeC")};
        }
        return Prologue;
    }

    // Frames until Done, at most Seconds of game time; the seconds it took, or -1.
    float SecondsUntil(const std::function<bool()>& Done, float Seconds)
    {
        const int32 Frames = StepUntil(Done, int32(Seconds * 60.0f));
        return Frames < 0 ? -1.0f : float(Frames) * Frame;
    }

    void Press(const FKey& Key)
    {
        APlayerController* Controller = World()->GetFirstPlayerController();
        ASSERT_NE(Controller, nullptr);
        // The launcher latches the key state at the start of each frame; so does this.
        FInputState& Keys = FInputRouter::Get().GetPlayerState();
        Controller->InputKey(Key, IE_Pressed);
        Keys.BeginFrame();
        Step();
        Controller->InputKey(Key, IE_Released);
        Keys.BeginFrame();
        Step();
    }

    [[nodiscard]] FName ActiveLine() const
    {
        const UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(World());
        const FMorvekDialogueLine* Line = Dialogue ? Dialogue->GetActiveLine(World()) : nullptr;
        return Line ? Line->Key : NAME_None;
    }

    static double Yaw(const AActor& Actor) { return std::abs(Actor.GetActorRotation().Yaw); }
};
}

TEST_F(PrologueScene, ThePlayerArrivesWoundedAndHeldAndTheBossWaitsWithHerBackTurned)
{
    AMorvekFlowPrologueScene* Prologue = OpenPrologue(false);
    ASSERT_NE(Prologue, nullptr);
    Step(2);
    AMorvekPlayerCharacter* Hero = Player();
    ASSERT_NE(Hero, nullptr);
    AMorvekBoss* Boss = Prologue->Boss;
    ASSERT_NE(Boss, nullptr);

    EXPECT_EQ(Prologue->GetPhaseName(), FName("Speech"));
    EXPECT_EQ(Hero->GetHolder(), Prologue);
    EXPECT_FALSE(Hero->bManualCutEnabled);
    EXPECT_NEAR(Hero->GetActorLocation().X, -2300.0, 1.0);
    EXPECT_NEAR(Boss->GetActorLocation().X, -1200.0, 1e-3);
    EXPECT_NEAR(Yaw(*Boss), 0.0, 1e-3);
    EXPECT_FALSE(Boss->bAutoAttack);
    ASSERT_NE(Hero->Health, nullptr);
    EXPECT_NEAR(Hero->Health->LastingLoss, 3.0f, 1e-4f);
    EXPECT_NEAR(Hero->Health->GhostHP, 2.0f, 1e-4f);
    EXPECT_FALSE(Flow->IsDeathScreenEnabled());
    EXPECT_FLOAT_EQ(Flow->CarriedHealth, -1.0f);
}

TEST_F(PrologueScene, TheTimelineRunsFromTheSpeechThroughSilenceToTheDreamWithThreePercent)
{
    AMorvekFlowPrologueScene* Prologue = OpenPrologue(true);
    ASSERT_NE(Prologue, nullptr);
    const AMorvekBoss* Boss = Prologue->Boss;
    ASSERT_NE(Boss, nullptr);

    // Three fake lines of 2.5 s: said at 1.1, 4.05 and 7.0 s, the boss turning at the third.
    const float FirstLine = SecondsUntil([&] { return Prologue->LineIndex == 0; }, 3.0f);
    EXPECT_NEAR(FirstLine, 1.1f, 2.0f * Frame);
    EXPECT_NEAR(Yaw(*Boss), 0.0, 1e-3);
    EXPECT_NEAR(SecondsUntil([&] { return Prologue->LineIndex == 1; }, 4.0f), 2.95f, 2.0f * Frame);
    EXPECT_NEAR(Yaw(*Boss), 0.0, 1e-3);
    EXPECT_NEAR(SecondsUntil([&] { return Prologue->LineIndex == 2; }, 4.0f), 2.95f, 2.0f * Frame);
    EXPECT_NEAR(Yaw(*Boss), 180.0, 1e-3);

    // The panel comes in over 0.35 s; not answering for 8 s answers with silence.
    EXPECT_NEAR(SecondsUntil([&] { return Prologue->Phase == EMorvekProloguePhase::Choice; }, 4.0f), 2.95f, 2.0f * Frame);
    EXPECT_FLOAT_EQ(Prologue->GetChoiceTimeLeft(), 1.0f);
    Step(24);
    EXPECT_FLOAT_EQ(Prologue->GetChoicePanelAlpha(), 1.0f);
    EXPECT_NEAR(SecondsUntil([&] { return Prologue->Phase == EMorvekProloguePhase::Answer; }, 9.0f) + 24.0f * Frame, 8.0f,
                2.0f * Frame);
    EXPECT_EQ(Prologue->ChosenAnswer, 2);
    EXPECT_EQ(Prologue->Highlighted, 2);

    // A fake answer line has no cry point: the cry waits for the hold and the fight line is not said.
    EXPECT_NEAR(SecondsUntil([&] { return Prologue->Phase == EMorvekProloguePhase::Exchange; }, 4.0f), 2.9f, 2.0f * Frame);
    EXPECT_TRUE(Prologue->bCryPending);
    EXPECT_NEAR(Prologue->GetChoicePanelAlpha(), 0.0f, 1e-6f);
    ASSERT_GE(SecondsUntil([&] { return Prologue->bTimeHeld; }, 6.0f), 0.0f);
    EXPECT_TRUE(Prologue->bDashStarted);
    EXPECT_EQ(Prologue->HoldReason, FName("dash"));
    EXPECT_TRUE(Prologue->bCrySaid);
    EXPECT_EQ(ActiveLine(), FName("Prologue.Stay"));

    AMorvekPlayerCharacter* Hero = Player();
    ASSERT_NE(Hero, nullptr);
    ASSERT_GE(SecondsUntil([&] { return Prologue->bWounded; }, 4.0f), 0.0f);
    EXPECT_NEAR(Hero->Health->SecureHP / Hero->Health->MaxHP, 0.03f, 1e-4f);
    EXPECT_TRUE(Hero->Health->bDamageLocked);
    EXPECT_LT(UGameplayStatics::GetGlobalTimeDilation(World()), 0.5f);
    // The assemble starts 0.55 s after the wound; its fog's closed moment hands over.
    ASSERT_GE(SecondsUntil([&] { return Prologue->bAssembleStarted; }, 2.0f), 0.0f);
    EXPECT_NEAR(Prologue->HoldClock - Prologue->WoundTime, 0.55f, 2.0f * Frame);
    UMorvekAssemble* Assemble = UMorvekAssemble::Get(World());
    ASSERT_NE(Assemble, nullptr);
    EXPECT_NE(Assemble->Phase, EMorvekAssemblePhase::Idle);
    EXPECT_FALSE(Prologue->HasCompletedScene());
    ASSERT_GE(SecondsUntil([&] { return Prologue->HasCompletedScene(); }, 4.0f), 0.0f);
    EXPECT_FALSE(Prologue->bFightLineSaid);
    EXPECT_NEAR(Flow->CarriedHealth, 0.03f, 1e-6f);

    // By weak pointer: the Dream's player may be made where the freed hero was.
    const TWeakObjectPtr<AMorvekPlayerCharacter> OldHero(Hero);
    ASSERT_GE(SecondsUntil([&] { return CurrentScene() == FName("Dream") && Player() && Player() != OldHero.Get(); }, 20.0f),
              0.0f);
    Step(2);
    ASSERT_NE(Player(), nullptr);
    ASSERT_NE(Player()->Health, nullptr);
    EXPECT_NEAR(Player()->Health->SecureHP / Player()->Health->MaxHP, 0.03f, 1e-3f);
    EXPECT_FLOAT_EQ(UGameplayStatics::GetGlobalTimeDilation(World()), 1.0f);
}

TEST_F(PrologueScene, ConfirmCutsASpeechLineAfterTheLockAndChoosesOnlyAfterTheLock)
{
    AMorvekFlowPrologueScene* Prologue = OpenPrologue(true);
    ASSERT_NE(Prologue, nullptr);
    ASSERT_GE(SecondsUntil([&] { return Prologue->LineIndex == 0; }, 3.0f), 0.0f);

    // Too early into the line: nothing.
    Press(EKeys::Enter);
    EXPECT_EQ(Prologue->LineEnd - Prologue->LineStart, 2.5f);
    Step(20);
    // 0.35 s in: the line is cut and the next one comes 0.12 s later.
    Press(EKeys::SpaceBar);
    const float Cut = Prologue->PhaseClock - Frame;
    EXPECT_NEAR(Prologue->LineEnd + Prologue->SpeechGapSeconds, Cut + 0.12f, 1e-4f);
    EXPECT_NEAR(SecondsUntil([&] { return Prologue->LineIndex == 1; }, 1.0f), 0.12f - Frame, 2.0f * Frame);

    Prologue->LineIndex = int32(Prologue->SpeechLineIds.size()) - 1;   // straight to the answers
    Prologue->LineEnd = Prologue->PhaseClock - Prologue->SpeechGapSeconds;
    ASSERT_GE(SecondsUntil([&] { return Prologue->Phase == EMorvekProloguePhase::Choice; }, 1.0f), 0.0f);

    // Up from the first answer wraps to the last, down goes on; confirm waits for the lock.
    Press(EKeys::W);
    EXPECT_EQ(Prologue->Highlighted, 2);
    Press(EKeys::Down);
    EXPECT_EQ(Prologue->Highlighted, 0);
    Press(EKeys::S);
    EXPECT_EQ(Prologue->Highlighted, 1);
    Press(EKeys::Enter);
    EXPECT_EQ(Prologue->Phase, EMorvekProloguePhase::Choice);
    Step(20);
    Press(EKeys::J);
    EXPECT_EQ(Prologue->Phase, EMorvekProloguePhase::Answer);
    EXPECT_EQ(Prologue->ChosenAnswer, 1);
    Press(EKeys::Up);   // the answer stands
    EXPECT_EQ(Prologue->Highlighted, 1);

    // The answer panel fades out between 0.5 s and 0.85 s into the answer.
    EXPECT_FLOAT_EQ(Prologue->GetChoicePanelAlpha(), 1.0f);
    Step(60);
    EXPECT_NEAR(Prologue->GetChoicePanelAlpha(), 0.0f, 1e-6f);
}

TEST_F(PrologueScene, AnAnswerWithACryPointCarriesTheCryAndTheFightLineFollowsTheWound)
{
    AMorvekFlowPrologueScene* Prologue = OpenPrologue(false);
    ASSERT_NE(Prologue, nullptr);
    Step(2);
    Prologue->Phase = EMorvekProloguePhase::Choice;
    Prologue->PhaseClock = 0.0f;
    Prologue->ChooseAnswer(0);
    ASSERT_EQ(Prologue->Phase, EMorvekProloguePhase::Answer);
    EXPECT_EQ(ActiveLine(), FName("Prologue.AnswerEnd"));
    ASSERT_GT(Prologue->LineCue, 0.0f);
    EXPECT_EQ(Prologue->SkipLine(), EMorvekProloguePhase::Answer);   // a line with a cry point runs its length
    Step(30);
    Prologue->SkipLine();
    EXPECT_FLOAT_EQ(Prologue->LineEnd - Prologue->LineStart, 3.0f);

    // The exchange begins DashAfterCrySeconds after the cry point, with the cry said.
    const float Begun = SecondsUntil([&] { return Prologue->Phase == EMorvekProloguePhase::Exchange; }, 4.0f) + 31.0f * Frame;
    EXPECT_NEAR(Begun, Prologue->LineCue + Prologue->DashAfterCrySeconds, 2.0f * Frame);
    EXPECT_TRUE(Prologue->bCrySaid);
    EXPECT_FALSE(Prologue->bCryPending);

    ASSERT_GE(SecondsUntil([&] { return Prologue->bWounded; }, 8.0f), 0.0f);
    ASSERT_GE(SecondsUntil([&] { return Prologue->bHoldLineSaid; }, 2.0f), 0.0f);
    EXPECT_TRUE(Prologue->bFightLineSaid);
    EXPECT_EQ(ActiveLine(), FName("Boss.Opening"));
    EXPECT_NEAR(Prologue->HoldClock - Prologue->WoundTime, Prologue->HoldLineSeconds, 2.0f * Frame);
}

TEST_F(PrologueScene, AFatalBlowIsARescueThatHoldsTime)
{
    AMorvekFlowPrologueScene* Prologue = OpenPrologue(false);
    ASSERT_NE(Prologue, nullptr);
    Step(2);
    Prologue->SkipToExchange();
    EXPECT_EQ(Prologue->Phase, EMorvekProloguePhase::Exchange);
    EXPECT_NEAR(Yaw(*Prologue->Boss), 180.0, 1e-3);
    AMorvekPlayerCharacter* Hero = Player();
    ASSERT_NE(Hero, nullptr);
    Hero->Health->ApplyDamage(1000.0f, 0.0f, true);
    Step(2);
    EXPECT_TRUE(Prologue->bRescued);
    EXPECT_TRUE(Prologue->bTimeHeld);
    EXPECT_TRUE(Prologue->bWounded);
    EXPECT_EQ(Prologue->HoldReason, FName("rescue"));
    EXPECT_FALSE(Hero->IsDead());
    EXPECT_NEAR(Hero->Health->SecureHP, 1.0f, 1e-4f);
    EXPECT_NEAR(Hero->Health->GhostHP, Hero->Health->MaxHP - 1.0f, 1e-4f);
    EXPECT_TRUE(Hero->Health->bDamageLocked);

    ASSERT_GE(SecondsUntil([&] { return Prologue->HasCompletedScene(); }, 2.0f), 0.0f);
    EXPECT_NEAR(Hero->Health->SecureHP / Hero->Health->MaxHP, 0.03f, 1e-4f);
}

TEST_F(PrologueScene, TheOverlayPaintsOnlyThePanelAndTheHeldShade)
{
    AMorvekFlowPrologueScene* Prologue = OpenPrologue(true);
    ASSERT_NE(Prologue, nullptr);
    Step(2);
    const SMorvekFlowPrologueOverlay Overlay(Prologue);
    const FGeometry Geometry(FVector2f(1920.0f, 1080.0f), FSlateRenderTransform(1.0f, FVector2f(0.0f, 0.0f)));
    auto Paint = [&] {
        FSlateWindowElementList List;
        Overlay.OnPaint(FPaintArgs(), Geometry, FSlateRect(), List, 0, FWidgetStyle(), true);
        return List.Num();
    };
    EXPECT_EQ(Paint(), 0);   // speech: nothing

    Prologue->Phase = EMorvekProloguePhase::Choice;
    Prologue->PhaseClock = 0.5f;
    const int32 Choosing = Paint();
    EXPECT_GT(Choosing, 0);
    Prologue->ChosenAnswer = 1;
    Prologue->Phase = EMorvekProloguePhase::Answer;
    Prologue->PhaseClock = 0.1f;
    const int32 Chosen = Paint();
    EXPECT_GT(Chosen, 0);
    EXPECT_LT(Chosen, Choosing);   // one answer left, no bar or hint
    Prologue->PhaseClock = 0.9f;
    EXPECT_EQ(Paint(), 0);

    Prologue->Phase = EMorvekProloguePhase::Exchange;
    Prologue->bTimeHeld = true;
    Prologue->HoldClock = 0.0f;
    EXPECT_FLOAT_EQ(SMorvekFlowPrologueOverlay::ShadeOf(*Prologue), 0.0f);
    Prologue->HoldClock = 0.9f;
    EXPECT_FLOAT_EQ(SMorvekFlowPrologueOverlay::ShadeOf(*Prologue), 0.5f);   // half of 1.8 s
    EXPECT_GT(Paint(), 0);
    Prologue->HoldClock = 1.8f;
    EXPECT_FLOAT_EQ(SMorvekFlowPrologueOverlay::ShadeOf(*Prologue), 1.0f);
}

TEST_F(PrologueScene, HerRushReachesTheHeroAndHisWoundIsItsFirstBlow)
{
    AMorvekFlowPrologueScene* Prologue = OpenPrologue(true);
    ASSERT_NE(Prologue, nullptr);
    AMorvekBoss* Boss = Prologue->Boss;
    ASSERT_NE(Boss, nullptr);
    // The whole scene on its own: her speech, the silence that answers when he does not choose,
    // her cry and the rush.
    ASSERT_GE(SecondsUntil([&] { return Prologue->bWounded; }, 40.0f), 0.0f);
    EXPECT_TRUE(Str::EqualsIgnoreCase(Boss->CurrentAttack.AttackID, Prologue->DashAttackID)) << Boss->CurrentAttack.AttackID;
    EXPECT_TRUE(Boss->CurrentAttack.DirectorOnly) << "a boss left to choose must never pick the prologue's rush";
    EXPECT_EQ(Boss->GetHitResult(0), EBossHitResult::Hit) << "the first swing of the rush";
    EXPECT_LT(Prologue->WoundTime, Prologue->WoundBySeconds - 0.1f) << "wounded by the blow, not by the fallback";
    const AMorvekPlayerCharacter* Hero = Player();
    ASSERT_NE(Hero, nullptr);
    EXPECT_LT(std::abs(Boss->GetActorLocation().X - Hero->GetActorLocation().X), 300.0) << "she stands at him";
}
