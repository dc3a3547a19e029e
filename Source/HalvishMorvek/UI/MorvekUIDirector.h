#pragma once
// AMorvekUIDirector: the one actor of a game world that owns its user interface: the HUD and
// dialogue box hooks, the one open menu screen, the contract screen, the UI input and its two
// mapping contexts, key rebinding and the hidden input sequence. Spawned by the UI world
// subsystem at world begin-play; reached by other code through Get.
//
// It ticks while the game is paused. Every UI clock is the platform clock in seconds ("now"),
// never game time, so menus run while paused. Viewport z-orders: HUD 10, menu screens 100,
// contract screen 120, dialogue box 150 (the flow's fade lies above all).
//
// Files: MorvekUIDirector.cpp (life, tick, screens, pause, death, retry), MorvekUIDirectorInput.cpp
// (actions, contexts, menu mode, handlers, toggles), MorvekUIDirectorBindings.cpp (binding table,
// saved bindings, rebinding), MorvekUIDirectorSecretCode.cpp (the hidden sequence),
// MorvekUIDirectorTravel.cpp (travel), MorvekUIDirectorQueries.cpp (what the UI self-test reads of
// the screens and the HUD). Every operation returns silently when what it needs is
// missing. Game thread only.

#include "CoreMinimal.h"
#include "Core/Math/Box2f.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/Vector2D.h"
#include "Framework/Actor.h"
#include "Input/Key.h"

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class AMorvekPlayerCharacter;
class FMorvekSecretCodeInput;
class FMorvekUIPixelCanvas;
class SMorvekUIScreen;
class SWidget;
class UEnhancedInputComponent;
class UInputAction;
class UInputMappingContext;
class UMorvekFlowSubsystem;
struct FMorvekDialogueLine;

// One row of the key-binding table: an action with its default keyboard (or mouse) key and its
// default gamepad key (none where the row has no gamepad column).
struct FMorvekBindingRow
{
    FString Label;
    FName ActionName;
    FKey KeyboardKey;
    FKey GamepadKey;
};

class AMorvekUIDirector : public AActor
{
    MORVEK_CLASS(AMorvekUIDirector, AActor)
public:
    static constexpr int32 HudZOrder = 10;
    static constexpr int32 ScreenZOrder = 100;
    static constexpr int32 ContractZOrder = 120;
    static constexpr int32 DialogueZOrder = 150;
    // Ten presses of the hidden sequence, by the symbol classes of ClassifySecretKey.
    static constexpr std::array<uint8, 10> SecretSequence = {1, 0, 2, 3, 3, 2, 5, 1, 4, 5};

    AMorvekUIDirector();

    // ---- Reflected ----
    float DeathScreenDelaySeconds = 0.9f;
    float NavRepeatDelaySeconds = 0.38f;     // hold before a held direction repeats
    float NavRepeatIntervalSeconds = 0.11f;  // between repeated moves
    TObjectPtr<UInputMappingContext> GlobalContext;
    TObjectPtr<UInputMappingContext> MenuContext;
    TObjectPtr<UInputAction> UpAction, DownAction, LeftAction, RightAction, AcceptAction, BackAction, PauseAction, DebugAction,
        VignetteAction, GodAction, VoiceAction;
    TObjectPtr<UMorvekFlowSubsystem> Flow;

    // ---- State ----
    TWeakObjectPtr<AMorvekPlayerCharacter> Player;
    std::shared_ptr<SMorvekUIScreen> Screen;
    std::shared_ptr<SWidget> Hud;          // SMorvekUIHUD, made at begin play (MorvekUIDirectorScreens.cpp)
    std::shared_ptr<SWidget> DialogueBox;  // the dialogue box, made beside it
    std::shared_ptr<SMorvekUIScreen> Contract;
    std::shared_ptr<FMorvekSecretCodeInput> SecretCodeInput;
    std::function<bool()> RetryHandler;
    FVector StoredSpot = FVector::ZeroVector;
    bool bInputReady = false;
    bool bMenuMode = false;
    bool bPaused = false;
    bool bDebugHud = false;
    bool bHudSuppressed = false;
    bool bArtStyleForced = false;
    int32 HitsTaken = 0;        // this world's blows that hit the player
    int32 PerfectParries = 0;   // this world's perfect parries (the run's twinkles)
    int32 Twinkles = 0;         // the HUD's gauge: perfect parries since the last hit, at most 3
    float LastOutcomeTime = -1000.f;
    float BaseLookSensitivity = 0.25f;
    float OwnRespawnDelay = 1.5f;
    float LastSensitivity = -1.f;
    bool LastDeathScreenFlag = false;
    int32 FalseVictoryCountAtStart = 0;
    std::vector<FString> SayIds;
    int32 SayIndex = 0;
    double NextSayAt = 0.0;
    FIntPoint HeldDirection = FIntPoint(0, 0);
    double NextRepeatAt = 0.0;
    int32 ListeningRow = INDEX_NONE;
    double RebindCaptureAt = 0.0;
    double InputLockUntil = 0.0;
    FString BindingStatus;
    std::vector<FKey> GlobalDefaultKeys;
    std::vector<FKey> PlayerDefaultKeys;
    // The keys a character maps by default, for the rebinding rules while no character is alive.
    TObjectPtr<UInputMappingContext> DefaultPlayerContext;
    std::vector<FKey> DefaultPlayerKeys;
    std::vector<uint8> CodeHistory;
    int32 CodeProgress = 0;
    TObjectPtr<UEnhancedInputComponent> UIInput;
    // The pawn whose death event the director listens to (bound once per pawn).
    TWeakObjectPtr<AMorvekPlayerCharacter> DeathBoundPlayer;

