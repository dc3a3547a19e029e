/*
 * Drives the player's health component through damage, timed recovery, death, mercy and clause
 * changes, checking how health splits into secure, ghost and lasting parts. Component tests build
 * a bare component, hit it with ApplyDamage and advance it by ticking at a fixed rate, then
 * compare the three parts. The clause flags are shared by the whole process and feed both the
 * ghost share and the maximum, so a guard saves them before a test changes them. The last test
 * runs in a game world instead and follows a health share from one destroyed player to the next
 * spawned one.
 */
#include "Player/ContractClauses.h"
#include "Player/GhostHealthComponent.h"
#include "Support/CombatTestTypes.h"
#include "Support/MorvekFlowTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// Restores the process-wide clauses, whatever a test struck out.
struct FClauseGuard
{
    uint8 Saved[3];
    FClauseGuard() { std::copy(GetClauseFlags(), GetClauseFlags() + 3, Saved); }
    ~FClauseGuard() { std::copy(Saved, Saved + 3, GetClauseFlags()); }
};

class GhostHealthTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Health = NewObject<UGhostHealthComponent>();
        Health->ResetHealth();
    }
    void TearDown() override
    {
        Health->MarkAsGarbage();
        CollectGarbage();
    }
    // Drives recovery in 1/60 s steps (the tick takes the frame delta).
    void Run(float Seconds)
    {
        // Rounded rather than truncated, so a product landing just under a whole number loses no
        // frame: 2.4 s gives 144 ticks.
        const int32 Frames = FMath::RoundToInt(Seconds * 60.0f);
        for (int32 I = 0; I < Frames; ++I)
            Health->TickComponent(1.0f / 60.0f, LEVELTICK_All, nullptr);
    }
    void ExpectHealth(float Secure, float Ghost, float Lasting, float Tolerance = 1e-3f)
    {
        EXPECT_NEAR(Health->SecureHP, Secure, Tolerance);
        EXPECT_NEAR(Health->GhostHP, Ghost, Tolerance);
        EXPECT_NEAR(Health->LastingLoss, Lasting, Tolerance);
        EXPECT_TRUE(Health->IsConsistent());
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the flags come back
    // even when an assertion ends the test early.
    FClauseGuard Clauses;
    UGhostHealthComponent* Health = nullptr;
};
}

TEST(ContractClauses, StartValuesAccessAndHealthScale)
{
    FClauseGuard Guard;
    // I and II in force, III struck out, as every process starts.
    EXPECT_EQ(GetClauseFlags()[0], 1);
    EXPECT_EQ(GetClauseFlags()[1], 1);
    EXPECT_EQ(GetClauseFlags()[2], 0);
    // Out-of-range indices clamp to the nearest clause: -4 gives the first, 9 the third.
    EXPECT_EQ(GetClauseFlag(-4), GetClauseFlags());
    EXPECT_EQ(GetClauseFlag(1), GetClauseFlags() + 1);
    EXPECT_EQ(GetClauseFlag(9), GetClauseFlags() + 2);

    struct FCase { uint8 I, II, III; float Scale; };
    for (const FCase& C : {FCase{1, 1, 0, 1.0f}, FCase{0, 1, 0, 1.2f}, FCase{1, 0, 0, 1.15f},
                           FCase{0, 0, 0, 1.35f}, FCase{1, 1, 1, 1.0f}})
    {
        *GetClauseFlag(0) = C.I;
        *GetClauseFlag(1) = C.II;
        *GetClauseFlag(2) = C.III;
        EXPECT_NEAR(GetMaxHealthScale(), C.Scale, 1e-6f) << int(C.I) << int(C.II) << int(C.III);
    }
    EXPECT_EQ(GetClauseHealthBonus(0), 20);
    EXPECT_EQ(GetClauseHealthBonus(1), 15);
    EXPECT_EQ(GetClauseHealthBonus(2), 0);
}

