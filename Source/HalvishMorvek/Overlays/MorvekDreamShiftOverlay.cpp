/*
 * Paints a shift from the owner's envelope, clock, strength and seed, back to front: veil,
 * streaks, ribbons, flash. It keeps no animation state of its own, so the same clock and seed give
 * the same streaks. The owner calls HoldPictures around a shift; without the picture the ribbons
 * are still drawn, only plain.
 */
#include "Overlays/MorvekDreamShiftOverlay.h"

#include "OverlayKit/MorvekOverlayPaint.h"
#include "OverlayKit/MorvekOverlayPainter.h"
#include "Overlays/MorvekDreamShift.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/Math/MathUtility.h"
#include "Core/Math/RandomStream.h"

#include <cmath>

SMorvekDreamShiftOverlay::SMorvekDreamShiftOverlay(UMorvekDreamShift* InOwner) : Owner(InOwner) {}

// Loads only when no texture is held, so a shift started over a running one reuses the picture.
void SMorvekDreamShiftOverlay::HoldPictures(bool bHold)
{
    if (!bHold)
        Ribbons = FMorvekOverlayImage();
    else if (!Ribbons.HasTexture())
        Ribbons.Load("Breakout/ribbons");
}

int32 SMorvekDreamShiftOverlay::StreakCount(float Strength)
{
    // Strength 1 gives floor(12.5) = 12 streaks, 0.05 gives 5 and 1.5 gives 16.
    return int32(std::floor(7.0f * FMath::Clamp(Strength, 0.05f, 1.5f) + 5.5f));
}

int32 SMorvekDreamShiftOverlay::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&,
                                        FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle&, bool) const
{
    const UMorvekDreamShift* Shift = Owner.Get();
    if (!Shift)
        return LayerId;
    const float E = Shift->GetEnvelope();
    if (E <= 0.003f)
        return LayerId;

    FMorvekOverlayPainter Painter(OutDrawElements, AllottedGeometry, LayerId);
    const float S = FMath::Clamp(Shift->Strength, 0.05f, 1.5f);
    const float S1 = std::min(S, 1.0f);
    const float W = Painter.Size.X, H = Painter.Size.Y;
    const float Clock = Shift->Clock;

    // While bridging, the veil is fully opaque to hide the scene change; otherwise strength 1 at
    // full envelope gives Darken itself, 0.55 by default.
    const FLinearColor Veil = FMorvekUIPainter::HexColor(0x07050C, Shift->bBridging ? E : FMath::Clamp(E * Shift->Darken * S, 0.0f, 1.0f));
    Painter.FillScreen(Veil);

    // Streaks: a fresh pattern every 0.05 s.
    const uint32 Seed = uint32(Shift->RibbonSeed) * 131u + uint32(int32(std::floor(20.0f * Clock))) * 17u + 5u;
    FRandomStream Stream{int32(Seed)};
    const int32 Count = StreakCount(S);
    for (int32 I = 0; I < Count; ++I)
    {
        // Six draws per streak in a fixed order; adding or dropping one changes the streaks that
        // follow.
        const float D1 = Stream.GetFraction(), D2 = Stream.GetFraction(), D3 = Stream.GetFraction();
        const float D4 = Stream.GetFraction(), D5 = Stream.GetFraction(), D6 = Stream.GetFraction();
        const float Y = D1 * H;
        const float Thickness = (D2 * 0.054f + 0.006f) * H;
        // Starts lie between 25 % left of the screen and 60 % across it; lengths are 30 to 90 % of
        // the width.
        const float X0 = (D3 * 0.85f - 0.25f) * W;
        const float X1 = X0 + (D4 * 0.6f + 0.3f) * W;
        const float U = (D6 * 0.32f + 0.1f) * E * S1;
        FLinearColor Colour;
        switch (std::min(int32(std::floor(D5 * 4.0f)), 3))
        {
        case 0: Colour = FMorvekUIPainter::HexColor(0x07050C, 1.6f * U); break;
        case 1: Colour = FMorvekUIPainter::HexColor(0x3D1F63, U); break;
        case 2: Colour = FMorvekUIPainter::HexColor(0x7FE3F5, 0.7f * U); break;
        default: Colour = FMorvekUIPainter::HexColor(0xECEEF6, 0.8f * U); break;
        }
        FMorvekOverlayPaint::FillPolygon(Painter, {{X0, Y}, {X1, Y}, {X1, Y + Thickness}, {X0, Y + Thickness}}, Colour);
    }

    // The ribbons are additive, so a second set in the same frame would brighten the first.
    if (!FMorvekOverlayPaint::RibbonsPaintedThisFrame())
        FMorvekOverlayPaint::PaintRibbons(Painter, Ribbons.HasTexture() ? &Ribbons : nullptr, 0.5f * E + 0.3f,
                                          E * Shift->RibbonBrightness * S1,
                                          float(Shift->RibbonSeed % 997) * 0.37f + Clock * Shift->RibbonTurnRate,
                                          E * Shift->RibbonWiggle * S1);

    if (!Shift->bBridging)
    {
        // At 0.08 s the clamped factor is 0.5, so strength 1 with Flash 0.65 gives an opacity of
        // 0.325.
        const float Flash = FMath::Clamp(1.0f - 6.25f * Clock, 0.0f, 1.0f) * S1 * Shift->Flash;   // gone after 0.16 s
        if (Flash > 0.003f)
            Painter.FillScreen(FLinearColor(0.9f, 0.86f, 1.0f, Flash));
    }
    return Painter.Layer;
}
