// The shipped dream level played through the player's own inputs under the classic 2D profile:
// from the start past the crabs, the boulder and the leaf crab to the mirror, three quick strikes
// topple it, and the walk ends there: the mirror holds the hero through its fall and the camera
// moment and lets him go in 3D (the finale walk goes on from there). The bot only looks at the
// world (where things stand, the leaf crab's star) and answers through the player's own move,
// jump, attack, parry and super handlers.

#include "Support/MorvekFlowTestFixture.h"

#include "Dream/MorvekDreamBoulder.h"
#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamEnemy.h"
#include "Dream/MorvekDreamLeafCrab.h"
#include "Dream/MorvekDreamMirror.h"
#include "Dream/MorvekDreamScene.h"
#include "Game/MorvekGameMode.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/CapsuleComponent.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
template <class T>
T* FindFirst(UWorld* World)
{
    for (T* Actor : TActorRange<T>(World))
        if (Actor)
            return Actor;
    return nullptr;
}

// The wall-jump well: the open columns round the warp on its floor, and the lips either side (px).
struct FWell
{
    float Tile = 16.0f;
    int32 FloorRow = 0;
    int32 Left = 0;
    int32 Right = 0;
    float LeftLip = 0.0f;
    float RightLip = 0.0f;
};

bool FindWell(const AMorvekDreamScene& Scene, FWell& Out)
{
    const FVector2D* Warp = Scene.Level.FindWarp(FName("walljump"));
    if (!Warp)
        return false;
    Out.Tile = Scene.Level.TilePx;
    Out.FloorRow = int32(std::floor((Warp->Y + 1.0) / Out.Tile));
    Out.Left = Out.Right = int32(std::floor(Warp->X / Out.Tile));
    while (!Scene.IsSolid(Out.Left - 1, Out.FloorRow - 1))
        --Out.Left;
    while (!Scene.IsSolid(Out.Right + 1, Out.FloorRow - 1))
        ++Out.Right;
    auto LipY = [&](int32 Col) {
        int32 Row = Out.FloorRow - 1;
        while (Row > 0 && Scene.IsSolid(Col, Row - 1))
            --Row;
        return float(Row) * Out.Tile;
    };
    Out.LeftLip = LipY(Out.Left - 1);
    Out.RightLip = LipY(Out.Right + 1);
    return true;
}
}

class DreamLevelWalk : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
    }
};

