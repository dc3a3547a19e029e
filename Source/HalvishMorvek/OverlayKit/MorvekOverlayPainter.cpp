/*
 * Turns lines, rings, pictures, shard outlines and ready-made triangles into Slate custom-vertex
 * elements. Callers work in the widget's local units and in UVs from 0 to 1; MakeVertex applies
 * the render transform, and DrawVertices maps the UVs to the brush's part of its texture.
 * AppendLine only adds to a batch, whereas DrawVertices and EditVertices queue one element and
 * then raise the shared Layer, so later calls land above earlier ones. FitCover and PictureCentre
 * define where a picture lies, and the picture, point and shard edge methods all build on them so
 * that their results line up.
 */
#include "OverlayKit/MorvekOverlayPainter.h"

#include "OverlayKit/MorvekOverlayImage.h"
#include "OverlayKit/MorvekOverlayPaint.h"
#include "OverlayKit/MorvekOverlayPaintMath.h"
#include "OverlayKit/MorvekShardField.h"

#include "Slate/Geometry.h"
#include "Slate/SlateBrush.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateResourceHandle.h"
#include "Slate/SlateWindowElementList.h"

using MorvekOverlayPaintMath::PlaceCellPoint;
using MorvekOverlayPaintMath::Rotate;

namespace
{
// Middle of the white brush, the sample point farthest from its borders.
const FVector2f WhiteUV(0.5f, 0.5f);

// Unit direction of a segment, or zero when it is too short to have one.
FVector2f SegmentDirection(const FVector2f& From, const FVector2f& To)
{
    const FVector2f Delta = To - From;
    const float LengthSquared = Delta.SizeSquared();
    // The limit is on the squared length, so segments up to 0.0001 long count as having no
    // direction. The negated comparison also catches NaN.
    if (!(LengthSquared > 1e-8f))
        return FVector2f::ZeroVector;
    return Delta / std::sqrt(LengthSquared);
}

// Recognises the zero vector returned by SegmentDirection. A real unit direction always has one
// component of at least about 0.7, so the tolerance cannot reject it.
bool IsDegenerate(const FVector2f& Direction)
{
    return FMath::Abs(Direction.X) <= 1e-4f && FMath::Abs(Direction.Y) <= 1e-4f;
}

// Compares only the pose values that PlaceCellPoint receives. Alpha, lift and tilt are left out
// because they don't move a flat cell's outline.
bool IsAtRest(const FMorvekShardPose& Pose)
{
    return FMath::Abs(Pose.Offset.X) <= 1e-4f && FMath::Abs(Pose.Offset.Y) <= 1e-4f && FMath::Abs(Pose.Angle) <= 1e-4f &&
        FMath::Abs(Pose.Scale - 1.f) <= 1e-4f;
}
}

// InLayer is the layer of the first element drawn. The size is read once here, and FillScreen,
// FitCover and PictureCentre all measure against it.
FMorvekOverlayPainter::FMorvekOverlayPainter(FSlateWindowElementList& InElements, const FGeometry& InGeometry, int32 InLayer)
    : Elements(InElements), Geometry(InGeometry), Layer(InLayer), Size(InGeometry.GetLocalSize())
{
}

// Expects a colour that is already encoded and a UV relative to the whole picture, not to an
// atlas.
FSlateVertex FMorvekOverlayPainter::MakeVertex(const FVector2f& Local, const FVector2f& UV, const FColor& Colour) const
{
    return FSlateVertex::Make(Geometry.GetAccumulatedRenderTransform(), Local, UV, Colour);
}

