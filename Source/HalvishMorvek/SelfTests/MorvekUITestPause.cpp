// The UI self-test's pause menu in play: opened with Escape, its rows, settings page and controls
// card, resumed with the gamepad (19); the hidden sequence on the gamepad inside its settings (20);
// Quit to title by mouse and Continue back to the boss (22).
#include "SelfTests/MorvekUITest.h"

#include "Boss/MorvekBoss.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/MorvekPlayerCharacter.h"
#include "SelfTests/FindFightBoss.h"
#include "SelfTests/MorvekUITestRun.h"
#include "UI/MorvekUIDirector.h"

#include "Core/Strings.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/World.h"
#include "Input/Keys.h"

#include <vector>

namespace
{
bool Is(const FString& A, const char* B)
{
    return Str::EqualsIgnoreCase(A, B);
}

// The sound whose count has to rise by exactly one when the whole sequence has been entered.
constexpr const char* GlintCue = "reality_glint_triple";
}

// Turns the director's own sequence into gamepad keys, so the test follows that sequence if it
// changes. The list is built on the first call and lives as long as the program, which keeps the
// returned reference valid.
const std::vector<FKey>& AMorvekUITest::SecretSequenceGamepadKeys()
{
    static const std::vector<FKey> Keys = [] {
        // The position in this table is the value used in SecretSequence: 0 to 3 are up, down,
        // left and right, 4 is the right face button and 5 the bottom one. The lookup has no range
        // check, so a new value in the sequence needs a new entry here.
        const FKey ByClass[] = {EKeys::Gamepad_DPad_Up,         EKeys::Gamepad_DPad_Down, EKeys::Gamepad_DPad_Left, EKeys::Gamepad_DPad_Right,
                                EKeys::Gamepad_FaceButton_Right, EKeys::Gamepad_FaceButton_Bottom};
        std::vector<FKey> Out;
        for (uint8 Class : AMorvekUIDirector::SecretSequence)
            Out.push_back(ByClass[Class]);
        return Out;
    }();
    return Keys;
}

