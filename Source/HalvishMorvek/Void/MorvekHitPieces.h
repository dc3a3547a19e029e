#pragma once
// AMorvekHitPieces: a struck thing flying apart without cutting any geometry. Each piece is a
// scaled-down copy of a source mesh centred on one cell of its bounding box; the pieces burst out
// (BurstSeconds, easing out), hover and turn (HoverSeconds), then glide back (ReformSeconds), after
// which the actor is done and hidden and the reaction that made it shows the thing again.
// The arrangement depends on the seed alone.

#include "Void/MorvekHitTypes.h"

#include "Framework/Actor.h"

#include <vector>

class UStaticMeshComponent;

struct FMorvekHitPiece
{
    TWeakObjectPtr<UStaticMeshComponent> Source;
    TObjectPtr<USceneComponent> Pivot;
    FVector LocalCentre = FVector::ZeroVector;      // the cell's centre in the source's local space
    FVector Offset = FVector::ZeroVector;           // world displacement at full spread, cm
    FQuat TargetRotation = FQuat::Identity;         // extra turn at full spread
    FVector SpinAxis = FVector(0.0, 0.0, 1.0);      // unit
    float SpinRate = 0.0f;                          // degrees a second
    float WobblePhase = 0.0f;                       // s
};

// The component's static mesh box in its local space; +-50 cm without a mesh.
[[nodiscard]] FBox GetMeshLocalBounds(const UStaticMeshComponent* Mesh);

class AMorvekHitPieces : public AActor
{
    MORVEK_CLASS(AMorvekHitPieces, AActor)
public:
    AMorvekHitPieces();

    TObjectPtr<USceneComponent> Root;
    float BurstSeconds = 0.3f;
    float HoverSeconds = 2.4f;
    float ReformSeconds = 1.1f;
    std::vector<FMorvekHitPiece> Pieces;
    float Clock = 0.0f;
    float MaxSpread = 0.0f;                         // cm, the farthest piece this frame
    bool bDone = false;
    bool bReformCuePlayed = false;

    // Slice: 4 slabs a source across its up axis; Shatter: 16 shards; Break: 12 chunks. Nothing
    // without a first source.
    void Cut(const std::vector<UStaticMeshComponent*>& Sources, EMorvekHitReact React, const FVector& Facing, uint32 Seed);
    // Places one piece at Spread (0 home .. 1 full) with the turn blended by Blend, at Time s.
    void PlacePiece(FMorvekHitPiece& Piece, float Spread, float Blend, float Time);
    void Tick(float DeltaSeconds) override;
};
