// The super gauge, the super move's phases and the super shot's flight.

#include "Support/PlayerTestTypes.h"

#include "Player/CutSeam.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/BoxComponent.h"
#include "Effects/MorvekVfxField.h"
#include "EffectsDirector/MorvekVfxDirector.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekSuperMove.h"
#include "Player/MorvekSuperShot.h"
#include "Player/RealityComponent.h"

#include <gtest/gtest.h>

namespace
{
// A player who has already ticked twice, with a shortcut to his super move component. The
// component belongs to the player, so the pointer is good only while he exists.
struct FSuperWorld : FPlayerTestWorld
{
    FSuperWorld()
    {
        SpawnPlayer();
        Tick(2);
        Super = Player->SuperMove;
    }
    UMorvekSuperMove* Super = nullptr;
};
}

TEST(SuperMove, StrikesAndPerfectParriesFillTheGauge)
{
    FSuperWorld W;
    // Nine strikes leave the gauge short and the tenth brings it to exactly 1. The eleventh shows
    // that it is capped there.
    for (int32 I = 0; I < 9; ++I)
        W.Super->AddHitCharge();
    EXPECT_LT(W.Player->SuperGauge, 1.0f);
    W.Super->AddHitCharge();
    EXPECT_EQ(W.Player->SuperGauge, 1.0f);
    W.Super->AddHitCharge();
    EXPECT_EQ(W.Player->SuperGauge, 1.0f);

    // During the move strikes add nothing, a perfect parry still adds its share.
    W.Player->PressSuper();
    ASSERT_EQ(W.Super->SuperPhase, ESuperPhase::Raise);
    W.Super->AddHitCharge();
    // Zero proves two things: the press spent the whole gauge, and the strike during the move
    // added nothing.
    EXPECT_EQ(W.Player->SuperGauge, 0.0f);
    W.Super->AddPerfectParryCharge();
    EXPECT_EQ(W.Player->SuperGauge, 0.25f);
}

TEST(SuperMove, APressNeedsAFullGaugeAndAFreePlayer)
{
    FSuperWorld W;
    W.Player->SuperGauge = 0.99f;
    W.Player->PressSuper();
    EXPECT_EQ(W.Super->SuperPhase, ESuperPhase::None);
    // A refused press must cost nothing, so the gauge is checked along with the phase here and in
    // the frozen case below.
    EXPECT_EQ(W.Player->SuperGauge, 0.99f);

    W.Player->SuperGauge = 1.0f;
    W.Player->SetFrozen(true);
    W.Player->PressSuper();
    EXPECT_EQ(W.Super->SuperPhase, ESuperPhase::None);
    EXPECT_EQ(W.Player->SuperGauge, 1.0f);
    W.Player->SetFrozen(false);

    W.Player->PressSuper();
    EXPECT_EQ(W.Super->SuperPhase, ESuperPhase::Raise);
    EXPECT_EQ(W.Player->SuperGauge, 0.0f);
    EXPECT_EQ(W.Super->UseCount, 1);
    // Refilled by hand so that only the running move can be the reason for refusing the next
    // press.
    W.Player->SuperGauge = 1.0f;
    W.Player->PressSuper();   // during the move: nothing
    EXPECT_EQ(W.Super->UseCount, 1);
    EXPECT_EQ(W.Player->SuperGauge, 1.0f);
}

TEST(SuperMove, PhasesHoldThePlayerAndFireTheShotAtTheStrikesEnd)
{
    FSuperWorld W;
    // At 600 cm up a missing hold would show at once as falling speed.
    W.Player->PlaceAt(FVector(0.0, 0.0, 600.0), 1.0f);   // in the air: held still
    W.Player->SuperGauge = 1.0f;
    W.Player->PressSuper();
    EXPECT_EQ(W.Move->GravityScale, 0.0f);
    W.RunFor(0.2);
    EXPECT_EQ(W.Move->Velocity, FVector::ZeroVector);
    EXPECT_TRUE(W.Player->IsInvulnerable());
    // The clock is now 0.4 s after the press and the strike is still running. The shot leaves when
    // the strike ends, somewhere in the next 0.06 s.
    W.RunFor(0.2);
    EXPECT_EQ(W.Super->SuperPhase, ESuperPhase::Strike);
    EXPECT_EQ(W.Super->ShotCount, 0);
    W.RunFor(0.06);
    EXPECT_EQ(W.Super->SuperPhase, ESuperPhase::Recover);
    EXPECT_EQ(W.Super->ShotCount, 1);
    // Gravity and vulnerability return with the recovery, not with the end of the whole move.
    EXPECT_NEAR(W.Move->GravityScale, 1.58f, 1e-3f);
    EXPECT_FALSE(W.Player->IsInvulnerable());
    W.RunFor(0.31);
    EXPECT_EQ(W.Super->SuperPhase, ESuperPhase::None);
}

