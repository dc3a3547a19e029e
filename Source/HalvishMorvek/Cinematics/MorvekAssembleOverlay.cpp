/*
 * Draws a full-screen transition from a UMorvekAssemble object, which owns the phase, the clock
 * and the tuning, while this widget keeps only derived data and images. Each paint turns the phase
 * progress into fog, a veil of soft sprites and, in Shards, a picture put together from glass
 * cells. GetShardPose, GetEdgeDepth and GetCrackAlpha read the landing times made by
 * BuildShardSchedule, so the schedule has to be built before the shards are painted. Painting is
 * const, so the cached schedule and picture are mutable members refreshed from inside OnPaint.
 */
#include "Cinematics/MorvekAssembleOverlay.h"

#include "Cinematics/MorvekAssemble.h"
#include "OverlayKit/MorvekGlassStyle.h"
#include "OverlayKit/MorvekOverlayPaint.h"
#include "OverlayKit/MorvekOverlayPainter.h"
#include "OverlayKit/MorvekPicturePlacement.h"

#include "Core/Math/RandomStream.h"
#include "Slate/SlateBrush.h"
#include "Core/Math/MathUtility.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
constexpr float TwoPi = 6.28318531f;



// The rest pose. A landed shard returns it, and the crack lines are drawn with it because both
// shards beside them are already in place.
FMorvekShardPose Identity()
{
    FMorvekShardPose Pose;
    Pose.Progress = 1.0f;
    return Pose;
}

bool IsCell(const FMorvekShardField& Field, int32 Cell)
{
    return Cell >= 0 && Cell < int32(Field.Shards.size());
}
}

SMorvekAssembleOverlay::SMorvekAssembleOverlay(UMorvekAssemble* InOwner) : Owner(InOwner)
{
    SetVisibility(EVisibility::HitTestInvisible);
    SoftDot.MakeSoftDot(64);
    Field.BuildRadial(FVector2f(0.5f, 0.5f), 12, 4, 23, 1.7777778f);
}

float SMorvekAssembleOverlay::GetFogAlpha(float U, float V, float C, float T, float Aspect)
{
    const float R = 0.5f * std::sqrt(Aspect * Aspect + 1.0f);
    const float K = 1.32f - 1.98f * C;
    // For noise in 0..1 the two layers shift the fog front by at most 0.245 together. K overshoots
    // both ends by more than that, so coverage 0 is wholly clear and 1 wholly black.
    const float NoiseA = FMorvekOverlayPaint::ValueNoise(0.5f * T + 4.5f * U, 3.5f * V - 0.3f * T);
    const float NoiseB = FMorvekOverlayPaint::ValueNoise(12.0f * U - 0.8f * T, 0.6f * T + 10.0f * V);
    const float Dx = (U - 0.5f) * Aspect, Dy = V - 0.5f;
    const float D = std::sqrt(Dx * Dx + Dy * Dy) / R;
    return FMath::SmoothStep(0.0f, 1.0f, ((NoiseA - 0.5f) * 0.36f + (NoiseB - 0.5f) * 0.13f + D - K) / 0.34f);
}