    // ---- Reaching the director ----
    // The director of the object's world; null without a world or its UI subsystem.
    [[nodiscard]] static AMorvekUIDirector* Get(const UObject* WorldContext);
    // ---- Screens (the screens' own issue supplies the makers' screens; until then they make none) ----
    void ShowScreen(const std::shared_ptr<SMorvekUIScreen>& NewScreen);
    void CloseScreen();
    void PauseGame();
    void ResumeGame();
    void ShowDeathScreen(bool bVictory);
    // Removes the contract screen, restores time, unpauses unless the pause screen is open.
    void CloseContract();
    // The retry after a death: false while the scene reloads under the white dithered fade.
    bool RetryAfterDeath();
    void OnSceneChanged(FName Scene);
    void OnPlayerDied();
    void OnDialogueLine(const FMorvekDialogueLine& Line);
    // Screen makers, one per kind; each gives null until its screen exists.
    [[nodiscard]] virtual std::shared_ptr<SMorvekUIScreen> MakeSceneScreen(FName Scene);
    [[nodiscard]] virtual std::shared_ptr<SMorvekUIScreen> MakePauseScreen();
    [[nodiscard]] virtual std::shared_ptr<SMorvekUIScreen> MakeVictoryScreen();
    [[nodiscard]] virtual std::shared_ptr<SMorvekUIScreen> MakeContractScreen(bool bFirstDeath);
    // Time dilation while the contract screen's fall runs.
    static constexpr float ContractFallTimeDilation = 0.3f;

    // ---- Accessors ----
    [[nodiscard]] FName GetScreenName() const;
    [[nodiscard]] float GetScreenAge() const;
    [[nodiscard]] FString GetSelectedLabel() const;
    [[nodiscard]] float GetRunSeconds() const;
    [[nodiscard]] bool IsMenuMode() const { return bMenuMode; }

    // ---- Queries of screens and HUD (MorvekUIDirectorQueries.cpp) ----
    // The HUD widget exists and is not collapsed.
    [[nodiscard]] bool IsHudVisible() const;
    // The index of the menu screen's row whose label equals Label ignoring case (the contract over
    // it is not searched); INDEX_NONE without a menu screen, rows or match.
    [[nodiscard]] int32 FindItemIndex(const FString& Label) const;
    // What the top screen's selected row shows (its label as painted) when the selection lies in
    // its rows, else the screen's selected label; empty without a screen.
    [[nodiscard]] FString GetSelectedRowLabel() const;
    // The centre of item Index of the top screen as last laid out, in absolute screen pixels;
    // false without a screen.
    bool GetItemScreenPosition(int32 Index, FVector2D& Out) const;
    // The point at Share (0..1) along row Row's slider track of the menu screen as last painted,
    // in absolute screen pixels; false without a menu screen or for a row out of range.
    bool GetSliderScreenPoint(int32 Row, float Share, FVector2D& Out) const;
    // The contract screen's current line text, its phase name ("Fall", "Intro", "Terms", ...) and
    // how many letters of the line are typed; empty, None and 0 without a contract.
    [[nodiscard]] FString GetContractLine() const;
    [[nodiscard]] FName GetContractPhaseName() const;
    [[nodiscard]] int32 GetContractTypedLetters() const;
    // The HUD's boss bar as last painted, in viewport pixels; false when the HUD is missing or
    // collapsed or shows no bar.
    bool GetBossBarRect(FBox2f& Out) const;
    // The dialogue box (or the subtitle line) as last drawn, in viewport pixels; false when nothing
    // was drawn.
    bool GetDialogueBoxRect(FBox2f& Out) const;
    // The dialogue widget has a line up; its speaker, its length and the letters typed so far
    // (at most the length); empty or 0 without a line.
    [[nodiscard]] bool IsDialogueShowing() const;
    [[nodiscard]] FString GetDialogueSpeaker() const;
    [[nodiscard]] int32 GetDialogueLength() const;
    [[nodiscard]] int32 GetDialogueTypedLetters() const;
    // The HUD's Show hitboxes view: body outlines and attack-zone outlines of its last paint, and
    // the paints that outlined the live sword's box since the HUD was made; 0 without a HUD.
    [[nodiscard]] int32 GetHitboxBodyOutlines() const;
    [[nodiscard]] int32 GetHitboxZoneOutlines() const;
    [[nodiscard]] int32 GetHitboxPaintCount() const;

