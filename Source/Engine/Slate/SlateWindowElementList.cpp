/*
 * Collects draw elements, stamps each with the current ZOrder and clip rectangle, and hands them
 * to the overlay draw list in the order they were added. Clips nest: PushClip narrows a new zone
 * by the one on top, so AddElement reads only the top entry. Reset empties the list but saves
 * vertex and index arrays in spare pools, from which TakeSpareBuffers equips new elements.
 * ToDrawList must therefore run before Reset.
 */
#include "Slate/SlateWindowElementList.h"

#include "Render/OverlayDrawList.h"
#include "Slate/Geometry.h"
#include "Slate/SlateLog.h"

#include <algorithm>
#include <cmath>

FSlateClippingZone::FSlateClippingZone(const FPaintGeometry& Geometry)
{
    const FSlateRenderTransform& T = Geometry.GetAccumulatedRenderTransform();
    const FVector2f& S = Geometry.GetLocalSize();
    TopLeft = T.TransformPoint(FVector2f(0.f, 0.f));
    TopRight = T.TransformPoint(FVector2f(S.X, 0.f));
    BottomLeft = T.TransformPoint(FVector2f(0.f, S.Y));
    BottomRight = T.TransformPoint(S);
}

FSlateClippingZone::FSlateClippingZone(const FGeometry& Geometry) : FSlateClippingZone(Geometry.ToPaintGeometry()) {}

FSlateClippingZone::FSlateClippingZone(const FSlateRect& AbsoluteRect)
    : TopLeft(AbsoluteRect.Left, AbsoluteRect.Top), TopRight(AbsoluteRect.Right, AbsoluteRect.Top),
      BottomLeft(AbsoluteRect.Left, AbsoluteRect.Bottom), BottomRight(AbsoluteRect.Right, AbsoluteRect.Bottom)
{
}

FSlateRect FSlateClippingZone::GetBoundingBox() const
{
    return FSlateRect(std::min({TopLeft.X, TopRight.X, BottomLeft.X, BottomRight.X}),
                      std::min({TopLeft.Y, TopRight.Y, BottomLeft.Y, BottomRight.Y}),
                      std::max({TopLeft.X, TopRight.X, BottomLeft.X, BottomRight.X}),
                      std::max({TopLeft.Y, TopRight.Y, BottomLeft.Y, BottomRight.Y}));
}

int32 FSlateWindowElementList::PushClip(const FSlateClippingZone& Zone)
{
    FClip Clip;
    // Clipping works on the axis-aligned box, so a 100 x 100 zone rotated by 45 degrees clips to
    // about 141 x 141 pixels.
    Clip.Rect = Zone.GetBoundingBox();
    Clip.bEmpty = Clip.Rect.IsEmpty();
    if (!ClipStack.empty() && !Clip.bEmpty)
    {
        const FClip& Outer = ClipStack.back();
        // Emptiness is inherited, so nothing pushed inside an empty clip can draw. The empty entry
        // is still pushed, which keeps each PushClip paired with its PopClip.
        Clip.bEmpty = Outer.bEmpty;
        Clip.Rect = Outer.Rect.IntersectionWith(Clip.Rect);
        Clip.bEmpty = Clip.bEmpty || Clip.Rect.IsEmpty();
    }
    ClipStack.push_back(Clip);
    return int32(ClipStack.size());
}

void FSlateWindowElementList::PopClip()
{
    if (ClipStack.empty())
    {
        UE_LOG(LogSlate, Warning, "PopClip without a matching PushClip");
        return;
    }
    ClipStack.pop_back();
}

// Null means the element was dropped, having no indices or an empty clip. Otherwise the pointer is
// into Elements and holds only until a later add makes the list grow, or until Reset.
FSlateDrawElement* FSlateWindowElementList::AddElement(FSlateDrawElement&& Element)
{
    if (Element.Indices.empty())
        return nullptr;
    Element.Key.ZOrder = ZOrder;
    Element.Key.bClip = false;
    if (!ClipStack.empty())
    {
        const FClip& Clip = ClipStack.back();
        if (Clip.bEmpty)
            return nullptr;
        // Rounds outward so that partly covered pixels stay visible: edges 10.3 and 20.2 give X =
        // 10 and W = 21 - 10 = 11.
        const int32 X = int32(std::floor(Clip.Rect.Left));
        const int32 Y = int32(std::floor(Clip.Rect.Top));
        const int32 W = int32(std::ceil(Clip.Rect.Right)) - X;
        const int32 H = int32(std::ceil(Clip.Rect.Bottom)) - Y;
        if (W <= 0 || H <= 0)
            return nullptr;
        Element.Key.bClip = true;
        Element.Key.Clip = FOverlayClipRect{X, Y, W, H};
    }
    return &Elements.emplace_back(std::move(Element));
}

