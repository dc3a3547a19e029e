// Primitive components in the world's collision scene: bodies, settings, world queries.
#include "CollisionTestTypes.h"
#include "FrameworkTestTypes.h"

#include "Framework/Components/DynamicMeshComponent.h"
#include "Physics/CollisionProfile.h"
#include "Render/MeshData.h"
#include "Physics/CollisionScene.h"

#include <gtest/gtest.h>

namespace
{
// Wraps a plain string in spawn parameters so SpawnBlock can name its actor in one expression; the
// other fields keep their defaults.
FActorSpawnParameters Named(const char* Name)
{
    FActorSpawnParameters P;
    P.Name = FName(Name);
    return P;
}

// Spawns without rotation. The box reaches 50 above the given location, and checks rely on that: a
// block at Z = -300 is hit from above at -250.
ABlockTestActor* SpawnBlock(FTestWorld& World, const char* Name, const FVector& Location)
{
    return World->SpawnActor<ABlockTestActor>(Location, FRotator(0, 0, 0), Named(Name));
}

// Straight down through (X, Y) from 1000 to -1000.
bool TraceDown(FTestWorld& World, double X, double Y, FHitResult& Hit,
               const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam)
{
    // The ray tests the visibility channel, so a body that ignores or merely overlaps that channel
    // gives false. Hit is written by the trace, which lets a test pass the same one again and
    // again.
    return World->LineTraceSingleByChannel(Hit, FVector(X, Y, 1000), FVector(X, Y, -1000), ECC_Visibility, Params);
}
}

TEST(PrimitiveCollisionTest, BodiesFollowTransformsAndAttachment)
{
    // The ray works on the collision scene and not on the component, so a hit at the new place
    // proves that the body itself was moved along.
    FTestWorld World;
    ABlockTestActor* A = SpawnBlock(World, "A", FVector(0, 0, 0));
    auto* Child = NewObject<UBoxComponent>(A, FName("Child"));
    Child->InitBoxExtent(FVector(10, 10, 10));
    // Profile, extent, attachment and offset are all in place before RegisterComponent, so the
    // first body is already made with them.
    Child->SetCollisionProfileName(FCollisionProfile::BlockAll_ProfileName);
    Child->SetupAttachment(A->Box);
    Child->SetRelativeLocation(FVector(300, 0, 0));
    Child->RegisterComponent();
    // One body is the actor's own box and the other is the child's, so registering adds exactly
    // one.
    EXPECT_EQ(World->GetCollisionScene().GetNumBodies(), 2);

    // Moving the parent to Y = 500 takes the child, 300 along X from it, to (300, 500, 0). Its top
    // is at Z = 10, its half height.
    A->SetActorLocation(FVector(0, 500, 0));
    FHitResult Hit;
    ASSERT_TRUE(TraceDown(World, 300, 500, Hit));
    EXPECT_EQ(Hit.GetComponent(), Child);
    EXPECT_NEAR(Hit.ImpactPoint.Z, 10.0, 1e-3);
    EXPECT_FALSE(TraceDown(World, 300, 0, Hit)) << "the child's body stayed behind";

    // The parent's rotation and scale carry the child: yaw 90 puts relative +X on world +Y; scale
    // 2 doubles the offset and the box.
    A->SetActorRotation(FRotator(0, 90, 0));
    // The offset of 300 becomes 600 and turns onto +Y, so the child's centre is at 500 + 600 =
    // 1100. Its half extent grows from 10 to 20, which is the new height of the hit.
    A->SetActorScale3D(FVector(2, 2, 2));
    ASSERT_TRUE(TraceDown(World, 0, 1100, Hit));
    EXPECT_EQ(Hit.GetComponent(), Child);
    EXPECT_NEAR(Hit.ImpactPoint.Z, 20.0, 1e-3);
    // The box has equal sides, so its extent shows the scale but not the turn; the turn shows in
    // the centre, which would be at X = 600 without it.
    const FBox ChildBox = Child->GetBodyBounds();
    EXPECT_TRUE(ChildBox.GetCenter().Equals(FVector(0, 1100, 0), 1e-3)) << ChildBox.ToString();
    EXPECT_TRUE(ChildBox.GetExtent().Equals(FVector(20, 20, 20), 1e-3)) << ChildBox.ToString();

    // Detached and moved on its own, the parent's moves no longer reach it.
    Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
    // KeepWorldTransform leaves the child at (0, 1100, 0). Were it still attached, this move would
    // carry it to Y = -2000 + 600 = -1400 and the ray at 1100 would miss.
    A->SetActorLocation(FVector(0, -2000, 0));
    ASSERT_TRUE(TraceDown(World, 0, 1100, Hit));
    EXPECT_EQ(Hit.GetComponent(), Child);
}