    // ---- UI input (MorvekUIDirectorInput.cpp) ----
    void SetupInput();
    [[nodiscard]] UInputAction* CreateUIAction(FName Name);
    void RebuildMenuContext();
    void SetMenuMode(bool bMenu);
    void OnSettingsChanged();
    void HandleMove(int32 DX, int32 DY);
    void HandleAccept();
    void HandleBack();
    void HandlePause();
    void HandleUp() { PressDirection(0, -1); }
    void HandleDown() { PressDirection(0, 1); }
    void HandleLeft() { PressDirection(-1, 0); }
    void HandleRight() { PressDirection(1, 0); }
    void HandleDirectionReleased() { HeldDirection = FIntPoint(0, 0); }
    void ToggleDebugHud();
    void ToggleDreamVignette();
    void ToggleGodMode();
    void CycleVoice();
    // The hold-to-repeat step of the tick.
    void UpdateRepeat(double Now);

    // ---- Key bindings (MorvekUIDirectorBindings.cpp) ----
    [[nodiscard]] static std::span<const FMorvekBindingRow> GetBindingRows();
    // "<action>:<default key>" of a row's column.
    [[nodiscard]] static FName BindingRowId(int32 Row, bool bGamepad);
    [[nodiscard]] static FName BindingId(FName Action, const FKey& DefaultKey);
    [[nodiscard]] FKey GetBoundKey(int32 Row, bool bGamepad) const;
    void ApplyKeyBindings();
    void ApplyContextBindings(UInputMappingContext* Context, std::vector<FKey>& Defaults);
    static void BeginRebind(TWeakObjectPtr<AMorvekUIDirector> Director, int32 Row);
    void RebindRow(int32 Row, const FKey& Key);
    // A binding row's value on the pixel canvas, right-aligned to X on the row's line Y: the
    // keyboard key's cell ending at X - 34 and the gamepad's at X ("-" where the column has no
    // key), or "Press a key..." while the row listens. Nothing once the director is gone.
    static void PaintBindingValue(TWeakObjectPtr<AMorvekUIDirector> Director, int32 Row, FMorvekUIPixelCanvas& Canvas, int32 X, int32 Y);
    void ResetKeyBindings();
    // Step 13 of the tick: takes the first held key for a listening row.
    void CaptureRebindKey(double Now);
    // The action a mapping outside the binding table gives Key in the player's or the global
    // context, when that is another action or direction than Row's; none otherwise.
    // Without a live character the default character's keys stand in for its context.
    [[nodiscard]] FName FindFixedHolder(int32 Row, const FKey& Key) const;
    void EnsureDefaultPlayerContext();
    // A saved binding that a fixed key of another control already uses falls back to its default
    // (saved so), with one warning each.
    void DropClashingBindings();

    // ---- Hidden sequence (MorvekUIDirectorSecretCode.cpp) ----
    // 0 Up, 1 Down, 2 Left, 3 Right, 4 B, 5 A (keyboard or d-pad/face buttons), 6 any other key.
    [[nodiscard]] static uint8 ClassifySecretKey(const FKey& Key);
    // One key-down: true when the press is swallowed.
    bool FeedSecretCode(const FKey& Key, bool bIsRepeat);

    // ---- Engine ----
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
    void PressDirection(int32 DX, int32 DY);
    [[nodiscard]] bool InputGuarded() const;
    [[nodiscard]] SMorvekUIScreen* ActiveScreen() const;
    void NoticePlayer(AMorvekPlayerCharacter* Current);
    void CountOutcomes(AMorvekPlayerCharacter* Current);
    void ApplyArtStyle();
    void TickSayLines(double Now);
    [[nodiscard]] static double Now();
    class APlayerController* GetPlayerController() const;
};
