// What the boss draws besides her hit warnings: the shell rising (tiles and mirror, or the wall of
// boxes without tiles), the seam slab and glints, the time hold's sphere, flash and ring, the glint
// target's quads, and the rings of her ring cues and of the ending row.

#include "Boss/MorvekAttackShapes.h"
#include "Boss/MorvekAttackTarget.h"
#include "Boss/MorvekBoss.h"
#include "Effects/MorvekVfxField.h"
#include "EffectsDirector/MorvekVfxDirector.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Support/PlayerTestTypes.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A boss 1000 cm along +X facing the player at the origin, choosing no attacks of her own.
struct FVisualsWorld : FPlayerTestWorld
{
    // bShippedSlots: the world has a game instance, so the boss takes the shipped visual slots
    // (without one she has none and shows the fallback shapes).
    explicit FVisualsWorld(bool bShippedSlots = false) : FPlayerTestWorld(1.0 / 100.0, nullptr, bShippedSlots)
    {
        // The boss stands at 150 cm height with a yaw of 180, so her forward axis points along -X,
        // back at the player.
        SpawnPlayer();
        Boss = World->SpawnActor<AMorvekBoss>(FVector(1000.0, 0.0, 150.0), FRotator(0.0, 180.0, 0.0));
        // The three switches go off before the first Tick, so that not even one update runs with
        // her own attack choice, speech or reality changes enabled.
        Boss->bAutoAttack = false;
        Boss->bSpeaks = false;
        Boss->bForceReality = false;
        Tick();
        // Field stays null when the world has no director or the director has no field. Quads,
        // HideField and RestoreField use it without a check, so tests that call them need a field
        // to be there.
        if (UMorvekVfxDirector* Director = UMorvekVfxDirector::Get(World.Get()))
            Field = Director->GetField();
    }
    void RunClockTo(float Seconds)
    {
        // The small margin keeps float rounding in the summed clock from costing an extra tick.
        // The loop also ends when the attack does or after 2000 ticks (20 s at 100 ticks per
        // second), so reaching the time is not guaranteed and callers assert the state they need
        // afterwards.
        for (int32 I = 0; I < 2000 && Boss->IsAttacking() && Boss->AttackClock < Seconds - 1e-4f; ++I)
            Tick();
    }
    // One part update from a clean pool frame and an empty list of frame quads.
    void Redraw()
    {
        // FrameQuads is emptied first, so whatever a test reads afterwards was added by this one
        // update and not by earlier ticks.
        if (Field)
            Field->FrameQuads.clear();
        // The part update is called directly and no time passes, so the attack clock and the world
        // time are the same before and after a redraw.
        Boss->UpdatePartVisuals();
    }
    // Slots of the pool showing one mesh.
    [[nodiscard]] std::vector<size_t> Visible(EAttackShapeMesh Kind) const
    {
        // The results are indices into Pool->Slots. Shape and ShapeColour use the same index for
        // the pool's Components and Materials, so the three lists have to stay parallel.
        std::vector<size_t> Out;
        const UMorvekAttackShapes* Pool = Boss->Shapes;
        for (size_t I = 0; I < Pool->Slots.size(); ++I)
            if (Pool->Slots[I].bVisible && Pool->Slots[I].MeshKind == Kind)
                Out.push_back(I);
        return Out;
    }
    [[nodiscard]] UStaticMeshComponent* Shape(size_t Slot) const { return Boss->Shapes->Components[Slot]; }
    [[nodiscard]] FLinearColor ShapeColour(size_t Slot) const
    {
        // A slot without a material, or a material without the "Color" parameter, reads as zero in
        // all four channels.
        FLinearColor Colour(0, 0, 0, 0);
        if (const UMaterialInstanceDynamic* Material = Boss->Shapes->Materials[Slot])
            Material->GetVectorParameterValue("Color", Colour);
        return Colour;
    }
    [[nodiscard]] std::vector<FMorvekVfxParticle> Quads(EMorvekVfxShape Shape) const
    {
        // The particles are copied out, so a result stays usable after the next Redraw has cleared
        // FrameQuads.
        std::vector<FMorvekVfxParticle> Out;
        for (const FMorvekVfxParticle& Q : Field->FrameQuads)
            if (Q.Shape == Shape)
                Out.push_back(Q);
        return Out;
    }
    // Takes the field's materials away (GetReadyVfxField then reads null) until Restore.
    void HideField()
    {
        // Only the material pointer is taken away. Field itself stays valid, which lets a test
        // still check that FrameQuads is empty while the boss treats the field as not ready.
        // Calling this twice without RestoreField would overwrite the saved material with null.
        SavedGlow = Field->GlowMaterial;
        Field->GlowMaterial = nullptr;
    }
    void RestoreField() { Field->GlowMaterial = SavedGlow; }

    AMorvekBoss* Boss = nullptr;
    AMorvekVfxField* Field = nullptr;
    TObjectPtr<UMaterialInstanceDynamic> SavedGlow;
};

// A shell row with round timings: with a windup of 1 s, a clock of 0.5 s is the shell half risen
// and 1.2 s is the shell standing, well inside its 5 s hold. The row has no hits, so nothing but
// the shell is drawn.
FAttackTiming ShellRow(bool bAllRound)
{
    FAttackTiming Row;
    Row.AttackID = "shell_test";
    Row.Kind = "ShellShield";
    Row.WindupSeconds = 1.0f;
    Row.ShieldHoldSeconds = 5.0f;
    Row.ShieldAllRound = bAllRound;
    return Row;
}

// Heading from one point to another in degrees, from -180 to 180, with the height difference
// ignored. Compare results through AngleBetween, since the sum of a facing and a seam angle can
// lie outside that range.
double YawOf(const FVector& From, const FVector& To)
{
    return FMath::RadiansToDegrees(std::atan2(To.Y - From.Y, To.X - From.X));
}

// Smallest angle between two headings, from 0 to 180, whatever full turns they carry. For 170 and
// -170 the difference is 340, which is over 180 and becomes 20; for 470 and 110 it is 360, which
// fmod turns into 0.
double AngleBetween(double A, double B)
{
    double D = std::fmod(std::abs(A - B), 360.0);
    return D > 180.0 ? 360.0 - D : D;
}

