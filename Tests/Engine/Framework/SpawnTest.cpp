// Spawning, BeginPlay order, destruction timing, iteration, components at run time.
#include "FrameworkTestTypes.h"
#include "Framework/ActorIterator.h"
#include "Framework/GameplayStatics.h"
#include "Object/SubclassOf.h"
#include "Object/WeakObjectPtr.h"

#include <gtest/gtest.h>

using FrameworkTest::Events;
using FrameworkTest::EventsOf;

namespace
{
// Follows actors and components through their life in small test worlds: spawning, construction,
// BeginPlay, iteration, destruction and the end of the world. Fixed names from Named let tests
// compare whole lists of actors and look them up again. Destruction has two stages the tests keep
// apart: Destroy ends play and invalidates handles at once, while the memory goes when the frame
// ends, so checks stand on both sides of a Tick. Order is read from the recorded events, and
// counts from members of the test classes.
FActorSpawnParameters Named(const char* Name)
{
    FActorSpawnParameters P;
    P.Name = FName(Name);
    return P;
}
}

TEST(SpawnTest, DeferredSpawnSetsPropertiesBeforeConstructionAndBeginPlay)
{
    FTestWorld World;
    const FTransform At(FRotator(0, 90, 0), FVector(100, 0, 0));
    // The actor comes back before its construction step, which leaves a gap to set properties that
    // construction and BeginPlay will then see.
    ATestActor* A = World->SpawnActorDeferred<ATestActor>(ATestActor::StaticClass(), At);
    ASSERT_NE(A, nullptr);
    EXPECT_FALSE(A->HasActorBegunPlay());
    EXPECT_TRUE(EventsOf("Construction").empty());
    A->Height = 7;
    // This transform replaces the one given at the deferred spawn: the actor ends at (0, 50, 0),
    // not at (100, 0, 0) or a sum of the two.
    A->FinishSpawning(FTransform(FRotator(0, 0, 0), FVector(0, 50, 0), FVector(2, 2, 2)));
    EXPECT_EQ(A->SeenAtConstruction, 7);
    EXPECT_EQ(A->SeenAtBeginPlay, 7);
    EXPECT_TRUE(A->HasActorBegunPlay());
    EXPECT_EQ(Events(), (std::vector<FString>{A->GetName() + ":Construction", A->GetName() + ":BeginPlay"}));
    EXPECT_TRUE(A->GetActorLocation().Equals(FVector(0, 50, 0)));
    EXPECT_TRUE(A->GetActorScale3D().Equals(FVector(2, 2, 2)));
    A->FinishSpawning(FTransform());
    EXPECT_EQ(A->BeginPlayCount, 1) << "finishing twice does nothing";
}

TEST(SpawnTest, BeginPlayWaitsForTheWorldAndFollowsSpawnOrder)
{
    // False leaves the world not yet playing, so the spawns below must wait for the BeginPlay
    // call.
    FTestWorld World(false);
    ATestActor* First = World->SpawnActor<ATestActor>(Named("First"));
    ATestActor* Second = World->SpawnActor<ATestActor>(Named("Second"));
    First->SpawnOnBeginPlay = ATestChildActor::StaticClass();
    EXPECT_FALSE(First->HasActorBegunPlay());
    World->BeginPlay();
    const std::vector<FString> Begun = EventsOf("BeginPlay");
    // An assertion that stops the test, because the lines below index three entries.
    ASSERT_EQ(Begun.size(), 3u);
    EXPECT_EQ(Begun[0], "First");
    EXPECT_EQ(Begun[1], "Second");
    // Searching with rfind from position 0 can match just at the start, so this is a prefix test;
    // the rest of the generated name is left open. The new actor comes after Second, although
    // First spawned it.
    EXPECT_EQ(Begun[2].rfind("TestChildActor", 0), 0u) << "an actor spawned during BeginPlay begins play too";

    // Once the world plays, a spawn begins play at once.
    ATestActor* Late = World->SpawnActor<ATestActor>(Named("Late"));
    EXPECT_TRUE(Late->HasActorBegunPlay());
    // The later spawn must not make the world begin play again for actors that already have.
    EXPECT_EQ(Second->BeginPlayCount, 1);
}

