#pragma once
// AMorvekDreamJungle: the 3D side of the dream level. Around the flat side-view picture, over a
// stretch of columns and on both sides of the play plane, it stands bushes, mushrooms, trunks,
// vines and tall trees, and the path: two trees whose stems carry a row of vine platforms out of
// reach in the side view, a walkway from the second tree to the exit door at the level's right
// end, and the way round by the film camera (stepping tangles over water, a long platform, a
// ladder tree and a row of receding platforms that, seen from the side camera's distance, lines up
// with the row at the top level and leads onto the first tree's top).
//
// The mirror spawns one at the world origin. It dresses itself on its first tick after the dream
// scene's level is loaded. The dressing hides in the side view and grows in as the view turns 3D;
// the path stays hidden and without collision until the mirror opens it at the camera moment.
//
// Grid: a tile is TileCm = 4 x the level's TilePx cm; column c's centre lies at X = TileCm (c + 1/2),
// the top of row r at Z = Z0 - TileCm r with Z0 = TileCm x LevelHeightTiles; Y is the depth, the
// play plane is Y = 0 and the side camera looks at it from positive Y. The only view of the cells
// is AMorvekDreamScene::IsSolid (solid outside the grid). Implementation by concern:
// MorvekDreamJungle.cpp (dressing, reveal), MorvekDreamJunglePath.cpp (the path and its rules).

#include "CoreMinimal.h"
#include "Framework/Actor.h"

#include <vector>

class AMorvekDreamScene;
class AMorvekPlayerCharacter;
class AMorvekPropActor;
class AMorvekPropDoor;
class AMorvekPropLadder;
class AMorvekPropWater;
class UDirectionalLightComponent;
class USceneComponent;

struct FMorvekJungleGrower
{
    TWeakObjectPtr<AActor> Actor;
    FVector BaseScale = FVector(1.0, 1.0, 1.0);
};

class AMorvekDreamJungle : public AActor
{
    MORVEK_CLASS(AMorvekDreamJungle, AActor)
public:
    AMorvekDreamJungle();

    void Tick(float DeltaSeconds) override;

    // ---- Reflected ----------------------------------------------------------------------------
    int32 FirstColumn = 146;
    int32 LastColumn = 260;
    float KeyLux = 4.5f;
    float BackLux = 2.2f;
    int32 TrickFirstColumn = 247;
    int32 TrickLastColumn = 256;
    int32 TrickRiseTiles = 6;
    int32 TrickPadCount = 2;       // at least 2, else no trick
    bool bPathLadders = false;
    float SideFillLux = 4.2f;
    TObjectPtr<USceneComponent> Root;
    TObjectPtr<UDirectionalLightComponent> Key;
    TObjectPtr<UDirectionalLightComponent> Back;
    TObjectPtr<UDirectionalLightComponent> SideFill;

    // ---- Dressing and reveal --------------------------------------------------------------------
    std::vector<FMorvekJungleGrower> Growers;
    std::vector<TWeakObjectPtr<AActor>> ShadedTrunks;
    std::vector<TWeakObjectPtr<AActor>> GlowLadders;
    float FlattenFrom = 0.0f;      // open X interval where growers at Y > 300 flatten
    float FlattenTo = 0.0f;
    float FlattenTarget = 0.0f;
    float FlattenValue = 0.0f;
    bool bDressed = false;
    float RevealValue = -1.0f;
    int32 DressedPieces = 0;

    // Builds the dressing and the path from the scene's cells, once.
    void DressJungle(AMorvekDreamScene* Scene);
    // Stores the actor's current scale as the one it grows to; nothing for null.
    void AddGrower(AActor* Actor);
    // Lights, trunk shade and ladder glow for RevealValue.
    void ApplyReveal();
    // The floor row of Column with the most free rows above it (at most 24; the topmost wins ties),
    // or -1; OutFree gets that count.
    [[nodiscard]] int32 FindFloorRow(int32 Column, int32* OutFree = nullptr) const;
    // Free rows straight above (Up) or below a row, counted from the next one, at most 24. OutRoof
    // tells whether the count stopped at a solid cell rather than the cap or the grid's edge.
    [[nodiscard]] int32 CountFree(int32 Column, int32 Row, bool bUp, bool* OutRoof = nullptr) const;

