// SMorvekUIHUD's combat feedback: the word answering every resolved blow on the player with its
// flashes and wings, the short screen shake after it (both on world time, so they hold while
// paused), and the crosshair of the 3D view. Local units, painted with the painter.

#include "UI/MorvekUIHUD.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "UI/MorvekPixelArt.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/Math/MathUtility.h"
#include "Slate/SlateFontInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
FLinearColor Hex(int32 Rgb, float A = 1.f)
{
    return FMorvekUIPainter::HexColor(Rgb, A);
}

const UCombatComponent* CombatOf(const AMorvekPlayerCharacter* Player)
{
    return Player ? Player->Combat.Get() : nullptr;
}
}

// T is the word's age and D its whole time. It rises to 1 in 0.05 seconds, holds until 55 percent
// of D and eases out to 0 at D. With D = 1, both T = 0.025 and T = 0.775 give 0.5. The first test
// also keeps a D of zero out of the division.
float SMorvekUIHUD::OutcomeWordStrength(float T, float D)
{
    if (T < 0.f || T >= D || D <= 0.f)
        return 0.f;
    return (1.f - FMath::SmoothStep(0.f, 1.f, (T - 0.55f * D) / (0.45f * D))) * std::min(20.f * T, 1.f);
}

// The shake lasts 0.3 seconds and dies off with the square of the time left: a Hit starts at 10
// and is down to about 2.5 after 0.15 seconds. An evaded blow does not shake.
float SMorvekUIHUD::ShakeAmplitude(EDefenseOutcome Outcome, float T)
{
    if (T < 0.f || T >= 0.3f)
        return 0.f;
    const float A = Outcome == EDefenseOutcome::Perfect ? 3.f : Outcome == EDefenseOutcome::Guarded ? 4.f
                    : Outcome == EDefenseOutcome::Hit   ? 10.f
                                                        : 0.f;
    const float K = 1.f - T * 3.3333f;
    return A * K * K;
}

// The strength comes from the blow's age in world time, the wobble from Now. The two axes swing at
// different rates, so the path is not a straight line, and the vertical one is 0.7 as strong.
FVector2f SMorvekUIHUD::ComputeShakeOffset(float WorldTime, double Now) const
{
    const UCombatComponent* Combat = CombatOf(TrackedPlayer.Get());
    if (!Combat)
        return FVector2f::ZeroVector;
    const UMorvekFlowSubsystem* Flow = FlowService.Get();
    // Either setting turns the shake off; without a flow service it stays on.
    if (Flow && (!Flow->IsScreenShakeEnabled() || Flow->IsReducedEffects()))
        return FVector2f::ZeroVector;
    const float Amplitude = ShakeAmplitude(Combat->LastOutcome, WorldTime - Combat->LastOutcomeTime);
    if (Amplitude <= 0.f)
        return FVector2f::ZeroVector;
    const float Phase = float(std::fmod(Now, 100.0));
    return FVector2f(std::sin(Phase * 83.f) * Amplitude, std::cos(Phase * 67.f) * 0.7f * Amplitude);
}

// Tries the pixel glyphs first and falls back to the font when they report no width. The returned
// size is that of whichever was drawn, and PaintOutcomeWord sets the wings beside it.
FVector2f SMorvekUIHUD::DrawOutcomeText(FMorvekUIPainter& Painter, const FVector2f& Centre, std::string_view Word, float PixelFactor,
                                        const FSlateFontInfo& FallbackFont, const FLinearColor& Colour) const
{
    const float DeviceHeight = Painter.Geometry.GetLocalSize().Y * Painter.Geometry.Scale;
    // Whole device pixels per glyph pixel, at least 1, so the edges stay sharp. At a height of
    // 1080 a factor of 1 gives 5, and 0.7 gives 3.5, cut to 3.
    const int32 PixelSize = std::max(1, int32(std::floor(PixelFactor * DeviceHeight / 216.f)));
    const FVector2f Size = FMorvekPixelArt::PaintGlyphGrid(Painter, Word, Centre, PixelSize, Colour);
    if (Size.X > 0.f)
        return Size;
    return Painter.DrawShadowedLabel(Word, FallbackFont, Centre, Colour, 0.5f, 0.5f);
}

