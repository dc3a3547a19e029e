/*
 * Turns boxes, lines, text, gradients and custom triangles into draw elements: vertices in
 * viewport pixels, triangle indices and a key of layer, texture and blend state. Each Make
 * function first drops input that would show nothing, then encodes its colours, builds the
 * geometry and moves the element into the window's list. Boxes, glyphs and gradient bands share
 * AddQuad, so its corner order matters to them all. Custom vertices skip the transform and the
 * colour encoding: their caller supplies pixels and finished colours.
 */
#include "Slate/SlateDrawElement.h"

#include "Core/Strings.h"
#include "Slate/SlateBrush.h"
#include "Slate/SlateFontCache.h"
#include "Slate/SlateFontInfo.h"
#include "Slate/SlateLog.h"
#include "Slate/SlateResourceHandle.h"
#include "Slate/SlateWindowElementList.h"

#include <algorithm>
#include <cmath>

namespace
{
// Untextured geometry has this one coordinate at every vertex, so the texture lookup is constant
// across the shape.
const FVector2f UntexturedUV(0.5f, 0.5f);
// Sharper joints than this (miter longer than 4 half-widths) are cut short.
constexpr float MaxMiterScale = 4.f;

// A quarter turn that keeps the length: (1, 0) becomes (0, 1), which is downwards on screen as y
// grows down.
FVector2f Perpendicular(const FVector2f& D)
{
    return FVector2f(-D.Y, D.X);
}

// Gives the outer colour of an antialiased edge. With straight alpha the colour stays, so the fade
// does not darken. With premultiplied alpha it must go to zero too, since colour at alpha 0 would
// add light.
FColor WithAlphaZero(FColor C, bool bPremultiplied)
{
    C.A = 0;
    if (bPremultiplied)
        C.R = C.G = C.B = 0;
    return C;
}
}

FSlateDrawElement::FSlateDrawElement(ESlateDrawElementType InType, int32 InLayer, ESlateDrawEffect Effects,
                                     FTextureHandle Texture)
    : Type(InType), Layer(InLayer)
{
    Key.Layer = InLayer;
    Key.Texture = Texture;
    // Elements without the flag use ordinary alpha blending, so the colours filed with them must
    // not be premultiplied.
    Key.Blend = EnumHasAnyFlags(Effects, ESlateDrawEffect::PreMultipliedAlpha) ? EOverlayBlend::Premultiplied : EOverlayBlend::Alpha;
    Key.bIgnoreTextureAlpha = EnumHasAnyFlags(Effects, ESlateDrawEffect::IgnoreTextureAlpha);
}

FColor FSlateDrawElement::EncodeColor(const FLinearColor& Color, ESlateDrawEffect Effects)
{
    // Runs of elements share a tint (the glyphs of a text, the cells of a fill): the last two
    // encodings are kept, which spares the sRGB curve's powers without changing a byte.
    struct FEncoded
    {
        FLinearColor Linear;
        FColor Encoded;
        bool bValid = false;
    };
    // One cache per thread, so no lock is needed. It stores the colour before premultiplying,
    // which lets one entry serve both blend modes.
    static thread_local FEncoded Recent[2];
    static thread_local int32 Next = 0;
    FColor C;
    if (Recent[0].bValid && Recent[0].Linear == Color)
        C = Recent[0].Encoded;
    else if (Recent[1].bValid && Recent[1].Linear == Color)
        C = Recent[1].Encoded;
    else
    {
        C = Color.ToFColorSRGB();
        Recent[Next] = {Color, C, true};
        // Flips between 0 and 1, so a miss overwrites the older of the two entries.
        Next ^= 1;
    }
    // Premultiplies the encoded bytes, after the sRGB curve, and rounds to nearest: value 200 at
    // alpha 128 gives (25600 + 127) / 255 = 100. Alpha 255 leaves a value unchanged.
    if (EnumHasAnyFlags(Effects, ESlateDrawEffect::PreMultipliedAlpha))
    {
        const auto Mul = [A = uint32(C.A)](uint8 V) { return uint8((uint32(V) * A + 127u) / 255u); };
        C.R = Mul(C.R);
        C.G = Mul(C.G);
        C.B = Mul(C.B);
    }
    return C;
}