TEST(PrimitiveCollisionTest, ProfilesAndResponses)
{
    // One row gives a profile name and what the box must report once it is applied: its enabled
    // state, its object type and two of its channel responses.
    struct FCase
    {
        const char* Profile;
        ECollisionEnabled Enabled;
        ECollisionChannel ObjectType;
        ECollisionResponse Visibility;
        ECollisionResponse Pawn;
        bool bVisibilityTraceHits;   // single trace: only blocks count
    };
    // The lower-case row shows that profile names are matched without regard to case. The Pawn row
    // has a body but ignores visibility, and the overlap row answers visibility without blocking
    // it, so both give a missed trace for different reasons.
    const std::vector<FCase> Cases = {
        {"BlockAll", ECollisionEnabled::QueryAndPhysics, ECC_WorldStatic, ECR_Block, ECR_Block, true},
        {"blockall", ECollisionEnabled::QueryAndPhysics, ECC_WorldStatic, ECR_Block, ECR_Block, true},
        {"BlockAllDynamic", ECollisionEnabled::QueryAndPhysics, ECC_WorldDynamic, ECR_Block, ECR_Block, true},
        {"OverlapAllDynamic", ECollisionEnabled::QueryOnly, ECC_WorldDynamic, ECR_Overlap, ECR_Overlap, false},
        {"Pawn", ECollisionEnabled::QueryAndPhysics, ECC_Pawn, ECR_Ignore, ECR_Block, false},
        {"NoCollision", ECollisionEnabled::NoCollision, ECC_WorldStatic, ECR_Ignore, ECR_Ignore, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Profile);
        // A fresh world for each row keeps the block of the row before out of the way of this
        // row's ray.
        FTestWorld World;
        ABlockTestActor* A = SpawnBlock(World, "A", FVector(0, 0, 0));
        // The profile is applied after the spawn, so it has to reach a component that is already
        // registered, and for NoCollision it has to take an existing body away.
        A->Box->SetCollisionProfileName(FName(Case.Profile));
        EXPECT_EQ(A->Box->GetCollisionEnabled(), Case.Enabled);
        EXPECT_EQ(A->Box->GetCollisionObjectType(), Case.ObjectType);
        EXPECT_EQ(A->Box->GetCollisionResponseToChannel(ECC_Visibility), Case.Visibility);
        EXPECT_EQ(A->Box->GetCollisionResponseToChannel(ECC_Pawn), Case.Pawn);
        FHitResult Hit;
        EXPECT_EQ(TraceDown(World, 0, 0, Hit), Case.bVisibilityTraceHits);
        // The component's getters were checked above; the descriptor is what the scene itself
        // holds, so the two must agree.
        const FCollisionBodyDesc* Desc = World->GetCollisionScene().GetBodyDesc(A->Box->GetBodyHandle());
        if (Case.Enabled == ECollisionEnabled::NoCollision)
        {
            EXPECT_EQ(Desc, nullptr) << "collision off holds no body";
            // Skips the ASSERT_NE below, which would otherwise fail for this row and leave the
            // whole test function, dropping the rows that follow.
            continue;
        }
        ASSERT_NE(Desc, nullptr);
        EXPECT_EQ(Desc->CollisionEnabled, Case.Enabled);
        EXPECT_EQ(Desc->ObjectType, Case.ObjectType);
    }
}

