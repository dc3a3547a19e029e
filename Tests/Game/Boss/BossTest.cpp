#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossFightSubsystem.h"
#include "Boss/MorvekBroodCrab.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Support/PlayerTestTypes.h"
#include "Support/PropTestWorld.h"

#include "Core/ConsoleManager.h"
#include "Core/ConsoleVariable.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <gtest/gtest.h>

namespace
{
// A boss facing the player (who stands at the origin) from Distance cm along +X, not choosing
// attacks of her own; rows are started by the test.
struct FBossWorld : FPlayerTestWorld
{
    explicit FBossWorld(double Distance = 250.0, double InStep = 1.0 / 100.0) : FPlayerTestWorld(InStep)
    {
        SpawnPlayer();
        Boss = World->SpawnActor<AMorvekBoss>(FVector(Distance, 0.0, 150.0), FRotator(0.0, 180.0, 0.0));
        Boss->bAutoAttack = false;
        Boss->bSpeaks = false;
        Tick();
    }
    // Ticks until the boss's clock reaches Seconds, compared as the boss compares it (the clock
    // moves only while the brain runs).
    void RunClockTo(float Seconds, int32 Limit = 3000)
    {
        for (int32 I = 0; I < Limit && Boss->IsAttacking() && Boss->AttackClock < Seconds; ++I)
            Tick();
    }
    AMorvekBoss* Boss = nullptr;
};

FAttackTiming OneHit(float Time, float Telegraph)
{
    FAttackTiming Row;
    Row.AttackID = "test";
    FAttackHit Hit;
    Hit.Name = "hit";
    Hit.TimeSeconds = Time;
    Hit.TelegraphSeconds = Telegraph;
    Hit.DamageHP = 1.0f;
    Hit.ConeDegrees = 60.0f;
    Hit.GhostFraction = 0.5f;
    Hit.GuardMultiplier = 0.4f;
    Hit.PostureGain = 0.2f;
    Row.Hits = {Hit};
    Row.WindupSeconds = Time;
    return Row;
}
}

TEST(BossAttackClock, AimLocksAtItsShareOfTheTelegraphOrItsOwnLead)
{
    struct FCase
    {
        const char* Name;
        float AimLockSeconds;
        float LockAt;
    };
    // She keeps turning for FacingLockFraction of the telegraph: 0.5 + 0.6 x 0.5 = 0.8 s.
    for (const FCase& Case : {FCase{"default lock: after 0.6 of the telegraph", -1.0f, 0.8f}, FCase{"own lock 0.35 s before impact", 0.35f, 0.65f}})
    {
        FBossWorld W(2000.0);   // out of reach: the hit only runs its timeline
        FAttackTiming Row = OneHit(1.0f, 0.5f);
        Row.Hits[0].AimLockSeconds = Case.AimLockSeconds;
        Row.Hits[0].WindupCue = "Morvek.Test.Windup";
        W.Boss->StartAttack(Row);
        W.RunClockTo(0.49f);
        EXPECT_FALSE(W.Boss->HitStates[0].bTelegraphed) << Case.Name;
        W.RunClockTo(0.5f);
        EXPECT_TRUE(W.Boss->HitStates[0].bTelegraphed) << Case.Name;
        ASSERT_FALSE(W.Boss->CueLog.empty());
        EXPECT_EQ(W.Boss->CueLog.back(), FName("Morvek.Test.Windup"));
        W.RunClockTo(Case.LockAt - 0.02f);
        EXPECT_FALSE(W.Boss->HitStates[0].bAimLocked) << Case.Name;
        W.RunClockTo(Case.LockAt);
        EXPECT_TRUE(W.Boss->HitStates[0].bAimLocked) << Case.Name;
        EXPECT_EQ(W.Boss->State, EBossState::Windup);
        W.RunClockTo(1.0f);
        EXPECT_EQ(W.Boss->State, EBossState::Active);
        W.RunClockTo(1.2f);
        EXPECT_EQ(W.Boss->GetHitResult(0), EBossHitResult::Missed) << Case.Name;
    }
}

