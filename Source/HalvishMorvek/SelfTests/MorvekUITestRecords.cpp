// The UI self-test on the title after the first settings: the hidden input sequence on the
// settings page and the rows it opens (2), the title's two records that are not there (3), and
// Continue by gamepad into the intro card (4).
#include "SelfTests/MorvekUITest.h"

#include "Audio/MorvekAudio.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Overlays/MorvekPixelLook.h"
#include "SelfTests/MorvekUITestRun.h"
#include "UI/MorvekUIDirector.h"

#include "Core/Strings.h"
#include "Input/Keys.h"

#include <vector>

namespace
{
bool Is(const FString& A, const char* B)
{
    return Str::EqualsIgnoreCase(A, B);
}

// Counted before and after the sequence, to show that the sound plays exactly once.
constexpr const char* GlintCue = "reality_glint_triple";
}

// The keyboard's counterpart of SecretSequenceGamepadKeys, built once from the same sequence in
// the director.
const std::vector<FKey>& AMorvekUITest::SecretSequenceKeys()
{
    static const std::vector<FKey> Keys = [] {
        // The order must match the values in SecretSequence: 0 to 3 are the arrows, 4 is the B key
        // and 5 the A key.
        const FKey ByClass[] = {EKeys::Up, EKeys::Down, EKeys::Left, EKeys::Right, EKeys::B, EKeys::A};
        std::vector<FKey> Out;
        for (uint8 Class : AMorvekUIDirector::SecretSequence)
            Out.push_back(ByClass[Class]);
        return Out;
    }();
    return Keys;
}

