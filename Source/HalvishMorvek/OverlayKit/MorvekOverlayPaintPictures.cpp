// FMorvekOverlayPaint: sprites and warped pictures.
#include "OverlayKit/MorvekOverlayPaint.h"

#include "OverlayKit/MorvekOverlayImage.h"
#include "OverlayKit/MorvekOverlayPaintMath.h"
#include "OverlayKit/MorvekOverlayPainter.h"

using MorvekOverlayPaintMath::Rotate;

void FMorvekOverlayPaint::PaintSprite(FMorvekOverlayPainter& Painter, const FMorvekOverlayImage& Picture,
                                      const FVector2f& Centre, float Size, const FLinearColor& Colour, bool bAdditive,
                                      float Angle)
{
    const FSlateBrush* Brush = Picture.GetBrush();
    // The size test is written as a negation so that a NaN is turned away as well.
    if (!Brush || !IsVisible(Colour) || !(Size > 0.f))
        return;
    const FColor Encoded = EncodeColour(Colour, bAdditive);
    std::vector<FSlateVertex> Vertices;
    Vertices.reserve(4);
    // Each UV also places its corner: at Size 100, UV (1, 0) becomes the offset (50, -50), which
    // is turned by Angle and added to Centre.
    for (const FVector2f UV : {FVector2f(0.f, 0.f), FVector2f(1.f, 0.f), FVector2f(1.f, 1.f), FVector2f(0.f, 1.f)})
        Vertices.push_back(Painter.MakeVertex(Centre + Rotate((UV - 0.5f) * Size, Angle), UV, Encoded));
    Painter.DrawVertices(Brush, Vertices, {0, 1, 2, 0, 2, 3}, bAdditive, false);
}

// Only positions are shifted; each vertex keeps the texture coordinates of its undisturbed grid
// point, which is what bends the picture. Past the first check, the callbacks that are set run for
// every grid point, row by row from the top, even if nothing is drawn in the end.
void FMorvekOverlayPaint::PaintWarpedPicture(FMorvekOverlayPainter& Painter, const FMorvekOverlayImage* Picture,
                                             int32 Columns, int32 Rows,
                                             const std::function<float(float U, float V)>& AlphaAt,
                                             const std::function<FVector2f(float U, float V)>& OffsetAt,
                                             const FLinearColor& Colour)
{
    // A null Picture selects the white brush, whereas one without a texture draws nothing.
    if (Picture && !Picture->HasTexture())
        return;
    const int32 NC = FMath::Clamp(Columns, 2, 96);
    const int32 NR = FMath::Clamp(Rows, 2, 64);
    const FVector2f Area = Painter.Size;

    std::vector<FSlateVertex> Vertices;
    Vertices.reserve(size_t(NC + 1) * size_t(NR + 1));
    bool bAnyVisible = false;
    for (int32 R = 0; R <= NR; ++R)
    {
        for (int32 K = 0; K <= NC; ++K)
        {
            const float U = float(K) / float(NC);
            const float V = float(R) / float(NR);
            // Only the callback's factor is limited here, not its product with Colour.A; a missing
            // AlphaAt counts as 1.
            const float Alpha = FMath::Clamp(AlphaAt ? AlphaAt(U, V) : 1.f, 0.f, 1.f) * Colour.A;
            const FVector2f Offset = OffsetAt ? OffsetAt(U, V) : FVector2f::ZeroVector;
            bAnyVisible = bAnyVisible || Alpha > 0.004f;
            const FVector2f Position((Offset.X + U) * Area.X, (Offset.Y + V) * Area.Y);
            Vertices.push_back(Painter.MakeVertex(Position, FVector2f(U, V),
                                                  EncodeColour(FLinearColor(Colour.R, Colour.G, Colour.B, Alpha), false)));
        }
    }
    if (!bAnyVisible)
        return;

    // Points in one row, one more than its cells, and so the index step from a point to the one
    // below it.
    const uint32 C = uint32(NC + 1);
    std::vector<uint32> Indices;
    Indices.reserve(size_t(NC) * size_t(NR) * 6);
    for (uint32 R = 0; R < uint32(NR); ++R)
    {
        for (uint32 K = 0; K < uint32(NC); ++K)
        {
            // With two columns C is 3, so the cell at row 1, column 0 gives 3, 4, 7 and 3, 7, 6.
            Indices.insert(Indices.end(), {C * R + K, C * R + K + 1, C * (R + 1) + K + 1,   //
                                           C * R + K, C * (R + 1) + K + 1, C * (R + 1) + K});
        }
    }
    Painter.DrawVertices(Picture ? Picture->GetBrush() : WhiteBrush(), Vertices, Indices, false, false);
}