TEST(PrimitiveCollisionTest, SettingsChangedAtRunTimeReachTheBody)
{
    FTestWorld World;
    ABlockTestActor* A = SpawnBlock(World, "A", FVector(0, 0, 0));
    FHitResult Hit;
    // A first hit with the spawn settings shows that the later misses come from the changed
    // settings and not from a ray that passes the box.
    ASSERT_TRUE(TraceDown(World, 0, 0, Hit));

    // A shield that blocks pawns only.
    A->Box->SetCollisionObjectType(ECC_WorldDynamic);
    // The order matters: the call for all channels writes over single ones, so the pawn response
    // has to be set after it.
    A->Box->SetCollisionResponseToAllChannels(ECR_Ignore);
    A->Box->SetCollisionResponseToChannel(ECC_Pawn, ECR_Block);
    // Setting a type or response by hand takes the component off its named profile, and the name
    // changes to show that.
    EXPECT_EQ(A->Box->GetCollisionProfileName(), FName("Custom"));
    EXPECT_FALSE(TraceDown(World, 0, 0, Hit));
    // The same ray on the pawn channel still hits, so the miss before it came from the response
    // and not from a lost body.
    EXPECT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0, 0, 1000), FVector(0, 0, -1000), ECC_Pawn));

    A->Box->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(0, 0, 1000), FVector(0, 0, -1000), ECC_Pawn));
    // With PhysicsOnly the box takes no part in queries, so a trace misses it just as it does with
    // collision off.
    A->Box->SetCollisionEnabled(ECollisionEnabled::PhysicsOnly);
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(0, 0, 1000), FVector(0, 0, -1000), ECC_Pawn));
    // The pawn response is not set again here. The hit shows that switching collision off and on
    // keeps the responses made earlier.
    A->Box->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
    EXPECT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0, 0, 1000), FVector(0, 0, -1000), ECC_Pawn));

    // An unknown profile changes nothing.
    A->Box->SetCollisionProfileName(FName("NoSuchProfile"));
    EXPECT_EQ(A->Box->GetCollisionResponseToChannel(ECC_Pawn), ECR_Block);
    EXPECT_EQ(A->Box->GetCollisionResponseToChannel(ECC_Visibility), ECR_Ignore);

    // A resized shape rebuilds its body.
    A->Box->SetCollisionProfileName(FCollisionProfile::BlockAll_ProfileName);
    // X = 150 lies inside the new half width of 200, and the hit at Z = 5 is the new half height,
    // so both sizes must have reached the body.
    A->Box->SetBoxExtent(FVector(200, 200, 5));
    ASSERT_TRUE(TraceDown(World, 150, 0, Hit));
    EXPECT_NEAR(Hit.ImpactPoint.Z, 5.0, 1e-3);
    // A box without volume gives up its body but stays registered; the next resize brings the body
    // back without another RegisterComponent.
    A->Box->SetBoxExtent(FVector::ZeroVector);
    EXPECT_FALSE(A->Box->HasValidBody()) << "a zero box has no body";
    A->Box->SetBoxExtent(FVector(10, 10, 10));
    EXPECT_TRUE(A->Box->HasValidBody());
    EXPECT_TRUE(TraceDown(World, 0, 0, Hit));
}

