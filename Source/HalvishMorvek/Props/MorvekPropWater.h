#pragma once
// AMorvekPropWater: a box of water the player must not fall into. Whoever enters it is held out
// of play for ReturnDelaySeconds behind a fade to black (or a screen crack) and put back on the
// last safe ground it stood on. The same actor draws the surface: a flat slab with foam streaks
// drifting along the flow, or the arena's sea grid. The box is centred on the actor; extents are
// half sizes in the actor's frame, in cm; its top is at local Z = HazardExtent.Z.
//
// Safe points: a safe point is only ever taken from ground outside the hazard (on the ground for
// SafeGroundedSeconds), and it trails the player by one candidate at least SafeLagSeconds old, so
// a stumble at the edge returns the player to ground it stood on before. A player first seen in
// mid-air is not given a safe point there; a fall before any safe point is known returns the
// player to its spawn location.
//
// Game thread only.

#include "CoreMinimal.h"
#include "Props/MorvekPropActor.h"
#include "Props/MorvekWaterStreak.h"

#include <vector>

class AMorvekPlayerCharacter;
class UMaterialInstanceDynamic;
class UStaticMeshComponent;

class AMorvekPropWater : public AMorvekPropActor
{
    MORVEK_CLASS(AMorvekPropWater, AMorvekPropActor)
public:
    AMorvekPropWater();

    // ---- Reflected: set before the spawn is finished ----
    FVector HazardExtent = FVector(1000.0, 1000.0, 200.0);
    float SurfaceMargin = 45.0f;          // cm the hazard reaches above the top
    float SafeGroundedSeconds = 0.25f;
    float SafeLagSeconds = 0.3f;
    float ReturnDelaySeconds = 0.45f;
    float FadeInSeconds = 0.35f;
    bool bCrackOnFall = false;            // crack the screen instead of fading
    float CrackGrowSeconds = 0.3f;
    float CrackHoldSeconds = 0.9f;
    bool bShowSurface = true;
    bool bArenaSea = false;               // the sea grid instead of the flat slab
    float SeaAmplitude = 0.4f;
    float SeaChop = 0.5f;
    float SeaSpeed = 0.8f;
    float SeaSlosh = 25.0f;
    FLinearColor SeaDeepColor = FLinearColor(0.006f, 0.008f, 0.035f, 1.0f);
    FLinearColor SeaScatterColor = FLinearColor(0.04f, 0.1f, 0.32f, 1.0f);
    float SeaGlow = 1.2f;
    float SeaGlitter = 1.4f;
    FVector SeaMoonDirection = FVector(-0.35, 0.55, 0.75);
    FLinearColor SeaMoonColor = FLinearColor(0.8f, 0.86f, 1.0f, 1.0f);
    FLinearColor WaterColor = FLinearColor(0.03f, 0.2f, 0.42f, 1.0f);
    FLinearColor FoamColor = FLinearColor(0.75f, 0.9f, 1.0f, 1.0f);
    FVector FlowDirection = FVector(0.0, 1.0, 0.0);   // actor frame; X and Y only, unit after begin-play
    float FlowSpeed = 900.0f;             // cm/s
    int32 StreakCount = 48;
    std::vector<FMorvekWaterStreak> Streaks;

    // ---- Run-time state ----
    bool bSafeKnown = false;
    FVector SafeLocation = FVector::ZeroVector;
    FVector CandidateLocation = FVector::ZeroVector;
    float CandidateTime = 0.0f;           // world seconds
    float GroundedSeconds = 0.0f;
    bool bReturning = false;
    float ReturnTimer = 0.0f;
    int32 ReturnCount = 0;
    TObjectPtr<UStaticMeshComponent> Slab;   // the flat slab, when built
    TObjectPtr<UStaticMeshComponent> Sea;    // the sea grid, when built

    // Builds the surface once; nothing without bShowSurface. Called by BeginPlay.
    void BuildSurface();
    // Puts a streak's mesh at its place on the surface, 1 cm above the top.
    void PlaceStreak(const FMorvekWaterStreak& Streak) const;
    // One frame of the hazard for the player.
    void UpdateHazard(AMorvekPlayerCharacter* Player, float DeltaSeconds);
    // Whether a world location lies in the hazard (no lower bound).
    [[nodiscard]] bool IsInHazard(const FVector& WorldLocation) const;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

private:
    // True when the sea grid and its material were found and the grid is built.
    bool BuildSea();
    void BuildSlab();
    void DriftStreaks(float DeltaSeconds);
    void Return(AMorvekPlayerCharacter* Player);
    void TakeOutOfPlay(AMorvekPlayerCharacter* Player);

    float HalfLength = 0.0f;   // L: the streaks' half run along the flow
};
