#pragma once
// FMorvekOverlayPaint: the overlay painting kit's free functions (see FMorvekOverlayPainter for
// the conventions of space, colour, blending and layers): the shared white brush, polygons,
// sprites, warped pictures, glass shards, ribbons and the small shared formulas.
//
// Game thread only (Slate paint).

#include "CoreMinimal.h"
#include "Core/Math/Color.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Vector2f.h"

#include "OverlayKit/MorvekPicturePlacement.h"
#include "OverlayKit/MorvekShardPose.h"

#include <functional>
#include <vector>

class FMorvekOverlayPainter;
class FMorvekShardField;
struct FMorvekGlassStyle;
struct FMorvekOverlayImage;
struct FSlateBrush;

class FMorvekOverlayPaint
{
public:
    // Alpha at or below which nothing is drawn.
    static constexpr float MinVisibleAlpha = 0.002f;

    // The process-wide brush of untextured geometry: a 4 x 4 opaque white texture. When the
    // texture cannot be made the brush has no resource and everything drawn with it is dropped.
    [[nodiscard]] static const FSlateBrush* WhiteBrush();

    // 8-bit vertex colours: normal (R, G, B, A), or additive (R*a, G*a, B*a, 0), sRGB-encoded.
    [[nodiscard]] static FColor EncodeColour(const FLinearColor& Colour, bool bAdditive);
    [[nodiscard]] static bool IsVisible(const FLinearColor& Colour) { return Colour.A > MinVisibleAlpha; }

    // A convex polygon of painter-space points in order (a fan from the first), normal blending.
    static void FillPolygon(FMorvekOverlayPainter& Painter, const std::vector<FVector2f>& Points, const FLinearColor& Colour);

    // A Size x Size picture (pixels) centred at Centre, turned by Angle (radians).
    static void PaintSprite(FMorvekOverlayPainter& Painter, const FMorvekOverlayImage& Picture, const FVector2f& Centre,
                            float Size, const FLinearColor& Colour, bool bAdditive, float Angle);
    // The picture (or, with none, the white brush) stretched over the area as a grid of Columns x
    // Rows cells (limited to 2..96 and 2..64). For the grid point at picture coordinates (u, v),
    // AlphaAt gives an alpha factor (limited to 0..1) and OffsetAt a shift in fractions of the
    // area; AlphaAt is asked first. Nothing is drawn unless some point's alpha exceeds 0.004.
    static void PaintWarpedPicture(FMorvekOverlayPainter& Painter, const FMorvekOverlayImage* Picture, int32 Columns,
                                   int32 Rows, const std::function<float(float U, float V)>& AlphaAt,
                                   const std::function<FVector2f(float U, float V)>& OffsetAt, const FLinearColor& Colour);

    // The field over the picture as glass: shards posed by PoseOf (asked once per shard) and
    // drawn by rising lift, with shadows, glints, refraction rims, lit and shaded edge bands,
    // highlights and glows as Style asks; EdgeStrengthOf gives each crack edge's strength
    // (limited to 0..1). Colour tints the shards, its alpha is the overall opacity. With no
    // picture the shards are solid Colour. Draws nothing at all when no shard is visible.
    static void PaintShards(FMorvekOverlayPainter& Painter, const FMorvekOverlayImage* Picture,
                            const FMorvekShardField& Field, const FMorvekPicturePlacement& Placement,
                            const FMorvekShardPoseFn& PoseOf, const FMorvekEdgeStrengthFn& EdgeStrengthOf,
                            const FMorvekGlassStyle& Style, const FLinearColor& Colour);
    // The field's shards as flat cells (Offset, Angle, Scale and Alpha of each pose only).
    static void PaintShardCells(FMorvekOverlayPainter& Painter, const FMorvekOverlayImage* Picture,
                                const FMorvekShardField& Field, const FMorvekPicturePlacement& Placement,
                                const FMorvekShardPoseFn& PoseOf, const FLinearColor& Colour, bool bAdditive);

    // Four glowing knots of bands, one in each corner, turning with Time. Size (used up to 1.6)
    // scales them, Brightness (up to 1) is their alpha, Wiggle (0..2) their ripple. The picture's
    // texture, when it has one, is drawn along the bands as a second pass. Stamps the engine
    // frame unless Size <= 0 or Brightness <= 0.002.
    static void PaintRibbons(FMorvekOverlayPainter& Painter, const FMorvekOverlayImage* Picture, float Size,
                             float Brightness, float Time, float Wiggle);
    // Whether PaintRibbons painted during the current engine frame.
    [[nodiscard]] static bool RibbonsPaintedThisFrame();

    // A small sway (fractions of the picture) with which held pictures drift over time (seconds).
    [[nodiscard]] static FVector2f Wobble(float Time);
    // Two-dimensional value noise in 0..1: lattice values frac(sin(127.1 i + 311.7 j) * 43758.547)
    // blended with smoothstep weights, first along x, then along y. Single precision throughout.
    [[nodiscard]] static float ValueNoise(float X, float Y);
};
