// The void scene under the game's own game mode: what it builds, what its frame does, and the
// road out through the exit door into the breakout cinematic.

#include "Void/MorvekVoidDressing.h"
#include "Void/MorvekVoidScene.h"

#include "Support/MorvekSceneRun.h"

#include "AudioDirector/MorvekAudioDirector.h"
#include "Boss/MorvekBoss.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropCrab.h"
#include "Props/MorvekPropDoor.h"
#include "Props/MorvekPropMirror.h"
#include "Props/MorvekPropWater.h"

#include "Core/Math/RandomStream.h"
#include "Framework/Components/InstancedStaticMeshComponent.h"
#include "Anim/AnimSingleNodeInstance.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/Controller.h"

#include <cmath>

namespace
{
class VoidScene : public FMorvekSceneRun
{
protected:
    AMorvekVoidScene* OpenVoid()
    {
        Open("?Scene=Void");
        Step();
        return Scene<AMorvekVoidScene>();
    }
};
}

TEST_F(VoidScene, BuildsTheHomeAndStartsThePlayerInThreeDLookingAcrossTheGap)
{
    AMorvekVoidScene* Void = OpenVoid();
    ASSERT_NE(Void, nullptr);
    EXPECT_EQ(Void->Mirrors.size(), 3u);
    ASSERT_NE(Void->ExitDoor.Get(), nullptr);
    EXPECT_EQ(Void->ExitDoor->TargetScene, FName("Boss"));
    EXPECT_TRUE(Void->ExitDoor->bTouchFromBothSides);
    ASSERT_NE(Void->Dummy.Get(), nullptr);
    EXPECT_TRUE(Void->Dummy->bHarmless);
    ASSERT_EQ(Void->Dummy->AttackIDs.size(), 1u);
    EXPECT_EQ(Void->Dummy->AttackIDs[0], "morvek_axe_overhead");
    EXPECT_NEAR(Void->Dummy->GetActorScale3D().X, 0.7, 1e-6);
    ASSERT_NE(Void->Crab.Get(), nullptr);
    EXPECT_FLOAT_EQ(Void->Crab->AppearAfterSeconds, 25.0f);
    EXPECT_EQ(Void->Crab->SideB, FVector(0.0, 2100.0, 0.0));
    ASSERT_NE(Void->Pit.Get(), nullptr);
    EXPECT_TRUE(Void->Pit->bCrackOnFall);
    EXPECT_EQ(Void->Pit->HazardExtent, FVector(9000.0, 9000.0, 1000.0));
    EXPECT_NE(Void->Dispenser.Get(), nullptr);
    EXPECT_NE(Void->TickPendulum.Get(), nullptr) << "the shape clock's pendulum ticks without slot meshes";
    EXPECT_EQ(Void->CageSpot, FVector(750.0, -650.0, 0.0));

    for (const AMorvekPropMirror* Mirror : Void->Mirrors)
    {
        ASSERT_NE(Mirror, nullptr);
        EXPECT_EQ(Mirror->SignText, "EXIT");
        EXPECT_TRUE(Mirror->bBlockPawn);
        EXPECT_EQ(Mirror->RenderTargetWidth, 384);
    }

    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);
    EXPECT_NEAR(Pawn->GetActorLocation().X, 0.0, 1.0);
    EXPECT_NEAR(Pawn->GetActorLocation().Y, -1900.0, 1.0);
    EXPECT_EQ(Pawn->GetRealityMode(), ERealityMode::FirstPerson3D);
    EXPECT_FLOAT_EQ(Pawn->Reality->RealityBlend, 1.0f);
    ASSERT_NE(Pawn->GetController(), nullptr);
    EXPECT_NEAR(Pawn->GetController()->GetControlRotation().Yaw, 90.0, 1e-3);
}

