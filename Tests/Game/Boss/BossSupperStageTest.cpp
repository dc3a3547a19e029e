// The supper stage: started once by a "Dining" row, the fork's hover, aim, stab and lift on the
// attack clock, and everything put back as it was when it ends.

#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSupperStage.h"
#include "Boss/MorvekSupper2D.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Support/PlayerTestTypes.h"

#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <gtest/gtest.h>

namespace
{
FAttackTiming SupperRow(const char* Stage = "dining")
{
    FAttackTiming Row;
    Row.AttackID = "supper_test";
    Row.Stage = Stage;
    Row.WindupSeconds = 1.0f;
    Row.RecoverySeconds = 0.5f;
    FAttackHit Hit;
    Hit.TimeSeconds = 1.0f;
    Hit.TelegraphSeconds = 0.6f;
    Hit.ActiveSeconds = 2.0f;
    Hit.DamageHP = 0.0f;
    Row.Hits = {Hit};
    return Row;
}

struct FStageWorld : FPlayerTestWorld
{
    FStageWorld() : FPlayerTestWorld(1.0 / 100.0)
    {
        SpawnPlayer(FVector(-120.0, 0.0, 0.0));
        Boss = World->SpawnActor<AMorvekBoss>(FVector(2500.0, 0.0, 150.0), FRotator(0.0, 180.0, 0.0));
        Boss->bAutoAttack = false;
        Boss->bSpeaks = false;
        Boss->bForceReality = false;
        Tick();
    }
    // What the fight subsystem does when a "Dining" row starts.
    AMorvekBossSupperStage* StartStage(const FAttackTiming& Row)
    {
        Boss->StartAttack(Row);
        AMorvekBossSupperStage* Stage = World->SpawnActor<AMorvekBossSupperStage>(FVector::ZeroVector, FRotator::ZeroRotator);
        if (Stage)
            Stage->Begin(Boss, Player);
        Tick();
        return Stage;
    }
    void RunClockTo(float Seconds)
    {
        for (int32 I = 0; I < 1000 && Boss->GetState() != EBossState::Idle && Boss->AttackClock < Seconds - 1e-4f; ++I)
            Tick();
    }
    AMorvekBoss* Boss = nullptr;
};
}

TEST(BossSupperStage, ForkHoversAimsStabsAndLiftsOnTheClock)
{
    FStageWorld W;
    AMorvekBossSupperStage* Stage = W.StartStage(SupperRow());
    ASSERT_NE(Stage, nullptr);
    ASSERT_NE(Stage->Room, nullptr);
    Stage->ForkFollowSpeed = 0.0f;   // no easing: the heights the clock asks for
    ASSERT_NE(Stage->Supper2D, nullptr);
    EXPECT_FALSE(Stage->Supper2D->bDrawCards);

    struct FCase
    {
        float Clock;
        double Height;
    };
    // Before any telegraph it waits higher (1.5 x 650). Descends from 650 toward 320 between 0.4 and 0.88 s, stabs to the table by 1.0 s, stays
    // until 1.25 s and is back at 650 at 1.7 s.
    const FCase Cases[] = {{0.3f, 975.0}, {0.64f, 650.0 - 330.0 * 0.5}, {0.88f, 320.0}, {0.94f, 160.0},
                           {1.1f, 0.0},   {1.475f, 325.0},              {1.7f, 650.0}};
    for (const FCase& C : Cases)
    {
        W.RunClockTo(C.Clock);
        EXPECT_NEAR(Stage->ForkTip - W.Boss->GetFeetZ(), C.Height, 8.0) << C.Clock;
        EXPECT_NEAR(Stage->ForkPivot->GetComponentLocation().Z, Stage->ForkTip + Stage->ForkLength, 1e-3) << C.Clock;
    }
    EXPECT_TRUE(Stage->ForkMesh->GetVisibleFlag());   // the 3D bar is the fork while the cards are off

    // Staggered: the fork stands in the table 60 cm in front of her.
    W.Boss->Stagger(1.0f, "");
    W.Tick();
    const FVector Front = W.Boss->GetActorLocation() + W.Boss->GetActorForwardVector() * 60.0;
    EXPECT_NEAR(Stage->ForkX, Front.X, 1e-3);
    EXPECT_NEAR(Stage->ForkTip, W.Boss->GetFeetZ(), 1e-3);
}

TEST(BossSupperStage, StartsOnceAndPutsEverythingBack)
{
    FStageWorld W;
    URealityComponent* Reality = W.Player->Reality;
    ASSERT_NE(Reality, nullptr);
    Reality->SidePivotHeight = 222.0f;
    Reality->SideNearClipMargin = 33.0f;
    const FVector PlayerAt = W.Player->GetActorLocation();
    const FTransform BossAt = W.Boss->GetActorTransform();
    const float Warning = W.Boss->FloorWarningScale;

    AMorvekBossSupperStage* Stage = W.StartStage(SupperRow());
    ASSERT_NE(Stage, nullptr);
    EXPECT_GT(W.Player->GetActorLocation().X, 100000.0);   // carried to the room
    EXPECT_TRUE(W.Boss->bGiantShown);
    EXPECT_EQ(W.Boss->FloorWarningScale, Stage->TableWarningScale);

    // Begun once: a second Begin changes nothing.
    const FVector InRoom = W.Player->GetActorLocation();
    Stage->Begin(W.Boss, W.Player);
    EXPECT_EQ(Stage->SavedPlayerLocation, PlayerAt);
    EXPECT_NEAR((W.Player->GetActorLocation() - InRoom).Size(), 0.0, 50.0);

    W.TickUntil([&] { return W.Boss->GetState() == EBossState::Idle; }, 1000);
    W.Tick();
    EXPECT_TRUE(Stage->HasEnded());
    EXPECT_NEAR((W.Player->GetActorLocation() - PlayerAt).Size(), 0.0, 1.0);
    EXPECT_NEAR((W.Boss->GetActorLocation() - BossAt.GetLocation()).Size(), 0.0, 1e-3);
    EXPECT_FALSE(W.Boss->bGiantShown);
    EXPECT_EQ(W.Boss->FloorWarningScale, Warning);
    EXPECT_EQ(Reality->SidePivotHeight, 222.0f);
    EXPECT_EQ(Reality->SideNearClipMargin, 33.0f);
    EXPECT_EQ(Stage->Room, nullptr);
    const TWeakObjectPtr<AMorvekBossSupperStage> Gone(Stage);   // freed once it has removed itself
    W.RunFor(0.2);
    EXPECT_FALSE(Gone.IsValid());
}
