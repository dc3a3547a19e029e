/*
 * Fills the space around the flat level with plants and makes them grow as the view turns from
 * side to 3D. Tick waits for the scene's level, dresses once from its solid cells, then turns the
 * side-view weight into a reveal value that drives plant scale, lights, trunk shade and ladder
 * glow. The grid size and origin are copied from the level first, because the scans and position
 * helpers depend on them. The path is built last in the dressing and its rules run from the same
 * Tick.
 */
#include "Dream/MorvekDreamJungle.h"

#include "Dream/MorvekDreamLevel.h"
#include "Dream/MorvekDreamScene.h"
#include "Dream/MorvekForestKit.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekPropActor.h"
#include "Props/MorvekPropLadder.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/DirectionalLightComponent.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekDreamJungle, CLASS_None)
{
    MORVEK_PROPERTY(FirstColumn);
    MORVEK_PROPERTY(LastColumn);
    MORVEK_PROPERTY(KeyLux);
    MORVEK_PROPERTY(BackLux);
    MORVEK_PROPERTY(TrickFirstColumn);
    MORVEK_PROPERTY(TrickLastColumn);
    MORVEK_PROPERTY(TrickRiseTiles);
    MORVEK_PROPERTY(TrickPadCount);
    MORVEK_PROPERTY(bPathLadders);
    MORVEK_PROPERTY(SideFillLux);
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(Key);
    MORVEK_PROPERTY(Back);
    MORVEK_PROPERTY(SideFill);
}

namespace
{
// Bounds each scan. A shaft of 30 free rows counts as 24, so very tall spaces tie.
constexpr int32 FreeRowCap = 24;

float Frac(float V)
{
    return V - std::floor(V);
}

// frac(|sin(E) x 43758.547|) in single precision, the jungle's cell noise.
float CellNoise(float E)
{
    return Frac(std::fabs(std::sin(E) * 43758.547f));
}

// Clamped at both ends, so the result stays in 0..1; 0.25 gives 0.0625 x 2.5 = 0.156.
float SmoothStep01(float A)
{
    if (A < 0.0f)
        return 0.0f;
    if (A >= 1.0f)
        return 1.0f;
    return A * A * (3.0f - 2.0f * A);
}

// Call it from the constructor, after Root exists. The light starts at zero and uses only the
// second lighting channel, so it reaches just the meshes that have that channel on.
UDirectionalLightComponent* MakeJungleLight(AMorvekDreamJungle* Jungle, const char* Name, const FRotator& Rotation)
{
    UDirectionalLightComponent* Light = Jungle->CreateDefaultSubobject<UDirectionalLightComponent>(Name);
    Light->SetupAttachment(Jungle->Root.Get());
    Light->SetMobility(EComponentMobility::Movable);
    Light->SetIntensity(0.0f);
    Light->SetLightColor(FLinearColor(0.86f, 1.0f, 0.78f, 1.0f));
    Light->SetCastShadows(false);
    Light->SetAtmosphereSunLight(false);
    Light->SetLightingChannels(false, true, false);
    Light->SetRelativeRotation(Rotation);
    return Light;
}
}

AMorvekDreamJungle::AMorvekDreamJungle()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.TickGroup = TG_PostPhysics;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    Key = MakeJungleLight(this, "Key", FRotator(-42.0, -22.0, 0.0));
    Back = MakeJungleLight(this, "Back", FRotator(-36.0, 158.0, 0.0));
    SideFill = MakeJungleLight(this, "SideFill", FRotator(-24.0, -90.0, 0.0));
    SideFill->SetLightColor(FLinearColor(1.0f, 0.97f, 0.86f, 1.0f));
}

bool AMorvekDreamJungle::IsSolidCell(int32 Column, int32 Row) const
{
    const AMorvekDreamScene* S = Scene.Get();
    // Without a scene each cell is solid, so the scans find no free space and nothing is placed.
    return !S || S->IsSolid(Column, Row);
}

int32 AMorvekDreamJungle::CountFree(int32 Column, int32 Row, bool bUp, bool* OutRoof) const
{
    int32 K = 0;
    int32 R = bUp ? Row - 1 : Row + 1;
    // Walks from the neighbouring row until a solid cell, the cap or the grid's edge. From row 10
    // upwards with rows 9 to 5 free and row 4 solid, K ends at 5 and R at 4, which is a roof.
    while (K < FreeRowCap && R >= 0 && R < GridHeight && !IsSolidCell(Column, R))
    {
        ++K;
        R += bUp ? -1 : 1;
    }
    if (OutRoof)
        *OutRoof = K < FreeRowCap && R >= 0 && R < GridHeight;
    return K;
}

int32 AMorvekDreamJungle::FindFloorRow(int32 Column, int32* OutFree) const
{
    int32 Best = -1, BestFree = 0;
    for (int32 Row = 0; Row < GridHeight; ++Row)
    {
        // A floor is a solid cell with a free one above. Row 0 can't qualify, since row -1 lies
        // outside the grid and counts as solid.
        if (!IsSolidCell(Column, Row) || IsSolidCell(Column, Row - 1))
            continue;
        const int32 Free = CountFree(Column, Row, true);
        if (Free > BestFree)
        {
            Best = Row;
            BestFree = Free;
        }
    }
    if (OutFree)
        *OutFree = BestFree;
    return Best;
}

