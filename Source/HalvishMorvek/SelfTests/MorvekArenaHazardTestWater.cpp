// The arena test's water cases: the wave on the floor, on the claws and in 3D, going round it,
// and the tidal divide's channel.

#include "SelfTests/MorvekArenaHazardTest.h"

#include "Arena/MorvekArenaHazards.h"
#include "Boss/MorvekBoss.h"
#include "Core/Strings.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Player/MorvekPlayerCharacter.h"

#include <algorithm>
#include <array>
#include <cmath>

// Builds the arena test's timed cases for the wave and the tidal divide. Each maker returns a case
// whose Setup stands the player somewhere and starts the hazard, and whose Run is a small state
// machine over Stage: it returns false to wait, moves on with NextStage, and returns true at the
// end. Outcomes and DamageTaken pile up across stages until ClearOutcomes, so a later stage can
// prove that nothing more arrived. Where they are used, StepCount counts the pictures and
// ScratchValue carries an X position from one stage to the next.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeWave(const FString& Name, bool b3D, const FVector2D& Start, int32 Claw, int32 Strip,
                                                      EDefenseOutcome Expected, const FString& ShotPrefix)
{
    FMorvekArenaTestCase Case;
    Case.Name = Name;
    Case.LimitSeconds = 40.0f;
    Case.Setup = [this, b3D, Start] {
        ResetPlayer(FVector(Start.X, Start.Y, RestZ), b3D ? ERealityMode::FirstPerson3D : ERealityMode::Side2D);
        ReportCheck(RequestHazard("Wave", nullptr), "the subsystem starts Wave");
        StepCount = 0;
    };
    // The lambdas live on inside the returned case, so the parameters are captured by value;
    // ShotPrefix, a reference here, could otherwise dangle.
    Case.Run = [this, Claw, Strip, Expected, ShotPrefix](float CaseSeconds) {
        const FMorvekArenaWaveTuning& W = Hazards->Tuning.Wave;
        const float Dir = Hazards->WaveDirection;
        const float Front = Hazards->GetWaveFrontX(Strip);
        const FVector L = PlayerLocation();
        // Distances left between the front and the player, along the wave's travel, at which the
        // pictures are taken: 1500 and 520 cm before it arrives, then 200 and 1300 cm after it has
        // passed. With Dir 1, the player at 100 and the front at -410, 510 cm remain, so the
        // second picture is due. Pictures wait for stage 1 because stage 0 sets ScratchValue at
        // its very end.
        static constexpr std::array<float, 4> ShotAt = {1500.0f, 520.0f, -200.0f, -1300.0f};
        if (!ShotPrefix.empty() && Stage >= 1 && StepCount < 4 && Hazards->IsAnyHazardActive() &&
            (ScratchValue - Front) * Dir < ShotAt[size_t(StepCount)])
        {
            ++StepCount;
            TakeShot(Printf("%s_%d", ShotPrefix.c_str(), StepCount));
        }
        switch (Stage)
        {
        case 0:
            if (!AreSlamClawsDown() || CaseSeconds <= W.ClawDownSeconds + 0.2f)
                return false;
            ReportCheck(Outcomes.empty() && DamageTaken == 0.0f, "the claws lie down without hurting anyone", Printf("%d outcomes", int32(Outcomes.size())));
            ReportCheck(!IsInsideClaw(), "the player is not left inside a claw", AtText());
            // Claw counts from one, so that 0 can mean a player who stays on the floor.
            if (Claw == 0)
            {
                if (L.Z > RestZ + 20.0f)
                {
                    // A floor player found more than 20 cm up is put back down, 480 cm beyond lane
                    // point 0 on the side away from lane point 2. With those points at -600 and
                    // 600, that is X -1080.
                    const FVector2D P0 = LanePoint(0);
                    const double Away = P0.X < LanePoint(2).X ? -480.0 : 480.0;
                    PlaceAt(FVector(P0.X + Away, P0.Y, RestZ));
                }
            }
            else
                PlaceOnClaw(Claw - 1);
            // Read after the placement above, as it is the reference for the pictures and for the
            // distance in stage 1.
            ScratchValue = float(PlayerLocation().X);
            NextStage();
            return false;
        case 1:
        {
            if (Outcomes.empty())
            {
                // Followed only until the first outcome, so both values describe the player just
                // before it and later movement cannot shift them. ScratchSeconds holds a height
                // here, not a time.
                ScratchValue = float(L.X);
                ScratchSeconds = float(L.Z);
            }
            // Positive once the front is beyond the player, whichever way the wave runs: with Dir
            // -1, the front at 250 and the player at 300, it is 50.
            const float Past = (Front - ScratchValue) * Dir;
            // The wait also ends when the front is 900 cm further on than the water is thick. A
            // missing outcome then fails the distance check below, whose upper bound allows only
            // 120 cm more than the thickness.
            if (Outcomes.empty() && Past <= W.ThicknessCm + 900.0f)
                return false;
            const bool bHit = Expected == EDefenseOutcome::Hit;
            ReportCheck(IsOnlyOutcome(Expected), bHit ? "the water hits a player down in it" : "the water passes under a player who is above it",
                        Printf("%d outcomes, feet at %.0f", int32(Outcomes.size()), ScratchSeconds - RestZ));
            ReportCheck(Past > -20.0f && Past < W.ThicknessCm + 120.0f, "it happens as that strip's leading edge passes the player",
                        Printf("edge %.0f cm past", Past));
            const float Want = bHit ? W.Strike.DamageHP : 0.0f;
            ReportCheck(std::abs(DamageTaken - Want) <= 0.01f, "damage is as the file says", Printf("%.2f", DamageTaken));
            NextStage();
            return false;
        }
        default:
            if (!IsQuiet())
                return false;
            // The outcome of stage 1 is still in the list, so exactly one means the rest of the
            // wave added nothing.
            ReportCheck(Outcomes.size() == 1, "no other strip reached the player", Printf("%d outcomes", int32(Outcomes.size())));
            ReportCheck(SolidClaws() == 0, "the claws have lifted again");
            return true;
        }
    };
    return Case;
}

