// Defence resolution: each outcome by the timing of the presses, the attacker's place, the view
// and the player's state; the late-press grace; outcome effects and notifications.
#include "Support/CombatTestTypes.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Presses are offsets from this time, so it must exceed the longest lead: the two-second hold is
// pressed at 3.0 - 2.0 = 1.0 s.
constexpr double BlowTime = 3.0;

// One row of the outcome table. The defaults give a parryable blow from 150 cm in front, in the
// side view, with nothing pressed, so a row names just what differs. Designated initializers must
// follow declaration order, so reordering fields here can stop rows from compiling.
struct FBlowCase
{
    const char* Name = "";
    std::vector<double> Presses = {};             // seconds relative to the blow, each released at once...
    bool bHoldLast = false;                   // ...unless the last one is held
    std::optional<double> LatePress = {};         // a press after the blow
    FVector AttackerAt = FVector(150, 0, 0);
    ERealityMode Mode = ERealityMode::Side2D;
    double ViewYawDegrees = 0.0;              // 3D view direction
    bool bParryable = true;
    // Passed into the strike for every row, set or not. With -1 the usual window applies: a press
    // 0.12 s before is perfect, one 0.20 s before only guards.
    float ExtraPerfectWindow = -1.0f;
    bool bDashEvading = false;
    bool bInvulnerable = false;
    std::optional<double> InvulnerableFrom = {};  // turns invulnerable this long after the blow
    bool bDead = false;
    std::optional<EDefenseOutcome> Expected = {}; // none: ignored, nobody told
    // Of a 2.0 blow, a hit costs all 2.0 and a guard 0.8, which is 40 %. Both the reported damage
    // and the secure health lost are held to this value.
    float ExpectedDamage = 0.0f;
};

// The start shared by the tests that follow one running world. The strike is a member, so its
// address holds for the whole test; the check that listeners and attacker get the very same strike
// relies on that.
class CombatDefenseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Player = World.SpawnPlayer();
        Combat = Player->Combat;
        Attacker = World.SpawnAt<ATestAttacker>(FVector(150, 0, 0));
        Attacker->Combat = Combat;
        Strike.AttackID = "Test.Strike";
        Strike.HitIndex = 4;
    }

    FCombatTestWorld World;
    ATestCombatPlayer* Player = nullptr;
    UCombatComponent* Combat = nullptr;
    ATestAttacker* Attacker = nullptr;
    FAttackTiming Strike;
};
}

