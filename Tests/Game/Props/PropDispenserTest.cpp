// The dispenser: its body, throwing on touch and on strikes within the cooldown, the random kind and
// landing point, the items' arc and landing, the limit on items, the lamp's flashes, the chute once
// the art mesh shows, and the tap notes in turn.

#include "Props/MorvekPropDispenser.h"
#include "Support/MorvekAudioTestFixture.h"
#include "Support/PlayerTestTypes.h"
#include "Support/PropTestWorld.h"

#include "Assets/MaterialInterface.h"
#include "Player/CombatComponent.h"
#include "Core/Math/MathUtility.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <gtest/gtest.h>

namespace
{
// A machine turned to face +Y, away from the origin, so a mix-up of world and machine frames shows.
const FVector MachineLocation(300, 200, 0);
// With yaw 90 the machine's local +X is world +Y and its local +Y is world -X, so the chute at
// local (62, 0, 70) sits at world (300, 262, 70).
const FRotator MachineRotation(0, 90, 0);

struct FDispenserWorld
{
    FPlayerTestWorld W{0.005};
    AMorvekPlayerCharacter* Player = nullptr;
    AMorvekPropDispenser* Dispenser = nullptr;

    explicit FDispenserWorld(const FVector& Location = MachineLocation, const FRotator& Rotation = MachineRotation)
    {
        // Local (-600, 0) lies behind the machine, where the touch rule doesn't throw. A test that
        // never moves the player therefore sees only the throws it asks for.
        Player = W.SpawnPlayer(Location + Rotation.RotateVector(FVector(-600, 0, 0)));
        Dispenser = W->SpawnActor<AMorvekPropDispenser>(Location, Rotation);
    }

    // Feet at (X, Y) in the machine's frame, on the floor.
    void PlaceLocal(double X, double Y)
    {
        // X is measured out of the machine's front and Y across it, whatever way it is turned.
        // With the default placement, (120, 40) becomes world (260, 320). The actor's location is
        // the capsule's centre, so half its height goes on top, and the extra 2 starts it just
        // clear of the floor.
        const FVector Feet = Dispenser->GetActorTransform().TransformPosition(FVector(X, Y, 0));
        Player->SetActorLocation(Feet + FVector(0, 0, Player->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() + 2.0));
    }
    // Counts throws through TapCount rather than the size of Items, because the item limit
    // shortens that list while the count keeps growing.
    int32 Thrown() const { return Dispenser->TapCount; }
    void Strike() const
    {
        // Goes through the interface, so a dispenser that stopped implementing it fails here. The
        // assert leaves only this helper; the calling test records the failure and runs on.
        ISwordHittable* Hittable = Cast<ISwordHittable>(Dispenser);
        ASSERT_NE(Hittable, nullptr);
        Hittable->OnSwordHit(Player, 1.0f);
    }
};

FLinearColor ColorOf(const UStaticMeshComponent* Mesh)
{
    // Starts from a colour that none of the expected ones equal, so a mesh without material or
    // parameter also fails the caller's comparison instead of passing by chance.
    FLinearColor C(-1, -1, -1, -1);
    EXPECT_TRUE(Mesh && Mesh->GetMaterial(0) && Mesh->GetMaterial(0)->GetVectorParameterValue("Color", C));
    return C;
}

bool Faces(const AActor* Actor, double Yaw)
{
    // Compares directions instead of yaw numbers, so 390 and 30 degrees count as the same facing.
    return Actor->GetActorForwardVector().Equals(FRotator(0, Yaw, 0).Vector(), 1e-4);
}
}

