// The pogo test's expected rise and the outcome shots' one picture per outcome and window.

#include "SelfTests/MorvekOutcomeShots.h"
#include "SelfTests/MorvekPogoTestActor.h"

#include "Object/Object.h"

#include <gtest/gtest.h>

TEST(PogoTest, TheRiseIsTheHeightPogoSpeedReachesUnderTheSideViewsGravity)
{
    EXPECT_NEAR(AMorvekPogoTestActor::ExpectedRise(1080.0f), 134.0f, 0.1f);
    EXPECT_NEAR(AMorvekPogoTestActor::ExpectedRise(2 * 1080.0f), 4 * 134.0f, 0.5f);
}

TEST(OutcomeShots, EachSuccessfulDefenceIsPicturedOnceInItsWindow)
{
    EXPECT_EQ(UMorvekOutcomeShots::LabelFor(EDefenseOutcome::Perfect), "PERFECT PARRY");
    EXPECT_EQ(UMorvekOutcomeShots::LabelFor(EDefenseOutcome::Guarded), "GUARDED");
    EXPECT_EQ(UMorvekOutcomeShots::LabelFor(EDefenseOutcome::Evaded), "DODGED");
    auto* Shots = NewObject<UMorvekOutcomeShots>();
    struct FCase
    {
        EDefenseOutcome Outcome;
        float Since;
        bool bTaken;
    };
    const FCase Cases[] = {
        {EDefenseOutcome::Hit, 0.4f, false},      // hits are never pictured
        {EDefenseOutcome::None, 0.4f, false},
        {EDefenseOutcome::Perfect, 0.31f, false}, // before the delay
        {EDefenseOutcome::Perfect, 0.32f, true},
        {EDefenseOutcome::Perfect, 0.40f, false}, // a second perfect parry in this world
        {EDefenseOutcome::Guarded, 0.53f, false}, // its window was skipped
        {EDefenseOutcome::Guarded, 0.52f, true},
        {EDefenseOutcome::Evaded, 0.45f, true},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(Shots->TakeIfDue(C.Outcome, C.Since), C.bTaken) << int(C.Outcome) << " at " << C.Since;
    Shots->MarkAsGarbage();
}
