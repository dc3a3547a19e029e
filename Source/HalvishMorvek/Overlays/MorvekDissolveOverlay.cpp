/*
 * Paints the breaking screen from the dissolve subsystem's state. OnPaint takes over a newly
 * frozen frame, works out the front the break spreads from, and passes both to one of four style
 * painters. Each style turns the progress A into small functions giving a shard's pose or an
 * edge's strength, which the shared paint helpers call. Poses are worked out afresh from Elapsed
 * at each paint, so no motion is stored between frames. The shard fields are built once in the
 * constructor and shared between styles.
 */
#include "Overlays/MorvekDissolveOverlay.h"

#include "OverlayKit/MorvekGlassStyle.h"
#include "OverlayKit/MorvekOverlayPaint.h"
#include "OverlayKit/MorvekOverlayPainter.h"
#include "Overlays/MorvekDissolve.h"

#include "Core/Math/MathUtility.h"
#include "Core/Math/RandomStream.h"

#include <cmath>

namespace
{
constexpr float TwoPi = 6.2831853f;

float Clamp01(float X)
{
    return FMath::Clamp(X, 0.0f, 1.0f);
}

// (3 - 2x) x^2 of x clamped to 0..1.
float Smooth(float X)
{
    // Starts and ends with zero slope, so motions built on it ease in and out; 0.25 gives about
    // 0.16 and 0.5 gives 0.5.
    const float C = Clamp01(X);
    return C * C * (3.0f - 2.0f * C);
}

FMorvekShardPose Hidden()
{
    // Zero alpha is under the 0.002 limit, so the shard is not drawn.
    FMorvekShardPose Pose;
    Pose.Alpha = 0.0f;
    Pose.Progress = 1.0f;
    return Pose;
}

FMorvekShardPose Rest()
{
    FMorvekShardPose Pose;
    Pose.Progress = 1.0f;
    return Pose;
}
}

// The break's geometry in screen fractions, x stretched by the aspect so distances are round.
struct SMorvekDissolveOverlay::FFront
{
    FVector2f K;
    FVector2f D;            // unit direction (aspect applied), zero when radial
    bool bDirectional = false;
    float Aspect = 1.0f;
    // Applies to F only; V, U and Radius stay unscaled.
    float DistanceScale = 1.0f;

    // The result is in picture heights: on a 16:9 screen a point half a screen width to the right
    // of K lies 0.89 away.
    [[nodiscard]] FVector2f V(const FVector2f& P) const { return FVector2f((P.X - K.X) * Aspect, P.Y - K.Y); }
    [[nodiscard]] float F(const FVector2f& P) const
    {
        // The cross product with the unit vector D is the distance from the line through K, and
        // the square root is the distance from K itself. From the middle of a 16:9 screen a corner
        // is about 1.02 away.
        const FVector2f Q = V(P);
        const float Distance = bDirectional ? std::fabs(Q.X * D.Y - Q.Y * D.X) : std::sqrt(Q.X * Q.X + Q.Y * Q.Y);
        return Distance * DistanceScale;
    }
    [[nodiscard]] FVector2f U(const FVector2f& P) const
    {
        // Unit vector pointing away from the front, in stretched space, so callers divide its X by
        // the aspect to get back to screen fractions. With D straight down, a point to the right
        // of the line gets (1, 0) and one to the left (-1, 0).
        const FVector2f Q = V(P);
        if (bDirectional)
        {
            const float Side = D.Y * Q.X - D.X * Q.Y >= 0.0f ? 1.0f : -1.0f;
            return FVector2f(Side * D.Y, -Side * D.X);
        }
        const float Sq = Q.X * Q.X + Q.Y * Q.Y;
        // A point on the centre has no outward direction; zero avoids a division by zero and
        // leaves it unpushed.
        if (Sq <= 1e-8f)
            return FVector2f(0.0f, 0.0f);
        const float Len = std::sqrt(Sq);
        return FVector2f(Q.X / Len, Q.Y / Len);
    }
    [[nodiscard]] float Radius(const FVector2f& P) const
    {
        const FVector2f Q = V(P);
        return std::sqrt(Q.X * Q.X + Q.Y * Q.Y);
    }
};