TEST(BossAttackClock, ALateBlowDroppedAtItsDeadlineEndsSuppressed)
{
    FBossWorld W;
    W.Boss->StartAttack(OneHit(0.5f, 0.4f));
    W.RunClockTo(0.5f);
    ASSERT_TRUE(W.Boss->HitStates[0].bContact);
    ASSERT_TRUE(W.Player->Combat->bLateBlowPending);   // parryable, no press: the blow waits
    W.Player->Health->bDead = true;                    // so the deadline drops it unanswered
    W.TickUntil([&] { return W.Boss->GetHitResult(0) != EBossHitResult::Pending || !W.Boss->IsAttacking(); });
    EXPECT_EQ(W.Boss->GetHitResult(0), EBossHitResult::Suppressed);
    EXPECT_NEAR(W.Boss->AttackClock, 0.5f + 0.15f + 0.5f, 0.011f);
}

TEST(BossAttackClock, TimeHoldStopsTheClockBeforeTheFirstHit)
{
    FBossWorld W(2000.0);
    FAttackTiming Row = OneHit(2.0f, 1.5f);
    Row.Kind = "TimeHold";
    Row.HoldMaxSeconds = 0.6f;
    W.Boss->StartAttack(Row);
    W.RunClockTo(1.3f, 140);   // held at 1.25 s: the loop runs out of frames
    EXPECT_TRUE(W.Boss->bHoldActive);
    EXPECT_FLOAT_EQ(W.Boss->AttackClock, 1.25f);
    EXPECT_TRUE(W.Player->bFrozen);
    W.Tick(20);   // 0.13 s after the clock stopped, 0.33 s held
    EXPECT_FLOAT_EQ(W.Boss->AttackClock, 1.25f);
    W.Tick(40);   // past HoldMaxSeconds: the hold times out and the row goes on
    EXPECT_FALSE(W.Boss->bHoldActive);
    EXPECT_TRUE(W.Boss->bHoldDone);
    EXPECT_FALSE(W.Player->bFrozen);
    EXPECT_GT(W.Boss->AttackClock, 1.25f);
}

TEST(BossAttackClock, TheLegsRowFlipsTheViewAtItsFlickerTimes)
{
    FBossWorld W(2000.0);
    FAttackTiming Row;
    Row.AttackID = "B20_legs_out";
    Row.Kind = "Beat";
    Row.WindupSeconds = 1.2f;
    W.Boss->StartAttack(Row);
    struct FFlip
    {
        float Time;
        ERealityMode Mode;
    };
    const FFlip Flips[] = {{0.42f, ERealityMode::FirstPerson3D}, {0.58f, ERealityMode::Side2D}, {0.7f, ERealityMode::FirstPerson3D},
                           {0.81f, ERealityMode::Side2D}, {0.92f, ERealityMode::FirstPerson3D}};
    for (const FFlip& Flip : Flips)
    {
        W.RunClockTo(Flip.Time);
        EXPECT_EQ(W.Player->Reality->Mode, Flip.Mode) << Flip.Time;
    }
    EXPECT_EQ(W.Boss->NextLegsFlicker, 5);
}

TEST(BossAttackClock, APressJudgedAtTheBlowsOwnTimeAnswersTheSameAtEveryFrameRate)
{
    // The warning turns hot the first frame the blow is at most the parry window away, and the
    // guard band reaches window + band before it. Blows fall between frames at most rates here, so
    // the frame that finds the blow comes up to a step after it: judged at that frame, a tap on the
    // first hot frame would be older than the window.
    struct FCase
    {
        const char* Name;
        bool bGuardEdge;  // the press is made at the guard band's far edge, else at the window's
        bool bInside;     // on the first frame at or inside the edge, else on the last frame before it
        EBossHitResult Expected;
    };
    const FCase Cases[] = {{"first hot frame", false, true, EBossHitResult::Perfect},
                           {"last frame before hot", false, false, EBossHitResult::Guarded},
                           {"first frame inside the guard band", true, true, EBossHitResult::Guarded},
                           {"last frame before the guard band", true, false, EBossHitResult::Hit}};
    for (const FCase& Case : Cases)
        for (const double Fps : {24.0, 30.0, 60.0, 75.0, 144.0})
            for (const float Impact : {0.517f, 1.033f, 2.011f})
            {
                FBossWorld W(250.0, 1.0 / Fps);
                W.Boss->StartAttack(OneHit(Impact, 0.6f));
                const UCombatComponent& Combat = *W.Player->Combat;
                const float Lead = Combat.PerfectParryWindowSeconds + (Case.bGuardEdge ? Combat.GuardBandSeconds : 0.0f);
                const float Step = float(1.0 / Fps);
                W.TickUntil([&] {
                    const float Ahead = Impact - (Case.bInside ? W.Boss->AttackClock : W.Boss->AttackClock + Step);
                    return Ahead <= Lead || !W.Boss->IsAttacking();
                });
                ASSERT_EQ(W.Boss->GetHitResult(0), EBossHitResult::Pending) << Case.Name << ", " << Fps << " fps";
                W.Player->Combat->OnParryPressed();
                W.Player->Combat->OnParryReleased();
                W.TickUntil([&] { return W.Boss->GetHitResult(0) != EBossHitResult::Pending || !W.Boss->IsAttacking(); });
                EXPECT_EQ(W.Boss->GetHitResult(0), Case.Expected) << Case.Name << ", " << Fps << " fps, impact " << Impact << " s";
            }
}

