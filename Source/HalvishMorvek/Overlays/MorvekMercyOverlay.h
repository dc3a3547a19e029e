#pragma once
// SMorvekMercyOverlay: the golden glow of UMorvekMercy along the screen's four edges: a warm
// wide fade, a paler narrow one and a flickering white rim.

#include "CoreMinimal.h"
#include "OverlayKit/MorvekOverlayFrame.h"

class UMorvekMercy;

class SMorvekMercyOverlay : public SMorvekOverlayFrame
{
public:
    explicit SMorvekMercyOverlay(UMorvekMercy* InOwner);

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;

private:
    TWeakObjectPtr<UMorvekMercy> Owner;
};
