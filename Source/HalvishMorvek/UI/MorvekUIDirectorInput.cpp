// The UI director's input: eleven actions, the global context (always on) and the menu context
// (menu mode only), menu mode itself, the guarded menu handlers, hold-to-repeat and the toggles.

#include "UI/MorvekUIDirector.h"

#include "Audio/MorvekAudio.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/MorvekPlayerCharacter.h"
#include "UI/MorvekUIHUD.h"
#include "UI/MorvekUIScreen.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Core/PlatformTime.h"
#include "Framework/EnhancedInputLocalPlayerSubsystem.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Input/EnhancedInputComponent.h"
#include "Input/InputAction.h"
#include "Input/InputMappingContext.h"
#include "Slate/SlateApplication.h"

namespace
{
// The menu context ranks above the global one, so if a global action is rebound to a key the menu
// also uses, such as Enter, the menu mapping is evaluated first.
constexpr int32 GlobalPriority = 50;
constexpr int32 MenuPriority = 100;

bool IsDemoReel()
{
    // The static makes the command line be parsed on the first call only; later calls reuse the
    // answer.
    static const bool bDemoReel = FParse::Param(FCommandLine::Get(), "MorvekDemoReel");
    return bDemoReel;
}

void PlayMove(const UObject* Context)
{
    if (UMorvekAudio* Audio = UMorvekAudio::Get(Context))
        Audio->PlayCue(Context, FName("ui_menu_move"));
}
}

UInputAction* AMorvekUIDirector::CreateUIAction(FName Name)
{
    UInputAction* Action = NewObject<UInputAction>(this, Name);
    Action->ValueType = EInputActionValueType::Boolean;
    // Without this the menu actions would not fire while the game is paused, and a pause menu
    // could not be steered.
    Action->bTriggerWhenPaused = true;
    return Action;
}

void AMorvekUIDirector::SetupInput()
{
    APlayerController* PC = GetPlayerController();
    // Does nothing until the controller and its local player subsystem exist, so it can be called
    // repeatedly until it succeeds; bInputReady then stops further calls from binding the handlers
    // twice.
    if (bInputReady || !PC || !PC->GetLocalPlayerSubsystem())
        return;
    // This block runs once per director, which also keeps OnSettingsChanged from being registered
    // twice.
    if (!GlobalContext)
    {
        UpAction = CreateUIAction(FName("IA_UI_Up"));
        DownAction = CreateUIAction(FName("IA_UI_Down"));
        LeftAction = CreateUIAction(FName("IA_UI_Left"));
        RightAction = CreateUIAction(FName("IA_UI_Right"));
        AcceptAction = CreateUIAction(FName("IA_UI_Accept"));
        BackAction = CreateUIAction(FName("IA_UI_Back"));
        PauseAction = CreateUIAction(FName("IA_UI_Pause"));
        DebugAction = CreateUIAction(FName("IA_UI_DebugHUD"));
        VignetteAction = CreateUIAction(FName("IA_UI_DreamVignette"));
        GodAction = CreateUIAction(FName("IA_UI_GodMode"));
        VoiceAction = CreateUIAction(FName("IA_UI_Voice"));

        GlobalContext = NewObject<UInputMappingContext>(this, FName("IMC_MorvekUI_Global"));
        // These keys must match the defaults in the BindingRows table, because binding ids are
        // built from them. With a different key here, the saved binding of that row would no
        // longer be found.
        GlobalContext->MapKey(PauseAction, FKey("Escape"));
        GlobalContext->MapKey(PauseAction, FKey("Gamepad_Special_Right"));
        GlobalContext->MapKey(DebugAction, FKey("F3"));
        GlobalContext->MapKey(GodAction, FKey("F4"));
        GlobalContext->MapKey(VoiceAction, FKey("Zero"));

        MenuContext = NewObject<UInputMappingContext>(this, FName("IMC_MorvekUI_Menu"));
        RebuildMenuContext();
        if (Flow)
            Flow->OnSettingsChanged.AddUObject(this, &AMorvekUIDirector::OnSettingsChanged);
        // The first call records the context's keys as its defaults, so it has to come after the
        // mapping above, while the context still holds them.
        ApplyKeyBindings();
    }

    if (!UIInput)
    {
        UIInput = NewObject<UEnhancedInputComponent>(this, FName("UIInput"));
        PC->PushInputComponent(UIInput);
    }
    // Started fires once per press, so a held key moves the selection once here and UpdateRepeat
    // supplies the further moves. Only the four directions also need their release.
    UIInput->BindAction(UpAction, ETriggerEvent::Started, this, &AMorvekUIDirector::HandleUp);
    UIInput->BindAction(DownAction, ETriggerEvent::Started, this, &AMorvekUIDirector::HandleDown);
    UIInput->BindAction(LeftAction, ETriggerEvent::Started, this, &AMorvekUIDirector::HandleLeft);
    UIInput->BindAction(RightAction, ETriggerEvent::Started, this, &AMorvekUIDirector::HandleRight);
    for (UInputAction* Direction : {UpAction.Get(), DownAction.Get(), LeftAction.Get(), RightAction.Get()})
        UIInput->BindAction(Direction, ETriggerEvent::Completed, this, &AMorvekUIDirector::HandleDirectionReleased);
    UIInput->BindAction(AcceptAction, ETriggerEvent::Started, this, &AMorvekUIDirector::HandleAccept);
    UIInput->BindAction(BackAction, ETriggerEvent::Started, this, &AMorvekUIDirector::HandleBack);
    UIInput->BindAction(PauseAction, ETriggerEvent::Started, this, &AMorvekUIDirector::HandlePause);
    UIInput->BindAction(DebugAction, ETriggerEvent::Started, this, &AMorvekUIDirector::ToggleDebugHud);
    UIInput->BindAction(VignetteAction, ETriggerEvent::Started, this, &AMorvekUIDirector::ToggleDreamVignette);
    UIInput->BindAction(GodAction, ETriggerEvent::Started, this, &AMorvekUIDirector::ToggleGodMode);
    UIInput->BindAction(VoiceAction, ETriggerEvent::Started, this, &AMorvekUIDirector::CycleVoice);

    UEnhancedInputLocalPlayerSubsystem* Input = PC->GetLocalPlayerSubsystem();
    Input->AddMappingContext(GlobalContext, GlobalPriority);
    // SetMenuMode can run before input is ready; it then records the flag but can't add the
    // context, so that is made up for here.
    if (bMenuMode)
        Input->AddMappingContext(MenuContext, MenuPriority);
    bInputReady = true;
}

