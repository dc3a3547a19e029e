// The hazards against a real player in the boss scene (the boss taken out, the flat picture off,
// the claws out): what strikes her, what she evades, and where the claws leave her.

#include "Arena/MorvekArenaFlat.h"
#include "Arena/MorvekArenaHazards.h"
#include "Boss/MorvekBoss.h"
#include "Game/MorvekGameMode.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Support/MorvekFlowTestFixture.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/MinimalViewInfo.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Player/RealityComponent.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/GameMapsSettings.h"
#include "Framework/PlayerController.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Runs the arena's hazards on fixed time steps and reads back what they recorded. Open builds a
// fresh boss scene and finds the hazards actor and the player in it. A test then places her,
// starts a hazard and steps the world, through RunOut, StepUntil or a loop of its own, moving her
// between frames where the case needs it. The verdicts come from StrikesLanded and Outcomes on the
// hazards actor, which the repeated runs in one scene expect a new start to clear. A second
// fixture further down keeps the flat picture on and checks what the camera is shown.
class ArenaStrikes : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        Open(100.0);
    }

    // (Re)starts the scene at Fps fixed steps a second, the boss gone and the claws out.
    void Open(double Fps)
    {
        // Open is also called with a scene already running, so that one is stopped first. Hazards
        // and Player are looked up again below because the old pointers belong to the stopped
        // world.
        Stop();
        // The URL passed to Start names no game mode, so the default must be in place before it.
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
        Start("?Scene=Boss", "-Arena2DOff -ArenaClawsOut", Fps);
        Step(2);
        for (TActorIterator<AMorvekBoss> It(World()); It; ++It)
            It->Destroy();
        Hazards = AMorvekArenaHazards::Find(World());
        ASSERT_NE(Hazards, nullptr);
        APlayerController* PC = World()->GetFirstPlayerController();
        ASSERT_NE(PC, nullptr);
        Player = PC->GetPawn<AMorvekPlayerCharacter>();
        ASSERT_NE(Player, nullptr);
        // The settling time depends on the rate: 60 frames are 0.6 s at 100 steps a second and 2.5
        // s at 24.
        Step(60);
    }

    // Stands the player at (X, 0) on the deck and lets her settle.
    void StandAt(double X, int32 Frames = 30)
    {
        // The height is that of her centre. With the 88 cm from centre to feet used below, her
        // feet start at 12 and she drops the rest during the frames that follow.
        Player->PlaceAt(FVector(X, 0.0, 100.0), 1.0f);
        Step(Frames);
    }

    int32 Count(EDefenseOutcome Outcome) const { return int32(std::count(Hazards->Outcomes.begin(), Hazards->Outcomes.end(), Outcome)); }

    // Steps until the hazard has ended (at most Seconds).
    void RunOut(EMorvekArenaHazard Hazard, double Seconds, const std::function<void()>& EachFrame = {})
    {
        // Seconds become frames at the 100 steps a second that SetUp opens with, so 8.0 allows 800
        // steps. A waiting delayed start keeps the loop going, since a hazard queued there is not
        // active yet. Reaching the limit fails nothing here, so callers check the end state
        // themselves.
        for (int32 I = 0; I < int32(Seconds * 100.0) && (Hazards->IsHazardActive(Hazard) || !Hazards->DelayedStarts.empty()); ++I)
        {
            // The callback comes before the step, so a position it sets is the one that frame is
            // simulated with.
            if (EachFrame)
                EachFrame();
            Step();
        }
    }

    AMorvekArenaHazards* Hazards = nullptr;
    AMorvekPlayerCharacter* Player = nullptr;
};
}

