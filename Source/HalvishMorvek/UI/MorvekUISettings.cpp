/*
 * Builds menu rows as bundles of closures, so a page can show and change a setting without knowing
 * the flow subsystem. Three small factories turn getters and setters into toggle, choice and
 * volume rows, and BuildRows strings them together in display order with a few rows made by hand.
 * The closures look up a weak pointer at each call, so the flow stays the one store of the
 * settings and a row holds no copy. Values travel as floats and are turned back into a bool, index
 * or step when stored. The back key's binding feeds both the footer text and the published key
 * hints.
 */
#include "UI/MorvekUISettings.h"

#include "Audio/MorvekAudio.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIDirector.h"
#include "UI/MorvekUIPixelCanvas.h"

#include "Core/Strings.h"

#include <cmath>

namespace
{
using FFlowPtr = TWeakObjectPtr<UMorvekFlowSubsystem>;

// The tag of a row whose key can be rebound: DefaultTag while the binding is the default, else
// the bound key's short name, read when the row is painted.
std::function<FString()> BoundKeyTag(FFlowPtr Flow, const char* Action, const char* DefaultKey, const char* DefaultTag)
{
    // The binding id and default key are worked out once, when the row is built; only the lookup
    // waits for the call. With the flow gone, Bound falls back to Default and the fixed tag is
    // shown.
    return [Flow, Id = AMorvekUIDirector::BindingId(FName(Action), FKey(DefaultKey)), Default = FKey(DefaultKey), Tag = FString(DefaultTag)] {
        const UMorvekFlowSubsystem* F = Flow.Get();
        const FKey Bound = F ? F->GetBinding(Id, Default) : Default;
        return Bound == Default ? Tag : FMorvekUIPixelCanvas::GetKeyDisplayName(Bound);
    };
}

// The page sees 1 or 0, and anything above 0.5 is stored as true. Getter and Setter are member
// pointers captured by value, so they stay usable after this call returns; bDefault is shown only
// when the flow is gone.
FMorvekUIMenuRow MakeToggle(FFlowPtr Flow, const char* Label, const char* KeyHint, const char* Description, bool bDefault,
                            bool (UMorvekFlowSubsystem::*Getter)() const, void (UMorvekFlowSubsystem::*Setter)(bool))
{
    FMorvekUIMenuRow Row;
    Row.Label = Label;
    Row.Kind = EMorvekUIMenuRowKind::Toggle;
    Row.KeyHint = KeyHint;
    Row.Description = Description;
    Row.GetValue = [Flow, Getter, bDefault] {
        const UMorvekFlowSubsystem* F = Flow.Get();
        return (F ? (F->*Getter)() : bDefault) ? 1.f : 0.f;
    };
    Row.SetValue = [Flow, Setter](float V) {
        if (UMorvekFlowSubsystem* F = Flow.Get())
            (F->*Setter)(V > 0.5f);
    };
    return Row;
}

// The row's value is an index into Choices carried as a float, so Choices must be in the order of
// the setting's numbers.
FMorvekUIMenuRow MakeChoice(FFlowPtr Flow, const char* Label, int32 Gap, const char* KeyHint, const char* Description,
                            std::vector<FString> Choices, int32 Default, int32 (UMorvekFlowSubsystem::*Getter)() const,
                            void (UMorvekFlowSubsystem::*Setter)(int32))
{
    FMorvekUIMenuRow Row;
    Row.Label = Label;
    Row.Kind = EMorvekUIMenuRowKind::Choice;
    Row.GapAbove = Gap;
    Row.KeyHint = KeyHint;
    Row.Description = Description;
    Row.Choices = std::move(Choices);
    Row.GetValue = [Flow, Getter, Default] {
        const UMorvekFlowSubsystem* F = Flow.Get();
        return float(F ? (F->*Getter)() : Default);
    };
    Row.SetValue = [Flow, Setter](float V) {
        // Rounds to the nearest index before storing: 1.98 gives floor(2.48) = 2, where a plain
        // cast would cut it to 1.
        if (UMorvekFlowSubsystem* F = Flow.Get())
            (F->*Setter)(int32(std::floor(V + 0.5f)));
    };
    return Row;
}

// A negative Channel means the master volume; 0, 1 and 2 are the music, effects and voice channels
// as BuildRows uses them. Without a flow the row reads as full volume.
FMorvekUIMenuRow MakeVolume(FFlowPtr Flow, const char* Label, int32 Gap, const char* Description, int32 Channel)
{
    FMorvekUIMenuRow Row;
    Row.Label = Label;
    Row.Kind = EMorvekUIMenuRowKind::Slider;
    Row.GapAbove = Gap;
    Row.Description = Description;
    Row.GetValue = [Flow, Channel] {
        const UMorvekFlowSubsystem* F = Flow.Get();
        if (!F)
            return 1.f;
        return Channel < 0 ? F->GetMasterVolume() : F->GetAudioVolume(Channel);
    };
    Row.SetValue = [Flow, Channel](float V) {
        UMorvekFlowSubsystem* F = Flow.Get();
        if (!F)
            return;
        // Snapping happens before the store, so the getter and the percentage show the stepped
        // value rather than the raw slider position.
        const float S = FMorvekUISettings::SnapVolume(V);
        if (Channel < 0)
            F->SetMasterVolume(S);
        else
            F->SetAudioVolume(Channel, S);
        // Only the voice channel answers a change with a sample. It comes after the store, so the
        // new volume is already set when the sample is asked for.
        if (Channel == 2)
            if (UMorvekAudio* Audio = UMorvekAudio::Get(F))
                Audio->PlayVoicePreview();
    };
    // Takes a copy of the getter, because Row is a local that is gone once returned and the text
    // closure must not refer to it. The percentage is rounded, since 0.05 steps are not exact in a
    // float and truncation could show one too few.
    std::function<float()> Get = Row.GetValue;
    Row.ValueText = [Get] { return Printf("%d", int32(std::floor(Get() * 100.f + 0.5f))); };
    return Row;
}

// Names are read once, while the rows are being built, and then held by the row as plain strings.
// Fallback must therefore have as many entries as Count, in the same order, so that the indices
// mean the same without a flow.
std::vector<FString> NamesOf(const UMorvekFlowSubsystem* Flow, int32 Count, FString (UMorvekFlowSubsystem::*Name)(int32) const,
                             std::vector<FString> Fallback)
{
    if (!Flow)
        return Fallback;
    std::vector<FString> Names;
    for (int32 I = 0; I < Count; ++I)
        Names.push_back((Flow->*Name)(I));
    return Names;
}
}

