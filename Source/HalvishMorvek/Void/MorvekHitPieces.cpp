/*
 * Splits the bounding box of each source mesh into cells and gives every cell a pivot carrying a
 * shrunken copy of the whole mesh. Cut builds the pieces and sets them at home; Tick then turns
 * the clock into one spread value and hands it to PlacePiece for each piece. A pose is computed
 * afresh from the clock and the source's current transform, not accumulated, so pieces follow a
 * source that moves. The spawner sets the durations, hides the sources, and watches bDone to show
 * them again and remove the actor.
 */
#include "Void/MorvekHitPieces.h"

#include "Audio/MorvekAudio.h"

#include "Assets/StaticMesh.h"
#include "Core/Math/RandomStream.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
const FVector Up(0.0, 0.0, 1.0);

// The stream's fraction of a seed taken as it is (no step first).
float FractionOf(uint32 Seed)
{
    // The top 23 bits of the seed become the mantissa of a float between 1 and 2, and subtracting
    // 1 leaves 0 up to but not including 1. Seed 0x80000000 gives 1.5, so 0.5.
    return std::bit_cast<float>(0x3F800000u | (Seed >> 9)) - 1.0f;
}

double Axis(const FVector& V, int32 I)
{
    return I == 0 ? V.X : (I == 1 ? V.Y : V.Z);
}

void SetAxis(FVector& V, int32 I, double Value)
{
    (I == 0 ? V.X : (I == 1 ? V.Y : V.Z)) = Value;
}

// Gives zero for vectors no longer than 1e-4, so a missing direction simply drops out of the sums
// it is used in.
FVector SafeUnit(const FVector& V)
{
    return V.SizeSquared() > 1e-8 ? V.GetSafeNormal() : FVector::ZeroVector;
}

struct FCell
{
    FVector Centre;
    FVector Scale;
    int32 N;
};

// Slice takes nothing from the stream, so its slabs match across sources. The other layouts draw
// from the stream that Cut shares between sources, so each source gets its own. Only Slice uses
// UpAxis.
std::vector<FCell> MakeCells(EMorvekHitReact React, const FBox& Box, int32 UpAxis, FRandomStream& Stream)
{
    const FVector Min = Box.Min, C = Box.GetCenter(), H = Box.GetExtent();
    std::vector<FCell> Cells;
    if (React == EMorvekHitReact::Slice)
        for (int32 N = 0; N < 4; ++N)
        {
            FVector Centre = C, Scale(1.0);
            // H is a half extent, so H / 2 is a quarter of the box. For a box from 0 to 100 the
            // centres lie at 12.5, 37.5, 62.5 and 87.5, and slabs at a quarter scale stack to the
            // full height.
            SetAxis(Centre, UpAxis, Axis(Min, UpAxis) + (N + 0.5) * Axis(H, UpAxis) / 2.0);
            SetAxis(Scale, UpAxis, 0.25);
            Cells.push_back({Centre, Scale, N});
        }
    else if (React == EMorvekHitReact::Shatter)
        for (int32 N = 0; N < 16; ++N)
        {
            // The fractions go into an array first because C++ leaves the evaluation order of
            // constructor arguments open; this fixes which draw feeds which value.
            float F[7];
            for (float& Value : F)
                Value = Stream.GetFraction();
            // Sixteen steps of PI / 8 close a ring around the centre, each shifted by up to 0.2
            // rad either way.
            const double Theta = 0.4 * F[0] - 0.2 + N * PI / 8.0;
            const FVector Centre(C.X + 0.7 * H.X * std::cos(Theta), C.Y + 0.7 * H.Y * std::sin(Theta), C.Z + (1.6 * F[1] - 0.8) * H.Z);
            FVector Scale(0.22 + 0.12 * F[4], 0.22 + 0.12 * F[3], 0.18 + 0.12 * F[2]);
            // One random axis is squashed to 5 to 9% to make a flat shard. A fraction of 0.5 picks
            // axis 1; the min keeps the index at 2 or below.
            SetAxis(Scale, std::min(2, int32(3.0f * F[6])), 0.05 + 0.04 * F[5]);
            Cells.push_back({Centre, Scale, N});
        }
    else
        for (int32 J = 0, N = 0; J < 3; ++J)
            for (int32 K = 0; K < 2; ++K)
                for (int32 L = 0; L < 2; ++L, ++N)
                {
                    float F[5];
                    for (float& Value : F)
                        Value = Stream.GetFraction();
                    // Two by two cells in X and Y, three layers in Z. For a box 90 high, H.Z is 45
                    // and the layer centres lie 15, 45 and 75 above the bottom.
                    const FVector Centre(Min.X + (L + 0.5) * H.X, Min.Y + (K + 0.5) * H.Y, Min.Z + (J + 0.5) * (2.0 / 3.0) * H.Z);
                    FVector Scale(0.42 + 0.13 * F[2], 0.42 + 0.13 * F[1], 0.30 + 0.08 * F[0]);
                    SetAxis(Scale, std::min(2, int32(3.0f * F[4])), 0.10 + 0.06 * F[3]);
                    Cells.push_back({Centre, Scale, N});
                }
    return Cells;
}
}

