/*
 * Puts the user interface of one game world together and switches it between play, pause, the
 * contract after a death and the ending. BeginPlay connects it to input, dialogue and flow events,
 * Tick polls the pawn and the flow's settings and updates whatever is open, and EndPlay takes it
 * all down again. Screen and Contract are separate slots, so a contract can lie over a menu screen
 * and closing one leaves the other. Menu mode, engine pause and time dilation have to change along
 * with these slots, so open and close through the methods here instead of setting the fields.
 */
#include "UI/MorvekUIDirector.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekBoss.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Flow/MorvekConsoleVariables.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Scenes/MorvekSceneBuilder.h"
#include "Scenes/MorvekSceneHost.h"
#include "UI/MorvekSecretCodeInput.h"
#include "UI/MorvekUIDirectorHud.h"
#include "UI/MorvekUIScreen.h"
#include "UI/MorvekUIWorldSubsystem.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Framework/ActorIterator.h"
#include "Framework/EnhancedInputLocalPlayerSubsystem.h"
#include "Framework/GameplayStatics.h"
#include "Framework/HUD.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"
#include "Input/EnhancedInputComponent.h"
#include "Input/InputMappingContext.h"
#include "Slate/SlateApplication.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekUIDirector, CLASS_None)
{
    MORVEK_PROPERTY(DeathScreenDelaySeconds);
    MORVEK_PROPERTY(NavRepeatDelaySeconds);
    MORVEK_PROPERTY(NavRepeatIntervalSeconds);
    MORVEK_PROPERTY(GlobalContext);
    MORVEK_PROPERTY(DefaultPlayerContext);
    MORVEK_PROPERTY(MenuContext);
    MORVEK_PROPERTY(UpAction);
    MORVEK_PROPERTY(DownAction);
    MORVEK_PROPERTY(LeftAction);
    MORVEK_PROPERTY(RightAction);
    MORVEK_PROPERTY(AcceptAction);
    MORVEK_PROPERTY(BackAction);
    MORVEK_PROPERTY(PauseAction);
    MORVEK_PROPERTY(DebugAction);
    MORVEK_PROPERTY(VignetteAction);
    MORVEK_PROPERTY(GodAction);
    MORVEK_PROPERTY(VoiceAction);
    MORVEK_PROPERTY(Flow);
}

namespace
{
// About 31.7 years in seconds, so the pawn's own respawn does not come due in play. Tick swaps it
// with OwnRespawnDelay when the death screen setting changes.
constexpr float UnreachableRespawnDelay = 1.0e9f;   // the contract screen takes the player up instead

// Does nothing for a null widget or before Slate runs, so a screen maker's null result can be
// passed straight in.
void AddToViewport(const std::shared_ptr<SWidget>& Widget, int32 ZOrder)
{
    if (Widget && FSlateApplication::IsInitialized())
        FSlateApplication::Get().GetGameViewportWidgets().AddViewportWidgetContent(Widget, ZOrder);
}

void RemoveFromViewport(const std::shared_ptr<SWidget>& Widget)
{
    if (Widget && FSlateApplication::IsInitialized())
        FSlateApplication::Get().GetGameViewportWidgets().RemoveViewportWidgetContent(Widget);
}

void PlayUICue(const UObject* Context, const char* Cue)
{
    if (UMorvekAudio* Audio = UMorvekAudio::Get(Context))
        Audio->PlayCue(Context, FName(Cue));
}
}

AMorvekUIDirector::AMorvekUIDirector()
{
    PrimaryActorTick.bCanEverTick = true;
    // Menu updates, key capture and hold-to-repeat all run from Tick, so without this the pause
    // screen would freeze with the game.
    PrimaryActorTick.bTickEvenWhenPaused = true;
}

double AMorvekUIDirector::Now()
{
    return FPlatformTime::Seconds();
}

APlayerController* AMorvekUIDirector::GetPlayerController() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
}

AMorvekUIDirector* AMorvekUIDirector::Get(const UObject* WorldContext)
{
    const UMorvekUIWorldSubsystem* UI = UMorvekUIWorldSubsystem::Get(WorldContext);
    return UI ? UI->Director.Get() : nullptr;
}

// ---- Life -------------------------------------------------------------------------------------