TEST(BossAttackClock, ASnapTowardTheSideViewWaitsOutKeepIn3DUntil)
{
    struct FCase
    {
        const char* Name;
        bool bCut;
        float KeepFor;   // seconds from now; below 0 no hold
        ERealityMode Expected;
    };
    const FCase Cases[] = {{"cut, held in 3D", true, 15.0f, ERealityMode::FirstPerson3D},
                           {"shift, held in 3D", false, 15.0f, ERealityMode::FirstPerson3D},
                           {"cut, no hold", true, -1.0f, ERealityMode::Side2D}};
    for (const FCase& Case : Cases)
    {
        FBossWorld W(2000.0);
        W.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
        W.Boss->bForceReality = true;
        W.Boss->KeepIn3DUntil = Case.KeepFor < 0.0f ? -1.0f : float(W.World->GetTimeSeconds()) + Case.KeepFor;
        FAttackTiming Row = OneHit(2.0f, 0.5f);
        Row.SnapReality = "Side2D";
        Row.SnapSeconds = 0.3f;
        Row.SnapCut = Case.bCut;
        W.Boss->StartAttack(Row);
        W.RunClockTo(1.5f);
        W.Tick(60);   // a shift, when one was asked for, has had time to finish
        EXPECT_EQ(W.Player->Reality->Mode, Case.Expected) << Case.Name;
    }
}

TEST(BossBlows, AStillShapeTestsThePlayerWhereHeStoodAtTheBlowsOwnTime)
{
    // The player walks straight away from her at 400 cm/s from the first frame of the row and
    // leaves the fan's 310 cm reach at 0.15 s. A blow a little before that catches him, one a
    // little after finds him gone, at every rate: judged where the frame leaves him, a coarse
    // step would let the first slip out.
    struct FCase
    {
        const char* Name;
        float Impact;
        EBossHitResult Expected;
    };
    const FCase Cases[] = {{"still in reach at the blow", 0.138f, EBossHitResult::Hit}, {"out of reach by the blow", 0.162f, EBossHitResult::Missed}};
    for (const FCase& Case : Cases)
        for (const double Fps : {24.0, 30.0, 60.0, 75.0, 144.0})
        {
            FBossWorld W(250.0, 1.0 / Fps);
            W.Player->Reality->SetModeImmediate(ERealityMode::Side2D);
            UCharacterMovementComponent* Move = W.Player->GetCharacterMovement();
            Move->MaxWalkSpeed = 400.0f;
            Move->MaxAcceleration = 1.0e7f;   // full speed from the first step
            FAttackTiming Row = OneHit(Case.Impact, 0.1f);
            Row.Hits[0].Parryable = false;
            Row.Hits[0].RangeCm = 310.0f;
            Row.Hits[0].ConeDegrees = 360.0f;
            W.Boss->StartAttack(Row);
            W.Player->SetMoveInput(FVector2D(-1.0, 0.0));
            W.TickUntil([&] {
                W.Player->SetMoveInput(FVector2D(-1.0, 0.0));
                return W.Boss->GetHitResult(0) != EBossHitResult::Pending || !W.Boss->IsAttacking();
            });
            EXPECT_EQ(W.Boss->GetHitResult(0), Case.Expected) << Case.Name << ", " << Fps << " fps";
        }
}

