// Key bindings: the fourteen-row table, binding ids built from each mapping's default key, the
// saved bindings applied to the global UI context and the player's context, capture of a new key
// and the rebinding rules with their status lines.

#include "UI/MorvekUIDirector.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "Player/MorvekPlayerCharacter.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIKit.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Framework/EnhancedInputLocalPlayerSubsystem.h"
#include "Framework/PlayerController.h"
#include "Input/InputAction.h"
#include "Input/InputMappingContext.h"
#include "Input/InputModifiers.h"
#include "Input/Keys.h"

namespace
{
// A default key here is also part of the row's identity: saved bindings are looked up by action
// name plus default key, so changing a default makes a binding saved under the old id go unread.
// An empty FKey() means the row has nothing on that device, and a rebind there is refused. The
// four move rows share IA_Move, so only their default keys tell them apart.
const FMorvekBindingRow BindingRows[] = {
    {"Move left", FName("IA_Move"), FKey("A"), FKey()},
    {"Move right", FName("IA_Move"), FKey("D"), FKey()},
    {"Move up / forward", FName("IA_Move"), FKey("W"), FKey()},
    {"Move down / back", FName("IA_Move"), FKey("S"), FKey()},
    {"Jump", FName("IA_Jump"), FKey("SpaceBar"), FKey("Gamepad_FaceButton_Bottom")},
    {"Dash", FName("IA_Dash"), FKey("LeftShift"), FKey("Gamepad_FaceButton_Right")},
    {"Attack", FName("IA_Attack"), FKey("LeftMouseButton"), FKey("Gamepad_FaceButton_Left")},
    {"Parry / guard", FName("IA_Parry"), FKey("F"), FKey("Gamepad_LeftShoulder")},
    {"Super", FName("IA_Super"), FKey("RightMouseButton"), FKey("Gamepad_FaceButton_Top")},
    {"Camera in 3D", FName("IA_ToggleView"), FKey("V"), FKey()},
    {"Pause", FName("IA_UI_Pause"), FKey("Escape"), FKey("Gamepad_Special_Right")},
    {"Voice", FName("IA_UI_Voice"), FKey("Zero"), FKey()},
    {"God mode", FName("IA_UI_GodMode"), FKey("F4"), FKey()},
    {"Debug view", FName("IA_UI_DebugHUD"), FKey("F3"), FKey()},
};

// What a mapping does: its action and the classes of its modifiers in order (a move key's
// direction is its negate and swizzle).
FString MappingMeaning(const FEnhancedActionKeyMapping& Mapping)
{
    // A mapping without an action starts from an empty string. Only modifier classes and their
    // order are compared, so two mappings whose modifiers differ only in their settings count as
    // the same.
    FString Meaning = Mapping.Action ? Mapping.Action->GetName() : FString();
    for (const TObjectPtr<UInputModifier>& Modifier : Mapping.Modifiers)
        if (Modifier)
            Meaning += "|" + Modifier->GetClass()->GetName();
    return Meaning;
}
}

std::span<const FMorvekBindingRow> AMorvekUIDirector::GetBindingRows()
{
    return BindingRows;
}

FName AMorvekUIDirector::BindingId(FName Action, const FKey& DefaultKey)
{
    // Built from the default key, not the current one, so the id stays the same however often the
    // control is rebound. Move left is "IA_Move:A" even while it sits on another key.
    return FName(Printf("%s:%s", Action.ToString().c_str(), DefaultKey.ToString().c_str()));
}

FName AMorvekUIDirector::BindingRowId(int32 Row, bool bGamepad)
{
    if (Row < 0 || Row >= int32(std::size(BindingRows)))
        return NAME_None;
    const FMorvekBindingRow& R = BindingRows[size_t(Row)];
    // A row with no key on that device still yields an id, built from an invalid key, so callers
    // check the default key before they use it.
    return BindingId(R.ActionName, bGamepad ? R.GamepadKey : R.KeyboardKey);
}