TEST(SpawnTest, TransformOwnerAndRefusedSpawns)
{
    FTestWorld World;
    ATestActor* Owner = World->SpawnActor<ATestActor>(Named("Owner"));
    FActorSpawnParameters Params = Named("Child");
    Params.Owner = Owner;
    Params.Instigator = Owner;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    ATestActor* Child = World->SpawnActor<ATestActor>(ATestActor::StaticClass(),
                                                      FTransform(FRotator(0, 90, 0), FVector(1, 2, 3), FVector(3, 3, 3)), Params);
    ASSERT_NE(Child, nullptr);
    EXPECT_EQ(Child->GetOwner(), Owner);
    EXPECT_EQ(Child->GetInstigator<AActor>(), Owner);
    EXPECT_TRUE(Child->GetActorLocation().Equals(FVector(1, 2, 3)));
    // Yaw 90 turns the forward axis from X to Y.
    EXPECT_TRUE(Child->GetActorForwardVector().Equals(FVector(0, 1, 0), 1e-9));
    EXPECT_TRUE(Child->GetActorScale3D().Equals(FVector(3, 3, 3)));

    // A clash of names refuses the spawn; the actor is not given another name.
    EXPECT_EQ(World->SpawnActor<ATestActor>(Named("Child")), nullptr) << "name taken";
    // A component class is no actor class, so nothing is spawned. The cast gives the null a type,
    // which picks the overload that takes a pointer to a transform.
    EXPECT_EQ(World->SpawnActor(UTestTickComponent::StaticClass(), static_cast<const FTransform*>(nullptr)), nullptr);
    EXPECT_EQ(World->SpawnActor(nullptr, static_cast<const FTransform*>(nullptr)), nullptr);
}

TEST(SpawnTest, DestroyMarksAtOnceEndsPlayOnceAndFreesAfterTheFrame)
{
    FTestWorld World;
    ATestTickActor* A = World->SpawnActor<ATestTickActor>(Named("Doomed"));
    World->SpawnActor<ATestActor>(Named("Keeper"));
    const TWeakObjectPtr<ATestTickActor> Weak(A);
    const TObjectPtr<AActor> Ptr(A);
    // The counter is static and carries over from other tests, so just the difference from this
    // value means something.
    const int32 DestructedBefore = ATestActor::DestructorCount;

    EXPECT_TRUE(A->Destroy());
    EXPECT_FALSE(IsValid(A));
    EXPECT_FALSE(Weak.IsValid());
    EXPECT_EQ(Ptr.Get(), nullptr);
    // Reading A is still valid here, because its memory is kept until the Tick below.
    EXPECT_EQ(A->EndPlayCount, 1);
    EXPECT_EQ(A->LastEndPlayReason, EEndPlayReason::Destroyed);
    EXPECT_EQ(A->Comp->EndPlayCount, 1);
    // A repeated Destroy also reports success, but it must not run EndPlay again.
    EXPECT_TRUE(A->Destroy());
    EXPECT_EQ(A->EndPlayCount, 1) << "EndPlay runs once";
    EXPECT_EQ(UGameplayStatics::GetActorOfClass(World.Get(), ATestTickActor::StaticClass()), nullptr);
    EXPECT_EQ(ATestActor::DestructorCount, DestructedBefore) << "memory stays until the frame ends";

    World.Tick();
    EXPECT_EQ(ATestActor::DestructorCount, DestructedBefore + 1);
    EXPECT_EQ(World->GetNumActors(), 2) << "the keeper and the world settings";
}

TEST(SpawnTest, DestroyDuringIterationAndTheIteratorSkipsIt)
{
    FTestWorld World;
    for (int32 I = 0; I < 6; ++I)
        World->SpawnActor<ATestActor>(FActorSpawnParameters{FName(Printf("A%d", I))});
    std::vector<FString> Seen;
    int32 Index = 0;
    for (ATestActor* A : TActorRange<ATestActor>(World.Get()))
    {
        Seen.push_back(A->GetName());
        // The post-increment makes this true on the second actor, A1. The current actor is
        // destroyed in mid-loop together with A4, which the loop has yet to reach.
        if (Index++ == 1)
        {
            A->Destroy();   // itself
            World->FindActorByName("A4")->Destroy();   // one not visited yet
        }
    }
    // A1 is in the list because its name was recorded before it was destroyed. A4 is missing, so
    // the iterator tests each actor when it gets there instead of working from a list made at the
    // start.
    EXPECT_EQ(Seen, (std::vector<FString>{"A0", "A1", "A2", "A3", "A5"}));
    World.Tick();
    Seen.clear();
    for (TActorIterator<ATestActor> It(World.Get()); It; ++It)
        Seen.push_back(It->GetName());
    EXPECT_EQ(Seen, (std::vector<FString>{"A0", "A2", "A3", "A5"}));

    // The frame closed the gaps: actors destroyed after that leave the list too.
    World->FindActorByName("A3")->Destroy();
    // A5 now sits nearer the front than when it was spawned, since A1 and A4 are gone, so removal
    // must not rely on its first position.
    World->FindActorByName("A5")->Destroy();
    World.Tick();
    Seen.clear();
    for (TActorIterator<ATestActor> It(World.Get()); It; ++It)
        Seen.push_back(It->GetName());
    EXPECT_EQ(Seen, (std::vector<FString>{"A0", "A2"}));
    EXPECT_EQ(World->GetNumActors(), 3) << "two and the world settings";
}

