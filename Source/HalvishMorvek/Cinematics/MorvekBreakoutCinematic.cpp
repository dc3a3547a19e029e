/*
 * Paints a full-screen layer as a pure function of the scene's clock and its beat times, so any
 * moment can be drawn without the frames before it. OnPaint adds up the shake first, since the
 * constellation and the glass both use it, then paints from back to front: constellation, flash,
 * ribbons, black glass, closing black and skip hint. The black glass lies over the earlier layers
 * and uncovers them as its shards fall. Random streams are seeded afresh at each paint, which
 * keeps their sprites steady.
 */
#include "Cinematics/MorvekBreakoutCinematic.h"

#include "Cinematics/MorvekBreakoutScene.h"
#include "Flow/MorvekBreakoutSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "OverlayKit/MorvekGlassStyle.h"
#include "OverlayKit/MorvekOverlayPaint.h"
#include "OverlayKit/MorvekOverlayPainter.h"
#include "OverlayKit/MorvekPicturePlacement.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIKit.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/Math/MathUtility.h"
#include "Core/Math/RandomStream.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float Aspect = 16.0f / 9.0f;
constexpr float Pi = 3.14159265f;

float Clamp01(float X)
{
    return FMath::Clamp(X, 0.0f, 1.0f);
}

// Expects X in 0..1; the callers clamp first, because the cubic turns back outside that range.
float Smooth(float X)
{
    return X * X * (3.0f - 2.0f * X);
}

struct FConstellationStar
{
    float X, Y, Delay;   // box fractions; lights up at ConstellationSeconds + Delay
};
const FConstellationStar Stars[] = {
    {0.46f, 0.00f, 0.6f}, {0.50f, 0.37f, 0.3f}, {0.49f, 0.54f, 0.0f}, {0.27f, 0.86f, 0.9f}, {0.95f, 1.00f, 1.2f},
};
// Pairs of indices into Stars, so reordering the stars means changing these too. The star at index
// 2 lights first and is an end of three of the four lines.
const int32 Lines[][2] = {{2, 1}, {1, 0}, {2, 3}, {2, 4}};

// Measured in picture heights on a 16:9 picture, so a corner is about 1.02 away.
float DistanceFromMiddle(const FVector2f& P)
{
    const float X = (P.X - 0.5f) * Aspect, Y = P.Y - 0.5f;
    return std::sqrt(X * X + Y * Y);
}

// The repeat viewer's hint in the bottom-right corner, its bottom-right 56 x 44 units in.
void PaintSkipHint(FSlateWindowElementList& Elements, const FGeometry& Geometry, int32 Layer, const FVector2f& Size,
                   const AMorvekBreakoutScene& Scene)
{
    FMorvekUIPainter Painter(Elements, Geometry, Layer);
    UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(&Scene);
    const std::shared_ptr<FMorvekUIKit> Kit = Flow ? Flow->GetUIKit() : nullptr;
    const FVector2f Corner(Size.X - 56.0f, Size.Y - 44.0f);
    if (Kit && Kit->IsKitPresent())
    {
        FMorvekUIPixelCanvas Canvas(&Painter, Kit.get(), Geometry, 384, 216);
        const FVector2f Origin = Canvas.ToLocal(0.0f, 0.0f);
        // The floor keeps the two divisions below finite. With an origin of 0 and a unit of 5, a
        // corner at 1864, 1036 becomes canvas point 373, 207, and then 196 after the shift of 11
        // up.
        const float Unit = std::max(Canvas.ToLocalScale(1.0f), 0.01f);
        const int32 X = int32(std::lround((Corner.X - Origin.X) / Unit));
        const int32 Y = int32(std::lround((Corner.Y - Origin.Y) / Unit)) - 11;
        Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, "F  or  Space    skip", X, Y, FMorvekUIPainter::Lavender(), 1, true);
        return;
    }
    Painter.DrawShadowedLabel("F  /  SPACE     SKIP", FMorvekUIPainter::EngineFont(15.0f, FName("Medium"), 320), Corner,
                              FMorvekUIPainter::HexColor(0xA29FB8, 0.75f), 1.0f, 1.0f);
}