// Works from the age of the last outcome alone and keeps no state, so a new blow simply restarts
// it. WorldTime must be on the same clock as LastOutcomeTime. In the cases with a word, the edge
// fade and glow are painted before the opacity is lowered, because they carry their own fading.
void SMorvekUIHUD::PaintOutcomeWord(FMorvekUIPainter& Painter, const FVector2f& Size, float WorldTime) const
{
    const UCombatComponent* Combat = CombatOf(TrackedPlayer.Get());
    if (!Combat || Combat->LastOutcome == EDefenseOutcome::None)
        return;
    const float D = OutcomeWordSeconds;
    const float T = WorldTime - Combat->LastOutcomeTime;
    if (T < 0.f || T >= D)
        return;
    const UMorvekFlowSubsystem* Flow = FlowService.Get();
    const bool bReduced = Flow && Flow->IsReducedEffects();
    const float Wl = Size.X, Hl = Size.Y;
    const FVector2f C(Wl * 0.5f, Hl * 0.235f);
    const float B = OutcomeWordStrength(T, D);
    // How far the wings have grown: quick at first, complete after 0.22 seconds. Halfway, at 0.11,
    // it is already 1 - 0.125 = 0.875.
    const float E = 1.f - std::pow(1.f - std::clamp(T * 4.5454f, 0.f, 1.f), 3.f);
    const float Base = Painter.Opacity;
    const FLinearColor Shade = Hex(0x07050C);

    switch (Combat->LastOutcome)
    {
    case EDefenseOutcome::Perfect:
    {
        // Only this flash over the whole view is left out with reduced effects; it is gone after
        // 0.18 seconds.
        if (!bReduced)
            Painter.FillBox(FVector2f::ZeroVector, Size, Hex(0xECEEF6, 0.16f * (1.f - std::clamp(5.5556f * T, 0.f, 1.f))));
        Painter.DrawEdgeFade(Size, Hex(0xF6E2A8, 0.34f * (1.f - FMath::SmoothStep(0.f, 1.f, 2.f * T))), 0.16f * Hl);
        Painter.DrawGlowBand(C, FVector2f(520.f, 74.f), Shade.CopyWithNewOpacity(0.5f * B));
        const float Q = std::clamp(3.3333f * T, 0.f, 1.f);
        // The streaks cross from 240 left of the centre to 240 right in 0.3 seconds, slowing down.
        // Their fade takes 0.36, so they rest briefly before they vanish.
        const float Sweep = (1.f - std::pow(1.f - Q, 3.f)) * 480.f - 240.f;
        const float Fade = 1.f - std::clamp(2.7778f * T, 0.f, 1.f);
        for (int32 I = -1; I <= 1; ++I)
        {
            const float X = C.X + Sweep + 18.f * I;
            Painter.DrawPolyline({FVector2f(X + 30.f, C.Y - 70.f), FVector2f(X - 30.f, C.Y + 70.f)},
                                 Hex(0xECEEF6, (I == 0 ? 0.95f : 0.55f) * Fade), I == 0 ? 2.5f : 1.5f);
        }
        // From here on the word's own strength applies, multiplied by the caller's opacity.
        Painter.Opacity = Base * B;
        const FLinearColor White = FLinearColor::White, Pale = Hex(0xF6E2A8);
        static const FSlateFontInfo Font = FMorvekUIPainter::GameFont(44.f, 380);
        const FVector2f Word = DrawOutcomeText(Painter, C, "PERFECT", 1.f, Font, White + (Pale - White) * FMath::SmoothStep(0.f, 1.f, Q));
        for (float Side : {-1.f, 1.f})
        {
            const float Inner = C.X + Side * (Word.X * 0.5f + 34.f);
            const float Outer = Inner + Side * 210.f * E;
            // The box is given by its left edge, which is the outer end for the left wing and the
            // inner end for the right one.
            Painter.FillBox(FVector2f(std::min(Inner, Outer), C.Y - 1.f), FVector2f(210.f * E, 2.f), Hex(0xD8B161));
            Painter.DrawDiamond(FVector2f(Outer, C.Y), 5.f, Pale);
        }
        break;
    }
    case EDefenseOutcome::Guarded:
    {
        Painter.DrawEdgeFade(Size, Hex(0x9DBBFF, 0.2f * (1.f - FMath::SmoothStep(0.f, 1.f, 2.5f * T))), 0.12f * Hl);
        Painter.DrawGlowBand(C, FVector2f(360.f, 62.f), Shade.CopyWithNewOpacity(0.5f * B));
        Painter.Opacity = Base * B;
        static const FSlateFontInfo Font = FMorvekUIPainter::EngineFont(30.f, FName("Medium"), 560);
        const FVector2f Word = DrawOutcomeText(Painter, C, "GUARD", 0.7f, Font, Hex(0x9DBBFF));
        for (float Side : {-1.f, 1.f})
        {
            const float Inner = C.X + Side * (Word.X * 0.5f + 26.f);
            const float Outer = Inner + Side * 90.f * E;
            Painter.FillBox(FVector2f(std::min(Inner, Outer), C.Y - 0.5f), FVector2f(90.f * E, 1.f), Hex(0x9DBBFF, 0.8f));
        }
        break;
    }
    case EDefenseOutcome::Evaded:
    {
        Painter.DrawGlowBand(C, FVector2f(320.f, 58.f), Shade.CopyWithNewOpacity(0.45f * B));
        Painter.Opacity = Base * B;
        static const FSlateFontInfo Font = FMorvekUIPainter::EngineFont(27.f, FName("Light"), 560);
        DrawOutcomeText(Painter, C, "EVADED", 0.7f, Font, Hex(0xBFE8C8));
        break;
    }
    case EDefenseOutcome::Hit:
        // A hit has no word, only a red edge that fades within 0.35 seconds.
        Painter.DrawEdgeFade(Size, Hex(0xC01E38, 0.3f * (1.f - FMath::SmoothStep(0.f, 1.f, 2.857f * T))), 0.18f * Hl);
        break;
    default:
        break;
    }
    // Undoes the lowered opacity for what the caller paints next.
    Painter.Opacity = Base;
}