// Add an actor at its full size: ApplyGrowth computes each later scale from the one stored here,
// so shrinking doesn't accumulate.
void AMorvekDreamJungle::AddGrower(AActor* Actor)
{
    if (!Actor)
        return;
    Growers.push_back({Actor, Actor->GetActorScale3D()});
}

void AMorvekDreamJungle::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!bDressed)
    {
        for (AMorvekDreamScene* Found : TActorRange<AMorvekDreamScene>(GetWorld()))
        {
            if (Found && Found->bLevelLoaded)
                DressJungle(Found);
            // Only the first scene found is looked at; if its level isn't loaded yet, the next
            // tick tries again.
            break;
        }
        if (!bDressed)
            return;
    }
    const float R = SmoothStep01(1.0f - AMorvekPlayerCharacter::GetSideViewWeight(this));
    // Runs before the early return below, because the path must follow the player even when the
    // reveal is at rest.
    UpdatePath();
    // The gap is taken before the step, so the frame that reaches the target still gets past the
    // check below and is applied. A full 0 to 1 change takes 0.7 s.
    const float FlattenGap = FlattenValue - FlattenTarget;
    const float Step = DeltaSeconds / 0.7f;
    FlattenValue = FlattenGap * FlattenGap < 1e-8f ? FlattenTarget
                                                   : FlattenValue + std::clamp(FlattenTarget - FlattenValue, -Step, Step);
    // RevealValue starts at -1, so the first pass after dressing always applies.
    if (std::fabs(R - RevealValue) <= 0.002f && std::fabs(FlattenGap) <= 0.0005f)
        return;
    RevealValue = R;
    ApplyReveal();
    Key->SetIntensity(R * KeyLux);
    Back->SetIntensity(R * BackLux);
    ApplyGrowth(R);
}

void AMorvekDreamJungle::ApplyGrowth(float Reveal)
{
    const bool bPenArea = bOpened && Pen.IsValid();
    // Width starts at 45% while height follows the reveal directly, so plants rise more than they
    // widen: at 0.5 they have 72.5% of their width and half their height.
    const float S = 0.45f + 0.55f * Reveal;
    for (const FMorvekJungleGrower& G : Growers)
    {
        AActor* Actor = G.Actor.Get();
        if (!Actor)
            continue;
        const FVector P = Actor->GetActorLocation();
        float U = 1.0f;
        // Once the pen stands, growers deeper than Y 250 in or within 150 cm of its X range
        // vanish, which keeps them out of the area the player walks through.
        if (bPenArea && P.Y > 250.0 && P.X > AreaLeft - 150.0 && P.X < AreaRight + 150.0)
            U = 0.0f;
        else if (FlattenFrom < FlattenTo && P.Y > 300.0 && P.X > FlattenFrom && P.X < FlattenTo)
            U = 1.0f - FlattenValue;
        const bool bHidden = Reveal < 0.02f || U < 0.02f;
        if (Actor->IsHidden() != bHidden)
            Actor->SetActorHiddenInGame(bHidden);
        if (!bHidden)
            Actor->SetActorScale3D(FVector(G.BaseScale.X * S, G.BaseScale.Y * S, G.BaseScale.Z * std::max(Reveal, 0.02f) * U));
    }
}

void AMorvekDreamJungle::ApplyReveal()
{
    const float V = std::clamp(RevealValue, 0.0f, 1.0f);
    // The side fill works against the other lights: full in the side view, dark in 3D, and only
    // once the path is opened or the way round is built.
    const bool bFill = !Pads.empty() && (bOpened || bWayRound);
    SideFill->SetIntensity(bFill ? (1.0f - V) * SideFillLux : 0.0f);
    for (const TWeakObjectPtr<AActor>& Trunk : ShadedTrunks)
        SetTrunkShade(Trunk.Get(), V);
    const FLinearColor Glow(2.1f * V, 1.85f * V, 1.45f * V, 1.0f);
    for (const TWeakObjectPtr<AActor>& Ladder : GlowLadders)
        if (AMorvekPropLadder* L = Cast<AMorvekPropLadder>(Ladder.Get()))
            L->SetPartsColor(Glow);
}

