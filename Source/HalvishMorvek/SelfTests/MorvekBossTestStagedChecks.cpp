// The boss test's topic checks about her staged moments: the shell shield with its flawed plate,
// and the legs coming out.

#include "SelfTests/MorvekBossTest.h"

#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekAttackTarget.h"
#include "Boss/MorvekBoss.h"
#include "Arena/MorvekArenaDirector.h"
#include "Boss/MorvekBossFightSubsystem.h"
#include "Boss/MorvekBossGiant.h"
#include "Boss/MorvekBossSupperStage.h"
#include "Boss/MorvekDiningRoom.h"
#include "Overlays/MorvekDissolve.h"
#include "Overlays/MorvekRealityCrack.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekGameViewport.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/PrimitiveComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <cmath>

namespace
{
// Measures in the ground plane only, so a jump or the different heights of the player and her body
// don't change the result. A player at (0, 0, 90) and a point at (300, 400, 0) are 500 cm apart.
float Flat(const FVector& A, const FVector& B)
{
    return float(std::hypot(A.X - B.X, A.Y - B.Y));
}

// Gives the world heading of V in degrees, from -180 to 180, with height left out; (0, 1) gives
// 90. A flat length under 0.0001 cm (1e-8 squared) has no usable direction and gives 0, which is
// what happens when both ends of the vector are the same place.
float YawOf(const FVector& V)
{
    return V.X * V.X + V.Y * V.Y < 1e-8 ? 0.0f : float(FMath::RadiansToDegrees(std::atan2(V.Y, V.X)));
}

// Counts exact matches over the whole log, so a caller that wants "once" also catches a cue sent
// twice, which a plain presence test would let through.
int32 CountOf(const std::vector<FName>& Log, const char* Name)
{
    return int32(std::count(Log.begin(), Log.end(), FName(Name)));
}
}

// Steers by one tick and has to be called again until it returns true. Forward input is given
// relative to the aim, so the aim is set first. The input stays held between calls and is cleared
// only on arrival; a caller that gives up earlier must zero it itself, or the player walks on.
// Height is ignored in the arrival test.
bool AMorvekBossTest::WalkTo(const FVector& Point, float ToleranceCm)
{
    if (Flat(Player->GetActorLocation(), Point) > ToleranceCm)
    {
        AimAt(Point);
        Player->SetMoveInput(FVector2D(0.0, 1.0));
        return false;
    }
    Player->SetMoveInput(FVector2D(0.0, 0.0));
    return true;
}

