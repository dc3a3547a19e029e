/*
 * Follows hazard requests from the service, from names, from the boss's health and from a timed
 * schedule to the hazards they start. A request may start at once, wait in QueuedHazards until the
 * claws are out, wait in DelayedStarts for a set time, or be refused. Most tests therefore read
 * these lists and the running flags, and many bring the claws out first so that nothing waits for
 * them. The rest check the tuning values, the attack row's camera window and the choice of the
 * tidal channel's place.
 */
#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBoss.h"
#include "Support/ArenaTestWorld.h"

#include "Json/JsonObjectConverter.h"

#include <gtest/gtest.h>

namespace
{
using ArenaHazardRequests = FArenaTestWorld;
}

TEST_F(ArenaHazardRequests, ServiceAnswersFalseUntilBoundAndAfterEndPlay)
{
    ASSERT_NE(Service(), nullptr);
    EXPECT_FALSE(Service()->RequestHazard("TidalDivide", nullptr));
    EXPECT_FALSE(Service()->IsAnyHazardRunning());
    EXPECT_FALSE(Service()->IsRequestHandlerBound());

    MakeArena();
    BeginPlay();
    // The handler is bound only once the arena is set up and play has begun; requests made before
    // that are refused, not kept for later.
    EXPECT_TRUE(Service()->IsRequestHandlerBound());
    EXPECT_TRUE(Service()->RequestHazard("TidalDivide", nullptr));
    EXPECT_TRUE(Service()->IsAnyHazardRunning());

    // The divide is still running here, so destroying the hazards has to end it for the service as
    // well as unbind the handler.
    Hazards->Destroy();
    EXPECT_FALSE(Service()->IsRequestHandlerBound());
    EXPECT_FALSE(Service()->RequestHazard("Wave", nullptr));
    EXPECT_FALSE(Service()->IsAnyHazardRunning());
}

TEST_F(ArenaHazardRequests, RequestBeforeSetupIsRefused)
{
    // The actor is spawned by hand, without MakeArena, so play begins on hazards that were never
    // set up.
    Hazards = World->SpawnActor<AMorvekArenaHazards>(FVector::ZeroVector, FRotator());
    BeginPlay();
    EXPECT_FALSE(Service()->RequestHazard("TidalDivide", nullptr));
}

TEST_F(ArenaHazardRequests, NamesAreReadWithoutRegardToCase)
{
    MakeArena();
    BeginPlay();
    struct FCase
    {
        const char* Name;
        bool bAccepted;
        EMorvekArenaHazard Queued;   // None: not queued (started at once or refused)
    };
    // The cases share one arena and their order counts. The first requests find the claws under
    // the sea and are queued, so the claws are already emerging when ClawsEmerge comes last and it
    // adds nothing to the queue.
    const FCase Cases[] = {
        {"cLAWsLAM", true, EMorvekArenaHazard::ClawSlam},
        {"wave", true, EMorvekArenaHazard::Wave},
        {"ShellWalks", true, EMorvekArenaHazard::ClawBarrage},
        {"TIDALDIVIDE", true, EMorvekArenaHazard::None},
        {"Tsunami", false, EMorvekArenaHazard::None},
        {"", false, EMorvekArenaHazard::None},
        {"ClawsEmerge", true, EMorvekArenaHazard::None},
    };
    for (const FCase& C : Cases)
    {
        // The queue keeps growing from case to case, so each case is measured against its own
        // starting size.
        const size_t Before = Hazards->QueuedHazards.size();
        EXPECT_EQ(Hazards->StartHazardByName(FName(C.Name), nullptr), C.bAccepted) << C.Name;
        if (C.Queued != EMorvekArenaHazard::None)
        {
            ASSERT_EQ(Hazards->QueuedHazards.size(), Before + 1) << C.Name;
            EXPECT_EQ(Hazards->QueuedHazards.back(), C.Queued) << C.Name;
        }
        else
        {
            EXPECT_EQ(Hazards->QueuedHazards.size(), Before) << C.Name;
        }
    }
    EXPECT_TRUE(Hazards->bDivideRunning) << "the divide starts at once, claws or not";
    EXPECT_EQ(Hazards->ClawPhase, EMorvekClawPhase::Emerging);
}

