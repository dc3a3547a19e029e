#pragma once
// APlayerController: the local player's controller, spawned by the game mode. It owns the
// player's camera manager, HUD and mapping contexts (UEnhancedInputLocalPlayerSubsystem).
//
// Input, once per frame in the world's input phase (before any tick group, also while paused):
// the mapping contexts are evaluated against the player's key state (FInputRouter's) and fire the
// bound handlers of, in this order, the controller's own input component, the components pushed
// with PushInputComponent (latest first) and the possessed pawn's (unless its input is disabled).
// Then the look input gathered since the last frame (AddYawInput / AddPitchInput) turns the
// control rotation and the pawn faces it. So action handlers always run before the pawn's tick.
//
// Look input scale: one unit of yaw input turns 2.5 degrees right, one unit of pitch input turns
// 2.5 degrees down (InputYawScale / InputPitchScale), so "AddPitchInput(-y)" looks up for an
// upward mouse or stick y.

#include "Core/Math/IntPoint.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"
#include "Framework/Controller.h"
#include "Input/Key.h"

#include <memory>
#include <vector>

class AHUD;
class APlayerCameraManager;
class SWidget;
class UEnhancedInputComponent;
class UEnhancedInputLocalPlayerSubsystem;
class USceneComponent;

// Controller-level key events (InputKey).
enum EInputEvent : uint8
{
    IE_Pressed,
    IE_Released,
    IE_Repeat,
    IE_DoubleClick,
    IE_Axis,
};

// Who gets keyboard and mouse: the game only (the viewport holds focus and the mouse), the UI
// only (the focused widget), or both (the widget has focus; the game still gets what it leaves).
enum class EInputMode : uint8
{
    GameOnly,
    UIOnly,
    GameAndUI,
};

struct FInputModeGameOnly
{
};

struct FInputModeUIOnly
{
    FInputModeUIOnly& SetWidgetToFocus(std::shared_ptr<SWidget> InWidget)
    {
        WidgetToFocus = std::move(InWidget);
        return *this;
    }
    std::shared_ptr<SWidget> WidgetToFocus;   // null: the game viewport
};

struct FInputModeGameAndUI
{
    FInputModeGameAndUI& SetWidgetToFocus(std::shared_ptr<SWidget> InWidget)
    {
        WidgetToFocus = std::move(InWidget);
        return *this;
    }
    FInputModeGameAndUI& SetHideCursorDuringCapture(bool bInHide)
    {
        bHideCursorDuringCapture = bInHide;
        return *this;
    }
    std::shared_ptr<SWidget> WidgetToFocus;
    bool bHideCursorDuringCapture = true;
};

class APlayerController : public AController
{
    MORVEK_CLASS(APlayerController, AController)
public:
    APlayerController();

    // The cursor is shown over the game while set (the platform reads it each frame).
    bool bShowMouseCursor = false;
    // Degrees per unit of look input (see the header comment).
    float InputYawScale = 2.5f;
    float InputPitchScale = -2.5f;
    float InputRollScale = 1.0f;
    // Spawned with the controller; set before spawning (deferred) to change it.
    UClass* PlayerCameraManagerClass = nullptr;

    [[nodiscard]] bool IsLocalController() const override { return true; }
    [[nodiscard]] bool IsPlayerController() const override { return true; }

    // ---- Camera ----
    [[nodiscard]] APlayerCameraManager* GetPlayerCameraManager() const;
    TObjectPtr<APlayerCameraManager> PlayerCameraManager;
    void SetViewTarget(AActor* NewViewTarget, float BlendTime = 0.0f);
    void SetViewTargetWithBlend(AActor* NewViewTarget, float BlendTime = 0.0f) { SetViewTarget(NewViewTarget, BlendTime); }
    [[nodiscard]] AActor* GetViewTarget() const;
    // The camera's view of the last update (the pawn's eyes before the first one).
    void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const override;
    // Pixel position (origin top-left, Y down) of a world point in a viewport of ViewportSize pixels,
    // through the camera manager's view of the last update, the way the renderer projects it.
    // False behind the camera, without a camera manager or before its first update.
    bool ProjectWorldLocationToScreen(const FVector& WorldLocation, const FIntPoint& ViewportSize, FVector2D& OutScreen) const;
    // The same in the game viewport; false without one.
    bool ProjectWorldLocationToScreen(const FVector& WorldLocation, FVector2D& OutScreen) const;