// Neighbouring rows bracket each limit. A released press still guards at 0.20 s but not at 0.25 s;
// a late press still saves at 0.03 s but not at 0.05 s; in 3D an attacker 70 degrees off the view
// can be parried, one at 80 degrees cannot.
TEST(CombatDefenseTable, OutcomeByTiming)
{
    // The angled 3D rows place the attacker at 200 cm times the cosine and sine of the angle: 80
    // degrees gives X = 200 * 0.17365 = 34.7 and Y = 200 * 0.98481 = 197.0.
    const std::vector<FBlowCase> Cases = {
        {.Name = "fresh press 0.10 s before: perfect", .Presses = {-0.10}, .Expected = EDefenseOutcome::Perfect},
        {.Name = "fresh press 0.12 s before: perfect", .Presses = {-0.12}, .Expected = EDefenseOutcome::Perfect},
        {.Name = "press 0.20 s before: guarded", .Presses = {-0.20}, .Expected = EDefenseOutcome::Guarded, .ExpectedDamage = 0.8f},
        {.Name = "press 0.25 s before: late-press wait, then hit", .Presses = {-0.25}, .Expected = EDefenseOutcome::Hit, .ExpectedDamage = 2.0f},
        {.Name = "held for two seconds: guarded", .Presses = {-2.0}, .bHoldLast = true, .Expected = EDefenseOutcome::Guarded, .ExpectedDamage = 0.8f},
        {.Name = "second press 0.2 s after the first is not fresh: guarded", .Presses = {-0.25, -0.05}, .Expected = EDefenseOutcome::Guarded, .ExpectedDamage = 0.8f},
        {.Name = "no press, fresh press 0.03 s after: perfect", .LatePress = 0.03, .Expected = EDefenseOutcome::Perfect},
        {.Name = "no press, press 0.05 s after: hit at the deadline", .LatePress = 0.05, .Expected = EDefenseOutcome::Hit, .ExpectedDamage = 2.0f},
        {.Name = "no press at all: hit", .Expected = EDefenseOutcome::Hit, .ExpectedDamage = 2.0f},
        {.Name = "side view, 200 cm behind: hit despite the press", .Presses = {-0.1}, .AttackerAt = FVector(-200, 0, 0), .Expected = EDefenseOutcome::Hit, .ExpectedDamage = 2.0f},
        {.Name = "side view, 50 cm behind: the press counts", .Presses = {-0.1}, .AttackerAt = FVector(-50, 0, 0), .Expected = EDefenseOutcome::Perfect},
        {.Name = "side view, beside the player: the press counts", .Presses = {-0.1}, .AttackerAt = FVector(-10, 300, 0), .Expected = EDefenseOutcome::Perfect},
        {.Name = "3D, 80 degrees off the view: hit", .Presses = {-0.1}, .AttackerAt = FVector(200 * 0.17365, 200 * 0.98481, 0), .Mode = ERealityMode::FirstPerson3D, .Expected = EDefenseOutcome::Hit, .ExpectedDamage = 2.0f},
        {.Name = "3D, 70 degrees off the view: perfect", .Presses = {-0.1}, .AttackerAt = FVector(200 * 0.34202, 200 * 0.93969, 0), .Mode = ERealityMode::FirstPerson3D, .Expected = EDefenseOutcome::Perfect},
        {.Name = "3D, looking at the attacker behind the start facing", .Presses = {-0.1}, .AttackerAt = FVector(-200, 0, 0), .Mode = ERealityMode::FirstPerson3D, .ViewYawDegrees = 180.0, .Expected = EDefenseOutcome::Perfect},
        {.Name = "not parryable: hit despite the press", .Presses = {-0.1}, .bParryable = false, .Expected = EDefenseOutcome::Hit, .ExpectedDamage = 2.0f},
        {.Name = "extra perfect window 0.5 s, fresh press 0.4 s before: perfect", .Presses = {-0.4}, .ExtraPerfectWindow = 0.5f, .Expected = EDefenseOutcome::Perfect},
        {.Name = "dash evading: evaded", .Presses = {-0.1}, .bDashEvading = true, .Expected = EDefenseOutcome::Evaded},
        {.Name = "invulnerable: ignored", .Presses = {-0.1}, .bInvulnerable = true},
        {.Name = "dead: ignored", .bDead = true},
        {.Name = "waiting blow, invulnerable before the deadline: ignored", .InvulnerableFrom = 0.02},
        {.Name = "waiting blow, invulnerable only after the deadline: hit", .InvulnerableFrom = 0.06, .Expected = EDefenseOutcome::Hit, .ExpectedDamage = 2.0f},
    };

    for (const FBlowCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A new world for each row keeps press times, health and the last outcome from leaking
        // into the next. The ignored rows need this, since they expect untouched starting values.
        FCombatTestWorld World;
        ATestCombatPlayer* Player = World.SpawnPlayer();
        UCombatComponent* Combat = Player->Combat;
        Player->Reality->SetModeImmediate(Case.Mode);
        Player->ViewDirection = FRotator(0.0, Case.ViewYawDegrees, 0.0).Vector();
        Player->bDashEvading = Case.bDashEvading;
        Player->bInvulnerable = Case.bInvulnerable;
        Player->bDead = Case.bDead;
        ATestAttacker* Attacker = World.SpawnAt<ATestAttacker>(Case.AttackerAt);
        FAttackTiming Strike;
        Strike.Parryable = Case.bParryable;
        Strike.ExtraPerfectWindowSeconds = Case.ExtraPerfectWindow;

        // Offsets must be listed earliest first, because the world is run forward to each in turn.
        // For {-0.25, -0.05} the presses fall at 2.75 s and 2.95 s, and that gap of 0.2 s is what
        // keeps the second from being fresh.
        for (size_t I = 0; I < Case.Presses.size(); ++I)
        {
            World.RunUntil(BlowTime + Case.Presses[I]);
            Combat->OnParryPressed();
            if (!(Case.bHoldLast && I + 1 == Case.Presses.size()))
                Combat->OnParryReleased();
        }
        World.RunUntil(BlowTime);
        Combat->ResolveIncomingBlow(&Strike, Attacker, 2.0f);
        // A blow that meets no usable press waits briefly, so the player's state can still change
        // under it. At 0.02 s it is still waiting and vanishes; by 0.06 s it has landed and the
        // change comes too late.
        if (Case.InvulnerableFrom)
        {
            World.RunUntil(BlowTime + *Case.InvulnerableFrom);
            Player->bInvulnerable = true;
        }
        if (Case.LatePress)
        {
            // The world runs before the press is made, so at 0.05 s the deadline has already
            // landed the blow and the press finds nothing to save.
            World.RunUntil(BlowTime + *Case.LatePress);
            Combat->OnParryPressed();
        }
        World.RunUntil(BlowTime + 0.2);

        if (!Case.Expected)
        {
            EXPECT_TRUE(Attacker->Outcomes.empty());
            EXPECT_EQ(Combat->LastOutcome, EDefenseOutcome::None);
            EXPECT_FLOAT_EQ(Combat->LastOutcomeTime, -1000.0f);
            EXPECT_FLOAT_EQ(Player->Health->SecureHP, 10.0f);
            EXPECT_FALSE(Combat->bLateBlowPending);
            continue;
        }
        // Exactly one report, so a blow that waited is not told twice. The assert also protects
        // the index below; a failure leaves the whole test, not just this row.
        ASSERT_EQ(Attacker->Outcomes.size(), 1u);
        EXPECT_EQ(Attacker->Outcomes[0], *Case.Expected) << EnumToString(Attacker->Outcomes[0]);
        EXPECT_EQ(Combat->LastOutcome, *Case.Expected);
        EXPECT_NEAR(Combat->LastOutcomeDamage, Case.ExpectedDamage, 1e-5f);
        EXPECT_NEAR(Player->Health->MaxHP - Player->Health->SecureHP, Case.ExpectedDamage, 1e-5f);
    }
}