TEST_F(ArenaHazardRequests, QueuedWaveStartsWhenTheClawsAreOutAndRefusesASecondRequest)
{
    MakeArena();
    BeginPlay();
    EXPECT_TRUE(Service()->RequestHazard("Wave", nullptr));
    EXPECT_EQ(Hazards->ClawPhase, EMorvekClawPhase::Emerging);
    EXPECT_FALSE(Hazards->bWaveRunning);
    EXPECT_FALSE(Service()->RequestHazard("Wave", nullptr)) << "already queued";
    EXPECT_TRUE(Service()->IsAnyHazardRunning()) << "queued counts as running";
    // Only here does time pass: the queue is emptied and the wave starts as the claws come out,
    // with no further request.
    WaitForClaws();
    ASSERT_EQ(Hazards->ClawPhase, EMorvekClawPhase::Out);
    EXPECT_TRUE(Hazards->QueuedHazards.empty());
    EXPECT_TRUE(Hazards->bWaveRunning);
    EXPECT_FALSE(Service()->RequestHazard("WAVE", nullptr)) << "already running";
}

TEST_F(ArenaHazardRequests, StairsAreRefusedAroundWater)
{
    MakeArena();
    BeginPlay();
    // With the claws out the wave runs at once instead of being queued, so both stairs meet
    // running water.
    Hazards->SetClawsOut(true);
    EXPECT_TRUE(Hazards->StartHazardByName("Wave", nullptr));
    EXPECT_FALSE(Hazards->StartHazardByName("HighTideStair", nullptr)) << "wave running";
    EXPECT_FALSE(Hazards->StartHazardByName("CollapsingStair", nullptr)) << "wave running";
}

TEST_F(ArenaHazardRequests, AcceptedStairAddsADelayedWaveAfterTheThirdImpact)
{
    MakeArena();
    BeginPlay();
    Hazards->SetClawsOut(true);
    const float Now = float(World->GetTimeSeconds());
    ASSERT_TRUE(Hazards->StartHazardByName("HighTideStair", nullptr));
    ASSERT_EQ(Hazards->DelayedStarts.size(), 1u);
    const FMorvekArenaSlamTuning& S = Hazards->Tuning.ClawSlam;
    // The third claw lands two staggers after the first, and the wave follows 0.1 s after that
    // impact.
    EXPECT_NEAR(Hazards->DelayedStarts[0].AtSeconds, Now + S.WarnSeconds + 2.0f * S.StaggerSeconds + 0.1f, 1e-4);
    EXPECT_EQ(Hazards->DelayedStarts[0].Hazard, EMorvekArenaHazard::Wave);
    EXPECT_FALSE(Hazards->bStairPending);
    // A wave that is only scheduled already counts as water, before bWaveRunning is set.
    EXPECT_TRUE(Hazards->IsWaterHazardPending());
    EXPECT_FALSE(Hazards->StartHazardByName("CollapsingStair", nullptr)) << "slam running";
    // At 100 steps a second this ends about 0.05 s after the wave is due, so the start is seen
    // without running far into the wave.
    Step(int32((S.WarnSeconds + 2.0f * S.StaggerSeconds + 0.15f) * 100.0f));
    EXPECT_TRUE(Hazards->DelayedStarts.empty());
    EXPECT_TRUE(Hazards->bWaveRunning);
}

TEST_F(ArenaHazardRequests, DelayedWaveDueWhileAWaveRunsIsDropped)
{
    MakeArena();
    BeginPlay();
    Hazards->SetClawsOut(true);
    ASSERT_TRUE(Hazards->StartHazard(EMorvekArenaHazard::Wave));
    const float Started = Hazards->WaveStartSeconds;
    Hazards->DelayedStarts.push_back({float(World->GetTimeSeconds()) + 0.05f, EMorvekArenaHazard::Wave});
    // Ten steps are 0.1 s, past the due time of 0.05 s.
    Step(10);
    EXPECT_TRUE(Hazards->DelayedStarts.empty());
    // bWaveRunning would be true after a restart too, so the start time is what shows that the
    // late entry was dropped.
    EXPECT_FLOAT_EQ(Hazards->WaveStartSeconds, Started) << "the running wave was not restarted";
}