TEST(PrimitiveCollisionTest, ActorCollisionSwitchesEveryPrimitive)
{
    FTestWorld World;
    ABlockTestActor* A = SpawnBlock(World, "A", FVector(0, 0, 0));
    // The sphere sits 500 away from the box, so each of the two can be traced alone and a switch
    // that reaches just one of them is noticed.
    auto* Second = NewObject<USphereComponent>(A, FName("Second"));
    Second->SetupAttachment(A->Box);
    Second->SetRelativeLocation(FVector(500, 0, 0));
    Second->SetCollisionProfileName(FCollisionProfile::BlockAll_ProfileName);
    Second->RegisterComponent();

    FHitResult Hit;
    A->SetActorEnableCollision(false);
    // GetCollisionEnabled gives the setting combined with the actor's switch, while
    // GetBodyCollisionEnabled gives the component's own setting. The difference is what lets the
    // switch be undone without loss.
    EXPECT_EQ(A->Box->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    EXPECT_EQ(A->Box->GetBodyCollisionEnabled(), ECollisionEnabled::QueryAndPhysics) << "the own setting is kept";
    EXPECT_FALSE(TraceDown(World, 0, 0, Hit));
    EXPECT_FALSE(TraceDown(World, 500, 0, Hit));

    // A setting changed meanwhile still waits for the actor.
    Second->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    EXPECT_FALSE(TraceDown(World, 500, 0, Hit));

    A->SetActorEnableCollision(true);
    EXPECT_TRUE(TraceDown(World, 0, 0, Hit));
    EXPECT_TRUE(TraceDown(World, 500, 0, Hit));
    // The value set while the actor was off comes out now, and not the QueryAndPhysics of the
    // profile it had before.
    EXPECT_EQ(Second->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
}

TEST(PrimitiveCollisionTest, TracesResolveActorsAndIgnoreThem)
{
    FTestWorld World;
    // Both blocks lie on one vertical line, with Far 300 below Near. The ray from above meets Near
    // first, and Far shows up when Near is ignored.
    ABlockTestActor* Near = SpawnBlock(World, "Near", FVector(0, 0, 0));
    ABlockTestActor* Far = SpawnBlock(World, "Far", FVector(0, 0, -300));
    const FVector Start(0, 0, 1000), End(0, 0, -1000);

    FHitResult Hit;
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility));
    EXPECT_EQ(Hit.GetActor(), Near);
    EXPECT_EQ(Hit.GetComponent(), Near->Box);

    struct FCase
    {
        const char* Name;
        FCollisionQueryParams Params;
        AActor* Expected;
    };
    // The second argument is the complex-trace flag and the third is the actor to leave out of the
    // trace.
    FCollisionQueryParams IgnoreNear(FName("MorvekFootShadow"), false, Near);
    FCollisionQueryParams IgnoreNearComponent;
    IgnoreNearComponent.AddIgnoredComponent(Near->Box);
    FCollisionQueryParams IgnoreBoth;
    // With both actors left out nothing remains on the line, which is the row that expects a null
    // actor.
    IgnoreBoth.AddIgnoredActors(std::vector<AActor*>{Near, Far});
    const std::vector<FCase> Cases = {
        {"actor in the constructor", IgnoreNear, Far},
        {"component", IgnoreNearComponent, Far},
        {"both actors", IgnoreBoth, nullptr},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const bool bHit = World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility, Case.Params);
        EXPECT_EQ(bHit, Case.Expected != nullptr);
        // Hit is shared by the rows and still names Far when the last one starts, so a missed
        // trace has to clear it for the null to come out.
        EXPECT_EQ(Hit.GetActor(), Case.Expected);
    }

    std::vector<FHitResult> Hits;
    FCollisionQueryParams NoIgnore;
    World->LineTraceMultiByChannel(Hits, Start, End, ECC_Visibility, NoIgnore);
    ASSERT_EQ(Hits.size(), 1u) << "a multi trace stops at the first block";
    EXPECT_EQ(Hits[0].GetActor(), Near);

    // An object trace picks bodies by their own type and not by their response to a channel. The
    // blocks are WorldStatic, so asking for pawns finds nothing on the same line.
    ASSERT_TRUE(World->LineTraceSingleByObjectType(Hit, Start, End, FCollisionObjectQueryParams(ECC_WorldStatic)));
    EXPECT_EQ(Hit.GetActor(), Near);
    EXPECT_FALSE(World->LineTraceSingleByObjectType(Hit, Start, End, FCollisionObjectQueryParams(ECC_Pawn)));

    std::vector<FOverlapResult> Overlaps;
    // The query box is centred at Z = -150 with a half height of 200, so it spans -350 to 50 and
    // touches both blocks.
    World->OverlapMultiByObjectType(Overlaps, FVector(0, 0, -150), FQuat::Identity,
                                    FCollisionObjectQueryParams{ECC_WorldStatic, ECC_Pawn},
                                    FCollisionShape::MakeBox(FVector(10, 10, 200)));
    ASSERT_EQ(Overlaps.size(), 2u);
    EXPECT_EQ(Overlaps[0].GetActor(), Near) << "overlaps come in body creation order";
    EXPECT_EQ(Overlaps[1].GetComponent(), Far->Box);
    // The first sphere lies inside Near. The second, of radius 10 at Z = 500, ends at 490, far
    // above Near's top at 50.
    EXPECT_TRUE(World->OverlapAnyTestByChannel(FVector(0, 0, 0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10)));
    EXPECT_FALSE(World->OverlapAnyTestByChannel(FVector(0, 0, 500), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10)));
}

