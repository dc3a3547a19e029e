// The opening self-test's pure parts: its line form, its clamped clocks, its numbered shot names
// and the health share it judges by.

#include "SelfTests/MorvekOpeningTest.h"

#include "Support/PlayerTestTypes.h"

#include "Player/GhostHealthComponent.h"

#include <gtest/gtest.h>

TEST(OpeningTest, LinesCarryTheirDetailInBrackets)
{
    // The two spaces and the brackets come only with a detail; an empty one leaves the bare
    // sentence.
    EXPECT_EQ(UMorvekOpeningTest::FormatLine(true, "the Dream plays on at 3 %", "0.030"), "PASS: the Dream plays on at 3 %  [0.030]");
    EXPECT_EQ(UMorvekOpeningTest::FormatLine(false, "she dashes at the player", ""), "FAIL: she dashes at the player");
}

TEST(OpeningTest, ALongFrameCountsAsATenthOfASecondAtMost)
{
    const struct
    {
        // A half-second hitch moves a clock by 0.1 s, so one slow frame cannot use up a long wait.
        // A negative delta counts as nothing, which keeps the clocks from running back.
        float Delta, Counted;
    } Cases[] = {{0.5f, 0.1f}, {0.1f, 0.1f}, {1.0f / 60.0f, 1.0f / 60.0f}, {0.0f, 0.0f}, {-0.2f, 0.0f}};
    for (const auto& C : Cases)
        EXPECT_FLOAT_EQ(UMorvekOpeningTest::ClampDelta(C.Delta), C.Counted) << C.Delta;
}

TEST(OpeningTest, ShotsAreNumberedInTheOrderTaken)
{
    EXPECT_EQ(UMorvekOpeningTest::ShotFileName(1, "prologue_start"), "01_prologue_start.png");
    EXPECT_EQ(UMorvekOpeningTest::ShotFileName(12, "dream_after_death"), "12_dream_after_death.png");
}

TEST(OpeningTest, TheHealthShareCountsSecureAndGhostHealth)
{
    // A real share is never negative, so -1 marks that there is none to judge.
    EXPECT_FLOAT_EQ(UMorvekOpeningTest::HealthShare(nullptr), -1.0f);
    FPlayerTestWorld W;
    W.SpawnPlayer(FVector(0.0, 0.0, 0.0));
    UGhostHealthComponent* Health = W.Player->Health;
    ASSERT_NE(Health, nullptr);
    Health->MaxHP = 10.0f;
    Health->SecureHP = 0.2f;
    Health->GhostHP = 0.1f;
    // Both kinds of health count: (0.2 + 0.1) / 10 gives 0.03.
    EXPECT_NEAR(UMorvekOpeningTest::HealthShare(W.Player), 0.03f, 1e-6f);
    // A maximum of zero leaves nothing to divide by, so it gives -1 as well.
    Health->MaxHP = 0.0f;
    EXPECT_FLOAT_EQ(UMorvekOpeningTest::HealthShare(W.Player), -1.0f);
}
