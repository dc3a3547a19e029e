// Building the dream scene from level text: blocks from the grid, ceilings, the pictures, the
// objects and the placeholder pane.

#include "Support/DreamTestWorld.h"

#include "Dream/MorvekDreamMirror.h"
#include "Dream/MorvekDreamMirrorStub.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <algorithm>

namespace
{
// Blocks as (left column, top row, width, height) in tiles, sorted, read back from their placement.
struct FTileRect
{
    int32 X, Y, W, H;
    // Compares X first, then Y, W and H, so the expected lists below must stand in that order: by
    // left column, then by top row.
    auto operator<=>(const FTileRect&) const = default;
};

// Works back from a block's centre and scale to tiles: a scale of 1 is 100 cm and a tile is 64 cm.
// Rows count down while Z goes up, so the top row is the drop from the origin to the block's upper
// face. A block centred 64 cm right of the origin with an X scale of 1.28 is 128 cm wide, so it
// starts at column 0 and spans 2 tiles.
std::vector<FTileRect> BlockRects(const AMorvekDreamScene& Scene)
{
    const FVector O = GetDreamOrigin();
    std::vector<FTileRect> Out;
    for (const auto& Block : Scene.Blocks)
    {
        const FVector C = Block->GetRelativeLocation();
        const FVector S = Block->GetRelativeScale3D() * 100.0;
        Out.push_back({int32(std::lround((C.X - S.X / 2.0 - O.X) / 64.0)), int32(std::lround((O.Z - (C.Z + S.Z / 2.0)) / 64.0)),
                       int32(std::lround(S.X / 64.0)), int32(std::lround(S.Z / 64.0))});
    }
    // Sorted so that the order in which the scene makes its blocks does not matter to the tests.
    std::sort(Out.begin(), Out.end());
    return Out;
}

// Rows run from top to bottom and their count becomes H; W is taken as given, not measured from
// the rows. Extra lands inside the JSON object straight after the "solid" array, so it has to
// bring its own leading comma.
FString Grid(int32 W, std::initializer_list<const char*> Rows, const char* Extra = "")
{
    FString Text = Printf(R"({"W": %d, "H": %d, "solid": [)", W, int32(Rows.size()));
    bool bFirst = true;
    for (const char* Row : Rows)
    {
        Text += Printf(bFirst ? "\"%s\"" : ", \"%s\"", Row);
        bFirst = false;
    }
    return Text + "]" + Extra + "}";
}
}

TEST(DreamSceneBuild, SpansContinueARectangleOnlyWithTheSameColumns)
{
    struct FCase
    {
        FString Level;
        std::vector<FTileRect> Expected;
    };
    // In the first two cases the rows cover different columns, so each keeps its own block. In the
    // third both rows cover columns 2 to 5 and merge into one 4 by 2 block. The fourth has the
    // same grid, but its fill ranges meet at column 4, which cuts that block into two 2 by 2
    // halves.
    const std::vector<FCase> Cases = {
        {Grid(2, {"#.", "##"}), {{0, 0, 1, 1}, {0, 1, 2, 1}}},
        {Grid(2, {"##", "#."}), {{0, 0, 2, 1}, {0, 1, 1, 1}}},
        {Grid(8, {"..####..", "..####.."}), {{2, 0, 4, 2}}},
        {Grid(8, {"..####..", "..####.."}, R"(, "fillRanges": [{"x0": 0, "x1": 4}, {"x0": 4, "x1": 8, "topIndex": 1}])"),
         {{2, 0, 2, 2}, {4, 0, 2, 2}}},
    };
    for (const FCase& C : Cases)
    {
        FDreamTestWorld W(C.Level);
        ASSERT_TRUE(W.Scene->bLevelLoaded) << C.Level;
        EXPECT_EQ(BlockRects(*W.Scene), C.Expected) << C.Level;
    }
    FDreamTestWorld Split(Cases[3].Level);
    EXPECT_EQ(Split.Scene->BlockMaterials.size(), 2u);   // one per fill key
}