TEST_F(ArenaHazardRequests, BossHealthBringsTheClawsOutAndBackUnderTheSea)
{
    MakeArena();
    auto* Boss = World->SpawnActor<AMorvekBoss>(FVector(900.0, 0.0, 0.0), FRotator());
    // With a maximum of 300 the threshold of two thirds falls exactly on 200, which counts as
    // reached, while 201 does not.
    Boss->MaxHP = 300.0f;
    Boss->HP = 300.0f;
    BeginPlay();
    struct FStep
    {
        float Health;
        int32 Frames;
        EMorvekClawPhase Expect;
    };
    // Each step starts from the phase the one before it left. The 400 frames give the claws 4 s to
    // rise, while the short steps catch the phase soon after the change.
    const FStep Steps[] = {
        {300.0f, 20, EMorvekClawPhase::UnderSea},   // full health: stay under
        {201.0f, 20, EMorvekClawPhase::UnderSea},   // 67 %: not yet
        {200.0f, 5, EMorvekClawPhase::Emerging},    // 66.7 %: they rise
        {150.0f, 400, EMorvekClawPhase::Out},
        {300.0f, 5, EMorvekClawPhase::UnderSea},    // healed, nothing active: back under
    };
    for (const FStep& S : Steps)
    {
        Boss->HP = S.Health;
        Step(S.Frames);
        EXPECT_EQ(Hazards->ClawPhase, S.Expect) << "health " << S.Health;
    }
}

TEST_F(ArenaHazardRequests, ForcedOutClawsNeverWithdrawAndHarmlessBossesAreIgnored)
{
    MakeArena();
    auto* Dummy = World->SpawnActor<AMorvekBoss>(FVector(0.0, 0.0, 0.0), FRotator());
    Dummy->bHarmless = true;
    Dummy->HP = 10.0f;
    BeginPlay();
    Step(10);
    EXPECT_EQ(Hazards->ClawPhase, EMorvekClawPhase::UnderSea) << "a harmless boss is not watched";
    // The dummy stands in the world, so an empty result shows that the search itself passes over
    // harmless bosses.
    EXPECT_EQ(Hazards->FindBoss(), nullptr);

    auto* Boss = World->SpawnActor<AMorvekBoss>(FVector(900.0, 0.0, 0.0), FRotator());
    Boss->HP = Boss->MaxHP;
    Hazards->SetClawsOut(true);
    // Falling to half health and healing again is what sends unforced claws back under the sea;
    // here they have to stay out.
    Boss->HP = 0.5f * Boss->MaxHP;
    Step(10);
    Boss->HP = Boss->MaxHP;
    Step(10);
    EXPECT_EQ(Hazards->ClawPhase, EMorvekClawPhase::Out);
}

TEST_F(ArenaHazardRequests, CommandLineScheduleStartsBurstsWhenQuiet)
{
    MakeArena();
    BeginPlay();
    Hazards->TimerHazards = {"TidalDivide", "ClawSlam"};
    // The slam would otherwise wait for the claws to rise, and the check at 9.05 s would not find
    // it running.
    Hazards->SetClawsOut(true);
    struct FCheck
    {
        float AtSeconds;
        bool bDivide, bSlam;
    };
    // Defaults: the first burst at 6 s, the second name 3 s later.
    const FCheck Checks[] = {{5.9f, false, false}, {6.05f, true, false}, {9.05f, true, true}};
    for (const FCheck& C : Checks)
    {
        while (World->GetTimeSeconds() < C.AtSeconds)
            Step(1);
        EXPECT_EQ(Hazards->bDivideRunning, C.bDivide) << C.AtSeconds;
        EXPECT_EQ(Hazards->bClawSlamRunning, C.bSlam) << C.AtSeconds;
    }
    EXPECT_EQ(Hazards->TimerIndex, 2);
    // The next burst waits for 6 + 14 s and for quiet.
    while (World->GetTimeSeconds() < 19.9)
        Step(1);
    EXPECT_FLOAT_EQ(Hazards->TimerBurstStart, 6.0f);
    // The limit of 40 s ends the loop if no second burst comes, so the test fails instead of
    // hanging.
    while (World->GetTimeSeconds() < 40.0 && Hazards->TimerBurstStart == 6.0f)
        Step(1);
    // Only a lower bound is checked, because a hazard still running at 20 s may hold the burst
    // back.
    EXPECT_GE(Hazards->TimerBurstStart, 20.0f);
    EXPECT_TRUE(Hazards->bDivideRunning) << "the new burst began with its first name";
}