// Called again and again: false means "not done yet", true ends the topic. SubStep picks the
// stage, and CounterHPBefore carries her health from one stage to the next, so the stages depend
// on their order. The route is a blocked blow in 2D, a jump against the shield, the Cut into 3D,
// the walk round to the plate, the strike there and a second counter.
bool AMorvekBossTest::CheckShellShield()
{
    const float Elapsed = Now() - StageStartSeconds;
    const URealityComponent* Reality = Player->Reality.Get();
    // What one counter should take off her: with an attack damage of 1 and a multiplier of 2,
    // steps 11 and 13 each expect 2 HP less. Without a combat component it is 0, and those checks
    // would then expect no loss.
    const float CounterDamage = (Player->Combat ? Player->Combat->AttackDamage : 0.0f) * Boss->CounterDamageMultiplier;
    // Worked out afresh on each call, but it means something only once step 1 has stored
    // CounterHPBefore. Steps 3 and 7 read it.
    const bool bUnchanged = std::abs(Boss->HP - CounterHPBefore) <= 1e-8f;
    const AMorvekAttackTarget* Seam = Boss->SeamTarget.Get();
    const FVector Her = Boss->GetActorLocation();
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.4f)
        {
            Record(Boss->StartAttackByID("B03_missing_plate"), "B03: attack starts from the data file");
            NextSubStep();
        }
        return false;
    case 1:
        // Waits for the shield itself and not for a fixed time, with 4 seconds as the limit. The
        // health stored here is the baseline for the blocked blows and for the seam strike in step
        // 11, so any loss in between shows up there as well.
        if (Boss->bShieldUp)
        {
            Record(HasCue("Morvek.B03.ShieldUp"), "B03: shell shield rises after its warning", Printf("%.2fs", Elapsed));
            CounterHPBefore = Boss->HP;
            NextSubStep();
        }
        else if (Elapsed > 4.0f)
        {
            // Uses the same sentence as the passing case, so the harness has one line for this
            // expectation whichever way it goes. Ending here keeps the later steps from striking
            // at a shield that is not up.
            Record(false, "B03: shell shield rises after its warning");
            return true;
        }
        return false;
    case 2:
        if (Elapsed >= 0.25f)
        {
            TakeShot("B03_2D_shield");
            Player->PressAttack();
            NextSubStep();
        }
        return false;
    case 3:
        if (Elapsed >= 0.5f)
        {
            Record(bUnchanged, "B03 2D: a frontal hit does nothing", Printf("boss HP %.1f", Boss->HP));
            Record(HasCue("Morvek.B03.Blocked"), "B03 2D: the blocked hit sends its cue");
            // This push along +X stays held through the jump in step 4 and until step 5 clears it,
            // so the player presses against the shield both on the ground and in the air.
            Player->SetMoveInput(FVector2D(1.0, 0.0));
            NextSubStep();
        }
        return false;
    case 4:
        if (Elapsed >= 0.5f)
        {
            Player->PressJump();
            NextSubStep();
        }
        return false;
    case 5:
        if (Elapsed >= 0.9f)
        {
            Player->SetMoveInput(FVector2D(0.0, 0.0));
            // Signed on purpose: she stands on the +X side, so a player who got past her gives a
            // negative gap and fails. With her at X 300, a player at 100 gives 200 and passes,
            // while one at 350 gives -50.
            const double Gap = Her.X - Player->GetActorLocation().X;
            Record(Gap > 150.0, "B03 2D: the shield cannot be walked through or jumped", Printf("player stopped %.0f cm in front of her", Gap));
            if (Player->Reality)
                Player->Reality->RequestShift(ERealityMode::FirstPerson3D);
            NextSubStep();
        }
        return false;
    case 6:
        // The end of the shift is not enough alone: the duration of the Cut, the grace after it
        // and 0.2 s more must also have passed, so the next blow is not pressed inside the
        // transition.
        if (Reality && !Reality->bShifting && Elapsed >= Reality->PostCutGraceSeconds + Reality->CutDurationSeconds + 0.2f)
        {
            Record(Reality->Mode == ERealityMode::FirstPerson3D, "B03: Cut into 3D while the shield is up");
            Record(Boss->bShieldUp, "B03: the shield is still up after the Cut");
            TakeShot("B03_3D_shield_front");
            Player->PressAttack();
            NextSubStep();
        }
        return false;
    case 7:
        if (Elapsed >= 0.5f)
        {
            // Still compared with the health from step 1, so this line covers the blow in 2D and
            // the one in 3D together.
            Record(bUnchanged, "B03 3D: a frontal hit still does nothing", Printf("boss HP %.1f", Boss->HP));
            NextSubStep();
        }
        return false;
    case 8:
    {
        // Without a seam the plate is taken to be at her own position; the vector is then zero and
        // its yaw 0, so the arithmetic below still works.
        const FVector PlateAt = Seam ? Seam->GetActorLocation() : Her;
        // The turn round her from the player to the plate, by the shorter way. With the plate at
        // 170 degrees and the player at -170 the difference of 340 unwinds to -20, so the player
        // is sent 20 degrees the negative way and not 340 the other.
        const float Signed = FMath::UnwindDegrees(YawOf(PlateAt - Her) - YawOf(Player->GetActorLocation() - Her));
        const float Angle = std::abs(Signed);
        // bRingsShotTaken serves here as the mark of the first tick in this step. The starting
        // angle has to be caught before the player moves, because the side blow below is timed as
        // a share of it.
        if (!bRingsShotTaken)
        {
            bRingsShotTaken = true;
            ShellStartAngle = Angle;
            bShellSideBlowTried = false;
            // The plate may be up to 25 degrees nearer than SeamMinAngle: with a minimum of 120,
            // anything from 95 degrees round passes.
            Record(Angle >= Boss->SeamMinAngle - 25.0f, "B03 3D: the flawed plate is round the back, not on the side she faced", Printf("%.0f degrees round", Angle));
        }
        // The side blow falls once, when the player has come a little under halfway round but is
        // still more than 45 degrees from the plate. From a start of 160 degrees that is between
        // 88 and 45. A start below about 82 leaves no such window (0.55 x 81 is under 45), and the
        // arrival check below then fails because the blow was not tried.
        if (!bShellSideBlowTried && Angle < 0.55f * ShellStartAngle && Angle > 45.0f)
        {
            const float Before = Boss->HP;
            // Hands her the hit directly instead of pressing attack, so the answer does not hang
            // on the swing's reach or timing and the walk is not interrupted. Health is compared
            // within the same call.
            Boss->OnSwordHit(Player, 1.0f);
            bShellSideBlowTried = true;
            Record(std::abs(Boss->HP - Before) <= 1e-8f && Boss->bShieldUp, "B03 3D: the shield stands all the way round: a blow from the side is turned too",
                   Printf("%.0f degrees from the plate", Angle));
            TakeShot("B03_3D_shield_side");
        }
        if (Elapsed > 10.0f)
        {
            // WalkTo has left forward input held on the ticks before, so it is cleared before the
            // topic ends.
            Player->SetMoveInput(FVector2D(0.0, 0.0));
            Record(false, "B03 3D: the player goes round the shield and finds the flawed plate", Printf("still %.0f degrees away", Angle));
            return true;
        }
        if (Angle > 22.0f)
        {
            // Leads the player round in an arc by aiming 38 degrees ahead of the present bearing,
            // on a ring 190 cm outside the shield. The point is renewed each tick and so keeps
            // moving ahead. With a shield radius of 210 the ring is 400; the straight line to a
            // point 38 degrees on comes no nearer to her than 400 x cos 19, about 378, so it does
            // not cut through the shield.
            const float Turn = Signed > 0.0f ? 38.0f : Signed < 0.0f ? -38.0f : 0.0f;
            const float Bearing = FMath::DegreesToRadians(YawOf(Player->GetActorLocation() - Her) + Turn);
            const double R = Boss->ShieldRadius + 190.0;
            // The result is not needed: the point moves on with the player and lies well beyond
            // the 30 cm tolerance, so the walk goes on until the angle is down to 22 degrees.
            WalkTo(FVector(Her.X + R * std::cos(Bearing), Her.Y + R * std::sin(Bearing), Player->GetActorLocation().Z), 30.0f);
            return false;
        }
        // The last stretch leaves the ring for a spot straight out from the plate, 150 cm outside
        // the shield. With the 45 cm tolerance the player ends between 105 and 195 cm outside it.
        const FVector Toward = FVector(PlateAt.X - Her.X, PlateAt.Y - Her.Y, 0.0).GetSafeNormal();
        const FVector Target = Her + Toward * double(Boss->ShieldRadius + 150.0f);
        if (!WalkTo(FVector(Target.X, Target.Y, Player->GetActorLocation().Z), 45.0f))
            return false;
        Player->SetMoveInput(FVector2D(0.0, 0.0));
        AimAt(Her);
        // Arrival alone does not pass: the shield must still be up and the side blow must have
        // been tried on the way.
        Record(Boss->bShieldUp && bShellSideBlowTried, "B03 3D: the player goes round the shield and finds the flawed plate", Printf("%.1fs", Elapsed));
        const float Reach = Player->Combat ? Player->Combat->AttackReach : 0.0f;
        const float Away = Flat(Player->GetActorLocation(), Her);
        // Asks for 150 cm more than the sword's reach between the player and her, so that the
        // swing in step 10 can be put down to the plate and not to her body. With a reach of 180,
        // the player must be over 330 cm away.
        Record(Seam && Seam->bActive && Away > Reach + 150.0f, "B03 3D: the flawed plate can be reached without touching her", Printf("player %.0f cm from her", Away));
        NextSubStep();
        return false;
    }
    case 9:
        if (Elapsed >= 0.3f)
        {
            TakeShot("B03_3D_seam");
            NextSubStep();
        }
        return false;
    case 10:
        if (Elapsed >= 0.15f)
        {
            AimAt(Her);
            Player->PressAttack();
            NextSubStep();
        }
        return false;
    case 11:
        if (Elapsed >= 0.5f)
        {
            // The count separates two expectations below: two breaks from one swing fail "once"
            // but still pass "sends its cue".
            const int32 Breaks = CountOf(Boss->CueLog, "Morvek.B03.SeamBreak");
            Record(Breaks == 1, "B03 3D: one swing at the flawed plate splits the shell once", Printf("%d", Breaks));
            Record(Boss->GetState() == EBossState::Staggered, "B03 3D: a strike on the flawed plate staggers her");
            Record(!Boss->bShieldUp, "B03 3D: the shell splits");
            Record(Breaks > 0, "B03 3D: the seam strike sends its cue");
            // The baseline is still the one from step 1. With 12 HP then and a counter worth 2,
            // she must now be at 10, within 0.05; an earlier blow that had leaked through would
            // fail this line too.
            Record(std::abs(Boss->HP - (CounterHPBefore - CounterDamage)) <= 0.05f, "B03 3D: the seam strike lands with the stagger bonus",
                   Printf("boss HP %.1f -> %.1f", CounterHPBefore, Boss->HP));
            // The new baseline for the second counter, which must take off the same amount again.
            CounterHPBefore = Boss->HP;
            TakeShot("B03_3D_seam_broken");
            NextSubStep();
        }
        return false;
    case 12:
        // The plate was struck from outside her reach, so the player now has to close in to 250 cm
        // before a blow can be aimed at her body.
        if (WalkTo(Her, 250.0f))
        {
            AimAt(Her);
            Player->PressAttack();
            NextSubStep();
        }
        return false;
    default:
        if (Elapsed < 0.5f)
            return false;
        Record(std::abs(Boss->HP - (CounterHPBefore - CounterDamage)) <= 0.05f, "B03 3D: a second counter lands during the long stagger",
               Printf("boss HP %.1f -> %.1f", CounterHPBefore, Boss->HP));
        // The arena's claws can hit during this topic, so their share is taken off: 2 HP taken
        // with 2 of it from claws passes, while 3 taken with 2 from claws means something else
        // hurt the player.
        Record(std::abs(DamageTaken - ClawDamageTaken) <= 1e-8f, "B03: the shield itself never hurts the player",
               Printf("%.1f taken, %.1f of it from the arena's claws", DamageTaken, ClawDamageTaken));
        return true;
    }
}

