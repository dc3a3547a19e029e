/*
 * Checks the claw arm's height grid against the arm mesh it describes, and against odd or unusable
 * text. MeshBackHeight works out a height from the mesh's vertices for the place of a grid cell,
 * so the grid and the mesh are compared cell by cell. The other tests pass JSON text to
 * ParseClawProfile and read the Profile fields it leaves; the last one then runs a slam, which
 * depends on the failed parses before it having left no profile.
 */
#include "Arena/MorvekClawArmShape.h"
#include "Support/ArenaTestWorld.h"

#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Render/MeshRegistry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using ArenaClawProfile = FArenaTestWorld;

// The back's height of the mesh's own ring at Along, at Across: the highest crossing of the
// ring's edges behind the axis (x < 0). False when no ring lies at Along or Across is off it.
bool MeshBackHeight(const FMeshData& Mesh, double Along, double Across, double& OutHeight)
{
    std::vector<FVector3f> Ring;
    // Mesh Z runs along the arm, Y across it and X through it, with the back at negative X.
    for (const FVector3f& P : Mesh.Positions)
        if (std::abs(P.Z - Along) < 1e-3 && P.X <= 1e-4)
            Ring.push_back(P);
    if (Ring.size() < 3)
        return false;
    // Vertices come in mesh order; sorting by Y makes neighbours in the list stand for the ring's
    // edges.
    std::sort(Ring.begin(), Ring.end(), [](const FVector3f& A, const FVector3f& B) { return A.Y < B.Y; });
    for (size_t I = 0; I + 1 < Ring.size(); ++I)
    {
        const FVector3f& A = Ring[I];
        const FVector3f& B = Ring[I + 1];
        // A pair at the same Y is passed over, since it would make the division below divide by
        // zero.
        if (Across < A.Y || Across > B.Y || B.Y - A.Y < 1e-6)
            continue;
        const double T = (Across - A.Y) / (B.Y - A.Y);
        // With A at Y 0, X -1 and B at Y 2, X -3, an Across of 0.5 gives T 0.25 and X -1.5, so the
        // height is 1.5.
        OutHeight = -(A.X + T * (B.X - A.X));
        return true;
    }
    return false;
}
}

TEST_F(ArenaClawProfile, TheShippedFileMatchesTheArmMesh)
{
    MakeArena();
    ASSERT_GE(Hazards->ProfileRows, 48) << "rows reach past the stand depth";
    EXPECT_NEAR(Hazards->ProfileAlongStart, -47.58f, 1e-4);
    EXPECT_NEAR(Hazards->ProfileAlongStep, 0.4f, 1e-6);
    const std::shared_ptr<const FMeshData> Mesh = FMeshRegistry::Get().Find("/Game/MorvekDemo/Art/Arena/claw_arm/SM_MorvekArena_ClawArm");
    ASSERT_TRUE(Mesh);
    EXPECT_NEAR(Mesh->Bounds.Origin.Z - Mesh->Bounds.BoxExtent.Z, -47.58, 0.01) << "the tip";
    EXPECT_NEAR(Mesh->Bounds.Origin.Z + Mesh->Bounds.BoxExtent.Z, 47.49, 0.01) << "the base";

    int32 Surfaced = 0;
    for (int32 R = 0; R < Hazards->ProfileRows; ++R)
        for (int32 C = 0; C < Hazards->ProfileColumns; ++C)
        {
            const double Along = Hazards->ProfileAlongStart + R * Hazards->ProfileAlongStep;
            const double Across = C * Hazards->ProfileAcrossStep - Hazards->ProfileAcrossHalf;
            const float Cell = Hazards->ProfileHeights[size_t(R * Hazards->ProfileColumns + C)];
            double H;
            const bool bOnMesh = MeshBackHeight(*Mesh, Along, Across, H);
            // The check runs one way: a surface cell must lie on the mesh, but an empty cell over
            // the mesh is not reported.
            if (Cell > Hazards->ProfileNoSurface + 1.0f)
            {
                ASSERT_TRUE(bOnMesh) << "row " << R << " column " << C;
                EXPECT_NEAR(Cell, H, 0.01) << "row " << R << " column " << C;
                ++Surfaced;
            }
        }
    // Without this count a grid of empty cells would pass the loop above; 48 rows need more than
    // 240 surface cells.
    EXPECT_GT(Surfaced, Hazards->ProfileRows * 5);
    // The stand depth: the middle column is surface there.
    const double StandRow = 95.07 / Hazards->Tuning.Claws.ArmLengthCm * Hazards->Tuning.Claws.StandFromTipCm / Hazards->ProfileAlongStep;
    // 95.07 is the mesh's length, 47.58 + 47.49, so StandRow is the stand depth turned from
    // centimetres into mesh units and then into rows from the tip. K and K + 1 are the rows on
    // either side of it.
    const int32 K = int32(StandRow);
    ASSERT_LT(K + 1, Hazards->ProfileRows);
    EXPECT_GT(Hazards->ProfileHeights[size_t(K * Hazards->ProfileColumns + Hazards->ProfileColumns / 2)], 0.5f);
    EXPECT_GT(Hazards->ProfileHeights[size_t((K + 1) * Hazards->ProfileColumns + Hazards->ProfileColumns / 2)], 0.5f);
}