TEST(PrimitiveCollisionTest, DestroyedActorsAndComponentsLeaveTheScene)
{
    FTestWorld World;
    ABlockTestActor* A = SpawnBlock(World, "A", FVector(0, 0, 0));
    ABlockTestActor* B = SpawnBlock(World, "B", FVector(500, 0, 0));
    // The scene belongs to the world and outlives the actors, so this one reference serves for the
    // counts taken after they are destroyed.
    FCollisionScene& Scene = World->GetCollisionScene();
    EXPECT_EQ(Scene.GetNumBodies(), 2);

    FHitResult Before;
    // This hit is kept over the actor's end to show that a stored result gives null afterwards and
    // not a stale pointer.
    ASSERT_TRUE(TraceDown(World, 0, 0, Before));
    A->Destroy();
    EXPECT_EQ(Scene.GetNumBodies(), 1);
    EXPECT_EQ(Before.GetActor(), nullptr) << "a destroyed actor's id resolves to nothing";
    EXPECT_EQ(Before.GetComponent(), nullptr);
    FHitResult Hit;
    EXPECT_FALSE(TraceDown(World, 0, 0, Hit));
    // The checks above ran before this tick, so the body has to leave during Destroy itself and
    // not at the next frame.
    World.Tick();

    // Just the component is destroyed here, not its actor, and its body has to go all the same.
    B->Box->DestroyComponent();
    EXPECT_EQ(Scene.GetNumBodies(), 0);
    EXPECT_FALSE(TraceDown(World, 500, 0, Hit));

    // Unregistered components leave too, and come back when registered again.
    ABlockTestActor* C = SpawnBlock(World, "C", FVector(0, 0, 0));
    C->Box->UnregisterComponent();
    EXPECT_FALSE(TraceDown(World, 0, 0, Hit));
    // Nothing is set up again before this call; the component keeps its size and profile while it
    // is unregistered.
    C->Box->RegisterComponent();
    EXPECT_TRUE(TraceDown(World, 0, 0, Hit));
    EXPECT_EQ(Hit.GetActor(), C);
}

TEST(PrimitiveCollisionTest, LineTraceComponentSeesOnlyThatComponent)
{
    FTestWorld World;
    ABlockTestActor* Near = SpawnBlock(World, "Near", FVector(0, 0, 0));
    ABlockTestActor* Far = SpawnBlock(World, "Far", FVector(0, 0, -300));
    // A world trace could not reach Far for two reasons: it ignores every channel, and Near lies
    // above it on the same line. The component trace has to get past both.
    Far->Box->SetCollisionResponseToAllChannels(ECR_Ignore);

    FHitResult Hit;
    ASSERT_TRUE(Far->Box->LineTraceComponent(Hit, FVector(0, 0, 1000), FVector(0, 0, -1000)));
    EXPECT_EQ(Hit.GetComponent(), Far->Box) << "responses do not matter to a component trace";
    // Far's centre at -300 plus its half height of 50; a hit on Near would give 50.
    EXPECT_NEAR(Hit.ImpactPoint.Z, -250.0, 1e-3);
    EXPECT_FALSE(Near->Box->LineTraceComponent(Hit, FVector(500, 0, 1000), FVector(500, 0, -1000)));
    // The ray passes through Near's place, but an unregistered component has no body to trace
    // against, so the result is false.
    Near->Box->UnregisterComponent();
    EXPECT_FALSE(Near->Box->LineTraceComponent(Hit, FVector(0, 0, 1000), FVector(0, 0, -1000)));
}