FBox GetMeshLocalBounds(const UStaticMeshComponent* Mesh)
{
    const UStaticMesh* Asset = Mesh ? Mesh->GetStaticMesh() : nullptr;
    return Asset ? Asset->GetBoundingBox() : FBox(FVector(-50.0), FVector(50.0));
}

MORVEK_IMPLEMENT_CLASS(AMorvekHitPieces, CLASS_None)
{
    MORVEK_PROPERTY(Root);
}

AMorvekHitPieces::AMorvekHitPieces()
{
    PrimaryActorTick.bCanEverTick = true;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    Root->SetMobility(EComponentMobility::Movable);
    SetRootComponent(Root);
}

// The first source alone supplies the centre, radius and axes for all sources, so stacked meshes
// come apart together. Pieces are appended, so call this once per actor.
void AMorvekHitPieces::Cut(const std::vector<UStaticMeshComponent*>& Sources, EMorvekHitReact React, const FVector& Facing, uint32 Seed)
{
    UStaticMeshComponent* First = Sources.empty() ? nullptr : Sources[0];
    if (!First)
        return;
    const FVector N = SafeUnit(Facing);
    First->UpdateBounds();
    const FVector Cw = First->GetBounds().Origin;
    // The floor of 10 cm keeps the pieces of a tiny mesh moving a visible distance.
    const double R = std::max(10.0, First->GetBounds().BoxExtent.Size());
    const FTransform& FirstWorld = First->GetComponentTransform();
    const FVector X0 = FirstWorld.GetUnitAxis(EAxis::X), Y0 = FirstWorld.GetUnitAxis(EAxis::Y), Z0 = FirstWorld.GetUnitAxis(EAxis::Z);
    const double AX = std::fabs(X0 | Up), AY = std::fabs(Y0 | Up), AZ = std::fabs(Z0 | Up);
    // Picks the local axis closest to vertical, whichever way it points. A mesh rolled by 90
    // degrees about X has AY near 1 and is sliced along Y.
    const int32 UpAxis = (AZ > AX && AZ > AY) ? 2 : (AY > AX ? 1 : 0);
    // A horizontal direction across the mesh's X axis. If that axis is vertical the cross product
    // vanishes, and world Y stands in.
    FVector Side = SafeUnit(FVector::CrossProduct(Up, X0));
    if (Side.IsNearlyZero(1e-4))
        Side = FVector(0.0, 1.0, 0.0);

    FRandomStream Stream{int32(Seed)};
    for (UStaticMeshComponent* Source : Sources)
    {
        if (!Source || !Source->GetStaticMesh())
            continue;
        const FBox Box = GetMeshLocalBounds(Source);
        const FVector C = Box.GetCenter();
        for (const FCell& Cell : MakeCells(React, Box, UpAxis, Stream))
        {
            USceneComponent* Pivot = NewObject<USceneComponent>(this);
            Pivot->SetMobility(EComponentMobility::Movable);
            Pivot->SetupAttachment(Root);
            Pivot->RegisterComponent();
            UStaticMeshComponent* Copy = NewObject<UStaticMeshComponent>(this);
            Copy->SetMobility(EComponentMobility::Movable);
            Copy->SetupAttachment(Pivot);
            Copy->SetStaticMesh(Source->GetStaticMesh());
            for (int32 M = 0; M < Source->GetNumMaterials(); ++M)
                Copy->SetMaterial(M, Source->GetMaterial(M));
            Copy->SetCollisionEnabled(ECollisionEnabled::NoCollision);
            Copy->SetGenerateOverlapEvents(false);
            Copy->SetCastShadow(Source->CastShadow);
            Copy->SetRelativeScale3D(Cell.Scale);
            // Scaling moves the box centre to C * Scale, so this shift puts it on the pivot and
            // the piece turns about its own middle. With C.Z = 50 and a scale of 0.25 the copy
            // moves down by 12.5.
            Copy->SetRelativeLocation(-(C * Cell.Scale));
            Copy->RegisterComponent();

            FMorvekHitPiece Piece;
            Piece.Source = Source;
            Piece.Pivot = Pivot;
            Piece.LocalCentre = Cell.Centre;
            const FVector P0 = Source->GetComponentTransform().TransformPosition(Cell.Centre);

            // The piece's own numbers depend on the seed and its index only, so slab n of a
            // picture and slab n of its frame board move as one.
            const uint32 A = Seed * 1790771819u + uint32(Cell.N) * 1374199155u + 1103947680u;
            FRandomStream Own{int32(A)};
            const float G0 = FractionOf(A), G1 = Own.GetFraction(), G2 = Own.GetFraction(), G3 = Own.GetFraction();
            if (React == EMorvekHitReact::Slice)
            {
                const double Sigma = Cell.N % 2 == 0 ? 1.0 : -1.0;
                // The slabs part vertically by -0.27, -0.09, 0.09 and 0.27 R, slide to alternating
                // sides by 0.25 to 0.45 R, and move 10 to 25 cm along Facing.
                Piece.Offset = Up * ((Cell.N - 1.5) * 0.18 * R) + Side * (Sigma * (0.25 + 0.2 * G0) * R) + N * (10.0 + 15.0 * G1);
                Piece.TargetRotation = FQuat(X0, (24.0 * G2 - 12.0) * PI / 180.0);
                Piece.SpinAxis = X0;
                Piece.SpinRate = 12.0f * G3 - 6.0f;
                Piece.WobblePhase = 6.0f * Own.GetFraction();
            }
            else
            {
                const FVector D = SafeUnit(P0 - Cw);
                // Outwards from the first source's centre, pushed along Facing and slightly up.
                // With R = 60 the piece then travels 55 to 85 cm.
                const FVector V = SafeUnit(N * 0.6 + D + FVector(0.0, 0.0, 0.35));
                Piece.Offset = V * (25.0 + 0.5 * (1.0 + G0) * R);
                Piece.TargetRotation = FRotator(320.0 * G3 - 160.0, 320.0 * G2 - 160.0, 320.0 * G1 - 160.0).Quaternion();
                FVector Spin;
                // Redraws until the point lies inside the unit ball, which favours no direction,
                // and far enough from zero to normalise. The number of draws varies, but Own
                // serves this piece alone, so others are not disturbed.
                do
                    Spin = FVector(2.0 * Own.GetFraction() - 1.0, 2.0 * Own.GetFraction() - 1.0, 2.0 * Own.GetFraction() - 1.0);
                while (Spin.SizeSquared() < 1e-4 || Spin.SizeSquared() > 1.0);
                Piece.SpinAxis = Spin.GetSafeNormal();
                const bool bForward = Own.GetFraction() >= 0.5f;
                const float Rate = 18.0f + 9.0f * Own.GetFraction();
                Piece.SpinRate = bForward ? Rate : -Rate;
                Piece.WobblePhase = 6.0f * Own.GetFraction();
            }
            Pieces.push_back(Piece);
        }
    }
    for (FMorvekHitPiece& Piece : Pieces)
        PlacePiece(Piece, 0.0f, 0.0f, 0.0f);
}