float FMorvekUISettings::SnapVolume(float Value)
{
    // Counts in twentieths and rounds to the nearest: 0.33 gives floor(6.6 + 0.5) = 7, so 0.35 is
    // stored.
    return std::floor(Value * 20.f + 0.5f) * 0.05f;
}

float FMorvekUISettings::SensitivityFromShare(float Share)
{
    // Maps 0..1 onto 0.2..3.0 and rounds to tenths: a share of 0.5 gives 0.2 + 1.4 = 1.6. Share is
    // not clamped here, so the caller must keep it within 0..1.
    return std::floor((0.2f + 2.8f * Share) * 10.f + 0.5f) * 0.1f;
}

float FMorvekUISettings::ShareFromSensitivity(float Sensitivity)
{
    // The inverse of SensitivityFromShare without the rounding: the default of 1.0 gives 0.8 /
    // 2.8, about 0.286, which is eight slider steps of 1/28.
    return (Sensitivity - 0.2f) / (3.0f - 0.2f);
}

// Rows are appended and those already present are kept, so the caller decides what stands before
// and after them. InFlow is used directly only for the name lists during this call; what the
// closures keep is the weak pointer.
void FMorvekUISettings::BuildRows(std::vector<FMorvekUIMenuRow>& Rows, UMorvekFlowSubsystem* InFlow, bool bHidden,
                                  std::function<void()> OnKeyBindings, std::function<void()> OnRestart)
{
    const FFlowPtr Flow(InFlow);
    using F = UMorvekFlowSubsystem;
    Rows.push_back(MakeToggle(Flow, "Dream vignette", "V", "Pale mist gathers at the edges of the dream.", true,
                              &F::IsDreamVignetteEnabled, &F::SetDreamVignetteEnabled));
    Rows.push_back(MakeToggle(Flow, "Reduced effects", "", "Fewer flashes, sparkles and jolts.", false, &F::IsReducedEffects,
                              &F::SetReducedEffects));
    Rows.push_back(MakeToggle(Flow, "Screen shake", "", "The picture jolts when a blow lands.", true, &F::IsScreenShakeEnabled,
                              &F::SetScreenShakeEnabled));
    Rows.push_back(MakeToggle(Flow, "Pixel filter on 2D art", "", "The 3D world's pixel look runs over the 2D art as well.", false,
                              &F::IsPixelFilterOnWebArt, &F::SetPixelFilterOnWebArt));
    Rows.push_back(MakeChoice(Flow, "Boss bar", 0, "", "Her health bar: ours, or the web version's.",
                              NamesOf(InFlow, 3, &F::GetLetteringName, {"Ours", "Web", "Web, our lettering"}), 0, &F::GetBossBarStyle,
                              &F::SetBossBarStyle));
    Rows.push_back(MakeVolume(Flow, "Master volume", 4, "Everything you hear.", -1));
    Rows.push_back(MakeVolume(Flow, "Music volume", 0, "The music alone.", 0));
    Rows.push_back(MakeVolume(Flow, "Effects volume", 0, "Blows, steps, the sea.", 1));
    Rows.push_back(MakeVolume(Flow, "Voice volume", 0, "The spoken lines.", 2));

    FMorvekUIMenuRow Mouse;
    Mouse.Label = "Mouse sensitivity";
    Mouse.Kind = EMorvekUIMenuRowKind::Slider;
    Mouse.Description = "How fast the view turns in 3D.";
    // One step moves the sensitivity by 2.8 / 28 = 0.1, the same grain SensitivityFromShare rounds
    // to. A step under half that size would round back to the old value and the slider would not
    // move.
    Mouse.Step = 1.f / 28.f;
    Mouse.GetValue = [Flow] {
        const UMorvekFlowSubsystem* S = Flow.Get();
        return ShareFromSensitivity(S ? S->GetMouseSensitivity() : 1.f);
    };
    Mouse.SetValue = [Flow](float N) {
        if (UMorvekFlowSubsystem* S = Flow.Get())
            S->SetMouseSensitivity(SensitivityFromShare(N));
    };
    // The text shows the stored sensitivity, not the slider share, so the default reads "1.0x"
    // while the slider stands at about 0.286.
    Mouse.ValueText = [Flow] {
        const UMorvekFlowSubsystem* S = Flow.Get();
        return Printf("%.1fx", S ? S->GetMouseSensitivity() : 1.f);
    };
    Rows.push_back(std::move(Mouse));

    Rows.push_back(MakeChoice(Flow, "Movement", 0, "", "How he runs and jumps: as in the 2D game, as in 3D, or the balance of both.",
                              NamesOf(InFlow, 3, &F::GetMovementProfileName, {"Classic 2D", "3D", "Balanced"}), 2, &F::GetMovementProfile,
                              &F::SetMovementProfile));
    Rows.push_back(MakeChoice(Flow, "Voice", 4, "0", "Who speaks the lines.", NamesOf(InFlow, 2, &F::GetVoiceOptionName, {"Turbo", "Base"}),
                              0, &F::GetVoiceOption, &F::SetVoiceOption));
    // Rows.back() is the Voice row just added, so this line must stay directly after that push.
    // The live tag follows a rebinding, which the fixed "0" cannot.
    Rows.back().KeyHintText = BoundKeyTag(Flow, "IA_UI_Voice", "Zero", "0");
    Rows.push_back(MakeChoice(Flow, "Menu keys", 4, "", "What moves the cursor in menus. J, Enter and Space confirm.",
                              {"WASD + arrows", "Arrows", "WASD"}, 0, &F::GetMenuKeys, &F::SetMenuKeys));

    FMorvekUIMenuRow Bindings;
    Bindings.Label = "Key bindings";
    Bindings.Description = "Every action with its key and its gamepad button; change them here.";
    Bindings.OnAccept = std::move(OnKeyBindings);
    Rows.push_back(std::move(Bindings));

    // The hidden rows shift the index of the rows after them, so code that needs a particular row
    // should not rely on a fixed position.
    if (bHidden)
    {
        Rows.push_back(MakeChoice(Flow, "Art style", 4, "", "The look of the picture. Auto: the scene and her attacks choose.",
                                  NamesOf(InFlow, 5, &F::GetArtStyleName, {"Auto (scene)", "Normal", "Ink sketch", "Night blue", "Tape glitch"}),
                                  0, &F::GetArtStyle, &F::SetArtStyle));
        Rows.push_back(MakeToggle(Flow, "Show hitboxes", "", "Thin outlines: where her blows land, your body, your sword's reach.", false,
                                  &F::IsShowHitboxes, &F::SetShowHitboxes));
        Rows.push_back(MakeToggle(Flow, "God mode", "F4", "Nothing can kill you.", false, &F::IsGodMode, &F::SetGodMode));
        Rows.back().KeyHintText = BoundKeyTag(Flow, "IA_UI_GodMode", "F4", "F4");
    }

    FMorvekUIMenuRow Restart;
    Restart.Label = "Restart game";
    Restart.GapAbove = 4;
    Restart.Description = "Clears your progress and starts from the very beginning. It asks first.";
    Restart.OnAccept = std::move(OnRestart);
    Rows.push_back(std::move(Restart));

    Rows.push_back(MakeToggle(Flow, "Voices", "", "Spoken lines. Off: only the words on screen.", true, &F::IsVoicesOn, &F::SetVoices));
    Rows.push_back(MakeToggle(Flow, "Quiet when talking", "", "On: the music and every other sound drop while someone is speaking.", false,
                              &F::IsQuietWhenTalking, &F::SetQuietWhenTalking));
    Rows.push_back(MakeToggle(Flow, "Subtitles", "",
                              "On: what is said appears at the bottom of the screen, with no box. Off: in the dialogue box.", false,
                              &F::IsSubtitleDialogue, &F::SetSubtitleDialogue));
}

