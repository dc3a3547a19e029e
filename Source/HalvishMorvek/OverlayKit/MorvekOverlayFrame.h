#pragma once
// SMorvekOverlayFrame: the frame every full-screen overlay of the game shares. It reports the
// 1920 x 1080 layout size overlays are drawn in and leaves the painting to OnPaint, which scales
// to whatever geometry the viewport gives it.

#include "CoreMinimal.h"
#include "Slate/LeafWidget.h"

class SMorvekOverlayFrame : public SLeafWidget
{
public:
    static constexpr double LayoutWidth = 1920.0;
    static constexpr double LayoutHeight = 1080.0;

    FVector2D ComputeDesiredSize(float) const final { return FVector2D(LayoutWidth, LayoutHeight); }
};
