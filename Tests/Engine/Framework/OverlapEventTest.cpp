// Overlap events between primitive components, brought up to date once a frame.
#include "CollisionTestTypes.h"
#include "FrameworkTestTypes.h"

#include "Physics/CollisionProfile.h"

#include <gtest/gtest.h>

namespace
{
// Each test builds its own scene: a trigger at the origin and a pawn 1000 units away, so nothing
// overlaps until the test moves something. The trigger logs "+Name" when an overlap begins and
// "-Name" when it ends, and the tests compare that list. World has to stay the first member,
// because the initialisers of Trigger and Pawn already spawn into it.
struct FOverlapScene
{
    FTestWorld World;
    ATriggerTestActor* Trigger = Spawn<ATriggerTestActor>("Trigger", FVector(0, 0, 0));
    // A pawn capsule that overlaps the trigger's object type (WorldDynamic) instead of blocking it.
    APawnShapeTestActor* Pawn = MakePawn("Pawn", FVector(1000, 0, 0));

    // The name is part of the result: it appears in the event strings and is what FindActorByName
    // looks up, so each actor in a scene needs its own.
    template <class T>
    T* Spawn(const char* Name, const FVector& Location)
    {
        FActorSpawnParameters P;
        P.Name = FName(Name);
        return World->SpawnActor<T>(Location, FRotator(0, 0, 0), P);
    }
    // Both capsule settings are needed for a pair to count. The case tables below take them away
    // one at a time and expect the overlap to vanish or end.
    APawnShapeTestActor* MakePawn(const char* Name, const FVector& Location)
    {
        APawnShapeTestActor* P = Spawn<APawnShapeTestActor>(Name, Location);
        P->Capsule->SetCollisionResponseToChannel(ECC_WorldDynamic, ECR_Overlap);
        P->Capsule->SetGenerateOverlapEvents(true);
        return P;
    }
};
}

TEST(OverlapEventTest, BeginAndEndAsThingsMove)
{
    FOverlapScene S;
    S.World.Tick();
    EXPECT_TRUE(S.Trigger->Events.empty());

    S.Pawn->SetActorLocation(FVector(50, 0, 0));
    EXPECT_TRUE(S.Trigger->Events.empty()) << "events wait for the frame's overlap update";
    S.World.Tick();
    EXPECT_EQ(S.Trigger->Events, std::vector<FString>{"+Pawn"});
    // The pair has to be visible from either side, by actor and by component, not just in the
    // event log.
    EXPECT_TRUE(S.Pawn->Capsule->IsOverlappingActor(S.Trigger));
    EXPECT_TRUE(S.Trigger->Sphere->IsOverlappingComponent(S.Pawn->Capsule));
    std::vector<AActor*> Actors;
    S.Trigger->Sphere->GetOverlappingActors(Actors);
    EXPECT_EQ(Actors, std::vector<AActor*>{S.Pawn});

    // Moving inside starts nothing new; the trigger moving away ends it.
    S.Pawn->SetActorLocation(FVector(60, 0, 0));
    // This tick gives the move to 60 an update of its own. Without it both moves would fall into
    // one update, and a wrong second begin for moving inside could go unseen.
    S.World.Tick();
    S.Trigger->SetActorLocation(FVector(0, 5000, 0));
    S.World.Tick();
    EXPECT_EQ(S.Trigger->Events, (std::vector<FString>{"+Pawn", "-Pawn"}));
    EXPECT_FALSE(S.Pawn->Capsule->IsOverlappingActor(S.Trigger));
}

