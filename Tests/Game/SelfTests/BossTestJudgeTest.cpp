/*
 * Puts a boss test actor into a small world and checks the verdict lines it writes and the contact
 * times it estimates. The actor's tick is off, so nothing is judged until a test calls
 * JudgeAttack. A test first sets the state to judge, such as a started attack, damage totals or
 * the boss's cue log, hands over one scenario with Use, and then reads Lines. The contact test
 * needs no scenario and works out the same geometry beside EstimateContactSeconds.
 */
#include "Boss/MorvekBoss.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "SelfTests/MorvekBossTest.h"
#include "Support/PlayerTestTypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The player at the origin, a boss 300 cm along +X facing it, and a boss test actor that does not
// tick (no setup of its own): the test hands it the boss, the player and one scenario.
struct FJudgeWorld : FPlayerTestWorld
{
    FJudgeWorld() : FPlayerTestWorld(1.0 / 100.0)
    {
        SpawnPlayer();
        Boss = World->SpawnActor<AMorvekBoss>(FVector(300.0, 0.0, 150.0), FRotator(0.0, 180.0, 0.0));
        Boss->bAutoAttack = false;
        Boss->bSpeaks = false;
        Test = World->SpawnActor<AMorvekBossTest>();
        Test->SetActorTickEnabled(false);
        Test->Boss = Boss;
        Test->Player = Player;
        Tick();
    }
    void Use(const FMorvekBossTestScenario& Scenario)
    {
        Test->Scenarios = {Scenario};
        Test->ScenarioIndex = 0;
    }
    AMorvekBoss* Boss = nullptr;
    AMorvekBossTest* Test = nullptr;
};

FAttackHit MakeHit(const char* Name, float Time)
{
    FAttackHit Hit;
    Hit.Name = Name;
    Hit.TimeSeconds = Time;
    Hit.TelegraphSeconds = 0.5f;
    Hit.DamageHP = 1.0f;
    Hit.GhostFraction = 0.5f;
    Hit.GuardMultiplier = 0.4f;
    Hit.PostureGain = 0.2f;
    return Hit;
}

// Hits must hold at least one entry, because the wind-up is read from the first. It is read from
// Row.Hits, as the parameter has been moved from by then.
FAttackTiming MakeRow(std::vector<FAttackHit> Hits)
{
    FAttackTiming Row;
    Row.AttackID = "test_row";
    Row.Hits = std::move(Hits);
    Row.WindupSeconds = Row.Hits.front().TimeSeconds;
    return Row;
}
}

TEST(BossTestScenariosJudge, ExtraExpectedEntriesAreNamedByIndexAndPending)
{
    FJudgeWorld W;
    // The hits lie 5 and 6 s ahead and the world does not tick again, so both are still pending
    // when judged. The third expected entry has no hit behind it, so it is named by its zero-based
    // index, 2.
    W.Boss->StartAttack(MakeRow({MakeHit("first", 5.0f), MakeHit("second", 6.0f)}));
    FMorvekBossTestScenario S;
    S.Name = "Row";
    S.AttackID = "test_row";
    S.Expected = {uint8(EBossHitResult::Pending), uint8(EBossHitResult::Hit), uint8(EBossHitResult::Hit)};
    W.Use(S);
    W.Test->JudgeAttack();
    ASSERT_GE(W.Test->Lines.size(), 3u);
    EXPECT_EQ(W.Test->Lines[0], "PASS: Row: first is Pending -- got Pending");
    EXPECT_EQ(W.Test->Lines[1], "FAIL: Row: second is Hit -- got Pending");
    EXPECT_EQ(W.Test->Lines[2], "FAIL: Row: hit 2 is Hit -- got Pending");
}

TEST(BossTestScenariosJudge, DamageLeavesTheClawsOutAndNamesThem)
{
    struct FCase
    {
        float Damage, Claw, Expected;
        const char* Line;
    };
    // The claws' share is taken off before comparing: 1.4 - 1.0 = 0.4. The last two cases bracket
    // the tolerance, since 0.04 too much passes and 0.06 fails.
    const FCase Cases[] = {
        {1.4f, 1.0f, 0.4f, "PASS: Row: damage taken is 0.40 -- took 0.40 (and 1.00 from the arena's claws)"},
        {1.4f, 0.0f, 0.4f, "FAIL: Row: damage taken is 0.40 -- took 1.40"},
        {0.44f, 0.0f, 0.4f, "PASS: Row: damage taken is 0.40 -- took 0.44"},
        {0.46f, 0.0f, 0.4f, "FAIL: Row: damage taken is 0.40 -- took 0.46"},
    };
    for (const FCase& C : Cases)
    {
        FJudgeWorld W;
        FMorvekBossTestScenario S;
        S.Name = "Row";
        S.ExpectedDamage = C.Expected;
        W.Use(S);
        W.Test->DamageTaken = C.Damage;
        W.Test->ClawDamageTaken = C.Claw;
        W.Test->JudgeAttack();
        ASSERT_GE(W.Test->Lines.size(), 1u);
        EXPECT_EQ(W.Test->Lines[0], C.Line);
    }
}