TEST(PrimitiveCollisionTest, ShapeSizesAndBounds)
{
    FTestWorld World;
    auto* P = World->SpawnActor<APawnShapeTestActor>(FVector(100, 0, 200), FRotator(0, 0, 0));
    UCapsuleComponent* C = P->Capsule;
    EXPECT_FLOAT_EQ(C->GetScaledCapsuleRadius(), 34.0f);
    EXPECT_FLOAT_EQ(C->GetScaledCapsuleHalfHeight(), 88.0f);
    EXPECT_TRUE(C->GetBounds().Origin.Equals(FVector(100, 0, 200), 1e-9));
    // The box around an upright capsule takes the radius for X and Y and the half height for Z.
    EXPECT_TRUE(C->GetBounds().BoxExtent.Equals(FVector(34, 34, 88), 1e-9));

    // The radius takes the smaller of the X and Y scales: 34 * 2 = 68, not 34 * 3. The half height
    // would be 88 * 0.5 = 44, and is raised to 68 because a capsule cannot be shorter than its two
    // half spheres.
    P->SetActorScale3D(FVector(2, 3, 0.5));
    EXPECT_FLOAT_EQ(C->GetScaledCapsuleRadius(), 68.0f);
    EXPECT_FLOAT_EQ(C->GetScaledCapsuleHalfHeight(), 68.0f) << "never below the radius";
    const FCollisionShape Swept = C->GetCollisionShape();
    EXPECT_DOUBLE_EQ(Swept.Radius, 68.0);
    EXPECT_DOUBLE_EQ(Swept.HalfHeight, 68.0);
    // Back to scale 1, so the sizes below can be read as they were set.
    P->SetActorScale3D(FVector(1, 1, 1));

    // A half height of 20 is below the radius of 50 and is raised to 50. The straight part is then
    // 50 - 50 = 0, and the bounds become a cube.
    C->SetCapsuleSize(50, 20);
    EXPECT_FLOAT_EQ(C->GetUnscaledCapsuleHalfHeight(), 50.0f);
    EXPECT_FLOAT_EQ(C->GetScaledCapsuleHalfHeight_WithoutHemisphere(), 0.0f);
    EXPECT_TRUE(C->GetBounds().BoxExtent.Equals(FVector(50, 50, 50), 1e-9)) << "bounds follow a resize";

    ABlockTestActor* B = SpawnBlock(World, "B", FVector(0, 0, 0));
    B->Box->SetBoxExtent(FVector(10, 20, 30));
    // The extent takes the size of the scale without its sign: 10 * 2, 20 * 1 and 30 * 1. A
    // mirrored box therefore keeps a positive extent.
    B->SetActorScale3D(FVector(2, 1, -1));
    EXPECT_TRUE(B->Box->GetScaledBoxExtent().Equals(FVector(20, 20, 30), 1e-9));
    // Yaw 90 swaps the X and Y extents, which are both 20 by now, so the bounds stay the same. The
    // wider tolerance allows for rounding in the rotation.
    B->SetActorRotation(FRotator(0, 90, 0));
    EXPECT_TRUE(B->Box->GetBounds().BoxExtent.Equals(FVector(20, 20, 30), 1e-6)) << B->Box->GetBounds().BoxExtent.ToString();
    // The bounds scale doubles what GetBounds gives, on top of the actor's scale: (20, 20, 30)
    // becomes (40, 40, 60).
    B->Box->SetBoundsScale(2.0f);
    EXPECT_TRUE(B->Box->GetBounds().BoxExtent.Equals(FVector(40, 40, 60), 1e-6));

    auto* T = World->SpawnActor<ATriggerTestActor>(FVector(0, 0, 0), FRotator(0, 0, 0));
    // A sphere has a single radius, so the uneven scale has to come down to one factor, and the
    // getter and the collision shape must agree on the result.
    T->SetActorScale3D(FVector(3, 2, 4));
    EXPECT_FLOAT_EQ(T->Sphere->GetScaledSphereRadius(), 200.0f);
    EXPECT_DOUBLE_EQ(T->Sphere->GetCollisionShape().Radius, 200.0);
}