// Fades in over the last quarter of the shift: a blend of 0.875 gives half strength. A dead player
// has no crosshair, but a missing health component does not hide it.
void SMorvekUIHUD::PaintCrosshair(FMorvekUIPainter& Painter, const FVector2f& Size) const
{
    const AMorvekPlayerCharacter* Player = TrackedPlayer.Get();
    const URealityComponent* Reality = Player ? Player->Reality.Get() : nullptr;
    const UGhostHealthComponent* Health = Player ? Player->Health.Get() : nullptr;
    if (!Reality || (Health && Health->bDead))
        return;
    const float A = std::clamp((Reality->GetShiftBlend() - 0.75f) * 4.f, 0.f, 1.f);
    if (A <= 0.01f)
        return;
    const float Cx = Size.X * 0.5f, Cy = Size.Y * 0.5f;
    const FLinearColor Shadow = Hex(0x07050C, 0.55f * A), Light = Hex(0xECEEF6, 0.9f * A);
    // The dark arms go first and reach one unit past the light ones on every side, giving them an
    // outline on bright ground.
    Painter.FillBox(FVector2f(Cx - 2.f, Cy - 17.f), FVector2f(4.f, 11.f), Shadow);
    Painter.FillBox(FVector2f(Cx - 2.f, Cy + 6.f), FVector2f(4.f, 11.f), Shadow);
    Painter.FillBox(FVector2f(Cx - 17.f, Cy - 2.f), FVector2f(11.f, 4.f), Shadow);
    Painter.FillBox(FVector2f(Cx + 6.f, Cy - 2.f), FVector2f(11.f, 4.f), Shadow);
    Painter.FillBox(FVector2f(Cx - 1.f, Cy - 16.f), FVector2f(2.f, 9.f), Light);
    Painter.FillBox(FVector2f(Cx - 1.f, Cy + 7.f), FVector2f(2.f, 9.f), Light);
    Painter.FillBox(FVector2f(Cx - 16.f, Cy - 1.f), FVector2f(9.f, 2.f), Light);
    Painter.FillBox(FVector2f(Cx + 7.f, Cy - 1.f), FVector2f(9.f, 2.f), Light);
    Painter.DrawDiamond(FVector2f(Cx, Cy), 2.5f, Hex(0xD8B161, A));
}
