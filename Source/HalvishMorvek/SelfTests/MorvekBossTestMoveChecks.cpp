// The boss test's topic checks about how she moves through the air and over the water: hops and
// dashes around the player, the umbrella float and slam, and the float over the tidal divide.

#include "SelfTests/MorvekBossTest.h"

#include "Arena/MorvekArenaHazards.h"
#include "Boss/MorvekBoss.h"
#include "Effects/MorvekVfxField.h"
#include "Effects/MorvekVfxService.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Framework/World.h"

#include <cmath>

namespace
{
// Height is left out, so a hop or a float never counts as distance: (0, 0, 0) and (300, 400, 900)
// are 500 cm apart.
float Flat(const FVector& A, const FVector& B)
{
    return float(std::hypot(A.X - B.X, A.Y - B.Y));
}

bool LineSaid(const AMorvekBoss& Boss, const char* Line)
{
    return std::find(Boss.LineLog.begin(), Boss.LineLog.end(), FName(Line)) != Boss.LineLog.end();
}
}

// Called again and again until it returns true. Sub-step 0 takes the starting values, sub-step 1
// gathers peaks and sums and judges them after five seconds, and the last one looks at how she
// stands once hopping is off.
bool AMorvekBossTest::CheckHopMovement()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    const float Elapsed = Now() - StageStartSeconds;
    const FVector Ground = Boss->GetGroundLocation();
    const float Distance = Flat(Ground, Player->GetActorLocation());
    const bool b3D = S.View == ERealityMode::FirstPerson3D;
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.3f)
        {
            Boss->bHopAround = true;
            Hop = FHopWatch();
            Hop.StartDistance = Hop.Nearest = Distance;
            // The counters are judged by their growth from here, so hops and dashes made before
            // this point do not count.
            Hop.HopsBefore = Boss->HopCount;
            Hop.DashesBefore = Boss->DashCount;
            Hop.Previous = Ground;
            NextSubStep();
        }
        return false;
    case 1:
    {
        // Extremes are gathered on every call, since the moment of judging may find her standing
        // between two hops.
        Hop.Nearest = FMath::Min(Hop.Nearest, Distance);
        Hop.HighestLift = FMath::Max(Hop.HighestLift, Boss->LiftCm);
        // Adds the size of each step in Y, so 100 cm out and 100 cm back count as 200, not 0.
        Hop.Sideways += float(std::abs(Ground.Y - Hop.Previous.Y));
        if (Boss->LiftCm > 1.0f)
            Hop.AirSeconds += float(GetWorld()->GetDeltaSeconds());
        Hop.DeepestCrouch = FMath::Max(Hop.DeepestCrouch, Boss->GetCrouchAmount());
        Hop.Previous = Ground;
        // Waits for a new dash and at least three ghosts, so the picture shows a trail. Without a
        // service or a field bDashShot stays false, which in 3D fails the dash record below.
        if (!Hop.bDashShot && Boss->DashCount > Hop.DashesBefore)
        {
            UMorvekVfxService* Vfx = UMorvekVfxService::Get(this);
            AMorvekVfxField* Field = Vfx ? Vfx->GetField() : nullptr;
            if (Field && Field->Ghosts.size() > 2)
            {
                Hop.bDashShot = true;
                TakeShot(S.ShotName + "_dash");
            }
        }
        // With a MoveRadius of zero there is no edge to test, and the record about the arena floor
        // then passes with 0 frames.
        if (Boss->MoveRadius > 0.0f && Flat(Ground, Boss->MoveCenter) > Boss->MoveRadius + 1.0f)
            ++Hop.FramesOutside;
        if (!Hop.bHopShot && Boss->LiftCm > 0.75f * Boss->HopHeight && Elapsed > 0.5f)
        {
            Hop.bHopShot = true;
            TakeShot(S.ShotName);
        }
        if (Elapsed < 5.0f)
            return false;
        const int32 Hops = Boss->HopCount - Hop.HopsBefore;
        const int32 Dashes = Boss->DashCount - Hop.DashesBefore;
        // Three hops and three dashes pass; six dashes without a hop do not.
        Record(Hops + Dashes >= 6 && Hops >= 3, Printf("%s: she keeps moving", Name),
               Printf("%d hops and %d dashes in %.0fs, %.1fs of it in the air", Hops, Dashes, Elapsed, Hop.AirSeconds));
        Record(Dashes >= 1 && (!b3D || Hop.bDashShot), Printf("%s: from afar she dashes in%s", Name, b3D ? ", leaving afterimages" : ""), Printf("%d dashes", Dashes));
        Record(Hop.HighestLift >= 0.6f * Boss->HopHeight, Printf("%s: the hops leave the floor", Name), Printf("highest %.0f cm", Hop.HighestLift));
        Record(Hop.DeepestCrouch > 0.9f, Printf("%s: every hop has its crouch and its landing", Name), Printf("deepest %.2f", Hop.DeepestCrouch));
        // She must start beyond 900 cm, or being near would prove nothing; the movement rows ask
        // for 1000 cm. Nearest is the smallest distance seen, not the last one.
        Record(Hop.StartDistance > 900.0f && Hop.Nearest <= Boss->PreferredRange + 120.0f, Printf("%s: she closes in to fighting distance", Name),
               Printf("%.0f cm -> nearest %.0f cm", Hop.StartDistance, Hop.Nearest));
        Record(Hop.FramesOutside == 0, Printf("%s: she stays on the floor of the arena", Name), Printf("%d frames outside", Hop.FramesOutside));
        if (b3D)
            Record(Hop.Sideways > 200.0f, Printf("%s: in 3D she moves in depth as well", Name), Printf("%.0f cm sideways", Hop.Sideways));
        else
            Record(std::abs(Ground.Y - Player->GetActorLocation().Y) <= 1.0, Printf("%s: in the side view she stays on the player's plane", Name));
        Boss->bHopAround = false;
        NextSubStep();
        return false;
    }
    default:
        if (Elapsed < 1.2f)
            return false;
        Record(Boss->LiftCm < 0.5f && !Boss->IsMoving(), Printf("%s: told to stand, she is back on the floor", Name), Printf("%.0f cm up", Boss->LiftCm));
        return true;
    }
}

