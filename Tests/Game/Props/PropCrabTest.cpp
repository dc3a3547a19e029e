// The ferry crab's crossing with the real player character: the grab box, lifting onto the back,
// the wait for the rider, the walk across, lowering at the far drop point, re-arming, the fall
// put-back, fetching, and who may not be taken; and the appear rule.

#include "Support/PropCrabTestWorld.h"

#include "Props/MorvekPropBrokenGlass.h"

#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/GameplayStatics.h"

#include <gtest/gtest.h>

using PropCrab = FPropCrabTestWorld;

TEST_F(PropCrab, GrabZoneIsABoxReachingFurtherAcross)
{
    // The crab at SideA faces -Y: its local x is world -Y, its local y world +X.
    struct FCase
    {
        FVector Feet;
        bool bGrabbed;
        int32 ClawSide;
    };
    const FCase Cases[] = {
        {{450, 0, 0}, true, 1},     // 450 across: inside 400 x 1.2
        {{-470, 0, 0}, true, 0},    // the other side
        {{0, -450, 0}, false, 0},   // 450 in front: outside 400
        {{20, -390, 0}, true, 1},
        {{490, 0, 0}, false, 0},    // beyond 480 across
        {{300, 300, 0}, true, 1},   // behind and across, still in the box
    };
    for (const FCase& C : Cases)
    {
        PlaceFeet(C.Feet);
        AMorvekPropCrab* Crab = SpawnCrab();
        Tick();
        EXPECT_EQ(Crab->State == EMorvekCrabState::Lifting, C.bGrabbed) << C.Feet.X << " " << C.Feet.Y;
        if (C.bGrabbed)
        {
            EXPECT_EQ(Crab->ClawSide, C.ClawSide) << C.Feet.X << " " << C.Feet.Y;
            EXPECT_EQ(Player->GetHolder(), Crab);
            EXPECT_EQ(Move->MovementMode, MOVE_None);
            EXPECT_TRUE(Crab->GrabLocation.Equals(Player->GetActorLocation(), 1e-6));
        }
        Crab->Destroy();
        Player->SetHolder(nullptr);
        Move->SetMovementMode(MOVE_Walking);
        Tick();
    }
}

TEST_F(PropCrab, CarriesTheRiderAcrossAndSetsThemDownAtTheFarDrop)
{
    PlaceFeet(FVector(0, -350, 0));
    AMorvekPropCrab* Crab = SpawnCrab();
    EXPECT_NEAR(Crab->GetActorRotation().Yaw, -90.0, 1e-6);
    Tick();
    ASSERT_EQ(Crab->State, EMorvekCrabState::Lifting);
    EXPECT_EQ(Audio->GetPlayCount("world_crab_creak"), 1);

    // The arc ends on the back; the crab lets go and the player lands on the solid core.
    ASSERT_GT(TickUntil([&] { return Crab->State == EMorvekCrabState::Carrying; }, 400), 0);
    EXPECT_EQ(Player->GetHolder(), nullptr);
    EXPECT_TRUE(Player->GetActorLocation().Equals(Crab->GetBackPoint(Player), 1.0));
    EXPECT_FLOAT_EQ(Crab->Progress, 0.0f);
    RunFor(0.2);
    EXPECT_FLOAT_EQ(Crab->Progress, 0.0f) << "waits for the rider to settle";
    ASSERT_TRUE(Player->IsMovingOnGround());

    // It walks off, turns about after half way and the rider stays on its back.
    ASSERT_GT(TickUntil([&] { return Crab->Progress > 0.45f; }, 2000), 0);
    EXPECT_NEAR(Crab->GetActorRotation().Yaw, -90.0, 1e-3);
    EXPECT_NEAR(Crab->GetActorLocation().Y, 0.45 * 1600.0, 10.0);
    EXPECT_GT(Audio->GetPlayCount("world_crab_step"), 0);
    ASSERT_GT(TickUntil([&] { return Crab->State == EMorvekCrabState::Lowering; }, 2000), 0);
    EXPECT_EQ(Crab->FallCount, 0);
    EXPECT_TRUE(Crab->bAtSideB);
    EXPECT_NEAR(Crab->GetActorRotation().Yaw, 90.0, 1e-3);
    EXPECT_EQ(Audio->GetPlayCount("world_crab_creak"), 2);

    ASSERT_GT(TickUntil([&] { return Crab->State == EMorvekCrabState::Idle; }, 400), 0);
    EXPECT_EQ(Crab->CarryCount, 1);
    EXPECT_FALSE(Crab->bArmed);
    EXPECT_EQ(Player->GetHolder(), nullptr);
    EXPECT_EQ(Move->MovementMode, MOVE_Falling);
    EXPECT_TRUE(Player->GetActorLocation().Equals(FVector(0, 2120, HalfHeight() + 3), 1e-3));
    RunFor(0.3);
    EXPECT_TRUE(Player->IsMovingOnGround());
    EXPECT_EQ(Crab->State, EMorvekCrabState::Idle) << "the drop point lies outside the grab box";
}