TEST(BossBlows, ARingTouchesAPlayerItsBandJumpedOverInOneFrame)
{
    FBossWorld W(400.0);
    FAttackTiming Row = OneHit(0.1f, 0.1f);
    FAttackHit& Ring = Row.Hits[0];
    Ring.Shape = "Ring";
    Ring.Parryable = false;
    Row.Hits[0].Follow = "Boss";
    W.Boss->StartAttack(Row);
    W.Boss->HitStates[0].bStarted = true;
    W.Boss->HitStates[0].Center = W.Boss->GetActorLocation();
    W.Boss->HitStates[0].RingRadius = 300.0f;   // the band was at 300 cm last frame ...
    W.Boss->AttackClock = 0.1f + (500.0f - 160.0f) / 700.0f;   // ... and is at 500 cm now
    W.Boss->TryHitPlayer(0, W.Player);
    EXPECT_TRUE(W.Boss->HitStates[0].bContact);
    EXPECT_FLOAT_EQ(W.Boss->HitStates[0].RingRadius, 500.0f);
}

TEST(BossBlows, FanReachAndConeFollowTheirRules)
{
    struct FCase
    {
        const char* Name;
        FVector Player;      // relative to the boss, who faces +X
        float Cone;
        bool bTouches;
    };
    const FCase Cases[] = {{"inside the default reach", FVector(400, 0, 0), 60, true},
                           {"beyond the reach", FVector(440, 0, 0), 60, false},
                           {"60 cm behind: always", FVector(-60, 0, 0), 60, true},
                           {"200 cm behind: never", FVector(-200, 0, 0), 60, false},
                           {"a 20 degree cone still covers 15 to a side", FVector(300, 300 * 0.25, 0), 20, true},
                           {"outside 15 degrees", FVector(300, 300 * 0.3, 0), 20, false}};
    for (const FCase& Case : Cases)
    {
        FBossWorld W(2000.0);
        W.Boss->SetActorLocationAndRotation(FVector(0, 0, 150), FRotator::ZeroRotator);
        W.Player->SetActorLocation(FVector(Case.Player.X, Case.Player.Y, 90.0));
        FAttackTiming Row = OneHit(5.0f, 0.1f);
        Row.Hits[0].ConeDegrees = Case.Cone;
        Row.Hits[0].Parryable = false;
        W.Boss->StartAttack(Row);
        W.Boss->TryHitPlayer(0, W.Player);
        EXPECT_EQ(W.Boss->HitStates[0].bContact, Case.bTouches) << Case.Name;
    }
}

TEST(BossBlows, ThreePerfectParriesBreakHerPosture)
{
    FBossWorld W(2000.0);
    FAttackTiming Row = OneHit(5.0f, 1.0f);
    Row.Hits.resize(3, Row.Hits[0]);
    for (FAttackHit& Hit : Row.Hits)
    {
        Hit.PostureGain = 0.4f;
        Hit.StaggerOnPerfect = false;
    }
    W.Boss->StartAttack(Row);
    for (int32 I = 0; I < 3; ++I)
    {
        FAttackTiming Strike;
        W.Boss->MakeStrike(Strike, I);
        EXPECT_EQ(Strike.HitIndex, I);
        EXPECT_TRUE(Strike.Hits.empty());
        W.Boss->OnDefenseOutcome(EDefenseOutcome::Perfect, &Strike);
        if (I < 2)
        {
            EXPECT_EQ(W.Boss->State, EBossState::Windup) << "a parry of a hit that does not stagger leaves the row running";
            EXPECT_NEAR(W.Boss->Posture, 0.4f * (I + 1), 1e-5f);
        }
    }
    EXPECT_EQ(W.Boss->State, EBossState::Staggered);
    EXPECT_FLOAT_EQ(W.Boss->StaggerDurationSeconds, 2.0f);
    EXPECT_FLOAT_EQ(W.Boss->Posture, 0.0f);
    EXPECT_EQ(W.Boss->PerfectParryCount, 3);
    EXPECT_EQ(W.Boss->GetHitResult(2), EBossHitResult::Perfect);
}

