#pragma once
// FSlateApplication: the small application facade the game talks to for overlay input and the
// window: the game viewport's widget stack, keyboard focus per user, mouse capture, the cursor,
// whether the window is active, and input pre-processors (kept by the input router, which sees
// every event first).
//
// Event path (set up by Initialize): the input router runs its pre-processors, then hands the
// event here. Key events go to the user's focused widget, if any (focus on the game viewport
// means no widget: keys go on to the player). Mouse events go to the widget holding the mouse
// capture, else to the hit-testable widgets under the cursor from the top down until one
// answers Handled. Whatever no widget handles reaches the player's input.
//
// The platform (the launcher) reports window activity with SetActive and installs hooks that
// move the OS cursor and grab the mouse; without them (headless, tests) only our state changes.
// Game thread only.

#include "Core/CoreTypes.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/Vector2D.h"
#include "Input/InputEvent.h"
#include "Slate/SlateResourceHandle.h"
#include "Slate/ViewportWidgets.h"

#include <functional>
#include <memory>
#include <unordered_map>

class FInputRouter;
class FOverlayDrawList;
class FSlateFontMeasure;
class IInputProcessor;
class SWidget;
struct FSlateBrush;

class FSlateApplication
{
public:
    struct FPlatformHooks
    {
        std::function<void(const FVector2D& ScreenPosition)> WarpCursor;
        std::function<void(bool bCapture)> SetMouseCapture;   // grab and hide (true) or free the OS mouse
    };

    static FSlateApplication& Get();
    // True between Initialize and Shutdown ("is the UI running").
    [[nodiscard]] static bool IsInitialized();

    // Becomes the router's widget layer. Router defaults to the process's router.
    void Initialize(FInputRouter* Router = nullptr);
    // Unhooks from the router and forgets widgets, focus and capture.
    void Shutdown();
    void SetPlatformHooks(FPlatformHooks Hooks) { Platform = std::move(Hooks); }

    [[nodiscard]] FViewportWidgets& GetGameViewportWidgets() { return GameViewport; }
    // Paints the game viewport's widgets into Out (after the HUD canvas, before RenderFrame).
    void PaintGameViewport(const FIntPoint& ViewportSize, FOverlayDrawList& Out, const FPaintArgs& Args = FPaintArgs());

    // ---- Input pre-processors (the router keeps them) ----------------------------------------
    bool RegisterInputPreProcessor(std::shared_ptr<IInputProcessor> Processor, int32 Index = INDEX_NONE);
    void UnregisterInputPreProcessor(const std::shared_ptr<IInputProcessor>& Processor);

    // ---- Synthetic events: the path of a real device; true when something handled them -------
    bool ProcessKeyDownEvent(const FKeyEvent& Event);
    bool ProcessKeyUpEvent(const FKeyEvent& Event);
    bool ProcessMouseMoveEvent(const FPointerEvent& Event);
    bool ProcessMouseButtonDownEvent(const FPointerEvent& Event);
    bool ProcessMouseButtonUpEvent(const FPointerEvent& Event);

    // ---- Focus ---------------------------------------------------------------------------------
    // Null focuses the game viewport.
    void SetUserFocus(int32 UserIndex, const std::shared_ptr<SWidget>& Widget);
    void SetKeyboardFocus(const std::shared_ptr<SWidget>& Widget) { SetUserFocus(0, Widget); }
    void ClearUserFocus(int32 UserIndex) { SetUserFocus(UserIndex, nullptr); }
    // Every user's focus back to the game viewport.
    void SetAllUserFocusToGameViewport();
    [[nodiscard]] std::shared_ptr<SWidget> GetUserFocusedWidget(int32 UserIndex) const;
    [[nodiscard]] bool IsGameViewportFocused(int32 UserIndex) const { return !GetUserFocusedWidget(UserIndex); }

    // ---- Mouse capture -------------------------------------------------------------------------
    // A widget holds it after a reply captured the mouse; the game viewport holds it while the
    // game grabs the mouse (input mode game only).
    [[nodiscard]] std::shared_ptr<SWidget> GetMouseCaptor() const { return MouseCaptor.lock(); }
    [[nodiscard]] bool HasAnyMouseCaptor() const { return GetMouseCaptor() != nullptr || bViewportHasMouseCapture; }
    [[nodiscard]] bool DoesGameViewportHaveMouseCapture() const { return bViewportHasMouseCapture; }
    void SetGameViewportMouseCapture(bool bCapture);
    void ReleaseWidgetMouseCapture() { MouseCaptor.reset(); }

    // ---- Cursor and window ---------------------------------------------------------------------
    // Screen (window) pixels: the last position set, until a mouse event moves it again.
    [[nodiscard]] FVector2D GetCursorPos() const;
    void SetCursorPos(const FVector2D& ScreenPosition);
    // Whether the game window is the active, focused window (the application has one window).
    [[nodiscard]] bool IsActive() const { return bActive; }
    void SetActive(bool bInActive) { bActive = bInActive; }

    // ---- Rendering services --------------------------------------------------------------------
    [[nodiscard]] const std::shared_ptr<FSlateFontMeasure>& GetFontMeasureService() const;
    [[nodiscard]] FSlateResourceHandle GetResourceHandle(const FSlateBrush& Brush) const;

private:
    FSlateApplication() = default;
    bool RouteEvent(const FInputEvent& Event);
    bool RouteKeyEvent(const FInputEvent& Event);
    bool RouteMouseEvent(const FInputEvent& Event);
    static FReply CallMouseHandler(SWidget& Widget, const FInputEvent& Event);
    void ApplyReply(const FReply& Reply);
    [[nodiscard]] FInputRouter& GetRouter() const;

    FInputRouter* Router = nullptr;
    FViewportWidgets GameViewport;
    FPlatformHooks Platform;
    std::unordered_map<int32, std::weak_ptr<SWidget>> UserFocus;
    std::weak_ptr<SWidget> MouseCaptor;
    bool bViewportHasMouseCapture = false;
    bool bActive = true;
    bool bInitialized = false;
    // SetCursorPos's position, valid while the router's cursor is still RouterCursorAtSet.
    bool bCursorOverride = false;
    FVector2D CursorOverride;
    FVector2D RouterCursorAtSet;
};
