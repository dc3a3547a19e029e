#pragma once
// SMorvekDreamShiftOverlay: paints UMorvekDreamShift's shift: a dark veil, a burst of horizontal
// streaks that jumps every 0.05 s, the turning ribbons (unless another overlay already painted
// ribbons this frame) and the opening flash.

#include "CoreMinimal.h"
#include "OverlayKit/MorvekOverlayFrame.h"

#include "OverlayKit/MorvekOverlayImage.h"

class UMorvekDreamShift;

class SMorvekDreamShiftOverlay : public SMorvekOverlayFrame
{
public:
    explicit SMorvekDreamShiftOverlay(UMorvekDreamShift* InOwner);

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;

    // floor(7 s + 5.5) for the strength s limited to 0.05..1.5.
    [[nodiscard]] static int32 StreakCount(float Strength);

    // The ribbons' picture is held while a shift runs; let go between shifts, the travel after
    // frees it (the overlay lives as long as the game instance).
    void HoldPictures(bool bHold);
    [[nodiscard]] bool HoldsPictures() const { return Ribbons.HasTexture(); }

private:
    TWeakObjectPtr<UMorvekDreamShift> Owner;
    FMorvekOverlayImage Ribbons;   // "Breakout/ribbons"
};