void PaintConstellation(FMorvekOverlayPainter& Painter, const FMorvekOverlayImage& Dot, const FVector2f& Shake, float T,
                        float C, float K)
{
    const float W = Painter.Size.X, H = Painter.Size.Y;
    // Fading runs from K + 0.15 to K + 1.0 while the figure grows to 1.7 times its size, so
    // nothing is left when OnPaint stops calling this at K + 1.2.
    const float Fade = 1.0f - Clamp01((T - (K + 0.15f)) / 0.85f);
    const float Grow = 1.0f + 0.7f * Smooth(Clamp01(T - K));
    const float V = 0.6f * H * Grow, Wd = 0.78f * V;
    const FVector2f Centre(0.5f * W + 0.4f * Shake.X, 0.47f * H + 0.4f * Shake.Y);
    FVector2f P[5];
    for (int32 I = 0; I < 5; ++I)
        P[I] = FVector2f((Stars[I].X - 0.5f) * Wd + Centre.X, (Stars[I].Y - 0.5f) * V + Centre.Y);

    std::vector<FVector2f> Segments;
    for (const auto& Line : Lines)
    {
        // A line waits for the later of its two stars and then takes 0.4 s to grow from its first
        // end. The line from star 2 to star 3 starts at C + 0.98 and is complete at C + 1.38.
        const float Later = C + std::max(Stars[Line[0]].Delay, Stars[Line[1]].Delay);
        const float Progress = Smooth(Clamp01((T - (Later + 0.08f)) * 2.5f));
        if (Progress <= 0.0f)
            continue;
        Segments.push_back(P[Line[0]]);
        Segments.push_back(P[Line[0]] + (P[Line[1]] - P[Line[0]]) * Progress);
    }
    if (!Segments.empty())
    {
        Painter.PaintLines(Segments, FLinearColor(0.5f, 0.45f, 1.0f, 0.3f * Fade), 9.0f, true);
        Painter.PaintLines(Segments, FLinearColor(0.85f, 0.88f, 1.0f, 0.8f * Fade), 2.5f, true);
    }

    if (T > C + 1.3f)
    {
        // Both numbers are drawn for each speck, even one that has not started, so a speck keeps
        // its own pair in all frames.
        FRandomStream Stream(41);
        for (int32 I = 0; I < 9; ++I)
        {
            const float R1 = Stream.GetFraction(), R2 = Stream.GetFraction();
            const float S = C + 0.13f * float(I);
            const float Hh = Clamp01((T - (S + 1.3f)) / 1.1f);
            // Q falls from 1 to 0 over 1.3 s and drives the approach: distances start at eight
            // times their final size and the turn A unwinds to 0, which makes the speck spiral in
            // to its place.
            const float Q = std::pow(1.0f - Clamp01((T - (S + 1.3f)) / 1.3f), 3.0f);
            const float Z = 1.0f + 7.0f * Q;
            const float A = (0.2f * float(I) + 2.6f) * Q;
            const float R = (0.14f * R2 - 0.07f) * Wd * Z + 0.16f * V * Q;
            const float L = (0.1f * R1 - 0.05f) * V * Z;
            const FVector2f At = FVector2f(Centre.X + 0.1f * Wd, Centre.Y - 0.05f * V) +
                                 FVector2f(R * std::cos(A) - L * std::sin(A), L * std::cos(A) + R * std::sin(A));
            const float Size = ((29.4f - 19.6f * Hh) * Hh * Hh * Fade + 4.2f) * Grow;
            // The twinkle narrows as the speck arrives: at Hh = 1 the alpha swings between 0.2 and
            // 1.0 before Fade.
            const float Alpha = Hh * Hh * Fade * (std::sin(float(I + 4) * T + 1.7f * float(I)) * (1.2f - 0.8f * Hh) + 1.8f - 1.2f * Hh);
            FMorvekOverlayPaint::PaintSprite(Painter, Dot, At, Size, FLinearColor(0.8f, 0.85f, 1.0f, Alpha), true, 0.0f);
        }
    }

    for (int32 I = 0; I < 5; ++I)
    {
        const float Appear = C + Stars[I].Delay;
        const float A = Smooth(Clamp01((T - Appear) / 0.45f)) * Fade;
        if (A <= 0.0f)
            continue;
        // A swell that is 0 at both ends and peaks 0.5 s after the star appears. It enlarges the
        // halo, the core and the cross arms by up to 80 percent, so the core goes from 54 to 97.2
        // and back.
        const float E = std::sin(Pi * Clamp01((T - (Appear + 0.05f)) / 0.9f));
        const float S = 1.0f - std::pow(1.0f - Clamp01((T - Appear) * 2.5f), 3.0f);
        // Once the swell is over and before Grow, the halo pulses between 122.4 and 170; the index
        // in the sine keeps the stars out of step.
        const float Halo = (std::sin(2.1f * float(I) + 6.0f * T) * (19.04f * E + 23.8f) * S + (116.96f * E + 146.2f) * S) * Grow;
        FMorvekOverlayPaint::PaintSprite(Painter, Dot, P[I], Halo, FLinearColor(0.45f, 0.4f, 1.0f, 0.55f * A), true, 0.0f);
        FMorvekOverlayPaint::PaintSprite(Painter, Dot, P[I], (43.2f * E + 54.0f) * S * Grow, FLinearColor(1.0f, 1.0f, 1.0f, A), true, 0.0f);
        const float Half = (36.8f * E + 46.0f) * S * Grow;
        Painter.PaintLines({P[I] - FVector2f(Half, 0.0f), P[I] + FVector2f(Half, 0.0f), P[I] - FVector2f(0.0f, Half),
                            P[I] + FVector2f(0.0f, Half)},
                           FLinearColor(0.9f, 0.92f, 1.0f, 0.6f * A), 1.6f, true);
    }
}
}

