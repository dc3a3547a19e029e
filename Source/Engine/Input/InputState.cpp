/*
 * Keeps one slot per key with a live half, written as events arrive, and a latched half, which the
 * queries read. ApplyEvent changes the live half and records edges; BeginFrame copies live to
 * latched and clears the edges and the motion gathered since the last frame. Held keys and axis
 * values carry over from frame to frame, while edges, mouse motion and wheel turns last for one.
 */
#include "Input/InputState.h"

#include "Input/Keys.h"

namespace
{
struct FAxisPair
{
    const FKey* Key2D;
    const FKey* X;
    const FKey* Y;
};

// The 2D keys read their two 1D keys.
const FAxisPair* FindAxisPair(const FKey& Key)
{
    static const FAxisPair Pairs[] = {
        {&EKeys::Mouse2D, &EKeys::MouseX, &EKeys::MouseY},
        {&EKeys::Gamepad_Left2D, &EKeys::Gamepad_LeftX, &EKeys::Gamepad_LeftY},
        {&EKeys::Gamepad_Right2D, &EKeys::Gamepad_RightX, &EKeys::Gamepad_RightY},
    };
    for (const FAxisPair& P : Pairs)
        if (*P.Key2D == Key)
            return &P;
    return nullptr;
}
}

FInputState::FInputState() : Slots(size_t(EKeys::GetKeyCount()))
{
}

FInputState::FKeySlot* FInputState::FindSlot(const FKey& Key)
{
    const int32 Index = EKeys::GetKeyIndex(Key);
    return Index == INDEX_NONE ? nullptr : &Slots[size_t(Index)];
}

const FInputState::FKeySlot* FInputState::FindSlot(const FKey& Key) const
{
    const int32 Index = EKeys::GetKeyIndex(Key);
    return Index == INDEX_NONE ? nullptr : &Slots[size_t(Index)];
}

void FInputState::SetLiveDown(FKeySlot& Slot, bool bDown)
{
    // Key repeats stop here, so holding a key gives one press edge rather than one per repeat.
    if (Slot.bLiveDown == bDown)
        return;
    // The two edges are separate flags, so down then up within one window sets both, and neither
    // hides the other.
    Slot.bLiveDown = bDown;
    (bDown ? Slot.bPendingPressed : Slot.bPendingReleased) = true;
}

void FInputState::ApplyEvent(const FInputEvent& Event)
{
    switch (Event.Type)
    {
    case EInputEventType::KeyDown:
    case EInputEventType::KeyUp:
    case EInputEventType::MouseButtonDown:
    case EInputEventType::MouseButtonUp:
    {
        if (Event.IsMouseEvent())
            LiveMousePosition = Event.ScreenPosition;
        FKeySlot* Slot = FindSlot(Event.Key);
        if (!Slot || Event.Key.IsAnalog())
            return;
        SetLiveDown(*Slot, Event.Type == EInputEventType::KeyDown || Event.Type == EInputEventType::MouseButtonDown);
        return;
    }
    case EInputEventType::MouseMove:
        LiveMousePosition = Event.ScreenPosition;
        // Moves add up: two moves of (3, 0) and (2, 1) in one window give a frame delta of (5, 1).
        PendingMouseDelta += Event.CursorDelta;
        return;
    case EInputEventType::MouseWheel:
        LiveMousePosition = Event.ScreenPosition;
        PendingWheel += Event.WheelDelta;
        return;
    case EInputEventType::Axis:
        if (FKeySlot* Slot = FindSlot(Event.Key); Slot && Event.Key.IsAxis1D())
            Slot->LiveValue = Event.AxisValue;
        return;
    case EInputEventType::Char:
        return;
    }
}

void FInputState::InputKey(const FKey& Key, bool bPressed)
{
    ApplyEvent(bPressed ? FInputEvent::MakeKeyDown(Key) : FInputEvent::MakeKeyUp(Key));
}

void FInputState::ReleaseAll()
{
    const std::vector<FKeyDetails>& All = EKeys::GetAllKeys();
    for (size_t I = 0; I < Slots.size(); ++I)
    {
        // Digital keys go through SetLiveDown so that held ones report a release; keys already up
        // gain no edge.
        if (All[I].Key.IsAnalog())
            Slots[I].LiveValue = 0.f;
        else
            SetLiveDown(Slots[I], false);
    }
}

void FInputState::BeginFrame()
{
    // The wheel has no up/down of its own: its scroll keys are down for the frame it turned.
    SetLiveDown(*FindSlot(EKeys::MouseScrollUp), PendingWheel > 0.f);
    // Both calls come before the latch loop so their edges land in this same frame. One frame with
    // wheel +1 presses MouseScrollUp, and the next frame without a turn releases it. Turns of +1
    // and -1 in one window sum to 0 and press neither.
    SetLiveDown(*FindSlot(EKeys::MouseScrollDown), PendingWheel < 0.f);

    for (FKeySlot& Slot : Slots)
    {
        Slot.bDown = Slot.bLiveDown;
        Slot.bPressed = Slot.bPendingPressed;
        Slot.bReleased = Slot.bPendingReleased;
        Slot.Value = Slot.LiveValue;
        // Only the edges are cleared; bLiveDown and LiveValue stay, since a held key or stick
        // sends no new event each frame.
        Slot.bPendingPressed = Slot.bPendingReleased = false;
    }

    MousePosition = LiveMousePosition;
    MouseDelta = PendingMouseDelta;
    WheelDelta = PendingWheel;
    PendingMouseDelta = FVector2D();
    PendingWheel = 0.f;

    // This must follow the loop, which has just filled Value from LiveValue. Screen Y grows
    // downward, so a cursor moved 5 pixels up has a delta of -5 and MouseY reads 5.
    FindSlot(EKeys::MouseX)->Value = float(MouseDelta.X);
    FindSlot(EKeys::MouseY)->Value = float(-MouseDelta.Y);
    FindSlot(EKeys::MouseWheelAxis)->Value = WheelDelta;
    ++FrameCount;
}

bool FInputState::IsKeyDown(const FKey& Key) const
{
    const FKeySlot* Slot = FindSlot(Key);
    return Slot && Slot->bDown;
}

bool FInputState::WasKeyPressed(const FKey& Key) const
{
    const FKeySlot* Slot = FindSlot(Key);
    return Slot && Slot->bPressed;
}

bool FInputState::WasKeyReleased(const FKey& Key) const
{
    const FKeySlot* Slot = FindSlot(Key);
    return Slot && Slot->bReleased;
}

float FInputState::GetKeyValue(const FKey& Key) const
{
    // The recursion goes one level deep, because a pair's X key is a 1D key with no pair of its
    // own.
    if (const FAxisPair* Pair = FindAxisPair(Key))
        return GetKeyValue(*Pair->X);
    const FKeySlot* Slot = FindSlot(Key);
    if (!Slot)
        return 0.f;
    if (Key.IsAxis1D())
        return Slot->Value;
    // A tap that began and ended inside the window has bDown false but bPressed true, so it still
    // reads 1.
    return (Slot->bDown || Slot->bPressed) ? 1.f : 0.f;
}

FVector2D FInputState::GetKeyVector(const FKey& Key) const
{
    if (const FAxisPair* Pair = FindAxisPair(Key))
        return FVector2D(GetKeyValue(*Pair->X), GetKeyValue(*Pair->Y));
    return FVector2D(GetKeyValue(Key), 0.0);
}