TEST_F(DreamLevelWalk, ThePlayersOwnInputsToppleTheMirrorAndItFreesTheHeroIn3D)
{
    Start("?Scene=Dream");
    Step();
    Flow->SetMovementProfile(0);   // Classic2D
    AMorvekDreamScene* Scene = FindFirst<AMorvekDreamScene>(World());
    ASSERT_NE(Scene, nullptr);
    ASSERT_TRUE(Scene->bLevelLoaded);
    AMorvekDreamMirror* Mirror = FindFirst<AMorvekDreamMirror>(World());
    ASSERT_NE(Mirror, nullptr);

    const double Dt = 0.01;
    double Now = 0.0, LastJump = -1.0, LastAttack = -1.0;
    bool bJumpHeld = false;
    double FurthestPx = 0.0;
    int32 Strikes = 0;
    AMorvekDreamBoulder* Boulder = FindFirst<AMorvekDreamBoulder>(World());
    AMorvekDreamLeafCrab* Leaf = FindFirst<AMorvekDreamLeafCrab>(World());
    ASSERT_NE(Boulder, nullptr);
    ASSERT_NE(Leaf, nullptr);
    bool bParryHeld = false;
    int32 Deaths = 0;
    bool bWasDead = false;
    bool bHeldAfterTopple = true;
    for (int32 Frame = 0; Frame < 20000 && Mirror->MirrorBeat < EMorvekMirrorBeat::Free3D; ++Frame, Now += Dt)
    {
        if (Mirror->MirrorBeat != EMorvekMirrorBeat::Standing)
        {
            // The topple ends the walk: from here on the mirror directs.
            AMorvekPlayerCharacter* Held = AMorvekPlayerCharacter::Get(World());
            ASSERT_NE(Held, nullptr);
            if (Mirror->MirrorBeat < EMorvekMirrorBeat::Free3D)
                bHeldAfterTopple = bHeldAfterTopple && Held->GetHolder() == Mirror;
            Held->SetMoveInput(FVector2D(0.0, 0.0));
            Step();
            continue;
        }
        AMorvekPlayerCharacter* P = AMorvekPlayerCharacter::Get(World());
        ASSERT_NE(P, nullptr);
        const FVector2D Px = Scene->GetPlayerPx(P);
        FurthestPx = std::max(FurthestPx, Px.X);
        Deaths += P->IsDead() && !bWasDead ? 1 : 0;
        bWasDead = P->IsDead();
        const FVector Me = P->GetActorLocation();
        const double Gap = Mirror->GetActorLocation().X - Mirror->HitBox->GetScaledBoxExtent().X - Me.X;
        if (bJumpHeld && Now - LastJump > 0.45)
        {
            P->ReleaseJump();
            bJumpHeld = false;
        }
        const UCharacterMovementComponent* Move = P->GetCharacterMovement();

        // The leaf crab: wait at its wall, and parry once its star shows.
        const double LeafGap = Leaf->GetActorLocation().X - Me.X;
        const bool bAtLeaf = !Leaf->IsCleared() && LeafGap > -100.0 && LeafGap < 500.0;
        const bool bStar = Leaf->State == FName("Windup") && Leaf->GetWindupElapsed() >= 0.0f;
        if (bAtLeaf && bStar && !bParryHeld)
        {
            P->PressParry();
            bParryHeld = true;
        }
        else if (bParryHeld && !(bAtLeaf && (bStar || Leaf->State == FName("Swing"))))
        {
            P->ReleaseParry();
            bParryHeld = false;
        }
        // The boulder: one super shot once the gauge is full.
        const double BoulderGap = Boulder->GetActorLocation().X - Me.X;
        const bool bAtBoulder = !Boulder->bBroken && BoulderGap > 0.0 && BoulderGap < 420.0;
        if (bAtBoulder && P->GetSuperGauge() >= 1.0f && !P->IsSuperActive())
            P->PressSuper();
        // The nearest living crab ahead (or just behind) on about our level.
        const AMorvekDreamEnemy* Crab = nullptr;
        double CrabGap = 1e9;
        for (AMorvekDreamEnemy* E : TActorRange<AMorvekDreamEnemy>(World()))
        {
            if (!E || E->bDying || E->bDead || E == Leaf)
                continue;
            const double D = E->GetActorLocation().X - Me.X;
            if (D > -40.0 && D < CrabGap && std::abs(E->GetActorLocation().Z - (Me.Z - 90.0)) < 160.0)
            {
                Crab = E;
                CrabGap = D;
            }
        }
        const bool bJumpCrab = Crab && CrabGap < 150.0 && Move->IsMovingOnGround() && Now - LastJump > 0.3;

        if (bAtLeaf && LeafGap < 150.0)
            P->SetMoveInput(FVector2D(0.0, 0.0));
        else if (bAtBoulder && BoulderGap < 260.0)
            P->SetMoveInput(FVector2D(0.0, 0.0));
        else if (bJumpCrab)
        {
            P->SetMoveInput(FVector2D(1.0, 0.0));
            P->ReleaseJump();
            P->PressJump();
            LastJump = Now;
            bJumpHeld = true;
        }
        else if (Gap < 70.0)
        {
            P->SetMoveInput(FVector2D(0.0, 0.0));
            if (Now - LastAttack > 0.35)
            {
                P->PressAttack();
                LastAttack = Now;
                ++Strikes;
            }
        }
        else
        {
            P->SetMoveInput(FVector2D(1.0, 0.0));
            const int32 Col = int32(std::floor(Px.X / 16.0));
            const int32 Row = int32(std::floor((Px.Y - 1.0) / 16.0));
            const int32 Next = Col + 1;
            const bool bWall = Scene->IsSolid(Next, Row) || Scene->IsSolid(Next, Row - 1);
            const bool bGap = !Scene->IsSolid(Next, Row + 1) && !Scene->IsSolid(Next, Row + 2) && !Scene->IsSolid(Next, Row + 3);
            const bool bNear = 16.0 * Next - Px.X < 14.0;
            if ((bWall || (bGap && bNear)) && Move->IsMovingOnGround() && Now - LastJump > 0.3)
            {
                P->ReleaseJump();
                P->PressJump();
                LastJump = Now;
                bJumpHeld = true;
            }
        }
        Step();
    }
    EXPECT_EQ(Mirror->MirrorBeat, EMorvekMirrorBeat::Free3D)
        << "reached x " << FurthestPx << " px, " << Strikes << " strikes, " << Deaths << " deaths";
    EXPECT_TRUE(Boulder->bBroken);
    EXPECT_TRUE(Leaf->IsCleared());
    EXPECT_GE(Scene->MirrorHits, 3);
    EXPECT_TRUE(bHeldAfterTopple);
    EXPECT_GT(FurthestPx, 3600.0);
    // The jungle's door is the way out now: the hero is free, and the mirror waits for it.
    AMorvekPlayerCharacter* Free = AMorvekPlayerCharacter::Get(World());
    ASSERT_NE(Free, nullptr);
    EXPECT_EQ(Free->GetHolder(), nullptr);
    Step(60);
    EXPECT_EQ(Mirror->MirrorBeat, EMorvekMirrorBeat::Free3D);
    EXPECT_FALSE(Scene->bLeaving);
}