TEST(BossBlows, DamageDoublesInAStaggerAndDefeatPlaysTheFalseVictoryOnce)
{
    FBossWorld W(2000.0);
    W.Boss->bFalseVictoryEnding = true;
    W.Boss->FallLineSeconds = 0.0f;
    int32 Defeats = 0;
    W.Boss->OnDefeated.AddLambda([&Defeats](AMorvekBoss*) { ++Defeats; });
    W.Boss->OnSwordHit(W.Player, 1.0f);
    EXPECT_FLOAT_EQ(W.Boss->HP, 11.0f);
    W.Boss->Stagger(1.0f, "Stagger");
    W.Boss->OnSwordHit(W.Player, 1.0f);
    EXPECT_FLOAT_EQ(W.Boss->HP, 9.0f);
    W.Boss->TakeDamage(20.0f);
    EXPECT_EQ(W.Boss->State, EBossState::Dead);
    EXPECT_TRUE(W.Boss->bFalseVictoryRunning);
    EXPECT_EQ(Defeats, 1);
    W.Boss->Defeat();
    EXPECT_EQ(Defeats, 1);
    const auto Said = [&](const char* Line) { return std::count(W.Boss->LineLog.begin(), W.Boss->LineLog.end(), FName(Line)); };
    EXPECT_EQ(Said("Boss.Low"), 0);   // she fell from 9 to 0 in one blow
    EXPECT_EQ(Said("Boss.Fall"), 1);
    EXPECT_EQ(Said("Boss.FalseVictory"), 1);
    W.Boss->OnSwordHit(W.Player, 1.0f);   // a dead boss takes nothing
    EXPECT_FLOAT_EQ(W.Boss->HP, 0.0f);

    W.Boss->ResetFight();
    EXPECT_EQ(W.Boss->State, EBossState::Idle);
    EXPECT_FLOAT_EQ(W.Boss->HP, W.Boss->MaxHP);
    EXPECT_FALSE(W.Boss->bFalseVictoryRunning);
}

namespace
{
// A game instance with its subsystems (the attack data among them) and one world, no player.
class BossData : public FPropTestWorld
{
protected:
    void SetUp() override
    {
        FPropTestWorld::SetUp();
        Data = UMorvekAttackData::Get(World);
        ASSERT_NE(Data, nullptr);
        ASSERT_TRUE(Data->LoadFromText(R"({"attacks": [
            {"AttackID": "light", "Weight": 1}, {"AttackID": "heavy", "Weight": 3},
            {"AttackID": "then", "ThenAttackIDs": ["light", "light"]},
            {"AttackID": "end", "Kind": "Ending"}],
            "fight": {"ArenaRadius": 0, "BossMaxHP": 0, "IdleSeconds": 0}})",
                                       "test"));
        // The file is not looked at again during the test.
        Data->bLoadAttempted = true;
        Data->LastCheckSeconds = 1e12;
        BeginPlay();
        Boss = World->SpawnActor<AMorvekBoss>(FVector(900.0, 0.0, 150.0), FRotator(0.0, 180.0, 0.0));
        Boss->AttackIDs = {"light", "heavy"};
    }
    UMorvekAttackData* Data = nullptr;
    AMorvekBoss* Boss = nullptr;
};
}

TEST_F(BossData, TheWeightedPickFollowsTheDraw)
{
    struct FCase
    {
        float R;
        const char* Expected;
    };
    for (const FCase& Case : {FCase{0.0f, "light"}, FCase{0.3f, "heavy"}, FCase{1.0f, "heavy"}, FCase{0.25f, "light"}})
    {
        Boss->RandomSource = [R = Case.R] { return R; };
        FAttackTiming Out;
        ASSERT_TRUE(Boss->ChooseAttack(nullptr, Out));
        EXPECT_EQ(Out.AttackID, Case.Expected) << Case.R;
    }
}

