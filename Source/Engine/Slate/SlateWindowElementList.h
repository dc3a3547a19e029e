#pragma once
// FSlateWindowElementList: the draw elements of one paint of the viewport, in the order they were
// made, with the clipping stack and the z-order they are filed under. The viewport's widget
// stack sets the z-order before each widget paints; ToDrawList hands everything to the
// renderer's overlay list, which draws by (z-order, layer) and then submission order.
//
// Clipping: PushClip narrows every following element to the zone (intersected with the zones
// already pushed) until the matching PopClip. Zones are pixel rectangles; a rotated zone clips
// to its bounding box. Elements made inside an empty zone are dropped.

#include "Core/CoreTypes.h"
#include "Core/Math/Vector2f.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateRect.h"

#include <vector>

class FOverlayDrawList;
struct FGeometry;

// A clipping zone: the four corners of a box in absolute pixels.
struct FSlateClippingZone
{
    FVector2f TopLeft;
    FVector2f TopRight;
    FVector2f BottomLeft;
    FVector2f BottomRight;

    explicit FSlateClippingZone(const FPaintGeometry& Geometry);
    explicit FSlateClippingZone(const FGeometry& Geometry);
    explicit FSlateClippingZone(const FSlateRect& AbsoluteRect);

    [[nodiscard]] FSlateRect GetBoundingBox() const;
};

class FSlateWindowElementList
{
public:
    // Returns the new depth of the clipping stack.
    int32 PushClip(const FSlateClippingZone& Zone);
    // Unbalanced pops are ignored (and logged).
    void PopClip();
    [[nodiscard]] int32 GetClippingStackDepth() const { return int32(ClipStack.size()); }

    void SetZOrder(int32 InZOrder) { ZOrder = InZOrder; }
    [[nodiscard]] int32 GetZOrder() const { return ZOrder; }

    // Files an element under the current z-order and clip (the Make functions call this). Returns
    // the filed element, valid until the next AddElement or Reset (its arrays' storage until Reset), or null when it was dropped
    // (no indices, or an empty clipping zone).
    FSlateDrawElement* AddElement(FSlateDrawElement&& Element);
    [[nodiscard]] const std::vector<FSlateDrawElement>& GetDrawElements() const { return Elements; }
    [[nodiscard]] int32 Num() const { return int32(Elements.size()); }

    // Appends every element's triangles to Out.
    void ToDrawList(FOverlayDrawList& Out) const;
    // Drops all elements and clips; the z-order returns to 0. The elements' arrays are kept for
    // the next elements (TakeSpareBuffers), so a list repainted every frame stops allocating.
    void Reset();
    // Gives a new element the arrays of one dropped by Reset, when there are any; the caller fills
    // them (small ones come empty). Arrays of LargeArray entries or more are kept apart from the
    // rest, with their old entries, for an element of known size that resizes and overwrites them
    // entirely: it takes the smallest of them that holds it (else the largest), so it finds last
    // frame's arrays however many small elements came before it.
    void TakeSpareBuffers(FSlateDrawElement& Element, size_t NumVertices = 0, size_t NumIndices = 0);
    static constexpr size_t LargeArray = 4096;
    // Elements the list has room for, and spare arrays kept for them (what a busy frame grew it to).
    [[nodiscard]] size_t GetRoom() const;

private:
    struct FClip
    {
        FSlateRect Rect;
        bool bEmpty = false;
    };
    std::vector<FSlateDrawElement> Elements;
    std::vector<std::vector<FOverlayVertex>> SpareVertices;
    std::vector<std::vector<uint32>> SpareIndices;
    std::vector<std::vector<FOverlayVertex>> LargeSpareVertices;
    std::vector<std::vector<uint32>> LargeSpareIndices;
    std::vector<FClip> ClipStack;
    int32 ZOrder = 0;
};