TEST(PropDispenser, BuildsItsBodyWithTheCabinetAloneBlocking)
{
    FDispenserWorld D;
    AMorvekPropDispenser* M = D.Dispenser;
    EXPECT_EQ(M->VisualSlot, FName("Void.Dispenser"));
    EXPECT_TRUE(M->IsActorTickEnabled());
    ASSERT_EQ(M->Parts.size(), 10u);
    EXPECT_EQ(M->Parts[0]->GetCollisionProfileName(), FName("BlockAll"));
    EXPECT_TRUE(M->Parts[0]->GetRelativeScale3D().Equals(FVector(1, 1.2, 2.1), 1e-6));
    for (size_t I = 1; I < M->Parts.size(); ++I)
        EXPECT_EQ(M->Parts[I]->GetCollisionEnabled(), ECollisionEnabled::NoCollision) << I;
    // The lamp is one of the parts, not an extra mesh, so the order in which parts are added
    // matters: inserting one earlier shifts the indices checked here.
    ASSERT_EQ(M->Lamp.Get(), M->Parts[5].Get());
    EXPECT_EQ(M->Lamp->GetStaticMesh(), M->SphereMesh.Get());
    EXPECT_EQ(M->Lamp->GetRelativeLocation(), FVector(0, 0, 232));
    EXPECT_EQ(M->Parts[8]->GetStaticMesh(), M->ConeMesh.Get());   // the yellow knob
    EXPECT_FALSE(M->IsSlotApplied());   // no visual slot table in this world
    // Without art the chute belongs to the plain cabinet. The art test below expects a different
    // default point, (44, 0, 42), once the slot mesh shows.
    EXPECT_TRUE(M->GetChuteLocal().Equals(FVector(62, 0, 70), 0.0));
}

TEST(PropDispenser, TouchThrowsOncePerApproachFromTheFront)
{
    FDispenserWorld D;
    struct FStep
    {
        const char* What;
        double X, Y;
        int32 Thrown;
        bool bArmed;
    };
    // Each step stays a full second, well past the cooldown, so only the touch rule decides.
    const FStep Steps[] = {
        {"far in front", 400, 0, 0, true},
        {"walks up", 120, 40, 1, false},
        {"stays", 100, -30, 1, false},
        {"backs off, inside the margin", 240, 0, 1, false},
        {"returns too soon", 120, 0, 1, false},
        {"backs off past radius + 80", 260, 0, 1, true},
        {"returns", 150, 0, 2, false},
        {"beside the front, out of reach", 0.5, 175, 2, false},
        {"far behind re-arms", -300, 0, 2, true},
        {"close behind, beside the cabinet, never throws", -5, 120, 2, true},
        {"beside, just in front", 1, 160, 3, false},
    };
    // The rows share one machine and must stay in order: Thrown is the running total, and the
    // armed flag left by one row decides the next. At 240 the flag stays down and at 260 it comes
    // back, so the throw at (1, 160) needs the re-arm from the row at -300. The row at (-5, 120)
    // is near and armed, yet doesn't throw because its X is negative.
    for (const FStep& S : Steps)
    {
        SCOPED_TRACE(S.What);
        D.PlaceLocal(S.X, S.Y);
        D.W.RunFor(1.0);
        EXPECT_EQ(D.Thrown(), S.Thrown);
        EXPECT_EQ(D.Dispenser->bTouchArmed, S.bArmed);
        EXPECT_EQ(int32(D.Dispenser->Items.size()), S.Thrown);
    }
}

TEST(PropDispenser, StrikesThrowOutsideTheCooldownOnly)
{
    struct FCase
    {
        double Gap;
        int32 Thrown;
    };
    // The two gaps lie on either side of the cooldown: after 0.5 s the second strike is refused,
    // after 0.8 s it throws. Each case gets its own world so no earlier throw affects it.
    for (const FCase C : {FCase{0.5, 1}, FCase{0.8, 2}})
    {
        SCOPED_TRACE(C.Gap);
        FDispenserWorld D;
        D.W.Tick();
        D.Strike();
        D.W.RunFor(C.Gap);
        D.Strike();
        EXPECT_EQ(D.Thrown(), C.Thrown);
        EXPECT_EQ(int32(D.Dispenser->Items.size()), C.Thrown);
    }

    // The player's own swing from behind the machine (no touch there) strikes it too.
    FDispenserWorld D(FVector::ZeroVector, FRotator(0, 0, 0));
    // The machine is unturned here, so from this spot it lies straight along world +X from the
    // player.
    D.PlaceLocal(-120, 0);
    D.W.Tick(2);
    ASSERT_EQ(D.Thrown(), 0);
    D.Player->Combat->OnAttackPressed();
    // This stretch is shorter than the 0.5 s gap refused above, so one swing can't yield a second
    // throw even if it touches the machine on several frames.
    D.W.RunFor(0.4);
    EXPECT_EQ(D.Thrown(), 1);
    EXPECT_EQ(D.Dispenser->Items.size(), 1u);
}