TEST_F(GhostHealthTest, GhostReturnsAfterTheDelayAtItsRate)
{
    Health->ApplyDamage(2.0f, 0.5f, true);
    ExpectHealth(8.0f, 1.0f, 1.0f);

    Run(2.4f);  // still inside the delay
    ExpectHealth(8.0f, 1.0f, 1.0f);
    Run(0.1f + 0.75f);  // 0.667 HP/s from 2.5 s on: half the ghost back after 0.75 s
    // The wider tolerance covers a frame of drift at the end of the delay, since one tick returns
    // about 0.011 HP.
    ExpectHealth(8.5f, 0.5f, 1.0f, 0.02f);
    Run(1.0f);
    ExpectHealth(9.0f, 0.0f, 1.0f);
}

TEST_F(GhostHealthTest, HardBlowSealsEarlierGhostAndGuardedBlowDoesNot)
{
    Health->ApplyDamage(2.0f, 0.5f, true);
    Health->ApplyDamage(1.0f, 0.5f, false);  // guarded: the earlier ghost stays ghost
    // Each blow is split by its own share: ghost 1 + 0.5 and lasting 1 + 0.5.
    ExpectHealth(7.0f, 1.5f, 1.5f);
    Health->ApplyDamage(2.0f, 0.5f, true);   // landed: the earlier 1.5 ghost becomes lasting
    // Lasting is 1.5 + 1.5 sealed + 1 from this blow = 4; the new ghost is this blow's half alone.
    ExpectHealth(5.0f, 1.0f, 4.0f);

    // Damage restarts the delay.
    Run(2.0f);
    Health->ApplyDamage(0.5f, 1.0f, false);
    // The two runs total 4 s, past the 2.5 s delay, so ghost would already be returning had the
    // second blow not restarted it.
    Run(2.0f);
    ExpectHealth(4.5f, 1.5f, 4.0f);
}

TEST_F(GhostHealthTest, GhostPartStopsAtTheFloor)
{
    Health->SetHealthShare(0.2f);
    ExpectHealth(2.0f, 0.0f, 8.0f);
    Health->ApplyDamage(5.0f, 1.0f, false);
    // Secure health stops at about 0.083, the 1.917 taken becomes ghost, and the rest of the 5
    // damage is dropped.
    ExpectHealth(10.0f / 120.0f, 2.0f - 10.0f / 120.0f, 8.0f);
    EXPECT_FALSE(Health->bDead);
}

TEST_F(GhostHealthTest, DeathOnceAndIgnoredDamage)
{
    int32 Died = 0;
    Health->OnDied.AddLambda([&] { ++Died; });
    Health->ApplyDamage(0.0f, 0.0f, true);
    Health->ApplyDamage(-3.0f, 0.0f, true);
    Health->bDamageLocked = true;
    Health->ApplyDamage(5.0f, 0.0f, true);
    ExpectHealth(10.0f, 0.0f, 0.0f);

    Health->bDamageLocked = false;
    Health->ApplyDamage(12.0f, 0.0f, true);
    EXPECT_TRUE(Health->bDead);
    // Overkill is not booked: 12 damage on 10 health leaves a lasting loss of 10.
    ExpectHealth(0.0f, 0.0f, 10.0f);
    Health->ApplyDamage(1.0f, 0.0f, true);
    Run(5.0f);
    EXPECT_EQ(Died, 1);
    ExpectHealth(0.0f, 0.0f, 10.0f);

    Health->HealFull();
    EXPECT_FALSE(Health->bDead);
    ExpectHealth(10.0f, 0.0f, 0.0f);
}

TEST_F(GhostHealthTest, MercyRefillsBelowItsShare)
{
    int32 Mercies = 0;
    int32 Died = 0;
    Health->OnMercy.AddLambda([&] { ++Mercies; });
    Health->OnDied.AddLambda([&] { ++Died; });
    Health->bCannotDie = true;

    Health->ApplyDamage(7.4f, 0.0f, true);  // leaves 2.6: above the 2.5 threshold
    EXPECT_EQ(Mercies, 0);
    ExpectHealth(2.6f, 0.0f, 7.4f);

    // Back to 10 first, so that the next blow alone decides which side of the threshold health
    // lands on.
    Health->HealFull();
    Health->ApplyDamage(7.6f, 0.0f, true);  // leaves 2.4: refilled
    EXPECT_EQ(Mercies, 1);
    EXPECT_EQ(Health->MercyCount, 1);
    ExpectHealth(10.0f, 0.0f, 0.0f);

    Health->ApplyDamage(50.0f, 0.0f, true);  // even a killing blow
    EXPECT_EQ(Mercies, 2);
    EXPECT_EQ(Died, 0);
    EXPECT_FALSE(Health->bDead);
}