// Queues the batch as one element and moves up a layer. An empty batch or an unusable brush
// returns early and uses no layer, so callers can submit without checking first.
void FMorvekOverlayPainter::DrawVertices(const FSlateBrush* Brush, std::vector<FSlateVertex>& Vertices,
                                         const std::vector<uint32>& Indices, bool bAdditive, bool bIgnoreTextureAlpha)
{
    if (!Brush || Vertices.empty() || Indices.empty())
        return;
    const FSlateResourceHandle Handle = FSlateResourceHandle::FromBrush(Brush);
    if (!Handle.IsValid())
        return;
    // A brush may occupy just part of a shared texture. With StartUV 0.25 and SizeUV 0.5, a UV of
    // 0.5 becomes 0.25 + 0.5 * 0.5 = 0.5. The vertices are changed in place, so submitting them
    // again would map them twice.
    if (const FSlateShaderResourceProxy* Proxy = Handle.GetResourceProxy())
    {
        for (FSlateVertex& V : Vertices)
        {
            V.TexCoords[0] = Proxy->StartUV.X + Proxy->SizeUV.X * V.TexCoords[0];
            V.TexCoords[1] = Proxy->StartUV.Y + Proxy->SizeUV.Y * V.TexCoords[1];
        }
    }
    ESlateDrawEffect Effects = ESlateDrawEffect::None;
    // Additive batches need colours encoded with the additive flag too, since this effect makes
    // the blend treat them as already multiplied by alpha.
    if (bAdditive)
        Effects |= ESlateDrawEffect::PreMultipliedAlpha;
    if (bIgnoreTextureAlpha)
        Effects |= ESlateDrawEffect::IgnoreTextureAlpha;
    FSlateDrawElement::MakeCustomVerts(Elements, Layer, Handle, Vertices, Indices, Effects);
    ++Layer;
}

// Reserves an element of fixed size and returns its spans, so large batches can be written
// straight into the element list instead of being built in a vector first. On failure the result
// is default-constructed and the layer stays put.
FMorvekOverlayPainter::FInPlaceVertices FMorvekOverlayPainter::EditVertices(const FSlateBrush* Brush, int32 NumVertices,
                                                                          int32 NumIndices, bool bAdditive,
                                                                          bool bIgnoreTextureAlpha)
{
    if (!Brush || NumVertices <= 0 || NumIndices <= 0)
        return {};
    const FSlateResourceHandle Handle = FSlateResourceHandle::FromBrush(Brush);
    if (!Handle.IsValid())
        return {};
    // Unlike in DrawVertices, the UV mapping is left to the caller, who applies UVStart and UVSize
    // to each vertex. Without a proxy both keep their defaults.
    FInPlaceVertices Out;
    if (const FSlateShaderResourceProxy* Proxy = Handle.GetResourceProxy())
    {
        Out.UVStart = Proxy->StartUV;
        Out.UVSize = Proxy->SizeUV;
    }
    ESlateDrawEffect Effects = ESlateDrawEffect::None;
    if (bAdditive)
        Effects |= ESlateDrawEffect::PreMultipliedAlpha;
    if (bIgnoreTextureAlpha)
        Effects |= ESlateDrawEffect::IgnoreTextureAlpha;
    // The element is queued with these counts before any vertex exists, so the caller has to fill
    // both spans completely.
    const FSlateCustomVertsSpans Spans =
        FSlateDrawElement::MakeCustomVertsInPlace(Elements, Layer, Handle, NumVertices, NumIndices, Effects);
    Out.Vertices = Spans.Vertices;
    Out.Indices = Spans.Indices;
    ++Layer;
    return Out;
}

// Covers the widget's local rectangle, with the corners listed in order around it.
void FMorvekOverlayPainter::FillScreen(const FLinearColor& Colour)
{
    FMorvekOverlayPaint::FillPolygon(*this, {FVector2f(0.f, 0.f), FVector2f(Size.X, 0.f), Size, FVector2f(0.f, Size.Y)},
                                     Colour);
}