// Bounds are made when read: after any number of unread moves they are exactly what the last
// transform gives, and a read between moves never leaves them behind.
TEST(PrimitiveCollisionTest, BoundsReadAfterUnreadMovesAreTheLastTransforms)
{
    FTestWorld World;
    ABlockTestActor* B = SpawnBlock(World, "B", FVector(0, 0, 0));
    B->Box->SetBoxExtent(FVector(10, 20, 30));
    // Works out the bounds afresh from the current transform. CalcBounds leaves BoundsScale out,
    // so it is multiplied in here. Capturing by reference makes each call see the component as it
    // is then.
    const auto Expected = [&] {
        FBoxSphereBounds Made = B->Box->CalcBounds(B->Box->GetComponentTransform());
        Made.BoxExtent *= double(B->Box->BoundsScale);
        Made.SphereRadius *= double(B->Box->BoundsScale);
        return Made;
    };
    // Compares without a tolerance: bounds carried along from move to move would gather rounding
    // errors and fail. The GetBounds call is itself the read that fills in the stored bounds.
    const auto ExpectExact = [&](const char* What) {
        SCOPED_TRACE(What);
        const FBoxSphereBounds Made = Expected();
        const FBoxSphereBounds& Read = B->Box->GetBounds();
        EXPECT_EQ(Read.Origin, Made.Origin);
        EXPECT_EQ(Read.BoxExtent, Made.BoxExtent);
        EXPECT_EQ(Read.SphereRadius, Made.SphereRadius);
    };
    // Nothing reads the bounds inside the loop. The last pass has I = 4, giving the location (40,
    // -12, 7), yaw 68 and roll 16.
    for (int32 I = 0; I < 5; ++I)
    {
        B->SetActorLocation(FVector(10.0 * I, -3.0 * I, 7.0));
        B->SetActorRotation(FRotator(0, 17.0 * I, 4.0 * I));
    }
    ExpectExact("after five unread moves");
    EXPECT_TRUE(B->Box->GetBounds().Origin.Equals(FVector(40, -12, 7), 1e-9));
    B->SetActorLocation(FVector(40, -12, 7));   // the same place again
    ExpectExact("after a set to the same place");
    // The bounds were read just before, so the stored value is current until this move, which has
    // to mark it as out of date.
    B->SetActorLocation(FVector(-500, 0, 0));
    ExpectExact("after a read and a move");
    EXPECT_TRUE(B->Box->GetBounds().Origin.Equals(FVector(-500, 0, 0), 1e-9));
    // The transform does not change here or in the next step, so a new size or bounds scale has to
    // refresh the bounds without a move.
    B->Box->SetBoxExtent(FVector(1, 2, 3));
    ExpectExact("after a resize");
    B->Box->SetBoundsScale(3.0f);
    ExpectExact("after a bounds scale");
}

TEST(PrimitiveCollisionTest, MeshOnlyPrimitivesCollideTraceAndOverlap)
{
    FTestWorld World;
    auto* Floor = World->SpawnActor<AFloorMeshTestActor>(FVector(0, 0, 0), FRotator(0, 0, 0));
    ASSERT_TRUE(Floor->Floor->HasValidBody());
    // The line shape stands for no simple shape at all: the body exists, but it consists of the
    // mesh's triangles.
    EXPECT_TRUE(Floor->Floor->GetCollisionShape().IsLine());
    EXPECT_TRUE(Floor->Floor->GetBounds().BoxExtent.Equals(FVector(200, 200, 0), 1e-9));

    FHitResult Hit;
    // The second argument asks for a complex trace, the kind that tests triangles.
    FCollisionQueryParams Complex(FName("TutTestGap"), true);
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(50, 50, 500), FVector(50, 50, -500), ECC_Visibility, Complex));
    EXPECT_EQ(Hit.GetComponent(), Floor->Floor);
    EXPECT_NEAR(Hit.ImpactPoint.Z, 0.0, 1e-3);

    // A capsule falling onto it stops on the surface (the mesh is its simple collision too).
    auto* Pawn = World->SpawnActor<APawnShapeTestActor>(FVector(0, 0, 300), FRotator(0, 0, 0));
    // The true asks for a swept move from Z = 300 down to -300. The capsule's half height is 88,
    // so its centre has to stop near 88; the tolerance leaves room for a small gap at the contact.
    Pawn->SetActorLocation(FVector(0, 0, -300), true, &Hit);
    ASSERT_TRUE(Hit.IsValidBlockingHit());
    EXPECT_NEAR(Pawn->GetActorLocation().Z, 88.0, 0.2);
    EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(0, 0, 1), 1e-3));

    // Overlaps with a mesh are found from the other side, whichever of the two moves.
    auto* Trigger = World->SpawnActor<ATriggerTestActor>(FVector(1000, 0, 0), FRotator(0, 0, 0));
    // The trigger's centre is 50 above the floor and about 212 from the pawn's axis (150 along
    // both X and Y).
    Trigger->SetActorLocation(FVector(150, 150, 50));   // clear of the pawn
    World.Tick();
    // A plus sign and the other actor's name record a begun overlap. The exact comparison also
    // shows that the pawn did not set off an event.
    EXPECT_EQ(Trigger->Events, std::vector<FString>{"+" + Floor->GetName()});
    // Now the mesh moves and the trigger stands still. Leaving adds the second event and coming
    // back adds the third.
    Floor->SetActorLocation(FVector(0, 0, 1000));
    World.Tick();
    EXPECT_EQ(Trigger->Events.size(), 2u);
    Floor->SetActorLocation(FVector(0, 0, 0));
    World.Tick();
    EXPECT_EQ(Trigger->Events.size(), 3u) << "the mesh moving back begins the overlap again";
    EXPECT_TRUE(Floor->Floor->IsOverlappingActor(Trigger));
}