// What a "Boss.Shell" slot of a 100 cm cube (at Scale and Offset) and a "Boss.ShellFlaw" slot
// visual would give her.
void GiveShellTiles(AMorvekBoss& Boss, double Scale = 1.0, const FVector& Offset = FVector::ZeroVector)
{
    // Mesh, scale and offset must be set before BuildShellTiles, which takes the tile size and the
    // copies from ShellMesh. A test that wants another ShellColumns has to set it before calling
    // this helper too, because the number of tiles depends on it.
    UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"));
    // A failed ASSERT leaves only this helper; the calling test carries on, which is why the tests
    // check the tiles or the seam target again themselves.
    ASSERT_NE(Cube, nullptr);
    Boss.ShellMesh->SetStaticMesh(Cube);
    Boss.ShellMesh->SetRelativeScale3D(FVector(Scale, Scale, Scale));
    Boss.ShellMesh->SetRelativeLocation(Offset);
    Boss.bShellSlotApplied = true;
    Boss.BuildShellTiles();
    // With bUseVisual set, the seam target counts as having a visual of its own, so the boss draws
    // neither the slab nor the small marker sphere for a standing shell.
    Boss.SeamTarget->bUseVisual = true;
    Boss.SeamTarget->SetPartsShown(true);
}

// The cube's scale that makes tiles of this pitch along a row (1.72 half widths).
double ScaleForTileWidth(double Width)
{
    // The cube is 100 cm wide, so its half width is 50 cm times the scale. A pitch of 200 cm needs
    // a scale of 200 / 86, about 2.33.
    return Width / (50.0 * 1.72);
}

// Counts the tiles whose own visibility flag is set; a null entry counts as hidden.
int32 CountShown(const std::vector<TObjectPtr<UStaticMeshComponent>>& Tiles)
{
    int32 Shown = 0;
    for (const UStaticMeshComponent* Tile : Tiles)
        Shown += Tile && Tile->GetVisibleFlag() ? 1 : 0;
    return Shown;
}
}