TEST_F(BossData, AFollowUpListOfOnlyTheLastFollowUpStartsNothing)
{
    ASSERT_TRUE(Boss->StartAttackByID("then"));
    Boss->LastThenAttackID = "light";
    EXPECT_FALSE(Boss->StartThenAttack());
    EXPECT_EQ(Boss->CurrentAttack.AttackID, "then");
    Boss->LastThenAttackID.clear();
    EXPECT_TRUE(Boss->StartThenAttack());
    EXPECT_EQ(Boss->CurrentAttack.AttackID, "light");

    EXPECT_FALSE(Boss->StartAttackByID("light"));   // refused while a row runs
    Boss->State = EBossState::Idle;
    EXPECT_FALSE(Boss->StartAttackByID("end"));     // never an ending row
    EXPECT_FALSE(Boss->StartAttackByID("nothing"));
}

TEST_F(BossData, TheFightSettingsAreAppliedWhenTheFightBegins)
{
    UMorvekBossFightSubsystem* Fight = UMorvekBossFightSubsystem::Get(World);
    ASSERT_NE(Fight, nullptr);
    struct FCase
    {
        float Aggro;
        float Expected;
    };
    for (const FCase& Case : {FCase{9000.0f, 9000.0f}, FCase{3000.0f, 7000.0f}})
    {
        Boss->AggroRange = Case.Aggro;
        Boss->MoveRadius = 1234.0f;
        Boss->MaxHP = 12.0f;
        Boss->IdleSeconds = 1.1f;
        Boss->GuaranteedAttackIDs = {"light"};
        Boss->HP = 1.0f;
        Fight->BeginFight(Boss);
        EXPECT_FLOAT_EQ(Boss->AggroRange, Case.Expected);
        EXPECT_FLOAT_EQ(Boss->MoveRadius, 1234.0f);    // ArenaRadius 0 keeps her circle
        EXPECT_FLOAT_EQ(Boss->MaxHP, 12.0f);           // BossMaxHP 0 keeps hers
        EXPECT_FLOAT_EQ(Boss->IdleSeconds, 1.1f);
        EXPECT_TRUE(Boss->GuaranteedAttackIDs.empty());
        EXPECT_TRUE(Boss->bUsePhaseDirector);
        EXPECT_FLOAT_EQ(Boss->DamageScale, 1.5f);
        EXPECT_FLOAT_EQ(Boss->HP, 12.0f);              // the fight starts from full health
    }
    // The defeat is heard once a fight began, and only from the current boss.
    AMorvekBoss* Second = World->SpawnActor<AMorvekBoss>(FVector(-900.0, 0.0, 150.0), FRotator::ZeroRotator);
    Fight->BeginFight(Second);
    Boss->bFalseVictoryEnding = true;
    Boss->Defeat();
    EXPECT_LT(Fight->DefeatTime, 0.0f);
    Second->Defeat();
    EXPECT_GE(Fight->DefeatTime, 0.0f);
}

TEST_F(BossData, HerPictureStyleGivesWayToThePlayersOwn)
{
    IConsoleVariable* Style = IConsoleManager::Get().FindConsoleVariable("morvek.Vfx.Style");
    ASSERT_NE(Style, nullptr);
    Style->Set(0);
    Boss->SetVfxStyle(2);
    EXPECT_EQ(Style->GetInt(), 2);
    UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(World);
    ASSERT_NE(Flow, nullptr);
    Flow->SetArtStyle(3);
    Boss->SetVfxStyle(1);
    EXPECT_EQ(Boss->VfxStyle, 1);     // still recorded ...
    EXPECT_EQ(Style->GetInt(), 2);    // ... but the player's style stays in charge
    Flow->SetArtStyle(0);
    Boss->SetVfxStyle(0);
    EXPECT_EQ(Style->GetInt(), 0);
}

