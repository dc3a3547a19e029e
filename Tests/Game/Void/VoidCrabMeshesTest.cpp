// The void's ferry crab as shipped: its slots name meshes built in code that become the walkable
// shell and the real claw pair, and with them a rider is lifted in the claws, stands on the shell
// he sees and stays on it while the crab walks the whole crossing.

#include "Support/PropCrabTestWorld.h"

#include "Framework/Components/StaticMeshComponent.h"

#include <algorithm>

using VoidCrabMeshes = FPropCrabTestWorld;

TEST_F(VoidCrabMeshes, TheShippedCrabCarriesItsRiderOnItsOwnShell)
{
    UseShippedSlots();
    PlaceFeet(FVector(0, -350, 0));   // in front of the crab, which faces -Y
    AMorvekPropCrab* Crab = SpawnCrab();
    ASSERT_TRUE(Crab->IsSlotApplied());
    EXPECT_TRUE(Crab->bShellCollision);
    ASSERT_EQ(Crab->RealClawPivots.size(), 2u);
    // The legs reach the floor; the shell's top over the back spot is above the old core's 40.
    EXPECT_NEAR(Crab->SlotMesh->GetBounds().GetBox().Min.Z, 0.0, 20.0);
    const float ShellTop = Crab->GetShellTop(Crab->BackSpot);
    EXPECT_GT(ShellTop, 60.0f);
    EXPECT_LT(ShellTop, 120.0f);

    float HighestLift = 0.0f;
    ASSERT_GT(TickUntil(
                  [&] {
                      if (Player->GetHolder() == Crab)
                          HighestLift = std::max(HighestLift, Crab->ClawLift);
                      return Crab->State == EMorvekCrabState::Carrying;
                  },
                  1000),
              0);
    EXPECT_GE(HighestLift, 75.0f) << "the claws lift him over the shell";
    ASSERT_GT(TickUntil([&] { return Move->IsMovingOnGround(); }, 240), 0);
    const auto Gap = [&] {
        const FVector Top = Crab->Body->GetComponentTransform().TransformPosition(FVector(Crab->BackSpot.X, Crab->BackSpot.Y, ShellTop));
        return Player->GetActorLocation().Z - HalfHeight() - Top.Z;
    };
    EXPECT_GT(Gap(), -3.0);
    EXPECT_LT(Gap(), 8.0);
    // Halfway across, walking and bobbing, he still stands on it.
    ASSERT_GT(TickUntil([&] { return Crab->Progress > 0.5f; }, 1200), 0);
    EXPECT_TRUE(Move->IsMovingOnGround());
    EXPECT_GT(Gap(), -3.0);
    EXPECT_LT(Gap(), 8.0);
    ASSERT_GT(TickUntil([&] { return Crab->CarryCount == 1; }, 2400), 0);
    EXPECT_EQ(Crab->FallCount, 0);
}
