/*
 * Builds events from a default FInputEvent by setting the type and the fields that type uses; the
 * remaining fields keep the header's defaults.
 */
#include "Input/InputEvent.h"

FInputEvent FInputEvent::MakeKeyDown(const FKey& Key, bool bIsRepeat)
{
    FInputEvent E;
    E.Type = EInputEventType::KeyDown;
    E.Key = Key;
    E.bIsRepeat = bIsRepeat;
    return E;
}

// Takes no controller, so ControllerId stays INDEX_NONE unless the caller sets it, as
// FGamepadAnalogKeys::Refilter does.
FInputEvent FInputEvent::MakeKeyUp(const FKey& Key)
{
    FInputEvent E;
    E.Type = EInputEventType::KeyUp;
    E.Key = Key;
    return E;
}

FInputEvent FInputEvent::MakeChar(uint32 Character)
{
    FInputEvent E;
    E.Type = EInputEventType::Char;
    E.Character = Character;
    return E;
}

FInputEvent FInputEvent::MakeMouseMove(const FVector2D& Position, const FVector2D& LastPosition)
{
    FInputEvent E;
    E.Type = EInputEventType::MouseMove;
    E.ScreenPosition = Position;
    E.LastScreenPosition = LastPosition;
    // With y down, a move from (100, 50) to (110, 40) gives (10, -10): right and up.
    E.CursorDelta = Position - LastPosition;
    return E;
}

FInputEvent FInputEvent::MakeMouseButtonDown(const FKey& Button, const FVector2D& Position)
{
    FInputEvent E;
    E.Type = EInputEventType::MouseButtonDown;
    E.Key = Button;
    E.ScreenPosition = Position;
    // A button event has no motion, so both positions are equal and CursorDelta stays zero.
    E.LastScreenPosition = Position;
    return E;
}

FInputEvent FInputEvent::MakeMouseButtonUp(const FKey& Button, const FVector2D& Position)
{
    // Shares the button and position setup; the type must then be overwritten, since it arrives as
    // MouseButtonDown.
    FInputEvent E = MakeMouseButtonDown(Button, Position);
    E.Type = EInputEventType::MouseButtonUp;
    return E;
}

FInputEvent FInputEvent::MakeMouseWheel(float Delta, const FVector2D& Position)
{
    FInputEvent E;
    E.Type = EInputEventType::MouseWheel;
    E.WheelDelta = Delta;
    E.ScreenPosition = Position;
    E.LastScreenPosition = Position;
    return E;
}

FInputEvent FInputEvent::MakeAxis(const FKey& AxisKey, float Value, int32 ControllerId)
{
    FInputEvent E;
    E.Type = EInputEventType::Axis;
    E.Key = AxisKey;
    E.AxisValue = Value;
    E.ControllerId = ControllerId;
    return E;
}