void AMorvekUIDirector::RebuildMenuContext()
{
    if (!MenuContext)
        return;
    const int32 Keys = Flow ? Flow->GetMenuKeys() : 0;
    // This runs again on every settings change, so old mappings are cleared first; otherwise they
    // would pile up and a dropped key set would stay active.
    MenuContext->UnmapAll();
    MenuContext->MapKey(VignetteAction, FKey("V"));
    // The key lists below follow this order of up, down, left, right, and are matched to it by
    // index.
    UInputAction* const Directions[4] = {UpAction, DownAction, LeftAction, RightAction};
    // A value of 1 leaves out W, S, A and D, a value of 2 leaves out the arrows, and any other
    // value maps both sets. The gamepad directions are mapped in every case.
    if (Keys != 1)
        for (int32 I = 0; I < 4; ++I)
            MenuContext->MapKey(Directions[I], FKey(std::array{"W", "S", "A", "D"}[size_t(I)]));
    if (Keys != 2)
        for (int32 I = 0; I < 4; ++I)
            MenuContext->MapKey(Directions[I], FKey(std::array{"Up", "Down", "Left", "Right"}[size_t(I)]));
    const char* Pad[4][2] = {{"Gamepad_DPad_Up", "Gamepad_LeftStick_Up"}, {"Gamepad_DPad_Down", "Gamepad_LeftStick_Down"},
                             {"Gamepad_DPad_Left", "Gamepad_LeftStick_Left"}, {"Gamepad_DPad_Right", "Gamepad_LeftStick_Right"}};
    for (int32 I = 0; I < 4; ++I)
        for (const char* Key : Pad[I])
            MenuContext->MapKey(Directions[I], FKey(Key));
    for (const char* Key : {"Enter", "SpaceBar", "J", "Gamepad_FaceButton_Bottom"})
        MenuContext->MapKey(AcceptAction, FKey(Key));
    // Escape isn't mapped here, since the global pause action already turns into Back while a
    // screen is open.
    for (const char* Key : {"BackSpace", "Gamepad_FaceButton_Right"})
        MenuContext->MapKey(BackAction, FKey(Key));
    if (APlayerController* PC = GetPlayerController())
        if (UEnhancedInputLocalPlayerSubsystem* Input = PC->GetLocalPlayerSubsystem())
            Input->RequestRebuildControlMappings();
}

