// The arena test's cases of the claws and the water together: the high-tide stair, the
// collapsing stair, the wave with the tidal divide, and the water questions the boss asks.

#include "SelfTests/MorvekArenaHazardTest.h"

#include "Arena/MorvekArenaHazards.h"
#include "Boss/MorvekBoss.h"
#include "Core/Strings.h"
#include "Player/MorvekPlayerCharacter.h"

#include <cmath>

namespace
{
const FVector2D Lane2D(-400.0, 0.0);

// Tells the moving wave from the flood that can follow it: once bWavePassed is set this is false,
// even if bWaveRunning still holds.
bool UncollapsedWaveRuns(const AMorvekArenaHazards& Hazards)
{
    return Hazards.bWaveRunning && !Hazards.bWavePassed;
}

// With no strip the answer is 0, so a lead time worked out from it is far from the warning and its
// check fails, without a read from an empty array.
float Strip0Start(const AMorvekArenaHazards& Hazards)
{
    return Hazards.Strips.empty() ? 0.0f : Hazards.Strips[0].StartSeconds;
}
}

// Calls the wave by hand onto a stair that is already down. Stage 0 measures the claws, puts the
// player on the highest and calls Wave in the same frame, stage 1 waits for the water to cross,
// and the last stage checks that the claws lift afterwards. The slam's own hold is 1 s, so stage 1
// can show that the stair outlasts it.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeStairSlamThenWave()
{
    FMorvekArenaTestCase Case;
    Case.Name = "High Tide Stair 2D: ClawSlam, then Wave";
    Case.Setup = [this] {
        Hazards->Tuning.ClawSlam.HoldSeconds = 1.0f;
        ResetPlayer(FVector(Lane2D.X, Lane2D.Y, RestZ), ERealityMode::Side2D);
        ReportCheck(RequestHazard("ClawSlam", nullptr), "ClawSlam starts");
    };
    Case.Run = [this](float) {
        const FMorvekArenaWaveTuning& W = Hazards->Tuning.Wave;
        const FMorvekArenaSlamTuning& S = Hazards->Tuning.ClawSlam;
        switch (Stage)
        {
        case 0:
        {
            if (!AreSlamClawsDown())
                return false;
            ReportCheck(SlamStrikeCount() >= 1 && Hazards->SlamClaws[0].ArmIndex >= 0 && SolidClaws() == 3, "the stair is down: low, middle, high",
                        Printf("%d solid", SolidClaws()));
            ReportCheck(NearSlamStrikes() == 0, "all three come from behind the lane");
            bool bRising = true;
            for (int32 K = 0; K < 3; ++K)
                bRising &= K < int32(S.TopHeightsCm.size()) && std::abs(TopAt(LanePoint(K)) - S.TopHeightsCm[size_t(K)]) < 12.0f;
            ReportCheck(bRising, "their heights rise in the set order");
            PlaceOnClaw(2);
            ScratchValue = float(PlayerLocation().X);
            ScratchSeconds = Now();
            // Not a place here: the components carry the arm numbers of the claws, so that after
            // the Wave call the test can tell the same stair from a newly chosen one. The outcomes
            // are cleared next, since the slam may have hit the player at the start place.
            KeptLocation = FVector(Hazards->SlamClaws[0].ArmIndex, Hazards->SlamClaws[1].ArmIndex, Hazards->SlamClaws[2].ArmIndex);
            Outcomes.clear();
            ReportCheck(RequestHazard("Wave", nullptr), "Wave is accepted while the stair is down");
            ReportCheck(Hazards->bClawSlamRunning && Hazards->bWaveRunning, "both are running");
            const bool bSame = SlamStrikeCount() == 3 && Hazards->SlamClaws[0].ArmIndex == int32(KeptLocation.X) &&
                Hazards->SlamClaws[2].ArmIndex == int32(KeptLocation.Z) && SolidClaws() == 3;
            ReportCheck(bSame, "the tide uses the stair that is there", Printf("%d solid", SolidClaws()));
            // The strip's start less the time of the call is the warning the player gets. Called
            // at 30 s with a warning of 2 s, the strip should start at 32 s; any time added for
            // claws to land would show up as a longer lead.
            const float Lead = Strip0Start(*Hazards) - ScratchSeconds;
            ReportCheck(std::abs(Lead - W.WarnSeconds) < 0.05f, "the water needs only its own warning, the claws are already down", Printf("%.2f s", Lead));
            ReportCheck(!RequestHazard("ClawSlam", nullptr), "a second ClawSlam is refused while the stair is down");
            StepCount = 0;
            NextStage();
            return false;
        }
        case 1:
        {
            const float Front = Hazards->GetWaveFrontX(0);
            if (StepCount == 0 && std::abs(Front - ScratchValue) < 420.0f)
            {
                StepCount = 1;
                TakeShot("high_tide_stair");
            }
            // Multiplying by WaveDirection makes the distance positive once the front is past the
            // player, whichever way it runs: front at -900, player at 100 and direction -1 give
            // 1000 cm past. If no outcome comes, the wait ends when the front is the water's
            // thickness plus 900 cm beyond.
            if (Outcomes.empty() && (Front - PlayerLocation().X) * Hazards->WaveDirection <= W.ThicknessCm + 900.0f)
                return false;
            ReportCheck(IsOnlyOutcome(EDefenseOutcome::Evaded), "the water crosses under a player on the stair", Printf("%d outcomes", int32(Outcomes.size())));
            const float Since = Now() - ScratchSeconds;
            ReportCheck(Since > S.HoldSeconds + 0.5f && SolidClaws() == 3, "the stair stays down for the tide, past ClawSlam's own hold",
                        Printf("%.1f s after the call, %d solid", Since, SolidClaws()));
            NextStage();
            return false;
        }
        default:
            if (!IsQuiet())
                return false;
            ReportCheck(SolidClaws() == 0 && SlamStrikeCount() == 0, "when the water has passed the claws lift");
            ReportCheck(Outcomes.size() == 1, "nothing else reached the player", Printf("%d outcomes", int32(Outcomes.size())));
            return true;
        }
    };
    return Case;
}