// Plays the row B20_legs_out and looks in at moments of the boss's own AttackClock, while Elapsed
// serves for the settling waits and the time limit. The same steps run for each scenario of this
// topic; the fight variant adds the checks on the cracking picture and the flip to 3D.
bool AMorvekBossTest::CheckLegsMoment()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    const float Elapsed = Now() - StageStartSeconds;
    const float Clock = Boss->AttackClock;
    // The screenshot name also chooses the variant. Renaming "Legs_fight" in the scenario list
    // would silently drop the checks that hang on bFight.
    const bool bFight = Str::EqualsIgnoreCase(S.ShotName, "Legs_fight");
    const URealityComponent* Reality = Player->Reality.Get();
    const bool bShoulder = Reality && Reality->bThirdPerson;
    FAttackTiming Row;
    UMorvekAttackData* Data = UMorvekAttackData::Get(this);
    // Fetched on each call because Row is local and steps 2 and 3 need its LegsOutSeconds. A
    // missing row ends the topic before anything is started.
    if (!Data || !Data->FindAttack("B20_legs_out", Row))
    {
        Record(false, Printf("%s: the row is in the data file", Name));
        return true;
    }
    // Steps 1 to 4 wait for the attack clock or for the legs, which might not come if the attack
    // breaks off; the limit turns that into a failed line with the step's number.
    if (SubStep >= 1 && SubStep <= 4 && Elapsed > 8.0f)
    {
        Record(false, Printf("%s: the moment runs its course", Name), Printf("stuck at step %d", SubStep));
        return true;
    }
    auto Shot = [&S, this](const char* Suffix) {
        if (!S.ShotName.empty())
            TakeShot(S.ShotName + Suffix);
    };
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.4f)
        {
            Record(!Boss->bLegsOut, Printf("%s: she begins as the woman with the umbrella, no crab legs", Name));
            Shot("_before");
            if (bFight)
            {
                // Must be set before the attack is started below. The crack count is taken at the
                // same point, so a crack from an earlier scenario cannot pass for this one, and -1
                // marks that the crack has not been looked at yet.
                Boss->bForceReality = true;
                LegsCrackSeenAt = -1.0f;
                const UMorvekRealityCrack* Crack = UMorvekRealityCrack::Get(this);
                LegsCrackCountAtStart = Crack ? Crack->CrackCount : 0;
            }
            // Taken before the attack can move the camera; the last step compares the view with
            // it.
            bLegsShoulderAtStart = bShoulder;
            Record(Boss->StartAttackByID("B20_legs_out"), Printf("%s: attack starts from the data file", Name));
            NextSubStep();
        }
        return false;
    case 1:
        if (bFight && LegsCrackSeenAt < 0.0f && Clock >= 0.64f)
        {
            LegsCrackSeenAt = Clock;
            const UMorvekRealityCrack* Crack = UMorvekRealityCrack::Get(this);
            // Asks for a new crack that is still on screen: the count has risen since the start,
            // there are lines to draw, and its clock has not run past hold, grow and fade
            // together. A count going from 3 to 4 passes only while those times last.
            const bool bCracked = Crack && Crack->CrackCount > LegsCrackCountAtStart && !Crack->Lines.empty() &&
                                  Crack->Clock < Crack->HoldSeconds + Crack->GrowSeconds + Crack->FadeSeconds;
            Record(bCracked, Printf("%s: the picture cracks from the edges", Name));
            Shot("_flipping");
        }
        if (Clock >= 0.9f)
        {
            const FString Pose = Boss->GetUmbrellaPoseName();
            Record(Str::EqualsIgnoreCase(Pose, "Shut") && !Boss->bLegsOut, Printf("%s: first the umbrella snaps shut", Name), Pose);
            Record(std::find(Boss->LineLog.begin(), Boss->LineLog.end(), FName("Boss.LegsOut")) != Boss->LineLog.end(), Printf("%s: she says her line", Name));
            CounterHPBefore = Boss->HP;
            // The hit is given to her directly, so unchanged health shows that she refused it and
            // not that a swing missed.
            Boss->OnSwordHit(Player, 1.0f);
            Record(Boss->IsUntouchablePose() && std::abs(Boss->HP - CounterHPBefore) <= 1e-8f, Printf("%s: the moment cannot be cut short with the sword", Name));
            Shot("_shut");
            NextSubStep();
        }
        return false;
    case 2:
        if (Boss->bLegsOut)
        {
            // Allows 0.01 s early for rounding and 0.1 s late because the legs are noticed on the
            // first tick after they appear. With 1.5 s in the row, a clock from 1.49 to 1.60
            // passes.
            Record(Clock >= Row.LegsOutSeconds - 0.01f && Clock <= Row.LegsOutSeconds + 0.1f, Printf("%s: the legs come out at the row's moment", Name),
                   Printf("%.2fs of %.2fs", Clock, Row.LegsOutSeconds));
            Record(HasCue("Morvek.LegsOut"), Printf("%s: the legs-out cue is sent", Name));
            if (bFight)
            {
                Record(Reality && Reality->Mode == ERealityMode::FirstPerson3D && bShoulder, Printf("%s: after her flips the legs burst out in 3D, over the shoulder", Name));
                Shot("_legs_in_3D");
            }
            NextSubStep();
        }
        return false;
    case 3:
        if (Clock >= Row.LegsOutSeconds + 0.6f)
        {
            Shot("_bursting");
            Record(Boss->CameraBlend > 0.8f, Printf("%s: the camera gives the moment room", Name), Printf("weight %.2f", Boss->CameraBlend));
            // Recorded only when the world is 3D at this moment, so a run in the side view has one
            // line fewer here.
            if (Reality && Reality->Mode == ERealityMode::FirstPerson3D)
                Record(bShoulder, Printf("%s: in 3D the view steps back over the shoulder", Name));
            NextSubStep();
        }
        return false;
    case 4:
        if (Clock >= 3.0f)
        {
            const FString Pose = Boss->GetUmbrellaPoseName();
            Record(Str::EqualsIgnoreCase(Pose, "Tall"), Printf("%s: she stands tall on the legs, the umbrella open again", Name), Pose);
            const int32 Cracks = CountOf(Boss->CueLog, "Morvek.B20.Crack");
            // Exactly eight over the whole cue log: a missing leg and a doubled crack both fail.
            Record(Cracks == 8, Printf("%s: one crack for each of the eight legs", Name), Printf("%d", Cracks));
            Shot("_tall");
            NextSubStep();
        }
        return false;
    case 5:
        // The checks after the moment wait until she is idle again, so they judge her in her
        // normal state and not in the tail of the attack.
        if (Boss->GetState() == EBossState::Idle && Elapsed > 0.3f)
            NextSubStep();
        return false;
    default:
        if (Elapsed < 0.6f)
            return false;
        JudgeAttack();
        Record(Boss->bLegsOut && !Boss->IsUntouchablePose(), Printf("%s: the legs stay out, and she can be fought again", Name));
        // The blend has to be nearly gone and the shoulder view has to match the start, whichever
        // it was; a run that began over the shoulder must end there.
        Record(Boss->CameraBlend < 0.05f && bShoulder == bLegsShoulderAtStart, Printf("%s: the camera is handed back as it was", Name), Printf("weight %.2f", Boss->CameraBlend));
        Shot("_after");
        return true;
    }
}

