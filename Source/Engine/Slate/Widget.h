#pragma once
// SWidget: the base of every overlay widget. A widget is shared (std::shared_ptr; make one with
// std::make_shared and call its own Construct if it has one), painted each frame by the viewport
// it was added to, and asked for its desired size. Widgets repaint every frame, so nothing needs
// invalidating.
//
// Painting: Paint checks the visibility and remembers the geometry, then calls OnPaint, which
// makes draw elements on LayerId and above and returns the highest layer it used (LayerId when it
// drew nothing). Input: the viewport calls the On* handlers with the widget's last painted
// geometry; the defaults answer Unhandled.

#include "Core/CoreTypes.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Vector2D.h"
#include "Input/InputEvent.h"
#include "Slate/Geometry.h"
#include "Slate/Reply.h"
#include "Slate/SlateRect.h"

#include <memory>

class FSlateWindowElementList;

enum class EVisibility : uint8
{
    Visible,                // painted, gets mouse events
    Collapsed,              // not painted, takes no space
    Hidden,                 // not painted
    HitTestInvisible,       // painted, never under the mouse
    SelfHitTestInvisible,   // the same for a widget without children
};

// Per-paint arguments; the frame's time, for widgets that animate from it.
struct FPaintArgs
{
    double CurrentTime = 0.0;
    float DeltaTime = 0.f;
};

// Inherited paint style: a colour and opacity the widget may multiply its colours by.
struct FWidgetStyle
{
    FLinearColor ColorAndOpacityTint = FLinearColor::White;

    [[nodiscard]] const FLinearColor& GetColorAndOpacityTint() const { return ColorAndOpacityTint; }
};

class SWidget : public std::enable_shared_from_this<SWidget>
{
public:
    SWidget() = default;
    virtual ~SWidget() = default;
    SWidget(const SWidget&) = delete;
    SWidget& operator=(const SWidget&) = delete;

    // Paints when visible (Visible, HitTestInvisible, SelfHitTestInvisible); returns the max layer.
    int32 Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& CullingRect,
                FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                bool bParentEnabled) const;

    virtual int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                          FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                          bool bParentEnabled) const = 0;
    // Local units; LayoutScaleMultiplier is 1 here.
    [[nodiscard]] virtual FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const = 0;
    [[nodiscard]] FVector2D GetDesiredSize() const { return ComputeDesiredSize(1.f); }

    void SetVisibility(EVisibility InVisibility) { Visibility = InVisibility; }
    [[nodiscard]] EVisibility GetVisibility() const { return Visibility; }
    [[nodiscard]] bool IsPainted() const;
    // Whether mouse events can land on the widget (Visible only, for widgets without children).
    [[nodiscard]] bool IsHitTestVisible() const { return Visibility == EVisibility::Visible; }
    void SetEnabled(bool bInEnabled) { bEnabled = bInEnabled; }
    [[nodiscard]] bool IsEnabled() const { return bEnabled; }

    // The geometry of the last paint (the viewport root before the first).
    [[nodiscard]] const FGeometry& GetCachedGeometry() const { return CachedGeometry; }
    void SetCachedGeometry(const FGeometry& Geometry) const { CachedGeometry = Geometry; }

    virtual bool SupportsKeyboardFocus() const { return false; }
    virtual FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent);
    virtual FReply OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent);
    virtual FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent);
    virtual FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent);
    virtual FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent);

private:
    EVisibility Visibility = EVisibility::Visible;
    bool bEnabled = true;
    mutable FGeometry CachedGeometry;
};
