// FMorvekOverlayPaint: shard fields painted as glass and as flat cells.
#include "OverlayKit/MorvekOverlayPaint.h"

#include "OverlayKit/MorvekGlassStyle.h"
#include "OverlayKit/MorvekOverlayImage.h"
#include "OverlayKit/MorvekOverlayPaintMath.h"
#include "OverlayKit/MorvekOverlayPainter.h"
#include "OverlayKit/MorvekShardField.h"

#include "Slate/SlateBrush.h"

#include <algorithm>
#include <cmath>

using MorvekOverlayPaintMath::PlaceCellPoint;
using MorvekOverlayPaintMath::Rotate;

namespace
{
// Texture point for glint and band vertices, which are drawn with the white brush and take their
// look from vertex colour alone.
const FVector2f WhiteUV(0.5f, 0.5f);

// Falls back to 16 by 9 when there is no picture or no brush. Only the ratio matters to the
// callers here, since FitCover scales whatever size it gets until it covers the widget.
FVector2f PictureSizeOf(const FMorvekOverlayImage* Picture)
{
    const FSlateBrush* Brush = Picture ? Picture->GetBrush() : nullptr;
    return Brush ? Brush->GetImageSize() : FVector2f(16.f, 9.f);
}

// Where field point P of shard O lies under a glass pose: grown by lift, foreshortened by tilt
// along its axis, shifted by offset, parallax and Extra, turned, on the placed picture.
struct FGlassTransform
{
    // Width and height of the placed picture in local units. Field coordinates run from 0 to 1
    // across it, so multiplying by this turns field distances into local ones.
    FVector2f Fitted;
    FVector2f Centre;
    float PlacementAngle = 0.f;
    // Place reads this, so it has to be set before the first call. PaintShards points it at its
    // own Style argument, which outlives the transform.
    const FMorvekGlassStyle* Style = nullptr;

    [[nodiscard]] FVector2f Place(const FMorvekShardPose& S, const FVector2f& O, const FVector2f& P,
                                  const FVector2f& Extra = FVector2f::ZeroVector) const
    {
        // Progress fades lift and tilt in together, while Offset, Scale and Angle of the pose
        // apply in full whatever the progress.
        const float F = FMath::Clamp(S.Progress, 0.f, 1.f);
        const float Grow = (S.Lift * Style->LiftScale * F + 1.f) * S.Scale;
        // D is the point's distance from the shard centre in local units. Scaling before any
        // rotation keeps growth and tilt centred on the shard.
        FVector2f D((P.X - O.X) * Fitted.X * Grow, (P.Y - O.Y) * Fitted.Y * Grow);
        if (S.Tilt * F > 0.001f)
        {
            // Turning by the negative axis angle lays the tilt axis along X, so one multiplication
            // foreshortens along it; the second rotation turns the result back. With Tilt 1 and
            // full progress the factor is 1 - 0.32 = 0.68, and larger tilts are held at that
            // value.
            D = Rotate(D, -S.TiltAxis);
            D.X *= 1.f - FMath::Min(S.Tilt, 1.f) * 0.32f * F;
            D = Rotate(D, S.TiltAxis);
        }
        // The shard centre measured from the picture centre, which is why 0.5 is subtracted.
        // Offset, Extra and LiftParallax are therefore fractions of the picture size, not pixels.
        const FVector2f Base((O.X + S.Offset.X + Extra.X - 0.5f + S.Lift * F * Style->LiftParallax.X) * Fitted.X,
                             (O.Y + S.Offset.Y + Extra.Y - 0.5f + S.Lift * F * Style->LiftParallax.Y) * Fitted.Y);
        // The shard angle turns D alone, about the shard centre; the placement angle then turns
        // centre and point together about the picture centre. Swapping the two would make shards
        // orbit instead of spin.
        return Centre + Rotate(Base + Rotate(D, S.Angle), PlacementAngle);
    }
};

// Texture coordinates of field point P on a glass shard: drawn in slightly by lift and shifted
// along the tilt axis, as refraction through a thick pane.
FVector2f RefractedUV(const FMorvekShardPose& S, const FVector2f& O, const FVector2f& P, float Refraction)
{
    const FVector2f Axis(std::cos(S.TiltAxis), std::sin(S.TiltAxis));
    // The shard centre is the fixed point of the shrink: with Lift 1 a point 0.2 away samples at
    // 0.2 / 1.05, about 0.19, so the picture looks slightly magnified. Lift adds to the shift too,
    // even without tilt.
    return (P - O) / (1.f + 0.05f * S.Lift) + O + Axis * ((1.5f * S.Tilt + S.Lift) * Refraction);
}

// G is the index of the quad's first vertex, so callers read the vertex count before pushing. The
// four vertices must run around the outline, because the two triangles share the diagonal from G
// to G + 2.
void AppendQuad(std::vector<uint32>& Indices, uint32 G)
{
    Indices.insert(Indices.end(), {G, G + 1, G + 2, G, G + 2, G + 3});
}
}

