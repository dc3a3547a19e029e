// The training dummy's look on the void's harmless boss: who gets it, and how the axe, the lean
// and the warning disc follow the boss's attack states. The states are set by hand and the
// component ticked directly, so the boss's own brain never moves them in between.

#include "Tutorial/MorvekDummyVisual.h"

#include "Support/MorvekSceneRun.h"

#include "Boss/MorvekBoss.h"
#include "Void/MorvekVoidScene.h"

#include "Framework/Components/StaticMeshComponent.h"

#include <cmath>

namespace
{
// OpenDummy finds the boss and must succeed before Enter or Run, which use Boss unchecked.
class DummyVisual : public FMorvekSceneRun
{
protected:
    // The void's dummy, dressed, with its axe at rest and a one-hit row of a 1 s windup.
    UMorvekDummyVisual* OpenDummy()
    {
        Open("?Scene=Void");
        Step(3);
        AMorvekVoidScene* Void = Scene<AMorvekVoidScene>();
        Boss = Void ? Void->Dummy.Get() : nullptr;
        UMorvekDummyVisual* Visual = Boss ? Boss->FindComponentByClass<UMorvekDummyVisual>() : nullptr;
        // Null covers a missing scene, dummy or visual alike, so each test asserts on the result
        // before going on.
        if (!Visual)
            return nullptr;
        Boss->CurrentAttack.Hits.resize(1);
        Boss->CurrentAttack.Hits[0].TimeSeconds = 1.0f;
        // With a windup of exactly 1 s, the attack clock reads directly as the share of the windup
        // that has passed.
        Boss->CurrentAttack.WindupSeconds = 1.0f;
        Boss->CurrentAttack.ActiveSeconds = 0.1f;
        Boss->CurrentAttack.RecoverySeconds = 0.7f;
        // The frames stepped above may already have moved the pose, so it is set back to a known
        // start.
        Visual->AxeAngle = Visual->RestDegrees;
        Visual->BodyLean = Visual->AxeLift = 0.0f;
        return Visual;
    }

    void Enter(UMorvekDummyVisual* Visual, EBossState State, float Clock = 0.0f)
    {
        Boss->State = State;
        Boss->AttackClock = Clock;
        // A tick of zero length lets the visual take up the new state with no time passing, so a
        // test can check the pose at exactly Clock.
        Visual->TickComponent(0.0f, LEVELTICK_All, nullptr);
    }

    void Run(UMorvekDummyVisual* Visual, float Seconds, float Dt = 1.0f / 60.0f)
    {
        // The clock moves before each tick, so the visual sees the time at the end of the step.
        // The small slack stops float error in T from adding a tick. Steps are whole: 0.1 s in
        // steps of 0.07 would run 0.14 s.
        for (float T = 0.0f; T < Seconds - 1e-6f; T += Dt)
        {
            Boss->AttackClock += Dt;
            Visual->TickComponent(Dt, LEVELTICK_All, nullptr);
        }
    }

    AMorvekBoss* Boss = nullptr;
};
}

TEST_F(DummyVisual, OnlyHarmlessBossesAreDressedAndOnlyOnce)
{
    UMorvekDummyVisual* Visual = OpenDummy();
    ASSERT_NE(Visual, nullptr);
    EXPECT_TRUE(Visual->bBuilt);
    ASSERT_NE(Visual->Body.Get(), nullptr);
    EXPECT_NE(Visual->Body->GetStaticMesh(), nullptr);
    EXPECT_NE(Visual->Axe.Get(), nullptr);
    EXPECT_NE(Visual->Warning.Get(), nullptr);
    EXPECT_FALSE(Boss->bDrawHitWarnings) << "the disc replaces the boss's floor warnings";

    FActorSpawnParameters Always;
    Always.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    AMorvekBoss* Real = World()->SpawnActor<AMorvekBoss>(FVector(0.0, 0.0, 2000.0), FRotator(0.0, 0.0, 0.0), Always);
    ASSERT_NE(Real, nullptr);
    // The same three frames the dummy had, so the ordinary boss gets an equal chance to be dressed
    // before the check that it was not.
    Step(3);
    EXPECT_EQ(Real->FindComponentByClass<UMorvekDummyVisual>(), nullptr);
    std::vector<UMorvekDummyVisual*> Visuals;
    Boss->GetComponents(Visuals);
    EXPECT_EQ(Visuals.size(), 1u);
}

