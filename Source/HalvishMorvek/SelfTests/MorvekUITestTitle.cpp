// The UI self-test's first steps: the title on a first run (0), then the settings page with every
// ordinary row, the profile save, mouse clicks on a row and a slider track, and the controls card (1).
#include "SelfTests/MorvekUITest.h"

#include "Audio/MorvekAudio.h"
#include "Flow/MorvekFlowProfileSave.h"
#include "Flow/MorvekFlowSlotSave.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "SelfTests/MorvekUITestRun.h"
#include "UI/MorvekUIDirector.h"

#include "Core/ConsoleManager.h"
#include "Core/Strings.h"
#include "Framework/GameplayStatics.h"
#include "Input/Keys.h"

#include <cmath>

namespace
{
// The bound is inclusive and absolute. The default leaves room for float values widened to double:
// 0.8f becomes about 0.80000001 and still counts as 0.8. A NaN compares false and so fails the
// check.
bool Near(double A, double B, double Tolerance = 0.001)
{
    return std::fabs(A - B) <= Tolerance;
}

bool Is(const FString& A, const char* B)
{
    return Str::EqualsIgnoreCase(A, B);
}

// A console variable's part of a rule: absent, or holding Want. The detail says which.
bool VariableIs(const char* Name, int32 Want, FString& OutDetail)
{
    // The lookup runs on each call, so a variable registered later is found from then on.
    // OutDetail is set on both paths, which lets a passing line show whether the value was really
    // compared.
    const IConsoleVariable* Var = IConsoleManager::Get().FindConsoleVariable(Name);
    if (!Var)
    {
        OutDetail = "the variable is not registered yet";
        return true;
    }
    OutDetail = Printf("%d", Var->GetInt());
    return Var->GetInt() == Want;
}
}

// An early return leaves the step unchanged, so the same conditions are tested again on the next
// call. Once they hold, the checks, the shot and the move to the next step happen in a single
// call, so each line is recorded once.
void AMorvekUITest::StepTitle()
{
    if (!IsSceneReady(FName("Title"), 2.0) || F.Screen != FName("Title"))
        return;
    AMorvekUIDirector& D = *F.Director;
    UMorvekFlowSubsystem& Flow = *F.Flow;
    RecordCheck(true, "game boots to the Title scene");
    RecordCheck(F.Pawn == nullptr, "the title scene has no player pawn");
    RecordCheck(!D.IsHudVisible(), "the HUD is hidden in menu scenes");
    const FString Label = D.GetSelectedLabel();
    // Only the start of the label is compared, so whatever follows "Continue" may vary; the full
    // label goes into the detail.
    RecordCheck(Str::StartsWith(Label, "Continue", true), "the title opens with its first item selected (Continue, the start of the game)",
                Label);
    const UMorvekFlowSlotSave* First = Flow.GetSlot(0);
    // The pointer is tested first, so a missing slot 1 gives a failed check and not a null access.
    RecordCheck(First && First->bPreexisting, "first run: slot 1 already holds a record");
    RecordCheck(!Flow.GetSlot(1) && !Flow.GetSlot(2), "first run: slots 2 and 3 are empty");
    TakeShot("01_title");
    NextStep();
}