// Corners go round the quad: top left, top right, bottom right, bottom left in local space. UV0
// belongs to the first and UV1 to the third; the other two mix their components. Colors follow the
// same order.
void FSlateDrawElement::AddQuad(const FVector2f (&Corners)[4], const FVector2f& UV0, const FVector2f& UV1,
                                const FColor (&Colors)[4])
{
    // Indices count from the vertices already present, so one element can hold many quads: the
    // second gets 4, 5, 6 and 4, 6, 7.
    const uint32 Base = uint32(Vertices.size());
    // One allocation each for the common single quad instead of the vectors' doubling steps.
    Vertices.reserve(Vertices.size() + 4);
    Indices.reserve(Indices.size() + 6);
    Vertices.push_back({Corners[0], UV0, Colors[0]});
    Vertices.push_back({Corners[1], FVector2f(UV1.X, UV0.Y), Colors[1]});
    Vertices.push_back({Corners[2], UV1, Colors[2]});
    Vertices.push_back({Corners[3], FVector2f(UV0.X, UV1.Y), Colors[3]});
    for (uint32 I : {0u, 1u, 2u, 0u, 2u, 3u})
        Indices.push_back(Base + I);
}

// ---- Boxes --------------------------------------------------------------------------------------

void FSlateDrawElement::MakeBoxCorners(FSlateWindowElementList& List, int32 Layer, ESlateDrawElementType Type,
                                       const FSlateRenderTransform& Transform, const FVector2f (&LocalCorners)[4],
                                       const FSlateBrush* Brush, ESlateDrawEffect Effects, const FLinearColor& Tint)
{
    if (!Brush || Brush->DrawAs == ESlateBrushDrawType::NoDrawType)
        return;
    FTextureHandle Texture;
    if (Brush->HasResource())
    {
        const FSlateResourceHandle Handle = FSlateResourceHandle::FromBrush(Brush);
        // A brush that names a texture which does not resolve draws nothing, rather than a solid
        // box in its tint.
        if (!Handle.IsValid())
            return;
        Texture = Handle.GetTexture();
    }
    const FColor Color = EncodeColor(Brush->TintColor.GetSpecifiedColor() * Tint, Effects);
    // Tested on the encoded byte, so a tint too faint for 8 bits is skipped as well.
    // Premultiplying has made its colour zero by then, so nothing visible is lost.
    if (Color.A == 0)
        return;
    FSlateDrawElement Element(Type, Layer, Effects, Texture);
    // Comes after the early returns, so a skipped box takes no buffers, and before the first
    // vertex is written.
    List.TakeSpareBuffers(Element);
    const FVector2f Corners[4] = {Transform.TransformPoint(LocalCorners[0]), Transform.TransformPoint(LocalCorners[1]),
                                  Transform.TransformPoint(LocalCorners[2]), Transform.TransformPoint(LocalCorners[3])};
    const FBox2f UV = Brush->GetEffectiveUVRegion();
    Element.AddQuad(Corners, UV.Min, UV.Max, {Color, Color, Color, Color});
    List.AddElement(std::move(Element));
}

void FSlateDrawElement::MakeBox(FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry,
                                const FSlateBrush* Brush, ESlateDrawEffect Effects, const FLinearColor& Tint)
{
    const FVector2f S = Geometry.GetLocalSize();
    const FVector2f Local[4] = {FVector2f(0.f, 0.f), FVector2f(S.X, 0.f), S, FVector2f(0.f, S.Y)};
    MakeBoxCorners(List, Layer, ESlateDrawElementType::Box, Geometry.GetAccumulatedRenderTransform(), Local, Brush, Effects, Tint);
}