// Asks for the whole combination by one name and checks that the wave follows the claws without a
// second request. The player sits it out on the middle claw, and the last stage also limits the
// total time.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeStairByName()
{
    FMorvekArenaTestCase Case;
    Case.Name = "High Tide Stair 2D asked for by name";
    Case.Setup = [this] {
        ResetPlayer(FVector(Lane2D.X, Lane2D.Y, RestZ), ERealityMode::Side2D);
        ReportCheck(RequestHazard("HighTideStair", nullptr), "the subsystem starts HighTideStair");
        ReportCheck(Hazards->bClawSlamRunning && !Hazards->bWaveRunning, "the stair comes first");
        ReportCheck(!RequestHazard("HighTideStair", nullptr), "asked for again meanwhile, it is refused");
    };
    Case.Run = [this](float CaseSeconds) {
        const FMorvekArenaWaveTuning& W = Hazards->Tuning.Wave;
        const FMorvekArenaSlamTuning& S = Hazards->Tuning.ClawSlam;
        switch (Stage)
        {
        case 0:
            if (!AreSlamClawsDown())
                return false;
            PlaceOnClaw(1);
            ScratchValue = float(PlayerLocation().X);
            ClearOutcomes();
            NextStage();
            return false;
        case 1:
        {
            // A wave that has not come within 3 s is reported as a failure and ends the case,
            // because the stages after this one need it running.
            if (!Hazards->bWaveRunning)
            {
                if (StageSeconds() <= 3.0f)
                    return false;
                ReportCheck(false, "the tide is called by itself as the stair stands", "no Wave after 3 s");
                return true;
            }
            ReportCheck(StageSeconds() < 0.6f, "the tide is called by itself as the stair stands", Printf("%.2f s after the last claw", StageSeconds()));
            ReportCheck(SolidClaws() == 3 && SlamStrikeCount() == 3, "it uses the stair that is there", Printf("%d solid", SolidClaws()));
            const float Lead = Strip0Start(*Hazards) - Now();
            ReportCheck(std::abs(Lead - W.WarnSeconds) < 0.1f, "the water needs only its own warning", Printf("%.2f s", Lead));
            NextStage();
            return false;
        }
        case 2:
            if (Outcomes.empty() && (Hazards->GetWaveFrontX(0) - PlayerLocation().X) * Hazards->WaveDirection <= W.ThicknessCm + 900.0f)
                return false;
            ReportCheck(IsOnlyOutcome(EDefenseOutcome::Evaded) && DamageTaken == 0.0f, "the water crosses under a player on the stair",
                        Printf("%d outcomes", int32(Outcomes.size())));
            NextStage();
            return false;
        default:
        {
            if (!IsQuiet())
                return false;
            ReportCheck(SolidClaws() == 0 && SlamStrikeCount() == 0, "when the water has passed the claws lift");
            // Both warnings and two staggers, plus 12 s for the crossing and the lifting. With 2 s
            // for the wave, 1 s for the slam and a stagger of 0.25 s the limit is 15.5 s.
            const float Within = W.WarnSeconds + 12.0f + S.WarnSeconds + 2.0f * S.StaggerSeconds;
            ReportCheck(CaseSeconds < Within, "the whole of it is over in good time", Printf("%.1f s", CaseSeconds));
            return true;
        }
        }
    };
    return Case;
}