// Positions are the ring's circumference divided by the tile pitch, held between 5 and 16: 1885 /
// 200 gives 9, 1885 / 100 would give 18 and is held at 16, and 1885 / 1000 is raised to 5. Each of
// the two rows needs one tile fewer than there are positions, or ShellColumns tiles if that is
// more, so the last case has 2 * max(4, 6) = 12.
TEST(BossShellTiles, TheRingHasAPositionPerTileWidthAndEveryTileIsAHiddenCopyWithoutCollision)
{
    struct FCase
    {
        double Width;   // tile pitch, cm
        int32 Columns;
        int32 Positions;
        int32 Tiles;
    };
    // On the 300 cm ring: 200 cm tiles give 9 positions (8 tiles a row, two rows); 100 cm ones 16,
    // the most; very wide ones never fewer than 5; a flat shell wider than the ring's row sets the count.
    for (const FCase& Case : {FCase{200.0, 2, 9, 16}, FCase{100.0, 2, 16, 30}, FCase{1000.0, 2, 5, 8}, FCase{1000.0, 6, 5, 12}})
    {
        SCOPED_TRACE(testing::Message() << "width " << Case.Width << ", columns " << Case.Columns);
        FVisualsWorld W;
        // The column count has to be in place before the tiles are built, because one set of tiles
        // serves both the ring and the flat shell.
        W.Boss->ShellColumns = Case.Columns;
        GiveShellTiles(*W.Boss, ScaleForTileWidth(Case.Width));
        EXPECT_NEAR(W.Boss->ShellTileWidth, Case.Width, 1e-3);
        // The row height is 1.8 half heights of the mesh, a little more than the 1.72 half widths
        // of the pitch. At a 200 cm pitch that is about 209 cm.
        EXPECT_NEAR(W.Boss->ShellTileHeight, 50.0 * ScaleForTileWidth(Case.Width) * 1.8, 1e-3);
        EXPECT_EQ(W.Boss->ShellRingTileCount, Case.Positions);
        ASSERT_EQ(int32(W.Boss->ShellTiles.size()), Case.Tiles);
        EXPECT_EQ(W.Boss->ShellTiles[0].Get(), W.Boss->ShellMesh.Get()) << "the slot's own mesh is the first tile";
        for (const UStaticMeshComponent* Tile : W.Boss->ShellTiles)
        {
            ASSERT_NE(Tile, nullptr);
            // Every tile hangs on ShellRoot, so moving that one component raises or sinks the
            // whole shell.
            EXPECT_EQ(Tile->GetAttachParent(), W.Boss->ShellRoot.Get());
            EXPECT_EQ(Tile->GetStaticMesh(), W.Boss->ShellMesh->GetStaticMesh());
            EXPECT_TRUE(Tile->GetRelativeScale3D().Equals(W.Boss->ShellMesh->GetRelativeScale3D(), 1e-6));
            EXPECT_EQ(Tile->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
            // The tiles are looks only. Collision or overlaps on them would get in the way of the
            // blocking, which has its own distances and widths.
            EXPECT_FALSE(Tile->GetGenerateOverlapEvents());
            EXPECT_FALSE(Tile->GetVisibleFlag());
        }
    }
}

TEST(BossShellTiles, TheRingLeavesTheSeamsPositionOpenAndTheFlatShellStandsInRowsAtTheSlotsPlace)
{
    FVisualsWorld W;
    // The offset differs on each axis, which shows how the two layouts use it: the ring takes only
    // its Z, while the flat shell takes all three.
    const FVector Origin(200.0, 10.0, -152.0);
    GiveShellTiles(*W.Boss, ScaleForTileWidth(200.0), Origin);
    AMorvekBoss& Boss = *W.Boss;
    ASSERT_EQ(Boss.ShellRingTileCount, 9);
    const double Height = Boss.ShellTileHeight;

    // The seam angle is relative to the boss and must be set before the layout, which places the
    // tiles relative to it.
    Boss.SeamAngle = 150.0f;
    Boss.LayoutShellTiles(true);
    ASSERT_EQ(Boss.ShellTilesUsed, 16);
    for (int32 I = 0; I < 16; ++I)
    {
        SCOPED_TRACE(I);
        // Tiles are numbered along the lower row first, eight to a row: tile 13 is in row 1,
        // column 5.
        const int32 Row = I / 8, Column = I % 8;
        // Nine positions are 40 degrees apart, and column 0 starts one step past the seam. With
        // the seam at 150 the row runs from 190 to 470, which is 110, so its two ends each lie 40
        // degrees from the seam.
        const double Yaw = 40.0 * (Column + 1) + 150.0;
        const FVector At = Boss.ShellTiles[I]->GetRelativeLocation();
        EXPECT_NEAR(FVector::Dist2D(At, FVector::ZeroVector), Boss.ShieldRadius, 1e-3);
        EXPECT_NEAR(AngleBetween(YawOf(FVector::ZeroVector, At), Yaw), 0.0, 1e-3);
        EXPECT_GE(AngleBetween(YawOf(FVector::ZeroVector, At), Boss.SeamAngle), 40.0 - 1e-3) << "the seam's position stays open";
        EXPECT_NEAR(At.Z, Row * Height + Origin.Z, 1e-3);
        EXPECT_NEAR(AngleBetween(Boss.ShellTiles[I]->GetRelativeRotation().Yaw, Yaw), 0.0, 1e-3) << "facing out";
        EXPECT_FALSE(Boss.ShellTiles[I]->GetVisibleFlag());
    }

    // The same 16 components are laid out again, and the flat shell uses just the first four: two
    // columns in two rows. ShellTilesUsed says how many count, so the rest must stay hidden.
    Boss.LayoutShellTiles(false);
    ASSERT_EQ(Boss.ShellTilesUsed, 4);
    for (int32 I = 0; I < 4; ++I)
    {
        SCOPED_TRACE(I);
        const FVector At = Boss.ShellTiles[I]->GetRelativeLocation();
        // The columns are centred on the slot's Y. With a 200 cm pitch and an offset of 10, tiles
        // 0 and 2 stand at -90 and tiles 1 and 3 at 110; the second row is one tile height up.
        EXPECT_TRUE(At.Equals(FVector(Origin.X, ((I % 2) - 0.5) * Boss.ShellTileWidth + Origin.Y, (I / 2) * Height + Origin.Z), 1e-3));
        EXPECT_TRUE(Boss.ShellTiles[I]->GetRelativeRotation().Equals(Boss.ShellRotation, 1e-6));
    }

    // A front shell rising shows its four tiles only, and no mirror.
    W.Boss->StartAttack(ShellRow(false));
    W.RunClockTo(0.5f);
    W.Redraw();
    // The total of four together with the first four being visible proves that no spare ring tile
    // shows.
    EXPECT_EQ(CountShown(Boss.ShellTiles), 4);
    for (int32 I = 0; I < 4; ++I)
        EXPECT_TRUE(Boss.ShellTiles[I]->GetVisibleFlag());
    EXPECT_FALSE(Boss.ShellMirror->GetVisibleFlag());
}

TEST(BossShellTiles, TheShippedShellIsARingOfPlatesThatClosesUpToHerShouldersWithTheFlawAtItsSeam)
{
    // This test needs the shipped slots, so its expectations follow the shipped meshes and table.
    // Replacing the shell mesh or its scale can break them without any change in the code.
    FVisualsWorld W(true);
    AMorvekBoss& Boss = *W.Boss;
    ASSERT_TRUE(Boss.bShellSlotApplied) << "the shipped table has a Boss.Shell row";
    ASSERT_FALSE(Boss.ShellTiles.empty());
    // Five to sixteen positions, and each plate at least as wide as its position on the ring.
    EXPECT_GE(Boss.ShellRingTileCount, 5);
    EXPECT_LE(Boss.ShellRingTileCount, 16);
    FVector Min, Max;
    Boss.ShellMesh->GetLocalBounds(Min, Max);
    const FVector Size = (Max - Min) * Boss.ShellMesh->GetRelativeScale3D();
    // The plate's scaled width is compared with the arc that each position covers on the ring, so
    // neighbouring plates meet or overlap.
    EXPECT_GE(Size.Y, 2.0 * UE_PI * Boss.ShieldRadius / Boss.ShellRingTileCount) << "no gaps between plates";
    // Two rows reach about her shoulders (she stands about 3 m tall) from the floor up.
    const double Feet = -Boss.Capsule->GetUnscaledCapsuleHalfHeight();
    EXPECT_NEAR(Boss.ShellSpanLow, Feet, 30.0);
    EXPECT_GT(Boss.ShellSpanHigh - Feet, 200.0);
    EXPECT_LT(Boss.ShellSpanHigh - Feet, 280.0);
    // The flat shell's row is about as wide as the wall that blocks.
    EXPECT_NEAR(Boss.ShellColumns * Boss.ShellTileWidth, 2.0 * Boss.ShieldHalfWidth, 0.15 * 2.0 * Boss.ShieldHalfWidth);
    EXPECT_NEAR(Boss.ShellOrigin.X, Boss.ShieldStandOff * 0.5 + Boss.ShieldDistance, 1.0) << "on the wall's line";
    AMorvekAttackTarget* Seam = Boss.SeamTarget;
    ASSERT_NE(Seam, nullptr);
    ASSERT_TRUE(Seam->bUseVisual) << "the shipped table has a Boss.ShellFlaw row";
    EXPECT_NE(Seam->Visual->GetStaticMesh(), Boss.ShellMesh->GetStaticMesh());

    // All round: the mirror stands in the open slot and the flaw hides behind it.
    Boss.RandomSource = [] { return 0.5f; };
    Boss.StartAttack(ShellRow(true));
    W.RunClockTo(1.2f);
    ASSERT_TRUE(Boss.bShieldUp);
    W.Redraw();
    // Each row leaves one position open for the seam, and the mirror fills it.
    EXPECT_EQ(CountShown(Boss.ShellTiles), Boss.ShellRows * (Boss.ShellRingTileCount - 1));
    EXPECT_TRUE(Boss.ShellMirror->GetVisibleFlag());
    EXPECT_FALSE(Seam->Visual->GetVisibleFlag());
    EXPECT_FALSE(Seam->Mesh->GetVisibleFlag());

    // In front: no mirror, and the flaw itself shows at the seam behind her.
    Boss.CancelAttack();
    Boss.State = EBossState::Recovery;
    W.Redraw();
    Boss.StartAttack(ShellRow(false));
    W.RunClockTo(1.2f);
    ASSERT_TRUE(Boss.bShieldUp);
    W.Redraw();
    EXPECT_EQ(CountShown(Boss.ShellTiles), Boss.ShellRows * Boss.ShellColumns);
    EXPECT_FALSE(Boss.ShellMirror->GetVisibleFlag());
    EXPECT_TRUE(Seam->Visual->GetVisibleFlag());
    EXPECT_FALSE(Seam->Mesh->GetVisibleFlag()) << "the flaw replaces the plain box";
}

TEST(BossShellVisuals, WithoutTilesAWallOfBoxesRisesAndLeavesTheSeamOpen)
{
    struct FCase
    {
        const char* Name;
        bool bAllRound;
    };
    for (const FCase& Case : {FCase{"all round", true}, FCase{"front", false}})
    {
        FVisualsWorld W;
        // Without a game instance there is no shell slot, and that is what makes the boss fall
        // back to the boxes.
        ASSERT_FALSE(W.Boss->bShellSlotApplied);
        W.Boss->RandomSource = [] { return 0.5f; };   // the all-round seam straight behind her
        W.Boss->StartAttack(ShellRow(Case.bAllRound));
        W.RunClockTo(0.5f);
        W.Redraw();
        const FVector At = W.Boss->GetActorLocation();
        const double Facing = W.Boss->GetActorRotation().Yaw;
        // SeamAngle is relative to her facing, so the sum is the seam's heading in the world,
        // comparable with YawOf.
        const double Seam = Facing + W.Boss->SeamAngle;
        // All round the boxes stand where the tiles would, on the shell's radius.
        const double Radius = Case.bAllRound ? W.Boss->ShieldRadius : W.Boss->ShieldDistance;
        const std::vector<size_t> Boxes = W.Visible(EAttackShapeMesh::Cube);
        ASSERT_EQ(Boxes.size(), 28u) << Case.Name;   // 9 columns of 3 and the seam slab
        int32 Wall = 0;
        for (const size_t Slot : Boxes)
        {
            const FVector P = W.Shape(Slot)->GetComponentLocation();
            // The engine's cube is 100 cm wide at scale 1, so a scale times 100 is a size in cm.
            const FVector Size = W.Shape(Slot)->GetComponentScale() * 100.0;
            // The thickness tells the two kinds of box apart: wall boxes are 14 cm thick, and
            // whatever is not must be the seam slab. A change of the wall's thickness has to be
            // repeated here.
            if (std::abs(Size.X - 14.0) > 0.01)
            {
                // The slab is 150 cm tall when fully up, so at half the windup it measures 75 cm.
                // The wall boxes grow the same way from 105 cm, which is 52.5 cm here.
                EXPECT_NEAR(Size.Z, 150.0 * 0.5, 2.0) << Case.Name << ": the slab rises with the shell";
                EXPECT_NEAR(AngleBetween(YawOf(At, P), Seam), 0.0, 0.5) << Case.Name;
                continue;
            }
            ++Wall;
            EXPECT_NEAR(Size.Z, 105.0 * 0.5, 2.0) << Case.Name;
            EXPECT_NEAR(FVector::Dist2D(P, At), Radius, 0.5) << Case.Name;
            EXPECT_GT(P.Z, W.Boss->GetFeetZ()) << Case.Name;
            if (Case.bAllRound)
            {
                // The boxes leave the seam's position free; 20 degrees is half of the 40 degree
                // step between nine positions.
                EXPECT_GT(AngleBetween(YawOf(At, P), Seam), 20.0) << Case.Name << ": the seam stays open";
            }
            else
            {
                // The front wall bends round her, reaching at most 110 degrees to either side of
                // her facing.
                EXPECT_LE(AngleBetween(YawOf(At, P), Facing), 110.0) << Case.Name;
            }
        }
        EXPECT_EQ(Wall, 27) << Case.Name;

        // Standing: full height, and a small sphere marks the seam (it has no slot visual).
        W.RunClockTo(1.2f);
        ASSERT_TRUE(W.Boss->bShieldUp) << Case.Name;
        W.Redraw();
        const std::vector<size_t> Standing = W.Visible(EAttackShapeMesh::Cube);
        // One cube fewer than during the rise: the slab goes once the shell stands, and the sphere
        // takes over as the seam's marker.
        ASSERT_EQ(Standing.size(), 27u) << Case.Name;
        EXPECT_NEAR(W.Shape(Standing[0])->GetComponentScale().Z * 100.0, 105.0, 0.5) << Case.Name;
        ASSERT_EQ(W.Visible(EAttackShapeMesh::Sphere).size(), 1u) << Case.Name;
        // The engine's sphere has a 50 cm radius at scale 1, so this is a marker of 16 cm radius.
        EXPECT_NEAR(W.Shape(W.Visible(EAttackShapeMesh::Sphere)[0])->GetComponentScale().X * 50.0, 16.0, 0.01) << Case.Name;
        EXPECT_LT(W.ShapeColour(Standing[0]).B, 0.2f) << Case.Name << ": orange";

        // A blocked hit flashes the wall white for 0.12 s.
        W.Boss->LastShieldBlockTime = W.Boss->GetWorldTime();
        W.Redraw();
        // Blue separates the two colours: it is low in the orange and reaches the full telegraph
        // brightness in the white. Reusing Standing[0] relies on the pool giving the same slot to
        // the first box on every redraw.
        EXPECT_NEAR(W.ShapeColour(Standing[0]).B, W.Boss->TelegraphBrightness, 1e-4f) << Case.Name;
        // 13 ticks are 0.13 s, just past the 0.12 s flash.
        W.Tick(13);
        W.Redraw();
        EXPECT_LT(W.ShapeColour(Standing[0]).B, 0.2f) << Case.Name;

        W.Boss->CancelAttack();
        W.Boss->State = EBossState::Recovery;
        W.Redraw();
        EXPECT_TRUE(W.Visible(EAttackShapeMesh::Cube).empty()) << Case.Name;
        EXPECT_TRUE(W.Visible(EAttackShapeMesh::Sphere).empty()) << Case.Name;
    }
}

TEST(BossShellVisuals, TiledShellRisesOutOfTheFloorWithItsMirrorInTheSeamSlot)
{
    FVisualsWorld W;
    GiveShellTiles(*W.Boss);
    ASSERT_NE(W.Boss->ShellMirror, nullptr);
    AMorvekAttackTarget* Seam = W.Boss->SeamTarget;
    ASSERT_NE(Seam, nullptr);
    ASSERT_TRUE(Seam->bUseVisual);
    W.Boss->RandomSource = [] { return 0.25f; };
    W.Boss->StartAttack(ShellRow(true));
    W.RunClockTo(0.5f);
    W.Redraw();

    // The tiles keep their size and the root moves instead: at half the windup it is half the
    // stack's height below its standing place, and it reaches 0 when the shell is up.
    EXPECT_NEAR(W.Boss->ShellRoot->GetRelativeLocation().Z, -0.5 * W.Boss->ShellStackHeight, 1.0) << "half risen";
    int32 Shown = 0;
    for (const UStaticMeshComponent* Tile : W.Boss->ShellTiles)
        Shown += Tile->GetVisibleFlag() ? 1 : 0;
    EXPECT_EQ(Shown, W.Boss->ShellTilesUsed);
    EXPECT_GT(Shown, 0);
    EXPECT_TRUE(W.Visible(EAttackShapeMesh::Cube).empty()) << "no fallback boxes and no slab beside the mirror";

    const UStaticMeshComponent* Mirror = W.Boss->ShellMirror;
    ASSERT_TRUE(Mirror->GetVisibleFlag());
    const FVector At = W.Boss->GetActorLocation();
    const double SeamYaw = W.Boss->GetActorRotation().Yaw + W.Boss->SeamAngle;
    EXPECT_NEAR(FVector::Dist2D(Mirror->GetComponentLocation(), At), W.Boss->ShieldRadius, 0.5);
    EXPECT_NEAR(AngleBetween(YawOf(At, Mirror->GetComponentLocation()), SeamYaw), 0.0, 0.1);
    EXPECT_NEAR(AngleBetween(Mirror->GetComponentRotation().Yaw, SeamYaw), 0.0, 0.1);
    // The mirror is as wide as one position's arc on the ring. The factor 0.01 turns cm into the
    // scale of a 100 cm mesh: 300 cm radius and 16 positions give about 118 cm, a scale of 1.18.
    EXPECT_NEAR(Mirror->GetComponentScale().Y, W.Boss->ShieldRadius * 2.0 * UE_PI / W.Boss->ShellRingTileCount * 0.01, 1e-3);
    // The height is the shell's full span even at half rise, so the mirror is not stretched as it
    // comes up.
    EXPECT_NEAR(Mirror->GetComponentScale().Z, (W.Boss->ShellSpanHigh - W.Boss->ShellSpanLow) * 0.01, 1e-3);
    if (const UMaterialInstanceDynamic* Glass = W.Boss->ShellMirrorMaterial)
    {
        float Glow = 0.0f;
        ASSERT_TRUE(Glass->GetScalarParameterValue("Glow", Glow));
        // The glow varies with time, so the test checks its limits and not one value.
        EXPECT_GE(Glow, 0.08f - 1e-5f);
        EXPECT_LE(Glow, 0.2f + 1e-5f);
    }
    EXPECT_FALSE(Seam->bShowParts) << "the mirror stands in for the seam's own visual";

    W.RunClockTo(1.2f);
    ASSERT_TRUE(W.Boss->bShieldUp);
    W.Redraw();
    EXPECT_NEAR(W.Boss->ShellRoot->GetRelativeLocation().Z, 0.0, 1e-3);

    // Once the shell has gone the seam target gets its parts back, or its own visual would stay
    // hidden for later front shells.
    W.Boss->CancelAttack();
    W.Boss->State = EBossState::Recovery;
    W.Redraw();
    EXPECT_FALSE(Mirror->GetVisibleFlag());
    EXPECT_TRUE(Seam->bShowParts);
    for (const UStaticMeshComponent* Tile : W.Boss->ShellTiles)
        EXPECT_FALSE(Tile->GetVisibleFlag());
}

TEST(BossShellVisuals, AStandingFrontShellGlowsAndItsSeamGlints)
{
    FVisualsWorld W;
    GiveShellTiles(*W.Boss);
    ASSERT_NE(W.Field, nullptr);
    // The glints are quads of the effects field, so this test means nothing unless the field is
    // ready.
    ASSERT_NE(W.Boss->GetReadyVfxField(), nullptr);
    W.Boss->StartAttack(ShellRow(false));
    W.RunClockTo(0.5f);
    W.Redraw();
    EXPECT_TRUE(W.Quads(EMorvekVfxShape::Spark).empty()) << "no glints before the shell stands";
    EXPECT_EQ(W.Visible(EAttackShapeMesh::Cube).size(), 1u) << "the seam slab alone rises with the tiles";
    EXPECT_FALSE(W.Boss->ShellMirror->GetVisibleFlag()) << "a front shell has no open slot";

    W.RunClockTo(1.2f);
    ASSERT_TRUE(W.Boss->bShieldUp);
    W.Redraw();
    const std::vector<FMorvekVfxParticle> Glints = W.Quads(EMorvekVfxShape::Spark);
    ASSERT_EQ(Glints.size(), 2u);
    EXPECT_DOUBLE_EQ(Glints[0].StartSize.X, 96.0);
    EXPECT_DOUBLE_EQ(Glints[1].StartSize.X, 60.0);
    const FVector SeamAt = W.Boss->SeamTarget->GetActorLocation();
    const FVector Toward = AMorvekBoss::GetViewLocation(*W.Player) - SeamAt;
    // The distance fixes how far the glint is moved from the seam, 18 cm, and the dot product
    // below fixes the side: towards the camera, where the seam's own visual does not cover it.
    EXPECT_NEAR(FVector::Dist(Glints[0].Location, SeamAt), 18.0, 0.01);
    EXPECT_GT(FVector::DotProduct(Glints[0].Location - SeamAt, Toward), 0.0) << "in front of the seam as seen";
    const std::vector<FMorvekVfxParticle> Glow = W.Quads(EMorvekVfxShape::Dot);
    ASSERT_EQ(Glow.size(), 1u);
    EXPECT_TRUE(Glow[0].bSoftOnly);
    EXPECT_DOUBLE_EQ(Glow[0].StartSize.X, 66.0);
    EXPECT_TRUE(W.Visible(EAttackShapeMesh::Cube).empty()) << "the seam has a slot visual: no slab, no sphere";
    EXPECT_TRUE(W.Visible(EAttackShapeMesh::Sphere).empty());
}

// The sphere is drawn when the camera is outside it. A camera in the player's eyes would be
// inside, so the colour flash of the pixel look stands in for it; the floor ring is drawn in both
// cases.
TEST(BossTimeHold, TheHeldPlayerStandsInASphereOrAFlashAndADashedRing)
{
    struct FCase
    {
        const char* Name;
        ERealityMode Mode;
        bool bThirdPerson;
        bool bFlash;   // the camera is in the player's eyes
    };
    for (const FCase& Case : {FCase{"first person", ERealityMode::FirstPerson3D, false, true},
                              FCase{"side view", ERealityMode::Side2D, false, false}})
    {
        FVisualsWorld W;
        W.Player->Reality->SetModeImmediate(Case.Mode);
        W.Player->Reality->bThirdPerson = Case.bThirdPerson;
        // 150 ticks are 1.5 s.
        W.Tick(150);   // the camera settles
        UMorvekPixelLook* Look = UMorvekPixelLook::Get(W.World.Get());
        ASSERT_NE(Look, nullptr);
        const double Eye = FVector::Dist(AMorvekBoss::GetViewLocation(*W.Player), W.Player->GetActorLocation());
        // Checks the precondition of the case: the camera's distance from the player, below or
        // above 190 cm, has to match the branch that the case expects.
        ASSERT_EQ(Eye < 190.0, Case.bFlash) << Case.Name << ": camera " << Eye << " cm from the player";

        FAttackTiming Row;
        Row.AttackID = "hold_test";
        Row.Kind = "TimeHold";
        Row.DrawWarningShapes = false;   // the hold's own shapes alone
        FAttackHit Hit;
        Hit.TimeSeconds = 2.0f;
        Hit.TelegraphSeconds = 1.5f;
        Hit.DamageHP = 0.0f;
        Row.Hits = {Hit};
        W.Boss->StartAttack(Row);
        W.TickUntil([&] { return W.Boss->bHoldActive; }, 200);
        ASSERT_TRUE(W.Boss->bHoldActive) << Case.Name;
        // The target is zeroed right before the redraw, so the value read below was set by this
        // update alone and a case without a flash must leave it at 0.
        Look->ColorFlashTarget = 0.0f;
        W.Redraw();

        const std::vector<size_t> Spheres = W.Visible(EAttackShapeMesh::Sphere);
        if (Case.bFlash)
        {
            EXPECT_TRUE(Spheres.empty()) << Case.Name;
            EXPECT_GE(Look->ColorFlashTarget, 0.24f - 1e-5f) << Case.Name;
            EXPECT_LE(Look->ColorFlashTarget, 0.3f + 1e-5f) << Case.Name;
        }
        else
        {
            ASSERT_EQ(Spheres.size(), 1u) << Case.Name;
            // A scale of 3.3 is a radius of 165 cm, the same as the floor ring's, so the ring runs
            // where the sphere is widest.
            EXPECT_NEAR(W.Shape(Spheres[0])->GetComponentScale().X, 3.3, 1e-4) << Case.Name;
            EXPECT_FLOAT_EQ(Look->ColorFlashTarget, 0.0f) << Case.Name;
        }
        // The dashed floor ring of 24 segments, every fifth left out, 165 cm round the player's feet.
        int32 Ring = 0;
        // The row draws no warning shapes, so every visible cube has to belong to the ring.
        for (const size_t Slot : W.Visible(EAttackShapeMesh::Cube))
        {
            const FVector P = W.Shape(Slot)->GetComponentLocation();
            EXPECT_NEAR(FVector::Dist2D(P, W.Player->GetActorLocation()), 165.0, 0.5) << Case.Name;
            EXPECT_NEAR(P.Z, W.FeetZ() + 6.0, 1.0) << Case.Name;
            ++Ring;
        }
        // Leaving out segments 0, 5, 10, 15 and 20 removes five of the 24, and 19 remain.
        EXPECT_EQ(Ring, 19) << Case.Name;

        W.Boss->EndTimeHold(false);
        W.Redraw();
        EXPECT_TRUE(W.Visible(EAttackShapeMesh::Sphere).empty()) << Case.Name;
        EXPECT_TRUE(W.Visible(EAttackShapeMesh::Cube).empty()) << Case.Name;
    }
}

TEST(BossGlint, TheFieldDrawsTheShownGlintInsteadOfItsOwnMesh)
{
    FVisualsWorld W;
    ASSERT_NE(W.Boss->GetReadyVfxField(), nullptr);
    AMorvekAttackTarget* Glint = W.Boss->GlintTarget;
    ASSERT_NE(Glint, nullptr);
    // The target has not been activated yet, so this redraw shows the hidden state: neither its
    // own mesh nor any quad.
    W.Redraw();
    EXPECT_FALSE(Glint->bShowParts);
    EXPECT_TRUE(W.Field->FrameQuads.empty()) << "hidden: nothing drawn";

    Glint->SetActorLocation(FVector(900.0, 40.0, 200.0));
    Glint->SetActive(true);
    W.Redraw();
    // Two crossed streaks, one ring and one dot make up the four quads.
    ASSERT_EQ(W.Field->FrameQuads.size(), 4u);
    const std::vector<FMorvekVfxParticle> Streaks = W.Quads(EMorvekVfxShape::Spark);
    ASSERT_EQ(Streaks.size(), 2u);
    for (const FMorvekVfxParticle& Q : Streaks)
    {
        EXPECT_EQ(Q.Facing, EMorvekVfxFacing::Axis);
        EXPECT_TRUE(Q.Location.Equals(FVector(900.0, 40.0, 200.0), 0.01));
    }
    EXPECT_GT(Streaks[0].StartSize.X, Streaks[1].StartSize.X) << "the upright streak is the longer";
    const std::vector<FMorvekVfxParticle> Rings = W.Quads(EMorvekVfxShape::Ring);
    ASSERT_EQ(Rings.size(), 1u);
    EXPECT_EQ(Rings[0].Facing, EMorvekVfxFacing::Ground);
    // The ring lies 3 cm above the level of the boss's feet although the glint hangs at 200 cm, so
    // it marks the spot on the floor below.
    EXPECT_NEAR(Rings[0].Location.Z, W.Boss->GetFeetZ() + 3.0, 0.01);
    EXPECT_EQ(W.Quads(EMorvekVfxShape::Dot).size(), 1u);

    // Taking the field away while the target is active must switch it back to its own mesh;
    // otherwise the glint would be invisible.
    W.HideField();
    W.Redraw();
    EXPECT_TRUE(Glint->bShowParts) << "without the field the target shows its own mesh";
    EXPECT_TRUE(W.Field->FrameQuads.empty());
    W.RestoreField();
}

TEST(BossRings, CueRingsLightInTurnWhileARingClosesOnTheBlow)
{
    FVisualsWorld W;
    ASSERT_NE(W.Boss->GetReadyVfxField(), nullptr);
    FAttackTiming Row;
    Row.AttackID = "ring_test";
    // The flag in each cue decides whether it gets a ring. The plain cue in the middle must not
    // take a place in the row: the rings' radii are 40 and 70, and the third cue would move out to
    // 100 if all cues were counted.
    Row.Cues = {{0.2f, "", true}, {0.3f, "Morvek.Test.Plain", false}, {0.4f, "", true}};
    FAttackHit Hit;
    // The blow at 1.0 s is where the closing ring ends, and zero damage keeps the player's health
    // out of the test.
    Hit.TimeSeconds = 1.0f;
    Hit.TelegraphSeconds = 0.5f;
    Hit.DamageHP = 0.0f;
    Row.Hits = {Hit};
    W.Boss->StartAttack(Row);

    struct FCase
    {
        float Clock;
        std::vector<double> Radii;   // the two cue rings, then the closing ring; none: nothing drawn
        std::vector<float> Alphas;   // before the pulse of the closing ring
        bool bWhite;                 // the closing ring once the blow has come
    };
    // A cue ring waits at alpha 0.14 and stays at 0.9 once lit, with a swelling of 4.8 cm that
    // fades at 4 per second: 0.1 s after its cue, 0.6 of it is left. The closing ring waits at 100
    // cm until the last cue at 0.4 s and shrinks to 14 cm at the blow. At 0.7 s it is halfway, 100
    // - 86 * 0.5 = 57. It stays white for a moment after the blow and is gone by 1.2 s.
    const FCase Cases[] = {
        {0.1f, {40.0, 70.0, 100.0}, {0.14f, 0.14f, 0.25f}, false},
        {0.3f, {40.0 + 4.8 * 0.6, 70.0, 100.0}, {0.9f, 0.14f, 0.25f}, false},
        {0.7f, {40.0, 70.0, 57.0}, {0.9f, 0.9f, 0.775f}, false},
        {1.1f, {40.0, 70.0, 14.0}, {0.9f, 0.9f, 1.0f}, true},
        {1.2f, {}, {}, false},
    };
    // The rings hang 120 cm in front of her. The world does not tick in the loop below, so one
    // reading of her position holds for all cases.
    const FVector Centre = W.Boss->GetActorLocation() + W.Boss->GetActorForwardVector() * 120.0;
    for (const FCase& Case : Cases)
    {
        // The clock is set by hand and DrawCueRings called alone, so each case is independent of
        // the one before and no other part adds quads.
        W.Boss->AttackClock = Case.Clock;
        W.Field->FrameQuads.clear();
        W.Boss->DrawCueRings(W.Player);
        const std::vector<FMorvekVfxParticle>& Quads = W.Field->FrameQuads;
        ASSERT_EQ(Quads.size(), Case.Radii.size()) << Case.Clock;
        for (size_t I = 0; I < Quads.size(); ++I)
        {
            EXPECT_EQ(Quads[I].Shape, EMorvekVfxShape::Ring);
            EXPECT_TRUE(Quads[I].Location.Equals(Centre, 0.01));
            // StartSize is the whole width of the quad, hence twice the radius.
            EXPECT_NEAR(Quads[I].StartSize.X, 2.0 * Case.Radii[I], 0.01) << Case.Clock << " ring " << I;
            // The closing ring is the last quad and its alpha pulses between 0.7 and 1 times the
            // table's value, so a range is accepted for it. The cue rings do not pulse and must
            // match exactly.
            const float Pulse = I + 1 == Quads.size() ? 0.7f : 1.0f;
            EXPECT_GE(Quads[I].StartColor.A, Pulse * Case.Alphas[I] - 1e-4f) << Case.Clock << " ring " << I;
            EXPECT_LE(Quads[I].StartColor.A, Case.Alphas[I] + 1e-4f) << Case.Clock << " ring " << I;
        }
        if (!Quads.empty())
        {
            // The colours are brighter than 1, and a blue above 1.2 is reached only by the white
            // of the blow.
            EXPECT_EQ(Quads.back().StartColor.B > 1.2f, Case.bWhite) << Case.Clock;
        }
        // They face the player's camera.
        for (const FMorvekVfxParticle& Q : Quads)
            EXPECT_NEAR(FVector::DotProduct(Q.Rotation.RotateVector(FVector(0, 0, 1)),
                                            (AMorvekBoss::GetViewLocation(*W.Player) - Centre).GetSafeNormal()), 1.0, 1e-4);
    }

    // Without the field the pool draws them: two plain rings of 24 and the dashed closing one.
    W.HideField();
    W.Boss->AttackClock = 0.3f;
    // The pool's slots are handed out between BeginFrame and EndFrame. UpdatePartVisuals is not
    // called here, so the test has to open and close the frame itself.
    W.Boss->Shapes->BeginFrame();
    W.Boss->DrawCueRings(W.Player);
    W.Boss->Shapes->EndFrame();
    // At 0.3 s all three rings are drawn; the closing one is dashed like the time hold's ring and
    // so has 19 segments of 24.
    EXPECT_EQ(W.Visible(EAttackShapeMesh::Cube).size(), 24u + 24u + 19u);
    W.RestoreField();
}

TEST(BossRings, EndingRingsShowOnlyWhileTheFalseVictoryPlays)
{
    FVisualsWorld W;
    FAttackTiming Ending;
    Ending.AttackID = "ending_test";
    Ending.Kind = "Ending";
    // Two cues have a ring and the plain one has none, which gives the two rings expected below.
    Ending.Cues = {{0.5f, "", true}, {1.0f, "", true}, {1.2f, "Morvek.Test.Plain", false}};
    struct FCase
    {
        const char* Name;
        EBossState State;
        bool bFalseVictory;
        const char* Kind;
        size_t Rings;
    };
    // The first case meets all three conditions: dead, false victory running, and a row of kind
    // "Ending". Each of the others breaks exactly one of them and must draw nothing.
    for (const FCase& Case : {FCase{"false victory", EBossState::Dead, true, "Ending", 2}, FCase{"plain death", EBossState::Dead, false, "Ending", 0},
                              FCase{"alive", EBossState::Idle, true, "Ending", 0}, FCase{"not the ending row", EBossState::Dead, true, "", 0}})
    {
        // The row, state and clock are written directly, without StartAttack, so every case begins
        // from a fresh copy of the row before its kind is replaced.
        W.Boss->CurrentAttack = Ending;
        W.Boss->CurrentAttack.Kind = Case.Kind;
        W.Boss->State = Case.State;
        W.Boss->bFalseVictoryRunning = Case.bFalseVictory;
        W.Boss->AttackClock = 0.6f;
        W.Field->FrameQuads.clear();
        W.Boss->DrawEndingRings(W.Player);
        const std::vector<FMorvekVfxParticle>& Quads = W.Field->FrameQuads;
        ASSERT_EQ(Quads.size(), Case.Rings) << Case.Name;
        if (Quads.size() < 2)
            continue;
        EXPECT_TRUE(Quads[0].Location.Equals(W.Boss->GetActorLocation() + FVector(0, 0, 60), 0.01));
        // The swelling fades more slowly than in an attack's cue rings: 1 - 0.1 * 2.5 = 0.75 of
        // 4.8 cm is left, giving a radius of 43.6 cm and a quad 87.2 cm wide.
        EXPECT_NEAR(Quads[0].StartSize.X, 2.0 * (40.0 + 4.8 * 0.75), 0.01) << "lit 0.1 s ago, fading at 2.5 per second";
        EXPECT_NEAR(Quads[1].StartSize.X, 2.0 * 70.0, 0.01);
        EXPECT_FLOAT_EQ(Quads[1].StartColor.A, 0.14f) << "its time has not come";
    }
    // The last case leaves her dead with the false victory running, so both are put back before
    // the world is torn down.
    W.Boss->State = EBossState::Idle;
    W.Boss->bFalseVictoryRunning = false;
}

TEST(BossRings, ARingQuadKeepsItsBandWithinBoundsAndFacesItsNormal)
{
    FVisualsWorld W;
    struct FCase
    {
        const char* Name;
        FVector Normal;
        float Radius, Thickness;
        bool bPulse;
        int32 Quads;
        float Band;
        FVector Facing;
    };
    // The band is the thickness as a share of the radius, held between 0.03 and 0.5: 10 / 100 is
    // 0.1, 40 / 20 would be 2 and becomes 0.5, and 1 / 400 is raised to 0.03. A pulsing ring has
    // 0.6 of the band. The normal need not have unit length, and a zero normal counts as straight
    // up.
    const FCase Cases[] = {
        {"a radius of 1 cm draws nothing", FVector(0, 0, 1), 1.0f, 5.0f, false, 0, 0.0f, FVector()},
        {"a plain band", FVector(0, 0, 2), 100.0f, 10.0f, false, 1, 0.1f, FVector(0, 0, 1)},
        {"a pulsing band is narrower", FVector(1, 0, 0), 100.0f, 10.0f, true, 1, 0.06f, FVector(1, 0, 0)},
        {"a band wider than half is held at half", FVector(0, 1, 0), 20.0f, 40.0f, false, 1, 0.5f, FVector(0, 1, 0)},
        {"a hairline is held at 0.03", FVector(0, 0, 0), 400.0f, 1.0f, false, 1, 0.03f, FVector(0, 0, 1)},
    };
    for (const FCase& Case : Cases)
    {
        W.Field->FrameQuads.clear();
        W.Boss->DrawRing(FVector(10, 20, 30), Case.Normal, Case.Radius, Case.Thickness, FLinearColor(1.0f, 0.2f, 0.0f, 0.8f), Case.bPulse);
        ASSERT_EQ(int32(W.Field->FrameQuads.size()), Case.Quads) << Case.Name;
        if (Case.Quads == 0)
            continue;
        const FMorvekVfxParticle& Q = W.Field->FrameQuads[0];
        // For a ring quad, Softness carries the band's share of the radius.
        EXPECT_NEAR(Q.Softness, Case.Band, 1e-5f) << Case.Name;
        EXPECT_TRUE(Q.Rotation.RotateVector(FVector(0, 0, 1)).Equals(Case.Facing, 1e-4)) << Case.Name;
        // Red keeps a warm floor under green and blue.
        EXPECT_NEAR(Q.StartColor.R, 1.25f, 1e-5f) << Case.Name;
        EXPECT_NEAR(Q.StartColor.G, 1.25f * 0.578f, 1e-5f) << Case.Name;
        EXPECT_NEAR(Q.StartColor.B, 1.25f * 0.102f, 1e-5f) << Case.Name;
    }
}
