// Tick order, intervals, pause and dilation.
#include "FrameworkTestTypes.h"
#include "Framework/GameplayStatics.h"

#include <gtest/gtest.h>

using FrameworkTest::Events;
using FrameworkTest::EventsOf;

namespace
{
// One world set-up and the events it must log in a single frame. Both pair lists hold indices into
// Groups, with the dependent first and its prerequisite second.
struct FTickOrderCase
{
    const char* Name;
    std::vector<ETickingGroup> Groups;                 // one actor per entry: T0, T1, ...
    std::vector<std::pair<int32, int32>> ActorAfter;   // actor i ticks after actor j
    std::vector<std::pair<int32, int32>> CompAfter;    // component of i after component of j
    // When false the components do not tick, so Expected lists the actors only.
    bool bComponents = false;
    std::vector<FString> Expected;                     // "Tick" events of one frame
};

// The fixed name makes the logged events predictable: actor 0 logs as T0 and its component as
// T0.Comp.
ATestTickActor* SpawnNamed(UWorld* World, int32 Index)
{
    FActorSpawnParameters Params;
    Params.Name = FName(Printf("T%d", Index));
    return World->SpawnActor<ATestTickActor>(Params);
}
}

TEST(TickTest, OrderOfGroupsActorsComponentsAndPrerequisites)
{
    // A prerequisite outranks the dependent's own group: where T0 in PrePhysics waits for T1 in
    // PostPhysics, it runs right after T1 and still before T2 in PostUpdateWork. Both links of the
    // cycle cannot hold at once; the expected order keeps T0 after T1 and gives up the other, and
    // neither actor is lost or ticked twice.
    const std::vector<FTickOrderCase> Cases = {
        {"actor before its component", {TG_PrePhysics}, {}, {}, true, {"T0", "T0.Comp"}},
        {"groups in order, spawn order within",
         {TG_PostPhysics, TG_PrePhysics, TG_PostUpdateWork, TG_DuringPhysics, TG_PrePhysics},
         {}, {}, false, {"T1", "T4", "T3", "T0", "T2"}},
        {"prerequisite in the same group", {TG_PrePhysics, TG_PrePhysics}, {{0, 1}}, {}, false, {"T1", "T0"}},
        {"prerequisite in a later group moves the dependent",
         {TG_PrePhysics, TG_PostPhysics, TG_PostUpdateWork, TG_PrePhysics}, {{0, 1}}, {}, false, {"T3", "T1", "T0", "T2"}},
        {"chain across groups", {TG_PrePhysics, TG_DuringPhysics, TG_PostPhysics}, {{0, 1}, {1, 2}}, {}, false, {"T2", "T1", "T0"}},
        {"component after another actor's component in a later group",
         {TG_PrePhysics, TG_PostPhysics}, {}, {{0, 1}}, true, {"T0", "T1", "T1.Comp", "T0.Comp"}},
        {"a cycle still ticks everything once", {TG_PrePhysics, TG_PrePhysics}, {{0, 1}, {1, 0}}, {}, false, {"T1", "T0"}},
    };
    for (const FTickOrderCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FTestWorld World;
        std::vector<ATestTickActor*> Actors;
        for (int32 I = 0; I < int32(Case.Groups.size()); ++I)
        {
            ATestTickActor* A = SpawnNamed(World.Get(), I);
            A->SetTickGroup(Case.Groups[size_t(I)]);
            // The component has a tick group of its own, so it is set along with the actor's.
            A->Comp->SetTickGroup(Case.Groups[size_t(I)]);
            A->Comp->SetComponentTickEnabled(Case.bComponents);
            Actors.push_back(A);
        }
        // Links are added in a second pass because a pair may name an actor with a higher index,
        // such as {0, 1}, which must be spawned first.
        for (auto [After, Before] : Case.ActorAfter)
            Actors[size_t(After)]->AddTickPrerequisiteActor(Actors[size_t(Before)]);
        for (auto [After, Before] : Case.CompAfter)
            Actors[size_t(After)]->Comp->AddTickPrerequisiteComponent(Actors[size_t(Before)]->Comp);
        // The event log is shared between worlds, so what earlier cases and this set-up logged
        // must go before the measured frame.
        Events().clear();
        World.Tick();
        EXPECT_EQ(EventsOf("Tick"), Case.Expected);
    }
}

TEST(TickTest, EnableDisableAndStartDisabled)
{
    FTestWorld World;
    ATestTickActor* A = World->SpawnActor<ATestTickActor>();
    World.Tick(2);
    EXPECT_EQ(A->TickCount, 2);
    EXPECT_EQ(A->Comp->TickCount, 2);

    // Two frames follow with only the actor switched off, so its count stays at 2 while the
    // component's goes on to 4.
    A->SetActorTickEnabled(false);
    World.Tick(2);
    EXPECT_EQ(A->TickCount, 2);
    EXPECT_EQ(A->Comp->TickCount, 4) << "the component ticks on its own switch";
    A->SetActorTickEnabled(true);
    World.Tick();
    EXPECT_EQ(A->TickCount, 3);

    // Disabled before spawning finishes: no tick until switched on.
    ATestTickActor* B = World->SpawnActorDeferred<ATestTickActor>(nullptr, FTransform());
    B->SetActorTickEnabled(false);
    B->FinishSpawning(FTransform());
    World.Tick();
    EXPECT_EQ(B->TickCount, 0);
    EXPECT_FALSE(B->IsActorTickEnabled());
    B->SetActorTickEnabled(true);
    World.Tick();
    EXPECT_EQ(B->TickCount, 1);

    // An actor that can never tick ignores the switch.
    ATestActor* C = World->SpawnActor<ATestActor>();
    // The switch only matters for actors set up to be able to tick, so the count stays 0.
    C->SetActorTickEnabled(true);
    World.Tick();
    EXPECT_EQ(C->TickCount, 0);
}