void AMorvekUIDirector::BeginPlay()
{
    Super::BeginPlay();
    Flow = UMorvekFlowSubsystem::Get(this);
    SetupInput();
    if (FSlateApplication::IsInitialized())
    {
        // The processor is given this actor, so EndPlay has to unregister it before the actor
        // goes.
        SecretCodeInput = std::make_shared<FMorvekSecretCodeInput>(this);
        FSlateApplication::Get().RegisterInputPreProcessor(SecretCodeInput);
        // The game font is read now, so a damaged file is named at the start whichever screen shows.
        (void)FMorvekUIPainter::GameFontFace();
    }
    SMorvekUIScreen::bIgnoreMouse = FParse::Param(FCommandLine::Get(), "MorvekUITest");
    MorvekMakeHud(*this);
    if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
        Dialogue->OnLineShown.AddUObject(this, &AMorvekUIDirector::OnDialogueLine);
    FString Say;
    // The list is comma-separated as it stands on the command line: the commas do not end it.
    if (FParse::Value(FCommandLine::Get(), "MorvekSay=", Say, false) && !Say.empty())
    {
        SayIds = Str::Split(Say, ",", true);
        NextSayAt = Now() + 2.5;
    }
    // A baseline for this world: OnSceneChanged compares against it to tell whether the victory
    // music has already been started since.
    if (const UMorvekAudio* Audio = UMorvekAudio::Get(this))
        FalseVictoryCountAtStart = Audio->GetPlayCount(FName("music_false_victory"));
    if (Flow)
    {
        Flow->OnSceneChanged.AddUObject(this, &AMorvekUIDirector::OnSceneChanged);
        // The flow may have entered its menu scene before the binding above, so the handler is
        // called by hand. The return matters: the handler has turned menu mode on, and the last
        // line would turn it off again.
        if (UMorvekFlowSubsystem::IsMenuScene(Flow->GetCurrentScene()))
        {
            OnSceneChanged(Flow->GetCurrentScene());
            return;
        }
    }
    SetMenuMode(false);
}

void AMorvekUIDirector::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (SecretCodeInput && FSlateApplication::IsInitialized())
        FSlateApplication::Get().UnregisterInputPreProcessor(SecretCodeInput);
    SecretCodeInput.reset();
    // The style lives in a console variable, which outlasts this actor. It goes back to 0 only if
    // the director forced it, so a value typed at the console survives.
    if (bArtStyleForced)
    {
        SetVfxStyle(0);
        bArtStyleForced = false;
    }
    if (Flow)
    {
        Flow->OnSceneChanged.RemoveAll(this);
        Flow->OnSettingsChanged.RemoveAll(this);
    }
    if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
        Dialogue->OnLineShown.RemoveAll(this);
    // Each widget leaves the viewport before its pointer is reset, because removal needs that
    // pointer.
    RemoveFromViewport(DialogueBox);
    RemoveFromViewport(Contract);
    RemoveFromViewport(Screen);
    RemoveFromViewport(Hud);
    DialogueBox.reset();
    Contract.reset();
    Screen.reset();
    Hud.reset();
    if (APlayerController* PC = GetPlayerController())
    {
        if (UEnhancedInputLocalPlayerSubsystem* Input = PC->GetLocalPlayerSubsystem())
        {
            Input->RemoveMappingContext(GlobalContext);
            // The menu context is mapped only in menu mode, unlike the global one, so it is
            // removed only then.
            if (bMenuMode)
                Input->RemoveMappingContext(MenuContext);
        }
        if (UIInput)
            PC->PopInputComponent(UIInput);
    }
    Super::EndPlay(EndPlayReason);
}

// ---- Tick -------------------------------------------------------------------------------------