void FSlateDrawElement::MakeRotatedBox(FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry,
                                       const FSlateBrush* Brush, ESlateDrawEffect Effects, float AngleRadians,
                                       std::optional<FVector2f> RotationPoint, const FLinearColor& Tint)
{
    const FVector2f S = Geometry.GetLocalSize();
    // The pivot is in local units from the box's top left; without one the box turns about its
    // centre.
    const FVector2f Pivot = RotationPoint.value_or(S * 0.5f);
    const FSlateRenderTransform Rotation = FSlateRenderTransform::MakeRotation(AngleRadians);
    FVector2f Local[4] = {FVector2f(0.f, 0.f), FVector2f(S.X, 0.f), S, FVector2f(0.f, S.Y)};
    // Turns the corners before the geometry's transform is applied. A 100 x 20 box turned 90
    // degrees about (50, 10) then spans x 40 to 60 and y -40 to 60. Texture coordinates stay with
    // their corners, so the picture turns too.
    for (FVector2f& P : Local)
        P = Pivot + Rotation.TransformVector(P - Pivot);
    MakeBoxCorners(List, Layer, ESlateDrawElementType::RotatedBox, Geometry.GetAccumulatedRenderTransform(), Local, Brush,
                   Effects, Tint);
}

// ---- Custom vertices ----------------------------------------------------------------------------

void FSlateDrawElement::MakeCustomVerts(FSlateWindowElementList& List, int32 Layer, const FSlateResourceHandle& Resource,
                                        const std::vector<FSlateVertex>& InVertices, const std::vector<uint32>& InIndices,
                                        ESlateDrawEffect Effects)
{
    // Empty input is dropped without a message, while the malformed index lists below are logged.
    // Alpha 0 is no reason to skip here, because premultiplied vertices use it to add light.
    if (!Resource.IsValid() || InVertices.empty() || InIndices.size() < 3)
        return;
    if (InIndices.size() % 3 != 0)
    {
        UE_LOG(LogSlate, Warning, "Custom vertices: %zu indices is not a whole number of triangles", InIndices.size());
        return;
    }
    // The largest index decides, found in one pass with no early exit.
    uint32 Largest = 0;
    for (const uint32 Index : InIndices)
        Largest = std::max(Largest, Index);
    // With 4 vertices the largest valid index is 3. One index beyond that rejects the whole
    // element, so no partial shape is drawn.
    if (Largest >= InVertices.size())
    {
        UE_LOG(LogSlate, Warning, "Custom vertices: index %u outside %zu vertices", Largest, InVertices.size());
        return;
    }
    FSlateDrawElement Element(ESlateDrawElementType::CustomVerts, Layer, Effects, Resource.GetTexture());
    List.TakeSpareBuffers(Element, InVertices.size(), InIndices.size());
    Element.Vertices.resize(InVertices.size());
    for (size_t I = 0; I < InVertices.size(); ++I)
    {
        const FSlateVertex& V = InVertices[I];
        // Only the first two texture coordinates are used. Position and colour are copied
        // unchanged, so they must already be in viewport pixels and fit the blend mode in Effects.
        Element.Vertices[I] = {V.Position, FVector2f(V.TexCoords[0], V.TexCoords[1]), V.Color};
    }
    Element.Indices.assign(InIndices.begin(), InIndices.end());
    List.AddElement(std::move(Element));
}

// Files an element of fixed size first and lets the caller write its vertices and indices through
// the returned spans. Empty spans mean that nothing was filed. The indices do not exist yet at
// this point, so keeping each one below NumVertices is up to the caller.
FSlateCustomVertsSpans FSlateDrawElement::MakeCustomVertsInPlace(FSlateWindowElementList& List, int32 Layer,
                                                                 const FSlateResourceHandle& Resource, int32 NumVertices,
                                                                 int32 NumIndices, ESlateDrawEffect Effects)
{
    if (!Resource.IsValid() || NumVertices <= 0 || NumIndices < 3)
        return {};
    if (NumIndices % 3 != 0)
    {
        UE_LOG(LogSlate, Warning, "Custom vertices: %d indices is not a whole number of triangles", NumIndices);
        return {};
    }
    FSlateDrawElement Element(ESlateDrawElementType::CustomVerts, Layer, Effects, Resource.GetTexture());
    List.TakeSpareBuffers(Element, size_t(NumVertices), size_t(NumIndices));
    Element.Vertices.resize(size_t(NumVertices));
    Element.Indices.resize(size_t(NumIndices));
    // The spans must come from the filed element, because the local one has been moved from.
    FSlateDrawElement* Filed = List.AddElement(std::move(Element));
    if (!Filed)
        return {};
    // The arrays' storage moves with them and stays put until Reset, whatever later elements do.
    return {std::span<FOverlayVertex>(Filed->Vertices), std::span<uint32>(Filed->Indices)};
}

