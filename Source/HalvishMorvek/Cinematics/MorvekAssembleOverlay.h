#pragma once
// SMorvekAssembleOverlay: paints UMorvekAssemble's transition every frame (z-order 6): the noisy
// black fog creeping in from the corners, the drifting coloured veil, and in Shards the picture
// rebuilt from flying glass shards with crack lines and the lock flash; in Release the picture
// (or the fog) gives way to the live view. Paints nothing while the subsystem is Idle or gone.
// The shard field (seed 23) is built once; the landing schedule whenever the cell count or
// LastShards changes; the picture whenever the subsystem's PictureGeneration changes.

#include "CoreMinimal.h"
#include "OverlayKit/MorvekOverlayFrame.h"

#include "OverlayKit/MorvekOverlayImage.h"
#include "OverlayKit/MorvekShardField.h"
#include "OverlayKit/MorvekShardPose.h"

#include <vector>

class FMorvekOverlayPainter;
class UMorvekAssemble;

class SMorvekAssembleOverlay : public SMorvekOverlayFrame
{
public:
    explicit SMorvekAssembleOverlay(UMorvekAssemble* InOwner);

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;

    // Fog alpha (0..1) at picture point (U, V) for coverage C at time T and aspect W / H.
    [[nodiscard]] static float GetFogAlpha(float U, float V, float C, float T, float Aspect);
    // Orders the cells by R1 and gives each a landing time (share of Shards): the first ones
    // spread over 0.36..0.66, the last LastShards one by one from 0.70 to 0.97.
    void BuildShardSchedule(int32 InLastShards) const;
    // The pose of a cell at Shards progress P (its flight ends at its landing time).
    [[nodiscard]] FMorvekShardPose GetShardPose(int32 Cell, const FMorvekShard& Shard, float P, float FlightShare, float Aspect) const;
    // 1 while a shard on either side of the edge is still in flight, else 0.
    [[nodiscard]] float GetEdgeDepth(const FMorvekShardEdge& Edge, float P) const;
    // The crack line where two shards met: a flash at the later landing, settling to a faint
    // line that vanishes over the last 3 % of the phase; 0 on the border.
    [[nodiscard]] float GetCrackAlpha(const FMorvekShardEdge& Edge, float P, float ShardsSeconds) const;

    TWeakObjectPtr<UMorvekAssemble> Owner;
    FMorvekOverlayImage SoftDot;
    FMorvekShardField Field;
    mutable std::vector<float> Landing;   // per cell
    mutable int32 ScheduleCells = -1;
    mutable int32 ScheduleLastShards = -1;
    mutable FMorvekOverlayImage Picture;
    mutable int32 PictureGeneration = -1;

private:
    void PaintFog(FMorvekOverlayPainter& Painter, float C, float T) const;
    void PaintVeil(FMorvekOverlayPainter& Painter, const UMorvekAssemble& Assemble, float Amount, float Travel, float T) const;
};
