// The boss scene photographed offscreen in the side view: the boss draws as pixel-art cards, and
// with her crab legs out the legs add to the picture around her. Set MORVEK_FX_SHOTS to a folder
// to keep the pictures. A thrown axe shows as the spinning axe picture in its place.
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossGiant.h"
#include "Boss/MorvekBossSprite.h"
#include "Game/MorvekGameMode.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Support/MorvekBossRenderTest.h"

#include "Assets/Texture2D.h"
#include "Framework/ActorIterator.h"
#include "Framework/Controller.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Slate/SlateApplication.h"


namespace
{
class BossSpriteRender : public FMorvekBossRenderTest
{
};
}

TEST_F(BossSpriteRender, TheSideViewShowsHerCardsAndHerLegs)
{
    AMorvekBoss* Boss = StartBossScene();
    ASSERT_NE(Boss, nullptr);
    Step(120);
    const UMorvekBossSprite* Sprite = Cast<UMorvekBossSprite>(Boss->FindComponentByClass(UMorvekBossSprite::StaticClass()));
    ASSERT_NE(Sprite, nullptr);
    ASSERT_TRUE(Sprite->IsDrawingFrame());
    const FImage Plain = Shoot("boss_sprite_side");

    Boss->SetLegsOut(true);
    Step(60);
    EXPECT_GE(Sprite->CountVisibleCards(), 17);
    const FImage Legs = Shoot("boss_sprite_legs");
    ASSERT_EQ(Plain.Width, Legs.Width);
    ASSERT_GT(Plain.Width, 0);
    const int64 Changed = FMorvekFxOffscreen::CountChanged(Plain, Legs);
    // Eight legs of 122 art pixels each show as more than a sliver of the picture.
    EXPECT_GT(Changed, 2000);
    Stop();
}

TEST_F(BossSpriteRender, AThrownAxeFliesAsTheSpinningAxePicture)
{
    AMorvekBoss* Boss = StartBossScene();
    ASSERT_NE(Boss, nullptr);
    Step(120);
    UMorvekBossSprite* Sprite = Cast<UMorvekBossSprite>(Boss->FindComponentByClass(UMorvekBossSprite::StaticClass()));
    ASSERT_NE(Sprite, nullptr);
    ASSERT_NE(Sprite->AxeTexture, nullptr) << "the axe sheet is made at build time";
    FAttackTiming Row;
    Row.AttackID = "throw_test";
    Row.WindupSeconds = 0.2f;
    FAttackHit Throw;
    Throw.TimeSeconds = 0.2f;
    Throw.TelegraphSeconds = 0.2f;
    Throw.TravelCm = 900.0f;
    Throw.TravelSeconds = 1.5f;
    Throw.Projectile = "AxeRight";
    Throw.DamageHP = 0.0f;
    Row.Hits = {Throw};
    Boss->StartAttack(Row);
    Step(50);
    ASSERT_TRUE(Boss->IsHitTravelling(0));
    // The flying 3D axe is hidden in the side view and its picture drawn on a card in its place.
    ASSERT_EQ(Sprite->ThrownHidden.size(), 1u);
    const UStaticMeshComponent* Axe = Sprite->ThrownHidden[0];
    ASSERT_NE(Axe, nullptr);
    EXPECT_TRUE(Axe->bHiddenInGame);
    int32 AxeCards = 0;
    for (const FMorvekBossSpriteCard& Card : Sprite->Cards)
        if (Card.Card && Card.Card->IsVisible() && Card.Shown.Get() == Sprite->AxeTexture.Get())
        {
            ++AxeCards;
            EXPECT_LT(FVector::Dist2D(Card.Card->GetComponentLocation(), Axe->GetComponentLocation()), 120.0);
        }
    EXPECT_EQ(AxeCards, 1);
    Stop();
}

TEST_F(BossSpriteRender, TheGiantTowersBehindHerIn3D)
{
    AMorvekBoss* Boss = StartBossScene();
    ASSERT_NE(Boss, nullptr);
    AMorvekPlayerCharacter* Player = Boss->FindPlayer();
    ASSERT_NE(Player, nullptr);
    Boss->bForceReality = false;
    Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    Step(120);
    // Looking at her, a little up.
    if (AController* Controller = Player->GetController())
    {
        const FRotator Look = (Boss->GetActorLocation() - Player->GetActorLocation()).Rotation();
        Controller->SetControlRotation(FRotator(12.0, Look.Yaw, 0.0));
    }
    Step(30);
    const FImage Before = Shoot("boss_giant_before");
    FAttackTiming Row;
    Row.AttackID = "giant_shot";
    Row.Giant = "Mother";
    Row.SnapSeconds = 0.3f;
    Row.WindupSeconds = 2.0f;
    FAttackHit Blow;
    Blow.TimeSeconds = 2.0f;
    Blow.TelegraphSeconds = 0.5f;
    Blow.Motion = "Overhead";
    Blow.DamageHP = 0.0f;
    Row.Hits = {Blow};
    Boss->StartAttack(Row);
    Step(90);
    ASSERT_NE(Boss->Giant, nullptr);
    ASSERT_TRUE(Boss->Giant->bShown);
    const FImage Giant = Shoot("boss_giant_arena");
    ASSERT_EQ(Before.Width, Giant.Width);
    const int64 Changed = FMorvekFxOffscreen::CountChanged(Before, Giant);
    // A body many times her height fills a good share of the view.
    EXPECT_GT(Changed, Giant.Width * Giant.Height / 20);
    Stop();
}