SMorvekBreakoutCinematic::SMorvekBreakoutCinematic(AMorvekBreakoutScene* InScene) : OwnerScene(InScene)
{
    Ribbons.Load("Breakout/ribbons");
    SoftDot.MakeSoftDot(64);
    Shards.BuildRadial(FVector2f(0.5f, 0.5f), 12, 4, 11, Aspect);
    SetVisibility(EVisibility::HitTestInvisible);
}

std::shared_ptr<SMorvekBreakoutCinematic> SMorvekBreakoutCinematic::Make(AMorvekBreakoutScene* InScene)
{
    return std::make_shared<SMorvekBreakoutCinematic>(InScene);
}

void SMorvekBreakoutCinematic::AddShake(FVector2f& Offset, float S, float Duration, float Amplitude)
{
    if (S < 0.0f || S >= Duration)
        return;
    // The square makes the shake die away quickly: halfway through, an amplitude of 9 is down to
    // 2.25. The result is added to Offset, so shakes that overlap in time build on each other.
    const float K = (1.0f - S / Duration) * (1.0f - S / Duration) * Amplitude;
    Offset.X += (std::sin(57.3f * S) + std::sin(91.0f * S)) * 0.5f * K;
    Offset.Y += (std::sin(71.7f * S) + std::cos(83.0f * S)) * 0.5f * K;
}

float SMorvekBreakoutCinematic::CrackEdgeAlpha(const FVector2f& Mid, float T, float Break)
{
    // The crack front moves outward at a steady speed and reaches 1.15, past the corners, after
    // 0.6 s. An edge at 0.46 starts to show after 0.24 s and is full about 0.03 s later.
    const float Reveal = 1.15f * Clamp01((T - Break) / 0.6f);
    return Smooth(Clamp01((Reveal - DistanceFromMiddle(Mid)) / 0.06f));
}