void AMorvekUIDirector::SetMenuMode(bool bMenu)
{
    APlayerController* PC = GetPlayerController();
    if (!GetWorld() || !PC)
        return;
    if (UEnhancedInputLocalPlayerSubsystem* Input = PC->GetLocalPlayerSubsystem(); Input && bInputReady)
    {
        // The context is added or removed only when the mode really changes. That needs the old
        // value, so bMenuMode is updated after this block.
        if (bMenu && !bMenuMode)
            Input->AddMappingContext(MenuContext, MenuPriority);
        else if (!bMenu && bMenuMode)
            Input->RemoveMappingContext(MenuContext);
    }
    bMenuMode = bMenu;
    // A direction still held from before would otherwise go on repeating in whatever is shown
    // next.
    HeldDirection = FIntPoint(0, 0);
    PC->bShowMouseCursor = bMenu;
    if (bMenu)
    {
        PC->SetInputMode(FInputModeGameAndUI().SetHideCursorDuringCapture(false));
        if (FSlateApplication::IsInitialized())
            FSlateApplication::Get().SetAllUserFocusToGameViewport();
    }
    else
        PC->SetInputMode(FInputModeGameOnly());
}

void AMorvekUIDirector::OnSettingsChanged()
{
    RebuildMenuContext();
    ApplyKeyBindings();
}

bool AMorvekUIDirector::InputGuarded() const
{
    // Blocks menu input while a new key is awaited, during the short lock after a capture, and
    // when nothing is open. The last test is what lets the handlers use ActiveScreen() without a
    // null check.
    return ListeningRow != INDEX_NONE || FPlatformTime::Seconds() < InputLockUntil || (!Contract && !Screen);
}

void AMorvekUIDirector::HandleMove(int32 DX, int32 DY)
{
    if (!InputGuarded())
        ActiveScreen()->MoveSelection(DX, DY);
}

void AMorvekUIDirector::HandleAccept()
{
    if (!InputGuarded())
        ActiveScreen()->Accept();
}

void AMorvekUIDirector::HandleBack()
{
    if (!InputGuarded())
        ActiveScreen()->Back();
}

void AMorvekUIDirector::PressDirection(int32 DX, int32 DY)
{
    // The first move happens at once. The next comes NavRepeatDelaySeconds later, and after that
    // one every NavRepeatIntervalSeconds while the direction is held.
    HandleMove(DX, DY);
    HeldDirection = FIntPoint(DX, DY);
    NextRepeatAt = FPlatformTime::Seconds() + NavRepeatDelaySeconds;
}

void AMorvekUIDirector::UpdateRepeat(double T)
{
    if (HeldDirection == FIntPoint(0, 0) || T < NextRepeatAt)
        return;
    // Counted from the current time, not from the missed due time, so a long frame yields one move
    // instead of a burst.
    NextRepeatAt = T + NavRepeatIntervalSeconds;
    HandleMove(HeldDirection.X, HeldDirection.Y);
}

void AMorvekUIDirector::HandlePause()
{
    if (IsDemoReel() || (Flow && Flow->IsTransitioning()))
        return;
    // With something open, the pause key works as Back. Going through HandleBack keeps the guard
    // in force, so an Escape that cancels a key capture doesn't also leave the page.
    if (Contract || Screen)
    {
        HandleBack();
        return;
    }
    const AMorvekPlayerCharacter* P = Player.Get();
    if (P && !P->IsDead())
        PauseGame();
}

void AMorvekUIDirector::ToggleDebugHud()
{
    bDebugHud = !bDebugHud;
}

void AMorvekUIDirector::ToggleDreamVignette()
{
    if (!Flow)
        return;
    Flow->SetDreamVignetteEnabled(!Flow->IsDreamVignetteEnabled());
    PlayMove(this);
}

void AMorvekUIDirector::ToggleGodMode()
{
    if (!Flow || !Flow->AreSecretsUnlocked())
        return;
    Flow->SetGodMode(!Flow->IsGodMode());
    PlayMove(this);
    // A missing HUD gives a null pointer here and only the toast is skipped; the setting has
    // already changed.
    if (auto* HudWidget = static_cast<SMorvekUIHUD*>(Hud.get()))
        HudWidget->ShowToast(Flow->IsGodMode() ? "God mode on" : "God mode off", FPlatformTime::Seconds());
}

void AMorvekUIDirector::CycleVoice()
{
    if (!Flow)
        return;
    Flow->SetVoiceOption(Flow->GetVoiceOption() + 1);
    PlayMove(this);
    // The option is read back from Flow, so the toast names the one Flow holds after the change,
    // not the number that was passed in.
    if (auto* HudWidget = static_cast<SMorvekUIHUD*>(Hud.get()))
        HudWidget->ShowToast("Voice: " + Flow->GetVoiceOptionName(Flow->GetVoiceOption()), FPlatformTime::Seconds());
}