TEST(PropDispenser, RandomNumbersPickTheKindAndTheLandingPoint)
{
    struct FKindCase
    {
        int32 R, Kind;
    };
    // The rows fit R * 6 / 32767 rounded down and held to 5. The pairs sit on both sides of each
    // step: 5461 gives 0.9998 and stays 0, 5462 gives 1.0002 and becomes 1. 21845 tells the
    // divisor apart, since 32768 would give 3.9999 and kind 3. 32767 gives exactly 6, one past the
    // last kind, hence the clamp.
    const FKindCase Kinds[] = {{0, 0},     {5461, 0},  {5462, 1},  {10923, 2}, {16383, 2}, {16384, 3},
                               {21844, 3}, {21845, 4}, {27305, 4}, {27306, 5}, {32767, 5}};   // the top is clamped
    for (const FKindCase C : Kinds)
        EXPECT_EQ(AMorvekPropDispenser::KindFromRandom(C.R), C.Kind) << C.R;

    struct FLandingCase
    {
        int32 RAngle, RDistance;
        FVector Local;
    };
    const double C50 = std::cos(FMath::DegreesToRadians(50.0)), S50 = std::sin(FMath::DegreesToRadians(50.0));
    // Landing points fan out from local (55, 0): the first number turns the angle from -50 to +50
    // degrees, the second stretches the distance from 50 to 150. For (0, 0) that is about (87.1,
    // -38.3).
    const FLandingCase Landings[] = {
        {0, 0, FVector(55 + 50 * C50, -50 * S50, 0)},
        {32767, 32767, FVector(55 + 150 * C50, 150 * S50, 0)},
        {16384, 0, FVector(105, 0, 0)},
        {0, 32767, FVector(55 + 150 * C50, -150 * S50, 0)},
    };
    // The tolerance covers the middle row: 16384 is slightly more than half of 32767, which turns
    // the angle by about 0.0015 degrees and moves the point sideways by about 0.001.
    for (const FLandingCase& C : Landings)
        EXPECT_TRUE(AMorvekPropDispenser::LandingPointLocal(C.RAngle, C.RDistance).Equals(C.Local, 0.01))
            << C.RAngle << " " << C.RDistance;

    // A throw draws the kind, then the angle, then the distance, and lands in the machine's frame.
    FDispenserWorld D;
    for (int32 Seed : {1, 7, 42, 1234, 99999})
    {
        SCOPED_TRACE(Seed);
        // Waits out the cooldown before seeding, so nothing that runs in these frames can use up
        // numbers from the seeded sequence.
        D.W.RunFor(0.75);
        FMath::RandInit(Seed);
        // Reads the three numbers the throw is about to draw; seeding again below rewinds the
        // generator so the throw gets the same ones. An extra draw inside the throw, or a changed
        // order, breaks the match.
        const int32 RKind = FMath::Rand15(), RAngle = FMath::Rand15(), RDistance = FMath::Rand15();
        FMath::RandInit(Seed);
        ASSERT_TRUE(D.Dispenser->TryDispense());
        const FMorvekDispensedItem& Entry = D.Dispenser->Items.back();
        const char* Name = AMorvekPropDispenser::GetItemKindName(AMorvekPropDispenser::KindFromRandom(RKind));
        EXPECT_EQ(Entry.Item->VisualSlot, FName(FString("Void.Item.") + Name));
        const FVector Target =
            D.Dispenser->GetActorTransform().TransformPosition(AMorvekPropDispenser::LandingPointLocal(RAngle, RDistance));
        EXPECT_TRUE(Entry.Target.Equals(Target, 1e-6));
        EXPECT_TRUE(D.Dispenser->LastTarget.Equals(Target, 1e-6));
        EXPECT_TRUE(Entry.Start.Equals(D.Dispenser->GetActorTransform().TransformPosition(FVector(62, 0, 70)), 1e-6));
    }
}

