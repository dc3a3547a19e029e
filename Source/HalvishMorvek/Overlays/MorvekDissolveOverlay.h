#pragma once
// SMorvekDissolveOverlay: paints UMorvekDissolve's state every frame (z-order 5): a cover, or one
// of the four break styles over the frozen picture (or, without one, in the service's colour):
// Ash (a grid of small pieces flying up from the centre, with flaring seams), Paper (clustered
// pieces blown outward), Shards (a radial crack, then glass falling, with splinters) and BreakFog
// (the picture eaten from the centre by a noisy front, with fog puffs). The three shard fields
// are built once per overlay, so every dissolve of a game instance breaks along the same lines.
// Paints nothing while the service is neither covering nor running.

#include "CoreMinimal.h"
#include "OverlayKit/MorvekOverlayFrame.h"

#include "OverlayKit/MorvekOverlayImage.h"
#include "OverlayKit/MorvekShardField.h"

class FMorvekOverlayPainter;
class UMorvekDissolve;
struct FMorvekGlassStyle;

class SMorvekDissolveOverlay : public SMorvekOverlayFrame
{
public:
    explicit SMorvekDissolveOverlay(UMorvekDissolve* InOwner);

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;

    [[nodiscard]] const FMorvekShardField& GetGridFine() const { return GridFine; }
    [[nodiscard]] const FMorvekShardField& GetGridClustered() const { return GridClustered; }
    [[nodiscard]] const FMorvekShardField& GetRadial() const { return Radial; }
    [[nodiscard]] const FMorvekOverlayImage& GetPicture() const { return Picture; }
    // Frees the frozen frame's texture once the dissolve is over: it is never shown again (the
    // next frozen frame comes with a new serial and makes its own).
    void ReleasePicture() { Picture.SetTexture(nullptr, FVector2f::ZeroVector); }

    struct FFront;   // the break's geometry of one paint (centre, direction, aspect)

private:
    void PaintAsh(FMorvekOverlayPainter& Painter, const UMorvekDissolve& Dissolve, const FFront& Front,
                  const FMorvekOverlayImage* Image, const FLinearColor& Tint) const;
    void PaintPaper(FMorvekOverlayPainter& Painter, const UMorvekDissolve& Dissolve, const FFront& Front, const FMorvekOverlayImage* Image,
                    const FLinearColor& Tint, const FMorvekGlassStyle& Glass) const;
    void PaintShardsStyle(FMorvekOverlayPainter& Painter, const UMorvekDissolve& Dissolve, const FFront& Front,
                          const FMorvekOverlayImage* Image, const FLinearColor& Tint, const FMorvekGlassStyle& Glass) const;
    void PaintBreakFog(FMorvekOverlayPainter& Painter, const UMorvekDissolve& Dissolve, const FFront& Front,
                       const FMorvekOverlayImage* Image, const FLinearColor& Tint, const FMorvekGlassStyle& Glass) const;

    TWeakObjectPtr<UMorvekDissolve> Owner;
    FMorvekOverlayImage SoftDot;
    FMorvekShardField GridFine;        // 30 x 17, every triangle its own piece (Ash, splinters)
    FMorvekShardField GridClustered;   // 40 x 22 in 6 clusters (Paper)
    FMorvekShardField Radial;          // 12 spokes, 4 rings around the middle (Shards, BreakFog)
    mutable FMorvekOverlayImage Picture;
    mutable int32 CopiedSerial = -1;
};