    // ---- The path (MorvekDreamJunglePath.cpp) -------------------------------------------------
    std::vector<TWeakObjectPtr<AActor>> PathActors;
    std::vector<TWeakObjectPtr<AActor>> HiddenActors;
    TWeakObjectPtr<AMorvekPropDoor> ExitDoor;
    TWeakObjectPtr<AMorvekPropWater> WaterStrip;
    TWeakObjectPtr<AMorvekPropActor> BackingWall;
    FVector WalkwayCentre = FVector::ZeroVector;
    float WalkwayHalfLength = 0.0f;
    float RightEnd = 0.0f;
    bool bOpened = false;
    TWeakObjectPtr<AMorvekPropActor> Blocker;
    std::vector<FVector> Pads;
    std::vector<FVector> StemTops;
    float PadHalfWidth = 0.0f;
    float StemClearance = 55.0f;
    float BaseZ = 0.0f;
    float TopZ = 0.0f;
    bool bPathCollision = true;
    bool bUpThereInSideView = false;
    bool bHintSpoken = false;
    std::vector<TWeakObjectPtr<AMorvekPropActor>> FarPads;
    std::vector<FVector> FarPadPositions;
    std::vector<FVector> Stones;
    TWeakObjectPtr<AMorvekPropLadder> FarLadder;
    FVector FarStemTop = FVector::ZeroVector;
    FVector StoneEnd = FVector::ZeroVector;
    TWeakObjectPtr<AMorvekPropWater> WaterFloor;
    TWeakObjectPtr<AMorvekPropActor> Pen;
    float AreaLeft = 0.0f;
    float AreaRight = 0.0f;
    float AreaFar = 0.0f;
    bool bTrickBuilt = false;
    bool bWayRound = false;

    void BuildTrick();
    void BuildWayRound();
    // Shows the path, lays the water and builds the pen; the second call does nothing.
    void OpenThreeD();
    void BuildPen();
    // The path's collision and the hero's depth follow the view; only once opened and with pads.
    void UpdatePath();
    // True when every live actor of HiddenActors is hidden (also for none).
    [[nodiscard]] bool IsHidden3D() const;
    [[nodiscard]] bool IsExitDoorOpened() const;

    // Grid helpers, valid once dressed.
    [[nodiscard]] double TileCm() const { return GridTileCm; }
    [[nodiscard]] double ColumnCentreX(int32 Column) const { return GridTileCm * (double(Column) + 0.5); }
    [[nodiscard]] double RowTopZ(int32 Row) const { return GridZ0 - GridTileCm * double(Row); }

private:
    void DressColumn(int32 Column);
    void DressBigTree(int32 Column);
    void ApplyGrowth(float Reveal);
    void SetPathCollision(bool bCollide);
    void TeleportDepth(AMorvekPlayerCharacter* Player, double Y);
    [[nodiscard]] double NearestPlatformY(double X) const;
    [[nodiscard]] bool IsSolidCell(int32 Column, int32 Row) const;
    void Track(AActor* Actor, bool bPath, bool bHidden);

    TWeakObjectPtr<AMorvekDreamScene> Scene;
    double GridTileCm = 64.0;
    double GridZ0 = 0.0;
    int32 GridWidth = 0;
    int32 GridHeight = 0;
};

// The water props under the path: a pool flowing along +X with HalfExtent, and a strip flowing
// along +Y, HalfLength along X. Null without a world or when the spawn fails.
AMorvekPropWater* SpawnDreamWaterPool(UWorld* World, const FVector& Centre, const FRotator& Rotation, const FVector& HalfExtent);
AMorvekPropWater* SpawnDreamWaterStrip(UWorld* World, const FVector& Centre, const FRotator& Rotation, float HalfLength);