FKey AMorvekUIDirector::GetBoundKey(int32 Row, bool bGamepad) const
{
    if (Row < 0 || Row >= int32(std::size(BindingRows)))
        return FKey();
    const FKey& Default = bGamepad ? BindingRows[size_t(Row)].GamepadKey : BindingRows[size_t(Row)].KeyboardKey;
    // Without a flow subsystem the defaults apply. A row with no key on this device skips the
    // lookup and returns its invalid default, which callers test with IsValid.
    if (Flow && Default.IsValid())
        return Flow->GetBinding(BindingRowId(Row, bGamepad), Default);
    return Default;
}

void AMorvekUIDirector::ApplyKeyBindings()
{
    // Clashes go first because the drop writes defaults back into Flow, and the two calls below
    // read their keys from Flow.
    DropClashingBindings();
    ApplyContextBindings(GlobalContext, GlobalDefaultKeys);
    if (const AMorvekPlayerCharacter* P = Player.Get())
        ApplyContextBindings(P->GetMappingContext(), PlayerDefaultKeys);
    // The keys are changed in place inside the contexts, so the input subsystem has to be told to
    // rebuild before the new keys take effect.
    if (APlayerController* PC = GetPlayerController())
        if (UEnhancedInputLocalPlayerSubsystem* Input = PC->GetLocalPlayerSubsystem())
            Input->RequestRebuildControlMappings();
}

void AMorvekUIDirector::ApplyContextBindings(UInputMappingContext* Context, std::vector<FKey>& Defaults)
{
    if (!Context || !Flow)
        return;
    // The first time (or after the context changed shape) the keys it holds are its defaults.
    if (int32(Defaults.size()) != Context->GetNumMappings())
    {
        // The loop below overwrites Mapping.Key, after which the default can no longer be read
        // from the context. That is why the defaults are recorded before it and kept between
        // calls. A changed shape is recognised by the number of mappings alone.
        Defaults.clear();
        for (const FEnhancedActionKeyMapping& Mapping : Context->GetMappings())
            Defaults.push_back(Mapping.Key);
    }
    for (int32 I = 0; I < Context->GetNumMappings(); ++I)
    {
        FEnhancedActionKeyMapping& Mapping = Context->GetMapping(I);
        // The recorded default serves as both part of the id and the fallback, so the result
        // doesn't depend on the key the mapping holds now. A mapping that began on A and now holds
        // Q is still looked up as "IA_Move:A".
        if (Mapping.Action)
            Mapping.Key = Flow->GetBinding(BindingId(FName(Mapping.Action->GetName()), Defaults[size_t(I)]), Defaults[size_t(I)]);
    }
}

void AMorvekUIDirector::EnsureDefaultPlayerContext()
{
    // Built once and kept. It stands in for the character's own context when FindFixedHolder runs
    // with no player alive.
    if (DefaultPlayerContext)
        return;
    DefaultPlayerContext = AMorvekPlayerCharacter::MakeDefaultMappingContext(this);
    DefaultPlayerKeys.clear();
    for (const FEnhancedActionKeyMapping& Mapping : DefaultPlayerContext->GetMappings())
        DefaultPlayerKeys.push_back(Mapping.Key);
}

void AMorvekUIDirector::DropClashingBindings()
{
    if (!Flow)
        return;
    // Has to come before FindFixedHolder, which reads this context and its key list when there is
    // no player.
    EnsureDefaultPlayerContext();
    for (int32 Row = 0; Row < int32(std::size(BindingRows)); ++Row)
        for (const bool bGamepad : {false, true})
        {
            const FKey& Default = bGamepad ? BindingRows[size_t(Row)].GamepadKey : BindingRows[size_t(Row)].KeyboardKey;
            const FKey Bound = GetBoundKey(Row, bGamepad);
            // Rows with no key on this device and rows already on their default are left alone;
            // only a changed key can be dropped here.
            if (!Default.IsValid() || Bound == Default || FindFixedHolder(Row, Bound) == NAME_None)
                continue;
            UE_LOG(LogMorvekUI, Warning, "Key bindings: the saved key %s of %s is fixed to another control; using %s",
                   Bound.ToString().c_str(), BindingRowId(Row, bGamepad).ToString().c_str(), Default.ToString().c_str());
            // Storing the default replaces the clashing key in Flow, so the next pass finds this
            // row on its default and skips it.
            Flow->SetBinding(BindingRowId(Row, bGamepad), Default);
        }
}

