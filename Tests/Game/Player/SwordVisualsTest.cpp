// The first-person sword's poses: the arc each swing takes, the deflect kick's fade, the easing
// at a frame time of zero and of a very long frame, and the walk bob's threshold.

#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Support/PlayerTestTypes.h"

#include "Framework/CharacterMovementComponent.h"

#include <gtest/gtest.h>

namespace
{
// Puts combat state, movement mode and timestamps on the player by hand, then reads back the sword
// pose, so no input or real waiting is needed. GetFirstPersonSwordPose returns the pose and fills
// in a rate, while UpdateSwordVisuals moves the stored location toward it. Poses count as the same
// within 1e-3 in distance and 1e-3 radians in rotation.
bool Same(const FMorvekSwordPose& A, const FMorvekSwordPose& B)
{
    return (A.Location - B.Location).Size() < 1e-3 && FQuat(A.Rotation).AngularDistance(FQuat(B.Rotation)) < 1e-3;
}
}

TEST(SwordVisualsTest, EachSwingKeepsTheArcChosenAtItsStart)
{
    FPlayerTestWorld W;
    AMorvekPlayerCharacter* P = W.SpawnPlayer();
    W.Tick(10);
    ASSERT_TRUE(W.Move->IsMovingOnGround());
    UCombatComponent* C = P->Combat;
    struct FCase
    {
        int32 Arcs;
        int32 Combo;
        bool bAir;
        int32 Expected;
    };
    int32 Serial = 100;
    // The last arc belongs to swings in the air, the ones before it to the ground combo. With two
    // arcs the ground has only arc 0, so combo 1 gives 0 and the air takes 1.
    for (const FCase& Case : {FCase{4, 0, false, 0}, FCase{4, 1, false, 1}, FCase{4, 2, false, 2}, FCase{4, 0, true, 3},
                              FCase{4, 2, true, 3}, FCase{2, 1, false, 0}, FCase{2, 0, true, 1}})
    {
        P->FirstPersonArcs = AMorvekPlayerCharacter::DefaultFirstPersonArcs();
        P->FirstPersonArcs.resize(size_t(Case.Arcs));
        W.Move->SetMovementMode(Case.bAir ? MOVE_Falling : MOVE_Walking);
        C->ComboIndex = Case.Combo;
        C->SwordState = ESwordState::Startup;
        C->PhaseSeconds = 0.0f;
        // State and phase are the same in each case, so the new count marks a new swing; it stays
        // unchanged over the landing below, and so must the arc.
        C->SwingCount = ++Serial;
        float Rate = 0.0f;
        (void)P->GetFirstPersonSwordPose(Rate);
        EXPECT_EQ(P->CurrentArcIndex, Case.Expected) << Case.Arcs << " arcs, combo " << Case.Combo << (Case.bAir ? " air" : "");
        EXPECT_EQ(Rate, 60.0f);
        // Landing mid-swing keeps the arc.
        W.Move->SetMovementMode(MOVE_Walking);
        (void)P->GetFirstPersonSwordPose(Rate);
        EXPECT_EQ(P->CurrentArcIndex, Case.Expected);
    }

    // Without arcs a swing leaves the sword at rest.
    P->FirstPersonArcs.clear();
    // The state is still Startup from the last case, so this asks for a swing, not an idle pose.
    float Rate = 0.0f;
    EXPECT_TRUE(Same(P->GetFirstPersonSwordPose(Rate), P->FirstPersonRest));
    C->SwordState = ESwordState::Idle;
}

TEST(SwordVisualsTest, TheDeflectKickFadesOverAQuarterSecond)
{
    FPlayerTestWorld W;
    AMorvekPlayerCharacter* P = W.SpawnPlayer();
    W.Tick(2);
    UCombatComponent* C = P->Combat;
    C->LastOutcome = EDefenseOutcome::Perfect;
    struct FCase
    {
        float Ago;
        double Share;
    };
    // The share is the square of the time left: at 0.125 s half of the 0.25 s remains, and 0.5
    // squared is 0.25.
    for (const FCase& Case : {FCase{0.0f, 1.0}, FCase{0.125f, 0.25}, FCase{0.2499f, 0.0}})
    {
        C->LastOutcomeTime = W.Now() - Case.Ago;
        float Rate = 0.0f;
        const FMorvekSwordPose Pose = P->GetFirstPersonSwordPose(Rate);
        EXPECT_EQ(Rate, 70.0f);
        EXPECT_NEAR(Pose.Location.X, P->FirstPersonGuard.Location.X + P->FirstPersonDeflectKick.Location.X * Case.Share, 1e-2) << Case.Ago;
    }
    C->LastOutcomeTime = W.Now() - 0.26f;
    C->LastParryPressTime = W.Now() - 5.0f;
    float Rate = 0.0f;
    EXPECT_TRUE(Same(P->GetFirstPersonSwordPose(Rate), P->FirstPersonRest));
    EXPECT_EQ(Rate, 16.0f);
}

TEST(SwordVisualsTest, EasingAndBob)
{
    FPlayerTestWorld W;
    AMorvekPlayerCharacter* P = W.SpawnPlayer();
    W.Tick(10);
    P->FirstPersonSwordLocation = FVector(0.0, 0.0, 0.0);
    P->bFirstPersonSwordPlaced = true;
    P->UpdateSwordVisuals(0.0f);
    EXPECT_NEAR(P->FirstPersonSwordLocation.Size(), 0.0, 1e-9) << "a frame time of zero moves nothing";
    // A plain step of rate times 100 s would overshoot far past the rest location, so this also
    // shows that the step is limited.
    P->UpdateSwordVisuals(100.0f);
    EXPECT_NEAR((P->FirstPersonSwordLocation - P->FirstPersonRest.Location).Size(), 0.0, 1e-6) << "a long frame arrives";

    // The bob only in first person and above BobMinSpeed, with at least 0.4 of its strength.
    P->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    for (const auto& [Speed, bBob] : {std::pair{150.0, false}, std::pair{160.0, true}})
    {
        P->BobWeight = 0.0f;
        W.Move->Velocity = FVector(Speed, 0.0, 0.0);
        // Ten seconds let the weight reach its target in one call, so 0.4 is the target itself and
        // not a point on the way.
        P->UpdateFirstPersonBob(10.0f);
        EXPECT_NEAR(P->BobWeight, bBob ? 0.4f : 0.0f, 1e-4) << Speed;
    }
}