TEST(PropDispenser, EachKindIsItsShapeAtTheChute)
{
    FDispenserWorld D;
    struct FCase
    {
        int32 Kind;
        const char* Slot;
        EMorvekPropShape Shape;
        FVector Size;
        double Centre;
        FLinearColor Color;
    };
    // Centre lifts the mesh by about half its height so the item rests on its own origin: 40 high
    // gives 20, 6 gives 3, and 31 is set to 15. The last two rows pass kinds outside 0 to 5, which
    // are clamped to the nearest end: -3 makes a bell and 6 a candle.
    const FCase Cases[] = {
        {0, "Void.Item.Bell", EMorvekPropShape::Sphere, FVector(28, 28, 28), 14, FLinearColor(0.9f, 0.1f, 0.1f, 1)},
        {1, "Void.Item.Teacup", EMorvekPropShape::Cube, FVector(22, 22, 22), 11, FLinearColor(0.95f, 0.95f, 0.95f, 1)},
        {2, "Void.Item.Croissant", EMorvekPropShape::Cone, FVector(28, 28, 40), 20, FLinearColor(1.0f, 0.8f, 0.1f, 1)},
        {3, "Void.Item.Cake", EMorvekPropShape::Cylinder, FVector(22, 22, 32), 16, FLinearColor(0.1f, 0.6f, 0.55f, 1)},
        {4, "Void.Item.Bread", EMorvekPropShape::Cylinder, FVector(30, 30, 6), 3, FLinearColor(0.5f, 0.2f, 0.7f, 1)},
        {5, "Void.Item.Candle", EMorvekPropShape::Sphere, FVector(24, 24, 31), 15, FLinearColor(0.95f, 0.9f, 0.75f, 1)},
        {-3, "Void.Item.Bell", EMorvekPropShape::Sphere, FVector(28, 28, 28), 14, FLinearColor(0.9f, 0.1f, 0.1f, 1)},
        {6, "Void.Item.Candle", EMorvekPropShape::Sphere, FVector(24, 24, 31), 15, FLinearColor(0.95f, 0.9f, 0.75f, 1)},
    };
    const FVector Chute = D.Dispenser->GetActorTransform().TransformPosition(FVector(62, 0, 70));
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Kind);
        // Calls the spawning step alone, which neither needs the cooldown to pass nor enters the
        // item in the list, so all rows can run in the same frame.
        AMorvekPropActor* Item = D.Dispenser->SpawnItem(C.Kind);
        ASSERT_NE(Item, nullptr);
        EXPECT_EQ(Item->VisualSlot, FName(C.Slot));
        EXPECT_TRUE(Item->GetActorLocation().Equals(Chute, 1e-6));
        EXPECT_TRUE(Faces(Item, 90.0));
        ASSERT_EQ(Item->Parts.size(), 1u);
        const UStaticMeshComponent* Part = Item->Parts[0];
        EXPECT_EQ(Part->GetStaticMesh(), Item->GetShapeMesh(C.Shape));
        EXPECT_EQ(Part->GetRelativeLocation(), FVector(0, 0, C.Centre));
        // The shape meshes are 100 units across, so a size of 28 becomes a scale of 0.28.
        EXPECT_TRUE(Part->GetRelativeScale3D().Equals(C.Size * 0.01, 1e-9));
        EXPECT_EQ(Part->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
        EXPECT_TRUE(ColorOf(Part).Equals(C.Color, 1e-6f));
        EXPECT_TRUE(Item->HasActorBegunPlay());
    }
    EXPECT_TRUE(D.Dispenser->Items.empty()) << "a spawned item is not a thrown one";
}