// ---- Lines --------------------------------------------------------------------------------------

void FSlateDrawElement::MakeLines(FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry,
                                  const std::vector<FVector2f>& Points, ESlateDrawEffect Effects, const FLinearColor& Tint,
                                  bool bAntialias, float Thickness)
{
    // Written as a negated comparison so that a NaN thickness is refused too.
    if (Points.size() < 2 || !(Thickness > 0.f))
        return;
    const FSlateRenderTransform& T = Geometry.GetAccumulatedRenderTransform();
    std::vector<FVector2f> P;
    P.reserve(Points.size());
    for (const FVector2f& Point : Points)
    {
        const FVector2f Pixel = T.TransformPoint(Point);
        // Points closer than 0.0001 pixels to the last kept one are dropped, since a segment
        // without length has no direction for its normal. The comparison is in pixels, so it does
        // not depend on the geometry's scale.
        if (P.empty() || FVector2f::DistSquared(P.back(), Pixel) > 1e-8f)
            P.push_back(Pixel);
    }
    if (P.size() < 2)
        return;

    float Width = Thickness * Geometry.GetScale();
    FLinearColor LineColor = Tint;
    // A thickness of 1 at scale 0.5 is half a pixel wide: it is drawn 1 pixel wide at half its
    // alpha.
    if (Width < 1.f)
    {
        LineColor.A *= Width;   // sub-pixel lines fade rather than vanish
        Width = 1.f;
    }
    const bool bPremultiplied = EnumHasAnyFlags(Effects, ESlateDrawEffect::PreMultipliedAlpha);
    const FColor Core = EncodeColor(LineColor, Effects);
    if (Core.A == 0)
        return;
    const FColor Edge = WithAlphaZero(Core, bPremultiplied);
    // The fade is one pixel wide and centred on the true edge. For a width of 3 the core reaches 1
    // pixel from the centre line and the fade ends at 2, so half alpha falls at 1.5. At width 1
    // the core has no width and only the two fades remain.
    const float CoreHalf = bAntialias ? (Width - 1.f) * 0.5f : Width * 0.5f;
    const float OuterHalf = CoreHalf + 1.f;

    FSlateDrawElement Element(ESlateDrawElementType::Lines, Layer, Effects, FTextureHandle());
    const size_t N = P.size();
    // Across the line each point has outer, core, core, outer vertices when antialiased, else just
    // the two core ones. The index loop below relies on this order.
    const uint32 PerPoint = bAntialias ? 4u : 2u;
    Element.Vertices.reserve(N * PerPoint);
    for (size_t I = 0; I < N; ++I)
    {
        const FVector2f NPrev = I > 0 ? Perpendicular((P[I] - P[I - 1]).GetSafeNormal(0.f)) : FVector2f::ZeroVector;
        const FVector2f NNext = I + 1 < N ? Perpendicular((P[I + 1] - P[I]).GetSafeNormal(0.f)) : FVector2f::ZeroVector;
        // End points use the normal of their only segment; inner points use the sum of both, which
        // points along the bisector of the joint.
        FVector2f Normal = I == 0 ? NNext : (I + 1 == N ? NPrev : NPrev + NNext);
        float MiterScale = 1.f;
        if (I > 0 && I + 1 < N)
        {
            // The two unit normals cancel when the line doubles back, so their sum gives no usable
            // direction.
            if (Normal.SizeSquared() < 1e-6f)
                Normal = NPrev;   // the line turns straight back
            else
            {
                Normal = Normal.GetSafeNormal(0.f);
                // The bisector offset must grow by 1 / cos(half the turn) to keep the segments at
                // full width: a 90 degree turn gives 1 / 0.707 = 1.41. The floor of 0.001 keeps
                // the division finite before the cap applies.
                MiterScale = std::min(1.f / std::max(FVector2f::DotProduct(Normal, NNext), 1e-3f), MaxMiterScale);
            }
        }
        const FVector2f CoreOffset = Normal * (CoreHalf * MiterScale);
        if (bAntialias)
        {
            const FVector2f OuterOffset = Normal * (OuterHalf * MiterScale);
            Element.Vertices.push_back({P[I] + OuterOffset, UntexturedUV, Edge});
            Element.Vertices.push_back({P[I] + CoreOffset, UntexturedUV, Core});
            Element.Vertices.push_back({P[I] - CoreOffset, UntexturedUV, Core});
            Element.Vertices.push_back({P[I] - OuterOffset, UntexturedUV, Edge});
        }
        else
        {
            Element.Vertices.push_back({P[I] + CoreOffset, UntexturedUV, Core});
            Element.Vertices.push_back({P[I] - CoreOffset, UntexturedUV, Core});
        }
    }
    for (uint32 I = 0; I + 1 < uint32(N); ++I)
    {
        // Antialiased segments have three bands (fade, core, fade), plain ones a single band.
        // Neighbouring segments share the joint's vertices, so a bend leaves no gap between them.
        for (uint32 Band = 0; Band + 1 < PerPoint; ++Band)
        {
            // The four corners of one band: for the first segment's core with four vertices per
            // point they are 1, 2, 6 and 5.
            const uint32 A = I * PerPoint + Band;
            const uint32 B = A + 1;
            const uint32 C = (I + 1) * PerPoint + Band + 1;
            const uint32 D = C - 1;
            for (uint32 Index : {A, B, C, A, C, D})
                Element.Indices.push_back(Index);
        }
    }
    List.AddElement(std::move(Element));
}