TEST(SuperMove, DeathDuringTheRaiseEndsItWithoutAShot)
{
    FSuperWorld W;
    W.Player->SuperGauge = 1.0f;
    W.Player->PressSuper();
    W.RunFor(0.1);
    W.Player->Health->ApplyDamage(1000.0f, 0.0f, true);
    // The move notices the death in its own tick, so one frame has to pass before the phase is
    // checked.
    W.Tick();
    EXPECT_EQ(W.Super->SuperPhase, ESuperPhase::None);
    // Ending early must also undo the hold, or the body would be left without gravity.
    EXPECT_FALSE(W.Super->bHoldingMovement);
    EXPECT_NEAR(W.Move->GravityScale, 1.58f, 1e-3f);
    // This reaches 0.6 s after the press, beyond the 0.46 s by which an undisturbed move has
    // fired.
    W.RunFor(0.5);
    EXPECT_EQ(W.Super->ShotCount, 0);
}

TEST(SuperShot, FliesItsRangeAndStrikesEachTargetOnce)
{
    FSuperWorld W;
    // The targets stand in one line so that the shot has to pass through the nearer ones. At 3600
    // cm/s it would cover 4320 cm in the 1.2 s below, so the one at 4000 stays unhit only because
    // the range ends first.
    ATestDashBoss* Near = W.World->SpawnActor<ATestDashBoss>(FVector(1500.0, 0.0, 110.0), FRotator());
    ATestDashBoss* InRange = W.World->SpawnActor<ATestDashBoss>(FVector(3000.0, 0.0, 110.0), FRotator());
    ATestDashBoss* TooFar = W.World->SpawnActor<ATestDashBoss>(FVector(4000.0, 0.0, 110.0), FRotator());
    ACutSeam* Seam = W.World->SpawnActor<ACutSeam>(FVector(800.0, 0.0, 130.0), FRotator());
    W.Tick();
    const FVector Start = W.Player->GetActorLocation();
    // Fires directly, skipping the gauge and the phases, so only the flight is under test.
    W.Super->FireShot();
    const TWeakObjectPtr<AMorvekSuperShot> Shot(W.Super->LastShot.Get());   // freed once it has flown
    ASSERT_TRUE(Shot.IsValid());
    EXPECT_NEAR(Shot->GetActorLocation().X, Start.X + 90.0, 1e-6);
    EXPECT_NEAR(Shot->GetActorLocation().Z, Start.Z + 20.0, 1e-6);
    EXPECT_EQ(Shot->Direction, FVector(1.0, 0.0, 0.0));
    W.RunFor(1.2);
    EXPECT_FALSE(Shot.IsValid());
    EXPECT_EQ(Near->Hits, 1);
    EXPECT_EQ(InRange->Hits, 1);
    EXPECT_EQ(InRange->TotalDamage, 6.0f);
    EXPECT_EQ(TooFar->Hits, 0);
    EXPECT_EQ(Seam->SeamUses, 0);   // the shot never shifts the view
    EXPECT_FALSE(W.Player->Reality->bShifting);
}

TEST(SuperShot, LongFrameStepsMissNothing)
{
    FPlayerTestWorld W(1.0 / 30.0);   // 120 cm a frame
    W.SpawnPlayer();
    W.Tick(2);
    ATestDashBoss* Target = W.World->SpawnActor<ATestDashBoss>(FVector(700.0, 0.0, 110.0), FRotator());
    // Only 10 cm thick against a step of 120 cm, so checking just the place where each frame ends
    // could jump over it.
    Target->Box->SetBoxExtent(FVector(5.0, 5.0, 5.0));
    W.Player->SuperMove->FireShot();
    W.RunFor(1.2);
    EXPECT_EQ(Target->Hits, 1);
}

TEST(SuperShot, DrawsItsTrailAndEachImpactThroughTheEffectsDirector)
{
    FSuperWorld W;
    UMorvekVfxDirector* Vfx = UMorvekVfxDirector::Get(W.World);
    ASSERT_NE(Vfx, nullptr);
    ASSERT_NE(Vfx->GetField(), nullptr);
    W.World->SpawnActor<ATestDashBoss>(FVector(1500.0, 0.0, 110.0), FRotator());
    W.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);   // the side view's sprite draws the shot itself
    W.Tick(3);
    // Counted just before firing, so particles already in the field are not taken for the trail.
    const int32 TrailQuadsBefore = int32(Vfx->GetField()->Particles.size());
    W.Super->FireShot();
    W.Tick(3);
    EXPECT_GT(int32(Vfx->GetField()->Particles.size()), TrailQuadsBefore) << "the flying shot leaves a trail";
    W.RunFor(1.2);
    // One target in the path gives exactly one impact effect.
    EXPECT_EQ(Vfx->GetEffectCount(FName("SuperImpact")), 1);
}
