#pragma once
// IInputProcessor: an input pre-processor. Registered with the input router, it sees key and mouse
// events before widgets and the player, and swallows an event by returning true from its handler
// (the event then goes no further). Every handler defaults to "not handled".

#include "Input/InputEvent.h"

class FInputRouter;

class IInputProcessor
{
public:
    virtual ~IInputProcessor() = default;

    // Once per frame, before the frame's events are routed.
    virtual void Tick(float DeltaTime, FInputRouter& Router) { (void)DeltaTime; (void)Router; }

    virtual bool HandleKeyDownEvent(FInputRouter& Router, const FKeyEvent& Event) { return Unhandled(Router, Event); }
    virtual bool HandleKeyUpEvent(FInputRouter& Router, const FKeyEvent& Event) { return Unhandled(Router, Event); }
    virtual bool HandleAnalogInputEvent(FInputRouter& Router, const FInputEvent& Event) { return Unhandled(Router, Event); }
    virtual bool HandleMouseMoveEvent(FInputRouter& Router, const FPointerEvent& Event) { return Unhandled(Router, Event); }
    virtual bool HandleMouseButtonDownEvent(FInputRouter& Router, const FPointerEvent& Event)
    {
        return Unhandled(Router, Event);
    }
    virtual bool HandleMouseButtonUpEvent(FInputRouter& Router, const FPointerEvent& Event)
    {
        return Unhandled(Router, Event);
    }
    virtual bool HandleMouseWheelOrGestureEvent(FInputRouter& Router, const FPointerEvent& Event)
    {
        return Unhandled(Router, Event);
    }

    [[nodiscard]] virtual const char* GetDebugName() const { return "InputProcessor"; }

private:
    static bool Unhandled(FInputRouter&, const FInputEvent&) { return false; }
};