// ---- Text ---------------------------------------------------------------------------------------

void FSlateDrawElement::MakeText(FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry,
                                 std::string_view Text, const FSlateFontInfo& Font, ESlateDrawEffect Effects,
                                 const FLinearColor& Tint)
{
    if (Text.empty())
        return;
    const FColor Color = EncodeColor(Tint, Effects);
    if (Color.A == 0)
        return;
    const float PixelsPerUnit = Geometry.GetScale();
    std::vector<FShapedGlyph> Glyphs;
    // Shaping gets the pixel scale, yet the glyph boxes are used as local units below, where T
    // scales them to pixels.
    FSlateFontCache::Get().ShapeText(Str::DecodeUtf8(Text), Font, 1.f, PixelsPerUnit, Glyphs);
    if (Glyphs.empty())
        return;

    // Unrotated text starts on a whole pixel so glyph edges stay sharp.
    FSlateRenderTransform T = Geometry.GetAccumulatedRenderTransform();
    // Only the translation is rounded, so (10.4, 20.6) becomes (10, 21). Rotated text keeps its
    // fraction, as its edges do not follow the pixel grid anyway.
    if (T.IsAxisAligned())
        T.Translation = FVector2f(std::round(T.Translation.X), std::round(T.Translation.Y));

    // One element per atlas page, in the order the pages first appear.
    std::vector<FSlateDrawElement> Pages;
    for (const FShapedGlyph& G : Glyphs)
    {
        // A glyph without a texture has nothing to draw; the boxes of the others already hold
        // their positions, so skipping it moves nothing.
        if (!G.Texture.IsValid())
            continue;
        // An element's key holds a single texture, so glyphs from different pages cannot share an
        // element.
        auto It = std::find_if(Pages.begin(), Pages.end(), [&G](const FSlateDrawElement& E) { return E.Key.Texture == G.Texture; });
        if (It == Pages.end())
        {
            Pages.push_back(FSlateDrawElement(ESlateDrawElementType::Text, Layer, Effects, G.Texture));
            // The iterator is taken again because push_back may have moved the vector's storage.
            It = Pages.end() - 1;
        }
        const FVector2f Corners[4] = {T.TransformPoint(G.Min), T.TransformPoint(FVector2f(G.Max.X, G.Min.Y)),
                                      T.TransformPoint(G.Max), T.TransformPoint(FVector2f(G.Min.X, G.Max.Y))};
        It->AddQuad(Corners, G.UV0, G.UV1, {Color, Color, Color, Color});
    }
    for (FSlateDrawElement& Page : Pages)
        List.AddElement(std::move(Page));
}