TEST_F(ArenaStrikes, ASlamStrikesOnceUnderItsClawAndLeavesHerOutsideOrOnTop)
{
    StandAt(-1300.0);
    // The checks after the landing take 0.3 s and then 160 steps of 10 ms, 1.9 s past the last
    // impact. A hold of 3 s keeps the claws down for all of it.
    Hazards->Tuning.ClawSlam.HoldSeconds = 3.0f;
    ASSERT_TRUE(Hazards->StartHazardByName("ClawSlam", nullptr));
    ASSERT_EQ(Hazards->SlamClaws.size(), 3u);
    const float LastImpact = Hazards->SlamClaws.back().ImpactSeconds;
    while (World()->GetTimeSeconds() < LastImpact + 0.3)
        Step();
    // One strike and one outcome together mean that the two claws that came down elsewhere
    // recorded nothing, not even an evasion.
    EXPECT_EQ(Hazards->StrikesLanded, 1) << "only the middle claw came down on her";
    EXPECT_EQ(Hazards->Outcomes.size(), 1u);
    EXPECT_EQ(Hazards->CountBuiltClaws(), 3);
    EXPECT_FALSE(Hazards->IsInsideClaw(Player->GetActorLocation())) << Player->GetActorLocation().ToString();
    for (const FMorvekSlamClaw& Claw : Hazards->SlamClaws)
        EXPECT_TRUE(Claw.bLanded);

    // A landed step holds her: dropped onto the middle step she stands on its top.
    const FMorvekSlamClaw& Middle = Hazards->SlamClaws[1];
    const float Top = Hazards->GetClawSurfaceHeightAt(FVector(Middle.Target.X, 0.0, 0.0));
    ASSERT_GT(Top, 100.0f);
    // Her centre at Top + 150 puts her feet 62 cm above the step, so she has to fall and be caught
    // by it.
    Player->PlaceAt(FVector(Middle.Target.X, 0.0, Top + 150.0), 1.0f);
    Step(80);
    EXPECT_NEAR(Player->GetActorLocation().Z - 88.0, Top, 30.0) << "feet on the step";
    // The 30 cm tolerance above would hide slow sinking or sliding. Her height is taken again
    // after another 0.8 s and may differ by only 2 cm.
    const double Standing = Player->GetActorLocation().Z;
    Step(80);
    EXPECT_NEAR(Player->GetActorLocation().Z, Standing, 2.0) << "she stays on it";

    RunOut(EMorvekArenaHazard::ClawSlam, 8.0);
    EXPECT_FALSE(Hazards->bClawSlamRunning);
    EXPECT_EQ(Hazards->CountBuiltClaws(), 0) << "lifted claws leave no steps";
}

TEST_F(ArenaStrikes, AClawJudgesThePlayerWhereSheStoodWhenItCameDown)
{
    // She slides out from under the middle claw at a speed that takes her out of its footprint
    // 12 ms before or after it lands: only the later one is struck, at every rate, though the
    // frame that lands the claw comes up to a step after its time.
    for (const double Fps : {24.0, 30.0, 60.0, 75.0, 144.0})
        for (const double Lead : {-0.012, 0.012})
        {
            // Each pair of rate and lead gets its own scene, so the movement settings changed
            // below and the landed claws do not carry over.
            Open(Fps);
            StandAt(-1300.0, int32(Fps / 2.0));
            ASSERT_TRUE(Hazards->StartHazardByName("ClawSlam", nullptr));
            ASSERT_EQ(Hazards->SlamClaws.size(), 3u);
            const int32 Arm = Hazards->SlamClaws[1].ArmIndex;
            const double Impact = Hazards->SlamClaws[1].ImpactSeconds;
            std::vector<FMorvekClawFootprintBox> Boxes;
            // The footprint is taken from the pose the claw will land in, so its edge is known
            // before the claw comes down.
            Hazards->GetClawFootprint(Arm, Hazards->SlamClaws[1].TargetPose, Boxes);
            const FVector From = Player->GetActorLocation();
            int32 Box = -1;
            ASSERT_TRUE(AMorvekArenaHazards::FindFootprintBox(Boxes, From, 20.4f, Box));
            double Out = 0.0, Dir = 0.0;
            // Searches outward in half centimetre steps, left before right at each distance, and
            // keeps the first spot clear of the footprint. If the left clears at 200 and the right
            // at 150.5, Out is 150.5 and Dir is 1.
            for (double D = 1.0; D < 800.0 && Dir == 0.0; D += 0.5)
                for (const double S : {-1.0, 1.0})
                    if (Dir == 0.0 && !AMorvekArenaHazards::FindFootprintBox(Boxes, From + FVector(S * D, 0.0, 0.0), 20.4f, Box))
                    {
                        Out = D;
                        Dir = S;
                    }
            ASSERT_NE(Dir, 0.0);
            UCharacterMovementComponent* Move = Player->GetCharacterMovement();
            // Without acceleration, friction or braking nothing slows her between frames, so the
            // time she crosses the edge follows from her speed alone.
            Move->MaxAcceleration = 0.0f;
            Move->GroundFriction = 0.0f;
            Move->BrakingDecelerationWalking = 0.0f;
            // Distance over remaining time. With 120 cm to go and the impact 1 s away, a lead of
            // 0.012 gives 120 / 1.012, about 118.6 cm/s, and -0.012 gives about 121.5. At 24 steps
            // a second a frame lasts 41.7 ms, longer than the 24 ms between the two crossings.
            const FVector Velocity(Dir * Out / (Impact + Lead - World()->GetTimeSeconds()), 0.0, 0.0);
            const int32 Before = Hazards->StrikesLanded;
            while (!Hazards->SlamClaws[1].bLanded && World()->GetTimeSeconds() < Impact + 1.0)
            {
                Move->Velocity = Velocity;
                Step();
            }
            const bool bStruck = Hazards->StrikesLanded > Before;
            EXPECT_EQ(bStruck, Lead > 0.0) << Fps << " fps, out " << Lead << " s after the claw's time, at x " << Player->GetActorLocation().X;
        }
}