FMorvekShardPose SMorvekBreakoutCinematic::ShardFall(const FMorvekShard& Shard, float T, float Break)
{
    const float D = DistanceFromMiddle(Shard.Centre);
    // Shards near the middle drop first. With D = 0.4 and R1 = 0.5 the fall starts 1.0 s after the
    // break and lasts 0.85 s. For centres inside the picture and R1 up to 1 the last one ends
    // before Break + 2.5, within the 3.2 s for which OnPaint draws the glass.
    const float P = Clamp01((T - (Break + 0.55f + 0.3f * Shard.R1 + 0.75f * D)) / 0.85f);
    // Loosening comes ahead of the fall: the shard tilts and shifts in depth while P is still 0.
    // Before the break both are 0, so the shards lie flat.
    const float A = Clamp01((T - (Break + 0.5f * D)) / 0.3f);
    FMorvekShardPose Pose;
    // The outward push is linear and the drop grows with the square of P, so the shard first
    // slides out and then falls.
    Pose.Offset = FVector2f(P * Shard.Dir.X * 0.22f / Aspect, P * Shard.Dir.Y * 0.22f + 0.45f * P * P);
    Pose.Angle = (Shard.R2 - 0.5f) * 3.0f * P;
    Pose.Scale = 1.0f + 0.32f * P;
    Pose.Alpha = 1.0f - Clamp01((P - 0.55f) / 0.45f);
    Pose.Lift = 0.6f * Smooth(A) * (Shard.R3 - 0.5f) + 1.3f * P;
    Pose.Tilt = (0.06f + 0.18f * Shard.R1) * Smooth(A) + (0.14f + 0.42f * Shard.R1) * P;
    Pose.TiltAxis = 2.0f * Pi * Shard.R2;
    Pose.Progress = P;
    return Pose;
}

