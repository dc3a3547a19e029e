// Brood crabs photographed offscreen in the boss scene: thrown crabs wear the crab mesh, not the
// stand-in box. Set MORVEK_FX_SHOTS to a folder to keep the picture.
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBroodCrab.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Support/MorvekBossRenderTest.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/Controller.h"
#include "Render/RenderFrameRecord.h"

class BossBroodRender : public FMorvekBossRenderTest
{
};

TEST_F(BossBroodRender, BroodCrabsStandAsCrabsIn3D)
{
    AMorvekBoss* Boss = StartBossScene();
    ASSERT_NE(Boss, nullptr);
    Boss->bForceReality = false;
    AMorvekPlayerCharacter* Player = Boss->FindPlayer();
    ASSERT_TRUE(Player && Player->Reality);
    Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    Player->Reality->bThirdPerson = true;
    Step(60);

    // Three crabs landing a few metres ahead of the player, across the view.
    const FVector At = Player->GetActorLocation();
    const FVector Ahead = (Boss->GetActorLocation() - At).GetSafeNormal2D();
    const FVector Side(-Ahead.Y, Ahead.X, 0.0);
    if (AController* Controller = Player->GetController())
        Controller->SetControlRotation(FRotator(-22.0, Ahead.Rotation().Yaw, 0.0));
    std::vector<AMorvekBroodCrab*> Crabs;
    for (const double Across : {-130.0, 0.0, 130.0})
    {
        const FVector Land = At + Ahead * 330.0 + Side * Across - FVector(0.0, 0.0, 88.0);
        auto* Crab = World()->SpawnActor<AMorvekBroodCrab>(Land + FVector(0.0, 0.0, 200.0), FRotator::ZeroRotator);
        ASSERT_NE(Crab, nullptr);
        Crab->Launch(Land + FVector(0.0, 0.0, 200.0), Land);
        Crabs.push_back(Crab);
    }
    Step(50);   // landed and skittering toward the player
    Shoot("boss_brood_crabs_3d");
    const FRenderViewRecord* Main = Offscreen->Renderer.GetLastFrame().GetMainView();
    ASSERT_NE(Main, nullptr);
    for (const AMorvekBroodCrab* Crab : Crabs)
    {
        EXPECT_GT(Main->DrawList.CountPrimitiveDraws(Crab->Visual->GetPrimitiveHandle()), 0);
        EXPECT_EQ(Main->DrawList.CountPrimitiveDraws(Crab->Box->GetPrimitiveHandle()), 0);
    }
    Stop();
}