// Opens the pause menu, visits each page from it and comes back to play. Each wait runs in real
// time of the test, not in world time, which has to stand still for most of this step.
void AMorvekUITest::StepPause()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekUIDirector& D = *F.Director;
    const UWorld* World = GetWorld();
    const bool bPaused = World && World->IsPaused();
    switch (R.SubStep)
    {
    case 0:
        if (!Dwelt(0.3))
            return;
        // Both counts are taken before the menu opens, as the pause sound is checked in sub-step 1
        // and the resume sound only in sub-step 11.
        R.RememberedA = CueCount(FName("ui_pause"));
        R.RememberedB = CueCount(FName("ui_resume"));
        PressKey(EKeys::Escape);
        break;
    case 1:
        if (!Dwelt(0.4))
            return;
        RecordCheck(F.Screen == FName("Pause") && bPaused, "Esc opens the pause menu and pauses the game", F.Screen.ToString());
        RecordCheck(CueCount(FName("ui_pause")) == R.RememberedA + 1, "opening the pause menu plays the pause sound");
        RecordCheck(Is(SelectedLabel(), "Resume"), "the pause menu opens with Resume selected", SelectedLabel());
        // The next sub-step compares the world's clock with this value after at least 0.6 seconds.
        R.KeptTime = World ? World->GetTimeSeconds() : 0.0;
        break;
    case 2:
    {
        if (!Dwelt(0.6))
            return;
        // Without a world the advance is set to 1.0, which is over the limit of 0.02, so the check
        // fails rather than passing for want of a clock.
        const double Advance = World ? World->GetTimeSeconds() - R.KeptTime : 1.0;
        RecordCheck(Advance < 0.02, "world time stands still while paused", Printf("advanced %.3fs in %.1fs", Advance, F.Age));
        break;
    }
    case 3:
        if (!Dwelt(0.7))
            return;
        PressKey(EKeys::Down);
        break;
    case 4:
        if (!Dwelt(0.35))
            return;
        RecordCheck(Is(SelectedLabel(), "Settings"), "menu keys work while the game is paused (the arrow keys move as W and S do)", SelectedLabel());
        RecordCheck(D.FindItemIndex("Resume") == 0 && D.FindItemIndex("Controls") == 2 && D.FindItemIndex("Restart scene") == 3 &&
                        D.FindItemIndex("Restart game") == 4 && D.FindItemIndex("Quit to title") == 5,
                    "the pause menu lists Resume, Settings, Controls, Restart scene, Quit to title");
        // The Down key has put the cursor on Settings, so this accept opens the settings page.
        D.HandleAccept();
        break;
    case 5:
        if (!Dwelt(0.6))
            return;
        RecordCheck(F.Screen == FName("Settings") && D.FindItemIndex("Voice") >= 0 && D.FindItemIndex("Reset records") < 0,
                    "the pause menu opens the same settings, without Reset records", F.Screen.ToString());
        TakeShot("22b_pause_settings");
        break;
    case 6:
        if (!Dwelt(0.7))
            return;
        PressKey(EKeys::Escape);
        break;
    case 7:
        if (!Dwelt(0.35))
            return;
        RecordCheck(F.Screen == FName("Pause"), "Esc in the settings returns to the pause menu", F.Screen.ToString());
        // SelectRow walks down to the row by its label, so it does not matter where the cursor
        // stands after the settings. If the row were not found, the screen check in the next
        // sub-step would show it.
        SelectRow("Controls");
        D.HandleAccept();
        break;
    case 8:
        if (!Dwelt(0.6))
            return;
        RecordCheck(F.Screen == FName("Controls"), "the pause menu opens the controls card", F.Screen.ToString());
        TakeShot("22c_pause_controls");
        break;
    case 9:
        if (!Dwelt(0.7))
            return;
        D.HandleBack();
        break;
    case 10:
        if (!Dwelt(0.35))
            return;
        RecordCheck(F.Screen == FName("Pause") && bPaused, "Back on the controls card returns to the pause menu, still paused", F.Screen.ToString());
        RecordCheck(SelectRow("Resume"), "the selection returns to Resume");
        // Start is pressed with the pause menu open, and it has to close the menu by itself,
        // without an accept on Resume.
        PressKey(EKeys::Gamepad_Special_Right);
        break;
    case 11:
        if (!Dwelt(0.4))
            return;
        RecordCheck(F.Screen.IsNone() && !bPaused, "gamepad Start resumes the game");
        RecordCheck(CueCount(FName("ui_resume")) == R.RememberedB + 1, "resuming plays the resume sound");
        PressKey(EKeys::SpaceBar);
        break;
    case 12:
        // The wait is short on purpose: the check needs the pawn still in the air, and a longer
        // one could let it land first.
        if (!Dwelt(0.25))
            return;
        RecordCheck(F.Pawn && F.Pawn->GetCharacterMovement() && F.Pawn->GetCharacterMovement()->IsFalling(),
                    "gameplay keys reach the pawn again after the pause menu closes (Space jumps)");
        break;
    default:
        if (!Dwelt(1.2))
            return;
        NextStep();
        return;
    }
    NextSubStep();
}

