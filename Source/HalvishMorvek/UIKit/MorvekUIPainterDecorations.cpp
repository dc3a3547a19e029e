// The plain look's composed decorations, built only from the painter's primitives.

#include "UIKit/MorvekUIPainter.h"

#include "Slate/SlateWindowElementList.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr float Pi = std::numbers::pi_v<float>;

FLinearColor DecorGold(float Alpha)
{
    return FMorvekUIPainter::HexColor(0xD8B161, Alpha);
}

// Turns a number into a repeatable value from 0 to 1, so each mote gets its column, speed and size
// back every frame without stored state. Subtracting the floor keeps negative sines in range too:
// -2.3 becomes 0.7.
float Hash(float N)
{
    const float V = std::sin(12.9898f * N + 4.1414f) * 43758.547f;
    return V - std::floor(V);
}
}

void FMorvekUIPainter::DrawNightBackdrop(const FVector2f& Area)
{
    FillBox(FVector2f(0.f, 0.f), Area, HexColor(0x07050C));
    // Both gradients use 0x120A1F where they meet at 62% of the height, so no seam shows, and the
    // lower one ends in the colour of the base fill.
    DrawGradientV(FVector2f(0.f, 0.f), FVector2f(Area.X, 0.62f * Area.Y), HexColor(0x1D0F33), HexColor(0x120A1F));
    DrawGradientV(FVector2f(0.f, 0.62f * Area.Y), FVector2f(Area.X, 0.38f * Area.Y), HexColor(0x120A1F), HexColor(0x07050C));
}

// B scales every alpha and T in seconds drives a slow pulse of about 10.5 s. All angles run from
// Pi to 2 Pi, where the sine is negative, so the fan opens upwards from Centre.
void FMorvekUIPainter::DrawTitleEmblem(const FVector2f& Centre, float R, float B, float T)
{
    const float CX = Centre.X, CY = Centre.Y;
    const float Pulse = std::sin(0.6f * T);
    const FLinearColor Haze = HexColor(0x3D1F63, 0.26f * B);
    const FLinearColor HazeClear = HexColor(0x3D1F63, 0.f);
    // The haze rises to full strength at 0.55 R above the centre and fades out again 0.2 R below
    // it.
    DrawGradientV(FVector2f(CX - 6000.f, CY - 1.25f * R), FVector2f(12000.f, 0.7f * R), HazeClear, Haze);
    DrawGradientV(FVector2f(CX - 6000.f, CY - 0.55f * R), FVector2f(12000.f, 0.75f * R), Haze, HazeClear);

    for (int32 I = 0; I <= 16; ++I)
    {
        // Seventeen rays: I = 0 points left, 8 straight up and 16 right. They start at 0.1 R,
        // which leaves the hub open for the diamond.
        const float A = Pi + float(I) * Pi / 16.f;
        DrawPolyline({{CX + 0.1f * R * std::cos(A), CY + 0.1f * R * std::sin(A)}, {CX + R * std::cos(A), CY + R * std::sin(A)}},
                     DecorGold((0.0255f * Pulse + 0.1445f) * B), 1.2f);
    }
    for (const float Factor : {0.30f, 0.52f, 0.72f, 0.88f})
    {
        std::vector<FVector2f> Arc;
        Arc.reserve(57);
        for (int32 J = 0; J <= 56; ++J)
        {
            const float A = Pi + float(J) * Pi / 56.f;
            Arc.emplace_back(CX + Factor * R * std::cos(A), CY + Factor * R * std::sin(A));
        }
        DrawPolyline(Arc, DecorGold(0.1f * B), 1.f);
    }
    std::vector<FVector2f> Rim;
    Rim.reserve(128);
    for (int32 I = 0; I < 16; ++I)
        for (int32 J = 0; J < 8; ++J)
        {
            // Each of the 16 scallops spans Pi / 16 in seven steps, so J = 7 falls on the next
            // scallop's J = 0. Both have radius R there, which joins the bulges into one line.
            const float A = Pi + float(I) * Pi / 16.f + float(J) * Pi / 112.f;
            const float Radius = (1.f + 0.035f * std::sin(float(J) * Pi / 7.f)) * R;
            Rim.emplace_back(CX + Radius * std::cos(A), CY + Radius * std::sin(A));
        }
    DrawPolyline(Rim, DecorGold((0.051f * Pulse + 0.289f) * B), 1.5f);
    DrawDiamond(Centre, 7.f, DecorGold(0.55f * B));
}

