/*
 * Draws the ending as a pure function of the director's ClockSeconds: each paint works out the
 * whole picture afresh, so nothing is remembered between frames beyond the images and the shard
 * layout made in the constructor. OnPaint stacks its layers from back to front: warm light, crowd
 * picture or glass, glints, flashes, black, ribbons. ShardDrop and CrackEdgeAlpha are handed to
 * the shard painter as callbacks and read the same clock and note times, which keeps cracks,
 * lifting and falling in step.
 */
#include "Cinematics/MorvekEndingOverlay.h"

#include "Cinematics/MorvekEndingDirector.h"
#include "OverlayKit/MorvekGlassStyle.h"
#include "OverlayKit/MorvekOverlayPaint.h"
#include "OverlayKit/MorvekOverlayPainter.h"
#include "OverlayKit/MorvekPicturePlacement.h"

#include "Core/Math/RandomStream.h"
#include "Core/Math/MathUtility.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float Aspect = 16.0f / 9.0f;
constexpr float Pi = 3.14159265f;



// Distance from the picture's middle in picture heights; X is widened by the aspect so that equal
// distances form a circle. A corner lies at about 1.02.
float FromMiddle(const FVector2f& P)
{
    const float X = (P.X - 0.5f) * Aspect, Y = P.Y - 0.5f;
    return std::sqrt(X * X + Y * Y);
}

// With fewer notes than expected, the missing one counts as the break, so its cracks open no
// earlier than the glass falls.
float NoteOr(const AMorvekEndingDirector& D, size_t Index)
{
    return Index < D.NoteSeconds.size() ? D.NoteSeconds[Index] : D.BreakSeconds;
}

void PaintWarmLight(FMorvekOverlayPainter& Painter, const FMorvekOverlayImage& Dot, float E)
{
    const float W = Painter.Size.X, H = Painter.Size.Y;
    const float G = FMath::SmoothStep(0.0f, 1.0f, (E - 0.2f) / 2.4f);
    Painter.FillScreen(FLinearColor(1.0f, 0.7f, 0.28f, 0.11f * G));
    for (int32 I = 0; I < 5; ++I)
    {
        const float Fi = float(I);
        const float M = 40.0f * std::sin(0.35f * E + Fi) + (0.16f + 0.17f * Fi) * W;
        // Both ends lie 80 units outside the screen, which hides the ends of the shaft. The alpha
        // swings between 0.055 and 0.187 before G scales it.
        Painter.PaintGlowLine(FVector2f(M + 0.1f * W, -80.0f), FVector2f(M - 0.07f * W, H + 80.0f), 240.0f + 70.0f * Fi,
                              FLinearColor(1.0f, 0.82f, 0.5f, G * (0.121f + 0.066f * std::sin(2.0f * Fi + 1.1f * E))));
    }
    // The fixed seed gives each mote the same four numbers in every paint; only E moves it. Adding
    // or reordering a draw would reshuffle the motes.
    FRandomStream Stream(9);
    for (int32 J = 0; J < 28; ++J)
    {
        const float R1 = Stream.GetFraction(), R2 = Stream.GetFraction(), R3 = Stream.GetFraction(), R4 = Stream.GetFraction();
        const float Speed = 0.03f + 0.06f * R1;
        const float U = R3 - Speed * E;
        // Wraps the falling U into 0..1, so -0.25 becomes 0.75 and a mote that leaves at the top
        // returns at the bottom. The sine in its alpha is zero at both ends and hides that jump.
        const float F = U - std::floor(U);
        FMorvekOverlayPaint::PaintSprite(Painter, Dot, FVector2f(20.0f * std::sin(1.3f * E + float(J)) + R2 * W, F * H),
                                         10.0f + 16.0f * R4, FLinearColor(1.0f, 0.85f, 0.5f, 0.7f * G * std::sin(Pi * F)), true, 0.0f);
    }
}
}

SMorvekEndingOverlay::SMorvekEndingOverlay(AMorvekEndingDirector* InDirector) : Director(InDirector)
{
    SetVisibility(EVisibility::HitTestInvisible);
    Crowd.Load("Ending/victory_crowd");
    Crowd.bOpaque = true;
    Ribbons.Load("Breakout/ribbons");
    SoftDot.MakeSoftDot(64);
    Shards.BuildRadial(FVector2f(0.5f, 0.5f), 12, 4, 31, 1.7777778f);
}

