// The giant crab mesh the "Arena.Crab" slot names: its proportions, and feet where the arena's
// sea sprays rise, so the spray and the legs meet.

#include "Render/MeshRegistry.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(GiantCrabMesh, StandsOnTheArenaLegTipsAndIsAboutAThirdAsHighAsWide)
{
    const auto Mesh = FMeshRegistry::Get().Find("/Game/MorvekDemo/Art/Arena/giant_crab/StaticMeshes/SM_GiantCrab.SM_GiantCrab");
    ASSERT_NE(Mesh, nullptr);
    ASSERT_TRUE(Mesh->IsValid());
    const FMeshBounds& B = Mesh->Bounds;
    const double Width = 2.0 * std::max(B.BoxExtent.X, B.BoxExtent.Y);
    EXPECT_NEAR(2.0 * B.BoxExtent.Z / Width, 0.35, 0.03);
    EXPECT_NEAR(B.Origin.Z - B.BoxExtent.Z, 0.0, 0.5) << "the feet stand on z 0";

    // The tip table the arena's sprays use, in model units: a vertex on the ground near each.
    struct FTip
    {
        float X, Y;
    };
    const FTip Tips[] = {{-72, -40}, {72, -40}, {-80, -8}, {80, -8}, {-74, 22}, {74, 22}, {-28, 56}, {28, 56}};
    for (const FTip& Tip : Tips)
    {
        bool bFoot = false;
        for (const FVector3f& P : Mesh->Positions)
            bFoot = bFoot || (P.Z < 1.0f && std::hypot(P.X - Tip.X, P.Y - Tip.Y) < 4.0f);
        EXPECT_TRUE(bFoot) << Tip.X << ", " << Tip.Y;
    }
    // The claws reach forward (+Y), past the back legs' reach behind.
    EXPECT_GT(B.Origin.Y + B.BoxExtent.Y, -(B.Origin.Y - B.BoxExtent.Y));
}