// Appends a rectangle with square ends to the caller's batch without drawing it. A degenerate
// segment adds nothing, so the batch can end up empty.
void FMorvekOverlayPainter::AppendLine(std::vector<FSlateVertex>& Vertices, std::vector<uint32>& Indices,
                                       const FVector2f& From, const FVector2f& To, float Thickness,
                                       const FColor& Colour) const
{
    const FVector2f D = SegmentDirection(From, To);
    if (IsDegenerate(D))
        return;
    const FVector2f H = FVector2f(-D.Y, D.X) * (Thickness * 0.5f);
    const uint32 G = uint32(Vertices.size());
    Vertices.push_back(MakeVertex(From + H, WhiteUV, Colour));
    Vertices.push_back(MakeVertex(From - H, WhiteUV, Colour));
    Vertices.push_back(MakeVertex(To - H, WhiteUV, Colour));
    Vertices.push_back(MakeVertex(To + H, WhiteUV, Colour));
    Indices.insert(Indices.end(), {G, G + 1, G + 2, G, G + 2, G + 3});
}

// Points are read in pairs, each a separate segment, so a connected path must repeat its inner
// points.
void FMorvekOverlayPainter::PaintLines(const std::vector<FVector2f>& Points, const FLinearColor& Colour, float Thickness,
                                       bool bAdditive)
{
    if (!FMorvekOverlayPaint::IsVisible(Colour))
        return;
    const FColor Encoded = FMorvekOverlayPaint::EncodeColour(Colour, bAdditive);
    std::vector<FSlateVertex> Vertices;
    std::vector<uint32> Indices;
    // Each pair of points yields 4 vertices and 6 indices, hence 2 and 3 per point.
    Vertices.reserve(Points.size() * 2);
    Indices.reserve(Points.size() * 3);
    // Testing I + 1 against the size ignores an unpaired last point and avoids the unsigned
    // underflow that size() - 1 would cause on an empty list.
    for (size_t I = 0; I + 1 < Points.size(); I += 2)
        AppendLine(Vertices, Indices, Points[I], Points[I + 1], Thickness, Encoded);
    DrawVertices(FMorvekOverlayPaint::WhiteBrush(), Vertices, Indices, bAdditive, false);
}

// Draws one additive line that is brightest along its middle and fades out to half of Width on
// either side.
void FMorvekOverlayPainter::PaintGlowLine(const FVector2f& From, const FVector2f& To, float Width, const FLinearColor& Colour)
{
    const FVector2f D = SegmentDirection(From, To);
    if (IsDegenerate(D) || !FMorvekOverlayPaint::IsVisible(Colour) || !(Width > 0.f))
        return;
    const FColor Line = FMorvekOverlayPaint::EncodeColour(Colour, true);
    // Zero in all channels, so with additive blending the outer border contributes nothing and
    // shows no hard edge.
    const FColor Edge(0, 0, 0, 0);
    const FVector2f H = FVector2f(D.Y, -D.X) * (Width * 0.5f);
    std::vector<FSlateVertex> Vertices = {MakeVertex(From + H, WhiteUV, Edge), MakeVertex(From, WhiteUV, Line),
                                          MakeVertex(From - H, WhiteUV, Edge), MakeVertex(To + H, WhiteUV, Edge),
                                          MakeVertex(To, WhiteUV, Line),       MakeVertex(To - H, WhiteUV, Edge)};
    // Vertices 0 to 2 lie across the start and 3 to 5 across the end, with 1 and 4 on the centre
    // line. Two triangles fill each half, so the fade runs separately from the middle to either
    // side.
    const std::vector<uint32> Indices = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4};
    DrawVertices(FMorvekOverlayPaint::WhiteBrush(), Vertices, Indices, true, false);
}

