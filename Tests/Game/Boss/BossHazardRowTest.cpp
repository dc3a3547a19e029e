// Hazard rows with a stand-in hazard service: how long she stays in them and where she floats.

#include "Boss/MorvekArenaHazardSubsystem.h"
#include "Boss/MorvekBoss.h"
#include "Support/PlayerTestTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace
{
// The player at the origin, the boss 900 cm along +X with her middle at her spawn; the hazard
// service answers every request and runs each hazard for its own scripted length.
struct FHazardRowWorld : FPlayerTestWorld
{
    FHazardRowWorld() : FPlayerTestWorld(1.0 / 60.0)
    {
        SpawnPlayer();
        Boss = World->SpawnActor<AMorvekBoss>(FVector(900.0, 0.0, 150.0), FRotator(0.0, 180.0, 0.0));
        Boss->bAutoAttack = false;
        Boss->bSpeaks = false;
        Tick();
        UMorvekArenaHazardSubsystem* Service = UMorvekArenaHazardSubsystem::Get(World);
        Service->RequestHazardHandler = [this](FName Hazard, AActor*) {
            Running = Hazard.ToString();
            RunningUntil = Now() + Lengths[Running];
            return true;
        };
        Service->AnyHazardRunningHandler = [this] { return !Running.empty() && Now() < RunningUntil; };
    }
    [[nodiscard]] double Now() const { return World->GetTimeSeconds(); }
    AMorvekBoss* Boss = nullptr;
    std::map<std::string, double> Lengths;   // seconds each hazard runs after its request
    std::string Running;
    double RunningUntil = 0.0;
};

FAttackTiming HazardRow(const char* Hazard, const char* Then = "")
{
    FAttackTiming Row;
    Row.AttackID = "test_hazard";
    Row.Kind = "Hazard";
    Row.Hazard = Hazard;
    Row.HazardThen = Then;
    Row.WindupSeconds = 0.5f;
    Row.RecoverySeconds = 0.5f;
    Row.HazardMaxSeconds = 30.0f;
    return Row;
}
}

TEST(BossHazardRow, TheHoldTimesTheFollowUpHazardOnceItHasStarted)
{
    struct FCase
    {
        const char* Name;
        const char* Then;
        double SecondsInRow;   // clock at which she has left the row, give or take two frames
    };
    // The first hazard runs 2 s, the claws after it 20 s; a 1 s hold ends her part 1 s into the
    // last hazard: 0.5 windup + 2 + 1. Without a follow-up the hold counts from the only one.
    const FCase Cases[] = {{"wave, then the claws", "ClawSlam", 3.5}, {"the claws alone", "", 1.5}};
    for (const FCase& Case : Cases)
    {
        FHazardRowWorld W;
        W.Lengths = {{"Wave", 2.0}, {"ClawSlam", 20.0}};
        FAttackTiming Row = HazardRow(*Case.Then ? "Wave" : "ClawSlam", Case.Then);
        Row.HazardHoldSeconds = 1.0f;
        W.Boss->StartAttack(Row);
        for (int32 I = 0; I < 60 * 40 && W.Boss->IsAttacking(); ++I)
            W.Tick();
        EXPECT_FALSE(W.Boss->IsAttacking()) << Case.Name << ": still in the row at clock " << W.Boss->AttackClock;
        EXPECT_NEAR(W.Boss->AttackClock, Case.SecondsInRow, 0.05) << Case.Name;
        EXPECT_EQ(W.Running, *Case.Then ? Case.Then : "ClawSlam") << Case.Name;
    }
}

TEST(BossHazardRow, SheFloatsOverBothWatersAndSettlesOverTheMiddleOfTheDivide)
{
    struct FCase
    {
        const char* Hazard;
        bool bCentred;   // over the divide she keeps to her middle; over the wave she drifts
    };
    for (const FCase& Case : {FCase{"TidalDivide", true}, FCase{"Wave", false}})
    {
        FHazardRowWorld W;
        W.Lengths = {{Case.Hazard, 20.0}};
        W.Boss->MoveCenter = FVector(600.0, 0.0, 0.0);   // she starts 300 cm off it
        W.Boss->StartAttack(HazardRow(Case.Hazard));
        for (int32 I = 0; I < 60 * 3; ++I)
            W.Tick();
        ASSERT_TRUE(W.Boss->IsAttacking()) << Case.Hazard;
        EXPECT_TRUE(W.Boss->bFloating) << Case.Hazard;
        EXPECT_GT(W.Boss->LiftCm, 400.0f) << Case.Hazard;
        const double Off = std::abs(W.Boss->GetGroundLocation().X - W.Boss->MoveCenter.X);
        if (Case.bCentred)
        {
            EXPECT_LT(Off, 40.0) << Case.Hazard;
            EXPECT_TRUE(W.Boss->HoldsCalmUnderDivide());
        }
        else
            EXPECT_FALSE(W.Boss->HoldsCalmUnderDivide());
    }
}