// The row has no value of its own: the label is worked out from the flow when asked for, so after
// Accept flips the setting the text follows without a rebuild. Without a flow it shows the mouse
// wording and Accept does nothing.
FMorvekUIMenuRow FMorvekUISettings::MakeLookRow(UMorvekFlowSubsystem* InFlow)
{
    const TWeakObjectPtr<UMorvekFlowSubsystem> Weak = InFlow;
    FMorvekUIMenuRow Row;
    Row.Label = "Look";
    Row.Sound = FName("ui_menu_select");
    Row.LabelText = [Weak]() -> FString {
        const UMorvekFlowSubsystem* F = Weak.Get();
        return F && F->IsArrowKeyLook() ? "Look: Arrow keys" : "Look: Mouse cursor";
    };
    Row.OnAccept = [Weak] {
        if (UMorvekFlowSubsystem* F = Weak.Get())
            F->SetArrowKeyLook(!F->IsArrowKeyLook());
    };
    return Row;
}

void FMorvekUISettings::BuildRestartConfirmRows(std::vector<FMorvekUIMenuRow>& Rows, UMorvekFlowSubsystem* InFlow,
                                                std::function<void()> OnCancel)
{
    const FFlowPtr Flow(InFlow);
    FMorvekUIMenuRow Cancel;
    Cancel.Label = "Cancel";
    Cancel.Sound = NAME_None;
    Cancel.OnAccept = std::move(OnCancel);
    Rows.push_back(std::move(Cancel));
    FMorvekUIMenuRow Restart;
    Restart.Label = "Restart game";
    // Holds the weak pointer only, so confirming after the flow is gone does nothing.
    Restart.OnAccept = [Flow] {
        if (UMorvekFlowSubsystem* F = Flow.Get())
            F->ResetSlotsAndStartNew();
    };
    Rows.push_back(std::move(Restart));
}

