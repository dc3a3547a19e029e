// The opening self-test's steps: 0 and 100..108 in the prologue (her speech and the question),
// 1..3 the dash, the held blow and the fog, 4..13 the Dream, the Void, the fight and the retry.

#include "SelfTests/MorvekOpeningTest.h"

#include "Boss/MorvekBoss.h"
#include "Cinematics/MorvekAssemble.h"
#include "Cinematics/MorvekFlowPrologueScene.h"
#include "Dialogue/MorvekDialogueLine.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "UI/MorvekUIDirector.h"

#include "Core/Strings.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/GameplayStatics.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Render/Renderer.h"

namespace
{
// The sign tells which way an actor faces along the arena: above 0 towards +X, below 0 towards -X.
// An actor that is null or has no root reads as 1, so callers test for the boss first.
float ForwardX(const AActor* Actor)
{
    return Actor && Actor->GetRootComponent() ? float(Actor->GetActorForwardVector().X) : 1.0f;
}

// Looks at the line found at the start of the pass, so it does not see a line begun later in the
// same pass.
bool IsLine(const UMorvekOpeningTest::FView& V, const char* Key)
{
    return V.Line && V.Line->Key == FName(Key);
}

AMorvekUIDirector* FirstDirector(UWorld* World)
{
    for (AMorvekUIDirector* Director : TActorRange<AMorvekUIDirector>(World))
        return Director;
    return nullptr;
}

// Letters as the typing counts them: UTF-8 code points.
int32 CountLetters(const FString& Text)
{
    int32 Count = 0;
    // Bytes of the form 10xxxxxx continue a letter and are left out: an e with an acute accent
    // takes two bytes in UTF-8 but counts as one.
    for (unsigned char C : Text)
        Count += (C & 0xC0) != 0x80 ? 1 : 0;
    return Count;
}

float Dilation(UWorld* World)
{
    return UGameplayStatics::GetGlobalTimeDilation(World);
}

FString Share(float Value)
{
    return Printf("%.3f", Value);
}
}

// Sends the pass to the function that owns the step. The script starts at 0, goes through 100 to
// 108 if the prologue has a speech, and then runs from 1 to 13. A true result means the pass is
// used up; RunRunStep gets the steps outside 0 and 100 to 108.
void UMorvekOpeningTest::RunStep(const FView& V)
{
    if (Step == 0 || (Step >= 100 && Step <= 108))
    {
        if (Step == 0 ? RunPrologueStep(V) : RunSpeechStep(V))
            return;
    }
    RunRunStep(V);
}

bool UMorvekOpeningTest::RunPrologueStep(const FView& V)
{
    // Waits, without reporting, until the actors exist and the world has run for 0.45 s. If that
    // never comes, the step limit in TickTest reports the stall.
    if (!V.Scene || !V.Player || !V.Boss || !V.World->HasBegunPlay() || V.World->GetTimeSeconds() < 0.45)
        return true;
    const float PlayerX = float(V.Player->GetActorLocation().X);
    const float BossX = float(V.Boss->GetActorLocation().X);
    // Two conditions: within 80 cm of the scene's own start spot, and left of X -1800, so moving
    // the start spot to the right also fails the check.
    ReportCheck(std::abs(PlayerX - V.Scene->PlayerStartX) < 80.0f && PlayerX < -1800.0f, "the player starts on the left side of the arena",
                Printf("X %.0f", PlayerX));
    ReportCheck(BossX > PlayerX + 300.0f, "she stands to the player's right", Printf("X %.0f", BossX));
    ReportCheck(V.Player->GetRealityMode() == ERealityMode::Side2D, "the opening is in the 2D side view");
    // A negative CarriedHealth stands for nothing carried; later steps rely on the same rule.
    ReportCheck(V.Flow->CarriedHealth < 0.0f, "nothing is carried before the dash");
    TakeShot("prologue_start");
    // NextStep comes first because it resets the step clock and remembers the world; with a speech
    // only the step number is then replaced.
    NextStep();
    if (V.Scene->bSpeech)
        Step = 100;
    return true;
}