TEST(BroodCrab, LandsSkittersAndSnapsOnceThenDies)
{
    FBossWorld W(2000.0);
    AMorvekBroodCrab* Crab = W->SpawnActor<AMorvekBroodCrab>(FVector(500, 0, 170), FRotator::ZeroRotator);
    ASSERT_NE(Crab, nullptr);
    Crab->Launch(FVector(500, 0, 170), FVector(400, 0, 0));
    const TWeakObjectPtr<AMorvekBroodCrab> Weak(Crab);   // the crab is freed once it has gone
    W.Tick(int32(0.46 / W.Step) + 1);
    EXPECT_EQ(Crab->State, EBroodCrabState::Skitter);
    EXPECT_NEAR(Crab->GetActorLocation().X, 400.0, 5.0);
    const float Before = W.Player->Combat->LastOutcomeTime;
    ASSERT_GE(W.TickUntil([&] { return Crab->State != EBroodCrabState::Skitter; }), 0);
    EXPECT_EQ(Crab->State, EBroodCrabState::Snap);
    W.TickUntil([&] { return !Weak.IsValid() || Crab->State == EBroodCrabState::Dying; });
    W.Tick(10);   // the parry wait of the snap
    EXPECT_NE(W.Player->Combat->LastOutcomeTime, Before);   // the snap reached the defence once
    W.Tick(40);
    EXPECT_FALSE(Weak.IsValid());

    AMorvekBroodCrab* Second = W->SpawnActor<AMorvekBroodCrab>(FVector(900, 0, 0), FRotator::ZeroRotator);
    Second->Launch(FVector(900, 0, 0), FVector(900, 0, 0));
    Second->OnSwordHit(W.Player, 1.0f);
    EXPECT_TRUE(Second->IsDead());
    EXPECT_TRUE(Second->bSpinDeath);
}

// The shipped slot table gives the brood and the thrown pincer meshes: the crab wears the crab mesh
// fitted to its width (its stand-in box stays hidden) and the pincer's pool entry has a mesh, laid
// along the throw.
TEST(BroodCrab, TheShippedSlotsGiveTheBroodAndThePincerTheirMeshes)
{
    FPlayerTestWorld W(1.0 / 100.0, nullptr, true);
    W.SpawnPlayer();
    auto* Boss = W->SpawnActor<AMorvekBoss>(FVector(2000.0, 0.0, 150.0), FRotator(0.0, 180.0, 0.0));
    ASSERT_NE(Boss, nullptr);
    Boss->bAutoAttack = false;
    Boss->bSpeaks = false;
    W.Tick();

    AMorvekBroodCrab* Crab = W->SpawnActor<AMorvekBroodCrab>(FVector(500, 0, 170), FRotator::ZeroRotator);
    ASSERT_NE(Crab, nullptr);
    Crab->Launch(FVector(500, 0, 170), FVector(400, 0, 0));
    ASSERT_NE(Crab->Visual->GetStaticMesh(), nullptr);
    EXPECT_FALSE(Crab->Box->GetVisibleFlag());
    W.Tick(60);   // landed, full size
    const FBoxSphereBounds& Bounds = Crab->Visual->GetBounds();
    EXPECT_NEAR(2.0 * std::max(Bounds.BoxExtent.X, Bounds.BoxExtent.Y), Crab->WidthCm, Crab->WidthCm * 0.35);
    EXPECT_GT(Bounds.Origin.Z - Bounds.BoxExtent.Z, Crab->GetActorLocation().Z - 5.0);   // standing on its feet, not sunk

    UStaticMeshComponent* Pincer = Boss->GetThrownMesh(0, "Pincer");
    ASSERT_NE(Pincer, nullptr);
    EXPECT_NE(Pincer->GetStaticMesh(), nullptr);
    EXPECT_EQ(Boss->GetThrownMesh(1, "Claw"), nullptr) << "a weapon without a slot has no mesh";
}

TEST(BossBlows, AHarmlessDummyNeverHurtsButAParryOnItsFlashStaggersIt)
{
    FBossWorld W;
    W.Boss->bHarmless = true;
    const float Health = W.Player->Health->SecureHP;
    W.Boss->StartAttack(OneHit(0.5f, 0.4f));
    W.TickUntil([&] { return !W.Boss->IsAttacking(); });
    EXPECT_EQ(W.Boss->GetHitResult(0), EBossHitResult::Hit);
    EXPECT_FLOAT_EQ(W.Player->Health->SecureHP, Health);
    EXPECT_FLOAT_EQ(W.Player->Combat->LastOutcomeDamage, 0.0f);

    W.Tick(100);
    W.Boss->State = EBossState::Idle;
    W.Boss->StartAttack(OneHit(0.5f, 0.4f));
    W.RunClockTo(0.45f);   // inside the perfect window: her body flashes white now
    W.Player->Combat->OnParryPressed();
    W.RunClockTo(0.6f);
    EXPECT_EQ(W.Boss->GetHitResult(0), EBossHitResult::Perfect);
    EXPECT_EQ(W.Boss->State, EBossState::Staggered);
}