// ---- Gradients ----------------------------------------------------------------------------------

void FSlateDrawElement::MakeGradient(FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry,
                                     const std::vector<FSlateGradientStop>& Stops, EOrientation Orientation,
                                     ESlateDrawEffect Effects)
{
    const FVector2f S = Geometry.GetLocalSize();
    // Also refuses a NaN size. Both sides must be positive, even though the stops run along only
    // one of them.
    if (Stops.empty() || !(S.X > 0.f) || !(S.Y > 0.f))
        return;
    const bool bHorizontal = Orientation == EOrientation::Orient_Horizontal;
    const float Length = bHorizontal ? S.X : S.Y;

    struct FStop
    {
        float Position;
        FColor Color;
    };
    std::vector<FStop> Line;
    Line.reserve(Stops.size() + 2);
    // Only the coordinate along the gradient counts. Stops outside the box are moved to its
    // nearest end and keep their full colour there.
    for (const FSlateGradientStop& Stop : Stops)
        Line.push_back({std::clamp(bHorizontal ? Stop.Position.X : Stop.Position.Y, 0.f, Length), EncodeColor(Stop.Color, Effects)});
    // The stable sort keeps the caller's order for stops at one position, which decides the colour
    // on each side of a hard edge.
    std::stable_sort(Line.begin(), Line.end(), [](const FStop& A, const FStop& B) { return A.Position < B.Position; });
    // Extends the end colours to the box's edges. Stops at 20 and 80 in a length of 100 become 0,
    // 20, 80 and 100: flat, blend, flat. A single stop fills the box with its colour.
    if (Line.front().Position > 0.f)
        Line.insert(Line.begin(), FStop{0.f, Line.front().Color});
    if (Line.back().Position < Length)
        Line.push_back(FStop{Length, Line.back().Color});

    const FSlateRenderTransform& T = Geometry.GetAccumulatedRenderTransform();
    FSlateDrawElement Element(ESlateDrawElementType::Gradient, Layer, Effects, FTextureHandle());
    for (size_t I = 0; I + 1 < Line.size(); ++I)
    {
        const FStop& A = Line[I];
        const FStop& B = Line[I + 1];
        // Two stops at one position span no area. Skipping the pair leaves a hard edge, as the
        // band before ends in the first colour and the band after starts with the second.
        if (!(B.Position > A.Position))
            continue;
        // Same corner order as AddQuad expects. The band runs the full height of a horizontal
        // gradient, or the full width of a vertical one.
        const FVector2f Corners[4] = {
            T.TransformPoint(bHorizontal ? FVector2f(A.Position, 0.f) : FVector2f(0.f, A.Position)),
            T.TransformPoint(bHorizontal ? FVector2f(B.Position, 0.f) : FVector2f(S.X, A.Position)),
            T.TransformPoint(bHorizontal ? FVector2f(B.Position, S.Y) : FVector2f(S.X, B.Position)),
            T.TransformPoint(bHorizontal ? FVector2f(A.Position, S.Y) : FVector2f(0.f, B.Position)),
        };
        // Horizontally the left corners (first and last) take A's colour; vertically the top two
        // do. Interpolating between the vertices makes the blend.
        if (bHorizontal)
            Element.AddQuad(Corners, UntexturedUV, UntexturedUV, {A.Color, B.Color, B.Color, A.Color});
        else
            Element.AddQuad(Corners, UntexturedUV, UntexturedUV, {A.Color, A.Color, B.Color, B.Color});
    }
    List.AddElement(std::move(Element));
}