// At Spread and Blend 0 the offset, bob, turn and spin all vanish, so the piece sits exactly at
// its cell with the source's rotation. If the source is gone the piece stays where it was.
void AMorvekHitPieces::PlacePiece(FMorvekHitPiece& Piece, float Spread, float Blend, float Time)
{
    UStaticMeshComponent* Source = Piece.Source.Get();
    USceneComponent* Pivot = Piece.Pivot;
    if (!Source || !Pivot)
        return;
    const FTransform& SourceWorld = Source->GetComponentTransform();
    const FVector P0 = SourceWorld.TransformPosition(Piece.LocalCentre);
    const FVector At = P0 + (Piece.Offset + FVector(0.0, 0.0, 4.0 * std::sin(1.7 * Time + Piece.WobblePhase))) * double(Spread);
    const FQuat Turn = FQuat::Slerp(FQuat::Identity, Piece.TargetRotation, Blend);
    const FQuat Spin(Piece.SpinAxis, double(Time) * Piece.SpinRate * Blend * PI / 180.0);
    // The source's rotation applies first, then the turn, then the spin, so SpinAxis is a world
    // axis. The pivot takes the source's world scale; the cell's scale sits on the copy.
    Pivot->SetWorldTransform(FTransform(Spin * Turn * SourceWorld.GetRotation(), At, SourceWorld.GetScale3D()));
    MaxSpread = std::max(MaxSpread, float(FVector::Dist(At, P0)));
}

void AMorvekHitPieces::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (bDone)
        return;
    Clock += DeltaSeconds;
    const float B = BurstSeconds, H = HoverSeconds, F = ReformSeconds;
    float S = 1.0f;
    if (Clock < B)
    {
        const float K = 1.0f - Clock / B;
        // Cubic ease-out: halfway through the burst K is 0.5 and the pieces are already at 0.875
        // of their spread.
        S = 1.0f - K * K * K;
    }
    else if (Clock >= B + H)
    {
        if (!bReformCuePlayed)
        {
            bReformCuePlayed = true;
            if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
                Audio->PlayCueAtLocation(this, FName("void_hit_reform"), GetActorLocation());
        }
        // The lower bound of 0.05 s avoids dividing by zero when ReformSeconds is 0. The
        // smoothstep below starts and ends the glide at rest, with S = 0.5 at its midpoint.
        const float E = std::clamp((Clock - B - H) / std::max(F, 0.05f), 0.0f, 1.0f);
        S = 1.0f - E * E * (3.0f - 2.0f * E);
    }
    // PlacePiece only ever raises this, so it must be cleared before the pieces are placed.
    MaxSpread = 0.0f;
    for (FMorvekHitPiece& Piece : Pieces)
        PlacePiece(Piece, S, S, Clock);
    if (Clock >= B + H + F)
    {
        bDone = true;
        SetActorHiddenInGame(true);
    }
}
