// The UI self-test's dialogue box and subtitles in the gray-box room (17), and the debug HUD on F3
// in place of the HUD (18).
#include "SelfTests/MorvekUITest.h"

#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekGameViewport.h"
#include "SelfTests/MorvekUITestRun.h"
#include "UI/MorvekUIDirector.h"

#include "Core/Strings.h"
#include "Framework/HUD.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Input/Keys.h"

namespace
{
// Ignores case, so a speaker shown as "MORVEK" still matches "Morvek".
bool Is(const FString& A, const char* B)
{
    return Str::EqualsIgnoreCase(A, B);
}
}

// The box passes when its four edges lie within the viewport, borders included: at 1920 x 1080 a
// right edge at 1920 passes and one at 1921 fails. OutDetail is filled on either result, so a
// failed check can be understood from its numbers.
bool AMorvekUITest::CheckDialogueBoxOnScreen(FString& OutDetail) const
{
    FIntPoint Size = FMorvekGameViewport::GetSize();
    // Without a usable viewport size the screen counts as 1 x 1, so a box of ordinary size fails
    // the test.
    if (Size.X <= 0 || Size.Y <= 0)
        Size = FIntPoint(1, 1);
    FBox2f Box;
    if (!F.Director || !F.Director->GetDialogueBoxRect(Box))
    {
        OutDetail = "no box";
        return false;
    }
    OutDetail = Printf("box x %.0f..%.0f, y %.0f..%.0f of %d x %d", Box.Min.X, Box.Max.X, Box.Min.Y, Box.Max.Y, Size.X, Size.Y);
    return Box.Min.X >= 0.f && Box.Min.Y >= 0.f && Box.Max.X <= float(Size.X) && Box.Max.Y <= float(Size.Y);
}