// The wall-jump well climbed as the sign teaches, under every movement profile: the hero walks off
// its left lip or stands on its floor, jumps at a wall and kicks off each wall he meets, with no
// dash, tapping the kicks or holding them until the next one. He must end standing on a lip.
TEST_F(DreamLevelWalk, EveryProfileClimbsOutOfTheWallJumpWell)
{
    struct FCase
    {
        int32 Profile;
        const char* Name;
        double KickHoldSeconds;   // a tap, or held until the next press
        bool bFromFloor;          // standing on the well's floor, or walking off its left lip
    };
    std::vector<FCase> Cases;
    for (const auto& [Profile, Name] : {std::pair<int32, const char*>{0, "Classic2D"}, {1, "ThreeD"}, {2, "Balanced"}})
        for (const double Hold : {0.2, 10.0})
            for (const bool bFromFloor : {false, true})
                Cases.push_back({Profile, Name, Hold, bFromFloor});
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.Name << ", kicks held " << Case.KickHoldSeconds << " s, "
                                        << (Case.bFromFloor ? "from the floor" : "falling in"));
        Start("?Scene=Dream");
        Step();
        Flow->SetMovementProfile(Case.Profile);
        AMorvekDreamScene* Scene = FindFirst<AMorvekDreamScene>(World());
        ASSERT_NE(Scene, nullptr);
        ASSERT_TRUE(Scene->bLevelLoaded);
        AMorvekPlayerCharacter* P = AMorvekPlayerCharacter::Get(World());
        ASSERT_NE(P, nullptr);

        FWell Well;
        ASSERT_TRUE(FindWell(*Scene, Well));
        const float Tile = Well.Tile;
        const int32 FloorRow = Well.FloorRow, Left = Well.Left, Right = Well.Right;
        const float LeftLip = Well.LeftLip, RightLip = Well.RightLip;
        ASSERT_LT(std::max(LeftLip, RightLip), FloorRow * Tile - 32.0f) << "not a well";

        P->PlaceAt(Case.bFromFloor ? Scene->GetWarpPoint(FName("walljump"))
                                   : DreamPixelToWorld(Left * Tile - 24.0f, LeftLip, 0.0f) + FVector(0.0, 0.0, 90.0),
                   1.0f);
        Step(30);
        const UCharacterMovementComponent* Move = P->GetCharacterMovement();
        ASSERT_TRUE(Move->IsMovingOnGround());

        const double Dt = 0.01;
        double Now = 0.0, LastPress = -1.0, HoldSeconds = 0.0;
        bool bHeld = false, bWasIn = false, bOut = false;
        float Dir = 1.0f, Highest = 1e9f;
        int32 Kicks = P->GetWallJumpCount();
        for (int32 Frame = 0; Frame < 1200 && !bOut; ++Frame, Now += Dt)
        {
            const FVector2D Px = Scene->GetPlayerPx(P);
            const int32 Col = int32(std::floor(Px.X / Tile));
            const bool bGround = Move->IsMovingOnGround();
            bWasIn = bWasIn || (Col >= Left && Col <= Right && Px.Y > std::max(LeftLip, RightLip) + 4.0f);
            if (bWasIn)
                Highest = std::min(Highest, float(Px.Y));
            if (bWasIn && bGround && (Col < Left || Col > Right))
            {
                bOut = Px.Y <= (Col < Left ? LeftLip : RightLip) + 0.5f;
                break;
            }
            if (P->GetWallJumpCount() != Kicks)
            {
                Kicks = P->GetWallJumpCount();
                Dir = -Dir;
            }
            if (bHeld && Now - LastPress >= HoldSeconds)
            {
                P->ReleaseJump();
                bHeld = false;
            }
            P->SetMoveInput(FVector2D(Dir, 0.0));
            // A wall a few pixels ahead of the capsule's side, at the feet or above them.
            const double Radius = P->GetCapsuleComponent()->GetScaledCapsuleRadius() / 4.0;
            const int32 Ahead = int32(std::floor((Px.X + Dir * (Radius + 3.0)) / Tile));
            const int32 Row = int32(std::floor((Px.Y - 1.0) / Tile));
            const bool bWallAhead = Ahead != Col && (Scene->IsSolid(Ahead, Row) || Scene->IsSolid(Ahead, Row - 1));
            const bool bFloorJump = bWasIn && bGround && Now - LastPress > 0.35;
            const bool bKick = !bGround && bWallAhead && Now - LastPress > 0.15;
            if (bFloorJump || bKick)
            {
                P->ReleaseJump();
                P->PressJump();
                LastPress = Now;
                HoldSeconds = bKick ? Case.KickHoldSeconds : 0.4;
                bHeld = true;
            }
            Step();
        }
        EXPECT_TRUE(bOut) << "highest feet " << Highest << " px, lips " << LeftLip << " / " << RightLip << ", "
                          << P->GetWallJumpCount() << " wall jumps";
    }
}