void AMorvekUIDirector::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    const double T = Now();
    APlayerController* PC = GetPlayerController();
    if (!GetWorld() || !PC)
        return;
    // Tries again on later ticks while the input could not be set up at begin play.
    if (!bInputReady)
        SetupInput();

    AMorvekPlayerCharacter* Current = Cast<AMorvekPlayerCharacter>(PC->GetPawn());
    if (Current != Player.Get())
        NoticePlayer(Current);

    if (Current && Flow)
    {
        const float S = Flow->GetMouseSensitivity();
        // NoticePlayer sets LastSensitivity to -1, so a new pawn gets its value on the first tick.
        // The setting is a factor on the pawn's own value: 2 with a base of 0.25 gives 0.5.
        if (std::fabs(S - LastSensitivity) > 1e-8f)
        {
            LastSensitivity = S;
            Current->LookSensitivity = S * BaseLookSensitivity;
        }
        const bool bDeathScreen = Flow->IsDeathScreenEnabled();
        // For a new pawn the stored flag is false, which matches its untouched delay. With the
        // setting off nothing is written; with it on, this tick puts in the held-off delay.
        if (bDeathScreen != LastDeathScreenFlag)
        {
            LastDeathScreenFlag = bDeathScreen;
            Current->RespawnDelaySeconds = bDeathScreen ? UnreachableRespawnDelay : OwnRespawnDelay;
        }
    }
    CountOutcomes(Current);
    // The dead are left out, so god mode does not heal a pawn that is waiting to be taken up.
    if (Flow && Flow->IsGodMode() && Current && !Current->IsDead() && Current->Health && Current->Health->MaxHP > Current->Health->SecureHP)
        Current->Health->HealFull();
    ApplyArtStyle();
    // The engine HUD is the debug view; the director's own HUD replaces it otherwise.
    if (AHUD* EngineHud = PC->GetHUD())
        EngineHud->bShowHUD = bDebugHud;
    MorvekTickHud(*this, Current);
    TickSayLines(T);
    if (Contract)
        Contract->UpdateScreen();
    CaptureRebindKey(T);
    if (Screen)
        Screen->UpdateScreen();
    if (!Screen && !Contract)
        return;
    UpdateRepeat(T);
}

// Tick calls this before it writes sensitivity and respawn delay, so a fresh pawn's own values are
// saved before they are overwritten. Null only clears the tracking.
void AMorvekUIDirector::NoticePlayer(AMorvekPlayerCharacter* Current)
{
    Player = Current;
    LastDeathScreenFlag = false;
    LastSensitivity = -1.f;
    if (!Current)
        return;
    BaseLookSensitivity = Current->LookSensitivity;
    OwnRespawnDelay = Current->RespawnDelaySeconds;
    // Cleared first, so the previous pawn's default keys are not taken for this one's.
    PlayerDefaultKeys.clear();
    ApplyKeyBindings();
    const USceneComponent* Root = Current->GetRootComponent();
    // Where the pawn stood when first noticed; RetryAfterDeath puts it back here when the scene
    // does not reload.
    StoredSpot = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
    // Starts from the pawn's latest outcome, so one from before this moment is not counted.
    LastOutcomeTime = Current->Combat ? Current->Combat->LastOutcomeTime : -1000.f;
    // Bound once per pawn: a pawn seen again (after another one) must not count its deaths twice.
    if (Current->Health && DeathBoundPlayer.Get() != Current)
    {
        if (AMorvekPlayerCharacter* Previous = DeathBoundPlayer.Get())
            if (Previous->Health)
                Previous->Health->OnDied.RemoveAll(this);
        Current->Health->OnDied.AddUObject(this, &AMorvekUIDirector::OnPlayerDied);
        DeathBoundPlayer = Current;
    }
}

// A changed time stamp marks a new outcome. The exact float comparison works because the stamp is
// a plain copy. Four perfect parries in a row give PerfectParries 4 and Twinkles 3; a hit then
// drops Twinkles to 0 and leaves PerfectParries at 4. Other outcomes only move the stamp.
void AMorvekUIDirector::CountOutcomes(AMorvekPlayerCharacter* Current)
{
    const UCombatComponent* Combat = Current ? Current->Combat.Get() : nullptr;
    if (!Combat || Combat->LastOutcomeTime == LastOutcomeTime)
        return;
    LastOutcomeTime = Combat->LastOutcomeTime;
    if (Combat->LastOutcome == EDefenseOutcome::Hit)
    {
        ++HitsTaken;
        Twinkles = 0;
    }
    else if (Combat->LastOutcome == EDefenseOutcome::Perfect)
    {
        ++PerfectParries;
        Twinkles = std::min(Twinkles + 1, 3);
    }
}

void AMorvekUIDirector::ApplyArtStyle()
{
    if (!Flow)
        return;
    // Setting 0 leaves the console variable alone, and settings from 1 up are shifted down by one:
    // 1 forces style 0, 3 forces style 2. Going back to 0 undoes the forcing once.
    const int32 Style = Flow->GetArtStyle();
    if (Style > 0)
    {
        if (CVarMorvekVfxStyle.GetValueOnGameThread() != Style - 1)
            SetVfxStyle(Style - 1);
        bArtStyleForced = true;
    }
    else if (bArtStyleForced)
    {
        SetVfxStyle(0);
        bArtStyleForced = false;
    }
}

