// World timers: world time, pause, dilation, loops, clearing inside callbacks, owners.
#include "FrameworkTestTypes.h"
#include "Framework/GameplayStatics.h"

#include <gtest/gtest.h>

namespace
{
constexpr double Frame = 1.0 / 60.0;
}

TEST(TimerTest, OneShotFiresOnTheFrameWorldTimeReachesIt)
{
    FTestWorld World;
    FTimerManager& Timers = World->GetTimerManager();
    int32 Calls = 0;
    FTimerHandle Handle;
    Timers.SetTimer(Handle, [&] { ++Calls; }, 0.5f);
    EXPECT_TRUE(Handle.IsValid());
    EXPECT_TRUE(Timers.IsTimerActive(Handle));
    EXPECT_NEAR(Timers.GetTimerRemaining(Handle), 0.5f, 1e-6f);
    // 12 frames are 0.2 s, which leaves 0.3 s of the 0.5 s.
    World.Tick(12, Frame);
    EXPECT_NEAR(Timers.GetTimerRemaining(Handle), 0.3f, 1e-5f);
    EXPECT_NEAR(Timers.GetTimerElapsed(Handle), 0.2f, 1e-5f);
    World.Tick(17, Frame);
    EXPECT_EQ(Calls, 0) << "frame 29 is before 0.5 s";
    World.Tick(1, Frame);
    EXPECT_EQ(Calls, 1) << "frame 30 is exactly 0.5 s";
    EXPECT_FALSE(Timers.IsTimerActive(Handle));
    // -1 stands for a timer that is not running, which keeps it apart from one that is due now
    // with 0 left.
    EXPECT_EQ(Timers.GetTimerRemaining(Handle), -1.0f);
    // Another full second, to show that a one-shot timer does not come round again.
    World.Tick(60, Frame);
    EXPECT_EQ(Calls, 1);
}

TEST(TimerTest, FollowsPauseAndGlobalDilationButNotActorDilation)
{
    struct FCase
    {
        const char* Name;
        float GlobalDilation;
        bool bPauseHalf;
        float ActorDilation;
        int32 FramesToFire;   // frames of 1/60 s for a 1 s timer
    };
    // Expected frames: at half speed 1 s takes 60 / 0.5 = 120, and a pause of 30 frames gives 60 +
    // 30 = 90. If the owner's dilation of 0.05 counted, 1200 frames would be needed.
    const std::vector<FCase> Cases = {
        {"plain", 1.0f, false, 1.0f, 60},
        {"global dilation 0.5", 0.5f, false, 1.0f, 120},
        {"paused for 30 frames", 1.0f, true, 1.0f, 90},
        {"owner's own dilation ignored", 1.0f, false, 0.05f, 60},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FTestWorld World;
        ATestActor* Owner = World->SpawnActor<ATestActor>();
        Owner->CustomTimeDilation = Case.ActorDilation;
        UGameplayStatics::SetGlobalTimeDilation(World.Get(), Case.GlobalDilation);
        FTimerHandle Handle;
        World->GetTimerManager().SetTimer(Handle, Owner, &ATestActor::Destroy_ForTimer, 1.0f);
        // The timer destroys its owner, so the weak pointer going invalid is the sign that it
        // fired.
        const TWeakObjectPtr<ATestActor> Alive(Owner);
        int32 Frames = 0;
        // The frame limit ends the loop if the timer never fires; the count then fails the check
        // below.
        while (Alive.IsValid() && Frames < 1000)
        {
            // Set before each tick from the frame count, so exactly frames 10 to 39 run paused.
            UGameplayStatics::SetGamePaused(World.Get(), Case.bPauseHalf && Frames >= 10 && Frames < 40);
            World.Tick(1, Frame);
            ++Frames;
        }
        EXPECT_EQ(Frames, Case.FramesToFire);
    }
}