TEST(DreamSceneBuild, CeilingsCollideAboveTheirUnderside)
{
    // A one-tile ceiling and a two-tile ceiling over open space, and a floor on the bottom row.
    FDreamTestWorld W(Grid(5, {"#.##.", "..##.", ".....", "#####"}));
    AMorvekDreamScene& S = *W.Scene;
    const FVector O = GetDreamOrigin();
    struct FCase
    {
        int32 Col;
        double CollisionBottomAboveUnderside;
    };
    // The ceiling over column 0 is 64 cm thick and the one over column 2 is 128 cm, so in both the
    // collision starts inside the drawn block, 52 or 72 cm up from its underside.
    for (const FCase& C : {FCase{0, 52.0}, FCase{2, 72.0}})
    {
        const double X = O.X + 64.0 * C.Col + 32.0;
        // If neither piece is found the difference stays 0, and if just one is found it is huge;
        // either way the check at the end of the loop fails.
        double Underside = 1e9, CollisionBottom = 1e9;
        // Picks pieces that span X, are under 300 cm tall and have the 384 cm depth. The floor
        // passes this too, so both loops also ask for a centre less than 200 cm below the origin:
        // the floor's is 224 cm below, the ceilings' 32 and 64.
        const auto Holds = [X](const UStaticMeshComponent* Part) {
            const FVector Size = Part->GetRelativeScale3D() * 100.0;
            return std::fabs(Part->GetRelativeLocation().X - X) < Size.X / 2.0 && Size.Z < 300.0 && std::fabs(Size.Y - 384.0) < 1e-6;
        };
        for (const auto& Block : S.Blocks)
            if (Holds(Block) && Block->GetRelativeLocation().Z > O.Z - 200.0)
            {
                Underside = Block->GetRelativeLocation().Z - Block->GetRelativeScale3D().Z * 50.0;
                EXPECT_FALSE(Block->IsCollisionEnabled());
            }
        // The drawn ceiling block has its collision off; a separate hidden part carries it
        // instead.
        for (const auto& Part : S.Parts)
            if (Holds(Part) && !Part->IsVisible() && Part->GetRelativeLocation().Z > O.Z - 200.0)
            {
                CollisionBottom = Part->GetRelativeLocation().Z - Part->GetRelativeScale3D().Z * 50.0;
                EXPECT_TRUE(Part->IsCollisionEnabled());
            }
        EXPECT_NEAR(CollisionBottom - Underside, C.CollisionBottomAboveUnderside, 1e-6) << "column " << C.Col;
    }
    // The floor on the bottom row collides as drawn.
    const auto Floor = std::find_if(S.Blocks.begin(), S.Blocks.end(), [](const auto& B) { return B->GetRelativeScale3D().X > 3.0; });
    ASSERT_NE(Floor, S.Blocks.end());
    EXPECT_TRUE((*Floor)->IsCollisionEnabled());
}