// The player stands still for the claw's blow, is then set on the open floor for the water, and
// has to be hurt once by each. Nothing clears the outcomes in between, so the second check expects
// two hits and the sum of both damages.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeStairSmashed()
{
    FMorvekArenaTestCase Case;
    Case.Name = "High Tide Stair 2D smashed, then the tide as well";
    Case.Setup = [this] {
        ResetPlayer(FVector(Lane2D.X, Lane2D.Y, RestZ), ERealityMode::Side2D);
        ReportCheck(RequestHazard("HighTideStair", nullptr), "the subsystem starts HighTideStair");
    };
    Case.Run = [this](float CaseSeconds) {
        const FMorvekArenaWaveTuning& W = Hazards->Tuning.Wave;
        const FMorvekArenaSlamTuning& S = Hazards->Tuning.ClawSlam;
        switch (Stage)
        {
        case 0:
        {
            if (!AreSlamClawsDown())
                return false;
            ReportCheck(IsOnlyOutcome(EDefenseOutcome::Hit) && std::abs(DamageTaken - S.Strike.DamageHP) <= 0.01f, "the claw's blow lands, once",
                        Printf("%d outcomes, %.2f damage", int32(Outcomes.size()), DamageTaken));
            ReportCheck(!IsInsideClaw(), "the player ends outside the claw");
            PlaceAt(FVector(LanePoint(0).X - 480.0, 0.0, RestZ));
            // The moment on the case's clock when the middle claw, the second to land, comes down.
            // It can be set against CaseSeconds because the hazard is asked for in Setup. With a
            // stagger of 0.25 s and a warning of 1 s the blow is at 1.25 s, and water at 6.25 s
            // gives a gap of 5 s.
            ScratchSeconds = S.StaggerSeconds + S.WarnSeconds;
            NextStage();
            return false;
        }
        case 1:
        {
            // The wait for the water ends at 20 s. The size test ahead of Outcomes[1] then turns a
            // missing second hit into a failed check and not a read past the end.
            if (Outcomes.size() < 2 && CaseSeconds <= 20.0f)
                return false;
            ReportCheck(Outcomes.size() == 2 && Outcomes[1] == EDefenseOutcome::Hit, "the water is a second hit of its own",
                        Printf("%d outcomes", int32(Outcomes.size())));
            ReportCheck(std::abs(DamageTaken - (W.Strike.DamageHP + S.Strike.DamageHP)) <= 0.01f, "both do their file's damage", Printf("%.2f", DamageTaken));
            const float Gap = CaseSeconds - ScratchSeconds;
            ReportCheck(Gap > 3.0f, "between the two there is time to get up onto a claw", Printf("%.1f s from the claw's blow to the water", Gap));
            NextStage();
            return false;
        }
        default:
            return IsQuiet();
        }
    };
    return Case;
}