bool UMorvekOpeningTest::RunSpeechStep(const FView& V)
{
    AMorvekFlowPrologueScene* S = V.Scene;
    if (!S)
        return true;
    switch (Step)
    {
    case 100:
        // LineIndex counts from 0, and each speech step waits for its own index, so a skip in one
        // step has to bring up the next line before the next step can report.
        if (!V.Boss || S->LineIndex != 0 || StepSeconds < 0.6f)
            return true;
        ReportCheck(S->GetPhaseName() == FName("Speech") && IsLine(V, "Prologue.Speech1"),
                    "she speaks before she strikes: the first line of her speech is up", V.LineName);
        // She stands at the higher X, so facing +X means facing away from the player. Above 0.5
        // means within 60 degrees of that direction.
        ReportCheck(S->bSpeechTurn && ForwardX(V.Boss) > 0.5f, "her back is to the player", Printf("forward X %.2f", ForwardX(V.Boss)));
        ReportCheck(!S->bDashStarted && Near(Dilation(V.World), 1.0f, 0.001f), "she has not come yet, and time runs as usual");
        TakeShot("prologue_speech_back_turned");
        S->SkipLine();
        NextStep();
        return true;
    case 101:
    {
        // The line itself must be 0.8 s old as well, since the typing check below needs letters
        // that are already out.
        if (S->LineIndex != 1 || StepSeconds < 0.6f || !V.Line || V.World->GetRealTimeSeconds() - V.Line->StartSeconds < 0.8)
            return true;
        ReportCheck(IsLine(V, "Prologue.Speech2") && S->bSpeechTurn, "skipping a line brings the next; her back is still turned",
                    V.LineName);
        const int32 Letters = CountLetters(V.Line->Text);
        // The Y of the last mark is compared with the letter count, so a line of 20 letters must
        // end on a mark of 20. A line without marks gives -1 and fails.
        const double LastMark = V.Line->Reveal.empty() ? -1.0 : V.Line->Reveal.back().Y;
        const AMorvekUIDirector* Director = FirstDirector(V.World);
        const int32 Typed = Director ? Director->GetDialogueTypedLetters() : -1;
        const bool bMarks = !V.Line->Reveal.empty() && std::abs(LastMark - double(Letters)) <= 1e-8;
        // Typing must be under way but not finished: at least 3 letters, fewer than all. Without a
        // director Typed is -1, which fails too.
        ReportCheck(bMarks && !V.Line->Text.empty() && Typed >= 3 && Typed < Letters,
                    "her words come with her voice: the line's marks reach its last letter, and its first words are out",
                    Printf("%d marks, the last at %.0f of %d letters; %d shown %.1f s in", int32(V.Line->Reveal.size()), LastMark, Letters,
                           Typed, V.World->GetRealTimeSeconds() - V.Line->StartSeconds));
        S->SkipLine();
        NextStep();
        return true;
    }
    case 102:
        if (!V.Boss || S->LineIndex != 2 || StepSeconds < 0.6f)
            return true;
        // The same measure as in step 100 with the sign reversed: below -0.5 she faces -X, towards
        // the player.
        ReportCheck(V.Line && Str::EqualsIgnoreCase(V.Line->Text, "Not you.") && !S->bSpeechTurn && ForwardX(V.Boss) < -0.5f,
                    "she turns to the player as she says \"Not you.\"", Printf("%s, forward X %.2f", V.LineName.c_str(), ForwardX(V.Boss)));
        TakeShot("prologue_speech_turned");
        S->SkipLine();
        NextStep();
        return true;
    case 103:
    {
        if (S->LineIndex != 3 || StepSeconds < 0.6f)
            return true;
        // Stays -1, and so fails the range check, if there is no renderer, controller or capsule,
        // if the viewport has no height, or if the projection fails.
        float Ratio = -1.0f;
        FIntPoint Size(0, 0);
        if (const FRenderer* Renderer = FEngineDevices::GetRenderer())
            Size = Renderer->GetViewportSize();
        const APlayerController* Controller = V.Player ? Cast<APlayerController>(V.Player->GetController()) : nullptr;
        FVector2D Screen;
        if (Controller && V.Player->GetCapsuleComponent() && Size.Y > 0)
        {
            // The actor's location is the capsule's centre, so half its height is taken off to
            // reach the feet. Screen Y grows downwards: feet at 918 of 1080 pixels give 0.85,
            // inside the range.
            const FVector Feet = V.Player->GetActorLocation() - FVector(0.0, 0.0, V.Player->GetScaledCapsuleHalfHeight());
            if (Controller->ProjectWorldLocationToScreen(Feet, Size, Screen))
                Ratio = float(Screen.Y / double(Size.Y));
        }
        ReportCheck(Ratio > 0.78f && Ratio < 0.92f,
                    "the deck sits where it does at 1080p: the player's feet most of the way down the screen, clear of its bottom edge",
                    Printf("feet at %.2f of the height, %dx%d", Ratio, Size.X, Size.Y));
        S->SkipLine();
        NextStep();
        return true;
    }
    case 104:
        if (S->LineIndex != 4 || StepSeconds < 0.6f)
            return true;
        // The answers must not be open while the question is still up; the skip below ends the
        // line, and step 105 waits for the Choice phase.
        ReportCheck(IsLine(V, "Prologue.Speech5") && S->Phase != EMorvekProloguePhase::Choice,
                    "her last line is her question; the answers wait for it", V.LineName);
        S->SkipLine();
        NextStep();
        return true;
    case 105:
        if (S->Phase != EMorvekProloguePhase::Choice || StepSeconds < 0.6f)
            return true;
        ReportCheck(S->AnswerTexts.size() == 3 && S->Highlighted == 0 && S->ChosenAnswer == -1 && S->GetChoiceTimeLeft() > 0.5f,
                    "after her question the player has three answers and time to give one",
                    Printf("%d answers, %.2f of the time left", int32(S->AnswerTexts.size()), S->GetChoiceTimeLeft()));
        ReportCheck(!S->bDashStarted, "she waits for the answer");
        // The highlight is read in the same pass, so MoveChoice has to act at once. It also leaves
        // answer 1 highlighted, which step 107 relies on.
        S->MoveChoice(1);
        ReportCheck(S->Highlighted == 1, "the cursor moves down the answers", Printf("%d", S->Highlighted));
        NextStep();
        return true;
    case 106:
        if (StepSeconds < 0.4f)
            return true;
        ReportCheck(S->Phase == EMorvekProloguePhase::Choice && S->GetChoicePanelAlpha() > 0.95f, "the answers are on the screen",
                    Printf("alpha %.2f", S->GetChoicePanelAlpha()));
        TakeShot("prologue_answers");
        NextStep();
        return true;
    case 107:
    {
        if (StepSeconds < 0.4f)
            return true;
        // No index is named, so the highlighted answer is expected to be taken: ChosenAnswer must
        // become 1, the place the cursor was moved to in step 105.
        S->ChooseAnswer(-1);
        const UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(V.World);
        // The line is looked up again because V.Line was read before the answer was given and
        // would still show the earlier state.
        const FMorvekDialogueLine* Line = Dialogue ? Dialogue->GetActiveLine(V.World) : nullptr;
        ReportCheck(S->GetPhaseName() == FName("Answer") && S->ChosenAnswer == 1 && Line && Line->Key == FName("Prologue.AnswerGo"),
                    "she answers what was said (\"Let me go.\")", Line ? Line->Key.ToString() : FString("no line"));
        NextStep();
        return true;
    }
    case 108:
        if (StepSeconds < 0.6f)
            return true;
        S->SkipLine();
        // Set by hand because NextStep would lead to 109, which no step handles. The world
        // remembered by the last NextStep stays in place.
        Step = 1;
        StepSeconds = 0.0f;
        return true;
    default:
        return false;
    }
}

