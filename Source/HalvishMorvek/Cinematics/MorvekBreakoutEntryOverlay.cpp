/*
 * Paints a timed sequence over the game from state it reads off a breakout entry. OnPaint derives
 * a few clocks and fractions, then lays down the ribbons, the axe glow and last either the closing
 * parry ring with its prompt or the flash after a perfect parry. Screen positions arrive in pixels
 * and are divided by the geometry's scale before use. The layer number runs through all of it:
 * PaintPromptText takes it by reference and raises it, and OnPaint returns the final value.
 */
#include "Cinematics/MorvekBreakoutEntryOverlay.h"

#include "Cinematics/MorvekBreakoutEntry.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "OverlayKit/MorvekOverlayPaint.h"
#include "OverlayKit/MorvekOverlayPainter.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIKit.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/Math/MathUtility.h"
#include "Slate/Geometry.h"

#include <algorithm>
#include <cmath>

namespace
{

FLinearColor WithAlpha(FLinearColor Colour, float Alpha)
{
    Colour.A = Alpha;
    return Colour;
}

void PaintPromptText(FSlateWindowElementList& Elements, const FGeometry& Geometry, int32& Layer, const AMorvekBreakoutEntry& Entry,
                     const FVector2f& Centre, float Fade, bool bInside)
{
    FMorvekUIPainter Painter(Elements, Geometry, Layer, Fade);
    Painter.DrawGlowBand(FVector2f(Centre.X + 196.0f, Centre.Y + 2.0f), FVector2f(150.0f, 46.0f), FMorvekUIPainter::HexColor(0x07050C, 0.6f));

    UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(&Entry);
    const std::shared_ptr<FMorvekUIKit> Kit = Flow ? Flow->GetUIKit() : nullptr;
    if (Kit && Kit->IsKitPresent())
    {
        FMorvekUIPixelCanvas Canvas(&Painter, Kit.get(), Geometry, 384, 216);
        Canvas.Opacity = Fade;
        const float Units = std::max(Canvas.UnitsPerArtPixel, 0.0001f);
        // Turns local units into whole art pixels. With 5 units a pixel and the origin at 0, a
        // Centre.X of 960 gives (960 + 80) / 5 = 208.
        const int32 X = int32(std::lround((Centre.X + 80.0f - Canvas.LocalOriginX) / Units));
        const int32 Y = int32(std::lround((Centre.Y - Canvas.LocalOriginY) / Units));
        Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, "PARRY", X, Y - 12,
                                bInside ? FMorvekUIPainter::Cream() : FMorvekUIPainter::Gold(), -1, true);
        Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, "F", X, Y + 1, FMorvekUIPainter::Parchment(), -1, true);
    }
    else
    {
        const FLinearColor Label = FMorvekUIPainter::HexColor(bInside ? 0xECEEF6 : 0xF6E2A8, 1.0f);
        Painter.DrawShadowedLabel("PARRY", FMorvekUIPainter::GameFont(38.0f, 420), FVector2f(Centre.X + 80.0f, Centre.Y - 14.0f),
                                  Label, 0.0f, 0.5f);
        Painter.DrawShadowedLabel("F   /   RIGHT MOUSE", FMorvekUIPainter::EngineFont(15.0f, FName("Medium"), 300),
                                  FVector2f(Centre.X + 84.0f, Centre.Y + 22.0f), FMorvekUIPainter::HexColor(0xECEEF6, 0.85f), 0.0f, 0.5f);
    }
    // Hands the layer back, so what the caller draws next does not slip under the prompt.
    Layer = Painter.Layer;
}
}

SMorvekBreakoutEntryOverlay::SMorvekBreakoutEntryOverlay(AMorvekBreakoutEntry* InEntry) : Entry(InEntry)
{
    SetVisibility(EVisibility::HitTestInvisible);
    Ribbons.Load("Breakout/ribbons");
    SoftDot.MakeSoftDot(64);
}

