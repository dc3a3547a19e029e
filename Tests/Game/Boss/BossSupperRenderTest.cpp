// The supper stage photographed offscreen in the boss scene with its flat cards on: the room,
// furniture, table and the mother with her fork as pixel-art cards in the side view, and the
// dining room with the seated lady in 3D. Set MORVEK_FX_SHOTS to a folder to keep the pictures.
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSupperStage.h"
#include "Boss/MorvekSupper2D.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Support/MorvekBossRenderTest.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Render/RenderFrameRecord.h"

namespace
{
FAttackTiming SupperRow()
{
    FAttackTiming Row;
    Row.AttackID = "supper_shot";
    Row.Stage = "Dining";
    Row.WindupSeconds = 3.0f;
    Row.RecoverySeconds = 0.5f;
    FAttackHit Hit;
    Hit.TimeSeconds = 3.0f;
    Hit.TelegraphSeconds = 1.0f;
    Hit.ActiveSeconds = 1.0f;
    Hit.DamageHP = 0.0f;
    Row.Hits = {Hit};
    return Row;
}

class BossSupperRender : public FMorvekBossRenderTest
{
protected:
    // Card draws in the last shot's main view.
    [[nodiscard]] int32 CardsDrawn(const UMorvekSupper2D& Flat) const
    {
        const FRenderViewRecord* Main = Offscreen->Renderer.GetLastFrame().GetMainView();
        int32 Drawn = 0;
        for (const UStaticMeshComponent* Card : Flat.Cards)
            Drawn += Main && Card && Main->DrawList.CountPrimitiveDraws(Card->GetPrimitiveHandle()) > 0 ? 1 : 0;
        return Drawn;
    }
};
}

TEST_F(BossSupperRender, TheSupperDrawsItsCardsInTheSideViewAndTheRoomIn3D)
{
    AMorvekBoss* Boss = StartBossScene();
    ASSERT_NE(Boss, nullptr);
    Boss->bForceReality = false;
    AMorvekPlayerCharacter* Player = Boss->FindPlayer();
    ASSERT_TRUE(Player && Player->Reality);
    Player->Reality->SetModeImmediate(ERealityMode::Side2D);
    Step(30);

    Boss->StartAttack(SupperRow());
    auto* Stage = World()->SpawnActor<AMorvekBossSupperStage>(FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Stage, nullptr);
    Stage->Begin(Boss, Player);
    ASSERT_NE(Stage->Supper2D, nullptr);
    Stage->Supper2D->bDrawCards = true;
    Step(150);   // the camera settles on the table; the fork comes down toward her
    ASSERT_TRUE(Stage->Supper2D->bCardsReady);
    Shoot("boss_supper_cards_2d");
    EXPECT_EQ(CardsDrawn(*Stage->Supper2D), 5);

    Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    Player->Reality->bThirdPerson = true;
    Step(20);
    Shoot("boss_supper_room_3d");
    EXPECT_EQ(CardsDrawn(*Stage->Supper2D), 0);
    Stop();
}