void AMorvekUIDirector::TickSayLines(double T)
{
    UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this);
    if (SayIds.empty() || !Dialogue || T < NextSayAt || (Flow && Flow->IsTransitioning()))
        return;
    if (!Dialogue->GetActiveLine(this))
    {
        // The index wraps, so the list repeats: with three ids, SayIndex 3 plays the first again.
        Dialogue->PlayLine(this, FName(SayIds[size_t(SayIndex) % SayIds.size()]), false);
        ++SayIndex;
    }
    // Moves on even when a line is still active, so the subsystem is asked about every 0.9 s and
    // not each tick.
    NextSayAt = T + 0.9;
}

void AMorvekUIDirector::OnDialogueLine(const FMorvekDialogueLine& Line)
{
    MorvekShowDialogueLine(*this, Line);
}

// ---- Screens ----------------------------------------------------------------------------------

SMorvekUIScreen* AMorvekUIDirector::ActiveScreen() const
{
    // The contract lies above the menu screen, so it comes first.
    return Contract ? Contract.get() : Screen.get();
}

void AMorvekUIDirector::ShowScreen(const std::shared_ptr<SMorvekUIScreen>& NewScreen)
{
    CloseScreen();
    Screen = NewScreen;
    AddToViewport(Screen, ScreenZOrder);
    SetMenuMode(true);
}

// Leaves menu mode and pause as they are; callers set them to suit what comes next.
void AMorvekUIDirector::CloseScreen()
{
    RemoveFromViewport(Screen);
    Screen.reset();
}

void AMorvekUIDirector::OnSceneChanged(FName Scene)
{
    const FName Ending("Ending"), Credits("Credits");
    if (Scene == Ending || Scene == Credits)
    {
        // Resuming turns menu mode off, so it has to come before the ending's screen turns it on.
        if (bPaused)
            ResumeGame();
        bHudSuppressed = true;
        if (AMorvekPlayerCharacter* P = Player.Get())
        {
            P->SetMoveInput(FVector2D(0.0, 0.0));
            P->ReleaseParry();
            P->SetHolder(this);
            P->bManualCutEnabled = false;
        }
        if (Scene == Ending)
        {
            const AMorvekSceneBuilder* Scene = IMorvekSceneHost::FindActiveScene(GetWorld());
            const bool bCreditsWorld = Scene && Scene->GetSceneName() == Credits;
            UMorvekAudio* Audio = UMorvekAudio::Get(this);
            // Starts the music only if it has not played in this world: with 2 plays at the start
            // and 3 now, it is left alone.
            if (!bCreditsWorld && Audio && Audio->GetPlayCount(FName("music_false_victory")) == FalseVictoryCountAtStart)
                Audio->PlayCue(this, FName("music_false_victory"));
            ShowDeathScreen(true);
            // The ending has its victory screen by now; the credits fall through to the scene
            // screen below.
            return;
        }
    }
    std::shared_ptr<SMorvekUIScreen> Made = MakeSceneScreen(Scene);
    if (Made)
        Made->ShownAt = Now();
    ShowScreen(Made);
}

// With false this only ends a pause; the screen after a death comes from OnPlayerDied.
void AMorvekUIDirector::ShowDeathScreen(bool bVictory)
{
    if (bPaused)
        ResumeGame();
    if (bVictory)
        ShowScreen(MakeVictoryScreen());
}

void AMorvekUIDirector::PauseGame()
{
    // A second pause, or one over an open menu screen, is ignored, so that screen is not replaced.
    if (bPaused || Screen)
        return;
    bPaused = true;
    PlayUICue(this, "ui_pause");
    UGameplayStatics::SetGamePaused(this, true);
    CloseScreen();
    Screen = MakePauseScreen();
    AddToViewport(Screen, ScreenZOrder);
    SetMenuMode(true);
}

void AMorvekUIDirector::ResumeGame()
{
    // Acts only on a pause made by PauseGame, so an engine pause from elsewhere stays.
    if (!bPaused)
        return;
    bPaused = false;
    CloseScreen();
    SetMenuMode(false);
    UGameplayStatics::SetGamePaused(this, false);
    PlayUICue(this, "ui_resume");
}

