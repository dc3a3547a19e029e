/*
 * Paints three edge fades over one another, each narrower than the last, with width and opacity
 * driven by the owner's glow.
 */
#include "Overlays/MorvekMercyOverlay.h"

#include "Overlays/MorvekMercy.h"
#include "UIKit/MorvekUIPainter.h"

#include "Slate/Geometry.h"

#include <cmath>

SMorvekMercyOverlay::SMorvekMercyOverlay(UMorvekMercy* InOwner) : Owner(InOwner) {}

int32 SMorvekMercyOverlay::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&,
                                   FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle&, bool) const
{
    const UMorvekMercy* Mercy = Owner.Get();
    const float G = Mercy ? Mercy->GetGlow() : 0.0f;
    // A missing owner also gives 0 and leaves here, so Mercy is not null below.
    if (G <= 0.002f)
        return LayerId;
    const FVector2f Size = AllottedGeometry.GetLocalSize();
    // On a height of 1080 the widest fade grows from about 130 to 367 as the glow rises.
    const float E = (0.22f * G + 0.12f) * Size.Y;
    const float Flicker = (std::sin(14.0f * Mercy->GlowClock) + 1.0f) * 0.5f;
    FMorvekUIPainter Painter(OutDrawElements, AllottedGeometry, LayerId, 1.0f, FVector2f::ZeroVector);
    Painter.DrawEdgeFade(Size, FLinearColor(1.0f, 0.72f, 0.28f, 0.55f * G), E);
    Painter.DrawEdgeFade(Size, FLinearColor(1.0f, 0.93f, 0.7f, 0.45f * G), 0.45f * E);
    Painter.DrawEdgeFade(Size, FLinearColor(1.0f, 1.0f, 0.9f, 0.22f * G * Flicker), 0.2f * E);
    return Painter.Layer;
}