void SMorvekAssembleOverlay::PaintFog(FMorvekOverlayPainter& Painter, float C, float T) const
{
    if (C <= 0.0f)
        return;
    if (C >= 0.999f)
    {
        Painter.FillScreen(FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
        return;
    }
    const float Aspect = Painter.Size.X / std::max(Painter.Size.Y, 1.0f);
    FMorvekOverlayPaint::PaintWarpedPicture(
        Painter, nullptr, 48, 27, [C, T, Aspect](float U, float V) { return GetFogAlpha(U, V, C, T, Aspect); }, nullptr,
        FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
}

void SMorvekAssembleOverlay::PaintVeil(FMorvekOverlayPainter& Painter, const UMorvekAssemble& Assemble, float Amount, float Travel,
                                       float T) const
{
    if (Amount <= 0.0f)
        return;
    const float W = Painter.Size.X, H = Painter.Size.Y;
    // The stream restarts from the same seed at each paint, so a sprite keeps its numbers from
    // frame to frame and moves only through Travel and T. Each sprite takes nine draws in a fixed
    // order; adding or dropping one changes the sprites after it.
    FRandomStream Stream(19);
    for (int32 I = 0; I < 14; ++I)
    {
        const bool bBelow = Stream.GetFraction() >= 0.5f;
        const float StartY = bBelow ? 0.9f + 0.3f * Stream.GetFraction() : -0.2f + 0.3f * Stream.GetFraction();
        const float StartX = 1.3f * Stream.GetFraction() - 0.15f;
        const float TargetY = 0.1f + 0.8f * Stream.GetFraction();
        const float TargetX = 0.05f + 0.9f * Stream.GetFraction();
        const float Drift = 0.08f * Stream.GetFraction() - 0.04f;
        const float Size = (0.7f + 0.6f * Stream.GetFraction()) * H;
        const float Mix = Stream.GetFraction();
        const float Opacity = Amount * Assemble.VeilStrength * (0.6f + 0.4f * Stream.GetFraction());
        const FLinearColor& A = Assemble.VeilColorA;
        const FLinearColor& B = Assemble.VeilColorB;
        const FLinearColor Colour(A.R + (B.R - A.R) * Mix, A.G + (B.G - A.G) * Mix, A.B + (B.B - A.B) * Mix, Opacity);
        // Travel 0 leaves the sprite at its start near the top or bottom edge and 1 brings it to
        // its target: StartY 1.1 and TargetY 0.5 at Travel 0.5 give 0.8 of the height.
        const float X = (StartX + (TargetX - StartX) * Travel + Drift * T) * W;
        const float Y = (StartY + (TargetY - StartY) * Travel + 0.02f * std::sin(0.7f * T + float(I))) * H;
        FMorvekOverlayPaint::PaintSprite(Painter, SoftDot, FVector2f(X, Y), Size, Colour, true, 0.0f);
    }
}

void SMorvekAssembleOverlay::BuildShardSchedule(int32 InLastShards) const
{
    const int32 N = int32(Field.Shards.size());
    if (N == ScheduleCells && InLastShards == ScheduleLastShards)
        return;
    ScheduleCells = N;
    ScheduleLastShards = InLastShards;
    Landing.assign(size_t(N), 0.0f);
    // An empty field has to leave here, since the clamp below would get an upper bound of -1.
    if (N == 0)
        return;
    std::vector<int32> Order(Field.Shards.size());
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(), [this](int32 A, int32 B) { return Field.Shards[size_t(A)].R1 < Field.Shards[size_t(B)].R1; });
    // At least one cell stays in the early group, and with K at 0 no cell reaches the branch that
    // divides by it. Five cells with LastShards 2 land at 0.36, 0.51, 0.66, 0.835 and 0.97 in R1
    // order.
    const int32 K = std::clamp(InLastShards, 0, N - 1);
    const int32 E = N - K;
    for (int32 J = 0; J < N; ++J)
    {
        float L;
        if (J < E)
            L = E < 2 ? 0.36f : 0.36f + 0.3f * float(J) / float(E - 1);
        else
            L = 0.70f + 0.27f * float(J - E + 1) / float(K);
        Landing[size_t(Order[size_t(J)])] = L;
    }
}

FMorvekShardPose SMorvekAssembleOverlay::GetShardPose(int32 Cell, const FMorvekShard& Shard, float P, float FlightShare, float Aspect) const
{
    // The cap equals the earliest landing time, so no flight has to begin before P = 0. A cell
    // landing at 0.66 with a share of 0.3 is at F = 0.5 when P is 0.51.
    const float A = std::clamp(FlightShare, 0.05f, 0.36f);
    const float L = Cell >= 0 && Cell < int32(Landing.size()) ? Landing[size_t(Cell)] : 1.0f;
    const float F = FMath::Clamp((P - (L - A)) / std::max(A, 0.0001f), 0.0f, 1.0f);
    if (F >= 1.0f)
        return Identity();
    if (F <= 0.0f)
    {
        FMorvekShardPose Hidden = Identity();
        Hidden.Alpha = 0.0f;
        return Hidden;
    }
    struct FAmount
    {
        float Small, Extra;
    };
    // Small + Extra is the value at take-off and Small the value at F = 0.8: Spread starts at 0.5
    // and has come down to 0.015 by then.
    static constexpr FAmount Spread{0.015f, 0.485f}, Grow{0.042f, 1.358f}, Rise{1.2f, 38.8f}, Reach{0.0315f, 1.0185f},
        Sink{0.27f, 8.73f}, Twist{0.15f, 4.85f}, Bank{0.09f, 2.91f};
    float W = 0.0f, D = 0.0f;
    // Up to F = 0.8 the extra part dies away as a cube; after that W falls from 1 to 0 along a
    // parabola. Both halves give Small at 0.8, and W = 0 at F = 1 meets the rest pose without a
    // jump.
    const bool bSettling = F >= 0.8f;
    if (bSettling)
        W = 1.0f - 25.0f * (F - 0.8f) * (F - 0.8f);
    else
    {
        const float Left = 1.0f - std::min(1.25f * F, 1.0f);
        D = Left * Left * Left;
    }
    const auto Amount = [&](const FAmount& X) { return bSettling ? X.Small * W : X.Small + D * X.Extra; };

    const float Out = Shard.R3 * Amount(Spread) + Amount(Reach);
    const float Sink01 = std::min(Amount(Sink), 1.0f);
    const float Twist01 = Amount(Twist);
    FMorvekShardPose Pose;
    // Distances are in picture heights, so X is divided by the aspect to become a share of the
    // width.
    Pose.Offset = FVector2f(Out * Shard.Dir.X / Aspect, Out * Shard.Dir.Y);
    Pose.Angle = (Shard.R2 - 0.5f) * Twist01;
    Pose.Alpha = FMath::Clamp(F / 0.14f, 0.0f, 1.0f);
    // For R1 in 0..1, shards with R3 up to 0.5 come in small, at 0.25 to 0.55 of their size, with
    // negative lift; the others come in at 1.5 to 2.8 with positive lift.
    const bool bFar = Shard.R3 <= 0.5f;
    const float S = bFar ? 0.25f + 0.3f * Shard.R1 : 1.5f + 1.3f * Shard.R1;
    Pose.Scale = 1.0f + std::min(Amount(Grow), 1.0f) * (S - 1.0f);
    Pose.Lift = bFar ? -Sink01 : 0.25f * std::min(Amount(Rise), 1.0f) + Sink01;
    Pose.Tilt = (0.35f + 0.65f * Shard.R1) * std::min(Twist01, 1.0f);
    Pose.TiltAxis = TwoPi * Shard.R2 + Amount(Bank);
    Pose.Progress = 1.0f;
    return Pose;
}

float SMorvekAssembleOverlay::GetEdgeDepth(const FMorvekShardEdge& Edge, float P) const
{
    // A cell without a landing time counts as landed, so it cannot keep an edge raised.
    const auto Landed = [&](int32 Cell) {
        return !IsCell(Field, Cell) || Cell >= int32(Landing.size()) || P >= Landing[size_t(Cell)];
    };
    return Landed(Edge.ShardA) && (Edge.ShardB < 0 || Landed(Edge.ShardB)) ? 0.0f : 1.0f;
}

float SMorvekAssembleOverlay::GetCrackAlpha(const FMorvekShardEdge& Edge, float P, float ShardsSeconds) const
{
    if (Edge.ShardB < 0 || !IsCell(Field, Edge.ShardA) || !IsCell(Field, Edge.ShardB) || Landing.size() != Field.Shards.size())
        return 0.0f;
    const float Later = std::max(Landing[size_t(Edge.ShardA)], Landing[size_t(Edge.ShardB)]);
    // P is a share of the phase, so it is turned into seconds to make the flash decay at one rate
    // whatever the phase length. It is at 0.37 after 0.1 s and meets the 0.05 floor after about
    // 0.3 s.
    const float Tau = (P - Later) * std::max(ShardsSeconds, 0.1f);
    if (Tau < 0.0f)
        return 0.0f;
    return std::max(std::exp(-10.0f * Tau), 0.05f * (1.0f - FMath::Clamp((P - 0.97f) / 0.03f, 0.0f, 1.0f)));
}

int32 SMorvekAssembleOverlay::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&,
                                      FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle&, bool) const
{
    const UMorvekAssemble* A = Owner.Get();
    if (!A || A->Phase == EMorvekAssemblePhase::Idle)
        return LayerId;

    if (A->bHasPicture && A->PictureGeneration != PictureGeneration)
    {
        // The generation is stored before the picture is fetched, so a fetch that yields no
        // texture is not repeated at each paint; bPicture then stays false.
        PictureGeneration = A->PictureGeneration;
        if (A->Texture)
            Picture.SetTexture(A->Texture.Get());
        else if (A->PictureName.empty())
            Picture.SetPixels(A->PictureSize.X, A->PictureSize.Y, A->PicturePixels);
        else
            Picture.Load(A->PictureName);
        Picture.bOpaque = true;
    }
    const bool bPicture = A->bHasPicture && Picture.HasTexture();

    FMorvekOverlayPainter Painter(OutDrawElements, AllottedGeometry, LayerId);
    const float Aspect = Painter.Size.X / std::max(Painter.Size.Y, 1.0f);
    const FMorvekPicturePlacement Placement;
    const float P = A->GetPhaseProgress();
    // The eased S drives the fades. The shards take the plain P, because their landing times are
    // shares of the phase.
    const float S = P * P * (3.0f - 2.0f * P);
    const float T = A->ElapsedSeconds;

    switch (A->Phase)
    {
    case EMorvekAssemblePhase::FogIn:
        PaintFog(Painter, S, T);
        PaintVeil(Painter, *A, S, S, T);
        break;
    case EMorvekAssemblePhase::Closed:
        Painter.FillScreen(FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
        PaintVeil(Painter, *A, 1.0f, 1.0f, T);
        break;
    case EMorvekAssemblePhase::Shards:
        Painter.FillScreen(FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
        // The veil ends this phase at 0.3, the strength at which Release picks it up.
        PaintVeil(Painter, *A, 1.0f - 0.7f * S, 1.0f, T);
        if (!bPicture)
            break;
        if (A->bReducedEffects)
        {
            Painter.PaintPicture(Picture, Placement, FLinearColor(1.0f, 1.0f, 1.0f, S), false);
            break;
        }
        {
            BuildShardSchedule(A->LastShards);
            const float Flight = A->FlightShare;
            const float ShardsSeconds = A->ShardsSeconds;
            FMorvekOverlayPaint::PaintShards(
                Painter, &Picture, Field, Placement,
                [this, P, Flight, Aspect](int32 Cell, const FMorvekShard& Shard) { return GetShardPose(Cell, Shard, P, Flight, Aspect); },
                [this, P](const FMorvekShardEdge& Edge) { return GetEdgeDepth(Edge, P); },
                FMorvekGlassStyle::Thick(FMorvekOverlayPaint::Wobble(T)), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
            const FVector2f PictureSize = Picture.GetBrush() ? Picture.GetBrush()->GetImageSize() : FVector2f(16.0f, 9.0f);
            const auto AtRest = [](int32, const FMorvekShard&) { return Identity(); };
            const auto Crack = [this, P, ShardsSeconds](const FMorvekShardEdge& Edge) { return GetCrackAlpha(Edge, P, ShardsSeconds); };
            Painter.PaintShardEdges(Field, Placement, PictureSize, AtRest, Crack, FLinearColor(0.02f, 0.02f, 0.06f, 0.8f), 2.4f, false);
            Painter.PaintShardEdges(Field, Placement, PictureSize, AtRest, Crack, FLinearColor(0.62f, 0.68f, 0.84f, 0.92f), 1.1f, true);
            // The lock flash starts at 0.97, the landing time of the last single shard. With a
            // phase of 2 s its alpha goes from 0.3 to about 0.13 at P = 1.
            const float F = (P - 0.97f) * std::max(ShardsSeconds, 0.1f);
            if (F >= 0.0f)
                Painter.FillScreen(FLinearColor(0.95f, 0.9f, 1.0f, 0.3f * std::exp(-F / 0.07f)));
        }
        break;
    case EMorvekAssemblePhase::Release:
        // Release fades out whatever Shards ended on: the finished picture, or the black screen,
        // which opens again as fog of falling coverage.
        if (bPicture)
            Painter.PaintPicture(Picture, Placement, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f - S), false);
        else
            PaintFog(Painter, 1.0f - S, T);
        PaintVeil(Painter, *A, 0.3f * (1.0f - S), 1.0f, T);
        break;
    default:
        break;
    }
    return Painter.Layer;
}