namespace
{
FKey BoundBackKey(const UMorvekFlowSubsystem* Flow)
{
    const FKey Default("Escape");
    // The default key is part of the binding id as well as the fallback, so both uses must name
    // the same key or the lookup would ask for a different binding.
    return Flow ? Flow->GetBinding(AMorvekUIDirector::BindingId(FName("IA_UI_Pause"), Default), Default) : Default;
}
}

// The two globals are snapshots. A later change to the setting or the binding reaches them only
// through another call.
void FMorvekUISettings::PublishMenuKeys(const UMorvekFlowSubsystem* Flow)
{
    GMorvekUIMenuKeys = Flow ? Flow->GetMenuKeys() : 0;
    GMorvekUIBackKey = BoundBackKey(Flow).GetFName();
}

FString FMorvekUISettings::FooterHint(const UMorvekFlowSubsystem* Flow, bool bSettingsPage)
{
    // Only the back key follows its binding; the select, change and confirm keys in this line are
    // fixed text.
    const FKey Bound = BoundBackKey(Flow);
    const FString Back = FMorvekUIPixelCanvas::GetKeyDisplayName(Bound) + "  /  B   BACK";
    return bSettingsPage ? "W S   SELECT        A D   CHANGE        " + Back
                         : "W S  /  D-PAD   SELECT        ENTER  /  A   CONFIRM        " + Back;
}
