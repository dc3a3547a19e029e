/*
 * Keeps the viewport's widgets in one vector sorted by z-order and then by a rising sequence
 * number, so painting walks it forwards and hit testing walks it backwards. PaintToDrawList drives
 * a frame: it empties the kept element list, has Paint fill it, then converts the result to
 * triangles. Paint also refreshes the root geometry that it hands to each widget, and
 * GetWidgetsUnder later tests points against the geometry each widget cached.
 */
#include "Slate/ViewportWidgets.h"

#include "Slate/SlateLog.h"
#include "Slate/SlateWindowElementList.h"

#include <algorithm>

void FViewportWidgets::AddViewportWidgetContent(const std::shared_ptr<SWidget>& Widget, int32 ZOrder)
{
    if (!Widget)
    {
        UE_LOG(LogSlate, Warning, "AddViewportWidgetContent: null widget ignored");
        return;
    }
    // Erasing first keeps one slot per widget; a widget added again gets a new sequence number and
    // so goes above its equals.
    std::erase_if(Slots, [&Widget](const FSlot& S) { return S.Widget == Widget; });
    // Gives hit tests a geometry to use before the widget's first paint.
    Widget->SetCachedGeometry(ViewportGeometry);
    const FSlot New{Widget, ZOrder, NextSequence++};
    // With z-orders 0, 5, 5, 10 in the stack, a new 5 has the highest sequence number and lands
    // just before the 10.
    const auto At = std::upper_bound(Slots.begin(), Slots.end(), New, [](const FSlot& A, const FSlot& B) {
        return A.ZOrder != B.ZOrder ? A.ZOrder < B.ZOrder : A.Sequence < B.Sequence;
    });
    Slots.insert(At, New);
}

void FViewportWidgets::RemoveViewportWidgetContent(const std::shared_ptr<SWidget>& Widget)
{
    std::erase_if(Slots, [&Widget](const FSlot& S) { return S.Widget == Widget; });
}

void FViewportWidgets::RemoveAllViewportWidgets()
{
    Slots.clear();
}

bool FViewportWidgets::HasWidget(const SWidget* Widget) const
{
    return Widget && std::any_of(Slots.begin(), Slots.end(), [Widget](const FSlot& S) { return S.Widget.get() == Widget; });
}

std::vector<std::shared_ptr<SWidget>> FViewportWidgets::GetWidgetsInPaintOrder() const
{
    std::vector<std::shared_ptr<SWidget>> Out;
    Out.reserve(Slots.size());
    for (const FSlot& S : Slots)
        Out.push_back(S.Widget);
    return Out;
}

int32 FViewportWidgets::GetZOrder(const SWidget* Widget) const
{
    for (const FSlot& S : Slots)
        if (S.Widget.get() == Widget)
            return S.ZOrder;
    return INDEX_NONE;
}

void FViewportWidgets::SetViewportSize(const FIntPoint& Size)
{
    ViewportSize = Size;
    ViewportGeometry = FGeometry::MakeViewportRoot(Size);
}

int32 FViewportWidgets::Paint(const FIntPoint& InViewportSize, FSlateWindowElementList& Elements, const FPaintArgs& Args)
{
    SetViewportSize(InViewportSize);
    // A zero or negative size still gives a culling rectangle one pixel wide or high.
    const FSlateRect Culling(0.f, 0.f, float(std::max(InViewportSize.X, 1)), float(std::max(InViewportSize.Y, 1)));
    // A copy: a widget's paint may add or remove widgets; the change shows next frame.
    const std::vector<FSlot> PaintSlots = Slots;
    int32 Layer = 0;
    // The copied slots share ownership, so a widget removed by an earlier paint stays alive and is
    // still painted this frame.
    for (const FSlot& S : PaintSlots)
    {
        Elements.SetZOrder(S.ZOrder);
        const int32 Depth = Elements.GetClippingStackDepth();
        const int32 MaxLayer = S.Widget->Paint(Args, ViewportGeometry, Culling, Elements, Layer, FWidgetStyle(), true);
        // A clip left behind would narrow the elements of the widgets painted after this one.
        while (Elements.GetClippingStackDepth() > Depth)
        {
            UE_LOG(LogSlate, Warning, "A widget at z-order %d left a clip pushed; popped", S.ZOrder);
            Elements.PopClip();
        }
        // If a widget starts at layer 0 and returns 4, the next starts at 5. One that draws
        // nothing returns its own start layer, so the count still rises by one. The final value is
        // therefore one past the highest layer, or 0 for an empty stack.
        Layer = std::max(Layer, MaxLayer) + 1;
    }
    return Layer;
}

void FViewportWidgets::PaintToDrawList(const FIntPoint& InViewportSize, FOverlayDrawList& Out, const FPaintArgs& Args)
{
    // Must come before Paint, because the list still holds the previous frame's elements.
    FrameElements.Reset();
    Paint(InViewportSize, FrameElements, Args);
    FrameElements.ToDrawList(Out);
}

std::vector<std::shared_ptr<SWidget>> FViewportWidgets::GetWidgetsUnder(const FVector2D& AbsolutePoint) const
{
    std::vector<std::shared_ptr<SWidget>> Out;
    for (auto It = Slots.rbegin(); It != Slots.rend(); ++It)
    {
        const SWidget& W = *It->Widget;
        if (W.IsHitTestVisible() && W.GetCachedGeometry().IsUnderLocation(AbsolutePoint))
            Out.push_back(It->Widget);
    }
    return Out;
}