void AMorvekUIDirector::BeginRebind(TWeakObjectPtr<AMorvekUIDirector> Director, int32 Row)
{
    AMorvekUIDirector* D = Director.Get();
    // The director is held weakly and may be gone by the time this runs, so both it and the row
    // are checked before any state changes.
    if (!D || Row < 0 || Row >= int32(std::size(BindingRows)))
        return;
    D->ListeningRow = Row;
    // Capture polls for keys that are down, so the key or click that chose the row could be taken
    // as the new binding. Starting at 10.0 s, nothing is read before 10.2 s.
    D->RebindCaptureAt = FPlatformTime::Seconds() + 0.2;
    D->BindingStatus = "Press the new key or button. Esc leaves it as it was.";
}

void AMorvekUIDirector::PaintBindingValue(TWeakObjectPtr<AMorvekUIDirector> Director, int32 Row, FMorvekUIPixelCanvas& Canvas, int32 X,
                                          int32 Y)
{
    const AMorvekUIDirector* D = Director.Get();
    if (!D)
        return;
    if (D->ListeningRow == Row)
    {
        Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, "Press a key...", X, Y, FMorvekUIPainter::Gold(), 1);
        return;
    }
    // The gamepad key is drawn at X and the keyboard key 34 to its left. A missing key shows a
    // dash 8 further left than its icon would start, hence X - 8 and X - 42.
    const FKey Pad = D->GetBoundKey(Row, true), Keyboard = D->GetBoundKey(Row, false);
    if (Pad.IsValid())
        Canvas.DrawKey(Pad, X, Y);
    else
        Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, "-", X - 8, Y, FMorvekUIPainter::Lavender(), 1);
    if (Keyboard.IsValid())
        Canvas.DrawKey(Keyboard, X - 34, Y);
    else
        Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, "-", X - 42, Y, FMorvekUIPainter::Lavender(), 1);
}

void AMorvekUIDirector::CaptureRebindKey(double T)
{
    if (ListeningRow == INDEX_NONE || T < RebindCaptureAt)
        return;
    const APlayerController* PC = GetPlayerController();
    if (!PC)
        return;
    // Only one key is taken per capture; if several are down, the first in the order of GetAllKeys
    // wins.
    for (const FKeyDetails& Details : EKeys::GetAllKeys())
    {
        const FKey& Key = Details.Key;
        if (Key == EKeys::AnyKey || Key.IsAnalog() || Key.IsTouch() || !PC->IsInputKeyDown(Key))
            continue;
        const int32 Row = ListeningRow;
        // Cleared before the key is handled, so listening ends whether the key is accepted,
        // refused or Escape.
        ListeningRow = INDEX_NONE;
        // With ListeningRow cleared, InputGuarded would let menu input through again. The 0.3 s
        // lock keeps the same press from also acting on the menu, as Enter would by accepting the
        // selected row.
        InputLockUntil = T + 0.3;
        // Escape cancels here, so it can't be chosen as a new key through capture.
        if (Key == EKeys::Escape)
            BindingStatus = "Left as it was.";
        else
            RebindRow(Row, Key);
        return;
    }
}