TEST(TimerTest, LoopingCatchesUpAndCanClearItselfOrOthers)
{
    FTestWorld World;
    FTimerManager& Timers = World->GetTimerManager();
    int32 Loops = 0;
    FTimerHandle Loop;
    Timers.SetTimer(Loop, [&] { ++Loops; }, 0.25f, true);
    World.Tick(60, Frame);
    // Due at 0.25, 0.5, 0.75 and 1.0 s; the last falls on the final frame and still counts.
    EXPECT_EQ(Loops, 4);

    // A long frame runs a loop once per period missed.
    int32 Fast = 0;
    FTimerHandle FastHandle;
    Timers.SetTimer(FastHandle, [&] { ++Fast; }, 0.01f, true);
    World.Tick(1, 0.05);
    // 0.05 s / 0.01 s = 5 periods within a single frame.
    EXPECT_EQ(Fast, 5);
    Timers.ClearTimer(FastHandle);
    EXPECT_FALSE(FastHandle.IsValid());

    // A loop that clears itself in its callback fires once; one that clears a later timer stops it.
    int32 SelfClearing = 0, Victim = 0;
    FTimerHandle SelfHandle, VictimHandle;
    // The lambda holds the handles by reference, so it sees VictimHandle as it is when the timer
    // fires, although that timer is set only afterwards. Both are due after 0.1 s in the same
    // frame, so the victim must be dropped even though it is already due.
    Timers.SetTimer(SelfHandle, [&] {
        ++SelfClearing;
        Timers.ClearTimer(SelfHandle);
        Timers.ClearTimer(VictimHandle);
    }, 0.1f, true);
    Timers.SetTimer(VictimHandle, [&] { ++Victim; }, 0.1f);
    World.Tick(30, Frame);
    EXPECT_EQ(SelfClearing, 1);
    EXPECT_EQ(Victim, 0);

    // First delay differs from the rate.
    int32 Delayed = 0;
    FTimerHandle DelayedHandle;
    // The last argument delays only the first call: calls come after 0.1 s and 0.6 s. Used for
    // every round, it would give five more calls in the next 30 frames instead of one.
    Timers.SetTimer(DelayedHandle, [&] { ++Delayed; }, 0.5f, true, 0.1f);
    World.Tick(6, Frame);
    EXPECT_EQ(Delayed, 1);
    World.Tick(30, Frame);
    EXPECT_EQ(Delayed, 2);
}

TEST(TimerTest, RearmInCallbackNextTickAndReplacement)
{
    FTestWorld World;
    FTimerManager& Timers = World->GetTimerManager();
    int32 Calls = 0;
    FTimerHandle Handle;
    // The function captures itself by reference so that it can set itself again. Calls 1 and 2
    // re-arm the handle from inside its own callback and call 3 does not, so one second gives 3
    // calls.
    std::function<void()> Rearm = [&] {
        if (++Calls < 3)
            Timers.SetTimer(Handle, Rearm, 0.1f);
    };
    Timers.SetTimer(Handle, Rearm, 0.1f);
    World.Tick(60, Frame);
    EXPECT_EQ(Calls, 3);

    int32 Next = 0;
    Timers.SetTimerForNextTick([&] {
        ++Next;
        Timers.SetTimerForNextTick([&] { ++Next; });   // waits for the following frame
    });
    World.Tick(1, Frame);
    // Would be 2 if the inner request were served in the frame that made it.
    EXPECT_EQ(Next, 1);
    World.Tick(1, Frame);
    EXPECT_EQ(Next, 2);

    // Setting a handle again replaces its timer.
    int32 Old = 0, New = 0;
    FTimerHandle Replaced;
    Timers.SetTimer(Replaced, [&] { ++Old; }, 0.1f);
    Timers.SetTimer(Replaced, [&] { ++New; }, 0.2f);
    // 0.5 s is past both delays, so the replaced timer would have shown up in Old.
    World.Tick(30, Frame);
    EXPECT_EQ(Old, 0);
    EXPECT_EQ(New, 1);
    // A rate of zero only clears.
    Timers.SetTimer(Replaced, [&] { ++New; }, 0.0f);
    EXPECT_FALSE(Replaced.IsValid());
}

TEST(TimerTest, ObjectTimersGoWithTheirObject)
{
    FTestWorld World;
    FTimerManager& Timers = World->GetTimerManager();
    ATestActor* A = World->SpawnActor<ATestActor>();
    ATestActor* B = World->SpawnActor<ATestActor>();
    FTimerHandle HA, HB, HB2;
    Timers.SetTimer(HA, A, &ATestActor::Destroy_ForTimer, 0.5f);
    Timers.SetTimer(HB, B, &ATestActor::Destroy_ForTimer, 0.5f);
    int32 Weak = 0;
    // Tied to B through the weak lambda, so the timer counts as B's although the callback is no
    // member of it.
    Timers.SetTimer(HB2, FTimerDelegate::CreateWeakLambda(B, [&] { ++Weak; }), 0.5f);
    EXPECT_EQ(Timers.NumTimers(), 3);

    // Only A's timer goes; those of B stay active until B is destroyed.
    Timers.ClearAllTimersForObject(A);
    EXPECT_FALSE(Timers.IsTimerActive(HA));
    EXPECT_TRUE(Timers.IsTimerActive(HB));
    B->Destroy();   // EndPlay clears its timers too
    EXPECT_FALSE(Timers.IsTimerActive(HB2));
    const TWeakObjectPtr<ATestActor> StillA(A);
    World.Tick(60, Frame);
    // A is still alive after 1 s, so its cleared timer did not fire at 0.5 s and destroy it.
    EXPECT_TRUE(StillA.IsValid());
    EXPECT_EQ(Weak, 0);
}