void AMorvekDreamJungle::DressJungle(AMorvekDreamScene* InScene)
{
    if (!InScene || bDressed)
        return;
    Scene = InScene;
    const FMorvekDreamLevel& Level = InScene->Level;
    GridTileCm = 4.0 * double(Level.TilePx);
    GridWidth = Level.LevelWidthTiles;
    GridHeight = Level.LevelHeightTiles;
    // Puts the bottom edge of the grid at Z = 0. With TilePx 16 a tile is 64 cm, and 40 rows give
    // Z0 = 2560.
    GridZ0 = GridTileCm * double(GridHeight);
    bDressed = true;

    const int32 First = std::max(FirstColumn, 1);
    const int32 Last = std::min(LastColumn, GridWidth - 2);
    for (int32 Column = First; Column <= Last; ++Column)
        DressColumn(Column);
    for (int32 Column = First; Column <= Last; Column += 3)
        DressBigTree(Column);
    DressedPieces = int32(Growers.size());
    BuildTrick();
    UE_LOG(LogMorvekDream, Display, "Dream jungle dressed: %d pieces, %s", DressedPieces,
           bTrickBuilt ? "trick built" : "no trick");
}

void AMorvekDreamJungle::DressColumn(int32 I)
{
    UWorld* World = GetWorld();
    const double T = GridTileCm;
    for (int32 J = 2; J <= GridHeight - 2; ++J)
    {
        if (!IsSolidCell(I, J))
            continue;
        // The noise depends only on the cell, so a level is dressed the same way on each run. The
        // three offsets give separate values for choice, place and size.
        const float E = 78.233f * float(J) + 12.9898f * float(I);
        const float F = CellNoise(E + 1.0f);
        const float L = CellNoise(E + 2.0f);
        const float G = CellNoise(E + 3.0f);
        const double X = ColumnCentreX(I);
        if (!IsSolidCell(I, J - 1))
        {
            bool bRoof = false;
            const int32 K = std::min(CountFree(I, J, true, &bRoof), J);
            const double Z = RowTopZ(J);
            if (K > 2)
            {
                // F chooses the side: below 0.5 a larger bush behind the play plane, up to 0.6 a
                // smaller one on the camera's side, otherwise none. The mushrooms use the same
                // split but stand nearer the plane.
                if (F < 0.5f)
                    AddGrower(SpawnForestBush(World, FVector(X, -(125.0 + 55.0 * L), Z), 0.9f + 0.8f * G, 360.0f * L, false));
                else if (F < 0.6f)
                    AddGrower(SpawnForestBush(World, FVector(X, 150.0 + 30.0 * L, Z), 0.6f + 0.35f * G, 360.0f * G, false));
                if (L < 0.34f)
                {
                    const double MY = F < 0.5f ? -(40.0 * G + 70.0) : 40.0 * G + 70.0;
                    AddGrower(SpawnForestMushrooms(World, FVector(X + 40.0 * (G - 0.5), MY, Z), 0.36f + 0.3f * F, 360.0f * F));
                }
            }
            // Every sixth column gets a trunk where a roof is 5 to 16 rows up; the extra 12 cm
            // pushes its top into the roof.
            if (bRoof && K >= 5 && K <= 16 && I % 6 == 2)
                AddGrower(SpawnForestTrunk(World, FVector(X, -172.0, Z), 44.0f + 30.0f * F, float(T * K + 12.0), 360.0f * L,
                                           false, false));
        }
        if (J + 1 < GridHeight && !IsSolidCell(I, J + 1) && F < 0.4f)
        {
            const int32 K = CountFree(I, J, false);
            if (K > 3)
            {
                const bool bBack = L < 0.62f;
                const double Y = bBack ? -95.0 - 80.0 * G : 135.0 + 40.0 * G;
                const double Wanted = bBack ? 150.0 + 330.0 * G : 110.0 + 150.0 * G;
                // Leaves 190 cm above the floor where it can. With 64 cm tiles, 10 free rows allow
                // 450 cm; 4 rows allow only 66, so the 110 minimum wins.
                const double Length = std::max(110.0, std::min(T * K - 190.0, Wanted));
                AddGrower(SpawnForestVine(World, FVector(X, Y, GridZ0 - T * (J + 1)), float(Length), 2.4f + 1.6f * L, 360.0f * G));
            }
        }
    }
}

void AMorvekDreamJungle::DressBigTree(int32 N)
{
    const int32 Row = FindFloorRow(N);
    if (Row < 0)
        return;
    const double T = GridTileCm;
    const float A = CellNoise(12.9898f * float(N) + 558.631f);
    const float B = CellNoise(12.9898f * float(N) + 559.631f);
    // Stands 430 to 810 cm towards the side camera, up to one tile off its column, with its base
    // six tiles below the floor.
    const FVector At(ColumnCentreX(N) + 2.0 * T * (B - 0.5), 430.0 + 380.0 * A, RowTopZ(Row) - 6.0 * T);
    AddGrower(SpawnForestTrunk(GetWorld(), At, 70.0f + 60.0f * B, 2384.0f + 500.0f * A, 360.0f * A, false, false));
    // About half the trees stay bare, and so do those within three columns of the path, 244 to 259
    // by default.
    if (B >= 0.5f || (N >= TrickFirstColumn - 3 && N <= TrickLastColumn + 3))
        return;
    AddGrower(SpawnForestCanopy(GetWorld(), At + FVector(200.0 * (A - 0.5), 0.0, 814.0 + 520.0 * B),
                                FVector(380.0 + 200.0 * A, 320.0, 300.0 + 160.0 * B)));
}
