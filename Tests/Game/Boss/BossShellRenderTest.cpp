// The boss's shell as shipped, photographed offscreen in the boss scene: the tiled ring with its
// mirror in the seam's slot and the flat front shell, in 3D and in the side view. Set
// MORVEK_FX_SHOTS to a folder to keep the pictures.
#include "Boss/MorvekAttackTarget.h"
#include "Boss/MorvekBoss.h"
#include "Game/MorvekGameMode.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekReflectionPane.h"
#include "Support/MorvekBossRenderTest.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/MeshComponent.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/Components/SceneCaptureComponent2D.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/Controller.h"


namespace
{
FAttackTiming ShellRow(bool bAllRound)
{
    FAttackTiming Row;
    Row.AttackID = bAllRound ? "shell_shot_ring" : "shell_shot_front";
    Row.Kind = "ShellShield";
    Row.WindupSeconds = 1.0f;
    Row.ShieldHoldSeconds = 30.0f;
    Row.ShieldAllRound = bAllRound;
    return Row;
}

class BossShellRender : public FMorvekBossRenderTest
{
protected:
    // The boss scene with the boss standing still, the player in View looking at her a little down.
    AMorvekBoss* StartScene(ERealityMode View)
    {
        Boss = StartBossScene();
        if (!Boss)
            return nullptr;
        Boss->bForceReality = false;
        Player = Boss->FindPlayer();
        if (!Player || !Player->Reality)
            return nullptr;
        if (Player->Reality->Mode != View)
            Player->Reality->SetModeImmediate(View);
        Step(120);
        if (View != ERealityMode::Side2D)
        {
            Player->Reality->bThirdPerson = true;
            LookAtBoss();
        }
        Step(30);
        return Boss;
    }

    void LookAtBoss()
    {
        if (AController* Controller = Player->GetController())
        {
            const FRotator Look = (Boss->GetActorLocation() - Player->GetActorLocation()).Rotation();
            Controller->SetControlRotation(FRotator(-8.0, Look.Yaw, 0.0));
        }
    }

    // The player Distance cm from her toward the seam, looking at her.
    void MoveToSeamSide(double Distance)
    {
        const FVector Centre = Boss->GetActorLocation();
        const FVector SeamDirection = (Boss->GetSeamLocation(1.0f) - Centre).GetSafeNormal2D();
        const FVector To = Centre + SeamDirection * Distance;
        Player->SetActorLocation(FVector(To.X, To.Y, Player->GetActorLocation().Z));
        LookAtBoss();
        Step(30);
    }


    // Tiles of the shell drawn in the colour pass.
    [[nodiscard]] int32 DrawnTiles() const
    {
        const FRenderScene& Scene = World()->GetSubsystem<URenderSceneSubsystem>()->GetScene();
        int32 Drawn = 0;
        for (const UStaticMeshComponent* Tile : Boss->ShellTiles)
        {
            const FPrimitiveSceneInfo* Info = Tile ? Scene.FindPrimitive(Tile->GetPrimitiveHandle()) : nullptr;
            Drawn += Info && Info->Desc.Mesh && Info->Desc.bVisible && Info->Desc.bRenderInMainPass ? 1 : 0;
        }
        return Drawn;
    }

    // Views of the last shot drawn by the shell mirror's capture.
    [[nodiscard]] int32 CaptureDraws() const
    {
        const FSceneCaptureHandle Mirror = Boss->ShellMirrorPane->Capture->GetCaptureHandle();
        int32 Views = 0;
        for (const FRenderViewRecord& View : Offscreen->Renderer.GetLastFrame().Views)
            Views += View.bSceneCapture && View.Capture == Mirror ? 1 : 0;
        return Views;
    }

    // Draws of the player's own primitives (body, sword, sprite) in the mirror's capture view.
    [[nodiscard]] int32 PlayerDrawsInCapture() const
    {
        const FSceneCaptureHandle Mirror = Boss->ShellMirrorPane->Capture->GetCaptureHandle();
        std::vector<UMeshComponent*> Meshes;
        Player->GetComponents(Meshes);
        int32 Draws = 0;
        for (const FRenderViewRecord& View : Offscreen->Renderer.GetLastFrame().Views)
            if (View.bSceneCapture && View.Capture == Mirror)
                for (const UMeshComponent* Mesh : Meshes)
                    Draws += View.DrawList.CountPrimitiveDraws(Mesh->GetPrimitiveHandle());
        return Draws;
    }

    AMorvekBoss* Boss = nullptr;
    AMorvekPlayerCharacter* Player = nullptr;
};
}

