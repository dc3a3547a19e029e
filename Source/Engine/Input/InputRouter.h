#pragma once
// FInputRouter: where every key and mouse event enters the game, from a device or injected.
//
// Routing order for each event:
//   1. the input pre-processors, in registration order; the first that returns true swallows it;
//   2. the widget layer's handler (the focused widgets); true means handled;
//   3. the player's input state (FInputState), which actions and key queries read.
// Two exceptions keep state sane: key-up and mouse-button-up events always reach the player's
// state, even when swallowed earlier, so a release never leaves a key stuck down; and analog
// (axis) events skip the widget layer. Character events go only to the widget layer.
//
// Injected events (self-tests) take exactly the same path as device events; they are only marked
// bInjected, which matters for bIgnoreRealMouse: while it is set, mouse events that came from a
// device do not reach the widget layer (menus ignore the real mouse), injected ones do.
//
// Controller-level key input (InputKey) bypasses pre-processors and widgets and goes straight to the
// player's state, as a player controller's own key input does.
//
// Game thread only. Handlers may register or unregister pre-processors while an event is routed;
// the change applies from the next event.

#include "Core/CoreTypes.h"
#include "Core/Math/Vector2D.h"
#include "Input/InputEvent.h"
#include "Input/InputState.h"

#include <functional>
#include <memory>
#include <vector>

class IInputProcessor;

class FInputRouter
{
public:
    using FWidgetHandler = std::function<bool(const FInputEvent&)>;

    // The process's router, fed by the platform's device pump.
    static FInputRouter& Get();

    // Adds a pre-processor at Index (appended when INDEX_NONE or past the end). False for null or
    // one already registered.
    bool RegisterInputPreProcessor(std::shared_ptr<IInputProcessor> Processor, int32 Index = INDEX_NONE);
    void UnregisterInputPreProcessor(const std::shared_ptr<IInputProcessor>& Processor);
    [[nodiscard]] int32 GetInputPreProcessorCount() const { return int32(PreProcessors.size()); }

    // The widget layer's entry point (one; a new handler replaces the old, empty removes it).
    void SetWidgetHandler(FWidgetHandler Handler) { WidgetHandler = std::move(Handler); }

    // Routes one event. Returns true when a pre-processor or the widget layer handled it.
    bool ProcessEvent(const FInputEvent& Event);

    // Injection: the same routing as device events (user 0, no modifiers).
    bool InjectEvent(FInputEvent Event);
    bool InjectKeyDown(const FKey& Key, bool bIsRepeat = false);
    bool InjectKeyUp(const FKey& Key);
    bool InjectMouseMove(const FVector2D& Position, const FVector2D& LastPosition);
    bool InjectMouseButtonDown(const FKey& Button, const FVector2D& Position);
    bool InjectMouseButtonUp(const FKey& Button, const FVector2D& Position);

    // Controller-level key input: pressed (true) or released, straight to the player's state.
    void InputKey(const FKey& Key, bool bPressed) { PlayerState.InputKey(Key, bPressed); }

    // Ticks the pre-processors; the frame loop calls it once per frame before pumping events.
    void Tick(float DeltaTime);

    [[nodiscard]] FInputState& GetPlayerState() { return PlayerState; }
    [[nodiscard]] const FInputState& GetPlayerState() const { return PlayerState; }

    // The last cursor position any mouse event carried (device or injected), screen pixels.
    [[nodiscard]] const FVector2D& GetCursorPosition() const { return CursorPosition; }

    void SetIgnoreRealMouse(bool bIgnore) { bIgnoreRealMouse = bIgnore; }
    [[nodiscard]] bool IsIgnoringRealMouse() const { return bIgnoreRealMouse; }

private:
    bool RunPreProcessors(const FInputEvent& Event);

    std::vector<std::shared_ptr<IInputProcessor>> PreProcessors;
    FWidgetHandler WidgetHandler;
    FInputState PlayerState;
    FVector2D CursorPosition;
    bool bIgnoreRealMouse = false;
};