// The player walks out from under the claw during the warning, is put on the middle claw once all
// are down, and stays there while the water crosses. The outcomes run on uncleared, so the final
// check covers claws and water alike.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeStairStepOut()
{
    FMorvekArenaTestCase Case;
    Case.Name = "High Tide Stair 2D step out and climb";
    Case.Setup = [this] {
        ResetPlayer(FVector(Lane2D.X, Lane2D.Y, RestZ), ERealityMode::Side2D);
        ReportCheck(RequestHazard("HighTideStair", nullptr), "the subsystem starts HighTideStair");
        // The start X, from which stage 0 works out where to let go: the push stops at -570, some
        // 40 cm short of -610, the middle of the gap, and the slide does the rest.
        ScratchValue = -400.0f;
    };
    Case.Run = [this](float CaseSeconds) {
        switch (Stage)
        {
        case 0:
            // Let go early enough that he slides to rest in the middle of the gap between the two
            // claws' footprints (about x -672 to -548), whatever frame notices the line.
            SetMove(PlayerLocation().X > ScratchValue - 170.0f ? -1.0 : 0.0, 0.0);
            if (!AreSlamClawsDown())
                return false;
            SetMove(0.0, 0.0);
            ReportCheck(Outcomes.empty() && DamageTaken == 0.0f, "no claw touches a player who stepped out from under it",
                        Printf("%d outcomes, at x %.0f", int32(Outcomes.size()), PlayerLocation().X));
            PlaceOnClaw(1);
            NextStage();
            return false;
        case 1:
            if (Outcomes.empty() && CaseSeconds <= 20.0f)
                return false;
            ReportCheck(IsOnlyOutcome(EDefenseOutcome::Evaded) && DamageTaken == 0.0f, "nor the water, which crosses under them",
                        Printf("%d outcomes, %.2f damage", int32(Outcomes.size()), DamageTaken));
            NextStage();
            return false;
        default:
            if (!IsQuiet())
                return false;
            ReportCheck(CountOutcomes(EDefenseOutcome::Hit) == 0 && DamageTaken == 0.0f, "the player took nothing", Printf("%.2f damage", DamageTaken));
            return true;
        }
    };
    return Case;
}

