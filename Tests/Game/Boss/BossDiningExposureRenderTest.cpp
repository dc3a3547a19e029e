// The giant's dining world photographed offscreen in the boss scene: entering it switches the
// camera's eye adaptation on (a few pictures 0.05 s apart, to look at; the camera moves in them too,
// so the adaptation's rate is checked by the renderer's own test), and leaving gives the camera its
// settings back. Set MORVEK_FX_SHOTS to a folder to keep the pictures.
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossGiant.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Support/MorvekBossRenderTest.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/CameraComponent.h"

#include "Render/RenderFrameRecord.h"

#include <string>

namespace
{
FAttackTiming DiningRow()
{
    FAttackTiming Row;
    Row.AttackID = "giant_dining_shot";
    Row.Giant = "Mother";
    Row.GiantWorld = "Dining";
    Row.SnapSeconds = 0.6f;
    Row.WindupSeconds = 6.0f;
    FAttackHit Hit;
    Hit.TimeSeconds = 6.0f;
    Hit.TelegraphSeconds = 0.8f;
    Hit.Motion = "Overhead";
    Hit.DamageHP = 0.0f;
    Row.Hits = {Hit};
    return Row;
}

}

class BossDiningExposureRender : public FMorvekBossRenderTest
{
};

TEST_F(BossDiningExposureRender, TheDiningWorldAdaptsTheEyeAndGivesTheCameraBack)
{
    AMorvekBoss* Boss = StartBossScene();
    ASSERT_NE(Boss, nullptr);
    Boss->bForceReality = false;
    AMorvekPlayerCharacter* Player = Boss->FindPlayer();
    ASSERT_TRUE(Player && Player->Reality && Player->Camera);
    Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    Player->Reality->bThirdPerson = true;
    Step(30);
    const FPostProcessSettings Before = Player->Camera->PostProcessSettings;
    ASSERT_FALSE(Before.bOverride_AutoExposureMethod);

    Boss->StartAttack(DiningRow());
    for (int32 I = 0; I < 400 && !(Boss->Giant && Boss->Giant->bArenaHidden); ++I)
        Step(1);
    ASSERT_TRUE(Boss->Giant && Boss->Giant->bArenaHidden);
    ASSERT_TRUE(Player->Camera->PostProcessSettings.bOverride_AutoExposureMethod);

    EXPECT_EQ(Player->Camera->PostProcessSettings.AutoExposureSpeedUp, Boss->Giant->WorldExposureSpeed);
    for (int32 Shot = 0; Shot < 4; ++Shot)
    {
        const FImage Picture = Shoot(("boss_dining_exposure_" + std::to_string(Shot)).c_str());
        ASSERT_GT(Picture.Width, 0);
        EXPECT_TRUE(Offscreen->Renderer.GetLastFrame().GetMainView()->PostProcess.bAutoExposure);
        Step(5);
    }

    for (int32 I = 0; I < 900 && Boss->IsAttacking(); ++I)
        Step(1);
    Step(20);
    const FPostProcessSettings& After = Player->Camera->PostProcessSettings;
    EXPECT_FALSE(After.bOverride_AutoExposureMethod);
    EXPECT_FALSE(After.bOverride_AutoExposureSpeedUp);
    EXPECT_FALSE(After.bOverride_AutoExposureSpeedDown);
    Stop();
}