TEST(SpawnTest, IterationIncludesSubclassesInSpawnOrder)
{
    FTestWorld World;
    World->SpawnActor<ATestActor>(Named("Base1"));
    World->SpawnActor<ATestChildActor>(Named("Child1"));
    World->SpawnActor<ATestTickActor>(Named("Tick1"));
    World->SpawnActor<ATestChildActor>(Named("Child2"));
    std::vector<FString> All, Children;
    for (ATestActor* A : TActorRange<ATestActor>(World.Get()))
        All.push_back(A->GetName());
    for (ATestChildActor* A : TActorRange<ATestChildActor>(World.Get()))
        Children.push_back(A->GetName());
    // The order is that of spawning, with the classes mixed and not grouped.
    EXPECT_EQ(All, (std::vector<FString>{"Base1", "Child1", "Tick1", "Child2"}));
    // ATestTickActor is an ATestActor but not an ATestChildActor, so Tick1 drops out.
    EXPECT_EQ(Children, (std::vector<FString>{"Child1", "Child2"}));
    std::vector<AActor*> Out;
    UGameplayStatics::GetAllActorsOfClass(World.Get(), ATestChildActor::StaticClass(), Out);
    EXPECT_EQ(Out.size(), 2u);
}

TEST(SpawnTest, LifeSpanDestroysOnWorldTime)
{
    FTestWorld World;
    ATestActor* A = World->SpawnActor<ATestActor>();
    A->SetLifeSpan(0.5f);
    const TWeakObjectPtr<ATestActor> Weak(A);
    // At 60 frames a second, 29 frames are about 0.483 s of the 0.5 s, which leaves one frame of
    // 1/60 s. The next tick uses it up.
    World.Tick(29);
    // Stops the test if the actor is gone, because the next line reads it through the raw pointer.
    ASSERT_TRUE(Weak.IsValid());
    EXPECT_NEAR(A->GetLifeSpan(), 1.0f / 60.0f, 1e-5f);
    World.Tick(1);
    EXPECT_FALSE(Weak.IsValid());
}

TEST(SpawnTest, WorldTeardownEndsPlayWithLevelTransition)
{
    // Made directly and not through FTestWorld, because the test itself ends the world and chooses
    // the reason.
    auto* World = UWorld::CreateWorld(EWorldType::Game, nullptr);
    World->BeginPlay();
    ATestTickActor* A = World->SpawnActor<ATestTickActor>();
    const TWeakObjectPtr<ATestTickActor> Weak(A);
    World->DestroyWorld(EEndPlayReason::LevelTransition);
    EXPECT_EQ(A->EndPlayCount, 1);
    EXPECT_EQ(A->LastEndPlayReason, EEndPlayReason::LevelTransition);
    EXPECT_EQ(A->Comp->EndPlayCount, 1);
    EXPECT_FALSE(Weak.IsValid());
    EXPECT_FALSE(IsValid(World));
    // Has to come last: the checks above still read A and World through raw pointers, and this may
    // free both.
    CollectGarbage();
}

