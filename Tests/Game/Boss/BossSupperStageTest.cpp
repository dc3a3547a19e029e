// The supper stage: started once by a "Dining" row, the fork's hover, aim, stab and lift on the
// attack clock, and everything put back as it was when it ends.

#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSupperStage.h"
#include "Boss/MorvekSupper2D.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Support/PlayerTestTypes.h"

#include "Boss/MorvekDiningRoom.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Render/RenderScene.h"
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
    // bGameInstance: with the visual slots (the lady's figure and fork).
    explicit FStageWorld(bool bGameInstance = false) : FPlayerTestWorld(1.0 / 100.0, nullptr, bGameInstance)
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
    // The stage's cards the colour pass would draw.
    [[nodiscard]] int32 DrawnCards(const UMorvekSupper2D& Flat) const
    {
        const FRenderScene& Scene = World->GetSubsystem<URenderSceneSubsystem>()->GetScene();
        int32 Drawn = 0;
        for (const UStaticMeshComponent* Card : Flat.Cards)
        {
            const FPrimitiveSceneInfo* Info = Card ? Scene.FindPrimitive(Card->GetPrimitiveHandle()) : nullptr;
            Drawn += Info && Info->Desc.Mesh && Info->Desc.bVisible && Info->Desc.bRenderInMainPass ? 1 : 0;
        }
        return Drawn;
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

TEST(BossSupperStage, TheFlatCardsDrawInTheSideViewOnlyWhenAskedFor)
{
    FStageWorld W(true);
    URealityComponent* Reality = W.Player->Reality;
    ASSERT_NE(Reality, nullptr);
    Reality->SetModeImmediate(ERealityMode::Side2D);
    AMorvekBossSupperStage* Stage = W.StartStage(SupperRow());
    ASSERT_NE(Stage, nullptr);
    ASSERT_NE(Stage->Room, nullptr);
    UMorvekSupper2D* Flat = Stage->Supper2D;
    ASSERT_NE(Flat, nullptr);
    ASSERT_TRUE(Flat->bCardsReady) << "the five Dining2D sheets load";
    ASSERT_EQ(Flat->Cards.size(), 5u);
    W.Tick(3);
    EXPECT_EQ(W.DrawnCards(*Flat), 0) << "off by default";
    EXPECT_FALSE(Flat->bRoomHidden);

    Flat->bDrawCards = true;
    W.Tick();
    EXPECT_EQ(W.DrawnCards(*Flat), 5);
    EXPECT_TRUE(Flat->bRoomHidden);
    EXPECT_TRUE(Stage->Room->IsHidden());
    EXPECT_FALSE(Stage->ForkMesh->GetVisibleFlag()) << "the mother's fork card is the fork";
    // The table's card is centred on the room's lane point, its top 1408 cm above her feet (both on the
    // 4 cm grid), 4 cm of card to a sheet pixel.
    const FVector Lane = Stage->Room->GetLanePoint(0.0f, 0.0f);
    const double Feet = W.Boss->GetFeetZ();
    const UStaticMeshComponent* Table = Flat->Cards[3];
    EXPECT_NEAR(Table->GetComponentLocation().X, std::floor((Lane.X - 4800.0) / 4.0 + 0.5) * 4.0 + 4800.0, 1e-3);
    EXPECT_NEAR(Table->GetComponentLocation().Z, std::floor((1408.0 + Feet) / 4.0 + 0.5) * 4.0 - 1056.0, 1e-3);
    EXPECT_NEAR(Table->GetComponentLocation().Y, Lane.Y - 10.0, 1e-3);
    EXPECT_NEAR(Table->GetComponentScale().X, 96.0, 1e-3);
    // Depth order from the side camera (it looks along -y): room, props, mother, table, fork.
    const double Room = Flat->Cards[0]->GetComponentLocation().Y, Props = Flat->Cards[1]->GetComponentLocation().Y;
    const double Mother = Flat->Cards[2]->GetComponentLocation().Y, Fork = Flat->Cards[4]->GetComponentLocation().Y;
    EXPECT_LT(Room, Props);
    EXPECT_LT(Props, Mother);
    EXPECT_LT(Mother, Table->GetComponentLocation().Y);
    EXPECT_LT(Table->GetComponentLocation().Y, Fork);
    if (Flat->bLadyReady)
    {
        EXPECT_FALSE(Flat->Lady->GetVisibleFlag()) << "the flat mother stands in for her in 2D";
    }

    // In 3D the cards go, the room comes back and the seated lady holds the fork.
    Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    W.Tick();
    EXPECT_EQ(W.DrawnCards(*Flat), 0);
    EXPECT_FALSE(Flat->bRoomHidden);
    EXPECT_FALSE(Stage->Room->IsHidden());
    ASSERT_TRUE(Flat->bLadyReady) << "the shipped slots give her figure, clip and fork";
    EXPECT_TRUE(Flat->Lady->GetVisibleFlag());
    EXPECT_TRUE(Flat->LadyFork->GetVisibleFlag());
    EXPECT_FALSE(Stage->ForkMesh->GetVisibleFlag());
    // Her fork points from her hand at the stage's fork.
    const FVector Hand = Flat->Lady->GetSocketTransform(Flat->HandSocket).GetLocation();
    const FVector Aim(Stage->ForkX, Stage->ForkY, Stage->ForkTip);
    EXPECT_GT((Flat->ForkTipPoint - Hand).GetSafeNormal() | (Aim - Hand).GetSafeNormal(), 0.999);
}

TEST(BossSupperStage, TheMothersFrameFollowsTheLeanTheForkAndTheStagger)
{
    UMorvekSupper2D* Flat = NewObject<UMorvekSupper2D>();
    struct FCase
    {
        float Elapsed;
        bool bStaggered;
        double ForkHeight;
        int32 Frame;
    };
    // Lean-in over the first 0.5 s, then 3 and 4 every 0.25 s with the fork up (0.6 x 320 = 192 cm or
    // more), 5 on the way down, 6 in the table.
    const FCase Cases[] = {{0.0f, false, 900.0, 0}, {0.2f, false, 900.0, 1}, {0.45f, false, 900.0, 2}, {0.6f, false, 192.0, 3},
                           {0.9f, false, 500.0, 4}, {1.1f, false, 500.0, 3}, {1.0f, false, 100.0, 5},  {1.0f, false, 30.0, 6}};
    for (const FCase& C : Cases)
    {
        Flat->ElapsedSeconds = C.Elapsed;
        EXPECT_EQ(Flat->ComputeMotherFrame(C.bStaggered, 0.01f, C.ForkHeight, 320.0f), C.Frame) << C.Elapsed << " " << C.ForkHeight;
    }
    // A stagger shows frame 7 for about a sixth of a second, then 8; it starts over after it.
    Flat->ElapsedSeconds = 2.0f;
    EXPECT_EQ(Flat->ComputeMotherFrame(true, 0.1f, 0.0, 320.0f), 7);
    EXPECT_EQ(Flat->ComputeMotherFrame(true, 0.1f, 0.0, 320.0f), 8);
    EXPECT_EQ(Flat->ComputeMotherFrame(false, 0.1f, 0.0, 320.0f), 6);
    EXPECT_EQ(Flat->ComputeMotherFrame(true, 0.05f, 0.0, 320.0f), 7);
}