TEST(PropDispenser, ItemsFlyAnArcAndStayWhereTheyLand)
{
    FDispenserWorld D;
    D.W.Tick();
    ASSERT_TRUE(D.Dispenser->TryDispense());
    const FMorvekDispensedItem& Entry = D.Dispenser->Items[0];
    const TObjectPtr<AMorvekPropActor> Item = Entry.Item.Get();   // reads null if the item is ever freed
    const FVector Start = Entry.Start, Target = Entry.Target;
    ASSERT_GT(FVector::Dist(Start, Target), 40.0);

    D.W.RunFor(0.35);   // half the flight: half way along, 90 cm up, half turned
    // The arc adds its height to the straight line between the ends. The start is 70 up and the
    // target on the floor, so half way the item is at 35 + 90 = 125.
    const FVector Mid = (Start + Target) * 0.5 + FVector(0, 0, 90);
    EXPECT_TRUE(Item->GetActorLocation().Equals(Mid, 2.0)) << Item->GetActorLocation().ToString();
    EXPECT_FALSE(Entry.bLanded);
    EXPECT_NEAR(Item->GetActorRotation().Pitch, 0.0, 1e-6);
    EXPECT_NEAR(Item->GetActorRotation().Roll, 0.0, 1e-6);
    // The item starts at the machine's yaw of 90 and turns 300 degrees over the flight: 90 + 150 =
    // 240 at half time, 390 on landing. The loose tolerance allows for the frame not falling
    // exactly on half time.
    EXPECT_TRUE(Item->GetActorForwardVector().Equals(FRotator(0, 240, 0).Vector(), 0.02));

    D.W.RunFor(0.4);
    EXPECT_TRUE(Entry.bLanded);
    EXPECT_TRUE(Item->GetActorLocation().Equals(Target, 1e-6));
    EXPECT_TRUE(Faces(Item, 390.0));

    // Landed items never move again, and they last: only the limit removes them.
    Item->SetActorLocation(Target + FVector(5, 0, 0));
    // The item was just nudged by 5 units; if the dispenser still wrote the position of landed
    // items, it would jump back to the target.
    D.W.RunFor(3.0);
    EXPECT_TRUE(Item->GetActorLocation().Equals(Target + FVector(5, 0, 0), 1e-9));
    EXPECT_NE(Item.Get(), nullptr);
    EXPECT_EQ(D.Dispenser->Items.size(), 1u);

    // Without a flight time an item lands on its first frame.
    D.Dispenser->FlightSeconds = 0.0f;
    ASSERT_TRUE(D.Dispenser->TryDispense());
    D.W.Tick();
    EXPECT_TRUE(D.Dispenser->Items[1].bLanded);
    EXPECT_TRUE(D.Dispenser->Items[1].Item->GetActorLocation().Equals(D.Dispenser->Items[1].Target, 1e-6));

    // An item destroyed from outside is skipped, not flown.
    D.Dispenser->FlightSeconds = 0.7f;
    // Lets the cooldown from the previous throw run out, otherwise the next TryDispense would
    // return false.
    D.W.RunFor(0.75);
    ASSERT_TRUE(D.Dispenser->TryDispense());
    D.Dispenser->Items[2].Item->Destroy();
    // The entry keeps its place in the list after its actor is gone, so these frames have to step
    // over it and index 2 still names it.
    D.W.Tick(3);
    EXPECT_FALSE(D.Dispenser->Items[2].bLanded);
}

