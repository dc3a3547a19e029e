/*
 * Sends each input event through the pre-processors, then the widget handler, then the player's
 * state, stopping early when one of the first two handles it. Device events, script events and the
 * Inject helpers all meet in ProcessEvent, which runs the handlers synchronously and returns
 * whether one took the event. The processor list is copied before each walk, so handlers may
 * change it while it is being used.
 */
#include "Input/InputRouter.h"

#include "Input/InputProcessor.h"

#include <algorithm>

FInputRouter& FInputRouter::Get()
{
    static FInputRouter Instance;
    return Instance;
}

bool FInputRouter::RegisterInputPreProcessor(std::shared_ptr<IInputProcessor> Processor, int32 Index)
{
    // Registering twice would make one processor see each event twice, so a duplicate is refused
    // and keeps its old place.
    if (!Processor || std::find(PreProcessors.begin(), PreProcessors.end(), Processor) != PreProcessors.end())
        return false;
    // With two processors registered, Index 0 puts the new one first and Index 2 or more appends
    // it.
    if (Index == INDEX_NONE || Index < 0 || Index >= int32(PreProcessors.size()))
        PreProcessors.push_back(std::move(Processor));
    else
        PreProcessors.insert(PreProcessors.begin() + Index, std::move(Processor));
    return true;
}

void FInputRouter::UnregisterInputPreProcessor(const std::shared_ptr<IInputProcessor>& Processor)
{
    PreProcessors.erase(std::remove(PreProcessors.begin(), PreProcessors.end(), Processor), PreProcessors.end());
}

void FInputRouter::Tick(float DeltaTime)
{
    // The copied shared pointers keep a processor alive through its own Tick even if it
    // unregisters itself there. One removed by an earlier processor is still ticked this time.
    const std::vector<std::shared_ptr<IInputProcessor>> Snapshot = PreProcessors;
    for (const std::shared_ptr<IInputProcessor>& P : Snapshot)
        P->Tick(DeltaTime, *this);
}

bool FInputRouter::RunPreProcessors(const FInputEvent& Event)
{
    // A copy, so a handler that unregisters itself (or another) does not upset the loop.
    const std::vector<std::shared_ptr<IInputProcessor>> Snapshot = PreProcessors;
    for (const std::shared_ptr<IInputProcessor>& P : Snapshot)
    {
        bool bHandled = false;
        switch (Event.Type)
        {
        case EInputEventType::KeyDown: bHandled = P->HandleKeyDownEvent(*this, Event); break;
        case EInputEventType::KeyUp: bHandled = P->HandleKeyUpEvent(*this, Event); break;
        case EInputEventType::Axis: bHandled = P->HandleAnalogInputEvent(*this, Event); break;
        case EInputEventType::MouseMove: bHandled = P->HandleMouseMoveEvent(*this, Event); break;
        case EInputEventType::MouseButtonDown: bHandled = P->HandleMouseButtonDownEvent(*this, Event); break;
        case EInputEventType::MouseButtonUp: bHandled = P->HandleMouseButtonUpEvent(*this, Event); break;
        case EInputEventType::MouseWheel: bHandled = P->HandleMouseWheelOrGestureEvent(*this, Event); break;
        case EInputEventType::Char: break;
        }
        if (bHandled)
            return true;
    }
    return false;
}

bool FInputRouter::ProcessEvent(const FInputEvent& Event)
{
    // Set before any handler runs, so handlers that ask the router see this event's position, and
    // a swallowed move still updates it.
    if (Event.IsMouseEvent())
        CursorPosition = Event.ScreenPosition;

    const bool bRelease = Event.Type == EInputEventType::KeyUp || Event.Type == EInputEventType::MouseButtonUp;
    bool bHandled = Event.Type != EInputEventType::Char && RunPreProcessors(Event);

    // A device click while bIgnoreRealMouse is set skips only the widgets: pre-processors have
    // already seen it, and the player's state still gets it below.
    const bool bWidgetsSee = Event.Type != EInputEventType::Axis && !(Event.IsMouseEvent() && bIgnoreRealMouse && !Event.bInjected);
    if (!bHandled && bWidgetsSee && WidgetHandler)
        bHandled = WidgetHandler(Event);

    // A release that a widget handled still returns true, yet also clears the key here; a handled
    // press stops before this point.
    if ((!bHandled || bRelease) && Event.Type != EInputEventType::Char)
        PlayerState.ApplyEvent(Event);
    return bHandled;
}

bool FInputRouter::InjectEvent(FInputEvent Event)
{
    // The event is taken by value, so these marks stay off the caller's copy.
    Event.bInjected = true;
    Event.UserIndex = 0;
    return ProcessEvent(Event);
}

bool FInputRouter::InjectKeyDown(const FKey& Key, bool bIsRepeat)
{
    return InjectEvent(FInputEvent::MakeKeyDown(Key, bIsRepeat));
}

bool FInputRouter::InjectKeyUp(const FKey& Key)
{
    return InjectEvent(FInputEvent::MakeKeyUp(Key));
}

bool FInputRouter::InjectMouseMove(const FVector2D& Position, const FVector2D& LastPosition)
{
    return InjectEvent(FInputEvent::MakeMouseMove(Position, LastPosition));
}

bool FInputRouter::InjectMouseButtonDown(const FKey& Button, const FVector2D& Position)
{
    return InjectEvent(FInputEvent::MakeMouseButtonDown(Button, Position));
}

bool FInputRouter::InjectMouseButtonUp(const FKey& Button, const FVector2D& Position)
{
    return InjectEvent(FInputEvent::MakeMouseButtonUp(Button, Position));
}
