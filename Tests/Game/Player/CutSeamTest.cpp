// The cut seam: its crack, and the shifts its hits ask for.

#include "Support/PlayerTestTypes.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Player/CutSeam.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Player/RealityComponent.h"

#include <gtest/gtest.h>

namespace
{
// A player and a seam, ready for use. The two ticks let the seam finish its setup, as the crack
// test looks at the parts without running the world any further.
struct FSeamWorld : FPlayerTestWorld
{
    FSeamWorld()
    {
        SpawnPlayer();
        Seam = World->SpawnActor<ACutSeam>(FVector(100.0, 0.0, 130.0), FRotator());
        Tick(2);
    }
    ACutSeam* Seam = nullptr;
};
}

TEST(CutSeam, BuildsItsCrackAndPulses)
{
    FSeamWorld W;
    EXPECT_TRUE(W.Seam->bCrackBuilt);
    EXPECT_FALSE(W.Seam->Mesh->GetVisibleFlag());
    std::vector<UStaticMeshComponent*> Parts;
    W.Seam->GetComponents(Parts);
    // The seam's own hidden mesh, plus 8 * 3 = 24 crack parts, makes 25.
    EXPECT_EQ(Parts.size(), 1u + 8u * 3u);
    ASSERT_NE(W.Seam->Material.Get(), nullptr);
    EXPECT_EQ(W.Seam->Mesh->GetRelativeScale3D(), FVector(0.12, 1.2, 2.6));
}

TEST(CutSeam, AToggleSeamShiftsIntoThreeDAndBack)
{
    FSeamWorld W;
    W.Seam->OnSwordHit(W.Player, 1.0f);
    EXPECT_EQ(W.Seam->SeamUses, 1);
    EXPECT_TRUE(W.Player->Reality->bShifting);
    EXPECT_EQ(W.Player->Reality->ToMode, ERealityMode::FirstPerson3D);

    W.Seam->OnSwordHit(W.Player, 1.0f);   // during the shift: refused, not counted
    EXPECT_EQ(W.Seam->SeamUses, 1);

    W.RunFor(1.0);
    ASSERT_EQ(W.Player->GetRealityMode(), ERealityMode::FirstPerson3D);
    // A full second has passed since the counted hit, so the 0.4 s cannot run from that hit; the
    // seam takes the next one only after a further 0.4 s.
    W.Seam->OnSwordHit(W.Player, 1.0f);   // inside the 0.4 s cooldown
    EXPECT_EQ(W.Seam->SeamUses, 1);
    W.RunFor(0.4);
    W.Seam->OnSwordHit(W.Player, 1.0f);
    EXPECT_EQ(W.Seam->SeamUses, 2);
    EXPECT_EQ(W.Player->Reality->ToMode, ERealityMode::Side2D);
}

TEST(CutSeam, AFixedTargetSeamIgnoresHitsInItsModeAndOtherStrikers)
{
    FSeamWorld W;
    W.Seam->bToggle = false;
    W.Seam->TargetMode = ERealityMode::FirstPerson3D;
    W.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    // Longer than the 0.4 s cooldown, so the refusal below comes from the player already being in
    // the target mode.
    W.RunFor(0.5);
    W.Seam->OnSwordHit(W.Player, 1.0f);
    EXPECT_EQ(W.Seam->SeamUses, 0);
    EXPECT_FALSE(W.Player->Reality->bShifting);

    W.Player->Reality->SetModeImmediate(ERealityMode::Side2D);
    W.RunFor(0.5);
    W.Seam->OnSwordHit(W.Floor, 1.0f);
    EXPECT_EQ(W.Seam->SeamUses, 0);
    // The same hit from the player counts at once, which shows the seam was ready and that the
    // floor was refused as a striker.
    W.Seam->OnSwordHit(W.Player, 1.0f);
    EXPECT_EQ(W.Seam->SeamUses, 1);
}
