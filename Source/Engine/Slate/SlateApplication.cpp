/*
 * Connects the input router to the game viewport's widgets and holds the focus, capture and cursor
 * state that decides where an event goes. Initialize installs RouteEvent as the router's widget
 * handler; synthetic events enter through the same router, so they take the same path. Each widget
 * answers with a reply, whose capture request is applied before the handled flag goes back to the
 * router. Focus and capture are weak references, so neither keeps a removed widget alive.
 */
#include "Slate/SlateApplication.h"

#include "Input/InputProcessor.h"
#include "Input/InputRouter.h"
#include "Slate/SlateFontMeasure.h"
#include "Slate/SlateLog.h"
#include "Slate/Widget.h"

FSlateApplication& FSlateApplication::Get()
{
    static FSlateApplication Application;
    return Application;
}

bool FSlateApplication::IsInitialized()
{
    return Get().bInitialized;
}

void FSlateApplication::Initialize(FInputRouter* InRouter)
{
    // A second Initialize first unhooks the old router. Shutdown also drops widgets, focus and
    // platform hooks, so those must be set again afterwards.
    if (bInitialized)
        Shutdown();
    Router = InRouter ? InRouter : &FInputRouter::Get();
    // The handler captures this, which stays valid because the application is a function-local
    // static; Shutdown replaces it with an empty one.
    Router->SetWidgetHandler([this](const FInputEvent& Event) { return RouteEvent(Event); });
    bInitialized = true;
}

void FSlateApplication::Shutdown()
{
    if (Router)
        Router->SetWidgetHandler({});
    Router = nullptr;
    GameViewport.RemoveAllViewportWidgets();
    UserFocus.clear();
    MouseCaptor.reset();
    bViewportHasMouseCapture = false;
    bCursorOverride = false;
    bActive = true;
    Platform = {};
    bInitialized = false;
}

FInputRouter& FSlateApplication::GetRouter() const
{
    // Before Initialize and after Shutdown the process's router answers, so pre-processors and
    // cursor queries work without a widget layer.
    return Router ? *Router : FInputRouter::Get();
}

void FSlateApplication::PaintGameViewport(const FIntPoint& ViewportSize, FOverlayDrawList& Out, const FPaintArgs& Args)
{
    GameViewport.PaintToDrawList(ViewportSize, Out, Args);
}

// ---- Pre-processors and synthetic events ------------------------------------------------------

bool FSlateApplication::RegisterInputPreProcessor(std::shared_ptr<IInputProcessor> Processor, int32 Index)
{
    return GetRouter().RegisterInputPreProcessor(std::move(Processor), Index);
}

void FSlateApplication::UnregisterInputPreProcessor(const std::shared_ptr<IInputProcessor>& Processor)
{
    GetRouter().UnregisterInputPreProcessor(Processor);
}

bool FSlateApplication::ProcessKeyDownEvent(const FKeyEvent& Event)
{
    FInputEvent E = Event;
    // The type is forced on a copy, so whatever type the caller left in the event does not matter.
    E.Type = EInputEventType::KeyDown;
    return GetRouter().InjectEvent(E);
}

bool FSlateApplication::ProcessKeyUpEvent(const FKeyEvent& Event)
{
    FInputEvent E = Event;
    E.Type = EInputEventType::KeyUp;
    return GetRouter().InjectEvent(E);
}

bool FSlateApplication::ProcessMouseMoveEvent(const FPointerEvent& Event)
{
    FInputEvent E = Event;
    E.Type = EInputEventType::MouseMove;
    return GetRouter().InjectEvent(E);
}

bool FSlateApplication::ProcessMouseButtonDownEvent(const FPointerEvent& Event)
{
    FInputEvent E = Event;
    E.Type = EInputEventType::MouseButtonDown;
    return GetRouter().InjectEvent(E);
}

bool FSlateApplication::ProcessMouseButtonUpEvent(const FPointerEvent& Event)
{
    FInputEvent E = Event;
    E.Type = EInputEventType::MouseButtonUp;
    return GetRouter().InjectEvent(E);
}

// ---- Routing to widgets -------------------------------------------------------------------------

bool FSlateApplication::RouteEvent(const FInputEvent& Event)
{
    switch (Event.Type)
    {
    case EInputEventType::KeyDown:
    case EInputEventType::KeyUp:
        return RouteKeyEvent(Event);
    case EInputEventType::MouseMove:
    case EInputEventType::MouseButtonDown:
    case EInputEventType::MouseButtonUp:
        return RouteMouseEvent(Event);
    default:
        return false;
    }
}