TEST(PropDispenser, OnlyTheNewestItemsRemain)
{
    struct FCase
    {
        int32 MaxItems, Kept;
    };
    // A limit below 1 acts as 1, so the item just thrown survives even with 0 or -4.
    for (const FCase C : {FCase{10, 10}, FCase{3, 3}, FCase{1, 1}, FCase{0, 1}, FCase{-4, 1}})
    {
        SCOPED_TRACE(C.MaxItems);
        FDispenserWorld D;
        D.Dispenser->MaxItems = C.MaxItems;
        D.Dispenser->CooldownSeconds = 0.0f;
        std::vector<AMorvekPropActor*> Thrown;
        for (int32 I = 0; I < 11; ++I)
        {
            ASSERT_TRUE(D.Dispenser->TryDispense());
            Thrown.push_back(D.Dispenser->Items.back().Item.Get());
        }
        ASSERT_EQ(int32(D.Dispenser->Items.size()), C.Kept);
        for (int32 I = 0; I < 11; ++I)
        {
            // The oldest go first and the rest keep their order. With 3 kept, throws 8, 9 and 10
            // remain, as entries 0, 1 and 2.
            const bool bKept = I >= 11 - C.Kept;
            EXPECT_EQ(IsValid(Thrown[size_t(I)]) && !Thrown[size_t(I)]->IsActorBeingDestroyed(), bKept) << I;
            if (bKept)
            {
                EXPECT_EQ(D.Dispenser->Items[size_t(I - (11 - C.Kept))].Item.Get(), Thrown[size_t(I)]) << I;
            }
        }
        EXPECT_EQ(D.Dispenser->TapCount, 11) << "every throw counts, heard or not";
    }
}

TEST(PropDispenser, LampFlashesThreeTimesAfterAThrow)
{
    FDispenserWorld D;
    const FLinearColor Lit(1.0f, 1.0f, 0.8f, 1.0f), Dim(0.5f, 0.4f, 0.12f, 1.0f);
    D.W.Tick();
    // The clock is still close to zero here, so a last-throw time that merely defaulted to zero
    // would look like a fresh throw and light the lamp.
    EXPECT_TRUE(ColorOf(D.Dispenser->Lamp).Equals(Dim, 1e-6f)) << "dark before any throw";
    D.W.RunFor(0.5);
    ASSERT_TRUE(D.Dispenser->TryDispense());
    const double Thrown = D.Dispenser->LastDispenseTime;
    struct FCase
    {
        double T;
        bool bLit;
    };
    // The flashes are 0.1 s on and 0.1 s off. Each sample falls mid-interval, so being a frame
    // early or late doesn't change the result, and the samples from 0.55 on show that no fourth
    // flash follows.
    for (const FCase C : {FCase{0.05, true}, {0.15, false}, {0.25, true}, {0.35, false}, {0.45, true}, {0.55, false},
                          {0.65, false}, {0.85, false}})
    {
        // Runs up to a moment measured from the throw, not for a fixed step, so frame rounding
        // doesn't add up over the rows.
        D.W.RunFor(Thrown + C.T - D.W.Now());
        EXPECT_TRUE(ColorOf(D.Dispenser->Lamp).Equals(C.bLit ? Lit : Dim, 1e-6f)) << C.T;
    }
}

class PropDispenserArt : public FPropTestWorld
{
protected:
    void SetUp() override
    {
        FPropTestWorld::SetUp();
        // The bell has no entry on purpose: it shows what an item without art does next to the
        // teacup, which has some. The stand gets the plane so that the test can find it by its
        // mesh.
        Visuals->ParseTable(R"({"slots": [
            {"Slot": "Void.Dispenser", "Asset": "/Engine/BasicShapes/Cube.Cube"},
            {"Slot": "Void.Item.Teacup", "Asset": "/Engine/BasicShapes/Cylinder.Cylinder"},
            {"Slot": "Test.Stand", "Asset": "/Engine/BasicShapes/Plane.Plane"}
        ]})");
    }
};