// Enters the sequence on the settings page and then tries the rows it opens. Each value the step
// changes is brought back before it ends: the art style, the hitboxes, god mode, the boss bar and
// the voices. The unlock itself stays.
void AMorvekUITest::StepHiddenSettings()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekUIDirector& D = *F.Director;
    UMorvekFlowSubsystem& Flow = *F.Flow;
    switch (R.SubStep)
    {
    case 0:
        if (!Dwelt(0.4))
            return;
        RecordCheck(SelectRow("Settings"), "the title lists Settings");
        D.HandleAccept();
        break;
    case 1:
        if (!Dwelt(0.6))
            return;
        RecordCheck(F.Screen == FName("Settings") && !Flow.AreSecretsUnlocked() && D.FindItemIndex("God mode") < 0,
                    "the settings open without the hidden rows", F.Screen.ToString());
        // The row and its value are pinned down before the code, because a left or right press
        // taken as a menu key could change this very row; sub-step 3 checks that the value is
        // still on.
        RecordCheck(Is(SelectedLabel(), "Dream vignette") && Flow.IsDreamVignetteEnabled(), "the code starts on Dream vignette, which is on",
                    SelectedLabel());
        TakeShot("02c_settings_before_code");
        // From here on this is the index of the next key, while RememberedB keeps the sound count
        // from before the code.
        R.RememberedA = 0;
        R.RememberedB = CueCount(FName(GlintCue));
        break;
    case 2:
    {
        if (!Dwelt(0.2))
            return;
        const std::vector<FKey>& Keys = SecretSequenceKeys();
        // After the last key this waits once more for 0.2 seconds and then goes on to the checks.
        if (R.RememberedA >= int32(Keys.size()))
            break;
        // At index 8 the keys 0 to 7 have been pressed, and the last of them 0.2 seconds ago. The
        // director must then stand at 8 with the settings still locked, which shows that no
        // shorter part of the code is enough.
        if (R.RememberedA == 8)
            RecordCheck(D.CodeProgress == 8 && !Flow.AreSecretsUnlocked(),
                        "the first eight presses of the code count as its start and unlock nothing yet", Printf("%d", D.CodeProgress));
        PressKey(Keys[size_t(R.RememberedA)]);
        ++R.RememberedA;
        // The clock restarts with each press and the return stays in this sub-step, so one key
        // goes out every 0.2 seconds or a little later.
        R.SubStepClock = F.Now;
        return;
    }
    case 3:
    {
        if (!Dwelt(0.4))
            return;
        RecordCheck(Flow.AreSecretsUnlocked(), "the whole code on the keyboard opens the hidden settings");
        const int32 Glints = CueCount(FName(GlintCue));
        // The count must be equal, not just higher: a sound played twice would fail here.
        RecordCheck(Glints == R.RememberedB + 1, "the code plays its sound once", Printf("%s %d -> %d", GlintCue, R.RememberedB, Glints));
        RecordCheck(F.Screen == FName("Settings") && Flow.IsDreamVignetteEnabled(),
                    "the code's presses leave the settings page open and its values as they were", F.Screen.ToString());
        RecordCheck(D.FindItemIndex("Art style") >= 0 && D.FindItemIndex("Show hitboxes") >= 0 && D.FindItemIndex("God mode") >= 0,
                    "after the code the settings list Art style, Show hitboxes and God mode");
        RecordCheck(D.FindItemIndex("Down attack") < 0 && D.FindItemIndex("Heal costs a gauge segment") < 0,
                    "the web's Down attack and Heal costs a gauge segment stay out (no such moves here)");
        RecordCheck(Is(SelectedLabel(), "Art style"), "the cursor goes to the first hidden row", SelectedLabel());
        break;
    }
    case 4:
        if (!Dwelt(0.5))
            return;
        TakeShot("02d_settings_after_code");
        // The code has left the cursor on Art style, so two moves to the right take it from 0 over
        // 1 to 2.
        D.HandleMove(1, 0);
        D.HandleMove(1, 0);
        RecordCheck(Flow.GetArtStyle() == 2, "the Art style row steps through Auto, Normal, Ink sketch",
                    Flow.GetArtStyleName(Flow.GetArtStyle()));
        break;
    case 5:
        if (!Dwelt(0.3))
            return;
        // The two numbers are on different scales: art style 2 is picture style 1, and art style 0
        // gives picture style 0. The picture is looked at one sub-step after the setting was
        // changed.
        RecordCheck(UMorvekPixelLook::GetVfxStyle() == 1, "Art style Ink sketch holds the look of the picture (morvek.Vfx.Style 1)",
                    Printf("%d", UMorvekPixelLook::GetVfxStyle()));
        // Two moves to the left undo the two to the right, 2 over 1 to 0.
        D.HandleMove(-1, 0);
        D.HandleMove(-1, 0);
        break;
    case 6:
    {
        if (!Dwelt(0.3))
            return;
        RecordCheck(Flow.GetArtStyle() == 0 && UMorvekPixelLook::GetVfxStyle() == 0, "back on Auto the picture is the normal look again",
                    Printf("%d", UMorvekPixelLook::GetVfxStyle()));
        RecordCheck(SelectRow("Show hitboxes") && !Flow.IsShowHitboxes(), "the settings list Show hitboxes, off");
        D.HandleAccept();
        // The state is kept between the two accepts, since by the time of the check the second one
        // has switched the hitboxes off again.
        const bool bOn = Flow.IsShowHitboxes();
        D.HandleAccept();
        RecordCheck(bOn && !Flow.IsShowHitboxes(), "the Show hitboxes row switches them on and off");
        RecordCheck(SelectRow("God mode"), "the settings list God mode");
        D.HandleAccept();
        RecordCheck(Flow.IsGodMode(), "the God mode row switches it on");
        // God mode was switched on just above, so the F4 check in the next sub-step sees a real
        // change from on to off.
        PressKey(EKeys::F4);
        break;
    }
    case 7:
    {
        if (!Dwelt(0.35))
            return;
        RecordCheck(!Flow.IsGodMode(), "keyboard: F4 switches god mode off, now that the code is in");
        RecordCheck(SelectRow("Boss bar") && Flow.GetBossBarStyle() == 0, "the settings list Boss bar, on Ours",
                    Flow.GetLetteringName(Flow.GetBossBarStyle()));
        // Starting from 0, three moves have to give 1, 2 and 0. The third shows that the row wraps
        // round, and it also puts the setting back.
        int32 Styles[3] = {};
        for (int32& Style : Styles)
        {
            D.HandleMove(1, 0);
            Style = Flow.GetBossBarStyle();
        }
        RecordCheck(Styles[0] == 1 && Styles[1] == 2 && Styles[2] == 0, "the Boss bar row steps through Ours, Web, Web with our lettering and back",
                    Printf("%d, %d, %d", Styles[0], Styles[1], Styles[2]));
        RecordCheck(SelectRow("Voices") && Flow.IsVoicesOn(), "the settings list Voices, on");
        D.HandleAccept();
        // Both the setting and the cue player are read while the voices are off, as the accept
        // below turns them on again. A missing cue player makes the check fail.
        const bool bOffInFlow = !Flow.IsVoicesOn();
        const bool bOffInAudio = F.Audio && !F.Audio->bVoices;
        D.HandleAccept();
        RecordCheck(bOffInFlow && bOffInAudio && Flow.IsVoicesOn() && F.Audio && F.Audio->bVoices,
                    "the Voices row switches the spoken lines off and on in the cue player");
        SelectRow("Boss bar");
        PressKey(EKeys::Escape);
        break;
    }
    default:
        if (!Dwelt(0.35))
            return;
        RecordCheck(F.Screen == FName("Title"), "Esc returns to the title", F.Screen.ToString());
        NextStep();
        return;
    }
    NextSubStep();
}