void FMorvekUIPainter::DrawRisingMotes(const FVector2f& Area, float TimeSeconds, float B)
{
    // Wrapping every hour keeps the products below small enough for float precision.
    const float T = std::fmod(TimeSeconds, 3600.f);
    const float W = Area.X, H = Area.Y;
    for (int32 K = 0; K < 30; ++K)
    {
        const float Kf = float(K);
        const float X = Hash(3.f * Kf) * W + 14.f * std::sin(Kf + 0.35f * T);
        const float Speed = 7.f + 16.f * Hash(3.f * Kf + 1.f);
        const float Cycle = H + 60.f;
        // A mote climbs from 30 units below the area to 30 above it, so its wrap stays out of
        // sight. With H = 1080 it runs from 1110 to -30.
        const float Y = (H + 30.f) - std::fmod(Speed * T + Hash(3.f * Kf + 2.f) * Cycle, Cycle);
        const float Twinkle = std::sin((Hash(Kf + 90.f) + 0.6f) * T + 1.7f * Kf);
        const float G = Hash(Kf + 60.f);
        // Equals (1 + 2.8 G) * (0.055 + 0.045 Twinkle) * B, so a mote dims to a tenth of its peak
        // but never reaches a negative alpha.
        const float Alpha = (0.126f * Twinkle * G + 0.045f * Twinkle + 0.154f * G + 0.055f) * B;
        DrawDiamond(FVector2f(X, Y), 1.6f + 2.2f * Hash(Kf + 40.f), DecorGold(Alpha));
    }
}

void FMorvekUIPainter::DrawOrnamentRule(const FVector2f& Centre, float L, const FLinearColor& Colour, float Thickness)
{
    // Written as a negated test so that NaN is turned away along with zero and negative
    // half-lengths.
    if (!(L > 0.f))
        return;
    FillBox(FVector2f(Centre.X - L, Centre.Y - Thickness / 2.f), FVector2f(2.f * L, Thickness), Colour);
    DrawDiamond(FVector2f(Centre.X - L, Centre.Y), 4.f, Colour);
    DrawDiamond(FVector2f(Centre.X + L, Centre.Y), 4.f, Colour);
}

void FMorvekUIPainter::DrawFooterLabel(const FVector2f& Area, std::string_view Text)
{
    DrawTintedText(Text, EngineFont(14.f, FName("Regular"), 260), FVector2f(0.5f * Area.X, Area.Y - 46.f), HexColor(0xA29FB8, 0.62f), 0.5f, 0.5f);
}

void FMorvekUIPainter::DrawSlicedText(std::string_view Text, const FSlateFontInfo& Font, const FVector2f& C, const FLinearColor& Colour,
                                      float X, const FLinearColor& LineColour)
{
    // A nearly closed cut is drawn as one whole text, without the line.
    if (std::fabs(X) <= 0.05f)
    {
        DrawTintedText(Text, Font, C, Colour, 0.5f, 0.5f);
        return;
    }
    const FVector2f S = MeasureText(Text, Font);
    const float HW = S.X / 2.f + 80.f, HH = S.Y / 2.f + 20.f;
    PushClip(FVector2f(C.X - HW, C.Y - HH), FVector2f(2.f * HW, HH));
    // Both halves are the full text, clipped above or below C.Y. A positive X moves the upper half
    // left and the lower half right. Each clip is popped before the next push, or the lower half
    // would be clipped by both boxes.
    DrawTintedText(Text, Font, FVector2f(C.X - X, C.Y), Colour, 0.5f, 0.5f);
    ElementList.PopClip();
    PushClip(FVector2f(C.X - HW, C.Y), FVector2f(2.f * HW, HH));
    DrawTintedText(Text, Font, FVector2f(C.X + X, C.Y), Colour, 0.5f, 0.5f);
    ElementList.PopClip();
    FillBox(FVector2f(C.X - (S.X / 2.f + 46.f), C.Y - 0.75f), FVector2f(S.X + 92.f, 1.5f), LineColour);
}