// The guarded blow costs 2.0 * 0.4 = 0.8, of which 0.68 (85 %) turns to ghost health and 0.12 is
// lost for good. After each blow the three parts still add up to 10: 9.2 + 0.68 + 0.12, then 7.2 +
// 1.0 + 1.8.
TEST_F(CombatDefenseTest, GuardedDamageIsMostlyGhostAndHitsAreHard)
{
    World.RunUntil(1.0);
    Combat->OnParryPressed();
    Combat->OnParryReleased();
    World.RunUntil(1.2);
    Combat->ResolveIncomingBlow(&Strike, Attacker, 2.0f);
    ASSERT_EQ(Combat->LastOutcome, EDefenseOutcome::Guarded);
    EXPECT_NEAR(Player->Health->SecureHP, 9.2f, 1e-5f);
    EXPECT_NEAR(Player->Health->GhostHP, 0.68f, 1e-5f);
    EXPECT_NEAR(Player->Health->LastingLoss, 0.12f, 1e-5f);

    World.RunUntil(2.0);
    // An unparryable blow does not wait for a late press, so its outcome can be read straight
    // after the call.
    Strike.Parryable = false;
    Combat->ResolveIncomingBlow(&Strike, Attacker, 2.0f);
    ASSERT_EQ(Combat->LastOutcome, EDefenseOutcome::Hit);
    // The hit seals the earlier ghost health, then splits by the strike's own ghost share.
    EXPECT_NEAR(Player->Health->SecureHP, 7.2f, 1e-5f);
    // Half of the 2.0 becomes ghost health. The lasting loss is the old 0.12, plus the sealed
    // 0.68, plus the other 1.0, which makes 1.8.
    EXPECT_NEAR(Player->Health->GhostHP, 1.0f, 1e-5f);
    EXPECT_NEAR(Player->Health->LastingLoss, 1.8f, 1e-5f);
}

