#pragma once
// EKeys: the engine's key table. Every key the engine knows is a static member here, and the
// table lists them in one fixed order (mouse, keyboard, gamepad) that key-binding screens iterate
// when they wait for "the first key held down". The order never changes between runs.
//
// The members are dynamically initialised in Keys.cpp: code that runs during static
// initialisation of other files must not read them (look keys up by name instead).

#include "Core/CoreTypes.h"
#include "Input/Key.h"

#include <vector>

namespace EKeyFlags
{
enum Type : uint32
{
    None = 0,
    GamepadKey = 1u << 0,
    MouseButton = 1u << 1,
    Axis1D = 1u << 2,
    Axis2D = 1u << 3,
    Touch = 1u << 4,
};
}

struct FKeyDetails
{
    FKey Key;
    FString Name;          // engine spelling, whatever spelling the FName was first made with
    FString DisplayName;
    uint32 Flags = EKeyFlags::None;
};

struct EKeys
{
    static const FKey AnyKey;

    // Mouse. MouseX/MouseY/Mouse2D carry this frame's motion in pixels, X right and Y up;
    // MouseWheelAxis the wheel's notches this frame (up positive). MouseScrollUp/Down are down for
    // the one frame in which the wheel turned.
    static const FKey MouseX, MouseY, Mouse2D, MouseScrollUp, MouseScrollDown, MouseWheelAxis;
    static const FKey LeftMouseButton, RightMouseButton, MiddleMouseButton, ThumbMouseButton, ThumbMouseButton2;

    // Keyboard.
    static const FKey BackSpace, Tab, Enter, Pause, CapsLock, Escape, SpaceBar;
    static const FKey PageUp, PageDown, End, Home, Left, Up, Right, Down, Insert, Delete;
    static const FKey Zero, One, Two, Three, Four, Five, Six, Seven, Eight, Nine;
    static const FKey A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z;
    static const FKey NumPadZero, NumPadOne, NumPadTwo, NumPadThree, NumPadFour, NumPadFive, NumPadSix,
        NumPadSeven, NumPadEight, NumPadNine;
    static const FKey Multiply, Add, Subtract, Decimal, Divide;
    static const FKey F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12;
    static const FKey NumLock, ScrollLock;
    static const FKey LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, LeftCommand, RightCommand;
    static const FKey Semicolon, Equals, Comma, Hyphen, Period, Slash, Tilde, LeftBracket, Backslash, RightBracket,
        Apostrophe;

    // Gamepad. Stick axes are -1..1 with X right and Y up, after the stick dead zone; trigger axes
    // 0..1. The stick-direction keys (Gamepad_LeftStick_Up, ...) and the digital triggers are
    // synthesised from the analog values (thresholds in GamepadAnalogKeys.h).
    static const FKey Gamepad_LeftX, Gamepad_LeftY, Gamepad_Left2D, Gamepad_RightX, Gamepad_RightY, Gamepad_Right2D;
    static const FKey Gamepad_LeftTriggerAxis, Gamepad_RightTriggerAxis;
    static const FKey Gamepad_LeftThumbstick, Gamepad_RightThumbstick, Gamepad_Special_Left, Gamepad_Special_Right;
    static const FKey Gamepad_FaceButton_Bottom, Gamepad_FaceButton_Right, Gamepad_FaceButton_Left,
        Gamepad_FaceButton_Top;
    static const FKey Gamepad_LeftShoulder, Gamepad_RightShoulder, Gamepad_LeftTrigger, Gamepad_RightTrigger;
    static const FKey Gamepad_DPad_Up, Gamepad_DPad_Down, Gamepad_DPad_Right, Gamepad_DPad_Left;
    static const FKey Gamepad_LeftStick_Up, Gamepad_LeftStick_Down, Gamepad_LeftStick_Right, Gamepad_LeftStick_Left;
    static const FKey Gamepad_RightStick_Up, Gamepad_RightStick_Down, Gamepad_RightStick_Right,
        Gamepad_RightStick_Left;

    // Every key in the table's fixed order.
    [[nodiscard]] static const std::vector<FKeyDetails>& GetAllKeys();
    // The key's entry, or null for a key not in the table.
    [[nodiscard]] static const FKeyDetails* GetKeyDetails(const FKey& Key);
    // The key's position in GetAllKeys(), or INDEX_NONE. Stable for the process: device state
    // stores per-key values by it.
    [[nodiscard]] static int32 GetKeyIndex(const FKey& Key);
    [[nodiscard]] static int32 GetKeyCount() { return int32(GetAllKeys().size()); }
};