TEST_F(ArenaClawProfile, ShortRowsAndOddCellsReadAsNoSurface)
{
    MakeArena();
    ASSERT_TRUE(Hazards->ParseClawProfile(R"({"AlongStart": -1, "AlongStep": 0.5, "AcrossHalf": 1, "AcrossStep": 1, "NoSurface": -50,
        "Rows": [[1, 2, 3], [4], [5, "x", 7, 8]]})"));
    EXPECT_EQ(Hazards->ProfileRows, 3);
    EXPECT_EQ(Hazards->ProfileColumns, 3);
    // The short second row is filled up with the NoSurface value -50, the text cell becomes -50
    // too, and the fourth value of the last row, 8, is dropped.
    const std::vector<float> Expect = {1, 2, 3, 4, -50, -50, 5, -50, 7};
    EXPECT_EQ(Hazards->ProfileHeights, Expect);
}

TEST_F(ArenaClawProfile, UnusableProfilesGiveNoSurfaces)
{
    MakeArena();
    struct FCase
    {
        const char* Why;
        const char* Text;
    };
    const FCase Cases[] = {
        {"one row", R"({"AlongStart": 0, "AlongStep": 0.4, "AcrossHalf": 1, "AcrossStep": 0.5, "Rows": [[1, 2, 3, 4, 5]]})"},
        {"empty first row", R"({"AlongStart": 0, "AlongStep": 0.4, "AcrossHalf": 1, "AcrossStep": 0.5, "Rows": [[], [1, 2]]})"},
        {"no step", R"({"AlongStart": 0, "AlongStep": 0, "AcrossHalf": 1, "AcrossStep": 0.5, "Rows": [[1, 2], [1, 2]]})"},
        {"not JSON", "rows: 1"},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_FALSE(Hazards->ParseClawProfile(C.Text)) << C.Why;
        // MakeArena has already loaded a usable profile, so a refused text must also clear what
        // was there before.
        EXPECT_EQ(Hazards->ProfileRows, 0) << C.Why;
        EXPECT_TRUE(Hazards->ProfileHeights.empty()) << C.Why;
    }
    // A slam placed without a profile stands its claws at their top heights, nothing out of range.
    Hazards->SetClawsOut(true);
    BeginPlay();
    Step(1);
    ASSERT_TRUE(Hazards->StartHazard(EMorvekArenaHazard::ClawSlam));
    for (const FMorvekSlamClaw& Claw : Hazards->SlamClaws)
        EXPECT_FLOAT_EQ(Claw.HoldHeight, Claw.TopHeight);
    const float Impact = Hazards->SlamClaws.back().ImpactSeconds;
    while (World->GetTimeSeconds() < Impact + 0.05)
        Step(1);
    EXPECT_EQ(Hazards->CountBuiltClaws(), int32(Hazards->SlamClaws.size()));
    for (const FMorvekClawArm& Arm : Hazards->Arms)
        EXPECT_EQ(Arm.Surface.Rows, 0) << "no 3D surface without a profile";
}