TEST_F(ArenaHazardRequests, TuningFileKeepsCodeDefaultsForWhatItLeavesOut)
{
    const FMorvekArenaHazardTuning Defaults = FMorvekArenaHazardTuning::MakeCodeDefaults();
    struct FCase
    {
        const char* Text;
        bool bAccepted;
        float WarnSeconds;
        size_t FarAngles;
        size_t TopHeights;
    };
    // A list has its own rule: an empty list of angles keeps the four defaults, a list of one
    // replaces them, and two top heights leave the default three. A value of the wrong type
    // refuses the whole text.
    const FCase Cases[] = {
        {R"({"ClawSlam": {"WarnSeconds": 2}})", true, 2.0f, 4, 3},
        {R"({"ClawSlam": {"TopHeightsCm": [50, 60]}, "Claws": {"FarAnglesDegrees": []}})", true, 1.3f, 4, 3},
        {R"({"Claws": {"FarAnglesDegrees": [270]}})", true, 1.3f, 1, 3},
        {R"({"ClawSlam": {"WarnSeconds": "soon"}})", false, 1.3f, 4, 3},
        {"not json", false, 1.3f, 4, 3},
    };
    for (const FCase& C : Cases)
    {
        // Out starts as a copy of the defaults, so the refused cases also show that a failed parse
        // leaves it unchanged.
        FMorvekArenaHazardTuning Out = Defaults;
        EXPECT_EQ(FMorvekArenaHazardTuning::ParseOver(C.Text, Defaults, Out), C.bAccepted) << C.Text;
        EXPECT_FLOAT_EQ(Out.ClawSlam.WarnSeconds, C.WarnSeconds) << C.Text;
        EXPECT_EQ(Out.Claws.FarAnglesDegrees.size(), C.FarAngles) << C.Text;
        EXPECT_EQ(Out.ClawSlam.TopHeightsCm, (std::vector<float>{100.0f, 205.0f, 310.0f})) << C.Text;
        // The strike is nested inside a section that no case mentions, so it shows that naming one
        // section does not blank the others.
        EXPECT_EQ(Out.Wave.Strike.AttackID, "arena_wave") << C.Text;
        EXPECT_FALSE(Out.Wave.Strike.Parryable) << C.Text;
    }
}

TEST_F(ArenaHazardRequests, ShippedTuningFileHoldsTheCodeDefaults)
{
    MakeArena();
    const FMorvekArenaHazardTuning Defaults = FMorvekArenaHazardTuning::MakeCodeDefaults();
    // Comparing the two as JSON text covers the fields the converter writes without listing them
    // here. A default changed in code has to be changed in the shipped file too.
    EXPECT_EQ(FJsonObjectConverter::UStructToJsonObjectString(Hazards->Tuning), FJsonObjectConverter::UStructToJsonObjectString(Defaults));
    EXPECT_EQ(Hazards->Arms.size(), 8u);
}

TEST_F(ArenaHazardRequests, ArmsPutBackUnderTheSeaStayDownThoughTheyWereForcedOut)
{
    MakeArena();
    BeginPlay();
    Hazards->SetClawsOut(true);
    Step(20);
    // Back under the sea by state alone, as the arena test does between cases: the arms' own
    // up flags still say up, yet none of them rises again.
    Hazards->ClawPhase = EMorvekClawPhase::UnderSea;
    Hazards->bClawsForcedOut = false;
    for (FMorvekClawArm& Arm : Hazards->Arms)
        Arm.Risen = 0.0f;
    // Two seconds of steps give an arm that still acted on its up flag the time to leave 0.
    Step(200);
    for (const FMorvekClawArm& Arm : Hazards->Arms)
        EXPECT_FLOAT_EQ(Arm.Risen, 0.0f) << "arm at " << Arm.AngleDegrees;
    EXPECT_EQ(Hazards->ClawPhase, EMorvekClawPhase::UnderSea);
}