// Runs the tidal divide while the wave is still crossing and moves the player into the channel for
// rounds 0 and 1. The outcomes are not cleared on the way, so a hit at any point fails the last
// stage.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeWaveAndDivide()
{
    FMorvekArenaTestCase Case;
    Case.Name = "Wave and Tidal Divide together 2D";
    Case.Setup = [this] {
        ResetPlayer(FVector(Lane2D.X, Lane2D.Y, RestZ), ERealityMode::Side2D);
        ReportCheck(RequestHazard("Wave", nullptr), "Wave starts");
    };
    Case.Run = [this](float) {
        const FMorvekArenaWaveTuning& W = Hazards->Tuning.Wave;
        // Reads the channel's X afresh at each call, because the next round may open it elsewhere.
        // The player is set 6 cm above the surface there and drops onto it.
        auto PlaceInChannel = [this] {
            const FVector2D Channel(Hazards->DivideChannelX, 0.0);
            PlaceAt(FVector(Channel.X, Channel.Y, TopAt(Channel) + RestZ + 6.0f));
        };
        switch (Stage)
        {
        case 0:
            if (!AreSlamClawsDown() || Now() <= Strip0Start(*Hazards) + 0.5f)
                return false;
            ReportCheck(RequestHazard("TidalDivide", nullptr), "TidalDivide is accepted while the tide crosses");
            ReportCheck(Hazards->IsHazardActive(EMorvekArenaHazard::Wave) && Hazards->IsHazardActive(EMorvekArenaHazard::TidalDivide), "both are running");
            NextStage();
            return false;
        case 1:
        {
            if (Hazards->CurrentRound != 0)
                return false;
            const float Top = TopAt(FVector2D(Hazards->DivideChannelX, 0.0));
            ReportCheck(Top > W.HeightCm, "the channel opens over a claw whose top is above the tide",
                        Printf("channel at %.0f, top %.0f cm", Hazards->DivideChannelX, Top));
            PlaceInChannel();
            ScratchValue = Hazards->DivideChannelX;
            StageFlag = 0;
            NextStage();
            return false;
        }
        case 2:
            if (StageFlag == 0 && Hazards->GetTideLevel() > 0.97f * Hazards->Tuning.TidalDivide.LevelCm)
            {
                StageFlag = 1;
                TakeShot("wave_and_divide");
            }
            // Round 1 needs a second move into its channel. If the divide ends without reaching
            // that round, the case goes on to the final checks and does not wait for it.
            if (Hazards->CurrentRound == 1)
            {
                PlaceInChannel();
                NextStage();
            }
            else if (!Hazards->bDivideRunning)
                NextStage();
            return false;
        default:
        {
            if (!IsQuiet())
                return false;
            const int32 Hits = CountOutcomes(EDefenseOutcome::Hit);
            ReportCheck(Hits == 0 && DamageTaken == 0.0f, "a player who keeps to the channel, up on its claw, is never touched",
                        Printf("%d outcomes, %d hits, %.2f damage", int32(Outcomes.size()), Hits, DamageTaken));
            const int32 Evaded = CountOutcomes(EDefenseOutcome::Evaded);
            // The wave and the divide are each expected to leave an evaded outcome, so a single
            // one would mean that one of the waters did not reach the player.
            ReportCheck(Evaded > 1, "both waters went by", Printf("%d evaded", Evaded));
            ReportCheck(SolidClaws() == 0, "the claws have lifted again");
            return true;
        }
        }
    };
    return Case;
}