// Follows AttackClock rather than the stage time, so the judgements fall at set moments of the
// attack: 1.0, 2.6, 2.85 and 3.07 seconds. Height, distance and fold point stored in one sub-step
// are what a later one compares with.
bool AMorvekBossTest::CheckFloatAndSlam()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    const float Elapsed = Now() - StageStartSeconds;
    const float Lift = Boss->LiftCm;
    const float Distance = Flat(Boss->GetGroundLocation(), Player->GetActorLocation());
    const float Clock = Boss->AttackClock;
    // A row with an empty ShotName is judged in the same way but takes no picture; "B23_2D" gives
    // "B23_2D_float".
    auto Shot = [&S, this](const char* Suffix) {
        if (!S.ShotName.empty())
            TakeShot(S.ShotName + Suffix);
    };
    // Kept outside the switch so that the defences go on in whichever sub-step a strike arrives.
    if (SubStep >= 1)
        RunDefence();
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.4f)
        {
            FloatHighest = 0.0f;
            Record(Boss->StartAttackByID(S.AttackID), Printf("%s: attack starts from the data file", Name));
            NextSubStep();
        }
        return false;
    case 1:
        FloatHighest = FMath::Max(FloatHighest, Lift);
        if (Clock >= 1.0f)
        {
            const FString Pose = Boss->GetUmbrellaPoseName();
            Record(FloatHighest > 700.0f, Printf("%s: she jumps very high", Name), Printf("%.0f cm", FloatHighest));
            Record(Str::EqualsIgnoreCase(Pose, "Float"), Printf("%s: the umbrella opens over her", Name), Pose);
            FloatDistanceAtTop = Distance;
            NextSubStep();
        }
        return false;
    case 2:
        // The peak is still followed here, because she may go on rising after the judgement at 1.0
        // seconds.
        FloatHighest = FMath::Max(FloatHighest, Lift);
        if (Clock >= 2.6f)
        {
            // She must have sunk and yet still be high: with a peak of 800 cm she has to be
            // between 380 and 650 cm.
            Record(Lift > 380.0f && Lift < FloatHighest - 150.0f, Printf("%s: she floats down slowly", Name), Printf("%.0f cm up, from %.0f", Lift, FloatHighest));
            // Being close now only counts if she was more than 150 cm off at the top, which shows
            // that she travelled.
            Record(Distance < 60.0f && FloatDistanceAtTop > 150.0f, Printf("%s: floating, she comes over the player", Name),
                   Printf("%.0f cm off -> %.0f cm off", FloatDistanceAtTop, Distance));
            Record(LineSaid(*Boss, "Boss.FloatSlam"), Printf("%s: she says her line", Name));
            Shot("_float");
            NextSubStep();
        }
        return false;
    case 3:
        if (Clock >= 2.85f)
        {
            const FString Pose = Boss->GetUmbrellaPoseName();
            Record(Str::EqualsIgnoreCase(Pose, "Folded") && HasCue("Morvek.B23.Fold"), Printf("%s: she folds the umbrella before she drops", Name), Pose);
            FoldPoint = Boss->GetGroundLocation();
            Shot("_fold");
            NextSubStep();
        }
        return false;
    case 4:
        // The end of the attack also lets this through, so the landing is judged even if the
        // attack is over before 3.07 seconds.
        if (Clock >= 3.07f || !Boss->IsAttacking())
        {
            const float Aside = Flat(Boss->GetGroundLocation(), FoldPoint);
            Record(Lift < 1.0f && Aside < 5.0f, Printf("%s: she comes straight down where she folded it", Name), Printf("%.0f cm up, %.0f cm aside", Lift, Aside));
            Shot("_slam");
            NextSubStep();
        }
        return false;
    default:
        if (!Boss->IsAttacking() && Elapsed > 0.3f)
        {
            JudgeAttack();
            return true;
        }
        return false;
    }
}