TEST_F(ArenaStrikes, TheBarrageStrikesAStillPlayerEveryStabAndMissesAMovingOne)
{
    StandAt(-1000.0);
    ASSERT_TRUE(Hazards->StartHazardByName("ClawBarrage", nullptr));
    RunOut(EMorvekArenaHazard::ClawBarrage, 15.0);
    // The expected number is read from the tuning, so changing the count of stabs does not break
    // the test.
    EXPECT_EQ(Hazards->StrikesLanded, Hazards->Tuning.ClawBarrage.Strikes);

    StandAt(-1500.0);
    ASSERT_TRUE(Hazards->StartHazardByName("ClawBarrage", nullptr));
    size_t Seen = 0;
    double X = -1500.0;
    RunOut(EMorvekArenaHazard::ClawBarrage, 15.0, [&] {
        // A longer list means a new mark was laid. She moves once for each growth, from -1500 to
        // -800 and then -100, before the next step runs.
        if (Hazards->Stabs.size() > Seen)
        {
            // Each mark sends her on, well out of its circle.
            Seen = Hazards->Stabs.size();
            X += 700.0;
            Player->PlaceAt(FVector(X, 0.0, 100.0), 1.0f);
        }
    });
    EXPECT_EQ(Hazards->StrikesLanded, 0);
}

TEST_F(ArenaStrikes, FeetAboveTheWaveEvadeItAndStandingInItHits)
{
    struct FCase
    {
        double FeetZ;
        bool bHit;
    };
    const FCase Cases[] = {{0.0, true}, {160.0, false}};
    for (const FCase& C : Cases)
    {
        StandAt(-600.0);
        ASSERT_TRUE(Hazards->StartHazard(EMorvekArenaHazard::Wave));
        Hazards->SlamClaws.clear();   // no shelter steps: only the water decides
        RunOut(EMorvekArenaHazard::Wave, 20.0, [&] {
            if (C.FeetZ > 0.0)
            {
                // She is put back each frame with her centre at 160 + 88 = 248, and her velocity
                // is cleared so that falling speed does not build up while the wave passes.
                Player->PlaceAt(FVector(-600.0, 0.0, C.FeetZ + 88.0), 1.0f);
                Player->GetCharacterMovement()->Velocity = FVector::ZeroVector;
            }
        });
        EXPECT_FALSE(Hazards->bWaveRunning) << C.FeetZ;
        // The two checks mirror each other: a hit must come without an evasion and an evasion
        // without a hit.
        EXPECT_EQ(Count(EDefenseOutcome::Hit) > 0, C.bHit) << C.FeetZ;
        EXPECT_EQ(Count(EDefenseOutcome::Evaded) > 0, !C.bHit) << C.FeetZ;
        EXPECT_LE(Hazards->Outcomes.size(), 1u) << "strip 0 alone covers her lane, once";
    }
}

TEST_F(ArenaStrikes, ACollapsingStairSinksItsStepsLowestFirstWhileTheDeckFloods)
{
    StandAt(-1300.0);
    ASSERT_TRUE(Hazards->StartHazardByName("CollapsingStair", nullptr));
    const int32 Claws = int32(Hazards->SlamClaws.size());
    ASSERT_EQ(Claws, 3);
    // The wave comes from the delayed start and finds the steps standing.
    ASSERT_GT(StepUntil([&] { return Hazards->bWaveRunning; }, 600), 0);
    EXPECT_TRUE(Hazards->bCollapsingWave);
    ASSERT_GT(StepUntil([&] { return Hazards->bFlooding; }, 2000), 0);
    // The wait ends on the frame where two of the three steps are gone, the moment when the
    // survivor can be examined.
    ASSERT_GT(StepUntil([&] { return Hazards->CollapsedSteps == 2; }, 1000), 0);
    int32 Standing = 0;
    const FMorvekSlamClaw* Highest = nullptr;
    // A step stands while it has landed and is not done. Highest is simply the last one found,
    // which the count of one makes the survivor; its height is what shows that it was the tallest.
    for (const FMorvekSlamClaw& Claw : Hazards->SlamClaws)
        if (Claw.bLanded && !Claw.bDone)
        {
            ++Standing;
            Highest = &Claw;
        }
    ASSERT_EQ(Standing, 1);
    EXPECT_FLOAT_EQ(Highest->TopHeight, 310.0f) << "the highest step outlasts the water";
    RunOut(EMorvekArenaHazard::Wave, 20.0);
    EXPECT_FALSE(Hazards->bFlooding);
    EXPECT_FALSE(Hazards->bWaveRunning);
}