TEST(DreamSceneBuild, ObjectsSpawnThroughTheRegistryAndAMissingMirrorGetsThePane)
{
    // Declared before W because W builds the level in its constructor, so the kind must already be
    // gone by then.
    const FScopedDreamKindRemoved NoMirror("mirror");
    FDreamTestWorld W(Grid(4, {"....", "####"}, R"(, "start": {"x": 20, "y": 16},
        "objects": [{"type": "mirror", "x": 40, "y": 16, "extra": 1}, {"type": "flask", "x": 8},
                    {"type": "waterfall", "x": 8, "y0": 0, "y1": 30}, 12, {"type": "lantern"}])"));
    AMorvekDreamScene& S = *W.Scene;
    EXPECT_EQ(S.SpawnedCount, 0);
    EXPECT_EQ(S.SkippedCount, 4);   // mirror, flask, waterfall, lantern; 12 is no record
    // The pane is listed among the spawned actors although SpawnedCount stays 0 and the mirror
    // record counts as skipped.
    ASSERT_EQ(S.SpawnedActors.size(), 1u);
    auto* Stub = Cast<AMorvekDreamMirrorStub>(S.SpawnedActors[0].Get());
    ASSERT_NE(Stub, nullptr);
    // The lift of 128 cm is half the pane's height of 256 cm, which is its Z scale of 2.56.
    EXPECT_EQ(Stub->GetActorLocation(), DreamPixelToWorld(40, 16, 0) + FVector(0, 0, 128));
    EXPECT_EQ(Stub->Pane->GetRelativeScale3D(), FVector(0.48, 0.3, 2.56));
    EXPECT_EQ(W.Start.GetLocation(), DreamPixelToWorld(20, 16, 0) + FVector(0, 0, 90));
}

TEST(DreamSceneBuild, TheMirrorKindSpawnsTheMirrorAndReadsNoRecord)
{
    FDreamTestWorld W(Grid(4, {"....", "####"}, R"(, "start": {"x": 20, "y": 16},
        "objects": [{"type": "mirror", "x": 40, "y": 16, "hp": 9, "FallSeconds": 5}])"));
    AMorvekDreamScene& S = *W.Scene;
    EXPECT_EQ(S.SpawnedCount, 1);
    EXPECT_EQ(S.SkippedCount, 0);
    ASSERT_EQ(S.SpawnedActors.size(), 1u);
    auto* Mirror = Cast<AMorvekDreamMirror>(S.SpawnedActors[0].Get());
    ASSERT_NE(Mirror, nullptr);
    // Unlike the placeholder pane, the mirror stands right on its pixel, with no lift.
    EXPECT_EQ(Mirror->GetActorLocation(), DreamPixelToWorld(40, 16, 0));
    EXPECT_EQ(Mirror->GetActorRotation(), FRotator(0, 0, 0));
    EXPECT_FLOAT_EQ(Mirror->FallSeconds, 0.62f);   // the record is not read
}

TEST(DreamSceneBuild, PicturesAndTheBackdrop)
{
    FDreamTestWorld W(Grid(4, {"....", "####"}, R"(, "foregroundAtlas": [64, 32],
        "foregroundPieces": [{"f": 1.2, "x0": 0, "y0": 0, "x1": 32, "y1": 16}])"));
    AMorvekDreamScene& S = *W.Scene;
    ASSERT_NE(S.TerrainLayer, nullptr);
    ASSERT_NE(S.BackLayer, nullptr);
    EXPECT_EQ(S.FrontLayer, nullptr);
    EXPECT_DOUBLE_EQ(S.TerrainLayer->GetRelativeLocation().Y, -60.0);
    // The side camera looks along negative Y, so the back layer lies 20 cm behind the terrain
    // layer.
    EXPECT_DOUBLE_EQ(S.BackLayer->GetRelativeLocation().Y, -80.0);
    // The level is 4 by 2 tiles, 256 by 128 cm, hence these scales.
    EXPECT_EQ(S.TerrainLayer->GetRelativeScale3D(), FVector(2.56, 1.28, 1.0));
    ASSERT_EQ(S.Level.ForegroundPieces.size(), 1u);
    EXPECT_NE(S.Level.ForegroundPieces[0].Plane, nullptr);
    ASSERT_NE(S.BackdropMaterial, nullptr);
    FLinearColor Tint;
    ASSERT_TRUE(S.BackdropMaterial->GetVectorParameterValue("Tint", Tint));
    EXPECT_EQ(Tint, FLinearColor(0.05f, 0.03f, 0.02f, 1.0f));
    EXPECT_FALSE(S.bGroundBandsBuilt);
}

TEST(DreamSceneBuild, AnUnusableLevelBuildsNothing)
{
    // H says three rows but "solid" holds one, which is enough to reject the level.
    FDreamTestWorld W(R"({"W": 3, "H": 3, "solid": ["###"]})");
    EXPECT_FALSE(W.Scene->bLevelLoaded);
    EXPECT_TRUE(W.Scene->Parts.empty());
    // With no level to take a start from, the player start falls back to this fixed point.
    EXPECT_EQ(W.Start.GetLocation(), FVector(0, 0, 200));
    W.BeginPlay();
    W.Tick(3);   // idle, no player taken over
    EXPECT_EQ(W.Scene->GetBoundPlayer(), nullptr);
}

TEST(DreamSceneBuild, WarpPointsStandAPlayer90CmAboveTheirPixel)
{
    FDreamTestWorld W(Grid(4, {"....", "####"}, R"(, "start": {"x": 20, "y": 16},
        "warps": {"walljump": {"x": 40, "y": 16}, "mirror_near": {"x": 12.5, "y": 8}})"));
    const AMorvekDreamScene& S = *W.Scene;
    EXPECT_EQ(S.GetWarpPoint(FName("walljump")), DreamPixelToWorld(40, 16, 0) + FVector(0, 0, 90));
    EXPECT_EQ(S.GetWarpPoint(FName("WallJump")), S.GetWarpPoint(FName("walljump")));   // names ignore case
    EXPECT_EQ(S.GetWarpPoint(FName("mirror_near")), DreamPixelToWorld(12.5f, 8, 0) + FVector(0, 0, 90));
    // An unknown name gives the bare zero vector, without the 90 cm lift that a known point gets.
    EXPECT_EQ(S.GetWarpPoint(FName("nowhere")), FVector::ZeroVector);
}