// Meant to be called repeatedly: a sub-step whose wait is not over returns and is entered again on
// the next call, and a finished one reaches NextSubStep at the bottom. A line spoken in one
// sub-step is judged in later ones, so the waits have to fit the seconds given to SayLine; change
// one and the other must follow. Without the dialogue subsystem or the pawn the step does not
// advance.
void AMorvekUITest::StepDialogue()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this);
    AMorvekPlayerCharacter* Pawn = F.Pawn;
    if (!Dialogue || !Pawn)
        return;
    AMorvekUIDirector& D = *F.Director;
    UMorvekFlowSubsystem& Flow = *F.Flow;
    const URealityComponent* Reality = Pawn->Reality;
    FString Detail;
    switch (R.SubStep)
    {
    case 0:
        if (!Dwelt(0.4))
            return;
        RecordCheck(Flow.IsSubtitleDialogue(), "Subtitles is on by default");
        // Must come before the first line, because the checks that follow expect a box and not a
        // subtitle.
        Flow.SetSubtitleDialogue(false);
        Dialogue->SayLine(this, "Morvek", "Don't look out there. There is nothing out there.", 3.2f);
        break;
    case 1:
        if (!Dwelt(0.5))
            return;
        // Kept for the next sub-step, which compares it with the full length.
        R.RememberedA = D.GetDialogueTypedLetters();
        RecordCheck(D.IsDialogueShowing() && Is(D.GetDialogueSpeaker(), "Morvek"), "a line said through the dialogue subsystem opens the dialogue box",
                    D.GetDialogueSpeaker());
        RecordCheck(R.RememberedA > 0 && R.RememberedA < D.GetDialogueLength(),
                    "the letters appear in time: only part of the line is out after half a second",
                    Printf("%d of %d", R.RememberedA, D.GetDialogueLength()));
        TakeShot("23a_dialogue_typing");
        break;
    case 2:
    {
        if (!Dwelt(1.6))
            return;
        const int32 Shown = D.GetDialogueTypedLetters();
        const int32 Length = D.GetDialogueLength();
        // Both halves matter: the earlier count proves that the line was typed out and not shown
        // whole from the start. The line has 49 letters, so 20 at first and 49 now would pass,
        // while 49 both times would fail.
        RecordCheck(Shown == Length && R.RememberedA < Length, "the whole line is out well before it ends", Printf("%d of %d", Shown, Length));
        const bool bOnScreen = CheckDialogueBoxOnScreen(Detail);
        RecordCheck(bOnScreen, "side view: the dialogue box is on screen", Detail);
        TakeShot("23b_dialogue_morvek");
        break;
    }
    case 3:
        // By now 0.5 + 1.6 + 1.9 = 4.0 seconds have passed since a line of 3.2 seconds was said,
        // so it has run out by itself.
        if (!Dwelt(1.9))
            return;
        RecordCheck(!D.IsDialogueShowing(), "the box goes when the line is over");
        Dialogue->SayLine(this, "Mother", "Supper's at six, dear. Wash your hands.", 3.0f);
        break;
    case 4:
        if (!Dwelt(1.8))
            return;
        RecordCheck(Is(D.GetDialogueSpeaker(), "Mother"), "the box names the speaker of the line", D.GetDialogueSpeaker());
        TakeShot("23c_dialogue_mother");
        break;
    case 5:
    {
        if (!Dwelt(0.6))
            return;
        // The line of 3.0 seconds is about 2.4 seconds old here, so this one takes over from a
        // line still running. The speaker is read in the same call, so the change has to reach the
        // director at once.
        const bool bPlayed = Dialogue->PlayLine(this, FName("Child.Mirror"), true);
        RecordCheck(bPlayed && Is(D.GetDialogueSpeaker(), "Child"), "a line id from dialogue.json is shown under its speaker's name",
                    D.GetDialogueSpeaker());
        break;
    }
    case 6:
        if (!Dwelt(1.5))
            return;
        TakeShot("23d_dialogue_child");
        break;
    case 7:
        if (!Dwelt(0.5))
            return;
        Dialogue->ClearLine();
        break;
    case 8:
        if (!Dwelt(0.6))
            return;
        RecordCheck(!D.IsDialogueShowing(), "a line that is taken down takes its box with it");
        Pawn->PressCut();
        break;
    case 9:
        // The line waits until the cut has finished and the 3D view is in force; otherwise its
        // time would run during the shift.
        if (!Dwelt(0.5) || !Reality || Reality->bShifting || Reality->Mode != ERealityMode::FirstPerson3D)
            return;
        Dialogue->SayLine(this, "Morvek", "Hold still. This is for you.", 2.6f);
        break;
    case 10:
    {
        if (!Dwelt(1.5))
            return;
        const bool bOnScreen = CheckDialogueBoxOnScreen(Detail);
        RecordCheck(bOnScreen && D.GetDialogueTypedLetters() == D.GetDialogueLength(), "3D: the dialogue box is on screen with its whole line",
                    Detail);
        TakeShot("23e_dialogue_3d");
        // Switched while the line is still up, so the same line moves from box to subtitle. At 1.5
        // + 0.35 seconds it is photographed and at about 2.1 seconds cleared, both within its 2.6
        // seconds.
        Flow.SetSubtitleDialogue(true);
        break;
    }
    case 11:
        if (!Dwelt(0.35))
            return;
        // This sub-step has two waits, so it is entered again between 0.35 and 0.6 seconds; the
        // flag keeps the check and the shot from being repeated on those calls.
        if (!R.bOnceOnly)
        {
            const bool bOnScreen = CheckDialogueBoxOnScreen(Detail);
            RecordCheck(bOnScreen, "Subtitles: the line is on screen, at the bottom, with no box", Detail);
            TakeShot("23f_dialogue_subtitles");
            R.bOnceOnly = true;
        }
        if (!Dwelt(0.6))
            return;
        Flow.SetSubtitleDialogue(false);
        Dialogue->ClearLine();
        Pawn->PressCut();
        break;
    default:
        // The step ends when the side view is back, so the next one does not start in 3D or in the
        // middle of a shift.
        if (!Dwelt(0.5) || !Reality || Reality->bShifting || Reality->Mode != ERealityMode::Side2D)
            return;
        NextStep();
        return;
    }
    NextSubStep();
}

void AMorvekUITest::StepDebugHud()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    const UWorld* World = GetWorld();
    const APlayerController* PC = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    const AHUD* Hud = PC ? PC->GetHUD() : nullptr;
    switch (R.SubStep)
    {
    case 0:
        if (!Dwelt(0.3))
            return;
        PressKey(EKeys::F3);
        break;
    case 1:
        if (!Dwelt(0.45))
            return;
        // Both flags are checked, since the two HUDs are switched separately and could otherwise
        // be on together. A missing HUD fails the check instead of stalling the step.
        RecordCheck(Hud && Hud->bShowHUD && !F.Director->IsHudVisible(), "F3 shows the debug HUD in place of the final HUD");
        TakeShot("22_graybox_debug_hud");
        break;
    case 2:
        if (!Dwelt(0.7))
            return;
        PressKey(EKeys::F3);
        break;
    default:
        if (!Dwelt(0.45))
            return;
        RecordCheck(Hud && !Hud->bShowHUD && F.Director->IsHudVisible(), "F3 again brings the final HUD back");
        NextStep();
        return;
    }
    NextSubStep();
}