// Follows the stair as it falls apart in standing water, counted in steps from the frame the flood
// is first seen. With a step of 2 s the lowest claw goes at 2 s, the middle one at 4 s and the
// water at 6 s, while the highest outlasts it. In between, stage 3 stands the player in the flood
// to time its first hit.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeCollapsingStair()
{
    FMorvekArenaTestCase Case;
    Case.Name = "Collapsing stair 2D";
    Case.LimitSeconds = 60.0f;
    Case.Setup = [this] {
        ResetPlayer(FVector(Lane2D.X, Lane2D.Y, RestZ), ERealityMode::Side2D);
        ReportCheck(RequestHazard("CollapsingStair", nullptr), "the subsystem starts CollapsingStair");
    };
    Case.Run = [this](float) {
        const FMorvekArenaWaveTuning& W = Hazards->Tuning.Wave;
        const float Step = W.CollapseStepSeconds;
        // Returns false whatever it is given, so a stage can finish with one return while the case
        // goes on. bClear decides whether the next stage counts outcomes afresh or adds to those
        // so far.
        auto EndStage = [this](bool bClear) {
            if (bClear)
                ClearOutcomes();
            NextStage();
            return false;
        };
        switch (Stage)
        {
        case 0:
            if (!AreSlamClawsDown())
                return false;
            PlaceOnClaw(2);
            return EndStage(true);
        case 1:
            if (!Hazards->bFlooding)
                return false;
            ReportCheck(IsOnlyOutcome(EDefenseOutcome::Evaded), "the tide crosses under a player on the highest claw", Printf("%d outcomes", int32(Outcomes.size())));
            ReportCheck(SolidClaws() == 3, "the stair still stands when the water has crossed", Printf("%d solid", SolidClaws()));
            ScratchSeconds = Now();
            return EndStage(false);
        case 2:
        {
            if (SolidClaws() != 2)
                return false;
            const float Since = Now() - ScratchSeconds;
            ReportCheck(std::abs(Since - Step) < 0.25f, "the first claw drops away one step after the water has crossed", Printf("%.2f s", Since));
            ReportCheck(TopAt(LanePoint(0)) < 1.0f && TopAt(LanePoint(1)) > 150.0f, "it is the lowest that goes");
            ReportCheck(std::abs(Hazards->FloodLevel - W.HeightCm) < 15.0f, "the tide has stayed on the floor, as deep as the water that hurts",
                        Printf("%.0f cm", Hazards->FloodLevel));
            TakeShot("collapsing_stair_1");
            const FVector2D P = LanePoint(0);
            // The lowest claw has gone, so its place is now flooded floor. Clearing as the stage
            // ends means that stage 3 counts just what happens in the water, and its clock starts
            // as the player enters it.
            PlaceAt(FVector(P.X, P.Y, RestZ));
            return EndStage(true);
        }
        case 3:
        {
            const float T = StageSeconds();
            // The wait ends at the first outcome or after 1.2 s, so T is the delay from entering
            // the water. The checks want a hit within that time, but later than 0.25 s.
            if (Outcomes.empty() && T <= 1.2f)
                return false;
            ReportCheck(IsOnlyOutcome(EDefenseOutcome::Hit), "standing in the flood hurts", Printf("%d outcomes after %.2f s", int32(Outcomes.size()), T));
            ReportCheck(std::abs(DamageTaken - W.Strike.DamageHP) <= 0.01f, "damage is as the file says", Printf("%.2f", DamageTaken));
            ReportCheck(T > 0.25f, "not in the first moment of touching it", Printf("%.2f s", T));
            PlaceOnClaw(2);
            return EndStage(true);
        }
        case 4:
        {
            if (SolidClaws() != 1)
                return false;
            // Timed from the start of the flood and not from this stage, because stage 3 has
            // already used up part of the step.
            const float Since = Now() - ScratchSeconds;
            ReportCheck(std::abs(Since - 2.0f * Step) < 0.25f, "the second drops away one step later", Printf("%.2f s", Since));
            ReportCheck(TopAt(LanePoint(2)) > 250.0f, "only the highest is left");
            TakeShot("collapsing_stair_2");
            return EndStage(false);
        }
        case 5:
            if (Hazards->bFlooding)
                return false;
            ReportCheck(std::abs(StageSeconds() - Step) < 0.25f, "the water stays one step more, then drains", Printf("%.2f s", StageSeconds()));
            ReportCheck(SolidClaws() == 1, "the highest claw outlasts the water");
            return EndStage(false);
        case 6:
            if (!IsQuiet())
                return false;
            // The outcomes were last cleared when stage 3 put the player back on the highest claw,
            // so this covers the second drop, the draining and the final lift.
            ReportCheck(Outcomes.empty() && DamageTaken == 0.0f, "on the highest claw the player is never touched",
                        Printf("%d outcomes, %.2f damage", int32(Outcomes.size()), DamageTaken));
            ReportCheck(SolidClaws() == 0 && SlamStrikeCount() == 0, "the last claw lifts when the water has gone");
            return EndStage(false);
        default:
            if (StageSeconds() <= 0.4f)
                return false;
            ReportCheck(Hazards->FloodLevel < 5.0f && !Hazards->bWaterShown, "the floor is dry again", Printf("%.0f cm", Hazards->FloodLevel));
            return true;
        }
    };
    return Case;
}