TEST_F(ArenaStrikes, APlayerOutsideTheChannelIsStruckOncePerRound)
{
    StandAt(-1300.0);
    ASSERT_TRUE(Hazards->StartHazardByName("TidalDivide", nullptr));
    std::vector<float> Channels;
    RunOut(EMorvekArenaHazard::TidalDivide, 15.0, [&] {
        // Stores the channel once a round. In round 0 the list is empty and takes a value, then
        // its size of 1 blocks more until CurrentRound is 1. The negative value before the first
        // round is skipped.
        if (Hazards->CurrentRound >= 0 && int32(Channels.size()) <= Hazards->CurrentRound)
            Channels.push_back(Hazards->DivideChannelX);
        // Putting her back each frame keeps a strike from shifting her into the channel.
        Player->PlaceAt(FVector(-1300.0, 0.0, 100.0), 1.0f);
    });
    ASSERT_EQ(Channels.size(), 2u);
    EXPECT_EQ(Hazards->StrikesLanded, 2);
    EXPECT_EQ(Count(EDefenseOutcome::Hit), 2);
    // The product of the two signed distances is negative only when the channels lie on opposite
    // sides of her. Channels at -1800 and -800 give -500 * 500.
    EXPECT_LT((Channels[0] + 1300.0f) * (Channels[1] + 1300.0f), 0.0f) << "the rounds open on both sides of her";
}

namespace
{
class ArenaFlatPlay : public FMorvekFlowTest
{
protected:
    // The scene is left to the test, which starts it without the switch that turns the flat
    // picture off.
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
    }
};
}

TEST_F(ArenaFlatPlay, TheSideViewShowsThePictureAndHidesTheArenaFromTheCamera)
{
    Start("?Scene=Boss", "-ArenaClawsOut");
    Step(30);
    AMorvekArenaFlat* Flat = nullptr;
    for (TActorIterator<AMorvekArenaFlat> It(World()); It; ++It)
        Flat = *It;
    ASSERT_NE(Flat, nullptr);
    ASSERT_FALSE(Flat->bOff);
    EXPECT_TRUE(Flat->bFlatActive);
    EXPECT_TRUE(Flat->bDirectorHiddenFromView) << "the side view is complete";
    EXPECT_TRUE(Flat->Hazards->bFlatMode);
    EXPECT_EQ(Flat->ArmSpritesShown, 4) << "the four far claws stand behind the deck";
    int32 Layers = 0;
    for (const FMorvekFlatLayer& L : Flat->LayerCards)
        Layers += L.Card.Quad && L.Card.Quad->IsVisible() ? 1 : 0;
    EXPECT_GE(Layers, int32(Flat->LayerCards.size()) - 1) << "every layer but the lightning between strikes";

    // The director's pieces are left out of the player's view.
    APlayerController* PC = World()->GetFirstPlayerController();
    ASSERT_NE(PC, nullptr);
    // One hidden actor stands for the whole arena; the view below must expand it into its many
    // primitives.
    ASSERT_EQ(PC->HiddenActors.size(), 1u);
    URenderSceneSubsystem* Scenes = World()->GetSubsystem<URenderSceneSubsystem>();
    FMinimalViewInfo View;
    Scenes->GetView(View);
    EXPECT_GE(View.HiddenPrimitives.size(), 240u);

    // In 3D the picture goes and the arena comes back into view.
    auto* Pawn = PC->GetPawn<AMorvekPlayerCharacter>();
    ASSERT_NE(Pawn, nullptr);
    Pawn->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    Step(5);
    EXPECT_FALSE(Flat->bFlatActive);
    EXPECT_FALSE(Flat->Hazards->bFlatMode);
    EXPECT_TRUE(PC->HiddenActors.empty());
    // The same View is filled again, so the list from the side view has to be replaced for the
    // next check to hold.
    Scenes->GetView(View);
    EXPECT_TRUE(View.HiddenPrimitives.empty());
}