TEST_F(PropCrab, RearmsOnlyAfterThePlayerLeftTheBoxOnce)
{
    AMorvekPropCrab* Crab = SpawnCrab();
    Crab->bArmed = false;   // as after a carry
    PlaceFeet(FVector(0, -300, 0));
    RunFor(0.5);
    EXPECT_EQ(Crab->State, EMorvekCrabState::Idle);
    PlaceFeet(FVector(0, -455, 0));   // out of the box, not yet 60 beyond it
    Tick();
    EXPECT_FALSE(Crab->bArmed);
    PlaceFeet(FVector(0, -465, 0));
    Tick();
    EXPECT_TRUE(Crab->bArmed);
    PlaceFeet(FVector(0, -300, 0));
    Tick();
    EXPECT_EQ(Crab->State, EMorvekCrabState::Lifting);
}

TEST_F(PropCrab, AFallOffTheBackCountsOnceAndPutsTheRiderBackWhileItWalks)
{
    PlaceFeet(FVector(0, -350, 0));
    AMorvekPropCrab* Crab = SpawnCrab();
    ASSERT_GT(TickUntil([&] { return Crab->State == EMorvekCrabState::Carrying && Crab->Progress > 0.2f; }, 2000), 0);

    PlaceFeet(FVector(900, Crab->GetActorLocation().Y, 0));   // off the back, on the ground
    Tick();
    EXPECT_EQ(Crab->FallCount, 1);
    EXPECT_EQ(Player->GetHolder(), Crab);
    EXPECT_EQ(Move->MovementMode, MOVE_None);
    EXPECT_EQ(Audio->GetPlayCount("void_crack"), 1);
    EXPECT_EQ(Audio->GetPlayCount("world_mirror_crack"), 1);
    std::vector<AActor*> Glass;
    UGameplayStatics::GetAllActorsOfClass(World, AMorvekPropBrokenGlass::StaticClass(), Glass);
    ASSERT_EQ(Glass.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<AMorvekPropBrokenGlass*>(Glass[0])->Seconds, 1.5f);

    // The watch pauses while the put-back is pending; the crossing goes on.
    const float Before = Crab->Progress;
    RunFor(0.25);
    EXPECT_EQ(Crab->FallCount, 1);
    EXPECT_GT(Crab->Progress, Before);
    EXPECT_EQ(Player->GetHolder(), Crab);
    ASSERT_GT(TickUntil([&] { return Player->GetHolder() == nullptr; }, 20), 0);
    EXPECT_TRUE(Player->GetActorLocation().Equals(Crab->GetBackPoint(Player), 1.0));

    ASSERT_GT(TickUntil([&] { return Crab->CarryCount == 1; }, 3000), 0);
    EXPECT_EQ(Crab->FallCount, 1);
    EXPECT_TRUE(Player->GetActorLocation().Equals(FVector(0, 2120, HalfHeight() + 3), 1e-3));
}

TEST_F(PropCrab, StartsTheCarryWhenTheRiderLandsOrAfterTheLongestWait)
{
    struct FCase
    {
        bool bLands;
        double StartsAfter;   // seconds of Carrying
    };
    for (const FCase C : {FCase{true, 0.25}, FCase{false, 1.2}})
    {
        PlaceFeet(FVector(0, -350, 0));
        AMorvekPropCrab* Crab = SpawnCrab();
        ASSERT_GT(TickUntil([&] { return Crab->State == EMorvekCrabState::Carrying; }, 400), 0);
        if (!C.bLands)
            Move->SetMovementMode(MOVE_Flying);   // hangs in the air over the back
        RunFor(C.StartsAfter - 0.05);
        EXPECT_FLOAT_EQ(Crab->Progress, 0.0f) << C.bLands;
        RunFor(0.1);
        EXPECT_GT(Crab->Progress, 0.0f) << C.bLands;
        EXPECT_EQ(Crab->FallCount, 0) << C.bLands;
        Crab->Destroy();
        Move->SetMovementMode(MOVE_Walking);
        PlaceFeet(FVector(0, -2000, 0));
        RunFor(0.1);
    }
}