namespace
{
// Moves a spare array into Into: for a large need the smallest large spare that holds it, else
// the largest (still holding its old entries); for a small need the last small spare (empty).
template <typename TArray>
void TakeSpare(std::vector<TArray>& Small, std::vector<TArray>& Large, TArray& Into, size_t Needed)
{
    // A small need never takes a large spare, even when Small is empty; a large need falls back to
    // Small when Large is empty.
    std::vector<TArray>& Pool = Needed >= FSlateWindowElementList::LargeArray && !Large.empty() ? Large : Small;
    if (Pool.empty())
        return;
    size_t Best = Pool.size() - 1;
    if (&Pool == &Large)
    {
        for (size_t I = 0; I < Pool.size(); ++I)
        {
            const size_t Have = Pool[I].capacity(), Kept = Pool[Best].capacity();
            const bool bFits = Have >= Needed, bKeptFits = Kept >= Needed;
            // A fitting array beats one that does not fit; among fitting ones the smaller wins,
            // otherwise the larger. With capacities 5, 20 and 9, a need of 6 picks 9 and a need of
            // 30 picks 20.
            if (bFits ? (!bKeptFits || Have < Kept) : (!bKeptFits && Have > Kept))
                Best = I;
        }
    }
    Into = std::move(Pool[Best]);
    // Filling the gap from the back avoids shifting the rest; the check keeps the last array from
    // being moved onto itself.
    if (Best + 1 != Pool.size())
        Pool[Best] = std::move(Pool.back());
    Pool.pop_back();
}

// Keeps Array for later while both pools together hold fewer than Keep, large arrays apart.
template <typename TArray>
void KeepSpare(std::vector<TArray>& Small, std::vector<TArray>& Large, TArray& Array, size_t Keep)
{
    if (Array.capacity() == 0)
        return;
    // An array turned away here stays in its element and is freed when Reset clears the list.
    if (Small.size() + Large.size() >= Keep)
        return;
    // Large arrays keep their entries: their takers resize and overwrite them, and a steady frame
    // then spends nothing on constructing entries it overwrites at once.
    if (Array.capacity() >= FSlateWindowElementList::LargeArray)
    {
        Large.push_back(std::move(Array));
        return;
    }
    Array.clear();
    Small.push_back(std::move(Array));
}
}

// Vertices and indices are picked independently. Either array may arrive with old entries or with
// too little capacity, so the caller must resize both and write every entry.
void FSlateWindowElementList::TakeSpareBuffers(FSlateDrawElement& Element, size_t NumVertices, size_t NumIndices)
{
    TakeSpare(SpareVertices, LargeSpareVertices, Element.Vertices, NumVertices);
    TakeSpare(SpareIndices, LargeSpareIndices, Element.Indices, NumIndices);
}

void FSlateWindowElementList::ToDrawList(FOverlayDrawList& Out) const
{
    for (const FSlateDrawElement& Element : Elements)
        Out.AddTriangles(Element.Key, Element.Vertices, Element.Indices);
}

size_t FSlateWindowElementList::GetRoom() const
{
    // Counts element slots and spare arrays, not bytes, so a spare's own capacity does not show
    // here.
    return Elements.capacity() + SpareVertices.size() + LargeSpareVertices.size() + SpareIndices.size() + LargeSpareIndices.size();
}

void FSlateWindowElementList::Reset()
{
    // At most one frame's worth of arrays is kept: elements that never take one back (text, lines,
    // custom vertices) would otherwise pile them up frame after frame.
    const size_t Keep = Elements.size();
    for (FSlateDrawElement& Element : Elements)
    {
        KeepSpare(SpareVertices, LargeSpareVertices, Element.Vertices, Keep);
        KeepSpare(SpareIndices, LargeSpareIndices, Element.Indices, Keep);
    }
    // Must follow the loop, which moves the arrays out of these elements.
    Elements.clear();
    ClipStack.clear();
    ZOrder = 0;
}