SMorvekDissolveOverlay::SMorvekDissolveOverlay(UMorvekDissolve* InOwner) : Owner(InOwner)
{
    // GridFine serves Ash and the splinters, GridClustered serves Paper, and Radial serves both
    // Shards and BreakFog, so changing one field can alter two styles.
    SoftDot.MakeSoftDot(64);
    GridFine.BuildGrid(30, 17, 0.48f, 71, 0);
    GridClustered.BuildGrid(40, 22, 0.5f, 5, 6);
    Radial.BuildRadial(FVector2f(0.5f, 0.5f), 12, 4, 23, 1.7777778f);
    Picture.bOpaque = true;
}

int32 SMorvekDissolveOverlay::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&,
                                      FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle&, bool) const
{
    const UMorvekDissolve* Dissolve = Owner.Get();
    if (!Dissolve || (!Dissolve->bCover && !Dissolve->bRunning))
        return LayerId;

    // The serial makes each frame be copied once, however many paints follow.
    if (Dissolve->bHasFrame && Dissolve->FrameSerial != CopiedSerial)
    {
        if (Picture.SetPixels(Dissolve->FrameWidth, Dissolve->FrameHeight, Dissolve->FramePixels))
        {
            Picture.bOpaque = true;
            // The picture holds the frame from here on: a second copy of a screen is no use.
            if (UMorvekDissolve* Held = Owner.Get())
                std::vector<FColor>().swap(Held->FramePixels);
        }
        // Set even when the copy failed, so a bad frame is not tried again at each paint.
        CopiedSerial = Dissolve->FrameSerial;
    }
    // Without a usable texture the same pieces are painted in the plain Color. With one, the white
    // tint leaves the picture's colours as they are.
    const bool bPicture = Dissolve->bHasFrame && Picture.HasTexture();
    const FMorvekOverlayImage* Image = bPicture ? &Picture : nullptr;
    const FLinearColor Tint = bPicture ? FLinearColor(1.0f, 1.0f, 1.0f, 1.0f) : Dissolve->Color;

    FMorvekOverlayPainter Painter(OutDrawElements, AllottedGeometry, LayerId);
    if (!Dissolve->bRunning)
    {
        Painter.FillScreen(Dissolve->Color);
        return Painter.Layer;
    }

    const float W = Painter.Size.X, H = Painter.Size.Y;
    FFront Front;
    Front.Aspect = W / std::max(H, 1.0f);
    Front.K = FVector2f(float(Dissolve->Center.X), float(Dissolve->Center.Y));
    // The direction gets the same aspect stretch as V, or distances from the line would be skewed.
    // On 16:9, (1, 1) becomes (1.78, 1) and then the unit vector (0.87, 0.49). A near-zero
    // direction stays zero and selects the radial break.
    FVector2f D(float(Dissolve->Direction.X) * Front.Aspect, float(Dissolve->Direction.Y));
    const float DSq = D.X * D.X + D.Y * D.Y;
    D = DSq <= 1e-8f ? FVector2f(0.0f, 0.0f) : FVector2f(D.X / std::sqrt(DSq), D.Y / std::sqrt(DSq));
    Front.D = D;
    Front.bDirectional = std::fabs(D.X) > 1e-4f || std::fabs(D.Y) > 1e-4f;

    const float A = Clamp01(Dissolve->Elapsed / std::max(Dissolve->Duration, 0.01f));
    // Seconds into the dissolve, held at Duration so the sway stops at the end.
    const float T = A * Dissolve->Duration;
    const FVector2f Sway = Dissolve->bFixedEye ? FVector2f(float(Dissolve->FixedEye.X), float(Dissolve->FixedEye.Y))
                                               : FMorvekOverlayPaint::Wobble(T);

    const FMorvekGlassStyle Glass = FMorvekGlassStyle::Thick(Sway);

    switch (Dissolve->Style)
    {
    case uint8(EMorvekDissolveStyle::Paper):
        PaintPaper(Painter, *Dissolve, Front, Image, Tint, Glass);
        break;
    case uint8(EMorvekDissolveStyle::Shards):
        PaintShardsStyle(Painter, *Dissolve, Front, Image, Tint, Glass);
        break;
    case uint8(EMorvekDissolveStyle::BreakFog):
        PaintBreakFog(Painter, *Dissolve, Front, Image, Tint, Glass);
        break;
    default:
        PaintAsh(Painter, *Dissolve, Front, Image, Tint);
        break;
    }
    return Painter.Layer;
}

