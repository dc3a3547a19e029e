#pragma once
// FInputState: the player's view of every key, read once per frame.
//
// Events are applied as they arrive (ApplyEvent, InputKey); BeginFrame then latches everything
// applied since the previous BeginFrame into the frame's view, which all queries read. So every
// reader in a frame sees the same state, and an event injected in the middle of a frame (a
// self-test pressing a key from its tick) counts from the next frame on, never half-way.
//
// Edges: WasKeyPressed / WasKeyReleased report the down and up transitions that happened in the
// latched window, so a key pressed and released between two frames is still seen as pressed for
// one frame (and released), and its value reads 1 for that frame.
//
// Values (GetKeyValue / GetKeyVector): digital keys 1 or 0; MouseX/MouseY the frame's cursor motion
// in pixels with Y up (moving the mouse up is positive); MouseWheelAxis the frame's wheel notches;
// gamepad axes as EKeys documents. 2D keys combine their X and Y keys.
//
// We keep our own state from events rather than asking the platform, because injected events
// never reach the platform's keyboard state.

#include "Core/CoreTypes.h"
#include "Core/Math/Vector2D.h"
#include "Input/InputEvent.h"
#include "Input/Key.h"

#include <vector>

class FInputState
{
public:
    FInputState();

    // Applies one event to the live state (visible after the next BeginFrame). Key-down repeats,
    // character events and events for keys outside the key table change nothing.
    void ApplyEvent(const FInputEvent& Event);
    // Controller-level key input: a digital key pressed (true) or released (false).
    void InputKey(const FKey& Key, bool bPressed);
    // Releases every held digital key and zeroes the gamepad axes (the releases are reported as edges).
    void ReleaseAll();

    // Latches the events applied since the last call into this frame's view. Call once per frame,
    // after the device events of the frame were pumped and before anything reads the state.
    void BeginFrame();

    [[nodiscard]] bool IsKeyDown(const FKey& Key) const;
    [[nodiscard]] bool WasKeyPressed(const FKey& Key) const;
    [[nodiscard]] bool WasKeyReleased(const FKey& Key) const;
    // Digital: 1 when down or pressed in this frame's window, else 0. Axis1D: its value. Axis2D: its X.
    [[nodiscard]] float GetKeyValue(const FKey& Key) const;
    // Axis2D: (X, Y). Any other key: (GetKeyValue, 0).
    [[nodiscard]] FVector2D GetKeyVector(const FKey& Key) const;

    [[nodiscard]] const FVector2D& GetMousePosition() const { return MousePosition; }
    // Cursor motion of the frame in screen pixels (x right, y down).
    [[nodiscard]] const FVector2D& GetMouseDelta() const { return MouseDelta; }
    [[nodiscard]] float GetWheelDelta() const { return WheelDelta; }
    // Number of BeginFrame calls so far.
    [[nodiscard]] uint64 GetFrameCount() const { return FrameCount; }

private:
    struct FKeySlot
    {
        bool bLiveDown = false;
        bool bPendingPressed = false;
        bool bPendingReleased = false;
        float LiveValue = 0.f;

        bool bDown = false;
        bool bPressed = false;
        bool bReleased = false;
        float Value = 0.f;
    };

    FKeySlot* FindSlot(const FKey& Key);
    const FKeySlot* FindSlot(const FKey& Key) const;
    void SetLiveDown(FKeySlot& Slot, bool bDown);

    std::vector<FKeySlot> Slots;   // by EKeys::GetKeyIndex
    FVector2D LiveMousePosition;
    FVector2D PendingMouseDelta;
    float PendingWheel = 0.f;

    FVector2D MousePosition;
    FVector2D MouseDelta;
    float WheelDelta = 0.f;
    uint64 FrameCount = 0;
};