TEST(BossTestScenariosJudge, CuesMustComeInTheirOrderWithOthersBetween)
{
    struct FCase
    {
        std::vector<const char*> Log;
        bool bPass;
    };
    // In A, C, B nothing follows B, and the earlier C does not count for it. Repeats and a late A
    // do no harm.
    const FCase Cases[] = {
        {{"A", "x", "B", "C"}, true},
        {{"A", "C", "B"}, false},
        {{"B", "C"}, false},
        {{"A", "B", "B", "C", "A"}, true},
    };
    for (const FCase& C : Cases)
    {
        FJudgeWorld W;
        FMorvekBossTestScenario S;
        S.Name = "Row";
        S.Cues = {"A", "B", "C"};
        W.Use(S);
        for (const char* Cue : C.Log)
            W.Boss->CueLog.push_back(FName(Cue));
        W.Test->JudgeAttack();
        ASSERT_FALSE(W.Test->Lines.empty());
        EXPECT_EQ(W.Test->Lines.back(), Printf("%s: Row: 3 sound cues broadcast in order", C.bPass ? "PASS" : "FAIL"));
    }
}

TEST(BossTestScenariosJudge, ContactTimeByTheHitsKind)
{
    FJudgeWorld W;
    EXPECT_EQ(W.Test->EstimateContactSeconds(0), -1.0f) << "she is not attacking";

    FAttackHit Fan = MakeHit("fan", 2.0f);
    FAttackHit Ring = MakeHit("ring", 2.0f);
    // The ring grows from its radius, so its outer edge has the distance less 100 and less half
    // the thickness, 20, to cover. From 300 cm away that is 180 cm at 500 cm/s, or 0.36 s.
    Ring.Shape = "Ring";
    Ring.RadiusCm = 100.0f;
    Ring.RingThicknessCm = 40.0f;
    Ring.RingSpeedCmPerSec = 500.0f;
    FAttackHit Thrown = MakeHit("thrown", 2.0f);
    Thrown.TravelCm = 700.0f;
    Thrown.TravelSeconds = 1.4f;
    Thrown.RadiusCm = 70.0f;
    FAttackHit Homing = Thrown;
    Homing.Name = "homing";
    Homing.TravelReturn = true;
    W.Boss->StartAttack(MakeRow({Fan, Ring, Thrown, Homing}));
    ASSERT_TRUE(W.Boss->IsAttacking());

    // All four hits share the time 2.0, so the first hit's remaining time serves as the base for
    // the others.
    const float Base = W.Boss->GetSecondsToHit(0);
    EXPECT_NEAR(W.Test->EstimateContactSeconds(0), Base, 1e-4f);
    const FVector Player = W.Player->GetActorLocation();
    const double RingGap = std::hypot(W.Boss->GetHitCenter(1).X - Player.X, W.Boss->GetHitCenter(1).Y - Player.Y) - 100.0 - 20.0;
    EXPECT_NEAR(W.Test->EstimateContactSeconds(1), Base + std::max(0.0, RingGap) / 500.0, 1e-3f);

    // Thrown from 90 cm in front of her: 300 - 90 - 70 = 140 cm of its 700, a fifth of the flight.
    const FVector Ground = W.Boss->GetGroundLocation();
    const double Throw = std::hypot(Ground.X - 90.0 - Player.X, Ground.Y - Player.Y) - 70.0;
    const float Share = float(Throw / 700.0);
    // A share of 0.2 adds 0.2 x 1.4 = 0.28 s. The returning throw goes out and back along a half
    // sine in the same 1.4 s, so it passes that point sooner, after asin(0.2) / pi x 1.4, about
    // 0.09 s.
    EXPECT_NEAR(W.Test->EstimateContactSeconds(2), Base + Share * 1.4f, 1e-3f);
    EXPECT_NEAR(W.Test->EstimateContactSeconds(3), Base + std::asin(Share) / float(PI) * 1.4f, 1e-3f);
    EXPECT_EQ(W.Test->EstimateContactSeconds(4), -1.0f) << "not a hit of the row";
}
