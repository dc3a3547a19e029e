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
};