// The player waits until strip 0 has gone by, then walks 250 cm along +Y, from -1190 to beyond
// -940, into the space behind it while strip 1 has still to arrive.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeWaveGoingRound()
{
    FMorvekArenaTestCase Case;
    Case.Name = "Wave 3D going round it";
    Case.LimitSeconds = 40.0f;
    Case.Setup = [this] {
        ResetPlayer(FVector(0.0, -1190.0, RestZ), ERealityMode::FirstPerson3D);
        ReportCheck(RequestHazard("Wave", nullptr), "the subsystem starts Wave");
    };
    Case.Run = [this](float) {
        const FMorvekArenaWaveTuning& W = Hazards->Tuning.Wave;
        const float Dir = Hazards->WaveDirection;
        const FVector L = PlayerLocation();
        switch (Stage)
        {
        case 0:
        {
            // The order matters: the list is tested before its first element is read, and the
            // strip must have started before its front counts. The extra 60 cm leaves a margin
            // behind the water.
            if (Hazards->Strips.empty() || Now() <= Hazards->Strips[0].StartSeconds ||
                (Hazards->GetWaveFrontX(0) - L.X) * Dir <= W.ThicknessCm + 60.0f)
                return false;
            const float Short = float((L.X - Hazards->GetWaveFrontX(1)) * Dir);
            ReportCheck(Short > 200.0f, "the far strip is still on its way when the middle one has passed", Printf("far edge %.0f cm short", Short));
            NextStage();
            return false;
        }
        case 1:
        {
            UWorld* World = GetWorld();
            // Set again on each call, so that the forward input keeps pointing along +Y.
            if (auto* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr)
                Controller->SetControlRotation(FRotator(0.0, 90.0, 0.0));
            if (L.Y > -940.0)
            {
                SetMove(0.0, 0.0);
                NextStage();
            }
            else
                SetMove(0.0, 1.0);
            return false;
        }
        default:
            if (!IsQuiet())
                return false;
            // Even an Evaded would fail here: the list must be empty, so the water may not have
            // judged the player at all.
            ReportCheck(Outcomes.empty() && DamageTaken == 0.0f, "a player who goes round the water is never touched",
                        Printf("%d outcomes, %.2f damage", int32(Outcomes.size()), DamageTaken));
            ReportCheck(Hazards->StrikesLanded == 0, "the hazard counts no strike");
            return true;
        }
    };
    return Case;
}

