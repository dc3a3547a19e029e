#pragma once
// SMorvekDreamWakeOverlay: the dream's wake darkness, a full-screen dithered black with two soft
// round holes, one around the sleeper and one around the first always-shown sign, that grow away
// as the player starts to move. Its state (strength, progress) is the signs actor's.

#include "CoreMinimal.h"
#include "Slate/LeafWidget.h"

class AMorvekDreamSigns;

class SMorvekDreamWakeOverlay : public SLeafWidget
{
public:
    static constexpr int32 ZOrder = 12;

    explicit SMorvekDreamWakeOverlay(AMorvekDreamSigns* InOwner);

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;
    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;

private:
    TWeakObjectPtr<AMorvekDreamSigns> Owner;
};
