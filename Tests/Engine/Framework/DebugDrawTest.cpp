// The world's debug shape list: one-frame, timed and persistent shapes.
#include "FrameworkTestTypes.h"

#include "Framework/Components/DebugDrawList.h"

#include <gtest/gtest.h>

TEST(DebugDrawTest, ShapesLiveForAFrameTheirLifeTimeOrUntilFlushed)
{
    FTestWorld World;
    // A reference to the world's own list, so the checks after each tick see its current entries.
    const FDebugDrawList& List = World->GetDebugDrawList();
    DrawDebugLine(World.Get(), FVector(0, 0, 0), FVector(100, 0, 0), FColor::Red);
    DrawDebugBox(World.Get(), FVector(0, 0, 0), FVector(10, 20, 30), FColor::Green, false, 0.5f);
    DrawDebugSphere(World.Get(), FVector(0, 0, 0), 25.0f, 12, FColor::Blue, true);
    DrawDebugCapsule(World.Get(), FVector(0, 0, 88), 88.0f, 34.0f, FQuat::Identity, FColor::Yellow, false, -1.0f, 1, 2.0f);
    // A null world is ignored: five draw calls leave four entries.
    DrawDebugLine(nullptr, FVector(0, 0, 0), FVector(1, 0, 0), FColor::Red);
    ASSERT_EQ(List.GetEntries().size(), 4u);
    EXPECT_EQ(List.GetEntries()[1].Shape, EDebugShape::Box);
    EXPECT_TRUE(List.GetEntries()[1].Extent.Equals(FVector(10, 20, 30)));
    EXPECT_EQ(List.GetEntries()[3].DepthPriority, 1);
    EXPECT_DOUBLE_EQ(List.GetEntries()[3].HalfHeight, 88.0);

    // Drawn this frame; the next tick drops the one-frame shapes.
    World.Tick(1, 0.25);
    // The line and the capsule, whose life time is -1, are gone. The box has 0.5 - 0.25 = 0.25 s
    // left, and the sphere was drawn as persistent.
    EXPECT_EQ(List.GetEntries().size(), 2u);
    World.Tick(1, 0.25);
    EXPECT_EQ(List.GetEntries().size(), 1u) << "the timed box is gone after its half second";
    // Another 2.5 s do not age the persistent sphere; it stays until the flush.
    World.Tick(10, 0.25);
    ASSERT_EQ(List.GetEntries().size(), 1u);
    EXPECT_EQ(List.GetEntries()[0].Shape, EDebugShape::Sphere);
    World->GetDebugDrawList().FlushPersistent();
    EXPECT_TRUE(List.GetEntries().empty());
}
