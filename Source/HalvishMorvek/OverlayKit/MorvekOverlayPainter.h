#pragma once
// FMorvekOverlayPainter: the paint context of one OnPaint of a full-screen overlay, and the kit's
// untextured primitives. Overlays build their whole picture on the CPU every frame as
// custom-vertex draw elements.
//
// Conventions every kit function follows:
// - Painter space is the geometry's local space: x right from 0 to Size.X, y down from 0 to
//   Size.Y. Vertices pass through the geometry's render transform into window pixels. Angles are
//   radians; a positive angle turns x toward y (clockwise on screen).
// - Colours are linear; each vertex carries the 8-bit sRGB encoding. Normal drawing uses
//   (R, G, B, A) with alpha blending; additive drawing uses (R*a, G*a, B*a, 0), a = A limited to
//   0..1, with the pre-multiplied-alpha effect, which adds it onto the picture.
// - A colour whose alpha is 0.002 or less draws nothing.
// - Every draw element goes on Layer, which then rises by one, so later draws lie above.

#include "CoreMinimal.h"
#include "Core/Math/Color.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Vector2f.h"
#include "Render/OverlayDrawList.h"
#include "Slate/SlateVertex.h"

#include "OverlayKit/MorvekPicturePlacement.h"
#include "OverlayKit/MorvekShardPose.h"

#include <span>
#include <vector>

class FMorvekShardField;
class FSlateWindowElementList;
struct FGeometry;
struct FMorvekOverlayImage;
struct FSlateBrush;

class FMorvekOverlayPainter
{
public:
    FSlateWindowElementList& Elements;
    const FGeometry& Geometry;
    int32 Layer = 0;
    FVector2f Size = FVector2f::ZeroVector;   // the geometry's local size (W, H)

    FMorvekOverlayPainter(FSlateWindowElementList& InElements, const FGeometry& InGeometry, int32 InLayer);

    // Submits finished vertices (window space) and indices (three per triangle) as one draw
    // element; nothing without a brush, vertices or indices, or when the brush has no live
    // texture. Texture coordinates are mapped into the brush's region of its atlas first.
    void DrawVertices(const FSlateBrush* Brush, std::vector<FSlateVertex>& Vertices, const std::vector<uint32>& Indices,
                      bool bAdditive, bool bIgnoreTextureAlpha);

    // The arrays of a draw element made in place (EditVertices), and the mapping of texture
    // coordinates into the brush's region: UVStart + UVSize * (u, v).
    struct FInPlaceVertices
    {
        std::span<FOverlayVertex> Vertices;
        std::span<uint32> Indices;
        FVector2f UVStart = FVector2f(0.f, 0.f);
        FVector2f UVSize = FVector2f(1.f, 1.f);

        [[nodiscard]] FVector2f MapUV(float U, float V) const { return FVector2f(UVStart.X + UVSize.X * U, UVStart.Y + UVSize.Y * V); }
    };
    // One draw element of NumVertices and NumIndices, as DrawVertices makes it, whose arrays the
    // caller fills in place (window-space positions, mapped texture coordinates, every index
    // below NumVertices) instead of building and copying them. Empty in the cases DrawVertices
    // draws nothing, and (like it) without moving the layer when there is nothing to draw or no
    // live texture.
    [[nodiscard]] FInPlaceVertices EditVertices(const FSlateBrush* Brush, int32 NumVertices, int32 NumIndices, bool bAdditive,
                                                bool bIgnoreTextureAlpha);

    // The whole area (0, 0)-(W, H) in one colour (normal blending).
    void FillScreen(const FLinearColor& Colour);
    // Appends a line from From to To (painter space), Thickness pixels wide, in an encoded colour,
    // without drawing; a line shorter than 1e-4 appends nothing.
    void AppendLine(std::vector<FSlateVertex>& Vertices, std::vector<uint32>& Indices, const FVector2f& From,
                    const FVector2f& To, float Thickness, const FColor& Colour) const;
    // Points 0-1, 2-3, ... as lines of one colour; an odd last point is ignored.
    void PaintLines(const std::vector<FVector2f>& Points, const FLinearColor& Colour, float Thickness, bool bAdditive);
    // An additive line brightest on its centre line, fading to nothing Width / 2 to either side.
    void PaintGlowLine(const FVector2f& From, const FVector2f& To, float Width, const FLinearColor& Colour);

    // The size (pixels) of a picture of PictureSize (16 x 9 when not positive) scaled to cover
    // the area, times Placement.Scale.
    [[nodiscard]] FVector2f FitCover(const FMorvekPicturePlacement& Placement, const FVector2f& PictureSize) const;
    // The picture's centre in painter space.
    [[nodiscard]] FVector2f PictureCentre(const FMorvekPicturePlacement& Placement) const;

    // Where the point (U, V) (picture fractions) of a picture of PictureSize placed by Placement
    // lands in painter space (the same fit as FitCover, turned by Placement.Angle).
    [[nodiscard]] FVector2f PicturePoint(const FMorvekPicturePlacement& Placement, const FVector2f& PictureSize,
                                         const FVector2f& UV) const;
    // A circle outline of Segments straight pieces (limited to 6..128) in one draw; nothing for a
    // radius of 0 or less.
    void DrawRing(const FVector2f& Centre, float Radius, const FLinearColor& Colour, float Thickness, bool bAdditive,
                  int32 Segments);

    // The picture fitted to cover the area, placed by Placement; drawn ignoring texture alpha
    // when the picture is opaque.
    void PaintPicture(const FMorvekOverlayImage& Picture, const FMorvekPicturePlacement& Placement,
                      const FLinearColor& Colour, bool bAdditive);
    // The field's crack edges as plain lines Thickness pixels wide, each under its shard's pose
    // (PoseOf is asked once per shard); an inner edge between two moving shards is drawn under
    // both poses.
    void PaintShardEdges(const FMorvekShardField& Field, const FMorvekPicturePlacement& Placement,
                         const FVector2f& PictureSize, const FMorvekShardPoseFn& PoseOf,
                         const FMorvekEdgeStrengthFn& EdgeStrengthOf, const FLinearColor& Colour, float Thickness,
                         bool bAdditive);

    // A vertex at a painter-space point.
    [[nodiscard]] FSlateVertex MakeVertex(const FVector2f& Local, const FVector2f& UV, const FColor& Colour) const;
};