TEST_F(BossShellRender, TheShellStandsAsPlatesAroundHerIn3D)
{
    ASSERT_NE(StartScene(ERealityMode::FirstPerson3D), nullptr);
    ASSERT_TRUE(Boss->bShellSlotApplied) << "the shipped boss has shell tiles";
    const FImage Before = Shoot("boss_shell_none_3d");
    ASSERT_GT(Before.Width, 0);

    // The seam a little off her back toward the camera's side, so the mirror shows.
    Boss->RandomSource = [] { return 0.0f; };
    Boss->StartAttack(ShellRow(true));
    Step(50);
    EXPECT_EQ(DrawnTiles(), Boss->ShellTilesUsed) << "rising";
    Shoot("boss_shell_rising_3d");
    Step(70);
    ASSERT_TRUE(Boss->bShieldUp);
    EXPECT_EQ(DrawnTiles(), Boss->ShellTilesUsed);
    EXPECT_TRUE(Boss->ShellMirror->GetVisibleFlag());
    const FImage Ring = Shoot("boss_shell_ring_3d");
    // Plates 2.5 m tall all round her cover a good share of the view about her.
    EXPECT_GT(FMorvekFxOffscreen::CountChanged(Before, Ring), Ring.Width * Ring.Height / 40);

    // From the seam's side the mirror panel fills the ring's open slot and reflects the player: its
    // one capture runs and draws the player's figure.
    const FVector At = Player->GetActorLocation();
    ASSERT_NE(Boss->ShellMirrorPane, nullptr);
    MoveToSeamSide(800.0);
    ASSERT_TRUE(Boss->ShellMirrorPane->IsCapturing());
    const int32 Captures = Boss->ShellMirrorPane->GetCaptureCount();
    Shoot("boss_shell_seam_3d");
    EXPECT_EQ(CaptureDraws(), 1);
    EXPECT_GT(PlayerDrawsInCapture(), 0);
    const int32 Interval = Boss->ShellMirrorPane->CaptureIntervalFrames;
    Step(2 * Interval);
    EXPECT_EQ(Boss->ShellMirrorPane->GetCaptureCount(), Captures + 2) << "one capture every few frames while it is seen";

    // Looking away from it, or from across the arena, the capture stops and the panel shows plain.
    if (AController* Controller = Player->GetController())
        Controller->SetControlRotation(Controller->GetControlRotation() + FRotator(0.0, 180.0, 0.0));
    Step(3);
    EXPECT_FALSE(Boss->ShellMirrorPane->IsCapturing());
    Shoot("boss_shell_seam_away_3d");   // draws the capture asked for before the turn
    Step(1);
    Shoot("boss_shell_seam_away_3d");
    EXPECT_EQ(CaptureDraws(), 0);
    MoveToSeamSide(Boss->ShellMirrorPane->MaxCaptureDistance + 600.0);
    EXPECT_FALSE(Boss->ShellMirrorPane->IsCapturing());
    Player->SetActorLocation(At);
    LookAtBoss();

    Boss->CancelAttack();
    Step(10);
    EXPECT_EQ(DrawnTiles(), 0);
    Boss->StartAttack(ShellRow(false));
    Step(120);
    ASSERT_TRUE(Boss->bShieldUp);
    EXPECT_EQ(DrawnTiles(), Boss->ShellTilesUsed);
    EXPECT_FALSE(Boss->ShellMirror->GetVisibleFlag());
    const FImage Front = Shoot("boss_shell_front_3d");
    EXPECT_GT(FMorvekFxOffscreen::CountChanged(Before, Front), Front.Width * Front.Height / 60);

    // Behind her the front shell's flaw shows at the seam.
    ASSERT_TRUE(Boss->SeamTarget->bUseVisual);
    EXPECT_TRUE(Boss->SeamTarget->Visual->GetVisibleFlag());
    MoveToSeamSide(500.0);
    Shoot("boss_shell_flaw_3d");
    Stop();
}

TEST_F(BossShellRender, TheSideViewShowsTheShellToo)
{
    ASSERT_NE(StartScene(ERealityMode::Side2D), nullptr);
    const FImage Before = Shoot("boss_shell_none_2d");
    Boss->RandomSource = [] { return 0.2f; };
    Boss->StartAttack(ShellRow(true));
    Step(120);
    ASSERT_TRUE(Boss->bShieldUp);
    const FImage Ring = Shoot("boss_shell_ring_2d");
    EXPECT_GT(FMorvekFxOffscreen::CountChanged(Before, Ring), Ring.Width * Ring.Height / 100);
    Boss->CancelAttack();
    Boss->StartAttack(ShellRow(false));
    Step(120);
    Shoot("boss_shell_front_2d");
    Stop();
}