TEST_F(PropCrab, FetchesAPlayerWaitingOnTheFarHalf)
{
    AMorvekPropCrab* Crab = SpawnCrab();
    PlaceFeet(FVector(600, 1000, 0));   // far half, 600 from SideB
    RunFor(2.4);
    EXPECT_EQ(Crab->State, EMorvekCrabState::Idle);
    RunFor(0.15);
    ASSERT_EQ(Crab->State, EMorvekCrabState::Fetching);
    ASSERT_GT(TickUntil([&] { return Crab->State == EMorvekCrabState::Idle; }, 2000), 0);
    EXPECT_TRUE(Crab->bAtSideB);
    EXPECT_TRUE(Crab->GetActorLocation().Equals(FVector(0, 1600, 0), 1e-6));
    EXPECT_NEAR(Crab->GetActorRotation().Yaw, 90.0, 1e-6);
    EXPECT_EQ(Crab->CarryCount, 0);
    EXPECT_EQ(Player->GetHolder(), nullptr);
}

TEST_F(PropCrab, AirborneHeldOrDeadPlayersAreNeitherGrabbedNorFetched)
{
    struct FCase
    {
        const char* Name;
        FVector Feet;
    };
    const FCase Places[] = {{"in the box", {0, -300, 0}}, {"on the far half", {600, 1000, 0}}};
    const char* Blocks[] = {"airborne", "held", "dead"};
    for (const FCase& Place : Places)
        for (const char* Block : Blocks)
        {
            PlaceFeet(Place.Feet);
            AMorvekPropCrab* Crab = SpawnCrab();
            AActor* Other = World->SpawnActor<AActor>(FVector::ZeroVector, FRotator());
            if (Block == Blocks[0])
                Move->SetMovementMode(MOVE_Flying);   // off the ground, hanging still
            else if (Block == Blocks[1])
            {
                Player->SetHolder(Other);
            }
            else
            {
                Player->Health->bDead = true;
            }
            RunFor(3.0);
            EXPECT_EQ(Crab->State, EMorvekCrabState::Idle) << Place.Name << ", " << Block;
            EXPECT_FALSE(Crab->bAtSideB) << Place.Name << ", " << Block;
            Crab->Destroy();
            Other->Destroy();
            Player->SetHolder(nullptr);
            Player->Health->bDead = false;
            Move->SetMovementMode(MOVE_Walking);
        }
}

TEST_F(PropCrab, StaysHiddenUntilTheDelayAndTheCameraLooksAway)
{
    AMorvekPropCrab* Visible = SpawnCrab();
    EXPECT_FALSE(Visible->IsHidden());
    EXPECT_TRUE(Visible->bAppeared);
    Visible->Destroy();

    PlaceFeet(FVector(0, -2500, 0));
    Controller->SetControlRotation(FRotator(0, 90, 0));   // looking at the crab
    AMorvekPropCrab* Crab = SpawnCrab([](AMorvekPropCrab* C) { C->AppearAfterSeconds = 1.0f; });
    EXPECT_TRUE(Crab->IsHidden());
    EXPECT_FALSE(Crab->GetActorEnableCollision());
    RunFor(1.5);
    EXPECT_FALSE(Crab->bAppeared) << "the camera looks at it";
    Controller->SetControlRotation(FRotator(0, -90, 0));
    PlaceFeet(FVector(0, -300, 0));   // looking away but within its radius
    RunFor(0.2);
    EXPECT_FALSE(Crab->bAppeared);
    EXPECT_EQ(Crab->State, EMorvekCrabState::Idle);
    PlaceFeet(FVector(0, -1500, 0));
    RunFor(0.2);
    ASSERT_TRUE(Crab->bAppeared);
    EXPECT_FALSE(Crab->IsHidden());
    EXPECT_TRUE(Crab->GetActorEnableCollision());
    EXPECT_GT(Crab->AppearTime, 1.0f);
}
