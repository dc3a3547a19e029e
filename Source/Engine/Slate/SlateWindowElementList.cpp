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
    Clip.Rect = Zone.GetBoundingBox();
    Clip.bEmpty = Clip.Rect.IsEmpty();
    if (!ClipStack.empty() && !Clip.bEmpty)
    {
        const FClip& Outer = ClipStack.back();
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

void FSlateWindowElementList::AddElement(FSlateDrawElement&& Element)
{
    if (Element.Indices.empty())
        return;
    Element.Key.ZOrder = ZOrder;
    Element.Key.bClip = false;
    if (!ClipStack.empty())
    {
        const FClip& Clip = ClipStack.back();
        if (Clip.bEmpty)
            return;
        const int32 X = int32(std::floor(Clip.Rect.Left));
        const int32 Y = int32(std::floor(Clip.Rect.Top));
        const int32 W = int32(std::ceil(Clip.Rect.Right)) - X;
        const int32 H = int32(std::ceil(Clip.Rect.Bottom)) - Y;
        if (W <= 0 || H <= 0)
            return;
        Element.Key.bClip = true;
        Element.Key.Clip = FOverlayClipRect{X, Y, W, H};
    }
    Elements.push_back(std::move(Element));
}

void FSlateWindowElementList::TakeSpareBuffers(FSlateDrawElement& Element)
{
    if (!SpareVertices.empty())
    {
        Element.Vertices = std::move(SpareVertices.back());
        SpareVertices.pop_back();
    }
    if (!SpareIndices.empty())
    {
        Element.Indices = std::move(SpareIndices.back());
        SpareIndices.pop_back();
    }
}

void FSlateWindowElementList::ToDrawList(FOverlayDrawList& Out) const
{
    for (const FSlateDrawElement& Element : Elements)
        Out.AddTriangles(Element.Key, Element.Vertices, Element.Indices);
}

void FSlateWindowElementList::Reset()
{
    // At most one frame's worth of arrays is kept: elements that never take one back (text, lines,
    // custom vertices) would otherwise pile them up frame after frame.
    const size_t Keep = Elements.size();
    for (FSlateDrawElement& Element : Elements)
    {
        if (Element.Vertices.capacity() > 0 && SpareVertices.size() < Keep)
        {
            Element.Vertices.clear();
            SpareVertices.push_back(std::move(Element.Vertices));
        }
        if (Element.Indices.capacity() > 0 && SpareIndices.size() < Keep)
        {
            Element.Indices.clear();
            SpareIndices.push_back(std::move(Element.Indices));
        }
    }
    Elements.clear();
    ClipStack.clear();
    ZOrder = 0;
}