bool UMorvekOpeningTest::RunRunStep(const FView& V)
{
    AMorvekFlowPrologueScene* S = V.Scene;
    AMorvekPlayerCharacter* P = V.Player;
    // Read before the step acts. Step 9, which deals damage and then judges health, has to measure
    // again.
    const float Health = HealthShare(P);
    switch (Step)
    {
    case 1:
    {
        // The wound is the moment to judge: the dash, the cry, the slow motion and the health loss
        // are all checked in the first pass that sees it.
        if (!S || !P || !S->bWounded)
            return true;
        ReportCheck(S->bDashStarted, "she dashes at the player");
        const FString PhaseName = S->GetPhaseName().ToString();
        ReportCheck(S->GetPhaseName() == FName("Exchange") && !S->bSpeechTurn, "the speech is over and she faces the player when she comes",
                    PhaseName);
        ReportCheck(IsLine(V, "Prologue.Stay"), "her cry \"Stay.\" is yelled in the slowed blow", V.LineName);
        // Uses the dilation the scene saved, not the current one, and allows 0.05 above the impact
        // value.
        ReportCheck(S->bTimeHeld && S->SavedTimeDilation <= S->ImpactTimeDilation + 0.05f,
                    "time slows before her blow lands: it lands in slow motion", Printf("dilation %.3f at the blow", S->SavedTimeDilation));
        ReportCheck(Near(Health, S->HealthAfterDash), "the dash leaves the player at 3 % of their health", Share(Health));
        ReportCheck(!P->IsDead(), "the player is alive after the dash");
        if (V.Boss)
        {
            const float Apart = float(std::abs(V.Boss->GetActorLocation().X - P->GetActorLocation().X));
            ReportCheck(Apart < 450.0f, "she has closed in on the player", Printf("%.0f cm apart", Apart));
        }
        else
            ReportCheck(false, "she has closed in on the player");
        TakeShot("prologue_dash_hit");
        NextStep();
        return true;
    }
    case 2:
        // HoldClock minus WoundTime is the time since the blow. The step lets the whole slowdown
        // pass and 0.15 s more, so that it reads the settled dilation and not one still falling.
        if (!S || !P || !S->bWounded || S->HoldClock - S->WoundTime < S->SlowdownSeconds + 0.15f)
            return true;
        ReportCheck(S->HoldReason == FName("dash"), "time slowed as her dash came in", S->HoldReason.ToString());
        // Has to be above zero as well as low: a complete stop would fail.
        ReportCheck(Dilation(V.World) > 0.0f && Dilation(V.World) <= S->HeldTimeDilation + 0.02f, "time is slowed right down, not stopped",
                    Printf("dilation %.3f", Dilation(V.World)));
        if (V.Boss)
            ReportCheck(V.Boss->State != EBossState::Idle && V.Boss->AttackClock < 1.4f,
                        "after the blow time crawls: her next swing has not landed", Printf("dash clock %.2f s", V.Boss->AttackClock));
        else
            ReportCheck(false, "after the blow time crawls: her next swing has not landed");
        ReportCheck(Near(Health, S->HealthAfterDash) && !P->IsDead(), "the slowed swing does not hurt the player");
        TakeShot("prologue_slowed_axe");
        NextStep();
        return true;
    case 3:
        // Waits for at least 60 % of the fog's way in, so the fog is well advanced in the shot.
        // The NextStep below remembers the prologue's world, which lets step 4 know the Dream by
        // its new one.
        if (V.Assemble->Phase != EMorvekAssemblePhase::FogIn || V.Assemble->GetPhaseProgress() < 0.6f)
            return true;
        ReportCheck(S && S->bAssembleStarted, "the black fog rolls in");
        TakeShot("prologue_fog");
        NextStep();
        return true;
    case 4:
        // Asks for only 0.05 s in the new map, because the next check needs the cover still in
        // place; the later travel steps wait a full second.
        if (!IsSceneReady(FName("Dream"), 0.05f))
            return true;
        ReportCheck(true, "the flow moves on to the Dream under the fog");
        ReportCheck(V.Assemble->Phase != EMorvekAssemblePhase::Idle, "the cover holds over the change of scene",
                    Printf("phase %d", int32(V.Assemble->Phase)));
        // Compares with a fixed 0.03 and not with the scene's HealthAfterDash, so a change to that
        // value has to be made here too.
        ReportCheck(V.Flow->CarriedHealth >= 0.0f && Near(V.Flow->CarriedHealth, 0.03f), "the flow carries 3 % into the Dream",
                    Share(V.Flow->CarriedHealth));
        ReportCheck(Near(Health, 0.03f), "the player starts the Dream at 3 %", Share(Health));
        ReportCheck(Near(Dilation(V.World), 1.0f, 0.001f), "time runs normally in the Dream");
        NextStep();
        return true;
    case 5:
    {
        const FRenderer* Renderer = FEngineDevices::GetRenderer();
        const bool bShotPending = Renderer && Renderer->IsScreenshotPending();
        static const FString Sentence = "the shards show the Dream's own view";
        // The shot waits until neither the glass effect nor the renderer has a picture pending, so
        // the two captures do not overlap.
        if (V.Assemble->Phase == EMorvekAssemblePhase::Shards && V.Assemble->GetPhaseProgress() >= 0.45f &&
            !V.Assemble->bScreenshotPending && !bShotPending)
        {
            ReportCheck(V.Assemble->bHasPicture && V.Assemble->CaptureCount >= 1, Sentence, Printf("%d takes", V.Assemble->CaptureCount));
            TakeShot("dream_glass");
            NextStep();
        }
        else if (StepSeconds > 6.0f)
        {
            ReportCheck(false, Sentence, Printf("phase %d", int32(V.Assemble->Phase)));
            NextStep();
        }
        return true;
    }
    case 6:
        if (V.Assemble->Phase != EMorvekAssemblePhase::Idle || StepSeconds < 0.6f)
            return true;
        ReportCheck(Near(Health, 0.03f), "the Dream plays on at 3 %", Share(Health));
        TakeShot("dream_start");
        NextStep();
        return true;
    case 7:
        if (StepSeconds < 0.6f)
            return true;
        // Asks for the travel and calls NextStep in the same pass, so the Dream is the world
        // remembered and step 8 cannot mistake it for the Void.
        V.Flow->StartScene(FName("Void"));
        NextStep();
        return true;
    case 8:
        if (!IsSceneReady(FName("Void"), 1.0f))
            return true;
        ReportCheck(Near(Health, 0.03f), "a change of scene keeps the 3 % (Void)", Share(Health));
        TakeShot("void_wounded");
        V.Flow->StartScene(FName("Dream"));
        NextStep();
        return true;
    case 9:
    {
        if (!IsSceneReady(FName("Dream"), 1.0f))
            return true;
        ReportCheck(Near(Health, 0.03f), "and again into the Dream", Share(Health));
        UGhostHealthComponent* H = P ? P->Health.Get() : nullptr;
        const int32 Before = H ? H->MercyCount : 0;
        if (H)
        {
            // Cleared before the blow so that a lock in force at that moment does not decide the
            // result.
            H->bDamageLocked = false;
            H->ApplyDamage(999.0f, 0.0f, true);
        }
        const float After = HealthShare(P);
        // Mercy shows in three ways together: alive, full health within 0.001, and the count up by
        // exactly one.
        ReportCheck(H && !P->IsDead() && Near(After, 1.0f, 0.001f) && H->MercyCount == Before + 1,
                    "in the Dream nobody dies: a killing blow makes the player whole again", Share(After));
        // Full health now and a carried 0.03 exist side by side: mercy heals the player in this
        // scene but must not clear what the flow hands to the next. Step 10 depends on it.
        ReportCheck(V.Flow->CarriedHealth >= 0.0f && Near(V.Flow->CarriedHealth, 0.03f), "but the opening's wound waits for the next scene",
                    Share(V.Flow->CarriedHealth));
        TakeShot("dream_mercy");
        NextStep();
        return true;
    }
    case 10:
    {
        // A delta is at most 0.1 s, as wide as this window, so the step clock cannot jump over it:
        // from 0.39 the furthest it gets is 0.49. At short deltas several passes fall inside, and
        // each asks for the scene.
        if (StepSeconds >= 0.4f && StepSeconds < 0.5f)
        {
            V.Flow->StartScene(FName("Boss"));
            return true;
        }
        // After the window the step waits here. The Dream is still the remembered world, so only
        // the new fight map can pass.
        if (!IsSceneReady(FName("Boss"), 1.0f))
            return true;
        ReportCheck(Near(Health, 0.03f), "out of the Dream, in the fight, the player is at 3 % again", Share(Health));
        if (UGhostHealthComponent* H = P ? P->Health.Get() : nullptr)
        {
            H->bDamageLocked = false;
            H->ApplyDamage(999.0f, 0.0f, true);
        }
        // The same blow as in step 9 must kill here, and the death must also drop the carried
        // wound, leaving CarriedHealth negative.
        ReportCheck(P && P->IsDead() && V.Flow->CarriedHealth < 0.0f, "in the fight a killing blow kills");
        NextStep();
        return true;
    }
    case 11:
        if (StepSeconds < 0.8f)
            return true;
        // The fight was opened by the flow's travel (step 10), so the death is the UI director's.
        if (AMorvekUIDirector* Director = FirstDirector(V.World))
            Director->RetryAfterDeath();
        NextStep();
        return true;
    case 12:
        // No scene name or change of world is asked for; the living player is what rules out the
        // fight just lost. The remaining conditions wait until the travel is over and the map has
        // run for a second.
        if (!P || P->IsDead() || StepSeconds < 1.5f || V.Flow->IsTransitioning() || !V.World->HasBegunPlay() ||
            V.World->GetRealTimeSeconds() < 1.0)
            return true;
        ReportCheck(Near(Health, 1.0f, 0.001f), "after the death the player is whole again", Share(Health));
        ReportCheck(V.Flow->CarriedHealth < 0.0f, "nothing is carried after the death");
        TakeShot("dream_after_death");
        NextStep();
        return true;
    case 13:
        // The half second leaves time for the shot requested in step 12 before WriteResults asks
        // for the exit.
        if (StepSeconds >= 0.5f)
            WriteResults();
        return true;
    default:
        return true;
    }
}