// Ends the fight begun by CheckSupperInDining and puts the boss back for the next scenario. The
// phase, chase and health settings get fixed values, while the movement, aggro and
// guaranteed-attack settings come from the Supper record. That record is filled in step 0, so this
// must not run before it. The two time-outs and the last step all call it.
void AMorvekBossTest::EndSupperFight()
{
    if (UMorvekBossFightSubsystem* Fight = UMorvekBossFightSubsystem::Get(this))
        Fight->BeginFight(nullptr);
    Boss->bUsePhaseDirector = false;
    Boss->bFalseVictoryEnding = false;
    Boss->bChasePlayer = false;
    Boss->bAutoAttack = false;
    Boss->MaxHP = 12.0f;
    // The fight's arena settings stay out of the scenarios after this one.
    Boss->MoveCenter = Supper.MoveCenter;
    Boss->MoveRadius = Supper.MoveRadius;
    Boss->bUseSpawnAsMoveCenter = Supper.bUseSpawnAsMoveCenter;
    Boss->AggroRange = Supper.AggroRange;
    Boss->GuaranteedAttackIDs = Supper.GuaranteedAttackIDs;
}

// Follows one attack from the deck to the dining room and back. The stage is asked for anew on
// each call, and whether it exists tells the check where the fight is: step 1 waits for it to
// appear, step 6 for it to go. The Supper record holds what stood before, for the comparisons on
// return.
bool AMorvekBossTest::CheckSupperInDining()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    UMorvekBossFightSubsystem* Fight = UMorvekBossFightSubsystem::Get(this);
    if (!Fight)
    {
        Record(false, Printf("%s: fight subsystem exists", Name));
        return true;
    }
    AMorvekBossSupperStage* Stage = Fight->GetSupperStage();
    const AMorvekDiningRoom* Room = Stage ? Stage->Room.Get() : nullptr;
    const float Elapsed = Now() - StageStartSeconds;
    const bool bIn = Boss->IsAttacking();
    const FVector PlayerAt = Player->GetActorLocation();
    auto Shot = [&S, this](const char* Suffix) {
        if (!S.ShotName.empty())
            TakeShot(S.ShotName + Suffix);
    };
    const UCameraComponent* Camera = Player->Camera.Get();
    URealityComponent* Reality = Player->Reality.Get();
    // The scripted defence waits until the arrival checks of step 2 are done, then runs through
    // the strikes and the short pause after them.
    if (SubStep >= 3 && SubStep <= 4)
        RunDefence();
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.4f)
        {
            // These settings must be saved before BeginFight, which brings in the fight's own;
            // taken afterwards, EndSupperFight would put back the wrong ones.
            Supper.MoveCenter = Boss->MoveCenter;
            Supper.MoveRadius = Boss->MoveRadius;
            Supper.bUseSpawnAsMoveCenter = Boss->bUseSpawnAsMoveCenter;
            Supper.AggroRange = Boss->AggroRange;
            Supper.GuaranteedAttackIDs = Boss->GuaranteedAttackIDs;
            Fight->BeginFight(Boss);
            // Switched off after BeginFight and before the attack starts, so the row under test is
            // not mixed with attacks or movement of her own choosing.
            Boss->bAutoAttack = false;
            Boss->bChasePlayer = false;
            // Both places are noted before the attack carries the pair away; step 6 measures the
            // return against them.
            Supper.PlayerDeck = PlayerAt;
            Supper.BossDeck = Boss->GetActorLocation();
            if (Camera)
            {
                const FPostProcessSettings& P = Camera->PostProcessSettings;
                Supper.bGradeOverride = P.bOverride_ColorGain;
                Supper.Grade = P.ColorGain;
            }
            Supper.NearClip = Reality ? Reality->SideNearClipMargin : 0.0f;
            CounterHPBefore = Boss->HP;
            Record(Boss->StartAttackByID(S.AttackID), Printf("%s: attack starts from the data file", Name));
            NextSubStep();
        }
        return false;
    case 1:
        if (Stage && Room)
        {
            // Far means over 100 m, heights included. The lane is given relative to the room: a
            // room at Y 5000 with a LaneY of 20 puts the player at 5020, within 5 cm.
            const float Away = float((PlayerAt - Supper.PlayerDeck).Size());
            const double LaneY = Room->GetActorLocation().Y + Room->LaneY;
            Record(Away > 10000.0f && std::abs(PlayerAt.Y - LaneY) <= 5.0, Printf("%s: the player is put on the table lane of a dining room far from the deck", Name),
                   Printf("%.0f m away", Away / 100.0f));
            const float Gap = Flat(PlayerAt, Boss->GetActorLocation());
            Record(Boss->IsGiantShown() && std::abs(Gap - Stage->BossAhead) <= 5.0f, Printf("%s: the boss comes along unseen, a few steps up the lane", Name));
            const float ToFirst = Boss->GetSecondsToHit(0);
            Record(ToFirst >= 1.5f, Printf("%s: the first strike leaves time to take in the room", Name), Printf("%.2fs away", ToFirst));
            NextSubStep();
        }
        else if (Elapsed > 1.0f)
        {
            Record(false, Printf("%s: the player is put on the table lane of a dining room far from the deck", Name), "no staging");
            EndSupperFight();
            return true;
        }
        return false;
    case 2:
        if (Elapsed >= 0.8f)
        {
            // The room's origin is level with the table top and the player's location is the
            // middle of the body, so standing on the table reads as 75 to 105 cm and not as 0.
            // With no room the value is far below that and fails.
            const double Above = Room ? PlayerAt.Z - Room->GetActorLocation().Z : -1e9;
            Record(Player->IsMovingOnGround() && Above >= 75.0 && Above <= 105.0, Printf("%s: the player stands on the table top", Name), Printf("%.0f cm above it", Above));
            Record(Camera && Camera->PostProcessSettings.bOverride_ColorGain && Reality && Reality->SideNearClipMargin > 0.0f,
                   Printf("%s: the dining room's grade and near clip are on the camera", Name));
            // Keeps the largest distance over all hits, so one strike still aimed at the deck is
            // enough to fail: the deck is over 10000 cm away and the limit is 3000.
            float Farthest = 0.0f;
            for (int32 I = 0; I < int32(Boss->CurrentAttack.Hits.size()); ++I)
                Farthest = FMath::Max(Farthest, Flat(Boss->GetHitCenter(I), PlayerAt));
            Record(Farthest < 3000.0f, Printf("%s: every strike to come is aimed in the dining room", Name), Printf("farthest %.0f cm from the player", Farthest));
            Shot("_arrive");
            NextSubStep();
        }
        return false;
    case 3:
        if (bIn)
        {
            const float ToFirst = Boss->GetSecondsToHit(0);
            const float ToThird = Boss->GetSecondsToHit(2);
            // Each warning is photographed once, in the last moments before its strike: 0.3 s
            // before the first hit and 0.35 s before the third, which has index 2.
            if (!bWarningShotTaken && ToFirst > 0.0f && ToFirst <= 0.3f)
            {
                bWarningShotTaken = true;
                Shot("_warning");
            }
            else if (!bRingsShotTaken && ToThird > 0.0f && ToThird <= 0.35f)
            {
                bRingsShotTaken = true;
                Shot("_overhead_warning");
            }
            // Looks just after the third hit, within 0.05 s, while the fork is still where it
            // struck. ForkTip is a height like the boss's feet, so tips 10 cm above the table pass
            // and 30 cm fail.
            if (!ImpactShotTaken[2] && Stage && ToThird > -0.05f && ToThird <= 0.0f)
            {
                ImpactShotTaken[2] = true;
                const double Tips = Stage->ForkTip - Boss->GetFeetZ();
                Record(std::abs(Tips) < 25.0, Printf("%s: the fork lands on the hit", Name), Printf("tips %.0f cm above the table", Tips));
            }
        }
        if (!bIn && Elapsed > 0.3f)
            NextSubStep();
        return false;
    case 4:
        if (Elapsed >= 0.12f)
        {
            JudgeAttack();
            Record(Stage != nullptr, Printf("%s: the opening is still in the dining room", Name));
            // The hits are judged first, then her health is stored and the counter pressed, so
            // that step 5 sees the loss from this one blow alone.
            Supper.HealthBeforeCounter = Boss->HP;
            Shot("_fork_stuck");
            AimAt(Boss->GetActorLocation());
            Player->SetFacing(1.0f);
            Player->PressAttack();
            NextSubStep();
        }
        return false;
    case 5:
        if (Elapsed >= 0.45f)
        {
            const float Damage = (Player->Combat ? Player->Combat->AttackDamage : 0.0f) * Boss->CounterDamageMultiplier;
            Record(std::abs(Boss->HP - (Supper.HealthBeforeCounter - Damage)) <= 0.05f, Printf("%s: the counter through the prongs lands with the stagger bonus", Name),
                   Printf("boss HP %.1f -> %.1f", Supper.HealthBeforeCounter, Boss->HP));
            // From here on her health must not change again; step 6 compares it after the return.
            Supper.HealthBeforeCounter = Boss->HP;
            NextSubStep();
        }
        return false;
    case 6:
        if (!Stage)
        {
            // The player's height is left out of the comparison, while the boss is measured in
            // full.
            const float PlayerOff = Flat(PlayerAt, Supper.PlayerDeck);
            const float BossOff = float((Boss->GetActorLocation() - Supper.BossDeck).Size());
            Record(PlayerOff < 5.0f && BossOff < 5.0f, Printf("%s: player and boss are back where they stood on the deck", Name),
                   Printf("player off by %.1f cm, boss by %.1f cm", PlayerOff, BossOff));
            // Her health must equal what it was after the counter and also be lower than before
            // the attack. The second part would catch a return that passes only because no damage
            // was done at all.
            Record(std::abs(Boss->HP - Supper.HealthBeforeCounter) <= 1e-8f && Boss->HP < CounterHPBefore && !Boss->IsGiantShown(),
                   Printf("%s: the boss keeps the damage taken at supper and is seen again", Name), Printf("%.1f HP", Boss->HP));
            bool bGrade = Camera != nullptr;
            if (Camera)
            {
                const FPostProcessSettings& P = Camera->PostProcessSettings;
                // Both the override flag and the four colour values must match what step 0 saved,
                // as a grade left switched on would tint the deck even with the right flag
                // elsewhere. Without a camera the check fails.
                bGrade = P.bOverride_ColorGain == Supper.bGradeOverride && std::abs(P.ColorGain.R - Supper.Grade.R) <= 0.001f &&
                         std::abs(P.ColorGain.G - Supper.Grade.G) <= 0.001f && std::abs(P.ColorGain.B - Supper.Grade.B) <= 0.001f &&
                         std::abs(P.ColorGain.A - Supper.Grade.A) <= 0.001f;
            }
            Record(bGrade && Reality && std::abs(Reality->SideNearClipMargin - Supper.NearClip) <= 1e-8f, Printf("%s: the camera grade and side-view near clip are restored", Name));
            int32 Rooms = 0;
            // An actor marked for destruction can still turn up in the walk over the world, so
            // those are not counted as rooms.
            for (TActorIterator<AMorvekDiningRoom> It(GetWorld()); It; ++It)
                if (!It->IsActorBeingDestroyed())
                    ++Rooms;
            Record(Rooms == 0, Printf("%s: the dining room is gone", Name), Printf("%d", Rooms));
            NextSubStep();
        }
        else if (Elapsed > 6.0f)
        {
            Record(false, Printf("%s: player and boss are back where they stood on the deck", Name), "never cut back");
            EndSupperFight();
            return true;
        }
        return false;
    case 7:
        if (Elapsed >= 0.7f)
        {
            Shot("_back_on_deck");
            NextSubStep();
        }
        return false;
    default:
        if (Elapsed < 0.2f)
            return false;
        EndSupperFight();
        return true;
    }
}