// Rests on one false record, clicks the other and shows that neither starts a game or writes a
// slot. The two are tested by different means: the first only by the cursor staying on it, the
// second by a click.
void AMorvekUITest::StepFalseRecords()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekUIDirector& D = *F.Director;
    UMorvekFlowSubsystem& Flow = *F.Flow;
    // Any one of the three sounds raises the sum, so an unchanged sum means that none of them was
    // played.
    const auto ConfirmCount = [this] {
        return CueCount(FName("ui_start_game")) + CueCount(FName("ui_error")) + CueCount(FName("ui_menu_select"));
    };
    switch (R.SubStep)
    {
    case 0:
        if (!Dwelt(0.4))
            return;
        SelectRow("Orvala III");
        RecordCheck(Is(SelectedLabel(), "Orvala III"), "the title's second record is Orvala III", D.GetSelectedRowLabel());
        break;
    case 1:
        if (!Dwelt(1.3))
            return;
        TakeShot("03_title_fake_slot");
        break;
    case 2:
    {
        if (!Dwelt(1.6))
            return;
        // Sub-steps 1 and 2 together keep the cursor on the row for at least 1.3 + 1.6 = 2.9
        // seconds, after which its label must no longer hold the name.
        RecordCheck(!Str::Contains(D.GetSelectedRowLabel(), "Orvala", true), "the fake record comes apart while the cursor rests on it",
                    D.GetSelectedRowLabel());
        D.HandleMove(0, 1);
        RecordCheck(Is(SelectedLabel(), "New Game — Empty"), "the title's third record reads New Game — Empty", SelectedLabel());
        // Both counts are taken after the cursor has moved and before the click, so that only
        // sounds from the click onwards are compared.
        R.RememberedA = ConfirmCount();
        R.RememberedB = CueCount(FName("ui_slot_dissolve"));
        FVector2D Point;
        // Rows count from 0, so row 2 is the third record.
        const bool bFound = D.GetItemScreenPosition(2, Point);
        RecordCheck(bFound && ClickAt(Point), "mouse: the empty record can be clicked");
        break;
    }
    case 3:
    {
        if (!Dwelt(0.4))
            return;
        const int32 Confirms = ConfirmCount();
        // An active slot of -1 means that no record has been taken up. The confirm sounds must
        // stay equal, while the dissolve sound only has to have grown.
        RecordCheck(F.Scene == FName("Title") && F.Screen == FName("Title") && !Flow.IsTransitioning() && Flow.GetActiveSlot() == -1 &&
                        Confirms == R.RememberedA && CueCount(FName("ui_slot_dissolve")) > R.RememberedB,
                    "mouse: choosing the empty record starts nothing; it comes apart (no confirm sound)",
                    Printf("confirm sounds %d -> %d", R.RememberedA, Confirms));
        TakeShot("03_title_fake_records_going");
        break;
    }
    default:
        if (!Dwelt(1.8))
            return;
        RecordCheck(Str::StartsWith(SelectedLabel(), "Continue", true),
                    "both records that are not there have left the menu: the cursor is on Continue", SelectedLabel());
        // One move down from Continue has to land on Settings, which is only possible if both rows
        // between them are gone. It also leaves the cursor where StepIntroCard needs it.
        D.HandleMove(0, 1);
        RecordCheck(Is(SelectedLabel(), "Settings"), "after Continue comes Settings: Orvala III and New Game are gone", SelectedLabel());
        RecordCheck(F.Scene == FName("Title") && !Flow.IsTransitioning() && Flow.GetActiveSlot() == -1 && !Flow.GetSlot(1) && !Flow.GetSlot(2),
                    "choosing the records that are not there writes nothing");
        TakeShot("03_title_fake_records_gone");
        NextStep();
        return;
    }
    NextSubStep();
}

// Relies on the cursor that StepFalseRecords left on Settings, one row below Continue, so that a
// single d-pad press up reaches it.
void AMorvekUITest::StepIntroCard()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    switch (R.SubStep)
    {
    case 0:
        if (!Dwelt(0.5))
            return;
        PressKey(EKeys::Gamepad_DPad_Up);
        break;
    case 1:
        if (!Dwelt(0.35))
            return;
        RecordCheck(Str::StartsWith(SelectedLabel(), "Continue", true), "gamepad: d-pad up moves the selection to Continue", SelectedLabel());
        // Counted before the button goes down, so the start sound of this Continue is the one
        // extra that the last sub-step looks for.
        R.RememberedA = CueCount(FName("ui_start_game"));
        PressKey(EKeys::Gamepad_FaceButton_Bottom);
        break;
    default:
        if (!IsSceneReady(FName("Intro"), 2.2) || F.Screen != FName("Intro"))
            return;
        // Recorded as passed because the wait above already demands the Intro scene and its
        // screen; the checks after it cover the slot and the sound.
        RecordCheck(true, "gamepad: A on Continue loads the record and opens the boss intro card");
        RecordCheck(F.Flow->GetActiveSlot() == 0, "slot 1 is the active record");
        RecordCheck(CueCount(FName("ui_start_game")) == R.RememberedA + 1, "Continue plays the start-game sound");
        TakeShot("05_intro");
        NextStep();
        return;
    }
    NextSubStep();
}