// Runs from the pawn's death event. With the death screen off it leaves at once and the pawn
// respawns by its own delay. A death while a contract is open is still noted, but opens no second
// one.
void AMorvekUIDirector::OnPlayerDied()
{
    if (!Flow || !Flow->IsDeathScreenEnabled())
        return;
    Flow->NoteDeath();
    for (TActorIterator<AMorvekBoss> It(GetWorld()); It; ++It)
        if (It->GetState() != EBossState::Dead)
        {
            It->SayLine("Boss.PlayerDeath", true);
            // One line is enough: the first boss found that is not dead speaks.
            break;
        }
    if (Contract)
        return;
    // The count is read before it is raised below, so the first contract gets true and later ones
    // false.
    std::shared_ptr<SMorvekUIScreen> Made = FSlateApplication::IsInitialized() ? MakeContractScreen(Flow->ContractCount == 0) : nullptr;
    if (!Made)
    {
        // No contract can take the player up, so he gets up by himself after his own delay (the
        // held-off respawn would otherwise leave him down for good). The flag is re-applied next tick.
        if (AMorvekPlayerCharacter* P = Player.Get())
        {
            P->RespawnDelaySeconds = OwnRespawnDelay;
            if (UWorld* World = GetWorld())
                World->GetTimerManager().SetTimer(P->RespawnTimer, P, &AMorvekPlayerCharacter::Respawn, OwnRespawnDelay, false);
        }
        LastDeathScreenFlag = false;
        return;
    }
    // Has to come before SetMenuMode(true), since resuming switches menu mode off.
    if (bPaused)
        ResumeGame();
    ++Flow->ContractCount;
    Contract = Made;
    AddToViewport(Contract, ContractZOrder);
    SetMenuMode(true);
    // At 0.3 a game second takes about 3.3 real ones; the screens keep their pace on the platform
    // clock.
    UGameplayStatics::SetGlobalTimeDilation(this, ContractFallTimeDilation);
}

void AMorvekUIDirector::CloseContract()
{
    if (!Contract)
        return;
    RemoveFromViewport(Contract);
    Contract.reset();
    UGameplayStatics::SetGlobalTimeDilation(this, 1.f);
    // A pause screen underneath keeps the game paused; a pause without one is lifted here.
    if (!bPaused && UGameplayStatics::IsGamePaused(this))
        UGameplayStatics::SetGamePaused(this, false);
    if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
        Dialogue->ClearLine();
    // A menu screen still open below keeps menu mode.
    if (!Screen)
        SetMenuMode(false);
}

// Tries three ways in turn: the handler, a scene reload, then reviving the pawn on the spot. True
// means play goes on in this world.
bool AMorvekUIDirector::RetryAfterDeath()
{
    // The handler is tested first because calling an empty std::function throws.
    if (RetryHandler && RetryHandler())
    {
        UGameplayStatics::SetGamePaused(this, false);
        return true;
    }
    if (Flow)
    {
        // The fade is set up before RetryScene so that the transition it starts uses it. If none
        // starts, the dither flag is cleared so a later transition does not inherit it.
        Flow->Transition.FadeColor = FLinearColor(1.f, 1.f, 1.f, 1.f);
        Flow->Transition.bDitherFadeIn = true;
        Flow->RetryScene();
        if (Flow->IsTransitioning())
            return false;
        Flow->Transition.bDitherFadeIn = false;
    }
    if (AMorvekPlayerCharacter* P = Player.Get())
    {
        if (P->Health)
            P->Health->ResetHealth();
        P->PlaceAt(StoredSpot, 1.f);
    }
    UGameplayStatics::SetGamePaused(this, false);
    return true;
}

// ---- Accessors --------------------------------------------------------------------------------

FName AMorvekUIDirector::GetScreenName() const
{
    const SMorvekUIScreen* S = ActiveScreen();
    return S ? S->GetPageName() : NAME_None;
}

float AMorvekUIDirector::GetScreenAge() const
{
    const SMorvekUIScreen* S = ActiveScreen();
    return S ? float(Now() - S->ShownAt) : 0.f;
}

FString AMorvekUIDirector::GetSelectedLabel() const
{
    const SMorvekUIScreen* S = ActiveScreen();
    return S ? S->GetSelectedLabel() : FString();
}

// World time stops in a pause and slows with dilation: ten real seconds of the contract's fall add
// about three. GetScreenAge, by contrast, runs on the platform clock.
float AMorvekUIDirector::GetRunSeconds() const
{
    const UWorld* World = GetWorld();
    return World ? float(World->GetTimeSeconds()) : 0.f;
}