void SMorvekDissolveOverlay::PaintAsh(FMorvekOverlayPainter& Painter, const UMorvekDissolve& Dissolve, const FFront& Front,
                                      const FMorvekOverlayImage* Image, const FLinearColor& Tint) const
{
    const float A = Clamp01(Dissolve.Elapsed / std::max(Dissolve.Duration, 0.01f));
    // Kept below 1 because each piece's flight lasts 1 - Spread, which is a divisor below.
    const float Spread = FMath::Clamp(Dissolve.SpreadShare, 0.05f, 0.95f);
    // Distances of 1.25 picture heights from the point, or 1.1 from the line, already count as
    // farthest.
    const float K = Front.bDirectional ? 0.9090909f : 0.8f;
    const float Drift = Dissolve.Drift;
    const float Aspect = Front.Aspect;

    // Each piece's own progress: the centre starts first, the last one at A = Spread.
    std::vector<float> Own(GridFine.Shards.size());
    for (size_t I = 0; I < GridFine.Shards.size(); ++I)
    {
        const FMorvekShard& S = GridFine.Shards[I];
        const float F = Clamp01(0.86f * Clamp01(K * Front.F(S.Centre)) + 0.14f * S.R1);
        // With Spread 0.62, a piece at F 0.5 starts at A 0.31 and is done at 0.69; one at F 1
        // starts at 0.62 and ends exactly at 1.
        Own[I] = Clamp01((A - F * Spread) / (1.0f - Spread));
    }
    auto PoseOf = [&](int32 Index, const FMorvekShard& S) {
        const float Ai = Own[size_t(Index)];
        // Pieces whose turn has not come lie unbroken.
        if (Ai <= 0.0f)
            return Rest();
        const FVector2f U = Front.U(S.Centre);
        FMorvekShardPose Pose;
        Pose.Offset = FVector2f(Drift * Ai * U.X / Aspect, Drift * Ai * U.Y - 0.35f * Drift * Ai * Ai);   // ash rises
        Pose.Angle = (S.R2 - 0.5f) * 1.6f * Ai;
        // Shrinks to a quarter of its size by the time it has faded out.
        Pose.Scale = 1.0f - 0.75f * Ai * Ai;
        Pose.Alpha = 1.0f - Smooth(Ai);
        Pose.Progress = 1.0f;
        return Pose;
    };
    const FMorvekPicturePlacement Placement;
    FMorvekOverlayPaint::PaintShardCells(Painter, Image, GridFine, Placement, PoseOf, Tint, false);

    // A third of the inner seams flare once in the first half of their piece's flight.
    auto SeamPose = [&](int32 Index, const FMorvekShard& S) {
        FMorvekShardPose Pose = PoseOf(Index, S);
        Pose.Alpha = 1.0f;
        return Pose;
    };
    auto SeamStrength = [&](const FMorvekShardEdge& E) {
        // Outer border edges have no second shard and stay dark.
        if (E.ShardB < 0 || (E.ShardA + E.ShardB) % 3 != 0)
            return 0.0f;
        const float X = Own[size_t(E.ShardA)];
        // The half sine is zero at 0 and 0.5 and peaks at 0.55 when X is 0.25, so the flare
        // neither pops in nor cuts off. SeamPose holds alpha at 1 so the piece's fading does not
        // dim it as well.
        return X > 0.0f && X < 0.5f ? 0.55f * std::sin(TwoPi * X) : 0.0f;
    };
    const FVector2f PictureSize = Image ? FVector2f(float(Dissolve.FrameWidth), float(Dissolve.FrameHeight)) : FVector2f(16.0f, 9.0f);
    Painter.PaintShardEdges(GridFine, Placement, PictureSize, SeamPose, SeamStrength, Dissolve.EdgeColor, 1.3f, true);
}