// Puts the water queries to the hazard actor in the order their answers change during a
// HighTideStair: nothing asked for, pending, crossing, past the player, gone. Setup asks the first
// two sets around the request with the same place P, so the request alone accounts for the
// difference.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeWaterQuestions()
{
    FMorvekArenaTestCase Case;
    Case.Name = "Water questions for the boss";
    Case.Setup = [this] {
        ResetPlayer(FVector(Lane2D.X, Lane2D.Y, RestZ), ERealityMode::Side2D);
        const FVector P = PlayerLocation();
        const FMorvekArenaWaveTuning& W = Hazards->Tuning.Wave;
        const FMorvekArenaSlamTuning& S = Hazards->Tuning.ClawSlam;
        ReportCheck(AMorvekArenaHazards::Find(this) == Hazards.Get(), "Find gives the arena's hazard actor");
        ReportCheck(!Hazards->IsWaterHazardPending() && Hazards->IsDryAt(P) && Hazards->GetWaterHazardHeight() == 0.0f && !Hazards->bFlooding &&
                        !UncollapsedWaveRuns(*Hazards),
                    "no water before any is asked for");
        ReportCheck(RequestHazard("HighTideStair", nullptr), "the subsystem starts HighTideStair");
        ReportCheck(Hazards->IsWaterHazardPending(), "water is live from the moment it is asked for");
        // The claws come first, then the wave with its own warning, and 0.1 s is allowed between
        // them. With 2 s for the wave, 1 s for the slam and a stagger of 0.25 s that is 2 + 0.1 +
        // 1 + 0.5 = 3.6 s.
        const float Expected = W.WarnSeconds + 0.1f + S.WarnSeconds + 2.0f * S.StaggerSeconds;
        const float Seconds = Hazards->GetSecondsToWater();
        ReportCheck(std::abs(Seconds - Expected) < 0.2f, "the time until it moves is known", Printf("%.2f s, expected %.2f", Seconds, Expected));
        // Two heights are in play: while the water is pending the answer is the crest, but under
        // the player in stage 1 it is HeightCm, the height up to which the water hurts.
        ReportCheck(Hazards->GetWaterHazardHeight() == W.CrestHeightCm, "and how high it will stand", Printf("%.0f cm", Hazards->GetWaterHazardHeight()));
        ReportCheck(!Hazards->IsDryAt(P), "it has not passed the player");
    };
    Case.Run = [this](float) {
        const FMorvekArenaWaveTuning& W = Hazards->Tuning.Wave;
        const FVector L = PlayerLocation();
        // The player is up on a claw, so the water's height is asked for at floor level below
        // them.
        const FVector Floor(L.X, L.Y, 0.0);
        switch (Stage)
        {
        case 0:
            if (!AreSlamClawsDown())
                return false;
            PlaceOnClaw(2);
            ClearOutcomes();
            NextStage();
            return false;
        case 1:
        {
            if (Outcomes.empty())
                return false;
            const float Height = Hazards->GetWaterHeightAt(Floor);
            ReportCheck(std::abs(Height - W.HeightCm) <= 1.0f, "under the player the water hurts up to its file height", Printf("%.0f cm", Height));
            ReportCheck(Hazards->bFlooding || UncollapsedWaveRuns(*Hazards), "a claw top is the only refuge while it crosses");
            ReportCheck(!Hazards->IsDryAt(L) && Hazards->GetSecondsToWater() == 0.0f, "it has not yet passed");
            NextStage();
            return false;
        }
        case 2:
        {
            if (!Hazards->IsDryAt(L))
                return false;
            // The place counts as dry once the water's whole thickness has gone by. With a
            // thickness of 300 cm the front must be between 260 and 380 cm past; the wider margin
            // beyond allows for the distance covered before a frame notices.
            const float Past = float((Hazards->GetWaveFrontX(0) - L.X) * Hazards->WaveDirection);
            ReportCheck(Past > W.ThicknessCm - 40.0f && Past < W.ThicknessCm + 80.0f, "it has passed once its edge is its own depth beyond the player",
                        Printf("%.0f cm past", Past));
            const float Height = Hazards->GetWaterHeightAt(Floor);
            ReportCheck(Height == 0.0f, "no water hurts there any more", Printf("%.0f cm", Height));
            ReportCheck(Hazards->IsWaterHazardPending(), "water is still live elsewhere on the deck");
            NextStage();
            return false;
        }
        case 3:
            // The check belongs in the first frame without pending water, because the claws are
            // already lifting and the hazard will soon be over as well.
            if (Hazards->IsWaterHazardPending())
                return false;
            ReportCheck(Hazards->IsAnyHazardActive(), "the water is gone before the hazard is over: the claws are still lifting");
            ReportCheck(Hazards->GetWaterHazardHeight() == 0.0f && !Hazards->bFlooding && !UncollapsedWaveRuns(*Hazards), "nothing to float above any more");
            NextStage();
            return false;
        default:
            return IsQuiet();
        }
    };
    return Case;
}