// Covers two rounds. In the first the player is in the water or in the channel, as bFirstInWater
// says; for the second the player is always moved into the channel.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeDivide(const FString& Name, bool b3D, const FVector2D& Start, bool bFirstInWater,
                                                        const FString& ShotPrefix)
{
    FMorvekArenaTestCase Case;
    Case.Name = Name;
    Case.LimitSeconds = 30.0f;
    Case.Setup = [this, b3D, Start] {
        ResetPlayer(FVector(Start.X, Start.Y, RestZ), b3D ? ERealityMode::FirstPerson3D : ERealityMode::Side2D);
        // Comes before the request, since the check after it expects the divide to run at once
        // with the claw phase still UnderSea.
        PutArmsUnderSea();
        ReportCheck(RequestHazard("TidalDivide", nullptr), "the subsystem starts TidalDivide");
        ReportCheck(Hazards->bDivideRunning && Hazards->ClawPhase == EMorvekClawPhase::UnderSea, "it starts at once and does not bring the arms out");
        ReportCheck(!RequestHazard("TidalDivide", nullptr), "the same hazard asked for again is refused while it runs");
        StepCount = 0;
        ScratchValue = 0.0f;
    };
    Case.Run = [this, bFirstInWater, ShotPrefix](float CaseSeconds) {
        const FMorvekArenaDivideTuning& D = Hazards->Tuning.TidalDivide;
        const int32 Round = Hazards->CurrentRound;
        const float Tide = Hazards->GetTideLevel();
        const FVector L = PlayerLocation();
        if (!ShotPrefix.empty())
        {
            // StepCount keeps the pictures in order: 0 waits for 70 percent of the warning, 1 for
            // the full tide of round 0, 2 for that of round 1. With LevelCm at 100, a tide picture
            // needs a level above 97.
            if (StepCount == 0 && Round == 0 && CaseSeconds > 0.7f * D.WarnSeconds)
            {
                StepCount = 1;
                TakeShot(ShotPrefix + "_warning");
            }
            if (StepCount >= 1 && StepCount <= 2 && Round == StepCount - 1 && Tide > 0.97f * D.LevelCm)
            {
                TakeShot(Printf("%s_%d", ShotPrefix.c_str(), StepCount));
                ++StepCount;
            }
        }
        switch (Stage)
        {
        case 0:
            if (Round != 0)
                return false;
            // Kept for stage 2, which compares the second channel with it.
            ScratchValue = Hazards->DivideChannelX;
            ReportCheck(std::abs(Hazards->DivideChannelX - L.X) > Hazards->DivideHalfWidth + 60.0f, "the channel opens away from where the player stands",
                        Printf("channel at %.0f, player at %.0f", Hazards->DivideChannelX, L.X));
            ReportCheck(!TestBoss || std::abs(Hazards->DivideChannelX - TestBoss->GetActorLocation().X) > Hazards->DivideHalfWidth,
                        "and not where she stands", Printf("channel at %.0f", Hazards->DivideChannelX));
            ReportCheck(Tide < 1.0f && Outcomes.empty(), "the floor is only marked at first", Printf("level %.0f", Tide));
            // Must follow the distance check, which needs the player where they stood when the
            // channel was chosen.
            if (!bFirstInWater)
                PlaceAt(FVector(Hazards->DivideChannelX, L.Y, RestZ));
            NextStage();
            return false;
        case 1:
            if (bFirstInWater)
            {
                // Time also ends this wait, so a strike that never comes is reported by the checks
                // below.
                if (Outcomes.empty() && CaseSeconds <= D.RiseSeconds + D.WarnSeconds + D.HoldSeconds)
                    return false;
                ReportCheck(IsOnlyOutcome(EDefenseOutcome::Hit), "the water strikes a player it stands over", Printf("%d outcomes", int32(Outcomes.size())));
                // With a warning of 1.5 s and a rise of 0.5 s, the hit must come between 1.45 and
                // 2.1 s of the case.
                ReportCheck(CaseSeconds > D.WarnSeconds - 0.05f && CaseSeconds < D.WarnSeconds + D.RiseSeconds + 0.1f, "as it rises, after the warning",
                            Printf("%.2f s", CaseSeconds));
                ReportCheck(std::abs(DamageTaken - D.Strike.DamageHP) <= 0.01f, "damage is as the file says", Printf("%.2f", DamageTaken));
            }
            else
            {
                if (Tide <= 0.97f * D.LevelCm)
                    return false;
                // No answer may be recorded yet: the Evaded for this rise is expected later, and
                // stage 2 looks for it once round 1 has begun.
                ReportCheck(Outcomes.empty() && DamageTaken == 0.0f, "in the channel the water does not touch the player",
                            Printf("%d outcomes", int32(Outcomes.size())));
            }
            NextStage();
            return false;
        case 2:
            if (Round != 1)
                return false;
            ReportCheck(std::abs(Hazards->DivideChannelX - ScratchValue) > Hazards->DivideHalfWidth, "the second channel is somewhere else",
                        Printf("%.0f then %.0f", ScratchValue, Hazards->DivideChannelX));
            // The size test comes first and guards Outcomes[0]. A player who began in the water
            // had the kind of outcome checked in stage 1, so only the count matters then.
            ReportCheck(Outcomes.size() == 1 && (bFirstInWater || Outcomes[0] == EDefenseOutcome::Evaded), "one answer for the first rise, no more",
                        Printf("%d outcomes", int32(Outcomes.size())));
            PlaceAt(FVector(Hazards->DivideChannelX, L.Y, RestZ));
            // Stage 3 wants a single Evaded and no damage from the second rise alone, so what the
            // first round left behind, a Hit included, must be gone.
            ClearOutcomes();
            NextStage();
            return false;
        case 3:
            if (!IsQuiet())
                return false;
            ReportCheck(IsOnlyOutcome(EDefenseOutcome::Evaded) && DamageTaken == 0.0f, "a player in the channel rides the rise out untouched",
                        Printf("%d outcomes, %.2f damage", int32(Outcomes.size()), DamageTaken));
            ReportCheck(Hazards->ClawPhase == EMorvekClawPhase::UnderSea, "the arms never came out");
            NextStage();
            return false;
        default:
            // Leaves 0.3 s after the hazard has gone quiet before the water must be hidden.
            if (StageSeconds() <= 0.3f)
                return false;
            ReportCheck(!Hazards->bWaterShown && Tide < 1.0f, "the water is gone from the deck");
            return true;
        }
    };
    return Case;
}