TEST_F(GhostHealthTest, StruckClausesRemoveGhostAndRaiseMaxHealth)
{
    *GetClauseFlag(0) = 0;
    Health->ApplyDamage(2.0f, 0.5f, true);
    ExpectHealth(8.0f, 0.0f, 2.0f);

    Health->ResetHealth();
    EXPECT_FLOAT_EQ(Health->MaxHP, 12.0f);
    ExpectHealth(12.0f, 0.0f, 0.0f);

    *GetClauseFlag(1) = 0;
    Health->ResetHealth();  // always from the first reset's base, never compounding
    // 10 * 1.35 = 13.5, whereas scaling the previous 12 would give 16.2.
    EXPECT_FLOAT_EQ(Health->MaxHP, 13.5f);
    EXPECT_FLOAT_EQ(Health->BaseMaxHP, 10.0f);

    *GetClauseFlag(0) = 1;
    *GetClauseFlag(1) = 1;
    Health->ResetHealth();
    EXPECT_FLOAT_EQ(Health->MaxHP, 10.0f);
}

namespace
{
class GhostHealthCarryTest : public FMorvekFlowTest
{
};
}

TEST_F(GhostHealthCarryTest, HealthShareCarriesIntoTheNextSceneWhileTracked)
{
    Start("?Scene=Title");
    FClauseGuard Clauses;

    // Nothing carried: begin play leaves full health, end play carries nothing.
    ATestCombatPlayer* First = World()->SpawnActor<ATestCombatPlayer>(FVector::ZeroVector, FRotator());
    EXPECT_FLOAT_EQ(First->Health->SecureHP, 10.0f);
    First->Destroy();
    // -1 stands for no carried share.
    EXPECT_FLOAT_EQ(Flow->CarriedHealth, -1.0f);

    // A tracked share comes in as secure health, the rest lasting loss.
    Flow->SetCarriedHealth(0.5f);
    ATestCombatPlayer* Second = World()->SpawnActor<ATestCombatPlayer>(FVector::ZeroVector, FRotator());
    UGhostHealthComponent* Health = Second->Health;
    EXPECT_FLOAT_EQ(Health->SecureHP, 5.0f);
    EXPECT_FLOAT_EQ(Health->LastingLoss, 5.0f);
    EXPECT_TRUE(Health->IsConsistent());

    // Leaving with secure 3 and ghost 1 carries 0.4: ghost health counts as won back.
    Health->ApplyDamage(2.0f, 0.5f, true);
    ASSERT_FLOAT_EQ(Health->GhostHP, 1.0f);
    Second->Destroy();
    EXPECT_NEAR(Flow->CarriedHealth, 0.4f, 1e-5f);

    // A death clears it.
    ATestCombatPlayer* Third = World()->SpawnActor<ATestCombatPlayer>(FVector::ZeroVector, FRotator());
    Third->Health->ApplyDamage(20.0f, 0.0f, true);
    ASSERT_TRUE(Third->Health->bDead);
    EXPECT_FLOAT_EQ(Flow->CarriedHealth, -1.0f);
    Third->Destroy();
    // Destroying a dead player must leave the cleared value alone, not write a share of 0.
    EXPECT_FLOAT_EQ(Flow->CarriedHealth, -1.0f);

    // Under mercy nothing is carried out.
    Flow->SetCarriedHealth(0.8f);
    ATestCombatPlayer* Fourth = World()->SpawnActor<ATestCombatPlayer>(FVector::ZeroVector, FRotator());
    Fourth->Health->bCannotDie = true;
    Fourth->Health->ApplyDamage(1.0f, 0.0f, true);
    Fourth->Destroy();
    // The player leaves with 7 of 10, so an unwanted write would show as 0.7.
    EXPECT_FLOAT_EQ(Flow->CarriedHealth, 0.8f);
}