TEST_F(VoidScene, TheViewKeySignFacesTheStartWithItsPictureUpright)
{
    AMorvekVoidScene* Void = OpenVoid();
    ASSERT_NE(Void, nullptr);
    UStaticMeshComponent* Sign = Void->KeySign;
    ASSERT_NE(Sign, nullptr) << "the sign painter's pictures come with the build";
    EXPECT_EQ(Sign->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    EXPECT_FALSE(Sign->CastShadow);
    const FTransform At = Sign->GetComponentTransform();
    EXPECT_NEAR(At.GetLocation().Z, 235.0, 1e-3);
    // The picture's face (the box's top) looks at the start; its top edge is up and its left edge
    // on the viewer's left (the face's own X runs to the viewer's right).
    const FVector Start(0.0, -1900.0, 92.0);
    const FVector ToStart = FVector(Start.X - At.GetLocation().X, Start.Y - At.GetLocation().Y, 0.0).GetSafeNormal();
    const FVector Face = At.GetUnitAxis(EAxis::Z), Across = At.GetUnitAxis(EAxis::X), Down = At.GetUnitAxis(EAxis::Y);
    EXPECT_GT(Face | ToStart, 0.999);
    EXPECT_LT(Down.Z, -0.999);
    // The right of someone at the start looking at the sign (along -ToStart).
    EXPECT_GT(Across | FVector(ToStart.Y, -ToStart.X, 0.0), 0.999);
    // A board 1 cm thick, wider than tall like the painted picture.
    const FVector Scale = Sign->GetRelativeScale3D();
    EXPECT_NEAR(Scale.Z, 0.01, 1e-6);
    EXPECT_GT(Scale.X, Scale.Y);
}

TEST_F(VoidScene, DressingHangsItsStarsLanternsDriftersAndFrames)
{
    AMorvekVoidScene* Void = OpenVoid();
    ASSERT_NE(Void, nullptr);
    AMorvekVoidDressing* Dressing = Void->Dressing;
    ASSERT_NE(Dressing, nullptr);
    ASSERT_NE(Dressing->Stars.Get(), nullptr);
    EXPECT_EQ(Dressing->Stars->GetInstanceCount(), 520 + 5 + 4);
    EXPECT_EQ(Dressing->Lanterns.size(), 12u);
    EXPECT_EQ(Dressing->Drifters.size(), 11u);
    EXPECT_EQ(Dressing->FrameCount, 3);

    // The first star is the first six draws of a stream seeded 2026.
    FRandomStream Stream(2026);
    const float F1 = Stream.GetFraction(), F2 = Stream.GetFraction();
    const FVector Direction = FRotator(126.0f * std::pow(F1, 1.5f) - 40.0f, 360.0f * F2, 0.0).Vector();
    FTransform First;
    ASSERT_TRUE(Dressing->Stars->GetInstanceTransform(0, First, true));
    EXPECT_LT(FVector::Dist(First.GetLocation(), Dressing->StarCentre + Direction * 15000.0), 0.5);

    // The first lantern stands within reach of the start; those on the far floor wait.
    EXPECT_TRUE(Dressing->Lanterns[0].bLit);
    EXPECT_FALSE(Dressing->Lanterns[11].bLit);
}

TEST_F(VoidScene, LanternsLightForGoodAndDrifterLightsFadeOut)
{
    AMorvekVoidScene* Void = OpenVoid();
    ASSERT_NE(Void, nullptr);
    AMorvekVoidDressing* Dressing = Void->Dressing;
    ASSERT_NE(Dressing, nullptr);
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);

    // Lantern 0 stands at (75, -1700); the first drifter floats at (520, -1650).
    Pawn->PlaceAt(FVector(75.0, -1620.0, 92.0), 1.0f);
    Step(90);
    EXPECT_TRUE(Dressing->Lanterns[0].bLit);
    EXPECT_FLOAT_EQ(Dressing->Lanterns[0].Level, 1.0f);
    ASSERT_NE(Dressing->Lanterns[0].Light.Get(), nullptr);
    EXPECT_TRUE(Dressing->Lanterns[0].Light->IsVisible());
    EXPECT_GT(Dressing->Drifters[0].LightLevel, 0.5f);

    Pawn->PlaceAt(FVector(-1200.0, 2600.0, 92.0), 1.0f);
    Step(150);
    EXPECT_TRUE(Dressing->Lanterns[0].bLit) << "a lit lantern stays lit";
    EXPECT_LE(Dressing->Drifters[0].LightLevel, 0.01f);
    ASSERT_NE(Dressing->Drifters[0].Light.Get(), nullptr);
    EXPECT_FALSE(Dressing->Drifters[0].Light->IsVisible());
}