void SMorvekDissolveOverlay::PaintPaper(FMorvekOverlayPainter& Painter, const UMorvekDissolve& Dissolve, const FFront& Front, const FMorvekOverlayImage* Image,
                                        const FLinearColor& Tint, const FMorvekGlassStyle& Glass) const
{
    const float A = Clamp01(Dissolve.Elapsed / std::max(Dissolve.Duration, 0.01f));
    const float Aspect = Front.Aspect;
    // Reaches 1 at 8 % of the progress; this is the clock of the early buckle.
    const float D = Clamp01(12.5f * A);
    auto PoseOf = [&](int32, const FMorvekShard& S) {
        // Each flight takes three quarters of the progress after a random delay: a piece with R1
        // 0.4 starts at A 0.1 and lands at 0.85.
        const float F = Clamp01((A - 0.25f * S.R1) * (4.0f / 3.0f));
        const float G = Smooth(F);
        FMorvekShardPose Pose;
        Pose.Offset = FVector2f(0.8f * G * S.Dir.X / Aspect, 0.8f * G * S.Dir.Y - 0.05f * G);
        Pose.Angle = (S.R2 - 0.5f) * 1.4f * G;
        Pose.Scale = 1.0f + 0.2f * G;
        Pose.Alpha = 1.0f - Clamp01((F - 0.7f) * (10.0f / 3.0f));   // fades in the last 30 % of its flight
        Pose.Lift = (1.5f - D) * D * D * (S.R3 - 0.5f) + 1.2f * G;    // an early buckle, then the lift
        // The first term is Smooth(D) times (0.15 R1 + 0.0375), multiplied out. A piece with R1
        // 0.5 tilts to 0.11 in the buckle and to 0.45 by the end of its flight.
        Pose.Tilt = D * D * (0.45f * S.R1 + 0.1125f - 0.3f * D * S.R1 - 0.075f * D) + G * (0.45f * S.R1 + 0.1125f);
        Pose.TiltAxis = TwoPi * S.R2;
        Pose.Progress = G;
        return Pose;
    };
    auto EdgeOf = [&](const FMorvekShardEdge& E) {
        if (E.ShardB < 0)
            return A > 0.03f ? 1.0f : 0.0f;
        // Inner cracks reach full strength at A 0.06, just as the pale flash painted last has
        // faded away.
        return Smooth(A * 16.666668f);
    };
    FMorvekOverlayPaint::PaintShards(Painter, Image, GridClustered, FMorvekPicturePlacement(), PoseOf, EdgeOf, Glass, Tint);
    Painter.FillScreen(FLinearColor(0.95f, 0.92f, 1.0f, 0.5f * (1.0f - Clamp01(A * 16.666668f))));
}