// Plays one of two variants, chosen by the words "beside her" in the scenario's name: the player
// walks to her and stays dry, or stands off and is hit. Renaming that row in the table therefore
// changes what is played here.
bool AMorvekBossTest::CheckFloat()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    const float Elapsed = Now() - StageStartSeconds;
    const bool bBeside = Str::Contains(S.Name, "beside her", true);
    // Once she moves on to another attack the clock no longer belongs to this row, so the timed
    // judgements ask for bHers as well.
    const bool bHers = Boss->IsAttacking() && Str::EqualsIgnoreCase(Boss->CurrentAttack.AttackID, S.AttackID);
    const float Clock = Boss->AttackClock;
    const FVector Ground = Boss->GetGroundLocation();
    const float FromHer = Flat(Ground, Player->GetActorLocation());
    const AMorvekArenaHazards* Hazards = AMorvekArenaHazards::Find(this);
    const bool bWallsStand = Hazards && Hazards->bDivideRunning && Hazards->GetTideLevel() >= 0.95f * Hazards->Tuning.TidalDivide.LevelCm;
    auto Shot = [&S, this](const char* Suffix) {
        if (!S.ShotName.empty())
            TakeShot(S.ShotName + Suffix);
    };
    // Sets the input on every call through sub-step 3. If she is at X 500 and the player at X 0,
    // Along is 500 and the player walks towards positive X. Within 200 cm, or outside the time
    // window, the input is zero, so the player stops.
    if (bBeside && SubStep >= 1 && SubStep <= 3)
    {
        const double Along = Ground.X - Player->GetActorLocation().X;
        const bool bWindow = bHers && Clock > 0.75f && Clock < 3.6f;
        Player->SetMoveInput(bWindow && std::abs(Along) > 200.0 ? FVector2D(Along > 0.0 ? 1.0 : -1.0, 0.0) : FVector2D(0.0, 0.0));
    }
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.4f)
        {
            Boss->bForceReality = true;
            const FVector At = Player->GetActorLocation();
            // Puts the player 800 cm from the middle on the side away from her. If she stands 100
            // cm to the positive side, the player goes to -800.
            const double X = Boss->GetActorLocation().X >= Boss->MoveCenter.X ? Boss->MoveCenter.X - 800.0 : Boss->MoveCenter.X + 800.0;
            Player->PlaceAt(FVector(X, At.Y, At.Z), 1.0f);
            Record(Boss->StartAttackByID(S.AttackID), Printf("%s: attack starts from the data file", Name));
            NextSubStep();
        }
        return false;
    case 1:
        if (bHers && Clock >= 2.4f)
        {
            const FString Pose = Boss->GetUmbrellaPoseName();
            const float Off = float(std::abs(Ground.X - Boss->MoveCenter.X));
            Record(Off < 40.0f, Printf("%s: she is over the middle of the floor", Name), Printf("%.0f cm off", Off));
            Record(Boss->LiftCm > 400.0f && Str::EqualsIgnoreCase(Pose, "Float"), Printf("%s: she floats above the water under her open umbrella", Name),
                   Printf("%.0f cm up, pose %s", Boss->LiftCm, Pose.c_str()));
            Record(LineSaid(*Boss, "Boss.Tide"), Printf("%s: she says Boss.Tide", Name));
            Shot("_rising");
            NextSubStep();
        }
        return false;
    case 2:
        // Judged while a wall of her divide stands at its full height, whatever its timings.
        if (bHers && Clock >= 2.4f && bWallsStand)
        {
            Record(bBeside ? FromHer < 380.0f : FromHer > 380.0f, Printf("%s: the player is %s", Name, bBeside ? "in the calm stretch under her" : "out in the water"),
                   Printf("%.0f cm from her place", FromHer));
            Record(Boss->LiftCm > 400.0f, Printf("%s: she is above the water while it stands", Name), Printf("%.0f cm up", Boss->LiftCm));
            Shot("_high");
            NextSubStep();
        }
        else if (!bHers || (Hazards && !Hazards->bDivideRunning && Clock >= 2.4f))
        {
            // Reached when she leaves the row or the divide stops before its walls were seen
            // standing. It records the failure and moves on, rather than waiting for walls that
            // will not come.
            Record(false, Printf("%s: she is above the water while it stands", Name), "the walls never stood");
            NextSubStep();
        }
        return false;
    case 3:
        // Every round has landed once her divide has run out (or she has left the row).
        if (!bHers || (Hazards && !Hazards->bDivideRunning))
        {
            // With 3.0 expected, about 2.95 to 3.05 passes.
            Record(std::abs(DamageTaken - S.ExpectedDamage) <= 0.05f, Printf("%s: the water takes %.1f from the player", Name, S.ExpectedDamage), Printf("took %.2f", DamageTaken));
            Player->SetMoveInput(FVector2D(0.0, 0.0));
            NextSubStep();
        }
        return false;
    case 4:
    {
        const FString Row = Boss->CurrentAttack.AttackID;
        if (Boss->IsAttacking() && !Str::EqualsIgnoreCase(Row, S.AttackID))
        {
            // Either of two follow-up attacks is a right way down, so the row she picks is not
            // fixed.
            Record(Str::EqualsIgnoreCase(Row, "B50_tide_dive") || Str::EqualsIgnoreCase(Row, "B51_tide_soft_landing"), Printf("%s: when the water has gone she comes down", Name), Row);
            Record(Boss->LiftCm > 300.0f, Printf("%s: she comes down from the float, not from the floor", Name), Printf("%.0f cm up", Boss->LiftCm));
            bDownShotTaken = false;
            NextSubStep();
            return false;
        }
        if (Elapsed > 3.0f)
        {
            // No follow-up attack came in time. This ends the check at once, so the records about
            // the floor and the health are not made.
            Record(false, Printf("%s: when the water has gone she comes down", Name), Row);
            return true;
        }
        return false;
    }
    default:
        if (!bDownShotTaken && Elapsed >= 1.0f)
        {
            bDownShotTaken = true;
            Shot("_down");
        }
        if (Boss->IsAttacking() || Elapsed <= 0.5f)
            return false;
        // Cleared again so that a later run of this check can take its own picture.
        bDownShotTaken = false;
        Record(Boss->LiftCm < 5.0f, Printf("%s: she is on the floor again", Name), Printf("%.0f cm up", Boss->LiftCm));
        Record(Player->Health && Player->Health->IsConsistent(), Printf("%s: secure + ghost + lost = max", Name));
        return true;
    }
}
