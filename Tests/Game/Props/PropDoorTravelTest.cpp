// The travel request the door (and the scenes) use: through the flow's order, or the map itself.

#include "Support/MorvekFlowTestFixture.h"
#include "UI/MorvekUIDirector.h"

using FPropDoorTravel = FMorvekFlowTest;

TEST_F(FPropDoorTravel, NextSceneCompletesOtherScenesStart)
{
    Start("?Scene=Void");
    SettleTravel();
    ASSERT_EQ(Flow->GetCurrentScene(), FName("Void"));
    EXPECT_FALSE(UMorvekFlowSubsystem::TravelToScene(World(), NAME_None));
    EXPECT_FALSE(UMorvekFlowSubsystem::TravelToScene(nullptr, "Boss"));
    EXPECT_FALSE(Flow->IsTransitioning());

    // Breakout follows Void: the flow completes the scene.
    EXPECT_TRUE(UMorvekFlowSubsystem::TravelToScene(World(), "breakout"));
    EXPECT_TRUE(Flow->IsTransitioning());
    EXPECT_EQ(Flow->Transition.PendingScene, FName("Breakout"));
    // A request during a transition is dropped.
    EXPECT_TRUE(UMorvekFlowSubsystem::TravelToScene(World(), "Credits"));
    EXPECT_EQ(Flow->Transition.PendingScene, FName("Breakout"));
    SettleTravel();
    EXPECT_EQ(Flow->GetCurrentScene(), FName("Breakout"));

    // Any other scene is started by name.
    EXPECT_TRUE(UMorvekFlowSubsystem::TravelToScene(World(), "Tutorial"));
    EXPECT_EQ(Flow->Transition.PendingScene, FName("Tutorial"));
    SettleTravel();
    EXPECT_EQ(Flow->GetCurrentScene(), FName("Tutorial"));
}