void SMorvekDissolveOverlay::PaintShardsStyle(FMorvekOverlayPainter& Painter, const UMorvekDissolve& Dissolve, const FFront& Front,
                                              const FMorvekOverlayImage* Image, const FLinearColor& Tint,
                                              const FMorvekGlassStyle& Glass) const
{
    const float A = Clamp01(Dissolve.Elapsed / std::max(Dissolve.Duration, 0.01f));
    const float Q = FMath::Clamp(Dissolve.CrackShareNow, 0.02f, 0.7f);                   // the crack phase
    // The fall begins before the crack phase is over. With Q 0.12 it starts at A 0.084, and P is
    // 0.5 at A 0.542.
    const float P = Clamp01((A - 0.7f * Q) / std::max(1.0f - 0.7f * Q, 1e-4f));           // the fall phase
    const float Aspect = Front.Aspect;

    // Cold light growing in the cracks, gone a quarter of the progress after the crack phase.
    Painter.FillScreen(FLinearColor(0.86f, 0.8f, 1.0f,
                                    0.3f * Clamp01(A / std::max(0.6f * Q, 1e-4f)) * (1.0f - Clamp01((A - Q) / 0.25f))));

    auto PoseOf = [&](int32, const FMorvekShard& S) {
        const float F = Clamp01(0.9090909f * Front.Radius(S.Centre));
        // The last piece to pop, at F 1, is loose exactly at A = Q. With Q 0.12, a piece at F 0.5
        // pops between A 0.045 and 0.075.
        const float Hh = Clamp01((A - 0.75f * Q * F) / std::max(0.25f * Q, 1e-4f));   // pops loose, outer ones later
        const float M = P * P;
        FMorvekShardPose Pose;
        // The last factor runs from -1 to 1 with R3, so some pieces come forward and others sink.
        // The pop gives up to 0.32 and the fall up to 1.1 more.
        Pose.Lift = ((0.96f - 0.64f * Hh) * Hh * Hh + 1.1f * P) * (2.0f * S.R3 - 1.0f);
        Pose.Tilt = Hh * Hh * (0.54f * S.R1 + 0.18f - 0.36f * S.R1 * Hh - 0.12f * Hh) + P * (0.45f * S.R1 + 0.15f);
        Pose.TiltAxis = TwoPi * S.R2;
        Pose.Angle = (S.R2 - 0.5f) * 0.45f * M;
        Pose.Progress = Smooth(2.0f * P);
        // Equal to (3 R1 + 1) times (0.056 M + 0.012 P), so the fastest pieces travel four times
        // as far as the slowest, 0.272 against 0.068 picture heights. The part linear in P gets
        // them moving at once.
        const float Push = 0.168f * S.R1 * M + 0.056f * M + 0.036f * S.R1 * P + 0.012f * P;
        Pose.Offset = FVector2f(Push * S.Dir.X / Aspect, Push * S.Dir.Y);
        Pose.Scale = 1.0f - 0.1f * M * S.R3;
        // One by one after the crack phase, outer ones last, each within 0.15 of the progress.
        Pose.Alpha = 1.0f - Smooth((A - (Q + (1.0f - Q) * (0.36f + 0.44f * Clamp01(0.8f * F + 0.2f * S.R3)))) * 6.6666665f);
        return Pose;
    };
    auto EdgeOf = [&](const FMorvekShardEdge& E) {
        // The outer border stays unlit until the pieces start to fall.
        if (E.ShardB < 0)
            return P > 0.0f ? 1.0f : 0.0f;
        const FVector2f PA = Radial.Points[size_t(E.PointA)], PB = Radial.Points[size_t(E.PointB)];
        const FVector2f Mid((PA.X + PB.X) * 0.5f, (PA.Y + PB.Y) * 0.5f);
        const FVector2f Along((PB.X - PA.X) * Aspect, PB.Y - PA.Y);
        const FVector2f Out = Front.V(Mid);
        const float LenAlong = std::sqrt(Along.X * Along.X + Along.Y * Along.Y);
        const float LenOut = std::sqrt(Out.X * Out.X + Out.Y * Out.Y);
        // Tells spokes from rings: near 1 or -1 when the edge points at the centre, near 0 when it
        // runs around it. The sign depends only on the order of the end points, so it is ignored
        // below. Edges of no length count as rings.
        const float Cos = LenAlong > 0.0f && LenOut > 0.0f ? (Along.X * Out.X + Along.Y * Out.Y) / (LenAlong * LenOut) : 0.0f;
        // Spokes run out in the first half of the crack phase, rings after them.
        const float T = std::fabs(Cos) > 0.6f ? A / std::max(0.5f * Q, 1e-4f) : (A - 0.3f * Q) / std::max(0.7f * Q, 1e-4f);
        // The crack tip travels outwards: an edge 0.5 from the centre starts to show at T 0.33 and
        // is full at about 0.40. At T 1 everything within 1.4 picture heights is cracked.
        return Smooth(16.25f * Clamp01(T) - 10.869566f * LenOut);
    };
    FMorvekOverlayPaint::PaintShards(Painter, Image, Radial, FMorvekPicturePlacement(), PoseOf, EdgeOf, Glass, Tint);

    // Splinters broken off near the impact, falling.
    const float Duration = Dissolve.Duration;
    // The last splinter breaks off at 0.6 Q and has faded 1.25 seconds later, so this test only
    // skips a pass in which nothing would be visible. In a four second dissolve with Q 0.12 the
    // pass ends at A 0.47.
    if (A < 1.4f / std::max(Duration, 0.1f) + Q)
    {
        auto SplinterOf = [&](int32, const FMorvekShard& S) {
            // Only shards close to the centre, and of those only the ones with a low R1, become
            // splinters.
            if (Front.Radius(S.Centre) > 0.17f || S.R1 > 0.4f)
                return Hidden();
            const float L = (A - (0.5f * S.R3 + 0.1f) * Q) * Duration;   // seconds since it broke off
            if (L <= 0.0f)
                return Hidden();
            FMorvekShardPose Pose;
            Pose.Lift = 0.9f;
            Pose.Scale = 0.35f * S.R3 + 0.4f;
            Pose.Angle = (S.R2 - 0.5f) * 15.0f * L;
            // The outward throw is spent after 0.625 seconds; from then on only the falling term
            // moves the splinter, 0.42 of the height in the first second.
            const float N = std::min(1.6f * L, 1.0f) * (0.1f * S.R2 + 0.04f);
            Pose.Offset = FVector2f(N * S.Dir.X / Aspect, N * S.Dir.Y + 0.42f * L * L);
            // Swings between 0.1 and 0.9, so a tumbling splinter never lies quite flat.
            Pose.Tilt = 0.4f * std::sin(9.0f * L + 20.0f * S.R1) + 0.5f;
            Pose.TiltAxis = 5.0f * L + 30.0f * S.R1;
            // Fades from 0.8 to 1.25 seconds after breaking off.
            Pose.Alpha = 1.0f - Clamp01((L - 0.8f) * 2.2222223f);
            Pose.Progress = 1.0f;
            return Pose;
        };
        auto Full = [](const FMorvekShardEdge&) { return 1.0f; };
        FMorvekOverlayPaint::PaintShards(Painter, Image, GridFine, FMorvekPicturePlacement(), SplinterOf, Full, Glass, Tint);
    }

    // A flash over everything, strongest at 0.7 Q, the moment the fall begins, and gone 0.05 of
    // the progress later. With Q 0.12 it runs from A 0.066 through 0.084 to 0.134.
    Painter.FillScreen(FLinearColor(0.95f, 0.9f, 1.0f,
                                    0.3f * Clamp01((A - 0.55f * Q) / std::max(0.15f * Q, 1e-4f)) * (1.0f - Clamp01((A - 0.7f * Q) * 20.0f))));
}