// Asks for each pose once, gathers the geometry into six batches (body, glints, rims, bands,
// highlights, glows) and submits them at the end from bottom to top. Each batch encodes its
// colours with the same additive flag that its DrawVertices call gets; change both together.
void FMorvekOverlayPaint::PaintShards(FMorvekOverlayPainter& Painter, const FMorvekOverlayImage* Picture,
                                      const FMorvekShardField& Field, const FMorvekPicturePlacement& Placement,
                                      const FMorvekShardPoseFn& PoseOf, const FMorvekEdgeStrengthFn& EdgeStrengthOf,
                                      const FMorvekGlassStyle& Style, const FLinearColor& Colour)
{
    // A null Picture is valid and paints plain tinted glass with the white brush. A picture that
    // has no texture paints nothing.
    if ((Picture && !Picture->HasTexture()) || !IsVisible(Colour))
        return;
    const float A = Colour.A;
    FGlassTransform Transform;
    Transform.Fitted = Painter.FitCover(Placement, PictureSizeOf(Picture));
    Transform.Centre = Painter.PictureCentre(Placement);
    Transform.PlacementAngle = Placement.Angle;
    Transform.Style = &Style;
    const FVector2f Fitted = Transform.Fitted;
    FVector2f Light = Style.LightDirection;
    // A near-zero direction becomes zero rather than being divided by its length. Shards then get
    // neither shading nor glints, and edges count as lit with a Facing of 0.
    Light = Light.SizeSquared() > 1e-8f ? Light / Light.Size() : FVector2f::ZeroVector;

    const int32 NumShards = int32(Field.Shards.size());
    // Holds hidden shards as well, so that the edge pass can look poses up directly by shard
    // number.
    std::vector<FMorvekShardPose> Poses;
    Poses.reserve(size_t(NumShards));
    for (int32 S = 0; S < NumShards; ++S)
        Poses.push_back(PoseOf ? PoseOf(S, Field.Shards[size_t(S)]) : FMorvekShardPose());
    std::vector<int32> Visible;
    for (int32 S = 0; S < NumShards; ++S)
        if (Poses[size_t(S)].Alpha > MinVisibleAlpha && Poses[size_t(S)].Scale > 0.f)
            Visible.push_back(S);
    if (Visible.empty())
        return;
    // All bodies share one batch, so append order is depth order: the most lifted shards come last
    // and cover the others. The stable sort keeps field order among equal lifts, so they don't
    // swap from one paint to the next.
    std::stable_sort(Visible.begin(), Visible.end(),
                     [&](int32 L, int32 R) { return Poses[size_t(L)].Lift < Poses[size_t(R)].Lift; });

    // Shards address a range of Field.Indices, and each entry there selects a point, hence the
    // double lookup.
    const auto PointOf = [&](int32 Index) -> const FVector2f& { return Field.Points[size_t(Field.Indices[size_t(Index)])]; };
    // Tilt times the cosine between tilt axis and light: positive when tilted towards the light,
    // negative when away, zero for a flat shard.
    const auto FacingLight = [&](const FMorvekShardPose& S) {
        return S.Tilt * (std::cos(S.TiltAxis) * Light.X + std::sin(S.TiltAxis) * Light.Y);
    };

    // Body: shadows under each shard, then the shard.
    std::vector<FSlateVertex> Body;
    std::vector<uint32> BodyIndices;
    // Pushes one vertex per index without sharing, because UV, colour and position depend on the
    // shard, even where neighbours use the same field point. Shadows keep the plain field point as
    // UV, since refraction belongs to the glass.
    const auto AppendShard = [&](int32 S, const FVector2f& Extra, const FColor& Vertex, bool bShadow) {
        const FMorvekShard& Shard = Field.Shards[size_t(S)];
        const FMorvekShardPose& Pose = Poses[size_t(S)];
        for (int32 I = Shard.FirstIndex; I < Shard.FirstIndex + Shard.IndexCount; ++I)
        {
            const FVector2f& P = PointOf(I);
            const FVector2f UV = bShadow ? P : RefractedUV(Pose, Shard.Centre, P, Style.Refraction);
            BodyIndices.push_back(uint32(Body.size()));
            Body.push_back(Painter.MakeVertex(Transform.Place(Pose, Shard.Centre, P, Extra), UV, Vertex));
        }
    };
    for (const int32 S : Visible)
    {
        const FMorvekShardPose& Pose = Poses[size_t(S)];
        const float Raised = Pose.Progress * Pose.Lift;
        if (Style.ShadowStrength > 0.f && Raised > 0.03f)
        {
            // The shadow deepens quickly and then levels off: Raised 0.2 gives half strength, and
            // from 0.4 upwards the first factor stays at 1.
            const float Base = FMath::Min(2.5f * Raised, 1.f) * Style.ShadowStrength * A * Pose.Alpha;
            if (Base * 0.6f > MinVisibleAlpha)
                AppendShard(S, Style.ShadowOffset * Pose.Lift, EncodeColour(FLinearColor(0.f, 0.f, 0.f, Base * 0.6f), false), true);
            // A second, fainter copy lies 1.8 times as far out and softens the shadow's border.
            // Both copies go in before the shard itself, so they fall on lower shards and stay
            // beneath their own.
            if (Base * 0.35f > MinVisibleAlpha)
                AppendShard(S, Style.ShadowOffset * (1.8f * Pose.Lift),
                            EncodeColour(FLinearColor(0.f, 0.f, 0.f, Base * 0.35f), false), true);
        }
        // Only shards tilted away from the light darken, by up to 30 percent: a facing of -0.5
        // gives 0.85. Those tilted towards it keep their colour here and are brightened by the
        // glint pass.
        const float Shade = 1.f - 0.3f * FMath::Clamp(-FacingLight(Pose), 0.f, 1.f);
        AppendShard(S, FVector2f::ZeroVector,
                    EncodeColour(FLinearColor(Shade * Colour.R, Shade * Colour.G, Shade * Colour.B, A * Pose.Alpha), false),
                    false);
    }

    // Glints: tilted shards facing the light flash in the lit colour.
    std::vector<FSlateVertex> Glints;
    std::vector<uint32> GlintIndices;
    for (const int32 S : Visible)
    {
        const FMorvekShardPose& Pose = Poses[size_t(S)];
        const float G = FacingLight(Pose);
        // Written as a negated comparison so that a NaN is skipped as well.
        if (!(G > 0.02f))
            continue;
        // The 0.09 keeps the flash a thin veil: a facing of 1 at full opacity adds it with
        // strength 0.09.
        const float K = FMath::Clamp(G * Pose.Alpha * A * 0.09f, 0.f, 1.f);
        if (!(K > MinVisibleAlpha))
            continue;
        const FColor Glint = EncodeColour(FLinearColor(Style.LitColour.R, Style.LitColour.G, Style.LitColour.B, K), true);
        const FMorvekShard& Shard = Field.Shards[size_t(S)];
        for (int32 I = Shard.FirstIndex; I < Shard.FirstIndex + Shard.IndexCount; ++I)
        {
            GlintIndices.push_back(uint32(Glints.size()));
            Glints.push_back(Painter.MakeVertex(Transform.Place(Pose, Shard.Centre, PointOf(I)), WhiteUV, Glint));
        }
    }

    // Edges: each side of a crack is drawn under its own shard's pose.
    std::vector<FSlateVertex> Rims, Bands, Highlights, Glows;
    std::vector<uint32> RimIndices, BandIndices, HighlightIndices, GlowIndices;
    // Rims sample the picture again at a shifted place, so without a picture there is nothing for
    // them to show.
    const bool bRims = Picture && Style.RimShift > 0.f;
    // Converts local units into texture coordinates. The floor of 1 avoids a division by zero when
    // the picture has no size.
    const FVector2f UVPerPixel(1.f / FMath::Max(Fitted.X, 1.f), 1.f / FMath::Max(Fitted.Y, 1.f));
    for (const FMorvekShardEdge& Edge : Field.Edges)
    {
        const float Strength = FMath::Clamp(EdgeStrengthOf ? EdgeStrengthOf(Edge) : 1.f, 0.f, 1.f);
        if (!(Strength > MinVisibleAlpha))
            continue;
        // An edge can have a shard on one side only, so each side is tested by itself before its
        // number is used as an index. The opposite point is required because it decides which way
        // is inward.
        for (const auto& [S, Opposite] : {std::pair(Edge.ShardA, Edge.OppositeA), std::pair(Edge.ShardB, Edge.OppositeB)})
        {
            if (S < 0 || S >= NumShards || Opposite < 0)
                continue;
            const FMorvekShardPose& Pose = Poses[size_t(S)];
            if (!(Pose.Alpha > MinVisibleAlpha))
                continue;
            const FVector2f& O = Field.Shards[size_t(S)].Centre;
            const FVector2f& PA = Field.Points[size_t(Edge.PointA)];
            const FVector2f& PB = Field.Points[size_t(Edge.PointB)];
            const FVector2f P0 = Transform.Place(Pose, O, PA);
            const FVector2f P1 = Transform.Place(Pose, O, PB);
            const FVector2f Along = P1 - P0;
            const float Length = Along.Size();
            // Also drops shards scaled to zero, whose edges shrink to a point, and keeps the
            // division by Length below valid.
            if (Length < 1.f)
                continue;
            FVector2f Normal = FVector2f(-Along.Y, Along.X) / Length;
            // The perpendicular may point either way. Comparing it with the direction to the
            // opposite point, placed under the same pose, makes Normal point into the shard even
            // after rotation.
            if ((Normal | (Transform.Place(Pose, O, Field.Points[size_t(Opposite)]) - P0)) < 0.f)
                Normal = -Normal;
            // Compares the light with the outward normal, giving -1 to 1. Its sign picks lit or
            // shaded colours and its size drives the edge's opacity.
            const float Facing = Light | -Normal;
            const bool bLit = Facing >= 0.f;
            // Lift 1, no tilt, full progress, EdgeWidth 2 and Strength 0.5 give (1.2 + 2) * 0.7 =
            // 2.24. The cap, 8 for an edge 10 long, stops strips from swamping small shards.
            const float Width = FMath::Min(((1.2f * FMath::Abs(Pose.Lift) + Pose.Tilt * Style.EdgeWidthPerTilt) *
                                                FMath::Clamp(Pose.Progress, 0.f, 1.f) +
                                            Style.EdgeWidth) *
                                               (0.4f + 0.6f * Strength),
                                           0.6f * Length + 2.f);
            // An edge running along the light still keeps 35 percent, so no outline vanishes
            // merely because of its direction.
            const float EdgeAlpha = (0.35f + 0.65f * FMath::Abs(Facing)) * Strength * Pose.Alpha * A;
            const FVector2f Inward = Normal * Width;

            if (bRims && Pose.Alpha * Strength * A > MinVisibleAlpha)
            {
                // A slightly cool tint, with less red and more blue, sets the rim apart from the
                // body; blue is held at 1.
                const FColor Rim = EncodeColour(FLinearColor(0.94f * Colour.R, 0.98f * Colour.G, FMath::Min(1.08f * Colour.B, 1.f),
                                                             Pose.Alpha * Strength * A),
                                                false);
                // Samples from beyond the edge, against the inward normal, so the strip shows
                // displaced picture content like a bevel. RimShift is in local units until
                // UVPerPixel converts it.
                const FVector2f Shift = -Normal * (Style.RimShift * Strength) * UVPerPixel;
                const FVector2f UVA = RefractedUV(Pose, O, PA, Style.Refraction) + Shift;
                const FVector2f UVB = RefractedUV(Pose, O, PB, Style.Refraction) + Shift;
                const FVector2f InnerUV = Inward * UVPerPixel;
                const uint32 G = uint32(Rims.size());
                Rims.push_back(Painter.MakeVertex(P0, UVA, Rim));
                Rims.push_back(Painter.MakeVertex(P1, UVB, Rim));
                Rims.push_back(Painter.MakeVertex(P1 + Inward, UVB + InnerUV, Rim));
                Rims.push_back(Painter.MakeVertex(P0 + Inward, UVA + InnerUV, Rim));
                AppendQuad(RimIndices, G);
            }
            const FLinearColor Highlight(Style.LitColour.R, Style.LitColour.G, Style.LitColour.B,
                                         FMath::Clamp(EdgeAlpha * Style.HighlightStrength, 0.f, 1.f));
            if (bLit && IsVisible(Highlight))
            {
                // Centred 0.6 inside the edge and 1.4 thick, the line reaches from 0.1 outside to
                // 1.3 inside.
                Painter.AppendLine(Highlights, HighlightIndices, P0 + Normal * 0.6f, P1 + Normal * 0.6f, 1.4f,
                                   EncodeColour(Highlight, true));
            }
            if (const FLinearColor& Band = bLit ? Style.LitColour : Style.ShadeColour; EdgeAlpha * Band.A > MinVisibleAlpha)
            {
                // The outer two vertices carry the full alpha and the inner two none, so the band
                // fades into the shard across Width.
                const FColor Edge0 = EncodeColour(FLinearColor(Band.R, Band.G, Band.B, EdgeAlpha * Band.A), false);
                const FColor Edge1 = EncodeColour(FLinearColor(Band.R, Band.G, Band.B, 0.f), false);
                const uint32 G = uint32(Bands.size());
                Bands.push_back(Painter.MakeVertex(P0, WhiteUV, Edge0));
                Bands.push_back(Painter.MakeVertex(P1, WhiteUV, Edge0));
                Bands.push_back(Painter.MakeVertex(P1 + Inward, WhiteUV, Edge1));
                Bands.push_back(Painter.MakeVertex(P0 + Inward, WhiteUV, Edge1));
                AppendQuad(BandIndices, G);
            }
            if (Style.GlowStrength > 0.f)
            {
                const float Base = A * Pose.Alpha * Strength * Style.GlowStrength;
                // Lit edges range from 0.2 to 0.5 of Base and shaded ones from 0.18 to 0.45, as
                // Facing goes from grazing to direct.
                const float K = bLit ? FMath::Clamp(Base * (0.3f * FMath::Abs(Facing) + 0.2f), 0.f, 1.f)
                                     : FMath::Clamp(Base * (0.27f * FMath::Abs(Facing) + 0.18f), 0.f, 1.f);
                const FLinearColor Glow = bLit ? FLinearColor(1.f, 0.45f, 0.5f, K) : FLinearColor(0.35f, 0.8f, 1.f, K);
                // With a thickness of 1.6 the glow begins exactly where the band ends: Width + 0.8
                // - 0.8 = Width.
                const FVector2f Past = Normal * (Width + 0.8f);
                if (IsVisible(Glow))
                    Painter.AppendLine(Glows, GlowIndices, P0 + Past, P1 + Past, 1.6f, EncodeColour(Glow, true));
            }
        }
    }

    const FSlateBrush* PictureBrush = Picture ? Picture->GetBrush() : WhiteBrush();
    const bool bOpaque = Picture && Picture->bOpaque;
    // Each submitted batch takes its own layer, so this order is the stacking order. DrawVertices
    // rewrites the UVs in place, which means a batch can be submitted only once.
    Painter.DrawVertices(PictureBrush, Body, BodyIndices, false, bOpaque);
    Painter.DrawVertices(WhiteBrush(), Glints, GlintIndices, true, false);
    Painter.DrawVertices(PictureBrush, Rims, RimIndices, false, bOpaque);
    Painter.DrawVertices(WhiteBrush(), Bands, BandIndices, false, false);
    Painter.DrawVertices(WhiteBrush(), Highlights, HighlightIndices, true, false);
    Painter.DrawVertices(WhiteBrush(), Glows, GlowIndices, true, false);
}