TEST(OverlapEventTest, OverlapsNeedBothSidesAndAnOverlapResponse)
{
    struct FCase
    {
        const char* Name;
        void (*Setup)(FOverlapScene&);
        bool bOverlaps;
    };
    // The weaker of the two responses decides. Block against overlap still overlaps, ignore
    // against overlap gives nothing, and block against block is a block rather than an overlap.
    const std::vector<FCase> Cases = {
        {"overlap response", [](FOverlapScene&) {}, true},
        {"pawn blocks the trigger's type",
         [](FOverlapScene& S) { S.Pawn->Capsule->SetCollisionResponseToChannel(ECC_WorldDynamic, ECR_Block); }, true},
        {"pawn ignores the trigger's type",
         [](FOverlapScene& S) { S.Pawn->Capsule->SetCollisionResponseToChannel(ECC_WorldDynamic, ECR_Ignore); }, false},
        {"both block each other",
         [](FOverlapScene& S) {
             // Unlike the second case, the trigger's side is switched to blocking too, so no
             // overlap response is left in the pair.
             S.Pawn->Capsule->SetCollisionResponseToChannel(ECC_WorldDynamic, ECR_Block);
             S.Trigger->Sphere->SetCollisionProfileName(FCollisionProfile::BlockAllDynamic_ProfileName);
         },
         false},
        {"pawn without overlap events", [](FOverlapScene& S) { S.Pawn->Capsule->SetGenerateOverlapEvents(false); }, false},
        {"trigger's actor collision off", [](FOverlapScene& S) { S.Trigger->SetActorEnableCollision(false); }, false},
        {"trigger physics only",
         [](FOverlapScene& S) { S.Trigger->Sphere->SetCollisionEnabled(ECollisionEnabled::PhysicsOnly); }, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FOverlapScene S;
        // Setup runs while the pawn is still far off, so the first update that finds the two
        // together already sees the changed settings.
        Case.Setup(S);
        S.Pawn->SetActorLocation(FVector(50, 0, 0));
        S.World.Tick();
        EXPECT_EQ(S.Trigger->Events.size(), Case.bOverlaps ? 1u : 0u);
        EXPECT_EQ(S.Pawn->Capsule->IsOverlappingComponent(S.Trigger->Sphere), Case.bOverlaps);
    }
}

TEST(OverlapEventTest, SwitchingOffOrLeavingEndsOverlaps)
{
    struct FCase
    {
        const char* Name;
        void (*End)(FOverlapScene&);
        bool bNeedsTick;   // false: the end event comes at once
    };
    // Changed settings or sizes are noticed by the next overlap update, while destroying or
    // unregistering a part ends its overlaps inside the call itself. "Shrunk away" leaves the pawn
    // 50 units from a sphere of radius 1.
    const std::vector<FCase> Cases = {
        {"collision disabled", [](FOverlapScene& S) { S.Pawn->Capsule->SetCollisionEnabled(ECollisionEnabled::NoCollision); }, true},
        {"actor collision off", [](FOverlapScene& S) { S.Pawn->SetActorEnableCollision(false); }, true},
        {"overlap events off", [](FOverlapScene& S) { S.Pawn->Capsule->SetGenerateOverlapEvents(false); }, true},
        {"shrunk away", [](FOverlapScene& S) { S.Trigger->Sphere->SetSphereRadius(1); }, true},
        {"actor destroyed", [](FOverlapScene& S) { S.Pawn->Destroy(); }, false},
        {"component destroyed", [](FOverlapScene& S) { S.Pawn->Capsule->DestroyComponent(); }, false},
        {"unregistered", [](FOverlapScene& S) { S.Pawn->Capsule->UnregisterComponent(); }, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FOverlapScene S;
        S.Pawn->SetActorLocation(FVector(50, 0, 0));
        S.World.Tick();
        // An end event means nothing without a begin. A failure here leaves the whole test, so the
        // remaining cases do not run.
        ASSERT_EQ(S.Trigger->Events.size(), 1u);
        Case.End(S);
        if (Case.bNeedsTick)
            S.World.Tick();
        EXPECT_EQ(S.Trigger->Events, (std::vector<FString>{"+Pawn", "-Pawn"}));
        std::vector<UPrimitiveComponent*> Components;
        // The stored overlap list must be emptied along with the event, also in the cases that
        // never tick.
        S.Trigger->Sphere->GetOverlappingComponents(Components);
        EXPECT_TRUE(Components.empty());
    }
}

TEST(OverlapEventTest, SpawnedInsideBeginsAtTheNextUpdateInCreationOrder)
{
    FOverlapScene S;
    S.MakePawn("First", FVector(0, 0, 0));
    S.MakePawn("Second", FVector(10, 0, 0));
    // Components of one actor never overlap each other.
    auto* Inner = NewObject<USphereComponent>(S.Trigger, FName("Inner"));
    // Attached to the trigger's sphere, Inner shares its place, so only the same-actor rule can
    // keep the two apart.
    Inner->SetupAttachment(S.Trigger->Sphere);
    Inner->RegisterComponent();
    S.World.Tick();
    EXPECT_EQ(S.Trigger->Events, (std::vector<FString>{"+First", "+Second"}));
    EXPECT_FALSE(Inner->IsOverlappingComponent(S.Trigger->Sphere));
    // Shows that Inner does take part in overlaps, so the negative result above is not just an
    // inert component.
    EXPECT_TRUE(Inner->IsOverlappingActor(S.World->FindActorByName(FName("First"))));
}

TEST(OverlapEventTest, ListenerDestroyingTheOtherActorIsSafe)
{
    FOverlapScene S;
    // Destroys the other actor from inside the begin event, while the update is still at work on
    // its pairs.
    S.Trigger->Sphere->OnComponentBeginOverlap.AddLambda(
        [](UPrimitiveComponent*, AActor* Other, UPrimitiveComponent*, int32, bool, const FHitResult&) { Other->Destroy(); });
    S.MakePawn("A", FVector(0, 0, 0));
    // With a second pawn inside, the update still has a begin to deliver after the first listener
    // call has destroyed an actor.
    S.MakePawn("B", FVector(10, 0, 0));
    // Each frame ends with a garbage collection, so three frames would bring out a stale pointer
    // kept in the overlap lists.
    S.World.Tick(3);
    EXPECT_EQ(S.World->FindActorByName(FName("A")), nullptr);
    EXPECT_EQ(S.World->FindActorByName(FName("B")), nullptr);
    std::vector<AActor*> Actors;
    S.Trigger->Sphere->GetOverlappingActors(Actors);
    EXPECT_TRUE(Actors.empty());
}