void SMorvekDissolveOverlay::PaintBreakFog(FMorvekOverlayPainter& Painter, const UMorvekDissolve& Dissolve, const FFront& InFront,
                                           const FMorvekOverlayImage* Image, const FLinearColor& Tint,
                                           const FMorvekGlassStyle& Glass) const
{
    // A copy, because this style measures its front on a shorter scale: 1.15 picture heights count
    // as 1.
    FFront Front = InFront;
    Front.DistanceScale = 0.86956525f;
    const float A = Clamp01(Dissolve.Elapsed / std::max(Dissolve.Duration, 0.01f));
    const float T = A * Dissolve.Duration;
    const float Aspect = Front.Aspect;
    // The power makes the front start slowly: halfway there, at A 0.41, it has reached 0.37 of its
    // final 0.95.
    const float Reveal = 0.95f * std::pow(Clamp01(A * 1.2195122f), 1.35f);   // the front ends at 82 %

    // The picture, gone inside the front and fading over a noisy band at it, bulging just ahead.
    auto AlphaAt = [&](float X, float Y) {
        const FVector2f P(X, Y);
        const float NA = FMorvekOverlayPaint::ValueNoise(12.0f * X - 0.7f * T, 10.0f * Y + 0.5f * T);
        const float NB = FMorvekOverlayPaint::ValueNoise(0.4f * T + 4.5f * X, 3.5f * Y - 0.25f * T);
        // With both noises at their middle value, the picture is gone 0.05 behind the front and
        // whole 0.25 ahead of it. The coarser noise counts more, so it shapes the large bays and
        // the finer one the frayed rim.
        return Smooth(((NA - 0.5f) * 0.12f + (NB - 0.5f) * 0.3f + Front.F(P) - Reveal) * 3.3333333f + 0.16666667f);
    };
    auto OffsetAt = [&](float X, float Y) {
        const FVector2f P(X, Y);
        // The push is full at the front and dies out 0.35 ahead of it, so the far picture stays
        // still.
        const float B = Clamp01((Front.F(P) - Reveal) * 2.857143f);
        const float S = (1.0f - Smooth(B)) * 0.035f * A;
        const FVector2f U = Front.U(P);
        return FVector2f(S * U.X / Aspect, S * U.Y);
    };
    FMorvekOverlayPaint::PaintWarpedPicture(Painter, Image, 48, 27, AlphaAt, OffsetAt, Tint);

    // A ring of cracks around the centre whose inner pieces fly off.
    auto EdgeOf = [&](const FMorvekShardEdge& E) {
        const FVector2f PA = Radial.Points[size_t(E.PointA)], PB = Radial.Points[size_t(E.PointB)];
        const FVector2f Mid((PA.X + PB.X) * 0.5f, (PA.Y + PB.Y) * 0.5f);
        // The cracked ring grows to its full radius over the first tenth of the progress.
        return Front.F(Mid) < 0.2f * Clamp01(10.0f * A) ? 1.0f : 0.0f;
    };
    auto PoseOf = [&](int32, const FMorvekShard& S) {
        const float Fc = Front.F(S.Centre);
        // Nearer pieces lift first, each over 0.36 of the progress; cubing the remainder makes the
        // lift quick at first and gentle at the end.
        const float Rise = 1.0f - Clamp01((A - 0.45f * Fc - 0.05f * S.R1) / 0.36f);
        const float G = 1.0f - Rise * Rise * Rise;
        FMorvekShardPose Pose;
        Pose.Lift = (0.9f * S.R3 + 0.25f) * G;
        Pose.Tilt = (0.8f * S.R1 + 0.2f) * G;
        Pose.TiltAxis = TwoPi * S.R2;
        Pose.Scale = 1.0f + 0.1f * G;
        Pose.Progress = 1.0f;
        // Pieces farther out are never shown as shards; there the warped picture alone is seen.
        if (Fc > 0.17f)
        {
            Pose.Alpha = 0.0f;
            return Pose;
        }
        // The flight starts 0.02 after the lift and lasts 0.34, so both finish together.
        const float D = Clamp01((A - (0.05f * S.R1 + 0.45f * Fc + 0.02f)) * 2.9411764f);
        const float Hh = 1.0f - (1.0f - D) * (1.0f - D) * (1.0f - D);
        const FVector2f U = Front.U(S.Centre);
        Pose.Offset = FVector2f((0.2f * Hh * U.X + 0.05f * Hh * S.Dir.X) / Aspect, 0.2f * Hh * U.Y + 0.05f * Hh * S.Dir.Y + 0.06f * D * D);
        Pose.Angle = (S.R2 - 0.5f) * 2.2f * Hh;
        // The second factor clears all remaining pieces between A 0.5 and 0.62, however late they
        // started.
        Pose.Alpha = (1.0f - Smooth((D - 0.35f) * 1.5384616f)) * (1.0f - Clamp01((A - 0.5f) * 8.333333f));
        return Pose;
    };
    FMorvekOverlayPaint::PaintShards(Painter, Image, Radial, FMorvekPicturePlacement(), PoseOf, EdgeOf, Glass, Tint);

    // Fog puffs: the same sixteen every frame, drifting only with time.
    const float S = (1.0f - Smooth((A - 0.68f) * 3.125f)) * Smooth(4.0f * A);
    // The fog builds up over the first quarter and thins out from A 0.68 to the end, so there is
    // nothing to draw at either limit.
    if (S <= 0.0f)
        return;
    const float W = Painter.Size.X, H = Painter.Size.Y;
    // Seeded anew at each paint, so the puffs do not jump about. Each puff takes six numbers in a
    // fixed order; drawing one more or one fewer would change every puff after it.
    FRandomStream Stream(19);
    for (int32 I = 0; I < 16; ++I)
    {
        const float R1 = Stream.GetFraction(), R2 = Stream.GetFraction(), R3 = Stream.GetFraction();
        const float R4 = Stream.GetFraction(), R5 = Stream.GetFraction(), R6 = Stream.GetFraction();
        // Puffs start from a tenth of the width beyond the left edge to a tenth beyond the right,
        // and drift by up to 0.05 of the width per second either way. The index shifts the phase
        // so they do not bob in step.
        const FVector2f Centre((((R1 * 0.1f - 0.05f) * T) + 1.2f * R3 - 0.1f) * W, (0.02f * std::sin(0.7f * T + float(I)) + R2) * H);
        const FLinearColor& C0 = Dissolve.FogColor;
        const FLinearColor& C1 = Dissolve.FogColorB;
        const FLinearColor Colour(C0.R + (C1.R - C0.R) * R6, C0.G + (C1.G - C0.G) * R6, C0.B + (C1.B - C0.B) * R6,
                                  S * Dissolve.FogStrength * (0.6f + 0.4f * R5));
        FMorvekOverlayPaint::PaintSprite(Painter, SoftDot, Centre, (0.7f + 0.6f * R4) * H, Colour, true, 0.0f);
    }
}