// Counts over the whole cue log, so callers compare totals: CheckForkOverhead expects one more
// after the snap than before it.
int32 AMorvekBossTest::CountDreamShifts() const
{
    return Boss ? int32(std::count(Boss->CueLog.begin(), Boss->CueLog.end(), FName("Morvek.DreamShift"))) : 0;
}

// Follows the overhead blow through its cut from the side view to 3D, where the giant takes over
// the swing. Steps 1 and 2 look at the moments before the cut, 3 and 4 at those after it, 5 at the
// falling fork, 6 at the handover and the last step at what is left behind. The scenario's
// expected stagger decides whether the parry checks are added.
bool AMorvekBossTest::CheckForkOverhead()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    const float Elapsed = Now() - StageStartSeconds;
    const float Clock = Boss->AttackClock;
    const bool bIn = Boss->IsAttacking();
    const bool b3D = S.View == ERealityMode::FirstPerson3D;
    const URealityComponent* Reality = Player->Reality.Get();
    const AMorvekBossGiant* Giant = Boss->Giant.Get();
    const UCameraComponent* Camera = Player->Camera.Get();
    const float Snap = Boss->CurrentAttack.SnapSeconds;
    auto Shot = [&S, this](const char* Suffix) {
        if (!S.ShotName.empty())
            TakeShot(S.ShotName + Suffix);
    };
    auto CountRooms = [this]() {
        int32 Rooms = 0;
        for (TActorIterator<AMorvekDiningRoom> It(GetWorld()); It; ++It)
            if (!It->IsActorBeingDestroyed())
                ++Rooms;
        return Rooms;
    };
    // True if one arena director is hidden, so the final check needs all of them shown. Step 4
    // asks the opposite question, whether one is still shown, and so walks the list itself.
    auto ArenaHidden = [this]() {
        for (TActorIterator<AMorvekArenaDirector> It(GetWorld()); It; ++It)
            if (It->IsHidden())
                return true;
        return false;
    };
    // Runs on every call after the start, before the step's own checks, so the scripted answer
    // does not wait for a screenshot or a check to be reached.
    if (SubStep >= 1)
        RunDefence();
    if (SubStep >= 1 && SubStep <= 4 && Elapsed > 7.0f)
    {
        Record(false, Printf("%s: the attack runs its course", Name), Printf("stuck at step %d, clock %.2f", SubStep, Clock));
        return true;
    }
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.4f)
        {
            Boss->bForceReality = true;
            // The view and the grade's two override flags are noted before the attack starts,
            // since it changes both; the last step compares with them.
            Fork.bViewBefore = Reality && Reality->bThirdPerson;
            if (Camera)
            {
                Fork.bGradeBefore[0] = Camera->PostProcessSettings.bOverride_ColorGain;
                Fork.bGradeBefore[1] = Camera->PostProcessSettings.bOverride_ColorSaturation;
            }
            // Cleared for each run, so that a second scenario of this topic takes its own pictures
            // and its own falling check.
            Fork.bCutBeforeShot = false;
            Fork.bFallingShot = false;
            Record(Boss->StartAttackByID(S.AttackID), Printf("%s: attack starts from the data file", Name));
            NextSubStep();
        }
        return false;
    case 1:
        // Waits for the forced change of view to be finished, and the clock must still be before
        // the snap: with a snap at 1.0 s this step has to be reached between 0.35 and 1.0.
        if (bIn && !Boss->bForceRealityPending && Clock >= 0.35f)
        {
            Record(Reality && Reality->Mode == ERealityMode::Side2D && Clock < Snap, Printf("%s: it begins in the side view", Name));
            Record(!Boss->IsGiantPhase() && !Boss->IsGiantShown(), Printf("%s: at first it is her own overhead", Name));
            // The giant must already exist but with no part visible, so the parts are counted one
            // by one instead of trusting her own shown flag.
            int32 Showing = 0;
            if (Giant)
                for (UPrimitiveComponent* Part : Giant->GetComponentsByClass<UPrimitiveComponent>())
                    Showing += Part && Part->IsVisible() ? 1 : 0;
            Record(Giant && Showing == 0, Printf("%s: the yellow lady is not seen before the snap", Name), Printf("%d parts showing", Showing));
            const int32 Shifts = CountDreamShifts();
            // A start in 3D costs one shift to flatten the world and a start in 2D none. The snap
            // adds one to either, so step 3 expects 2 and 1.
            Record(Shifts == (b3D ? 1 : 0), Printf("%s: the world is flattened first only if it was not flat", Name), Printf("%d dream shifts", Shifts));
            Shot("_overhead");
            NextSubStep();
        }
        return false;
    case 2:
        if (!Fork.bCutBeforeShot && Clock >= Snap - 0.04f)
        {
            Fork.bCutBeforeShot = true;
            Shot("_cut_before");
        }
        if (Boss->IsGiantPhase())
        {
            // This is the clock of the first call that sees the giant phase, so it can trail the
            // true moment by a tick; step 3 allows 0.05 s for that.
            Fork.SnapClock = Clock;
            Fork.bSnapIn2D = Reality && Reality->Mode == ERealityMode::Side2D;
            NextSubStep();
        }
        return false;
    case 3:
        if (Elapsed >= 0.05f)
        {
            Record(Reality && Reality->Mode == ERealityMode::FirstPerson3D && !Reality->bShifting && !Boss->bForceRealityPending,
                   Printf("%s: the world is the other one at once: a cut, no travel of the camera", Name));
            const std::vector<FAttackHit>& Hits = Boss->CurrentAttack.Hits;
            // Shows that the swing carries on across the cut. With a snap at 1.0 s, the change
            // must be seen by 1.05, the first hit must come before 2.6, and the clock must have
            // moved on since, so it was neither stopped nor set back.
            Record(std::abs(Fork.SnapClock - Snap) <= 0.05f && !Hits.empty() && Hits[0].TimeSeconds < Snap + 1.6f && Clock > Fork.SnapClock,
                   Printf("%s: it cuts in the middle of the downswing, and the blow goes on", Name), Printf("cut at %.2fs, now %.2fs", Fork.SnapClock, Clock));
            const FVector2D Axe = Boss->CutLineStart;
            Record(Boss->bCutLineStart && Axe.X > 0.0 && Axe.X < 1.0 && Axe.Y > 0.0 && Axe.Y < 1.0, Printf("%s: the fork starts where her axe was on the screen", Name),
                   Printf("%.2f across, %.2f down", Axe.X, Axe.Y));
            // Screen places are kept as shares of the picture, so the check holds at any window
            // size: pixel 960, 270 of 1920 x 1080 is 0.5 across and 0.25 down. The -1 values show
            // in the printed line when the point could not be projected.
            FVector2D ForkShares(-1.0, -1.0);
            bool bProjected = false;
            if (const auto* Controller = GetWorld()->GetFirstPlayerController<APlayerController>(); Controller && Giant)
            {
                const FIntPoint Size = FMorvekGameViewport::GetSize();
                FVector2D Pixel;
                if (Size.X > 0 && Size.Y > 0 && Controller->ProjectWorldLocationToScreen(Giant->WeaponTip, Size, Pixel))
                {
                    ForkShares = FVector2D(Pixel.X / Size.X, Pixel.Y / Size.Y);
                    bProjected = true;
                }
            }
            // Compares the fork's point with the axe's place before the cut. The two may lie 0.08
            // of the picture apart, which is about 154 pixels across on a screen 1920 wide.
            Record(bProjected && (ForkShares - Axe).Size() < 0.08, Printf("%s: match cut: the fork's point is where the axe head was", Name),
                   Printf("axe %.3f, %.3f (from the %s); fork point %.3f, %.3f", Axe.X, Axe.Y, Fork.bSnapIn2D ? "2D sprite" : "3D axe", ForkShares.X, ForkShares.Y));
            const int32 Shifts = CountDreamShifts();
            Record(Shifts == (b3D ? 2 : 1), Printf("%s: the snap sends the dream-shift cue", Name), Printf("%d dream shifts", Shifts));
            Shot("_snap");
            NextSubStep();
        }
        return false;
    case 4:
        if (Reality && !Reality->bShifting && Clock >= Snap + 0.15f)
        {
            Record(Reality->Mode == ERealityMode::FirstPerson3D && Reality->bThirdPerson, Printf("%s: the view is 3D, over the player's shoulder", Name));
            const FVector PlayerAt = Player->GetActorLocation();
            // Positive when the camera is below the middle of the player's body. Without a camera
            // it is hugely negative, so the check fails instead of passing on a missing value.
            const double Under = Camera ? PlayerAt.Z - Camera->GetComponentLocation().Z : -1e9;
            const double Pitch = Camera ? Camera->GetComponentRotation().Pitch : 0.0;
            Record(Under > 0.0 && Pitch > 15.0, Printf("%s: the camera is low and looks up", Name), Printf("%.0f cm under the player's middle, pitch %.0f", Under, Pitch));
            Record(Giant && Giant->IsShown() && Str::EqualsIgnoreCase(Giant->FormName, "Mother") && Boss->IsGiantShown(), Printf("%s: the yellow lady stands in her place", Name));
            const int32 Rooms = CountRooms();
            // Looks for a director that is not hidden; one still shown is enough to fail.
            bool bArenaShown = false;
            for (TActorIterator<AMorvekArenaDirector> It(GetWorld()); It; ++It)
                bArenaShown = bArenaShown || !It->IsHidden();
            Record(Giant && Giant->Room && Rooms == 1 && !bArenaShown,
                   Printf("%s: the dining room stands round the fight and the arena is gone", Name), Printf("%d rooms", Rooms));
            const AMorvekDiningRoom* Room = Giant ? Giant->Room.Get() : nullptr;
            const double Feet = Boss->GetFeetZ();
            // The room's origin is its table top, so at full scale its height has to match the
            // boss's feet within 5 cm.
            Record(Room && std::abs(Room->GetActorScale3D().X - 1.0) <= 0.01 && std::abs(Room->GetActorLocation().Z - Feet) <= 5.0, Printf("%s: its table is under the player's feet", Name));
            // Heights here are taken from the table top: her feet must be more than 1200 cm below
            // it and her chest more than 500 cm above, which together put her beside the table and
            // towering over it.
            const double Below = Giant ? Feet - Giant->GetActorLocation().Z : 0.0;
            Record(Below > 1200.0, Printf("%s: she stands on the room's floor beside the table, not on it", Name), Printf("her feet %.0f cm under the table top", Below));
            const double Chest = Giant ? Giant->GetSpineLocation().Z - Feet : 0.0;
            Record(Chest > 500.0, Printf("%s: her upper body rises over the table's edge", Name), Printf("her chest %.0f cm over the table top", Chest));
            const double Over = Giant ? Giant->WeaponTip.Z - PlayerAt.Z : -1e9;
            Record(Over > 30.0, Printf("%s: her fork is over the player, coming down", Name), Printf("its point %.0f cm over the player", Over));
            Record(Boss->WantsParryPrompt(), Printf("%s: the parry check is shown", Name));
            Shot("_fork");
            NextSubStep();
        }
        return false;
    case 5:
        // Done once, in the last 0.1 s before the first hit, while the blow is still falling;
        // afterwards the fork may already be lifting or parried.
        if (!Fork.bFallingShot && bIn)
        {
            const float ToFirst = Boss->GetSecondsToHit(0);
            if (ToFirst > 0.0f && ToFirst <= 0.1f)
            {
                Fork.bFallingShot = true;
                // As her blow falls the view holds her head in its upper middle and the fork's point in it.
                FVector2D HeadShares(-1.0, -1.0), PointShares(-1.0, -1.0);
                bool bHead = false, bPoint = false;
                const auto* Controller = GetWorld()->GetFirstPlayerController<APlayerController>();
                const FIntPoint Size = FMorvekGameViewport::GetSize();
                // Head and point are projected only if the body has a "Head" bone and the viewport
                // has a size; otherwise both flags stay false and the line fails.
                if (Controller && Giant && Giant->Body && Size.X > 0 && Size.Y > 0 && Giant->Body->GetBoneIndex(FName("Head")) != INDEX_NONE)
                {
                    FVector2D Pixel;
                    if (Controller->ProjectWorldLocationToScreen(Giant->Body->GetBoneLocation(FName("Head")), Size, Pixel))
                    {
                        HeadShares = FVector2D(Pixel.X / Size.X, Pixel.Y / Size.Y);
                        // Shares down are counted from the top, so this asks for the head in the
                        // middle half across and in the upper half of the picture. The fork's
                        // point below may be anywhere but the outer 2 percent.
                        bHead = HeadShares.X > 0.25 && HeadShares.X < 0.75 && HeadShares.Y > 0.03 && HeadShares.Y < 0.5;
                    }
                    if (Controller->ProjectWorldLocationToScreen(Giant->WeaponTip, Size, Pixel))
                    {
                        PointShares = FVector2D(Pixel.X / Size.X, Pixel.Y / Size.Y);
                        bPoint = PointShares.X > 0.02 && PointShares.X < 0.98 && PointShares.Y > 0.02 && PointShares.Y < 0.98;
                    }
                }
                const double Pitch = Camera ? Camera->GetComponentRotation().Pitch : 0.0;
                Record(bHead && bPoint, Printf("%s: as the fork falls her head and its point are in the view", Name),
                       Printf("head %.2f across, %.2f down; fork point %.2f, %.2f; pitch %.0f", HeadShares.X, HeadShares.Y, PointShares.X, PointShares.Y, Pitch));
                Shot("_falling");
            }
        }
        if (!bIn && Elapsed > 0.2f)
            NextSubStep();
        return false;
    case 6:
        if (Elapsed >= 0.12f)
        {
            JudgeAttack();
            if (S.bExpectStagger)
            {
                const UMorvekDissolve* Dissolve = UMorvekDissolve::Get(this);
                // Either state will do, because at this moment the dissolve may still be waiting
                // for the frame it is to take apart.
                Record(Dissolve && (Dissolve->bRunning || Dissolve->bWaitingForFrame), Printf("%s: parried, the picture of her world comes apart", Name));
                Record(Giant && !Giant->IsShown() && !Giant->Room && !Boss->IsGiantShown(), Printf("%s: behind it the arena is back and Morvek is herself, reeling", Name));
                Record(HasCue("Morvek.B26.Fork.Parried"), Printf("%s: the parried fork sends its cue", Name));
            }
            Shot("_handover");
            NextSubStep();
        }
        return false;
    default:
        if (Elapsed < 0.7f)
            return false;
        // Asked 0.7 s after the handover, so it shows that the stagger outlasts the giant and
        // leaves time for a counter.
        if (S.bExpectStagger)
            Record(Boss->GetState() == EBossState::Staggered, Printf("%s: it is Morvek who carries the stagger on, open to a counter", Name));
        Record(!Boss->IsGiantPhase() && Giant && !Giant->IsShown() && !Giant->bStaggered && !Giant->bDissolving && !Boss->IsGiantShown(),
               Printf("%s: afterwards she is herself again", Name));
        const int32 Rooms = CountRooms();
        Record(Giant && !Giant->Room && Rooms == 0 && !ArenaHidden(), Printf("%s: her world is gone and the arena is back", Name), Printf("%d rooms", Rooms));
        // Compares the two override flags with those from step 0, not the colours themselves.
        Record(Camera && Camera->PostProcessSettings.bOverride_ColorGain == Fork.bGradeBefore[0] &&
                   Camera->PostProcessSettings.bOverride_ColorSaturation == Fork.bGradeBefore[1],
               Printf("%s: the camera's grade is given back", Name));
        // Takes the larger of the two camera weights, so both must have faded: 0.0 and 0.2 give
        // 0.2 and fail.
        const float Weight = FMath::Max(Boss->CameraBlend, Boss->ShoulderWeight);
        // The world is not put back to 2D, whatever view the scenario began in; just the shoulder
        // setting must be as it was before.
        Record(Reality && Reality->Mode == ERealityMode::FirstPerson3D && Reality->bThirdPerson == Fork.bViewBefore && Weight < 0.05f,
               Printf("%s: the world stays 3D and the camera is handed back", Name), Printf("weight %.2f", Weight));
        return true;
    }
}