// Each sub-step first waits out its Dwelt time, returning with SubStep unchanged, then acts once
// and breaks to NextSubStep at the bottom. A simulated key is pressed at the end of one sub-step
// and its effect is checked in the following one. Direct calls such as HandleMove are checked at
// once. Sub-steps depend on the selection and values left by those before them, so their order
// matters.
void AMorvekUITest::StepSettings()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekUIDirector& D = *F.Director;
    UMorvekFlowSubsystem& Flow = *F.Flow;
    switch (R.SubStep)
    {
    case 0:
        if (!Dwelt(0.7))
            return;
        PressKey(EKeys::S);
        break;
    case 1:
        if (!Dwelt(0.35))
            return;
        RecordCheck(Is(SelectedLabel(), "Orvala III"), "keyboard: S moves the selection down (Enhanced Input)", SelectedLabel());
        // S has already moved from the first record to the second, so two more moves pass the
        // third record and land on Settings, where J then confirms.
        D.HandleMove(0, 1);
        D.HandleMove(0, 1);
        RecordCheck(Is(SelectedLabel(), "Settings"), "the title lists Settings after the three records", SelectedLabel());
        PressKey(EKeys::J);
        break;
    case 2:
        if (!Dwelt(0.35))
            return;
        RecordCheck(F.Screen == FName("Settings"), "keyboard: J confirms and opens the settings", F.Screen.ToString());
        RecordCheck(Is(SelectedLabel(), "Dream vignette") && Flow.IsDreamVignetteEnabled(), "the settings open on Dream vignette, which is on",
                    SelectedLabel());
        RecordCheck(!Flow.IsGodMode() && !Flow.IsReducedEffects() && Near(Flow.GetMasterVolume(), 0.8),
                    "first run: god mode off, reduced effects off, master volume 80", Printf("volume %.2f", Flow.GetMasterVolume()));
        // A known start for the next key: 0 is pressed in the following sub-step and must take the
        // voice from 0 to 1.
        Flow.SetVoiceOption(0);
        PressKey(EKeys::V);
        break;
    case 3:
        if (!Dwelt(0.35))
            return;
        RecordCheck(!Flow.IsDreamVignetteEnabled(), "keyboard: V switches the dream vignette off inside a menu");
        PressKey(EKeys::Zero);
        break;
    case 4:
        if (!Dwelt(0.35))
            return;
        // Both the flow's setting and the audio subsystem's copy must read 1. Without an audio
        // subsystem the check fails.
        RecordCheck(Flow.GetVoiceOption() == 1 && F.Audio && F.Audio->GetVoiceOption() == 1,
                    "keyboard: 0 changes the voice to the second set, in the audio subsystem",
                    Flow.GetVoiceOptionName(Flow.GetVoiceOption()));
        PressKey(EKeys::F4);
        break;
    case 5:
    {
        if (!Dwelt(0.35))
            return;
        RecordCheck(!Flow.IsGodMode() && !Flow.AreSecretsUnlocked(),
                    "keyboard: F4 does nothing while the hidden settings are closed (god mode stays off)");
        // The selection has not moved since the settings opened, so this accepts the Dream
        // vignette row. V switched it off two sub-steps ago, which is why accepting must bring it
        // back on.
        D.HandleAccept();
        RecordCheck(Flow.IsDreamVignetteEnabled(), "the Dream vignette row switches it on again");
        RecordCheck(SelectRow("Reduced effects"), "the settings list Reduced effects");
        D.HandleAccept();
        RecordCheck(Flow.IsReducedEffects(), "reduced effects toggles on");
        RecordCheck(SelectRow("Screen shake"), "the settings list Screen shake");
        // A sideways move flips this toggle row, where the rows above used accept. Shake stays off
        // here because the profile check in sub-step 7 expects it so.
        D.HandleMove(1, 0);
        RecordCheck(!Flow.IsScreenShakeEnabled(), "screen shake toggles off");
        RecordCheck(SelectRow("Master volume"), "the settings list Master volume");
        // Kept in the run because sub-step 7 compares the saved profile with it. From 0.8, two
        // moves left of 0.05 each give 0.7.
        R.RememberedFloat = Flow.GetMasterVolume();
        D.HandleMove(-1, 0);
        D.HandleMove(-1, 0);
        RecordCheck(Near(Flow.GetMasterVolume(), R.RememberedFloat - 0.1), "master volume slider steps by 5%",
                    Printf("%.2f -> %.2f", R.RememberedFloat, Flow.GetMasterVolume()));
        RecordCheck(SelectRow("Mouse sensitivity"), "the settings list Mouse sensitivity");
        for (int32 I = 0; I < 3; ++I)
            D.HandleMove(1, 0);
        // Three steps of 0.1 must end at 1.3, which also requires a start of 1.0. The value stays
        // at 1.3 for the profile check.
        RecordCheck(Near(Flow.GetMouseSensitivity(), 1.3, 0.01), "mouse sensitivity slider steps by 0.1",
                    Printf("%.2f", Flow.GetMouseSensitivity()));
        RecordCheck(SelectRow("Pixel filter on 2D art") && !Flow.IsPixelFilterOnWebArt(), "the settings list Pixel filter on 2D art, off");
        D.HandleAccept();
        FString Detail;
        const bool bVariable = VariableIs("morvek.Vfx.PixelLookOnWebArt", 1, Detail);
        RecordCheck(Flow.IsPixelFilterOnWebArt() && bVariable,
                    "it toggles on, and reaches morvek.Vfx.PixelLookOnWebArt when that variable exists", Detail);
        // A second accept flips the pixel filter again, undoing the change made for the check.
        D.HandleAccept();
        RecordCheck(SelectRow("Movement"), "the settings list Movement");
        // The profile numbers wrap: from 2 one step right gives 0, and the next gives 1. It is
        // left on 1, the value sub-step 7 looks for in the save.
        const int32 Before = Flow.GetMovementProfile();
        D.HandleMove(1, 0);
        const int32 After = Flow.GetMovementProfile();
        RecordCheck(Before == 2 && After == 0, "Movement starts on Balanced; one step right is Classic 2D",
                    Printf("%d -> %d (%s)", Before, After, Flow.GetMovementProfileName(After).c_str()));
        D.HandleMove(1, 0);
        const bool bProfileVariable = VariableIs("morvek.Movement.Profile", 1, Detail);
        RecordCheck(Flow.GetMovementProfile() == 1 && bProfileVariable,
                    "the next step is 3D, and the choice reaches morvek.Movement.Profile when that variable exists", Detail);
        RecordCheck(SelectRow("Music volume") && Near(Flow.GetAudioVolume(0), 0.6), "the settings list Music volume, at 60");
        D.HandleMove(-1, 0);
        // The -1 only makes a missing audio subsystem visible in the detail; the check tests
        // F.Audio itself.
        const float AudioMusic = F.Audio ? F.Audio->MusicVolume : -1.f;
        RecordCheck(Near(Flow.GetAudioVolume(0), 0.55) && F.Audio && Near(AudioMusic, 0.55), "the music slider reaches the audio subsystem",
                    Printf("%.2f", AudioMusic));
        Flow.SetAudioVolume(0, 0.6f);
        RecordCheck(D.FindItemIndex("Effects volume") >= 0 && D.FindItemIndex("Voice volume") >= 0 && D.FindItemIndex("Menu keys") >= 0 &&
                        D.FindItemIndex("Key bindings") >= 0,
                    "the settings list Effects volume, Voice volume, Menu keys and Key bindings");
        RecordCheck(SelectRow("Voice"), "the settings list Voice");
        // The 0 key left the voice on 1, so one step left must give 0 and the accept after it must
        // return to 1.
        D.HandleMove(-1, 0);
        const int32 FirstOption = Flow.GetVoiceOption();
        D.HandleAccept();
        const int32 SecondOption = Flow.GetVoiceOption();
        RecordCheck(FirstOption == 0 && SecondOption == 1, "the Voice row steps between Turbo and Base",
                    Printf("%d then %d", FirstOption, SecondOption));
        // One listed row is enough to set the flag, and the rows after it are then not looked up.
        bool bHiddenListed = false;
        for (const char* Row : {"God mode", "Art style", "Show hitboxes", "Down attack", "Heal costs a gauge segment"})
            bHiddenListed = bHiddenListed || D.FindItemIndex(Row) >= 0;
        RecordCheck(!bHiddenListed,
                    "before the Vantor code the hidden settings (God mode, Art style, Show hitboxes) are not listed, nor the web's two that do "
                    "nothing here");
        SelectRow("Voice");
        break;
    }
    case 6:
        if (!Dwelt(0.5))
            return;
        TakeShot("02_settings");
        // Moves the selection away from Master volume, so that the click in the next sub-step has
        // to change it for the selection check to pass.
        SelectRow("Screen shake");
        break;
    case 7:
    {
        if (!Dwelt(0.7))
            return;
        // The profile is loaded back from its slot, so the check covers what was stored and not
        // the live settings. A null result fails through the first operand. This must come before
        // the clicks below, which change the volume and the shake again.
        const auto* Saved = Cast<UMorvekFlowProfileSave>(UGameplayStatics::LoadGameFromSlot(Flow.ProfileSlotName(), 0));
        RecordCheck(Saved && Near(Saved->MasterVolume, R.RememberedFloat - 0.1) && !Saved->bScreenShake &&
                        Near(Saved->MouseSensitivity, 1.3, 0.01) && Saved->bReducedEffects && Saved->bDreamVignette &&
                        Saved->MovementProfile == 1,
                    "settings are written to the profile save");
        const float VolumeBefore = Flow.GetMasterVolume();
        FVector2D Point;
        const int32 VolumeRow = D.FindItemIndex("Master volume");
        // 0.5 asks for the middle of the track. The tolerance of 0.03 below allows for a point
        // slightly off the middle, yet is less than one 5% step. The && chain keeps ClickAt from
        // running with a Point that was not filled in.
        const bool bFound = VolumeRow >= 0 && D.GetSliderScreenPoint(VolumeRow, 0.5f, Point);
        const bool bHandled = bFound && ClickAt(Point);
        RecordCheck(bFound && bHandled && Near(Flow.GetMasterVolume(), 0.5, 0.03), "mouse: a click on the volume track sets the slider",
                    Printf("%.2f -> %.2f", VolumeBefore, Flow.GetMasterVolume()));
        RecordCheck(Is(SelectedLabel(), "Master volume"), "mouse: the clicked row becomes the selection", SelectedLabel());
        // Shake has been off since sub-step 5, so a single click must turn it on.
        const int32 ShakeRow = D.FindItemIndex("Screen shake");
        const bool bShakeFound = ShakeRow >= 0 && D.GetItemScreenPosition(ShakeRow, Point);
        const bool bShakeHandled = bShakeFound && ClickAt(Point);
        RecordCheck(bShakeFound && bShakeHandled && Flow.IsScreenShakeEnabled(), "mouse: a click on the screen-shake row turns it back on");
        // Volume 0.8, reduced effects off and Movement 2 are the values the earlier checks found
        // on a first run.
        Flow.SetMasterVolume(0.8f);
        Flow.SetReducedEffects(false);
        Flow.SetVoiceOption(0);
        Flow.SetMovementProfile(2);
        PressKey(EKeys::Escape);
        break;
    }
    case 8:
        if (!Dwelt(0.35))
            return;
        RecordCheck(F.Screen == FName("Title"), "keyboard: Esc is Back inside a menu", F.Screen.ToString());
        RecordCheck(SelectRow("Controls"), "the title lists Controls");
        D.HandleAccept();
        break;
    case 9:
        if (!Dwelt(0.6))
            return;
        RecordCheck(F.Screen == FName("Controls") && Is(SelectedLabel(), "Back"), "Controls opens the controls card, with Back selected",
                    F.Screen.ToString());
        TakeShot("02b_controls");
        break;
    case 10:
        if (!Dwelt(0.7))
            return;
        // The card stays open for the wait after its shot; accept then works on Back, which the
        // previous sub-step found selected.
        D.HandleAccept();
        break;
    // Also the end of the step. The return skips the NextSubStep below, which would otherwise
    // advance the sub-step of the step just begun.
    default:
        if (!Dwelt(0.35))
            return;
        RecordCheck(F.Director->GetScreenName() == FName("Title"), "Back on the controls card returns to the title",
                    F.Director->GetScreenName().ToString());
        NextStep();
        return;
    }
    NextSubStep();
}