TEST(PrimitiveCollisionTest, ADynamicMeshCollidesWithItsOwnTrianglesOnlyWhenAsked)
{
    FTestWorld World;
    ATestActor* Owner = World->SpawnActor<ATestActor>(FVector::ZeroVector, FRotator(0, 0, 0));
    auto* Mesh = NewObject<UDynamicMeshComponent>(Owner);
    // The blocking profile alone gives the mesh nothing to collide with; the first trace below
    // misses until complex collision is switched on.
    Mesh->SetCollisionProfileName(FCollisionProfile::BlockAll_ProfileName);
    Mesh->RegisterComponent();
    // One triangle 50 cm up, covering (0..200, 0..200) below its diagonal.
    FMeshData Data;
    Data.Positions = {FVector3f(0, 0, 50), FVector3f(200, 0, 50), FVector3f(0, 200, 50)};
    Data.Indices = {0, 1, 2};
    Mesh->SetMesh(Data);
    FHitResult Hit;
    EXPECT_FALSE(TraceDown(World, 50, 50, Hit)) << "no collision until asked";

    Mesh->SetComplexCollision(true);
    // At (50, 50) the coordinates add up to 100, below the 200 of the diagonal, so the ray meets
    // the triangle. At (180, 180) they add up to 360: inside the bounding square but off the
    // triangle, so a box in its place would be caught.
    ASSERT_TRUE(TraceDown(World, 50, 50, Hit));
    EXPECT_EQ(Hit.GetComponent(), Mesh);
    EXPECT_NEAR(Hit.ImpactPoint.Z, 50.0, 1e-3);
    EXPECT_FALSE(TraceDown(World, 180, 180, Hit)) << "past the diagonal there is no triangle";

    // A new mesh replaces the collision; switching collision off leaves nothing to hit.
    Data.Positions = {FVector3f(0, 0, 120), FVector3f(200, 0, 120), FVector3f(0, 200, 120)};
    // Complex collision is not asked for again. The hit at 120 shows that SetMesh rebuilds it, and
    // that the old triangle at 50 no longer counts.
    Mesh->SetMesh(Data);
    ASSERT_TRUE(TraceDown(World, 50, 50, Hit));
    EXPECT_NEAR(Hit.ImpactPoint.Z, 120.0, 1e-3);
    Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    EXPECT_FALSE(TraceDown(World, 50, 50, Hit));
}

TEST(PrimitiveCollisionTest, AnActorsAgeCountsGameTimeFromItsSpawn)
{
    FTestWorld World;
    // Runs the world for 30 * 0.1 = 3 seconds first. An age counted from the start of the world
    // would then read 3.0 and 3.8, not 0 and 0.8.
    World.Tick(30, 0.1);
    ATestActor* Actor = World->SpawnActor<ATestActor>(FVector::ZeroVector, FRotator(0, 0, 0));
    EXPECT_FLOAT_EQ(Actor->GetGameTimeSinceCreation(), 0.0f);
    World.Tick(8, 0.1);
    // Eight steps of 0.1 are summed in floating point, hence a tolerance and not an exact match.
    EXPECT_NEAR(Actor->GetGameTimeSinceCreation(), 0.8f, 1e-4);
}
