/*
 * Wraps each widget's OnPaint with the shared bookkeeping of geometry, visibility and enabled
 * state, and supplies input handlers that leave events unhandled unless a subclass overrides them.
 */
#include "Slate/Widget.h"

int32 SWidget::Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& CullingRect,
                     FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                     bool bParentEnabled) const
{
    // Stored before the visibility check, so a hidden widget's geometry stays current too; the
    // field is mutable because painting is const.
    CachedGeometry = AllottedGeometry;
    if (!IsPainted())
        return LayerId;
    // A disabled parent disables the widget for this paint without changing its own flag.
    return OnPaint(Args, AllottedGeometry, CullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled && bEnabled);
}

bool SWidget::IsPainted() const
{
    return Visibility == EVisibility::Visible || Visibility == EVisibility::HitTestInvisible ||
        Visibility == EVisibility::SelfHitTestInvisible;
}

FReply SWidget::OnKeyDown(const FGeometry&, const FKeyEvent&)
{
    return FReply::Unhandled();
}

FReply SWidget::OnKeyUp(const FGeometry&, const FKeyEvent&)
{
    return FReply::Unhandled();
}

FReply SWidget::OnMouseButtonDown(const FGeometry&, const FPointerEvent&)
{
    return FReply::Unhandled();
}

FReply SWidget::OnMouseButtonUp(const FGeometry&, const FPointerEvent&)
{
    return FReply::Unhandled();
}

FReply SWidget::OnMouseMove(const FGeometry&, const FPointerEvent&)
{
    return FReply::Unhandled();
}