TEST(SpawnTest, ComponentsMadeAtRunTimeAndDestroyed)
{
    FTestWorld World;
    ATestTickActor* A = World->SpawnActor<ATestTickActor>();
    // Creating the component with the actor as its outer does not register it; until
    // RegisterComponent runs it takes no part in play.
    UTestTickComponent* Extra = NewObject<UTestTickComponent>(A, FName("Extra"));
    Extra->ComponentTags.push_back("NoWallKick");
    EXPECT_FALSE(Extra->IsRegistered());
    Extra->RegisterComponent();
    EXPECT_TRUE(Extra->IsRegistered());
    EXPECT_TRUE(Extra->HasBegunPlay()) << "registered into a playing actor: begins at once";
    World.Tick();
    EXPECT_EQ(Extra->TickCount, 1);
    // The actor's own Comp and the new Extra.
    EXPECT_EQ(A->GetComponentsByClass<UTestTickComponent>().size(), 2u);
    EXPECT_TRUE(Extra->ComponentHasTag("nowallkick")) << "tags compare without regard to case";
    EXPECT_EQ(A->GetComponentsByTag(UTestTickComponent::StaticClass(), "NoWallKick").size(), 1u);

    Extra->DestroyComponent();
    EXPECT_FALSE(IsValid(Extra));
    EXPECT_EQ(Extra->EndPlayCount, 1);
    // The component leaves the actor's list at once, without waiting for the frame to end.
    EXPECT_EQ(A->GetComponentsByClass<UTestTickComponent>().size(), 1u);
    EXPECT_EQ(A->FindComponentByClass<UTestTickComponent>(), A->Comp);
    World.Tick();
    // Comp ticked in both frames, so removing Extra did not disturb it.
    EXPECT_EQ(A->Comp->TickCount, 2);

    // The root holds the actor's transform. Without one, a move is refused and the location reads
    // as zero.
    A->Root->DestroyComponent();
    EXPECT_EQ(A->GetRootComponent(), nullptr);
    EXPECT_FALSE(A->SetActorLocation(FVector(1, 0, 0)));
    EXPECT_TRUE(A->GetActorLocation().IsZero());
}

TEST(SpawnTest, TagsAndHiddenInGame)
{
    FTestWorld World;
    ATestActor* A = World->SpawnActor<ATestActor>(Named("Tagged"));
    World->SpawnActor<ATestActor>(Named("Plain"));
    A->Tags.push_back("Boss");
    EXPECT_TRUE(A->ActorHasTag("boss"));
    // The empty name matches no tag, so a name left unset does not find the actor by accident.
    EXPECT_FALSE(A->ActorHasTag(NAME_None));
    std::vector<AActor*> Out;
    UGameplayStatics::GetAllActorsWithTag(World.Get(), "Boss", Out);
    EXPECT_EQ(Out, (std::vector<AActor*>{A}));

    EXPECT_TRUE(A->Root->IsVisibleInGame());
    A->SetActorHiddenInGame(true);
    EXPECT_TRUE(A->IsHidden());
    EXPECT_TRUE(A->Root->IsVisible()) << "the component's own flags are untouched";
    EXPECT_FALSE(A->Root->IsVisibleInGame());
    A->SetActorEnableCollision(false);
    EXPECT_FALSE(A->GetActorEnableCollision());
}

TEST(SpawnTest, WeakDelegateBindingDropsDestroyedListeners)
{
    FTestWorld World;
    ATestActor* A = World->SpawnActor<ATestActor>();
    TMulticastDelegate<void(float)> Event;
    int32 Calls = 0;
    Event.AddWeakLambda(A, [&](float) { ++Calls; });
    // Bound straight to Tick, so the broadcast passes its 0.1 as the frame time and raises
    // TickCount without a world tick.
    Event.AddUObject(A, &ATestActor::Tick);
    Event.Broadcast(0.1f);
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(A->TickCount, 1);
    A->Destroy();
    Event.Broadcast(0.1f);
    // No frame has ended since Destroy, so the actor's memory is still there; the listeners are
    // dropped because the actor is no longer valid.
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(Event.IsBound());
}

TEST(SpawnTest, SubclassOfHoldsOnlyDerivedClasses)
{
    TSubclassOf<ATestActor> Class = ATestChildActor::StaticClass();
    EXPECT_EQ(Class.Get(), ATestChildActor::StaticClass());
    // The refused class does not leave the earlier one in place: the holder is empty afterwards.
    Class = AActor::StaticClass();
    EXPECT_FALSE(Class) << "a base class is refused";
    Class = UTestTickComponent::StaticClass();
    EXPECT_EQ(Class.Get(), nullptr);
    // Going from the derived holder to the wider one is allowed, since a subclass of ATestActor is
    // also an AActor.
    const TSubclassOf<AActor> Wider = TSubclassOf<ATestChildActor>(ATestChildActor::StaticClass());
    EXPECT_EQ(Wider.Get(), ATestChildActor::StaticClass());
    EXPECT_NE(Wider.GetDefaultObject(), nullptr);

    FTestWorld World;
    // The holder is typed for AActor, but the class inside it derives from ATestActor, so the
    // typed spawn succeeds.
    EXPECT_NE(World->SpawnActor<ATestActor>(Wider, FTransform()), nullptr);
}