// Enters the hidden sequence on the gamepad while the game is paused. RememberedA is the index of
// the next key here, not a sound count as in StepPause.
void AMorvekUITest::StepPauseCode()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekUIDirector& D = *F.Director;
    UMorvekFlowSubsystem& Flow = *F.Flow;
    const UWorld* World = GetWorld();
    const bool bPaused = World && World->IsPaused();
    switch (R.SubStep)
    {
    case 0:
        if (!Dwelt(0.3))
            return;
        // The hidden rows may be open already from an earlier entry of the code. Locking them
        // again makes the sequence do the work here, and the check for missing rows in sub-step 2
        // depends on it.
        Flow.SetSecretsUnlocked(false);
        PressKey(EKeys::Escape);
        break;
    case 1:
        if (!Dwelt(0.4))
            return;
        RecordCheck(F.Screen == FName("Pause"), "Esc opens the pause menu (for the code)", F.Screen.ToString());
        RecordCheck(SelectRow("Settings"), "the pause menu lists Settings");
        D.HandleAccept();
        break;
    case 2:
        if (!Dwelt(0.6))
            return;
        RecordCheck(F.Screen == FName("Settings") && D.FindItemIndex("God mode") < 0 && D.FindItemIndex("Art style") < 0,
                    "closed again, the pause menu's settings have no hidden rows", F.Screen.ToString());
        // Counted before the first key, so sub-step 4 can ask for exactly one more.
        R.RememberedB = CueCount(FName(GlintCue));
        R.RememberedA = 0;
        break;
    case 3:
    {
        if (!Dwelt(0.2))
            return;
        const std::vector<FKey>& Keys = SecretSequenceGamepadKeys();
        // When the index has reached the number of keys, 0.2 seconds after the last press, the
        // break leads on to the checks.
        if (R.RememberedA >= int32(Keys.size()))
            break;
        PressKey(Keys[size_t(R.RememberedA)]);
        ++R.RememberedA;
        // Restarting the clock spaces the presses at least 0.2 seconds apart, and the return keeps
        // the step in this sub-step: key 0 goes out after 0.2 seconds, key 1 after 0.4 and so on.
        R.SubStepClock = F.Now;
        return;
    }
    case 4:
        if (!Dwelt(0.4))
            return;
        RecordCheck(Flow.AreSecretsUnlocked() && CueCount(FName(GlintCue)) == R.RememberedB + 1,
                    "the whole code on the gamepad opens the hidden settings in the pause menu, with its sound");
        // The sequence is made of direction and face buttons, which work the menus at other times,
        // so a press that got through could move the cursor, change a value or leave the page.
        RecordCheck(F.Screen == FName("Settings") && bPaused,
                    "the code's presses are not menu keys while it is entered: the page stays open and the game stays paused",
                    F.Screen.ToString());
        RecordCheck(Is(SelectedLabel(), "Art style") && D.FindItemIndex("God mode") >= 0,
                    "the hidden rows appear in the pause menu's settings, the cursor on the first", SelectedLabel());
        TakeShot("22d_pause_settings_after_code");
        break;
    case 5:
        if (!Dwelt(0.5))
            return;
        // The first Escape leaves the settings for the pause menu and the one in the next sub-step
        // closes that menu, so they must be two separate presses.
        PressKey(EKeys::Escape);
        break;
    case 6:
        if (!Dwelt(0.35))
            return;
        PressKey(EKeys::Escape);
        break;
    default:
        if (!Dwelt(0.5))
            return;
        RecordCheck(F.Screen.IsNone() && !bPaused, "Esc twice resumes the game", F.Screen.ToString());
        NextStep();
        return;
    }
    NextSubStep();
}

void AMorvekUITest::StepQuitToTitle()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekUIDirector& D = *F.Director;
    // A time dilation of 0 gives the boss no time to act. It is set on every call, because
    // Continue loads the boss scene anew and the boss found there starts at normal speed. In the
    // title scene there may be no boss, hence the test for null.
    if (AMorvekBoss* Boss = FindFightBoss(this))
        Boss->CustomTimeDilation = 0.f;
    const UWorld* World = GetWorld();
    switch (R.SubStep)
    {
    case 0:
        D.HandlePause();
        break;
    case 1:
    {
        if (!Dwelt(0.6))
            return;
        // The row is looked up by label, not by a fixed number. If it is missing, the index is
        // below 0, the position is not asked for, nothing is clicked, and the checks fail.
        const int32 Row = D.FindItemIndex("Quit to title");
        FVector2D Point;
        const bool bFound = Row >= 0 && D.GetItemScreenPosition(Row, Point);
        if (bFound)
            HoverAt(Point);
        RecordCheck(Is(SelectedLabel(), "Quit to title"), "mouse: hovering reaches Quit to title in the pause menu", SelectedLabel());
        const bool bHandled = bFound && ClickAt(Point);
        RecordCheck(bFound && bHandled, "mouse: a click on Quit to title lands while paused");
        break;
    }
    case 2:
        if (!IsSceneReady(FName("Title"), 1.5) || F.Screen != FName("Title"))
            return;
        // The world is fetched again on each call, so this looks at the title's world and not at
        // the paused one that was left.
        RecordCheck(!(World && World->IsPaused()), "returning to the title from the pause menu leaves the game unpaused");
        RecordCheck(Str::StartsWith(SelectedLabel(), "Continue", true), "the title opens on Continue", SelectedLabel());
        D.HandleAccept();
        break;
    default:
        if (!IsSceneReady(FName("Boss"), 1.2))
            return;
        // The wait above has already proved this, so the check is recorded as passed; if the boss
        // scene did not come, the step would stay in this sub-step.
        RecordCheck(true, "the record resumes at the furthest scene reached (Boss)");
        NextStep();
        return;
    }
    NextSubStep();
}