TEST_F(PropDispenserArt, ArtMeshMovesTheChuteAndItemsTakeTheirOwnArt)
{
    BeginPlay();
    FActorSpawnParameters Params;
    // Construction is held back because StandSlot has to be set before FinishSpawning builds the
    // machine's meshes.
    Params.bDeferConstruction = true;
    const FTransform Placed(FRotator(0, -90, 0).Quaternion(), FVector(-100, 50, 0));
    auto* M = World->SpawnActor<AMorvekPropDispenser>(Placed.GetLocation(), Placed.Rotator(), Params);
    ASSERT_NE(M, nullptr);
    M->StandSlot = "Test.Stand";
    M->FinishSpawning(Placed);
    ASSERT_TRUE(M->IsSlotApplied());
    EXPECT_TRUE(M->Parts[0]->bHiddenInGame);
    EXPECT_EQ(M->Parts.size(), 10u) << "the stand is a slot mesh, not a part";
    int32 Stands = 0;
    // Recognises the stand by its plane mesh and by hanging two levels below the root, so a
    // missing or doubled stand changes the count.
    for (const UStaticMeshComponent* Mesh : M->GetComponentsByClass<UStaticMeshComponent>())
        if (Mesh->GetStaticMesh() == M->PlaneMesh.Get() && Mesh->GetAttachParent()->GetAttachParent() == M->Root.Get())
            ++Stands;
    EXPECT_EQ(Stands, 1);

    AMorvekPropActor* Bell = M->SpawnItem(0);
    AMorvekPropActor* Teacup = M->SpawnItem(1);
    ASSERT_NE(Bell, nullptr);
    ASSERT_NE(Teacup, nullptr);
    // The machine faces world -Y here, so the art chute at local (44, 0, 42) is world (-100, 6,
    // 42).
    const FVector Chute = M->GetActorTransform().TransformPosition(FVector(44, 0, 42));
    EXPECT_TRUE(Bell->GetActorLocation().Equals(Chute, 1e-6));
    EXPECT_FALSE(Bell->IsSlotApplied()) << "no bell art: the shape shows";
    EXPECT_TRUE(Teacup->IsSlotApplied());
    EXPECT_TRUE(Teacup->Parts[0]->bHiddenInGame);

    // Changed after spawning on purpose: the chute point has to be read at each throw, not stored
    // when the machine is built.
    M->ArtChuteLocal = FVector(10, 20, 30);
    ASSERT_TRUE(M->TryDispense());
    EXPECT_TRUE(M->Items[0].Start.Equals(M->GetActorTransform().TransformPosition(FVector(10, 20, 30)), 1e-6));
}

using PropDispenserSound = FMorvekAudioTest;

TEST_F(PropDispenserSound, ThrowsSoundTheThreeTapNotesInTurnAtTheChute)
{
    FString Table = R"({"cues": [)";
    for (int32 Note = 1; Note <= 3; ++Note)
    {
        WriteSound(Printf("SFX/World/fork_dish_tap_0%d", Note));
        // The comma goes in front of every entry but the first, and the closing brackets are added
        // when the table is handed over, which keeps the JSON valid.
        Table += Printf(R"(%s{"CueID": "fork_dish_tap_note%d", "Files": ["/Game/MorvekDemo/Audio/SFX/World/fork_dish_tap_0%d"],
                           "Spatialized": true})",
                        Note == 1 ? "" : ",", Note, Note);
    }
    StartWith(Table + "]}", "?Scene=Void");
    auto* M = World()->SpawnActor<AMorvekPropDispenser>(FVector(500, -300, 0), FRotator(0, 180, 0));
    ASSERT_NE(M, nullptr);
    M->CooldownSeconds = 0.0f;
    // Each row holds the play counts of the three notes after that throw. The fourth throw wraps
    // round to the first note, giving {2, 1, 1}.
    const int32 Expected[][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 1, 1}, {2, 2, 1}};
    for (int32 Throw = 0; Throw < 5; ++Throw)
    {
        SCOPED_TRACE(Throw);
        ASSERT_TRUE(M->TryDispense());
        for (int32 Note = 0; Note < 3; ++Note)
            EXPECT_EQ(Audio->GetPlayCount(FName(Printf("fork_dish_tap_note%d", Note + 1))), Expected[Throw][Note]) << Note + 1;
    }
    const std::vector<FAudioVoiceInfo> Voices = VoicesOf("SFX/World/fork_dish_tap_01");
    // Of five throws, the first and the fourth play this note, hence two voices.
    ASSERT_EQ(Voices.size(), 2u);
    EXPECT_TRUE(Voices[0].bSpatial);
    // The sound comes from the chute, not the machine's origin: turned by 180 degrees, local (62,
    // 0, 70) is world (438, -300, 70).
    EXPECT_TRUE(Voices[0].Location.Equals(M->GetActorTransform().TransformPosition(FVector(62, 0, 70)), 1e-6));
}