TEST_F(VoidScene, TheClockTicksOncePerSecondAtTheEndOfItsSwing)
{
    AMorvekVoidScene* Void = OpenVoid();
    ASSERT_NE(Void, nullptr);
    const int32 Before = Void->ClockTicks;
    Step(120);
    EXPECT_EQ(Void->ClockTicks - Before, 2);
    // Each tick lands at one end of the swing, to within the frame the tick falls in.
    EXPECT_GT(std::fabs(Void->LastSwing), std::cos(float(PI) / 60.0f) - 1e-4f);
}

TEST_F(VoidScene, TheMotherIsASkinnedFigureSeatedOnHerChair)
{
    AMorvekVoidScene* Void = OpenVoid();
    ASSERT_NE(Void, nullptr);
    ASSERT_NE(Void->MotherFigure.Get(), nullptr);
    ASSERT_NE(Void->MotherChair.Get(), nullptr);
    const USkeletalMeshComponent* Body = Void->MotherFigure->SlotFigure;
    ASSERT_NE(Body, nullptr) << "her slot gives a skinned figure";
    ASSERT_NE(Body->GetSingleNodeInstance(), nullptr);
    ASSERT_NE(Body->GetSingleNodeInstance()->GetAnimationAsset(), nullptr) << "she plays her seated clip";
    EXPECT_TRUE(Body->GetSingleNodeInstance()->IsLooping());
    EXPECT_FALSE(Void->bMotherSeated) << "not before her clip has posed her";

    Step(30);
    ASSERT_TRUE(Void->bMotherSeated);
    const FBoxSphereBounds& Seat = Void->MotherChair->GetBounds();
    const FVector Hips = Body->GetBoneLocation(FName("Hips"));
    EXPECT_NEAR(Hips.X, Seat.Origin.X + Void->MotherSeatForward, 0.5);
    EXPECT_NEAR(Hips.Y, Seat.Origin.Y, 0.5);
    EXPECT_NEAR(Hips.Z, Seat.Origin.Z - Seat.BoxExtent.Z + Void->MotherSeatHeight, 0.5);
    // Seated, not standing through the seat: her feet rest just above the floor, ahead of the hips.
    const double Floor = Seat.Origin.Z - Seat.BoxExtent.Z;
    for (const char* Foot : {"LeftFoot", "RightFoot"})
    {
        const FVector At = Body->GetBoneLocation(FName(Foot));
        EXPECT_GT(At.Z, Floor) << Foot;
        EXPECT_LT(At.Z, Floor + 25.0) << Foot;
        EXPECT_GT(At.X, Hips.X + 25.0) << Foot << ": her shins hang ahead of the seat";
    }

    // Seated once: later frames leave her where she is.
    const FVector Placed = Void->MotherFigure->GetActorLocation();
    Step(30);
    EXPECT_EQ(Void->MotherFigure->GetActorLocation(), Placed);
}

TEST_F(VoidScene, ANewPawnIsPutIntoThreeDAgain)
{
    AMorvekVoidScene* Void = OpenVoid();
    ASSERT_NE(Void, nullptr);
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);
    Pawn->Reality->SetModeImmediate(ERealityMode::Side2D);
    Step(5);
    EXPECT_EQ(Pawn->GetRealityMode(), ERealityMode::Side2D) << "the same pawn is set up once";

    Void->SetUpPlayer = nullptr;
    Step();
    EXPECT_EQ(Pawn->GetRealityMode(), ERealityMode::FirstPerson3D);
    EXPECT_NEAR(Pawn->GetController()->GetControlRotation().Yaw, 90.0, 1e-3);
}