// The flat counterpart of PaintShards: it reads just Offset, Scale, Angle and Alpha from the pose,
// and cells overlap in field order instead of being sorted by lift. Everything goes out as one
// batch on one layer.
void FMorvekOverlayPaint::PaintShardCells(FMorvekOverlayPainter& Painter, const FMorvekOverlayImage* Picture,
                                          const FMorvekShardField& Field, const FMorvekPicturePlacement& Placement,
                                          const FMorvekShardPoseFn& PoseOf, const FLinearColor& Colour, bool bAdditive)
{
    if (Picture && !Picture->HasTexture())
        return;
    const FVector2f Fitted = Painter.FitCover(Placement, PictureSizeOf(Picture));
    const FVector2f Centre = Painter.PictureCentre(Placement);
    std::vector<FSlateVertex> Vertices;
    std::vector<uint32> Indices;
    Vertices.reserve(Field.Indices.size());
    Indices.reserve(Field.Indices.size());
    for (int32 S = 0; S < int32(Field.Shards.size()); ++S)
    {
        const FMorvekShard& Shard = Field.Shards[size_t(S)];
        const FMorvekShardPose Pose = PoseOf ? PoseOf(S, Shard) : FMorvekShardPose();
        const FLinearColor CellColour(Colour.R, Colour.G, Colour.B, Colour.A * Pose.Alpha);
        // The negated comparisons skip NaN values along with hidden or collapsed cells.
        if (!(Pose.Alpha > MinVisibleAlpha) || !(Pose.Scale > 0.f) || !IsVisible(CellColour))
            continue;
        const FColor Encoded = EncodeColour(CellColour, bAdditive);
        for (int32 I = Shard.FirstIndex; I < Shard.FirstIndex + Shard.IndexCount; ++I)
        {
            const FVector2f& P = Field.Points[size_t(Field.Indices[size_t(I)])];
            Indices.push_back(uint32(Vertices.size()));
            // The UV stays at the unmoved field point, so a cell carries its own piece of the
            // picture wherever the pose takes it.
            Vertices.push_back(Painter.MakeVertex(
                PlaceCellPoint(P, Shard.Centre, Pose.Offset, Pose.Scale, Pose.Angle, Fitted, Placement.Angle, Centre), P,
                Encoded));
        }
    }
    Painter.DrawVertices(Picture ? Picture->GetBrush() : WhiteBrush(), Vertices, Indices, bAdditive,
                         Picture && Picture->bOpaque);
}