int32 SMorvekBreakoutCinematic::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&,
                                        FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle&, bool) const
{
    const AMorvekBreakoutScene* Scene = OwnerScene.Get();
    if (!Scene)
        return LayerId;
    FMorvekOverlayPainter Painter(OutDrawElements, AllottedGeometry, LayerId);
    const float H = Painter.Size.Y;
    const float T = Scene->Clock;
    const float B = Scene->BreakSeconds, Tear = Scene->TearSeconds, C = Scene->ConstellationSeconds;
    const float K = Scene->CrabSeconds, X = Scene->CrackSeconds, D = Scene->DissolveSeconds, Z = Scene->BlackSeconds;

    FVector2f Shake = FVector2f::ZeroVector;
    AddShake(Shake, T - B, 0.5f, 9.0f);
    AddShake(Shake, T - (B + 0.55f), 0.6f, 15.0f);
    AddShake(Shake, T - Tear, 0.5f, 9.0f);
    AddShake(Shake, T - K, 0.7f, 12.0f);
    AddShake(Shake, T - X, 0.9f, 28.0f);

    if (T >= C && T < K + 1.2f)
        PaintConstellation(Painter, SoftDot, Shake, T, C, K);

    if (T >= K && T < X)
        Painter.FillScreen(FLinearColor(0.82f, 0.76f, 1.0f, 0.9f * (1.0f - Clamp01((T - K) / 0.7f))));

    const float O = Clamp01((T - (B + 0.9f)) / 1.9f);
    // The ribbons are gone at Z - 0.6, shortly before the closing black begins. The floor on the
    // divisor covers beats set so close together that the span is zero or negative.
    const float M = 1.0f - Clamp01((T - (D + 0.4f)) / std::max((Z - 0.6f) - (D + 0.4f), 0.0001f));
    if (O > 0.0f && M > 0.0f)
    {
        // Dims the ribbons between the K and X beats. With O and M at 1 the opacity is 0.60
        // normally, 0.35 when Window is 1, and 0.90 when Spike alone is 1.
        const float Window = (1.0f - Smooth(Clamp01((T - (X - 0.4f)) * 2.5f))) * Smooth(Clamp01((T - (K - 0.3f)) / 1.1f));
        const float Spike = std::max(1.0f - std::abs(T - X) / 0.6f, 0.0f);
        const float Intensity = ((1.0f - std::pow(1.0f - O, 3.0f)) * 0.62f - 0.3f * Window + 0.28f * Spike) * M;
        const float Opacity = (0.42f * M + 0.18f - (0.175f * M * Window + 0.075f * Window) + (0.21f * M * Spike + 0.09f * Spike)) * O;
        const float Lurch = 1.0f - Clamp01(T - (X - 0.1f));
        // From X - 0.1 the ribbon time gains 1.2 s over one second, fastest at the start. The gain
        // is kept afterwards, so the ribbons never jump back.
        const float Time = T + 1.2f * (1.0f - Lurch * Lurch);
        // Meets Spike at 1 when T = X, holds there for 0.2 s and then eases out over 1.4 s, so the
        // ribbons calm down more slowly than their brightness does.
        const float SpikeAfter = T < X ? Spike : 1.0f - Smooth(Clamp01((T - (X + 0.2f)) / 1.4f));
        const float Wiggle = 0.7f * (1.0f - O) + 0.12f * (1.0f - Window) + 1.4f * SpikeAfter;
        FMorvekOverlayPaint::PaintRibbons(Painter, &Ribbons, Intensity, Opacity, Time, Wiggle);
    }

    // Holds before the break as well: the resting shards are then the black that covers the
    // screen.
    if (T < B + 3.2f)
    {
        FMorvekPicturePlacement Placement;
        Placement.Offset = Shake;
        FMorvekGlassStyle Glass;
        Glass.LightDirection = FVector2f(-0.5f, -0.866f);
        Glass.EdgeWidth = 3.8f;
        Glass.EdgeWidthPerTilt = 2.5f;
        Glass.LitColour = FLinearColor(0.62f, 0.70f, 0.84f, 0.42f);
        Glass.ShadeColour = FLinearColor(0.03f, 0.04f, 0.08f, 0.34f);
        Glass.HighlightStrength = 0.14f;
        Glass.LiftScale = 0.026f;
        // The shake is in local units and is divided by the height to become a share of the
        // picture; the floor guards a height of zero.
        Glass.LiftParallax = FVector2f(0.6f * Shake.X / std::max(H, 1.0f), 0.6f * Shake.Y / std::max(H, 1.0f)) +
                             FMorvekOverlayPaint::Wobble(T);
        Glass.ShadowStrength = 0.05f;
        Glass.ShadowOffset = FVector2f(0.012f, 0.022f);
        const FMorvekShardField& Field = Shards;
        FMorvekOverlayPaint::PaintShards(
            Painter, nullptr, Field, Placement,
            [T, B](int32, const FMorvekShard& Shard) { return ShardFall(Shard, T, B); },
            [&Field, T, B](const FMorvekShardEdge& Edge)
            {
                const FVector2f Mid = (Field.Points[Edge.PointA] + Field.Points[Edge.PointB]) * 0.5f;
                return CrackEdgeAlpha(Mid, T, B);
            },
            Glass, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
    }

    // Black starts half a second before Z and is complete at Z.
    const float Black = Clamp01((T - (Z - 0.5f)) * 2.0f);
    if (Black > 0.0f)
        Painter.FillScreen(FLinearColor(0.0f, 0.0f, 0.0f, Black));

    const UMorvekBreakoutSubsystem* Breakout = UMorvekBreakoutSubsystem::Get(Scene);
    // The hint ends as the closing black starts, and it takes the painter's current layer so that
    // it lies over what was painted before.
    if (Breakout && Breakout->bSeen && T > 1.0f && T < Z - 0.5f)
        PaintSkipHint(OutDrawElements, AllottedGeometry, Painter.Layer, Painter.Size, *Scene);

    return LayerId;
}