TEST_F(ArenaHazardRequests, LaterTidalChannelMovesOffTheLastOneEvenBesideTheBoss)
{
    MakeArena();
    // The boss stands where the second channel would open (the player's other side); keeping
    // clear of her must not put that channel back over the first one.
    World->SpawnActor<AMorvekBoss>(FVector(-1000.0, 0.0, 0.0), FRotator());
    BeginPlay();
    // The first channel is set by hand, as if round 0 had opened it at -280 and recorded its side.
    Hazards->DivideChannelX = -280.0f;
    Hazards->LastChannelSide = 1.0f;
    const float Second = Hazards->ChooseDivideChannelX(1);
    // Centres more than two half widths apart cannot overlap. With a half width of 200, the second
    // channel would have to lie above 120 or below -680.
    EXPECT_GT(std::abs(Second - -280.0f), 2.0f * Hazards->Tuning.TidalDivide.ChannelHalfWidthCm) << Second;
}

TEST_F(ArenaHazardRequests, HerClawSlamFramesHerOverTheShoulderUntilTheLastClawHasLanded)
{
    // She forces the slam into 3D and its row runs from the player toward her, the first claw on
    // the player's own spot: the view must look her way, or the claws come down on the camera
    // behind the player.
    MakeArena();
    UMorvekAttackData* Data = NewObject<UMorvekAttackData>();
    ASSERT_TRUE(Data->LoadAttackTiming());
    FAttackTiming Row;
    ASSERT_TRUE(Data->FindAttack("B28_claw_slam", Row));
    EXPECT_EQ(Row.ForceReality, "FirstPerson3D");
    EXPECT_TRUE(Row.CameraShoulder);
    const FMorvekArenaSlamTuning& Slam = Hazards->Tuning.ClawSlam;
    // The hazard's own times begin when the wind-up ends, so the last impact is the wind-up, the
    // warning and two staggers added together.
    const float LastImpact = Row.WindupSeconds + Slam.WarnSeconds + 2.0f * Slam.StaggerSeconds;
    // The view has to be in place by the end of the wind-up, before the warnings for the claws
    // begin.
    EXPECT_LE(Row.CameraFromSeconds, Row.WindupSeconds);
    EXPECT_GT(Row.CameraToSeconds, LastImpact) << "the window closes before her last claw lands at " << LastImpact << " s";
}

TEST_F(ArenaHazardRequests, ADivideSheCallsOpensItsChannelUnderHerEveryRound)
{
    MakeArena();
    AMorvekBoss* Boss = World->SpawnActor<AMorvekBoss>(FVector(150.0, 0.0, 0.0), FRotator());
    // With her own attacks off, the attack written into CurrentAttack by each case is the one the
    // channel choice reads.
    Boss->bAutoAttack = false;
    BeginPlay();
    Boss->MoveCenter = FVector(150.0, 0.0, 0.0);
    struct FCase
    {
        const char* Name;
        const char* Hazard;
        const char* Then;
        bool bUnderHer;
    };
    // The divide counts as hers whether it is the attack's first hazard or the one that follows
    // it; a claw slam names it in neither place.
    const FCase Cases[] = {{"her divide", "TidalDivide", "", true},
                           {"her wave, then the divide", "Wave", "TidalDivide", true},
                           {"her claw slam", "ClawSlam", "", false}};
    for (const FCase& Case : Cases)
    {
        Boss->State = EBossState::Active;
        // A fresh timing clears the fields of the case before, so no earlier HazardThen is carried
        // over.
        Boss->CurrentAttack = FAttackTiming();
        Boss->CurrentAttack.Kind = "Hazard";
        Boss->CurrentAttack.Hazard = Case.Hazard;
        Boss->CurrentAttack.HazardThen = Case.Then;
        for (int32 Round : {0, 1})
        {
            const float X = Hazards->ChooseDivideChannelX(Round);
            // Storing the result makes it the last channel for round 1. A later channel normally
            // moves off the last one, but under her it has to give 150 again.
            Hazards->DivideChannelX = X;
            // Otherwise the channel keeps clear of her.
            if (Case.bUnderHer)
                EXPECT_FLOAT_EQ(X, 150.0f) << Case.Name << ", round " << Round;
            else
                EXPECT_GT(std::abs(X - 150.0f), Hazards->Tuning.TidalDivide.ChannelHalfWidthCm) << Case.Name << ", round " << Round;
        }
    }
}
