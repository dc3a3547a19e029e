#pragma once
// SMorvekUIFade: the full-screen fade of scene changes, above every other overlay (z-order 10000).
// It holds no state of its own: each paint reads the flow's fade alpha and colour. After a death
// retry, with the UI kit present, the fade lifts as a dither opening from the centre; otherwise it
// is one box whose alpha eases with the fade.

#include "CoreMinimal.h"
#include "Slate/LeafWidget.h"

class UMorvekFlowSubsystem;

class SMorvekUIFade : public SLeafWidget
{
public:
    static constexpr int32 ZOrder = 10000;

    explicit SMorvekUIFade(UMorvekFlowSubsystem* InOwner);
    // The flow's fade overlay: made hit-test invisible and added to the game viewport at ZOrder.
    static std::shared_ptr<SWidget> AddToViewport(UMorvekFlowSubsystem* Flow);

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;
    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;

private:
    TWeakObjectPtr<UMorvekFlowSubsystem> Owner;
};
