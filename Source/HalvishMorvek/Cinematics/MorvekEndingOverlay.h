#pragma once
// SMorvekEndingOverlay: paints the false victory of AMorvekEndingDirector from its clock, frame by
// frame (z-order 60): the warm light with shafts and motes, then the crowd picture zooming,
// jolted at the silence, cooling and blinking with the notes while cracks run through it; at the
// break it falls apart as glass over black, then the screen goes black; the ribbons lie on top.
// Paints nothing before the director has started or once it is gone.

#include "CoreMinimal.h"
#include "OverlayKit/MorvekOverlayFrame.h"

#include "OverlayKit/MorvekOverlayImage.h"
#include "OverlayKit/MorvekShardField.h"
#include "OverlayKit/MorvekShardPose.h"

class AMorvekEndingDirector;

class SMorvekEndingOverlay : public SMorvekOverlayFrame
{
public:
    explicit SMorvekEndingOverlay(AMorvekEndingDirector* InDirector);

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;

    // A shard's pose at ending time E: still (only lifting and shining with the cracks) before the
    // break, then falling from the middle outward.
    [[nodiscard]] static FMorvekShardPose ShardDrop(const AMorvekEndingDirector& Director, const FMorvekShard& Shard, float E);
    // How far a crack edge has opened at ending time E (outer edges from the break only).
    [[nodiscard]] static float CrackEdgeAlpha(const AMorvekEndingDirector& Director, const FMorvekShardField& Field,
                                              const FMorvekShardEdge& Edge, float E);

    TWeakObjectPtr<AMorvekEndingDirector> Director;
    FMorvekOverlayImage Crowd;     // "Ending/victory_crowd"
    FMorvekOverlayImage Ribbons;   // "Breakout/ribbons"
    FMorvekOverlayImage SoftDot;
    FMorvekShardField Shards;
};