TEST(TickTest, NoTickBeforeBeginPlay)
{
    // The false argument leaves play unstarted. The first tick must pass the actor by, and once
    // BeginPlay has run, the next one counts for both the actor and its component.
    FTestWorld World(false);
    ATestTickActor* A = World->SpawnActor<ATestTickActor>();
    World.Tick();
    EXPECT_EQ(A->TickCount, 0);
    World->BeginPlay();
    World.Tick();
    EXPECT_EQ(A->TickCount, 1);
    EXPECT_EQ(A->Comp->TickCount, 1);
}

TEST(TickTest, IntervalTicksWithTheTimeSinceTheLastTick)
{
    FTestWorld World;
    ATestTickActor* A = World->SpawnActor<ATestTickActor>();
    A->Comp->SetComponentTickEnabled(false);
    A->SetActorTickInterval(0.1f);
    // Six frames of 0.05 s make 0.3 s. The actor ticks on every second frame with the 0.1 s since
    // its last tick as delta, so the deltas add up to the whole time and none is lost in skipped
    // frames.
    World.Tick(6, 0.05);
    EXPECT_EQ(A->TickCount, 3);
    EXPECT_NEAR(A->LastDelta, 0.1f, 1e-6f);
    EXPECT_NEAR(A->SumDelta, 0.3f, 1e-5f);
}

TEST(TickTest, PausedWorldTicksOnlyWhatTicksWhilePaused)
{
    FTestWorld World;
    ATestTickActor* Normal = World->SpawnActor<ATestTickActor>();
    ATestTickActor* WhilePaused = World->SpawnActor<ATestTickActor>();
    // Set on the actor's own tick only; its component keeps the default and stops with the pause.
    WhilePaused->PrimaryActorTick.bTickEvenWhenPaused = true;
    World.Tick(3, 0.1);
    const double GameTime = World->GetTimeSeconds();
    const double RealTime = World->GetRealTimeSeconds();

    World->SetPaused(true);
    World.Tick(4, 0.1);
    EXPECT_EQ(Normal->TickCount, 3);
    EXPECT_EQ(Normal->Comp->TickCount, 3);
    // 3 frames before the pause and 4 during it.
    EXPECT_EQ(WhilePaused->TickCount, 7);
    EXPECT_EQ(WhilePaused->Comp->TickCount, 3) << "the component has its own pause flag";
    // Game time stands still during the pause, while the real clock gains 4 * 0.1 s.
    EXPECT_DOUBLE_EQ(World->GetTimeSeconds(), GameTime);
    EXPECT_NEAR(World->GetRealTimeSeconds(), RealTime + 0.4, 1e-9);
    // Despite its name this clock also counts the paused frames: 7 * 0.1 s.
    EXPECT_NEAR(World->GetUnpausedTimeSeconds(), 0.7, 1e-9);

    World->SetPaused(false);
    World.Tick(1, 0.1);
    EXPECT_EQ(Normal->TickCount, 4);
    // Game time goes on from where it stopped, with no jump for the paused frames.
    EXPECT_NEAR(World->GetTimeSeconds(), GameTime + 0.1, 1e-9);
}

TEST(TickTest, CustomAndGlobalDilationScaleDeltas)
{
    FTestWorld World;
    ATestTickActor* Slow = World->SpawnActor<ATestTickActor>();
    ATestTickActor* Plain = World->SpawnActor<ATestTickActor>();
    Slow->CustomTimeDilation = 0.05f;
    World.Tick(1, 0.1);
    // 0.1 s * 0.05 = 0.005 s; the other actor keeps the full frame.
    EXPECT_NEAR(Slow->LastDelta, 0.005f, 1e-7f);
    EXPECT_NEAR(Slow->Comp->LastDelta, 0.005f, 1e-7f) << "components follow their actor's dilation";
    EXPECT_NEAR(Plain->LastDelta, 0.1f, 1e-7f);

    UGameplayStatics::SetGlobalTimeDilation(World.Get(), 0.5f);
    EXPECT_FLOAT_EQ(UGameplayStatics::GetGlobalTimeDilation(World.Get()), 0.5f);
    World.Tick(1, 0.1);
    EXPECT_NEAR(Plain->LastDelta, 0.05f, 1e-7f);
    // The two factors multiply: 0.1 * 0.5 * 0.05 = 0.0025.
    EXPECT_NEAR(Slow->LastDelta, 0.0025f, 1e-7f);
    // The world's own delta and clock follow the global factor only: 0.1 s from the first frame
    // and 0.05 s from the second make 0.15 s, against 0.2 s of real time.
    EXPECT_NEAR(World->GetDeltaSeconds(), 0.05f, 1e-7f);
    EXPECT_NEAR(World->GetTimeSeconds(), 0.15, 1e-9);
    EXPECT_NEAR(World->GetRealTimeSeconds(), 0.2, 1e-9);
    EXPECT_NEAR(Slow->GetActorTimeDilation(), 0.025f, 1e-7f);
}

TEST(TickTest, FixedStepClocksAreExactMultiples)
{
    FTestWorld World;
    World.Tick(13, 1.0 / 100.0);
    // Frames / fps, not a running sum (which drifts from 0.13).
    EXPECT_EQ(World->GetTimeSeconds(), 13.0 / 100.0);
    EXPECT_EQ(World->GetRealTimeSeconds(), 13.0 / 100.0);
    EXPECT_EQ(World->GetFrameNumber(), 13u);
}