// Both fighters are still slowed 0.105 s after the blow and back at full speed by 0.115 s, so the
// stop lasts about 0.11 s of world time.
TEST_F(CombatDefenseTest, PerfectParryStopsPlayerAndAttackerAndChains)
{
    World.RunUntil(1.0);
    Combat->OnParryPressed();
    World.RunUntil(1.05);
    Combat->ResolveIncomingBlow(&Strike, Attacker, 2.0f);
    ASSERT_EQ(Combat->LastOutcome, EDefenseOutcome::Perfect);
    EXPECT_EQ(Combat->ParryChainCount, 1);
    EXPECT_EQ(Player->SuperParryCharges, 1);
    EXPECT_TRUE(Player->Recoils.empty()) << "recoil only in the dream level";
    EXPECT_FLOAT_EQ(Player->CustomTimeDilation, 0.05f);
    EXPECT_FLOAT_EQ(Attacker->CustomTimeDilation, 0.05f);
    World.RunUntil(1.05 + 0.105);
    EXPECT_FLOAT_EQ(Attacker->CustomTimeDilation, 0.05f);
    World.RunUntil(1.05 + 0.115);
    EXPECT_FLOAT_EQ(Attacker->CustomTimeDilation, 1.0f);
    EXPECT_FLOAT_EQ(Player->CustomTimeDilation, 1.0f);

    // Perfect parries 1.0 s apart chain; one 2.0 s later starts again.
    const std::vector<std::pair<double, int32>> Chain = {{2.05, 2}, {3.05, 3}, {5.05, 1}};
    // Each press comes 0.05 s before its blow and well over 0.3 s after the previous press, so it
    // is fresh and the gap between blows alone decides the count: 2.05 to 3.05 raises it to 3,
    // 3.05 to 5.05 drops it to 1.
    for (const auto& [BlowAt, Count] : Chain)
    {
        World.RunUntil(BlowAt - 0.05);
        // The press of the previous parry is still down here, so it is let go before the new one.
        Combat->OnParryReleased();
        Combat->OnParryPressed();
        World.RunUntil(BlowAt);
        Combat->ResolveIncomingBlow(&Strike, Attacker, 2.0f);
        EXPECT_EQ(Combat->LastOutcome, EDefenseOutcome::Perfect);
        EXPECT_EQ(Combat->ParryChainCount, Count) << "at " << BlowAt;
    }
}

TEST_F(CombatDefenseTest, ListenersHearFirstThenTheAttackerWithTheSameStrike)
{
    std::vector<FString> Order;
    Combat->OnOutcomeApplied.AddLambda([&](EDefenseOutcome Outcome, const FAttackTiming& Attack) {
        // The order can be checked on the first blow only: by the later ones the attacker already
        // holds an outcome.
        if (Order.empty())
        {
            EXPECT_TRUE(Attacker->Outcomes.empty()) << "told before the attacker";
        }
        Order.push_back("listener");
        EXPECT_EQ(Outcome, EDefenseOutcome::Hit);
        EXPECT_EQ(&Attack, &Strike);
    });
    World.RunUntil(1.0);
    Strike.Parryable = false;
    Combat->ResolveIncomingBlow(&Strike, Attacker, 1.0f);
    ASSERT_EQ(Attacker->Strikes.size(), 1u);
    EXPECT_EQ(Attacker->Strikes[0], &Strike) << "the attacker gets back the very strike it passed";
    EXPECT_EQ(Order.size(), 1u);
    EXPECT_NEAR(Combat->LastOutcomeTime, 1.0f, 1e-5f);
    EXPECT_EQ(Combat->LastOutcomeAttacker.Get(), Attacker);
    EXPECT_FLOAT_EQ(Player->CustomTimeDilation, 0.05f) << "hurt hit-stop";

    // A null attacker (a self-test's strike) and an attacker without the interface: listeners only.
    ATestProp* NotAnAttacker = World.SpawnAt<ATestProp>(FVector(100, 0, 0));
    World.RunUntil(2.0);
    Combat->ResolveIncomingBlow(&Strike, nullptr, 1.0f);
    Combat->ResolveIncomingBlow(&Strike, NotAnAttacker, 1.0f);
    EXPECT_EQ(Order.size(), 3u);
    EXPECT_EQ(Attacker->Outcomes.size(), 1u);
}