TEST_F(DummyVisual, WindupRaisesTheAxeAndTheDiscTakesTheCueColourForTheLastMoment)
{
    UMorvekDummyVisual* Visual = OpenDummy();
    ASSERT_NE(Visual, nullptr);
    Enter(Visual, EBossState::Windup, 0.0f);
    EXPECT_FLOAT_EQ(Visual->AxeAngle, Visual->RestDegrees);

    struct FCase
    {
        float Clock, Angle, Strength;
        bool bCue;
    };
    // Raised by 0.7 s (RaiseShare of the 1 s windup); the disc brightens, then the cue at 0.13 s out.
    const FCase Cases[] = {{0.35f, -14.0f + 44.0f * 0.5f, 0.25f + 0.55f * 0.35f, false},
                           {0.7f, 30.0f, 0.25f + 0.55f * 0.7f, false},
                           {0.8f, 30.0f, 0.25f + 0.55f * 0.8f, false},
                           {0.9f, 30.0f, 1.0f, true}};
    for (const FCase& C : Cases)
    {
        // The clock is set straight to each case, so the expected values hold only while the
        // windup pose follows the attack clock and not the time ticked.
        Boss->AttackClock = C.Clock;
        Visual->TickComponent(1.0f / 60.0f, LEVELTICK_All, nullptr);
        EXPECT_NEAR(Visual->AxeAngle, C.Angle, 1e-3) << C.Clock;
        EXPECT_NEAR(Visual->WarningStrength, C.Strength, 1e-3) << C.Clock;
        EXPECT_TRUE(Visual->Warning->IsVisible());
        // The disc closes in from 1.35 to 1.0 times WarningDiameter over the windup, 1.2275 times
        // at 0.35 s. Dividing by 100 turns the width into a scale, where 1 means 100 units.
        const float Diameter = (1.35f - 0.35f * C.Clock) * Visual->WarningDiameter;
        EXPECT_NEAR(Visual->Warning->GetComponentScale().X, Diameter / 100.0, 1e-3) << C.Clock;
        EXPECT_NEAR(Visual->Warning->GetComponentLocation().Z, Visual->BodyPivot->GetComponentLocation().Z + 3.0, 1e-3);
    }
    EXPECT_NEAR(Visual->AxeLift, Visual->RaiseLift, 1e-3);
    EXPECT_NEAR(Visual->BodyLean, Visual->LeanDegrees, 1e-3);
}

TEST_F(DummyVisual, TheStrikeSwingsInItsShareOfTheActiveTimeAndTheDiscFades)
{
    UMorvekDummyVisual* Visual = OpenDummy();
    ASSERT_NE(Visual, nullptr);
    Enter(Visual, EBossState::Active);
    // The axe was at rest a moment ago, yet the strike starts from the raised angle, so the swing
    // does not depend on a windup having been played.
    EXPECT_NEAR(Visual->AxeAngle, 30.0f, 1e-3);
    EXPECT_NEAR(Visual->WarningStrength, 1.2f, 1e-3);
    Run(Visual, 0.035f, 0.035f);   // max(0.1 x 0.35, 0.02)
    EXPECT_NEAR(Visual->AxeAngle, -108.0f, 1e-3);
    // The swing is over at 35% of the active time, but the disc fades across all of it: 1.2 x 0.65
    // = 0.78 is left here.
    EXPECT_NEAR(Visual->WarningStrength, 1.2f * (1.0f - 0.35f), 1e-3);
    // The clock is now at 0.105 s, just past the 0.1 s active time, so the fade has reached zero
    // and the disc is hidden. The state is still Active, as nothing here runs the boss's brain.
    Run(Visual, 0.07f, 0.07f);
    EXPECT_FLOAT_EQ(Visual->WarningStrength, 0.0f);
    EXPECT_FALSE(Visual->Warning->IsVisible());
}

TEST_F(DummyVisual, StaggerEasesTheAxeDownAndDeathTipsTheBodyForward)
{
    UMorvekDummyVisual* Visual = OpenDummy();
    ASSERT_NE(Visual, nullptr);
    // Starts from the raised angle so that there is a long way to ease down, to 0.55 x -108 =
    // -59.4 degrees.
    Visual->AxeAngle = 30.0f;
    Enter(Visual, EBossState::Staggered);
    // Easing only approaches its target, hence the long run and the wider tolerance of 0.1.
    Run(Visual, 3.0f);
    EXPECT_NEAR(Visual->AxeAngle, 0.55f * -108.0f, 0.1f);
    EXPECT_NEAR(Visual->BodyLean, 4.0f, 0.1f) << "the wobble settles around a 4 degree lean";

    Enter(Visual, EBossState::Dead);
    // The fall starts from the stagger's lean of about 4 degrees; it must be past 60 after half a
    // second and settled at 78 after a full one.
    Run(Visual, 0.5f);
    EXPECT_GT(Visual->BodyLean, 60.0f);
    Run(Visual, 0.5f);
    EXPECT_NEAR(Visual->BodyLean, 78.0f, 0.5f);
    // Checks that the lean reaches the pivot's actual rotation and is not just a number kept on
    // the visual.
    EXPECT_NEAR(Visual->BodyPivot->GetRelativeRotation().Pitch, Visual->BodyLean, 1e-3);
}
