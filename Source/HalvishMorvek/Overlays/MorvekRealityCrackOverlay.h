#pragma once
// SMorvekRealityCrackOverlay: draws UMorvekRealityCrack's lines (when its bDrawLines is set): each
// line grows in after its delay, as a violet glow, a dark core and a pale highlight, and all of
// them fade together after the hold.

#include "CoreMinimal.h"
#include "OverlayKit/MorvekOverlayFrame.h"

class UMorvekRealityCrack;

class SMorvekRealityCrackOverlay : public SMorvekOverlayFrame
{
public:
    explicit SMorvekRealityCrackOverlay(UMorvekRealityCrack* InOwner);

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;

private:
    TWeakObjectPtr<UMorvekRealityCrack> Owner;
};