// With nothing pressed the first blow waits, and there is room for just one. The second arrives
// 0.02 s later and lands during that wait, so the two are reported in the reverse of their
// arrival.
TEST_F(CombatDefenseTest, OnlyOneBlowWaitsAndAGoneAttackerIsReportedAsNull)
{
    ATestAttacker* Second = World.SpawnAt<ATestAttacker>(FVector(120, 0, 0));
    TWeakObjectPtr<AActor> SeenAttacker;
    int32 Told = 0;
    Combat->OnOutcomeApplied.AddLambda([&](EDefenseOutcome, const FAttackTiming&) {
        ++Told;
        // Read inside the callback, so the last-outcome fields must be filled before listeners are
        // told. The second blow stores a living attacker here, so the null at the end comes from
        // the waiting blow.
        SeenAttacker = Combat->LastOutcomeAttacker;
    });

    World.RunUntil(1.0);
    Combat->ResolveIncomingBlow(&Strike, Attacker, 2.0f);
    EXPECT_TRUE(Combat->bLateBlowPending);
    EXPECT_EQ(Told, 0);
    World.RunUntil(1.02);
    Combat->ResolveIncomingBlow(&Strike, Second, 1.0f);
    EXPECT_EQ(Second->Outcomes, std::vector<EDefenseOutcome>{EDefenseOutcome::Hit}) << "a second blow lands at once";

    // The waiting blow's attacker goes away; the deadline still lands the blow.
    Attacker->Destroy();
    World.RunUntil(1.05);
    EXPECT_FALSE(Combat->bLateBlowPending);
    EXPECT_EQ(Told, 2);
    EXPECT_EQ(Combat->LastOutcome, EDefenseOutcome::Hit);
    EXPECT_EQ(SeenAttacker.Get(), nullptr);
    EXPECT_FLOAT_EQ(Combat->LastOutcomeDamage, 2.0f);
}

// The shift runs from 1.0 s to 1.0 + 0.9 = 1.9 s. Blows in the middle of it and 0.3 s after its
// end vanish, while one 0.4 s after its end resolves.
TEST_F(CombatDefenseTest, ShiftAndItsGraceMakeTheBlowVanish)
{
    Player->Reality->CutDurationSeconds = 0.9f;
    World.RunUntil(1.0);
    ASSERT_TRUE(Player->Reality->RequestShift(ERealityMode::FirstPerson3D));
    Strike.Parryable = false;
    struct FCase { double At; bool bResolved; };
    for (const FCase& C : {FCase{1.5, false}, FCase{1.9 + 0.3, false}, FCase{1.9 + 0.4, true}})
    {
        World.RunUntil(C.At);
        const float Before = Combat->LastOutcomeTime;
        Combat->ResolveIncomingBlow(&Strike, Attacker, 1.0f);
        EXPECT_EQ(Combat->LastOutcomeTime != Before, C.bResolved) << "at " << C.At;
    }
}

TEST_F(CombatDefenseTest, ReportEvadeAndRepressLockout)
{
    World.RunUntil(1.0);
    Combat->ReportEvade(&Strike, Attacker);
    EXPECT_EQ(Attacker->Outcomes, std::vector<EDefenseOutcome>{EDefenseOutcome::Evaded});
    EXPECT_FLOAT_EQ(Combat->LastOutcomeDamage, 0.0f);
    EXPECT_FLOAT_EQ(Player->CustomTimeDilation, 1.0f) << "no hit-stop on an evade";
    Player->bDead = true;
    Combat->ReportEvade(&Strike, Attacker);
    EXPECT_EQ(Attacker->Outcomes.size(), 1u);
    Player->bDead = false;

    // Freshness: at least 0.3 s after the previous press, whatever the release.
    struct FPress { double At; bool bFresh; };
    // The gap counts from the previous press, fresh or not: 2.59 is 0.59 s past the last fresh
    // press but too close to the one at 2.29. At 2.9 the gap is 0.31 s and the press is fresh
    // again.
    for (const FPress& P : {FPress{2.0, true}, FPress{2.29, false}, FPress{2.59, false}, FPress{2.9, true}})
    {
        World.RunUntil(P.At);
        Combat->OnParryPressed();
        Combat->OnParryReleased();
        EXPECT_EQ(Combat->bFreshPress, P.bFresh) << "at " << P.At;
    }
    EXPECT_NEAR(Combat->LastFreshPressTime, 2.9f, 1e-5f);
    EXPECT_NEAR(Combat->GetTimeSinceParryPress(), 0.0f, 1e-5f);

    // Presses while input is blocked are not presses.
    Player->bInputBlocked = true;
    // More than a second after the last press, so freshness plays no part and the block alone
    // keeps this one out.
    World.RunUntil(4.0);
    Combat->OnParryPressed();
    EXPECT_FALSE(Combat->bParryHeld);
    EXPECT_NEAR(Combat->LastParryPressTime, 2.9f, 1e-5f);
}