namespace
{
// A fight in the side view with the boss forcing reality: a 3D-only row and a plain one.
struct FSideViewPickWorld : FPlayerTestWorld
{
    FSideViewPickWorld() : FPlayerTestWorld(1.0 / 60.0, nullptr, true)
    {
        Data = UMorvekAttackData::Get(World.Get());
        if (!Data || !Data->LoadFromText(R"({"attacks": [
            {"AttackID": "flat", "Weight": 1, "Hits": [{"Name": "h", "TimeSeconds": 0.5, "TelegraphSeconds": 0.3}]},
            {"AttackID": "deep", "Weight": 1000, "Only3D": true, "ForceReality": "FirstPerson3D",
             "Hits": [{"Name": "h", "TimeSeconds": 0.5, "TelegraphSeconds": 0.3}]},
            {"AttackID": "then", "Weight": 0, "ThenAttackIDs": ["deep", "flat"]}],
            "fight": {"ArenaRadius": 0, "BossMaxHP": 0, "IdleSeconds": 0}})",
                                         "test"))
            return;
        Data->bLoadAttempted = true;
        Data->LastCheckSeconds = 1e12;
        SpawnPlayer();
        Boss = World->SpawnActor<AMorvekBoss>(FVector(250.0, 0.0, 150.0), FRotator(0.0, 180.0, 0.0));
        Boss->bAutoAttack = false;
        Boss->bSpeaks = false;
        Boss->bForceReality = true;
        Boss->AttackIDs = {"flat", "deep"};
        Player->Reality->SetModeImmediate(ERealityMode::Side2D);
        Tick();
    }
    UMorvekAttackData* Data = nullptr;
    AMorvekBoss* Boss = nullptr;
};
}

TEST(BossBrain, NoRowIsPickedThatTheSideViewWouldCancel)
{
    FSideViewPickWorld W;
    ASSERT_NE(W.Boss, nullptr);
    for (const float R : {0.0f, 0.5f, 0.99f})
    {
        W.Boss->RandomSource = [R] { return R; };
        FAttackTiming Out;
        ASSERT_TRUE(W.Boss->ChooseAttack(W.Player, Out)) << R;
        EXPECT_EQ(Out.AttackID, "flat") << R;
    }
    // Nor as a follow-up.
    ASSERT_TRUE(W.Boss->StartAttackByID("then"));
    W.Boss->LastThenAttackID.clear();
    W.Boss->RandomSource = [] { return 0.0f; };
    ASSERT_TRUE(W.Boss->StartThenAttack());
    EXPECT_EQ(W.Boss->CurrentAttack.AttackID, "flat");

    // In 3D the 3D-only row is there to pick.
    W.Boss->State = EBossState::Idle;
    W.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    W.Boss->RandomSource = [] { return 0.99f; };
    FAttackTiming Out;
    ASSERT_TRUE(W.Boss->ChooseAttack(W.Player, Out));
    EXPECT_EQ(Out.AttackID, "deep");
}

TEST_F(BossData, TheFalseVictorysFirstCueSoundsWithTheFatalBlow)
{
    ASSERT_TRUE(Data->LoadFromText(R"({"attacks": [{"AttackID": "end", "Kind": "Ending",
        "Cues": [{"TimeSeconds": 0, "Cue": "Morvek.End.Music"}, {"TimeSeconds": 1, "Cue": "Morvek.End.Note"}]}],
        "fight": {"FalseVictoryAttackID": "end", "ArenaRadius": 0, "BossMaxHP": 0, "IdleSeconds": 0}})",
                                   "test"));
    Boss->bFalseVictoryEnding = true;
    Boss->TakeDamage(Boss->MaxHP * 4.0f);
    ASSERT_TRUE(Boss->bFalseVictoryRunning);
    const auto Count = [&](const char* Cue) { return std::count(Boss->CueLog.begin(), Boss->CueLog.end(), FName(Cue)); };
    EXPECT_EQ(Count("Morvek.End.Music"), 1) << "in the same call as the blow";
    EXPECT_EQ(Count("Morvek.End.Note"), 0);
    Step(150);
    EXPECT_EQ(Count("Morvek.End.Music"), 1) << "once only";
}
