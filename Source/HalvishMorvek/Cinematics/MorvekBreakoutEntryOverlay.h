#pragma once
// SMorvekBreakoutEntryOverlay: the axe moment's full-screen overlay (z-order 45, never hit-
// testable). From the cut on it paints the ribbons, the axe's glow in the fog look, the parry
// prompt's rings and label in the slash look's check, and the flash of a perfect parry. Paints
// nothing before the cut, in Done, or once the entry is gone.

#include "CoreMinimal.h"
#include "OverlayKit/MorvekOverlayFrame.h"

#include "OverlayKit/MorvekOverlayImage.h"

class AMorvekBreakoutEntry;

class SMorvekBreakoutEntryOverlay : public SMorvekOverlayFrame
{
public:
    explicit SMorvekBreakoutEntryOverlay(AMorvekBreakoutEntry* InEntry);

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;

    TWeakObjectPtr<AMorvekBreakoutEntry> Entry;
    FMorvekOverlayImage Ribbons;   // "Breakout/ribbons"
    FMorvekOverlayImage SoftDot;
};