FMorvekShardPose SMorvekEndingOverlay::ShardDrop(const AMorvekEndingDirector& D, const FMorvekShard& Shard, float E)
{
    const float Dist = FromMiddle(Shard.Centre);
    // Each shard takes half a second to fall, starting later the farther out it lies. With Dist
    // 0.5, R1 0 and a break at 13.25 it starts at 13.40 and is done at 13.90.
    const float P = E < D.BreakSeconds ? 0.0f : FMath::Clamp(2.0f * (E - (D.BreakSeconds + 0.22f * Dist + 0.04f + 0.14f * Shard.R1)), 0.0f, 1.0f);
    const float L2 = FMath::Clamp(4.0f * (E - (NoteOr(D, 1) + 0.3f * Dist)), 0.0f, 1.0f);
    const float L3 = FMath::Clamp(4.0f * (E - (NoteOr(D, 2) + 0.3f * Dist)), 0.0f, 1.0f);
    FMorvekShardPose Pose;
    // Dividing X by Aspect undoes the widening in FromMiddle. The squared term makes the drop
    // gather speed, while the push along Dir stays even.
    Pose.Offset = FVector2f(0.3f * P * Shard.Dir.X / Aspect, 0.3f * P * Shard.Dir.Y + 0.55f * P * P);
    Pose.Angle = 3.2f * (Shard.R2 - 0.5f) * P;
    Pose.Alpha = 1.0f - FMath::Clamp((P - 0.55f) / 0.45f, 0.0f, 1.0f);
    Pose.Scale = 1.0f + 0.28f * P;
    // R3 - 0.5 has either sign, so neighbouring shards lift in opposite directions at the notes.
    // The two note steps add up to 0.9, hence at most 0.45 either way before the break.
    Pose.Lift = (0.315f * FMath::SmoothStep(0.0f, 1.0f, L2) + 0.585f * FMath::SmoothStep(0.0f, 1.0f, L3)) * (Shard.R3 - 0.5f) + 1.3f * P;
    Pose.Tilt = (0.028f + 0.084f * Shard.R1) * FMath::SmoothStep(0.0f, 1.0f, L2) + (0.052f + 0.156f * Shard.R1) * FMath::SmoothStep(0.0f, 1.0f, L3) + (0.12f + 0.36f * Shard.R1) * P;
    Pose.TiltAxis = 2.0f * Pi * Shard.R2;
    Pose.Progress = P;
    return Pose;
}

float SMorvekEndingOverlay::CrackEdgeAlpha(const AMorvekEndingDirector& D, const FMorvekShardField& Field,
                                           const FMorvekShardEdge& Edge, float E)
{
    if (Edge.ShardB < 0)
        return E >= D.BreakSeconds ? 1.0f : 0.0f;
    // A fixed rule on the shard numbers spreads the edges over two notes without flicker: shards 1
    // and 2 give 27, divisible by 3, so the second note; 1 and 3 give 38, so the third.
    const float T = ((5 * Edge.ShardA + 11 * Edge.ShardB) % 3 != 0) ? NoteOr(D, 2) : NoteOr(D, 1);
    const bool bPoints = Edge.PointA >= 0 && Edge.PointB >= 0 && Edge.PointA < int32(Field.Points.size())
                         && Edge.PointB < int32(Field.Points.size());
    const FVector2f Mid = bPoints ? (Field.Points[size_t(Edge.PointA)] + Field.Points[size_t(Edge.PointB)]) * 0.5f
                                  : FVector2f(0.5f, 0.5f);
    // The crack front runs outward at 3.2 picture heights a second with a soft rim 0.1 wide. An
    // edge at 0.64 begins to open 0.2 s after its note and is fully open about 0.03 s later.
    return FMath::SmoothStep(0.0f, 1.0f, 10.0f * (3.2f * (E - T) - FromMiddle(Mid)));
}

