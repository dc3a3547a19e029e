// Swept moves of primitive roots, the movement helpers built on them, and actor bounds.
#include "CollisionTestTypes.h"
#include "FrameworkTestTypes.h"

#include "Framework/Components/ComponentMovement.h"
#include "Physics/CollisionProfile.h"

#include <gtest/gtest.h>

namespace
{
// A pawn capsule (34 x 88) at the origin and a wall whose near face is the plane X = 250.
struct FWallScene
{
    // Must be declared before Pawn and Wall, whose initialisers spawn into it.
    FTestWorld World;
    APawnShapeTestActor* Pawn = Spawn<APawnShapeTestActor>("Pawn", FVector(0, 0, 0));
    ABlockTestActor* Wall = MakeWall();

    template <class T>
    T* Spawn(const char* Name, const FVector& Location)
    {
        FActorSpawnParameters P;
        P.Name = FName(Name);
        return World->SpawnActor<T>(Location, FRotator(0, 0, 0), P);
    }
    // Centre 300 with a half size of 50 in X puts the faces at 250 and 350. The other half sizes
    // are large enough that the moves in these tests cannot pass around the wall.
    ABlockTestActor* MakeWall()
    {
        ABlockTestActor* W = Spawn<ABlockTestActor>("Wall", FVector(300, 0, 0));
        W->Box->SetBoxExtent(FVector(50, 1000, 500));
        return W;
    }
};

// X of the capsule's centre when its side touches the wall: 250 - 34 = 216.
constexpr double WallContactX = 250.0 - 34.0;
}

TEST(SweepMoveTest, SweptMovesStopAtBlockingWalls)
{
    struct FCase
    {
        const char* Name;
        void (*Setup)(FWallScene&);
        bool bBlocked;
    };
    // A block needs both sides to agree: the ignore and overlap cases change the wall's response
    // to pawns or the pawn's response to static bodies, and either one lets the move through.
    // Query-only collision still blocks, since a sweep is a query.
    const std::vector<FCase> Cases = {
        {"blocking wall", [](FWallScene&) {}, true},
        {"wall ignores pawns", [](FWallScene& S) { S.Wall->Box->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore); }, false},
        {"wall overlaps pawns", [](FWallScene& S) { S.Wall->Box->SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap); }, false},
        {"pawn ignores static", [](FWallScene& S) { S.Pawn->Capsule->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Ignore); }, false},
        {"pawn without collision", [](FWallScene& S) { S.Pawn->SetActorEnableCollision(false); }, false},
        {"wall without collision", [](FWallScene& S) { S.Wall->SetActorEnableCollision(false); }, false},
        {"wall query only", [](FWallScene& S) { S.Wall->Box->SetCollisionEnabled(ECollisionEnabled::QueryOnly); }, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A new scene for each case, because Setup changes responses and the move leaves the pawn
        // elsewhere.
        FWallScene S;
        Case.Setup(S);
        FHitResult Hit;
        // The result is true even in the blocked cases, since the pawn did move part of the way.
        // StartingInsideABody shows the false result, where it could not move.
        EXPECT_TRUE(S.Pawn->SetActorLocation(FVector(500, 0, 0), true, &Hit));
        EXPECT_EQ(Hit.bBlockingHit, Case.bBlocked);
        if (Case.bBlocked)
        {
            EXPECT_NEAR(S.Pawn->GetActorLocation().X, WallContactX, 0.2);
            EXPECT_LT(S.Pawn->GetActorLocation().X, WallContactX) << "stops short of the surface";
            EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(-1, 0, 0), 1e-3)) << Hit.ImpactNormal.ToString();
            EXPECT_NEAR(Hit.ImpactPoint.X, 250.0, 1e-2);
            EXPECT_EQ(Hit.GetActor(), S.Wall);
            EXPECT_EQ(Hit.GetComponent(), S.Wall->Box);
            // Location is the capsule's centre where it stopped, unlike ImpactPoint, which lies on
            // the wall's face.
            EXPECT_TRUE(Hit.Location.Equals(S.Pawn->GetActorLocation(), 1e-9));
            // Time is the fraction of the requested move that was made, here about 216 / 500 =
            // 0.432.
            EXPECT_NEAR(Hit.Time, S.Pawn->GetActorLocation().X / 500.0, 1e-6);
        }
        else
        {
            EXPECT_TRUE(S.Pawn->GetActorLocation().Equals(FVector(500, 0, 0), 1e-9));
            EXPECT_FLOAT_EQ(Hit.Time, 1.0f);
        }
    }
}

