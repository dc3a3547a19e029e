// The exit door: its parts, opening by touch or strike (once), the swing of its panel and the
// travel after opening.

#include "Props/MorvekPropDoor.h"
#include "Support/PlayerTestTypes.h"

#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/Components/TextRenderComponent.h"
#include "Framework/SceneComponent.h"
#include "Player/GhostHealthComponent.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct FDoorWorld
{
    FPlayerTestWorld W{0.005};
    AMorvekPlayerCharacter* Player = nullptr;
    AMorvekPropDoor* Door = nullptr;
    int32 Opened = 0;

    explicit FDoorWorld(const FVector& Feet = FVector(-500, 0, 0), FName Target = NAME_None)
    {
        Player = W.SpawnPlayer(Feet);
        FActorSpawnParameters Params;
        Params.bDeferConstruction = true;
        Door = W->SpawnActor<AMorvekPropDoor>(FVector::ZeroVector, FRotator(), Params);
        Door->TargetScene = Target;
        Door->FinishSpawning(FTransform::Identity);
        Door->OnOpened.AddLambda([this](AMorvekPropDoor*) { ++Opened; });
    }

    void PlaceFeet(const FVector& Feet)
    {
        const double Half = Player->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
        Player->SetActorLocation(Feet + FVector(0, 0, Half));
    }
};
}

TEST(PropDoor, BuildsItsFrameHingedPanelAndTextSign)
{
    FDoorWorld D;
    AMorvekPropDoor* Door = D.Door;
    EXPECT_EQ(Door->VisualSlot, FName("Door.Exit"));
    ASSERT_NE(Door->Hinge, nullptr);
    ASSERT_NE(Door->Panel, nullptr);
    EXPECT_EQ(Door->Panel->GetAttachParent(), Door->Hinge.Get());
    EXPECT_EQ(Door->Hinge->GetRelativeLocation(), FVector(5, -61, 0));
    EXPECT_EQ(Door->Panel->GetCollisionProfileName(), FName("BlockAll"));
    // Frame posts, lintel and backing are the shape parts; panel and handle are not.
    EXPECT_EQ(Door->Parts.size(), 4u);
    ASSERT_NE(Door->Sign, nullptr);   // no sign mesh: the text sign
    EXPECT_EQ(Door->Sign->Text, "EXIT");
    EXPECT_NEAR(Door->Sign->GetRelativeLocation().Z, 220 + 14 + 26.04, 1e-3);
}

TEST(PropDoor, TouchNeedsThePlayerRightInFront)
{
    FDoorWorld D;
    struct FCase
    {
        FVector Feet;
        bool bFront, bBoth;
    };
    const FCase Cases[] = {
        {{30, 0, 0}, true, true},     // in front, centred
        {{-30, 0, 0}, false, true},   // behind
        {{70, 0, 0}, false, false},   // beyond the touch depth
        {{30, 70, 0}, false, false},  // beside a 122 cm opening
        {{30, 0, 150}, false, false}, // feet above 60 % of the height
    };
    for (const FCase& C : Cases)
    {
        D.PlaceFeet(C.Feet);
        D.Door->bTouchFromBothSides = false;
        EXPECT_EQ(D.Door->IsPlayerTouching(D.Player), C.bFront) << C.Feet.X << " " << C.Feet.Y << " " << C.Feet.Z;
        D.Door->bTouchFromBothSides = true;
        EXPECT_EQ(D.Door->IsPlayerTouching(D.Player), C.bBoth) << C.Feet.X << " " << C.Feet.Y << " " << C.Feet.Z;
    }
    D.Door->bTouchFromBothSides = false;
    EXPECT_FALSE(D.Door->IsPlayerTouching(nullptr));
}

TEST(PropDoor, WalkingUpOpensItAndThePanelSwingsOnce)
{
    FDoorWorld D;
    D.W.Tick(4);
    EXPECT_FALSE(D.Door->IsOpening());
    D.PlaceFeet(FVector(30, 0, 0));
    D.W.Tick();
    ASSERT_TRUE(D.Door->IsOpening());
    EXPECT_EQ(D.Opened, 1);
    EXPECT_EQ(D.Door->Panel->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    D.W.RunFor(0.275);
    EXPECT_NEAR(D.Door->Hinge->GetRelativeRotation().Yaw, -52.5, 1.5);
    D.W.RunFor(0.4);
    EXPECT_NEAR(D.Door->Hinge->GetRelativeRotation().Yaw, -105.0, 1e-6);
    D.Door->OnSwordHit(D.Player, 1.0f);
    D.Door->Open();
    EXPECT_EQ(D.Opened, 1);
    EXPECT_FALSE(D.Door->HasTravelled());   // no target scene
}

TEST(PropDoor, HeldOrDeadPlayersDoNotOpenItButTheSwordDoes)
{
    FDoorWorld D;
    D.Player->SetHolder(D.Door);
    D.PlaceFeet(FVector(30, 0, 0));
    D.W.Tick(3);
    EXPECT_FALSE(D.Door->IsOpening());
    D.Player->SetHolder(nullptr);
    D.Player->Health->bDead = true;
    D.W.Tick(3);
    EXPECT_FALSE(D.Door->IsOpening());

    D.Door->bOpenOnStrike = false;
    D.Door->OnSwordHit(D.Player, 1.0f);
    EXPECT_FALSE(D.Door->IsOpening());
    D.Door->bOpenOnStrike = true;
    D.Door->SetActorHiddenInGame(true);
    D.Door->OnSwordHit(D.Player, 1.0f);
    EXPECT_FALSE(D.Door->IsOpening());
    D.Door->SetActorHiddenInGame(false);
    D.Door->OnSwordHit(D.Player, 1.0f);
    D.Door->OnSwordHit(D.Player, 1.0f);
    EXPECT_TRUE(D.Door->IsOpening());
    EXPECT_EQ(D.Opened, 1);
}

TEST(PropDoor, TravelsOnceAfterTheDelay)
{
    FDoorWorld D(FVector(-500, 0, 0), "Boss");
    D.Door->Open();
    D.W.RunFor(0.58);
    EXPECT_FALSE(D.Door->HasTravelled());
    D.W.RunFor(0.04);
    EXPECT_TRUE(D.Door->HasTravelled());
}

TEST(PropDoor, ADoorThatLeadsOnStopsThePlayerAtItUntilTheTravel)
{
    // He walks up from the front (+X) at a run; the door swings open and travels 0.6 s later.
    FDoorWorld D(FVector(300, 0, 0), "Boss");
    D.W.Tick(4);
    const double Start = D.Player->GetActorLocation().X;
    double Nearest = Start;
    for (int32 I = 0; I < 400 && !D.Door->HasTravelled(); ++I)
    {
        D.Player->SetMoveInput(FVector2D(-1.0, 0.0));   // the key stays down
        D.W.Tick();
        Nearest = std::min(Nearest, D.Player->GetActorLocation().X);
    }
    ASSERT_TRUE(D.Door->IsOpening());
    EXPECT_TRUE(D.Door->HasTravelled());
    EXPECT_EQ(D.Player->GetHolder(), D.Door);
    EXPECT_GT(Nearest, 0.0) << "he walked through the shut door";
    // No flow here takes him away: the door lets go of him a while later.
    D.W.RunFor(3.1);
    EXPECT_EQ(D.Player->GetHolder(), nullptr);

    // A door leading nowhere holds nobody.
    FDoorWorld Plain(FVector(30, 0, 0));
    Plain.W.Tick(2);
    EXPECT_TRUE(Plain.Door->IsOpening());
    EXPECT_EQ(Plain.Player->GetHolder(), nullptr);
}