    // ---- Audio listener: where the player hears from ----
    // Attaches the listener to Component at Location (in Component's frame, turned by its
    // rotation plus Rotation); without a component Location and Rotation are world values.
    void SetAudioListenerOverride(USceneComponent* AttachToComponent, FVector Location, FRotator Rotation);
    void ClearAudioListenerOverride();
    [[nodiscard]] bool HasAudioListenerOverride() const { return bOverrideAudioListener; }
    // The listener this frame: the override, else the camera's view point.
    void GetAudioListenerPosition(FVector& OutLocation, FVector& OutFrontDir, FVector& OutRightDir) const;

    // ---- HUD ----
    // Replaces the HUD by one of NewHUDClass (null: none).
    void ClientSetHUD(UClass* NewHUDClass);
    [[nodiscard]] AHUD* GetHUD() const;
    template <class T>
    [[nodiscard]] T* GetHUD() const { return Cast<T>(GetHUD()); }

    // ---- Rotation input ----
    void AddYawInput(float Value);
    void AddPitchInput(float Value);
    void AddRollInput(float Value);
    [[nodiscard]] const FRotator& GetPendingRotationInput() const { return RotationInput; }

    // ---- Input ----
    void SetInputMode(const FInputModeGameOnly& Mode);
    void SetInputMode(const FInputModeUIOnly& Mode);
    void SetInputMode(const FInputModeGameAndUI& Mode);
    [[nodiscard]] EInputMode GetInputMode() const { return InputMode; }
    [[nodiscard]] bool ShouldShowMouseCursor() const { return bShowMouseCursor; }

    // The player's key state of this frame.
    [[nodiscard]] bool IsInputKeyDown(const FKey& Key) const;
    [[nodiscard]] bool WasInputKeyJustPressed(const FKey& Key) const;
    [[nodiscard]] bool WasInputKeyJustReleased(const FKey& Key) const;
    [[nodiscard]] float GetInputAnalogKeyState(const FKey& Key) const;
    // Controller-level key input: IE_Pressed / IE_Released go straight to the player's key state
    // (no pre-processors, no widgets) and count from the next frame; other events are ignored.
    // True when the event was taken.
    bool InputKey(const FKey& Key, EInputEvent EventType, float AmountDepressed = 1.0f, bool bGamepad = false);

    // The local player's mapping contexts.
    [[nodiscard]] UEnhancedInputLocalPlayerSubsystem* GetLocalPlayerSubsystem() const;
    // The controller's own bindings (evaluated before every other component).
    [[nodiscard]] UEnhancedInputComponent* GetInputComponent() const;
    // Bindings of another object (an actor that wants input) evaluated until popped.
    void PushInputComponent(UEnhancedInputComponent* Component);
    bool PopInputComponent(UEnhancedInputComponent* Component);

    // ---- Hidden actors: never drawn in this player's view (their primitives, each frame) ----
    std::vector<TWeakObjectPtr<AActor>> HiddenActors;
    // Adds the actor once; null is ignored.
    void AddHiddenActor(AActor* Actor);
    // Removes every occurrence.
    void RemoveHiddenActor(AActor* Actor);

    // ---- Pause ----
    bool SetPause(bool bPause);
    [[nodiscard]] bool IsPaused() const;

    // ---- Frame phases (called by the world's hooks) ----
    void ProcessPlayerInput(float DeltaTime);
    void UpdateRotation(float DeltaTime);
    void UpdateCameraManager(float DeltaTime);

    void PostInitializeComponents() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void Destroyed() override;

protected:
    void OnPossess(APawn* InPawn) override;
    void OnUnPossess() override;

private:
    void ApplyInputMode(EInputMode Mode, const std::shared_ptr<SWidget>& Widget);
    void UnhookFromWorld();

    TObjectPtr<AHUD> MyHUD;
    TObjectPtr<UEnhancedInputLocalPlayerSubsystem> InputSubsystem;
    TObjectPtr<UEnhancedInputComponent> InputComponent;
    std::vector<TObjectPtr<UEnhancedInputComponent>> PushedInputComponents;
    FRotator RotationInput = FRotator(0.0, 0.0, 0.0);
    EInputMode InputMode = EInputMode::GameOnly;

    bool bOverrideAudioListener = false;
    TObjectPtr<USceneComponent> AudioListenerComponent;
    FVector AudioListenerLocationOverride = FVector::ZeroVector;
    FRotator AudioListenerRotationOverride = FRotator(0.0, 0.0, 0.0);
    bool bHookedToWorld = false;
};
