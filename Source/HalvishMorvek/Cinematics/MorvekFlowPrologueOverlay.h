#pragma once
// SMorvekFlowPrologueOverlay: the prologue's full-screen overlay (z-order 50): the shade that
// darkens the screen while time is held, and the answer panel (answers, highlight, time bar and
// key hint) while the hero chooses. It takes no input: the scene reads the keys. Everything it
// paints is read from the scene each frame through a weak pointer; without a live scene it paints
// nothing. Laid out in 1920 x 1080 local units like the game's other full-screen overlays.

#include "CoreMinimal.h"
#include "Slate/LeafWidget.h"

class AMorvekFlowPrologueScene;
class FMorvekUIPainter;
struct FGeometry;

class SMorvekFlowPrologueOverlay : public SLeafWidget
{
public:
    explicit SMorvekFlowPrologueOverlay(AMorvekFlowPrologueScene* InScene);

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;
    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;

    // The held blow's shade, 0..1: 0 until time is held, then rising over FogAtSeconds +
    // ImpactSlowSeconds + 1 s of hold time.
    [[nodiscard]] static float ShadeOf(const AMorvekFlowPrologueScene& Scene);
    // The answers at Alpha: on the UI kit's pixel canvas when the kit is present, else as plain
    // centred text (every answer, no time bar or hint). Leaves the painter's opacity at 1.
    static void PaintAnswerPanel(FMorvekUIPainter& Painter, const FGeometry& Geometry, const AMorvekFlowPrologueScene& Scene,
                                 float Alpha);

private:
    TWeakObjectPtr<AMorvekFlowPrologueScene> Scene;
};
