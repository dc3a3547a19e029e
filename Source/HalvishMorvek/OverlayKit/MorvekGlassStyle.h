#pragma once
// FMorvekGlassStyle: the look of the glass in FMorvekOverlayPaint::PaintShards: edge bands lit
// or shaded against a light direction, refraction rims, highlights, glows, glints and shadows.
// Widths are pixels; shifts are picture fractions. Everything is off by default: callers set
// the parts of the look they want.

#include "CoreMinimal.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Vector2f.h"

struct FMorvekGlassStyle
{
    FVector2f LightDirection = FVector2f::ZeroVector;   // in the picture plane; normalised when used
    float EdgeWidth = 0.f;                                  // base width of an edge band
    float EdgeWidthPerTilt = 0.f;                           // added band width per unit of tilt
    FLinearColor LitColour = FLinearColor::Transparent;     // bands facing the light; RGB also tints glints and highlights
    FLinearColor ShadeColour = FLinearColor::Transparent; // bands facing away
    float RimShift = 0.f;                                   // picture shift inside a refraction rim; 0 or less: no rims
    float HighlightStrength = 0.f;
    float LiftScale = 0.f;                                  // growth per unit of lift
    FVector2f LiftParallax = FVector2f::ZeroVector;         // shift per unit of lift
    float Refraction = 0.f;                                 // texture shift per unit of tilt and lift
    float GlowStrength = 0.f;                               // 0 or less: no glow lines
    float ShadowStrength = 0.f;                             // 0 or less: no shadows
    FVector2f ShadowOffset = FVector2f::ZeroVector;         // shadow shift per unit of lift

    // The game's one look of thick glass lit from the upper left (the dissolve, the assemble and
    // the ending break in it); Parallax is the frame's shift per unit of lift.
    [[nodiscard]] static FMorvekGlassStyle Thick(const FVector2f& Parallax)
    {
        FMorvekGlassStyle S;
        S.LightDirection = FVector2f(-0.5f, -0.866f);
        S.EdgeWidth = 3.8f;
        S.EdgeWidthPerTilt = 2.5f;
        S.LitColour = FLinearColor(0.62f, 0.7f, 0.84f, 0.42f);
        S.ShadeColour = FLinearColor(0.03f, 0.04f, 0.08f, 0.34f);
        S.RimShift = 10.0f;
        S.HighlightStrength = 0.1f;
        S.LiftScale = 0.14f;
        S.LiftParallax = Parallax;
        S.Refraction = 0.026f;
        S.GlowStrength = 0.05f;
        S.ShadowStrength = 0.42f;
        S.ShadowOffset = FVector2f(0.012f, 0.022f);
        return S;
    }
};
