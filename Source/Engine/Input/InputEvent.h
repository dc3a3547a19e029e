#pragma once
// FInputEvent: one engine-level input event, as devices produce it and as the router hands it to
// input pre-processors, widgets and the player. FKeyEvent and FPointerEvent name the same type
// where only the key or only the pointer part matters.
//
// Units and axes: screen positions are window pixels, x right, y down (the window's own space);
// cursor deltas likewise. Wheel deltas are notches, positive away from the user (scroll up).
// Axis values follow EKeys: sticks -1..1 with Y up, triggers 0..1.

#include "Core/CoreTypes.h"
#include "Core/Math/Vector2D.h"
#include "Input/Key.h"

enum class EInputEventType : uint8
{
    KeyDown,            // keyboard key, gamepad button or synthesised digital key went down
    KeyUp,
    Char,               // a typed character (text input), separate from the key events
    MouseMove,
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,
    Axis,               // a gamepad axis changed: Key is the axis key, AxisValue its new value
};

struct FInputEvent
{
    EInputEventType Type = EInputEventType::KeyDown;
    FKey Key;                       // key and button events, the mouse button, the axis
    bool bIsRepeat = false;         // KeyDown: an auto-repeat of a key already held
    uint32 Character = 0;           // Char: Unicode code point
    FVector2D ScreenPosition;       // mouse events: the cursor
    FVector2D LastScreenPosition;   // MouseMove: the cursor before this move
    FVector2D CursorDelta;          // MouseMove: motion in pixels (also in relative mouse mode)
    float WheelDelta = 0.f;         // MouseWheel
    float AxisValue = 0.f;          // Axis
    int32 UserIndex = 0;
    int32 ControllerId = INDEX_NONE; // gamepad instance for gamepad events, else INDEX_NONE
    // Set by the router for events that code injected (self-tests) rather than a device.
    bool bInjected = false;

    [[nodiscard]] const FKey& GetKey() const { return Key; }
    [[nodiscard]] bool IsRepeat() const { return bIsRepeat; }
    [[nodiscard]] uint32 GetCharacter() const { return Character; }
    [[nodiscard]] int32 GetUserIndex() const { return UserIndex; }
    [[nodiscard]] const FVector2D& GetScreenSpacePosition() const { return ScreenPosition; }
    [[nodiscard]] const FVector2D& GetLastScreenSpacePosition() const { return LastScreenPosition; }
    [[nodiscard]] const FVector2D& GetCursorDelta() const { return CursorDelta; }
    // The button that changed in a button event (the key of the event).
    [[nodiscard]] const FKey& GetEffectingButton() const { return Key; }
    [[nodiscard]] float GetWheelDelta() const { return WheelDelta; }
    [[nodiscard]] float GetAnalogValue() const { return AxisValue; }
    [[nodiscard]] bool IsMouseEvent() const
    {
        return Type == EInputEventType::MouseMove || Type == EInputEventType::MouseButtonDown ||
               Type == EInputEventType::MouseButtonUp || Type == EInputEventType::MouseWheel;
    }

    [[nodiscard]] static FInputEvent MakeKeyDown(const FKey& Key, bool bIsRepeat = false);
    [[nodiscard]] static FInputEvent MakeKeyUp(const FKey& Key);
    [[nodiscard]] static FInputEvent MakeChar(uint32 Character);
    [[nodiscard]] static FInputEvent MakeMouseMove(const FVector2D& Position, const FVector2D& LastPosition);
    [[nodiscard]] static FInputEvent MakeMouseButtonDown(const FKey& Button, const FVector2D& Position);
    [[nodiscard]] static FInputEvent MakeMouseButtonUp(const FKey& Button, const FVector2D& Position);
    [[nodiscard]] static FInputEvent MakeMouseWheel(float Delta, const FVector2D& Position);
    [[nodiscard]] static FInputEvent MakeAxis(const FKey& AxisKey, float Value, int32 ControllerId = INDEX_NONE);
};

using FKeyEvent = FInputEvent;
using FPointerEvent = FInputEvent;