TEST(SweepMoveTest, EveryMoveFormSweepsAndTheRestTeleport)
{
    // Move returns the call's own result where the lambda passes it on and a fixed true otherwise,
    // so for the latter only the position and the hit are really tested.
    struct FCase
    {
        const char* Name;
        bool (*Move)(APawnShapeTestActor*, FHitResult&);
        double ExpectedX;
    };
    const std::vector<FCase> Cases = {
        {"SetActorLocation", [](APawnShapeTestActor* P, FHitResult& H) { return P->SetActorLocation(FVector(500, 0, 0), true, &H); }, WallContactX},
        {"AddActorWorldOffset",
         [](APawnShapeTestActor* P, FHitResult& H) { P->AddActorWorldOffset(FVector(500, 0, 0), true, &H); return true; }, WallContactX},
        {"AddActorLocalOffset turned",
         [](APawnShapeTestActor* P, FHitResult& H) {
             // The turn comes first because the local offset is read in the actor's current
             // rotation.
             P->SetActorRotation(FRotator(0, 90, 0));
             P->AddActorLocalOffset(FVector(0, -500, 0), true, &H);   // local -Y is world +X at yaw 90
             return true;
         },
         WallContactX},
        {"SetActorLocationAndRotation",
         [](APawnShapeTestActor* P, FHitResult& H) { return P->SetActorLocationAndRotation(FVector(500, 0, 0), FRotator(0, 45, 0), true, &H); },
         WallContactX},
        {"SetActorTransform",
         [](APawnShapeTestActor* P, FHitResult& H) { return P->SetActorTransform(FTransform(FVector(500, 0, 0)), true, &H); }, WallContactX},
        {"component SetWorldLocation",
         [](APawnShapeTestActor* P, FHitResult& H) { P->Capsule->SetWorldLocation(FVector(500, 0, 0), true, &H); return true; }, WallContactX},
        {"no sweep", [](APawnShapeTestActor* P, FHitResult& H) { return P->SetActorLocation(FVector(500, 0, 0), false, &H); }, 500.0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FWallScene S;
        FHitResult Hit;
        EXPECT_TRUE(Case.Move(S.Pawn, Hit));
        // A capsule is round about its upright axis, so the cases that turn the pawn by 90 or 45
        // degrees stop at the same X as the others.
        EXPECT_NEAR(S.Pawn->GetActorLocation().X, Case.ExpectedX, 0.2);
        // Only the unswept case expects 500, so the expected position also tells whether a hit
        // must be reported. The exact comparison works because both sides are the same literal.
        EXPECT_EQ(Hit.bBlockingHit, Case.ExpectedX != 500.0);
    }

    // A root without collision shape just moves, and reports no hit.
    FWallScene S;
    ATestActor* Plain = S.World->SpawnActor<ATestActor>();
    FHitResult Hit;
    // The path crosses the wall between 250 and 350, yet the actor arrives at 500: without a shape
    // on the root there is nothing to sweep.
    EXPECT_TRUE(Plain->SetActorLocation(FVector(500, 0, 0), true, &Hit));
    EXPECT_TRUE(Plain->GetActorLocation().Equals(FVector(500, 0, 0)));
    EXPECT_FALSE(Hit.bBlockingHit);
}

TEST(SweepMoveTest, OwnComponentsNeverBlockAndChildrenFollow)
{
    FWallScene S;
    // A blocking box of the pawn's own actor inside its capsule, and one ahead of it on the way.
    auto* Own = NewObject<UBoxComponent>(S.Pawn, FName("Own"));
    Own->SetupAttachment(S.Pawn->Capsule);
    Own->SetRelativeLocation(FVector(100, 0, 0));
    Own->SetCollisionProfileName(FCollisionProfile::BlockAll_ProfileName);
    // From here on the box has a blocking body, standing in the pawn's way at X = 100.
    Own->RegisterComponent();

    FHitResult Hit;
    S.Pawn->SetActorLocation(FVector(50, 0, 0), true, &Hit);
    EXPECT_FALSE(Hit.bBlockingHit);
    EXPECT_NEAR(Own->GetComponentLocation().X, 150.0, 1e-9) << "the child follows without sweeping";
    // The trace runs straight down through X = 150, well before the wall at 250. It finds the box
    // only if its physics body moved along with the component's transform.
    EXPECT_TRUE(S.World->LineTraceSingleByChannel(Hit, FVector(150, 0, 1000), FVector(150, 0, -1000), ECC_Visibility));
    EXPECT_EQ(Hit.GetComponent(), Own) << "the child's body followed";
}

TEST(SweepMoveTest, SlidingAlongAWallAndIntoACorner)
{
    FWallScene S;
    // The path meets the wall at 216 / 400 = 0.54 of the move, when Y is 0.54 * 300 = 162. The
    // remaining 0.46 is left for the slide.
    const FVector Delta(400, 300, 0);
    FHitResult Hit;
    ASSERT_TRUE(FComponentMovement::SafeMoveUpdatedComponent(S.Pawn->Capsule, Delta, FQuat::Identity, true, Hit));
    ASSERT_TRUE(Hit.IsValidBlockingHit());
    const FVector AtWall = S.Pawn->GetActorLocation();
    EXPECT_NEAR(AtWall.X, WallContactX, 0.2);
    EXPECT_NEAR(AtWall.Y, AtWall.X * 0.75, 1e-6);

    // The slide needs the time and normal of the hit from the safe move, so the two calls belong
    // together in this order. Of the remaining (184, 138) the part into the wall is dropped and Y
    // goes from 162 to 300.
    const float Applied = FComponentMovement::SlideAlongSurface(S.Pawn->Capsule, Delta, 1.0f - Hit.Time, Hit.Normal, Hit);
    EXPECT_FLOAT_EQ(Applied, 1.0f);
    const FVector Slid = S.Pawn->GetActorLocation();
    EXPECT_NEAR(Slid.X, AtWall.X, 1e-3) << "along the wall, not into it";
    EXPECT_NEAR(Slid.Y, 300.0, 1e-3) << "the rest of the move's Y part";

    // A second wall across the slide stops it in the corner.
    FWallScene C;
    ABlockTestActor* Side = C.Spawn<ABlockTestActor>("Side", FVector(0, 300, 0));
    // On the diagonal path this face would be met at 216 / 300 = 0.72 of the move, after the main
    // wall at 0.54. So the first move still ends at the main wall, and only the slide runs into
    // the side wall.
    Side->Box->SetBoxExtent(FVector(1000, 50, 500));   // near face Y = 250
    FComponentMovement::SafeMoveUpdatedComponent(C.Pawn->Capsule, Delta, FQuat::Identity, true, Hit);
    FComponentMovement::SlideAlongSurface(C.Pawn->Capsule, Delta, 1.0f - Hit.Time, Hit.Normal, Hit);
    const FVector Corner = C.Pawn->GetActorLocation();
    EXPECT_NEAR(Corner.X, WallContactX, 0.3);
    EXPECT_NEAR(Corner.Y, 250.0 - 34.0, 0.3);
    // The tolerance above works both ways; this one makes sure that the capsule does not end up
    // inside the side wall.
    EXPECT_LE(Corner.Y, 250.0 - 34.0 + 1e-3);
}

TEST(SweepMoveTest, StartingInsideABody)
{
    FWallScene S;
    // An unswept move ignores the wall, which is how the pawn gets inside it: at 230 the capsule's
    // front reaches 264, past the face at 250.
    S.Pawn->SetActorLocation(FVector(230, 0, 0));   // 16 cm into the wall

    // Moving out is free.
    FHitResult Hit;
    S.Pawn->SetActorLocation(FVector(100, 0, 0), true, &Hit);
    EXPECT_FALSE(Hit.bBlockingHit);
    EXPECT_NEAR(S.Pawn->GetActorLocation().X, 100.0, 1e-9);

    // Moving deeper is blocked at once; the safe move pushes out first, then moves.
    S.Pawn->SetActorLocation(FVector(230, 0, 0));
    // Returns false because the pawn did not move at all, as the unchanged X = 230 confirms.
    EXPECT_FALSE(S.Pawn->SetActorLocation(FVector(240, 0, 0), true, &Hit));
    EXPECT_TRUE(Hit.bStartPenetrating);
    EXPECT_NEAR(S.Pawn->GetActorLocation().X, 230.0, 1e-9);
    // Only the direction is checked: out through the near face, which is the shortest way from
    // here.
    EXPECT_TRUE(FComponentMovement::GetPenetrationAdjustment(Hit).GetSafeNormal().Equals(FVector(-1, 0, 0), 1e-3));

    // The requested move has no X part, so a change in X can come only from the push out of the
    // wall.
    FComponentMovement::SafeMoveUpdatedComponent(S.Pawn->Capsule, FVector(0, 50, 0), FQuat::Identity, true, Hit);
    const FVector After = S.Pawn->GetActorLocation();
    EXPECT_LE(After.X, WallContactX + 0.05) << "pushed out of the wall";
    EXPECT_NEAR(After.Y, 50.0, 1e-3) << "then the move along the wall was made";
    // Hit now describes the move made after the push, not the first, penetrating attempt.
    EXPECT_FALSE(Hit.bStartPenetrating);
    // The overlap test uses the capsule's own shape at its own location, so the pawn has to be
    // ignored or it would find itself.
    EXPECT_FALSE(S.World->OverlapBlockingTestByChannel(After, FQuat::Identity, ECC_Pawn, S.Pawn->Capsule->GetCollisionShape(),
                                                        FCollisionQueryParams(FName("Test"), false, S.Pawn)));
}

// The helper takes the part along the constraint normal out of the delta before moving: (100, 80,
// 10) becomes (100, 0, 10). The capsule then ends at X = 100, clear of the wall.
TEST(SweepMoveTest, PlaneConstraintKeepsMovesInThePlane)
{
    FWallScene S;
    FHitResult Hit;
    // Constrained to the X-Z plane (normal Y): the Y part of every move is dropped.
    FComponentMovement::SafeMoveUpdatedComponent(S.Pawn->Capsule, FVector(100, 80, 10), FQuat::Identity, true, Hit,
                                                 ETeleportType::None, FVector(0, 1, 0));
    EXPECT_TRUE(S.Pawn->GetActorLocation().Equals(FVector(100, 0, 10), 1e-9));
}

TEST(SweepMoveTest, ActorBoundsOverCollidingOrAllComponents)
{
    FWallScene S;
    ABlockTestActor* A = S.Spawn<ABlockTestActor>("A", FVector(0, 1000, 0));
    auto* Ghost = NewObject<USphereComponent>(A, FName("Ghost"));
    Ghost->SetupAttachment(A->Box);
    // With radius 20 the sphere covers Z = 280 to 320, well above the box that ends at 50, so it
    // clearly changes the bounds when it counts.
    Ghost->SetRelativeLocation(FVector(0, 0, 300));
    Ghost->InitSphereRadius(20);
    // This is what keeps the sphere out of the colliding-only bounds.
    Ghost->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Ghost->RegisterComponent();

    FVector Origin, Extent;
    A->GetActorBounds(true, Origin, Extent);
    EXPECT_TRUE(Origin.Equals(FVector(0, 1000, 0), 1e-9)) << Origin.ToString();
    EXPECT_TRUE(Extent.Equals(FVector(50, 50, 50), 1e-9));
    A->GetActorBounds(false, Origin, Extent);
    // Box and sphere together span Z = -50 to 320: centre 135, half size 185. X and Y stay those
    // of the box, which is wider than the sphere.
    EXPECT_TRUE(Origin.Equals(FVector(0, 1000, 135), 1e-9)) << Origin.ToString();
    EXPECT_TRUE(Extent.Equals(FVector(50, 50, 185), 1e-9)) << Extent.ToString();

    // An attached actor counts when asked.
    ABlockTestActor* Rider = S.Spawn<ABlockTestActor>("Rider", FVector(0, 1200, 0));
    // Keeping the world transform leaves the rider at Y = 1200 and does not read that location as
    // relative to A.
    Rider->AttachToActor(A, FAttachmentTransformRules::KeepWorldTransform);
    A->GetActorBounds(true, Origin, Extent, true);
    // The boxes cover Y = 950 to 1050 and 1150 to 1250, and their union has centre 1100 and half
    // size 150. The sphere is left out again, as only colliding components are asked for.
    EXPECT_TRUE(Origin.Equals(FVector(0, 1100, 0), 1e-9)) << Origin.ToString();
    EXPECT_TRUE(Extent.Equals(FVector(50, 150, 50), 1e-9)) << Extent.ToString();

    // Nothing colliding: zero.
    A->SetActorEnableCollision(false);
    // The rider still collides, but attached actors are not asked for here, so it does not fill
    // the empty result.
    A->GetActorBounds(true, Origin, Extent);
    EXPECT_TRUE(Origin.IsZero());
    EXPECT_TRUE(Extent.IsZero());
    // An empty box is marked invalid, whereas GetActorBounds gives zero vectors. Passing true also
    // takes in components without collision, so the box is valid again.
    EXPECT_FALSE(A->GetComponentsBoundingBox().IsValid);
    EXPECT_TRUE(A->GetComponentsBoundingBox(true).IsValid);
}