bool FSlateApplication::RouteKeyEvent(const FInputEvent& Event)
{
    // The shared pointer keeps the widget alive through its handler, even if that handler removes
    // it from the viewport.
    const std::shared_ptr<SWidget> Focused = GetUserFocusedWidget(Event.UserIndex);
    // A focused widget that is not painted gets no keys; they go on to the player although the
    // focus entry stays.
    if (!Focused || !Focused->IsPainted())
        return false;
    const FReply Reply = Event.Type == EInputEventType::KeyDown ? Focused->OnKeyDown(Focused->GetCachedGeometry(), Event)
                                                                : Focused->OnKeyUp(Focused->GetCachedGeometry(), Event);
    // Applied whether or not the key was handled, so a key handler can also capture or release the
    // mouse.
    ApplyReply(Reply);
    return Reply.IsEventHandled();
}

FReply FSlateApplication::CallMouseHandler(SWidget& Widget, const FInputEvent& Event)
{
    const FGeometry& Geometry = Widget.GetCachedGeometry();
    switch (Event.Type)
    {
    case EInputEventType::MouseButtonDown:
        return Widget.OnMouseButtonDown(Geometry, Event);
    case EInputEventType::MouseButtonUp:
        return Widget.OnMouseButtonUp(Geometry, Event);
    // RouteEvent sends only three mouse types here, so the default case is a mouse move.
    default:
        return Widget.OnMouseMove(Geometry, Event);
    }
}

bool FSlateApplication::RouteMouseEvent(const FInputEvent& Event)
{
    if (const std::shared_ptr<SWidget> Captor = GetMouseCaptor())
    {
        if (GameViewport.HasWidget(Captor.get()) && Captor->IsPainted())
        {
            const FReply Reply = CallMouseHandler(*Captor, Event);
            ApplyReply(Reply);
            // While a captor is live its answer is final: an unhandled event goes on to the
            // player, not to the widgets under the cursor.
            return Reply.IsEventHandled();
        }
        // The same event then falls through to the hit test below, so it is not lost with the
        // capture.
        MouseCaptor.reset();   // removed or hidden: the capture ends with it
    }
    for (const std::shared_ptr<SWidget>& Widget : GameViewport.GetWidgetsUnder(Event.ScreenPosition))
    {
        const FReply Reply = CallMouseHandler(*Widget, Event);
        // An unhandled reply can still change the capture, and the walk then continues with the
        // next widget down.
        ApplyReply(Reply);
        if (Reply.IsEventHandled())
            return true;
    }
    return false;
}

void FSlateApplication::ApplyReply(const FReply& Reply)
{
    // A reply that asks for neither leaves the current capture as it is.
    if (Reply.GetMouseCaptor())
        MouseCaptor = Reply.GetMouseCaptor();
    else if (Reply.ShouldReleaseMouse())
        MouseCaptor.reset();
}

// ---- Focus and capture ----------------------------------------------------------------------------

void FSlateApplication::SetUserFocus(int32 UserIndex, const std::shared_ptr<SWidget>& Widget)
{
    if (Widget)
        UserFocus[UserIndex] = Widget;
    else
        UserFocus.erase(UserIndex);
}

void FSlateApplication::SetAllUserFocusToGameViewport()
{
    UserFocus.clear();
}

std::shared_ptr<SWidget> FSlateApplication::GetUserFocusedWidget(int32 UserIndex) const
{
    const auto It = UserFocus.find(UserIndex);
    // No entry and an expired widget both give null, which counts as focus on the game viewport.
    return It == UserFocus.end() ? nullptr : It->second.lock();
}

void FSlateApplication::SetGameViewportMouseCapture(bool bCapture)
{
    bViewportHasMouseCapture = bCapture;
    if (Platform.SetMouseCapture)
        Platform.SetMouseCapture(bCapture);
}

// ---- Cursor -------------------------------------------------------------------------------------------

FVector2D FSlateApplication::GetCursorPos() const
{
    const FVector2D& RouterCursor = GetRouter().GetCursorPosition();
    // The override holds until the router reports another position. With the router at (400, 300)
    // and SetCursorPos(960, 540), this returns (960, 540) until the router's cursor differs from
    // (400, 300).
    if (bCursorOverride && RouterCursor == RouterCursorAtSet)
        return CursorOverride;
    return RouterCursor;
}

void FSlateApplication::SetCursorPos(const FVector2D& ScreenPosition)
{
    bCursorOverride = true;
    CursorOverride = ScreenPosition;
    // Recorded before the platform warp, so a move event caused by the warp differs from this
    // position and ends the override.
    RouterCursorAtSet = GetRouter().GetCursorPosition();
    if (Platform.WarpCursor)
        Platform.WarpCursor(ScreenPosition);
}

// ---- Rendering services ---------------------------------------------------------------------------

const std::shared_ptr<FSlateFontMeasure>& FSlateApplication::GetFontMeasureService() const
{
    return FSlateFontMeasure::Get();
}

FSlateResourceHandle FSlateApplication::GetResourceHandle(const FSlateBrush& Brush) const
{
    return FSlateResourceHandle::FromBrush(&Brush);
}
