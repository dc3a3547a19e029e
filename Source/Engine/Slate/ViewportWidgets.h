#pragma once
// FViewportWidgets: the game viewport's stack of overlay widgets. Widgets are added at a z-order
// and stay until their owner removes them: a map load does not touch the stack, so overlays that
// must outlive a level simply stay added. Each frame Paint lays every widget over the whole
// viewport (FGeometry::MakeViewportRoot) and paints them bottom to top: ascending z-order, equal
// z-orders in the order they were added. Each widget's elements are filed under its z-order and
// its layers continue above the widget painted before it, so ties never interleave.

#include "Core/CoreTypes.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/Vector2D.h"
#include "Slate/Geometry.h"
#include "Slate/SlateWindowElementList.h"
#include "Slate/Widget.h"

#include <memory>
#include <vector>

class FOverlayDrawList;

class FViewportWidgets
{
public:
    // Adding a widget already in the stack moves it to the new z-order (on top of its equals).
    void AddViewportWidgetContent(const std::shared_ptr<SWidget>& Widget, int32 ZOrder = 0);
    void RemoveViewportWidgetContent(const std::shared_ptr<SWidget>& Widget);
    void RemoveAllViewportWidgets();
    [[nodiscard]] bool HasWidget(const SWidget* Widget) const;
    [[nodiscard]] int32 Num() const { return int32(Slots.size()); }
    // Bottom first.
    [[nodiscard]] std::vector<std::shared_ptr<SWidget>> GetWidgetsInPaintOrder() const;
    [[nodiscard]] int32 GetZOrder(const SWidget* Widget) const;   // INDEX_NONE when absent

    // Paints the stack for a viewport of ViewportSize pixels into Elements; returns the top layer.
    int32 Paint(const FIntPoint& ViewportSize, FSlateWindowElementList& Elements, const FPaintArgs& Args = FPaintArgs());
    // Paints into a fresh element list and appends its triangles to Out.
    void PaintToDrawList(const FIntPoint& ViewportSize, FOverlayDrawList& Out, const FPaintArgs& Args = FPaintArgs());
    // At a travel: the frame list gives back the room the old scene's widgets grew it to.
    void ReleaseFrameRoom() { FrameElements = FSlateWindowElementList(); }
    [[nodiscard]] size_t GetFrameRoom() const { return FrameElements.GetRoom(); }

    // The root geometry of the last paint (or of the last size set): where the game viewport is.
    [[nodiscard]] const FGeometry& GetViewportGeometry() const { return ViewportGeometry; }
    [[nodiscard]] const FIntPoint& GetViewportSize() const { return ViewportSize; }
    // Sets the size before the first paint (hit tests use it).
    void SetViewportSize(const FIntPoint& Size);

    // Hit-testable (Visible, painted) widgets under an absolute point, top first.
    [[nodiscard]] std::vector<std::shared_ptr<SWidget>> GetWidgetsUnder(const FVector2D& AbsolutePoint) const;

private:
    struct FSlot
    {
        std::shared_ptr<SWidget> Widget;
        int32 ZOrder = 0;
        uint64 Sequence = 0;
    };
    std::vector<FSlot> Slots;   // kept in paint order
    uint64 NextSequence = 0;
    FIntPoint ViewportSize = FIntPoint(1920, 1080);
    FGeometry ViewportGeometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    // Kept from frame to frame so its elements' arrays are reused.
    FSlateWindowElementList FrameElements;
};