FName AMorvekUIDirector::FindFixedHolder(int32 Row, const FKey& Key) const
{
    const AMorvekPlayerCharacter* P = Player.Get();
    // Row is used as an index without a check; callers pass one already in range.
    const FMorvekBindingRow& R = BindingRows[size_t(Row)];
    // The mappings the table can change are those whose default key is some row's default key.
    auto IsTableMapping = [](FName Action, const FKey& Default) {
        // Compares with the default key, so a mapping is still recognised as the table's after it
        // has been rebound. The IsValid tests keep a row's empty column from matching a mapping
        // whose default is invalid.
        for (const FMorvekBindingRow& B : BindingRows)
            if (B.ActionName == Action && ((B.KeyboardKey.IsValid() && B.KeyboardKey == Default) || (B.GamepadKey.IsValid() && B.GamepadKey == Default)))
                return true;
        return false;
    };
    // Each context is paired with its list of default keys, and both are read with the same index.
    // The loops below skip a pair whose sizes differ, since the index would then not line up.
    const std::pair<const UInputMappingContext*, const std::vector<FKey>*> Contexts[] = {
        P ? std::pair<const UInputMappingContext*, const std::vector<FKey>*>{P->GetMappingContext(), &PlayerDefaultKeys}
          : std::pair<const UInputMappingContext*, const std::vector<FKey>*>{DefaultPlayerContext.Get(), &DefaultPlayerKeys},
        {GlobalContext.Get(), &GlobalDefaultKeys}};
    // What the row's own mapping means, so a fixed key doing the very same thing is no clash.
    FString RowMeaning;
    for (const auto& [Context, Defaults] : Contexts)
        if (Context && int32(Defaults->size()) == Context->GetNumMappings())
            for (int32 I = 0; I < Context->GetNumMappings(); ++I)
            {
                const FEnhancedActionKeyMapping& M = Context->GetMappings()[size_t(I)];
                if (M.Action && FName(M.Action->GetName()) == R.ActionName && ((*Defaults)[size_t(I)] == R.KeyboardKey || (*Defaults)[size_t(I)] == R.GamepadKey))
                    RowMeaning = MappingMeaning(M);
            }
    for (const auto& [Context, Defaults] : Contexts)
    {
        if (!Context || int32(Defaults->size()) != Context->GetNumMappings())
            continue;
        for (int32 I = 0; I < Context->GetNumMappings(); ++I)
        {
            const FEnhancedActionKeyMapping& M = Context->GetMappings()[size_t(I)];
            // The current key is compared, not the default. Table mappings are passed over because
            // RebindRow settles those by swapping.
            if (!M.Action || M.Key != Key || IsTableMapping(FName(M.Action->GetName()), (*Defaults)[size_t(I)]))
                continue;
            if (MappingMeaning(M) != RowMeaning)
                return FName(M.Action->GetName());
        }
    }
    return NAME_None;
}

void AMorvekUIDirector::RebindRow(int32 Row, const FKey& Key)
{
    if (!Flow || Row < 0 || Row >= int32(std::size(BindingRows)) || !Key.IsValid())
        return;
    // The pressed key decides which column changes. A gamepad button pressed for "Camera in 3D" is
    // refused below, because that row has no gamepad default.
    const bool bGamepad = Key.IsGamepadKey();
    const FMorvekBindingRow& R = BindingRows[size_t(Row)];
    if (!(bGamepad ? R.GamepadKey : R.KeyboardKey).IsValid())
    {
        BindingStatus = Printf("%s has no %s to change.", R.Label.c_str(), bGamepad ? "gamepad button" : "key");
        return;
    }
    // A key a fixed mapping gives another action would then do both; it is refused, with or
    // without a character alive.
    EnsureDefaultPlayerContext();
    // Tested before any SetBinding, so a refused key leaves every row as it was.
    if (FindFixedHolder(Row, Key) != NAME_None)
    {
        BindingStatus = Printf("%s is fixed to another control; %s keeps its key.", Key.GetDisplayName().c_str(), R.Label.c_str());
        return;
    }
    // Read before anything is written, as a swap hands this key to the other row. With Jump on
    // SpaceBar and Dash on LeftShift, pressing LeftShift for Jump gives Dash SpaceBar and Jump
    // LeftShift.
    const FKey Old = GetBoundKey(Row, bGamepad);
    BindingStatus = Printf("%s is now %s.", R.Label.c_str(), Key.GetDisplayName().c_str());
    for (int32 I = 0; I < int32(std::size(BindingRows)); ++I)
    {
        const FMorvekBindingRow& Other = BindingRows[size_t(I)];
        // Skipping the row itself means that pressing its present key again causes no swap. Only
        // the same device's column is compared.
        if (I == Row || !(bGamepad ? Other.GamepadKey : Other.KeyboardKey).IsValid() || GetBoundKey(I, bGamepad) != Key)
            continue;
        Flow->SetBinding(BindingRowId(I, bGamepad), Old);
        BindingStatus = Printf("%s is now %s; swapped with %s.", R.Label.c_str(), Key.GetDisplayName().c_str(), Other.Label.c_str());
    }
    Flow->SetBinding(BindingRowId(Row, bGamepad), Key);
}

void AMorvekUIDirector::ResetKeyBindings()
{
    if (!Flow)
        return;
    Flow->ResetKeyBindings();
    BindingStatus = "Every key is back to its default.";
}
