#pragma once
// SMorvekBreakoutCinematic: the breakout's full-screen overlay (z-order 40). Every paint it reads
// the scene's clock and beat times and draws what the filmed stage does not show: the black of
// the void cracking and falling away as glass, the five-star constellation, the lavender flash at
// the crab, the ribbons, the final fade to black and, once the cinematic has been seen to its end,
// the skip hint. It holds no clock of its own and paints nothing once the scene is gone.

#include "CoreMinimal.h"
#include "OverlayKit/MorvekOverlayFrame.h"

#include "OverlayKit/MorvekOverlayImage.h"
#include "OverlayKit/MorvekShardField.h"
#include "OverlayKit/MorvekShardPose.h"

#include <memory>

class AMorvekBreakoutScene;

class SMorvekBreakoutCinematic : public SMorvekOverlayFrame
{
public:
    explicit SMorvekBreakoutCinematic(AMorvekBreakoutScene* InScene);
    [[nodiscard]] static std::shared_ptr<SMorvekBreakoutCinematic> Make(AMorvekBreakoutScene* InScene);

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;

    // Adds a decaying shake s seconds after its start (nothing outside 0 <= s < Duration).
    static void AddShake(FVector2f& Offset, float S, float Duration, float Amplitude);
    // How strongly a crack edge from Mid's distance shows t seconds into the clock (B = break).
    [[nodiscard]] static float CrackEdgeAlpha(const FVector2f& Mid, float T, float Break);
    [[nodiscard]] static FMorvekShardPose ShardFall(const FMorvekShard& Shard, float T, float Break);

    TWeakObjectPtr<AMorvekBreakoutScene> OwnerScene;
    FMorvekOverlayImage Ribbons;   // "Breakout/ribbons"
    FMorvekOverlayImage SoftDot;
    FMorvekShardField Shards;
};