int32 SMorvekBreakoutEntryOverlay::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&,
                                           FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle&, bool) const
{
    const AMorvekBreakoutEntry* E = Entry.Get();
    if (!E || E->Phase == EMorvekBreakoutEntryPhase::Done || E->Phase == EMorvekBreakoutEntryPhase::Waiting
        || E->Phase == EMorvekBreakoutEntryPhase::Windup)
        return LayerId;

    FMorvekOverlayPainter Painter(OutDrawElements, AllottedGeometry, LayerId);
    const float W = Painter.Size.X, H = Painter.Size.Y;
    const float D = std::max(E->SecondsSinceCut, 0.0f);
    const float After = E->AftermathClock;
    // A negative AftermathClock means the aftermath has not begun and F stays 0. Afterwards F
    // reaches 1 in 0.6 s and takes both (1 - F) factors below to zero.
    const float F = After >= 0.0f ? std::clamp(After / 0.6f, 0.0f, 1.0f) : 0.0f;
    const float P = E->GetRealTimeProgress();
    const float Scale = AllottedGeometry.Scale;

    // The last argument is 1.1 until D = 0.1, falls to 0.2 by D = 0.7 and gains up to 0.6 again as
    // F rises.
    FMorvekOverlayPaint::PaintRibbons(Painter, Ribbons.HasTexture() ? &Ribbons : nullptr, 0.42f * (1.0f - F),
                                      0.45f * (1.0f - F) * std::clamp(D / 0.3f, 0.0f, 1.0f), D,
                                      0.2f + 0.9f * (1.0f - std::clamp((D - 0.1f) / 0.6f, 0.0f, 1.0f)) + 0.6f * F);

    FVector2D Axe;
    if (E->bFogActive && Scale > 0.0f && E->GetAxeScreenPosition(Axe))
    {
        // The glow fades in over half a second once FogAloneSeconds have passed, and out while P
        // goes from 0.3 to 0.6; at P = 0.45 the first factor is 0.5.
        const float O = (1.0f - FMath::SmoothStep(0.0f, 1.0f, (P - 0.3f) / 0.3f)) * std::clamp(2.0f * (D - E->FogAloneSeconds), 0.0f, 1.0f) * E->DensityValue;
        if (O > 0.01f)
        {
            // Both sprites share this pulse of about 0.7 s. The larger one swings between 25.6 and
            // 40 at P = 0 and between 83.2 and 130 at P = 1.
            const float Wv = std::sin(9.0f * D);
            const FVector2f At(float(Axe.X) / Scale, float(Axe.Y) / Scale);
            FMorvekOverlayPaint::PaintSprite(Painter, SoftDot, At, 32.8f + 7.2f * Wv + P * (73.8f + 16.2f * Wv),
                                             FLinearColor(0.86f, 0.9f, 1.0f, 0.5f * O), true, 0.0f);
            FMorvekOverlayPaint::PaintSprite(Painter, SoftDot, At, 14.0f + 20.0f * P,
                                             FLinearColor(1.0f, 1.0f, 1.0f, O * (0.697f + 0.153f * Wv)), true, 0.0f);
        }
    }

    // Used when the cue has no screen position. A cue position is clamped below, so the rings and
    // the text stay away from the edges.
    FVector2f Centre(0.5f * W, 0.42f * H);
    FVector2D Cue;
    if (Scale > 0.0f && E->GetCueScreenPosition(Cue))
        Centre = FVector2f(std::clamp(float(Cue.X) / Scale, 0.15f * W, 0.85f * W), std::clamp(float(Cue.Y) / Scale, 0.15f * H, 0.7f * H));

    const bool bSlashCheck = !E->bFogActive && E->Phase == EMorvekBreakoutEntryPhase::Check;
    if (bSlashCheck)
    {
        const float S = E->GetSecondsToImpact();
        const float Fade = std::clamp((D - 0.1f) / 0.2f, 0.0f, 1.0f);
        // The moving ring's radius is 46 + 170 x Closing, so it lands on the fixed ring as S
        // reaches 0. With a lead of 0.8 s and 0.4 s left, Closing is 0.5 and the radius 131.
        const float Closing = S >= 0.0f ? std::clamp(S / std::max(E->CutLeadSeconds, 0.01f), 0.0f, 1.0f) : 0.0f;
        const bool bInside = S >= 0.0f && S <= E->GetPerfectParryWindow();
        if (bInside)
            FMorvekOverlayPaint::PaintSprite(Painter, SoftDot, Centre, 150.0f, FLinearColor(1.0f, 0.85f, 0.5f, 0.4f * Fade), true, 0.0f);
        Painter.DrawRing(Centre, 46.0f, WithAlpha(FMorvekUIPainter::HexColor(0xD8B161), 0.95f * Fade), 3.5f, false, 48);
        if (bInside)
            Painter.DrawRing(Centre, 46.0f + 170.0f * Closing, FLinearColor(1.0f, 1.0f, 1.0f, Fade), 5.0f, true, 48);
        else
            Painter.DrawRing(Centre, 46.0f + 170.0f * Closing, WithAlpha(FMorvekUIPainter::HexColor(0xF6E2A8), 0.9f * Fade), 3.0f, true, 48);
        PaintPromptText(OutDrawElements, AllottedGeometry, Painter.Layer, *E, Centre, Fade, bInside);
    }
    else if (After >= 0.0f && E->Outcome == EDefenseOutcome::Perfect)
    {
        // The cube makes the ring burst out and then slow: halfway through the 0.45 s it has
        // covered 0.875 of its 520 units, while its alpha is down to half.
        const float K = std::clamp(After / 0.45f, 0.0f, 1.0f);
        const float Out = 1.0f - K;
        Painter.DrawRing(Centre, 46.0f + 520.0f * (1.0f - Out * Out * Out), FLinearColor(1.0f, 0.85f, 0.45f, 1.0f - K), 6.0f, true, 64);
        FMorvekOverlayPaint::PaintSprite(Painter, SoftDot, Centre, 500.0f - 250.0f * K, FLinearColor(1.0f, 0.9f, 0.6f, 0.8f * Out), true, 0.0f);
    }
    return Painter.Layer;
}