// Returns the size at which the picture fills the widget without distortion, then applies the
// placement scale.
FVector2f FMorvekOverlayPainter::FitCover(const FMorvekPicturePlacement& Placement, const FVector2f& PictureSize) const
{
    FVector2f P = PictureSize;
    // A missing or NaN dimension would break the divisions below, so such sizes are treated as 16
    // by 9.
    if (!(P.X > 0.f) || !(P.Y > 0.f))
        P = FVector2f(16.f, 9.f);
    // The larger ratio wins, so the other dimension overhangs. For a 1920 by 1200 widget and a 16
    // by 9 picture, 1200 / 9 = 133.3 beats 1920 / 16 = 120, giving about 2133 by 1200.
    const float K = FMath::Max(Size.Y / P.Y, Size.X / P.X);
    return FVector2f(P.X * K * Placement.Scale, P.Y * K * Placement.Scale);
}

// Placement.Centre is a fraction of the widget size, while Offset is added in local units and does
// not scale with the widget.
FVector2f FMorvekOverlayPainter::PictureCentre(const FMorvekPicturePlacement& Placement) const
{
    return FVector2f(Size.X * Placement.Centre.X + Placement.Offset.X, Size.Y * Placement.Centre.Y + Placement.Offset.Y);
}

// Uses the same mapping as PaintPicture, so a mark placed here stays on its picture detail. A UV
// of (0.5, 0.5) lands on the picture centre whatever the scale or angle.
FVector2f FMorvekOverlayPainter::PicturePoint(const FMorvekPicturePlacement& Placement, const FVector2f& PictureSize,
                                              const FVector2f& UV) const
{
    const FVector2f Fitted = FitCover(Placement, PictureSize);
    const FVector2f R((UV.X - 0.5f) * Fitted.X, (UV.Y - 0.5f) * Fitted.Y);
    return PictureCentre(Placement) + (Placement.Angle != 0.f ? Rotate(R, Placement.Angle) : R);
}

void FMorvekOverlayPainter::DrawRing(const FVector2f& Centre, float Radius, const FLinearColor& Colour, float Thickness,
                                     bool bAdditive, int32 Segments)
{
    if (!(Radius > 0.f))
        return;
    // At least 6 sides keep it ring-like, and at most 128 bound the geometry whatever the caller
    // asks for.
    const int32 N = FMath::Clamp(Segments, 6, 128);
    std::vector<FVector2f> Points;
    Points.reserve(size_t(2 * N));
    constexpr float TwoPi = 6.28318531f;
    for (int32 I = 0; I < N; ++I)
    {
        const float A0 = TwoPi * float(I) / float(N), A1 = TwoPi * float(I + 1) / float(N);
        // Both ends of each chord are stored, because PaintLines treats points as separate pairs.
        // The last chord ends at a full turn and so closes the ring.
        Points.push_back(Centre + FVector2f(std::cos(A0), std::sin(A0)) * Radius);
        Points.push_back(Centre + FVector2f(std::cos(A1), std::sin(A1)) * Radius);
    }
    PaintLines(Points, Colour, Thickness, bAdditive);
}

void FMorvekOverlayPainter::PaintPicture(const FMorvekOverlayImage& Picture, const FMorvekPicturePlacement& Placement,
                                         const FLinearColor& Colour, bool bAdditive)
{
    const FSlateBrush* Brush = Picture.GetBrush();
    if (!Brush || !FMorvekOverlayPaint::IsVisible(Colour))
        return;
    // The size comes from the brush, so a picture and any shards placed with the same size and
    // placement cover the same area.
    const FVector2f Fitted = FitCover(Placement, Brush->GetImageSize());
    const FVector2f Centre = PictureCentre(Placement);
    const FColor Encoded = FMorvekOverlayPaint::EncodeColour(Colour, bAdditive);
    std::vector<FSlateVertex> Vertices;
    Vertices.reserve(4);
    // Corners run around the picture from UV (0, 0), matching the index list below, which splits
    // it along the diagonal from corner 0 to corner 2.
    for (const FVector2f UV : {FVector2f(0.f, 0.f), FVector2f(1.f, 0.f), FVector2f(1.f, 1.f), FVector2f(0.f, 1.f)})
        Vertices.push_back(MakeVertex(Centre + Rotate((UV - 0.5f) * Fitted, Placement.Angle), UV, Encoded));
    DrawVertices(Brush, Vertices, {0, 1, 2, 0, 2, 3}, bAdditive, Picture.bOpaque);
}