int32 SMorvekEndingOverlay::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&,
                                    FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle&, bool) const
{
    const AMorvekEndingDirector* D = Director.Get();
    if (!D || !D->bStarted)
        return LayerId;
    FMorvekOverlayPainter Painter(OutDrawElements, AllottedGeometry, LayerId);
    const float E = D->ClockSeconds;
    const float H = Painter.Size.Y;

    // The light stays half a second under the picture, longer than the picture's 0.4 s fade-in, so
    // no gap shows between them.
    if (E < D->PlateSeconds + 0.5f)
        PaintWarmLight(Painter, SoftDot, E);

    if (E >= D->PlateSeconds)
    {
        // K is how far the picture has cooled: 0.14 from the silence plus 0.2 for each note, 0.74
        // after three. The tint takes most from red and least from blue.
        float K = 0.14f * FMath::Clamp((E - D->SilenceSeconds) / 0.8f, 0.0f, 1.0f);
        bool bBlink = false;
        for (size_t I = 0; I < D->NoteSeconds.size(); ++I)
        {
            const float Since = E - D->NoteSeconds[I];
            if (Since >= 0.0f)
                K += 0.2f * FMath::Clamp(Since / 0.3f, 0.0f, 1.0f);
            bBlink = bBlink || (Since >= 0.0f && Since < 0.09f) || (I > 0 && Since > 0.17f && Since < 0.23f);
        }
        K = std::min(K, 0.85f);

        FMorvekPicturePlacement Placement;
        Placement.Scale = 1.02f + 0.07f * FMath::Clamp((E - D->PlateSeconds) / std::max(D->SilenceSeconds - D->PlateSeconds, 0.0001f), 0.0f, 1.0f);
        if (E >= D->SilenceSeconds)
        {
            const float Fade = 1.0f - FMath::Clamp((E - D->SilenceSeconds) / 0.6f, 0.0f, 1.0f);
            const float Jolt = Fade * Fade;
            Placement.Offset = FVector2f(22.0f * std::sin(97.0f * E) * Jolt, 22.0f * std::cos(83.0f * E) * Jolt);
        }
        const float A = FMath::SmoothStep(0.0f, 1.0f, (E - D->PlateSeconds) / 0.4f) * (bBlink ? 1.0f - 0.62f : 1.0f);
        const FLinearColor Tint(1.0f - 0.44f * K, 1.0f - 0.4f * K, 1.0f - 0.1f * K, A);

        // The whole picture is enough until the second note, when the first cracks open. From the
        // break the glass is used whatever NotesPlayed says.
        if (D->NotesPlayed < 2 && E < D->BreakSeconds)
            Painter.PaintPicture(Crowd, Placement, Tint, false);
        else
        {
            // Black goes behind the shards first, so the gaps they leave do not show the game.
            if (E >= D->BreakSeconds)
                Painter.FillScreen(FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
            const FVector2f Wobble = FMorvekOverlayPaint::Wobble(E);
            const FMorvekGlassStyle Glass = FMorvekGlassStyle::Thick(
                FVector2f(Wobble.X + 0.5f * Placement.Offset.X / std::max(H, 1.0f), Wobble.Y + 0.5f * Placement.Offset.Y / std::max(H, 1.0f)));
            const FMorvekShardField& Field = Shards;
            FMorvekOverlayPaint::PaintShards(
                Painter, Crowd.HasTexture() ? &Crowd : nullptr, Field, Placement,
                [D, E](int32, const FMorvekShard& Shard) { return ShardDrop(*D, Shard, E); },
                [D, E, &Field](const FMorvekShardEdge& Edge) { return CrackEdgeAlpha(*D, Field, Edge, E); }, Glass, Tint);
        }

        if (E < D->BreakSeconds)
        {
            const FVector2f PictureSize = Crowd.HasTexture() ? Crowd.GetBrush()->GetImageSize() : FVector2f(16.0f, 9.0f);
            FRandomStream Stream(53);
            for (int32 I = 0; I < 18; ++I)
            {
                const float R1 = Stream.GetFraction(), R2 = Stream.GetFraction(), R3 = Stream.GetFraction(),
                            R4 = Stream.GetFraction(), R5 = Stream.GetFraction();
                const FVector2f At = Painter.PicturePoint(Placement, PictureSize, FVector2f(0.04f + 0.92f * R2, 0.05f + 0.45f * R1));
                // The time stops at SilenceSeconds, which freezes the glints with the music. The
                // fourth power turns the slow sine into short flashes: 0.5 becomes 0.0625.
                const float U = std::max(std::sin((1.5f + 2.1f * R3) * std::min(D->SilenceSeconds, E) + 6.28f * R4), 0.0f);
                const float U4 = U * U * U * U;
                FMorvekOverlayPaint::PaintSprite(Painter, SoftDot, At, 26.0f + 38.0f * R5,
                                                 FLinearColor(1.0f, 0.86f, 0.55f, 0.75f * (1.0f - K) * A * U4), true, 0.0f);
            }
        }
        Painter.FillScreen(FLinearColor(1.0f, 0.9f, 0.62f, 0.85f * (1.0f - FMath::Clamp((E - D->PlateSeconds) / 0.55f, 0.0f, 1.0f))));
        if (E >= D->BreakSeconds)
            Painter.FillScreen(FLinearColor(0.95f, 0.92f, 1.0f, 0.8f * (1.0f - FMath::Clamp((E - D->BreakSeconds) / 0.18f, 0.0f, 1.0f))));
    }

    // Full black is reached exactly at BlackSeconds and stays. The ribbons are painted after it
    // and so remain visible on the black.
    Painter.FillScreen(FLinearColor(0.0f, 0.0f, 0.0f, FMath::Clamp((E - (D->BlackSeconds - 0.2f)) / 0.2f, 0.0f, 1.0f)));

    float Intensity = 0.0f, Opacity = 0.0f, Wiggle = 0.0f;
    D->GetRibbonState(E, Intensity, Opacity, Wiggle);
    FMorvekOverlayPaint::PaintRibbons(Painter, Ribbons.HasTexture() ? &Ribbons : nullptr, Intensity, Opacity,
                                      D->GetRibbonClock(E), Wiggle);
    return Painter.Layer;
}