// A player in the well under the default profile holds the way to the wall beside him and keeps
// pressing jump: off either wall, the right one he lands against when he walks in holding D and
// the left one, the first kick comes within a second and a half, and kicking from wall to wall
// (turning after each kick, as the sign teaches) he climbs out onto a lip.
TEST_F(DreamLevelWalk, UnderTheDefaultProfileEitherWallOfTheWellKicksHimOut)
{
    struct FCase
    {
        const char* Name;
        float Dir;                // toward the wall he starts at
        bool bWalkIn;             // walking off the left lip holding D, or standing on the floor
    };
    const FCase Cases[] = {{"the right wall, walked into holding D", 1.0f, true}, {"the left wall", -1.0f, false}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Start("?Scene=Dream", "", 60.0);
        Step();
        AMorvekDreamScene* Scene = FindFirst<AMorvekDreamScene>(World());
        ASSERT_NE(Scene, nullptr);
        ASSERT_TRUE(Scene->bLevelLoaded);
        AMorvekPlayerCharacter* P = AMorvekPlayerCharacter::Get(World());
        ASSERT_NE(P, nullptr);
        FWell Well;
        ASSERT_TRUE(FindWell(*Scene, Well));
        P->PlaceAt(Case.bWalkIn ? DreamPixelToWorld(Well.Left * Well.Tile - 24.0f, Well.LeftLip, 0.0f) + FVector(0.0, 0.0, 90.0)
                                : Scene->GetWarpPoint(FName("walljump")),
                   1.0f);
        Step(30);
        const UCharacterMovementComponent* Move = P->GetCharacterMovement();
        ASSERT_TRUE(Move->IsMovingOnGround());

        const double Dt = 1.0 / 60.0;
        const float Top = std::max(Well.LeftLip, Well.RightLip);
        double Now = 0.0, LastPress = -1.0, HoldSeconds = 0.0, FirstKick = -1.0, InSince = -1.0;
        bool bHeld = false, bOut = false, bRising = false;
        float Dir = Case.Dir, FirstKickSpeed = 0.0f;
        int32 Kicks = P->GetWallJumpCount(), Presses = 0;
        for (int32 Frame = 0; Frame < 900 && !bOut; ++Frame, Now += Dt)
        {
            const FVector2D Px = Scene->GetPlayerPx(P);
            const int32 Col = int32(std::floor(Px.X / Well.Tile));
            const bool bGround = Move->IsMovingOnGround();
            const bool bIn = Col >= Well.Left && Col <= Well.Right && Px.Y > Top + 4.0f;
            if (bIn && bGround && InSince < 0.0)
                InSince = Now;
            if (InSince >= 0.0 && bGround && (Col < Well.Left || Col > Well.Right))
            {
                bOut = Px.Y <= (Col < Well.Left ? Well.LeftLip : Well.RightLip) + 0.5f;
                break;
            }
            if (P->GetWallJumpCount() != Kicks)
            {
                Kicks = P->GetWallJumpCount();
                if (FirstKick < 0.0)
                {
                    FirstKick = Now - InSince;
                    FirstKickSpeed = float(P->GetVelocity().X);
                }
                Dir = -Dir;
            }
            if (bHeld && Now - LastPress >= HoldSeconds)
            {
                P->ReleaseJump();
                bHeld = false;
            }
            P->SetMoveInput(FVector2D(Dir, 0.0));
            // Landed on the floor he jumps; in the air he presses again once a rise, at its top, as
            // a player does.
            const bool bFloorJump = bIn && bGround && Now - LastPress > 0.35;
            const bool bKickPress = InSince >= 0.0 && !bGround && bRising && P->GetVelocity().Z < 60.0;
            bRising = !bKickPress && (bRising || P->GetVelocity().Z > 200.0);
            if (bFloorJump || bKickPress)
            {
                P->ReleaseJump();
                P->PressJump();
                LastPress = Now;
                HoldSeconds = bKickPress ? 0.2 : 0.4;
                bHeld = true;
                Presses += bKickPress ? 1 : 0;
            }
            Step();
        }
        EXPECT_GE(FirstKick, 0.0) << "no kick in " << Presses << " presses in the air";
        EXPECT_LT(FirstKick, 1.5);
        EXPECT_LT(FirstKickSpeed * Case.Dir, 0.0f) << "the first kick is off the wall he started at";
        EXPECT_TRUE(bOut) << P->GetWallJumpCount() << " wall jumps, lips " << Well.LeftLip << " / " << Well.RightLip;
    }
}