// Outlines the shards of a field as flat lines. They are placed by PlaceCellPoint, as in
// PaintShardCells, so lines and cells coincide when given the same poses, placement and picture
// size.
void FMorvekOverlayPainter::PaintShardEdges(const FMorvekShardField& Field, const FMorvekPicturePlacement& Placement,
                                            const FVector2f& PictureSize, const FMorvekShardPoseFn& PoseOf,
                                            const FMorvekEdgeStrengthFn& EdgeStrengthOf, const FLinearColor& Colour,
                                            float Thickness, bool bAdditive)
{
    const FVector2f Fitted = FitCover(Placement, PictureSize);
    const FVector2f Centre = PictureCentre(Placement);
    // Fetched once per shard up front, since neighbouring edges share shards and would otherwise
    // call PoseOf repeatedly.
    std::vector<FMorvekShardPose> Poses;
    Poses.reserve(Field.Shards.size());
    for (size_t S = 0; S < Field.Shards.size(); ++S)
        Poses.push_back(PoseOf ? PoseOf(int32(S), Field.Shards[S]) : FMorvekShardPose());

    const auto IsShard = [&](int32 S) { return S >= 0 && S < int32(Field.Shards.size()); };
    const auto IsPoint = [&](int32 P) { return P >= 0 && P < int32(Field.Points.size()); };
    std::vector<FSlateVertex> Vertices;
    std::vector<uint32> Indices;
    for (const FMorvekShardEdge& Edge : Field.Edges)
    {
        const float Strength = EdgeStrengthOf ? EdgeStrengthOf(Edge) : 1.f;
        // ShardA and both points must exist, but ShardB may be absent, as on an edge with a shard
        // on one side only.
        if (!(Strength > FMorvekOverlayPaint::MinVisibleAlpha) || !IsShard(Edge.ShardA) || !IsPoint(Edge.PointA) ||
            !IsPoint(Edge.PointB))
            continue;
        // With both shards at rest the two sides fall on the same line, and drawing it twice would
        // make a translucent edge look stronger. Once either has moved, each side gets its own
        // line.
        const bool bTwice = IsShard(Edge.ShardB) && !(IsAtRest(Poses[size_t(Edge.ShardA)]) && IsAtRest(Poses[size_t(Edge.ShardB)]));
        for (const int32 S : {Edge.ShardA, Edge.ShardB})
        {
            // Leaving here keeps an absent ShardB from being used as an index. A single line takes
            // its pose and alpha from ShardA.
            if (S == Edge.ShardB && !bTwice)
                break;
            const FMorvekShardPose& Pose = Poses[size_t(S)];
            const FLinearColor EdgeColour(Colour.R, Colour.G, Colour.B, Strength * Pose.Alpha * Colour.A);
            if (!FMorvekOverlayPaint::IsVisible(EdgeColour))
                continue;
            const FVector2f& O = Field.Shards[size_t(S)].Centre;
            // Places a point under the pose of the shard being drawn, so the two sides of a crack
            // separate as their shards move apart.
            const auto Place = [&](int32 P) {
                return PlaceCellPoint(Field.Points[size_t(P)], O, Pose.Offset, Pose.Scale, Pose.Angle, Fitted,
                                      Placement.Angle, Centre);
            };
            AppendLine(Vertices, Indices, Place(Edge.PointA), Place(Edge.PointB), Thickness,
                       FMorvekOverlayPaint::EncodeColour(EdgeColour, bAdditive));
        }
    }
    // All edges go out as one element on one layer, or as none if nothing was visible.
    DrawVertices(FMorvekOverlayPaint::WhiteBrush(), Vertices, Indices, bAdditive, false);
}