TEST_F(VoidScene, ExitReachesBreakout)
{
    AMorvekVoidScene* Void = OpenVoid();
    ASSERT_NE(Void, nullptr);
    EXPECT_EQ(CurrentScene(), FName("Void"));
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);

    // Facing +X, the move's X input walks along +Y: up to the exit door at (-1250, 2900).
    Pawn->PlaceAt(FVector(-1250.0, 2700.0, 92.0), 1.0f);
    const int32 Frames = StepUntil(
        [&] {
            if (AMorvekPlayerCharacter* Current = Player())
                Current->SetMoveInput(FVector2D(1.0, 0.0));
            return CurrentScene() == FName("Breakout");
        },
        60 * 20);
    EXPECT_GT(Frames, 0) << "the flow is at " << CurrentScene().ToString();
}

TEST_F(VoidScene, DishTapsCycleTheirThreeNotesOnlyWithinEarshot)
{
    AMorvekVoidScene* Void = OpenVoid();
    ASSERT_NE(Void, nullptr);
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);

    // Far from the table the taps' clock runs, but no note is played.
    Pawn->PlaceAt(Void->DiningSpot + FVector(0.0, -Void->SoundRange - 400.0, 92.0), 1.0f);
    Void->DishAccumulator = 0.0f;
    Step(int32(std::ceil(Void->DishTapSeconds * 60.0f)) + 1);
    EXPECT_EQ(Void->DishNote, 0);

    Pawn->PlaceAt(Void->DiningSpot + FVector(0.0, -300.0, 92.0), 1.0f);
    const int32 TapFrames = int32(std::ceil(Void->DishTapSeconds * 60.0f));
    for (const int32 Expected : {1, 2, 3, 1})
    {
        Step(TapFrames);
        EXPECT_EQ(Void->DishNote, Expected);
    }
}

TEST_F(VoidScene, TheChildsLineReArmsOnlyOnceThePlayerHasWalkedWellAway)
{
    AMorvekVoidScene* Void = OpenVoid();
    ASSERT_NE(Void, nullptr);
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);
    const FVector Near = Void->NurserySpot + FVector(0.0, -Void->ChildLineDistance + 100.0, 92.0);
    const FVector Close = Void->NurserySpot + FVector(0.0, -Void->ChildLineDistance - 300.0, 92.0);   // within the 450 cm margin
    const FVector Away = Void->NurserySpot + FVector(0.0, -Void->ChildLineDistance - 600.0, 92.0);

    Pawn->PlaceAt(Near, 1.0f);
    Step(2);
    EXPECT_EQ(Void->ChildLines, 1);
    EXPECT_FALSE(Void->bChildArmed);

    // Stepping back a little and in again says nothing more: the line waits for a real leave.
    Pawn->PlaceAt(Close, 1.0f);
    Step(2);
    EXPECT_FALSE(Void->bChildArmed);
    Pawn->PlaceAt(Near, 1.0f);
    Step(2);
    EXPECT_EQ(Void->ChildLines, 1);

    // Walking well away re-arms it; once the first line has finished, coming back says it again.
    Pawn->PlaceAt(Away, 1.0f);
    Step(2);
    EXPECT_TRUE(Void->bChildArmed);
    Step(60 * 12);
    Pawn->PlaceAt(Near, 1.0f);
    EXPECT_GT(StepUntil([&] { return Void->ChildLines == 2; }, 60 * 2), 0);
}

TEST_F(VoidScene, TheDiningTuneIsSilentAtTheStartAndFullAtTheTable)
{
    AMorvekVoidScene* Void = OpenVoid();
    ASSERT_NE(Void, nullptr);
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);
    const UMorvekAudioDirector* Director = World()->GetSubsystem<UMorvekAudioDirector>();
    ASSERT_NE(Director, nullptr);

    // The director finds the table by its tag; without it the level stays unset (-1).
    Step(30);
    EXPECT_GE(Director->GetDiningLevel(), 0.0f);
    EXPECT_LT(Director->GetDiningLevel(), 0.05f);
    Pawn->PlaceAt(Void->DiningSpot + FVector(0.0, 0.0, 92.0), 1.0f);
    Step(30);
    EXPECT_GT(Director->GetDiningLevel(), 0.9f);
}
