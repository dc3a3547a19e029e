// The auto test's steps 0..15: each waits on the step's clock S, a lap (LapTime) or the game's
// state, checks its rules and moves on with NextStep.

#include "SelfTests/MorvekAutoTest.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekBoss.h"
#include "Player/CombatComponent.h"
#include "Player/CutSeam.h"
#include "Player/DefenseOutcomeLabel.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekSuperMove.h"
#include "Player/RealityComponent.h"

#include "Framework/CharacterMovementComponent.h"

#include <algorithm>
#include <cmath>

namespace
{
// The player's sounds that the steps before must have played, in the order they are checked.
constexpr const char* PlayedCues[] = {
    "player_footstep",   "player_jump",        "player_land",    "player_dash",      "player_sword_swing",
    "player_sword_hit_shell", "player_parry_perfect", "player_guard_block", "player_hurt", "reality_dream_shift",
    "reality_cut_commit", "boss_axe_windup",   "boss_axe_swing", "boss_axe_slam",    "boss_stagger",
    "boss_hurt",
};

constexpr float ParryLeadMax = 0.07f;   // s before the first hit at which the test presses parry

// In her windup, 0 to ParryLeadMax s before the first hit, and that hit can be parried (a press
// for a blow that cannot be parried would judge the draw of her attack, not the parry).
bool InParryLead(const AMorvekBoss& Boss)
{
    // A negative lead fails the test below, so a moment after the hit does not count as a chance
    // to parry. A lead of 0.05 s passes and one of 0.09 s means waiting for a later tick.
    const float Lead = Boss.GetSecondsToFirstHit();
    const std::vector<FAttackHit>& Hits = Boss.CurrentAttack.Hits;
    // An attack without a hit list is judged by its own flag; otherwise the first hit decides,
    // since that is the blow the lead is measured to.
    const bool bParryable = Hits.empty() ? Boss.CurrentAttack.Parryable : Hits.front().Parryable;
    return Boss.GetState() == EBossState::Windup && Lead >= 0.0f && Lead <= ParryLeadMax && bParryable;
}
}

void AMorvekAutoTest::PlaceAt(const FFrame& F, const FVector& Location) const
{
    F.Player->PlaceAt(Location, 1.0f);
}

void AMorvekAutoTest::Move(const FFrame& F, double X) const
{
    F.Player->SetMoveInput(FVector2D(X, 0.0));
}

bool AMorvekAutoTest::OutcomeFrom(const FFrame& F, const AActor* Attacker, float Since, bool bStrictlyAfter)
{
    const UCombatComponent* Combat = F.Player->Combat.Get();
    // The combat component keeps just its latest outcome, so a blow from someone else in the
    // meantime hides the one waited for, and the caller goes on waiting until this attacker's is
    // the latest again.
    if (!Combat || Combat->LastOutcomeAttacker.Get() != Attacker)
        return false;
    // Steps that note the time of their own parry press accept an outcome stamped with that same
    // time. The strict form is for a Since that may be the time of a blow already judged, as in
    // StepGuard, where >= would find the old blow again on the next tick.
    return bStrictlyAfter ? Combat->LastOutcomeTime > Since : Combat->LastOutcomeTime >= Since;
}

void AMorvekAutoTest::RunStep(const FFrame& F)
{
    // The order matters: the Cut in step 5 brings the player into 3D for steps 6 to 10, step 11
    // brings him back to 2D for the super and the wall, and step 15 reads sound counts built up by
    // the steps before it.
    switch (Step)
    {
    case 0: StepStart(F); return;
    case 1: StepRun(F, false); return;
    case 2: StepJump(F); return;
    case 3: StepDash(F); return;
    case 4: StepDummyParry(F); return;
    case 5: StepCut(F); return;
    case 6: StepRun(F, true); return;
    case 7: StepShoulder(F); return;
    case 8: StepHitAndRecovery(F); return;
    case 9: StepGuard(F); return;
    case 10: StepBossParry(F); return;
    case 11: StepBackTo2D(F); return;
    case 12: StepSuper(F); return;
    case 13: StepWall(F); return;
    case 14: StepDirectHits(F); return;
    case 15: StepSounds(F); return;
    default: return;
    }
}

void AMorvekAutoTest::StepStart(const FFrame& F)
{
    if (F.S < 2.5f)
        return;
    URealityComponent* Reality = F.Player->Reality.Get();
    // Set before the Cut so that step 5 photographs the first-person view; StepShoulder turns it
    // on afterwards for its own picture.
    if (Reality)
        Reality->bThirdPerson = false;
    const UCharacterMovementComponent* MoveComp = F.Player->GetCharacterMovement();
    Check(F.Player->GetRealityMode() == ERealityMode::Side2D, "starts in 2D side view");
    Check(MoveComp && MoveComp->IsMovingOnGround(), "pawn stands on the floor");
    TakeShot("01_side2d");
    SavedLocation = F.P;
    NextStep();
}

void AMorvekAutoTest::StepRun(const FFrame& F, bool b3D)
{
    if (SubStep == 0)
    {
        // Half a second lets motion from the step before settle, so that the displacement measured
        // from SavedLocation comes from this run alone.
        if (F.S < 0.5f)
            return;
        SavedLocation = F.P;
        LapTime = F.T;
        SubStep = 1;
        return;
    }
    if (F.T - LapTime < 0.6f)
    {
        // The input is given again on each tick for 0.6 s. It is the same X input in both modes:
        // the side view must turn it into travel along X, and 3D must turn it into travel along Y.
        Move(F, 1.0);
        return;
    }
    Move(F, 0.0);
    const FVector D = F.P - SavedLocation;
    if (b3D)
        Check(std::abs(D.Y) > 100.0, "3D unlocks movement in depth", Printf("dY=%.0f", D.Y));
    else
        Check(D.X > 150.0 && std::abs(D.Y) < 1.0, "2D move runs along the lane only", Printf("dX=%.0f dY=%.2f", D.X, D.Y));
    NextStep();
}

void AMorvekAutoTest::StepJump(const FFrame& F)
{
    switch (SubStep)
    {
    case 0:
        if (F.S < 0.4f)
            return;
        SavedLocation = F.P;
        F.Player->PressJump();
        SubStep = 1;
        return;
    case 1:
    {
        // The press came at about 0.4 s, so the height is read roughly 0.22 s into the jump. The
        // button is held until after the reading, so an early release cannot shorten the rise
        // being measured.
        if (F.S < 0.62f)
            return;
        const double DZ = F.P.Z - SavedLocation.Z;
        Check(DZ > 25.0, "jump lifts the pawn", Printf("dZ=%.0f", DZ));
        F.Player->ReleaseJump();
        SubStep = 2;
        return;
    }
    default:
    {
        const UCharacterMovementComponent* MoveComp = F.Player->GetCharacterMovement();
        // The wait until 1.0 s keeps the ground test away from the start of the jump. A pawn that
        // stays in the air does not reach the check; the step limit reports it instead.
        if (F.S < 1.0f || !MoveComp || !MoveComp->IsMovingOnGround())
            return;
        Check(true, "pawn lands again");
        NextStep();
        return;
    }
    }
}

void AMorvekAutoTest::StepDash(const FFrame& F)
{
    if (SubStep == 0)
    {
        SavedLocation = F.P;
        F.Player->PressDash();
        SubStep = 1;
        return;
    }
    if (F.S < 0.4f)
        return;
    const double DX = F.P.X - SavedLocation.X;
    Check(DX > 150.0, "dash covers ground", Printf("dX=%.0f", DX));
    NextStep();
}

void AMorvekAutoTest::StepDummyParry(const FFrame& F)
{
    UGhostHealthComponent* Health = F.Player->Health.Get();
    const UCombatComponent* Combat = F.Player->Combat.Get();
    switch (SubStep)
    {
    case 0:
        // Puts him 260 cm from the dummy on its lower X side, on the lane at Y 0, and leaves him
        // there until its windup gives the moment to press.
        PlaceAt(F, FVector(F.Dummy->GetActorLocation().X - 260.0, 0.0, 95.0));
        SavedA = Health ? Health->SecureHP : 0.0f;
        SubStep = 1;
        return;
    case 1:
        // The half second lets him settle after being placed. If the dummy is already too close to
        // its blow, or the blow cannot be parried, the test waits for a later windup.
        if (F.S <= 0.5f || !InParryLead(*F.Dummy))
            return;
        F.Player->PressParry();
        LapTime = F.T;
        SubStep = 2;
        return;
    default:
        if (!Combat || !OutcomeFrom(F, F.Dummy, LapTime, false))
            return;
        Check(Combat->LastOutcome == EDefenseOutcome::Perfect, "parry just before impact is a perfect parry (2D, dummy)",
              DefenseOutcomeLabel(Combat->LastOutcome));
        Check(F.Dummy->GetState() == EBossState::Staggered, "perfect parry staggers the attacker");
        Check(Health && std::abs(Health->SecureHP - SavedA) <= 1e-8f, "perfect parry costs no health");
        // Released only after the outcome is known; a parry left held would act as a guard in the
        // steps that follow, as StepGuard relies on.
        F.Player->ReleaseParry();
        NextStep();
        return;
    }
}

void AMorvekAutoTest::StepCut(const FFrame& F)
{
    URealityComponent* Reality = F.Player->Reality.Get();
    switch (SubStep)
    {
    case 0:
        // The strike is made from 170 cm short of the seam. Nothing here calls the Cut directly,
        // so a Cut that begins shows that the sword set it off.
        PlaceAt(F, FVector(F.Seam->GetActorLocation().X - 170.0, 0.0, 95.0));
        SubStep = 1;
        return;
    case 1:
        if (F.S < 0.6f)
            return;
        F.Player->PressAttack();
        SubStep = 2;
        return;
    case 2:
        if (Reality && Reality->bShifting)
        {
            // Place and time are taken on the first tick that sees the shift running; the midway
            // check and the distance check both count from here.
            SavedLocation = F.P;
            LapTime = F.T;
            SubStep = 3;
        }
        else if (F.S >= 1.6f)
        {
            // Never a PASS line: the rules below report the Cut once it has begun.
            Check(false, "sword strike on the seam starts a Cut");
            NextStep();
        }
        return;
    case 3:
        // The midpoint is taken from the component's own duration, so a retuned Cut is still
        // sampled halfway: with 0.8 s the check runs from 0.4 s on.
        if (!Reality || F.T - LapTime < 0.5f * Reality->CutDurationSeconds)
            return;
        Check(Reality->IsInCutGrace(), "hits are suppressed while the Cut is in progress");
        TakeShot("02_cut_midway");
        SubStep = 4;
        return;
    case 4:
    {
        // The mode is read once the shift has ended, and the distance is the whole way travelled
        // since it began. Less than 80 cm counts as carried across.
        if (!Reality || Reality->bShifting)
            return;
        const double Moved = FVector::Dist(F.P, SavedLocation);
        Check(Reality->Mode == ERealityMode::FirstPerson3D, "Cut commits to 3D");
        Check(Moved < 80.0, "pawn is carried across the Cut, not teleported", Printf("moved %.1f cm", Moved));
        // The count is the seam's total and not a difference, so this holds only while no earlier
        // step has used the seam.
        Check(F.Seam->SeamUses == 1, "one swing causes exactly one Cut", Printf("count=%d", F.Seam->SeamUses));
        LapTime = F.T;
        SubStep = 5;
        return;
    }
    default:
        if (F.T - LapTime < 0.6f)
            return;
        TakeShot("03_first_person_3d");
        NextStep();
        return;
    }
}

void AMorvekAutoTest::StepShoulder(const FFrame& F)
{
    if (SubStep == 0)
    {
        // The over-the-shoulder view stays on after this step; the 0.9 s wait gives the camera
        // time to change before the picture.
        if (URealityComponent* Reality = F.Player->Reality.Get())
            Reality->bThirdPerson = true;
        SubStep = 1;
        return;
    }
    if (F.S < 0.9f)
        return;
    TakeShot("04_over_shoulder_3d");
    NextStep();
}

void AMorvekAutoTest::StepHitAndRecovery(const FFrame& F)
{
    UGhostHealthComponent* Health = F.Player->Health.Get();
    const UCombatComponent* Combat = F.Player->Combat.Get();
    // Without these components no sub-step can run, so the step idles until the step limit records
    // a failure and moves on.
    if (!Health || !Combat)
        return;
    const float BossX = float(F.Boss->GetActorLocation().X);
    switch (SubStep)
    {
    case 0:
        // Full health first, because the checks on the hit compare with MaxHP and would be wrong
        // by whatever damage was already there.
        Health->HealFull();
        PlaceAt(F, FVector(BossX - 300.0, 0.0, 95.0));
        SubStep = 1;
        return;
    case 1:
    {
        if (!OutcomeFrom(F, F.Boss, StepStartTime, true))
            return;
        const float D = Combat->LastOutcomeDamage;
        // The share comes from the strike as OnOutcome recorded it. With MaxHP 100, 20 damage and
        // a share of 0.4, secure health must be 80 and ghost health 8, which leaves 12 lost.
        const float G = LastStrikeGhostFraction;
        Check(Combat->LastOutcome == EDefenseOutcome::Hit, "undefended boss attack from attack_timing.json lands",
              Printf("%s, attack %s", DefenseOutcomeLabel(Combat->LastOutcome).c_str(), F.Boss->CurrentAttack.AttackID.c_str()));
        Check(D > 0.0f && std::abs(Health->SecureHP - (Health->MaxHP - D)) <= 0.05f, "hit removes its damage from secure HP once",
              Printf("damage=%.2f secure=%.2f", D, Health->SecureHP));
        Check(std::abs(Health->GhostHP - G * D) <= 0.05f, "ghost share of the hit is recoverable",
              Printf("ghost=%.2f expected=%.2f", Health->GhostHP, G * D));
        Check(Health->IsConsistent(), "secure + ghost + lost = max after a hit");
        // These values and the time are the baseline for both recovery checks. LapTime is the tick
        // that saw the blow, which is the start the delay is counted from.
        SavedA = Health->GhostHP;
        SavedB = Health->SecureHP;
        LapTime = F.T;
        // Out of her reach while the ghost health waits and returns.
        PlaceAt(F, FVector(BossX - 1500.0, -800.0, 95.0));
        SubStep = 2;
        return;
    }
    case 2:
    {
        const float Lap = F.T - LapTime;
        // Read 0.4 s before the delay runs out, so that a late tick does not already fall into the
        // recovery: with a delay of 2 s the check comes at 1.6 s or soon after.
        if (Lap < Health->RecoverDelaySeconds - 0.4f)
            return;
        Check(std::abs(Health->GhostHP - SavedA) <= 0.001f && std::abs(Health->SecureHP - SavedB) <= 0.001f,
              "ghost health waits RecoverDelaySeconds after the last damage before it returns",
              Printf("after %.1f s: ghost %.2f -> %.2f", Lap, SavedA, Health->GhostHP));
        SubStep = 3;
        return;
    }
    default:
    {
        const float E = F.T - LapTime;
        if (E < Health->RecoverDelaySeconds + 0.75f)
            return;
        // The real elapsed time goes in rather than the nominal 0.75 s past the delay, so a tick
        // that comes late raises the expected amount as well.
        const float Back = ExpectedRecovery(SavedA, Health->RecoverSharePerSecond, Health->MaxHP, E, Health->RecoverDelaySeconds);
        // Both sides are checked against the same amount, because recovery moves health from ghost
        // to secure: what one loses the other must gain.
        Check(std::abs((SavedA - Health->GhostHP) - Back) <= 0.06f && std::abs((Health->SecureHP - SavedB) - Back) <= 0.06f,
              "ghost health then returns at RecoverSharePerSecond of the bar a second",
              Printf("ghost %.2f -> %.2f, secure %.2f -> %.2f, expected %.2f back", SavedA, Health->GhostHP, SavedB,
                     Health->SecureHP, Back));
        Check(Health->IsConsistent(), "secure + ghost + lost = max during recovery");
        NextStep();
        return;
    }
    }
}

void AMorvekAutoTest::StepGuard(const FFrame& F)
{
    UGhostHealthComponent* Health = F.Player->Health.Get();
    const UCombatComponent* Combat = F.Player->Combat.Get();
    if (!Health || !Combat)
        return;
    if (SubStep == 0)
    {
        PlaceAt(F, FVector(F.Boss->GetActorLocation().X - 300.0, 0.0, 95.0));
        F.Player->PressParry();   // held from now on: a guard
        // Ghost health held before the blow, which the guard must keep.
        Health->ApplyDamage(1.0f, 1.0f, false);
        SavedA = Health->GhostHP;
        LapTime = StepStartTime;
        SubStep = 1;
        return;
    }
    if (!OutcomeFrom(F, F.Boss, LapTime, true))
    {
        // The ghost health held the moment before her blow lands.
        SavedA = Health->GhostHP;
        return;
    }
    if (!bLastStrikeParryable)
    {
        // No guard holds against it; the rules are judged on her next blow that can be guarded.
        LapTime = Combat->LastOutcomeTime;
        SavedA = Health->GhostHP;
        return;
    }
    const float D = Combat->LastOutcomeDamage;
    // A strike of 20 with a guard multiplier of 0.25 must cost 5. If guarded damage is half ghost,
    // 2.5 of that is added to what was held, so 1.0 before the blow becomes 3.5.
    const float FromGuard = Combat->GuardedGhostFraction * D;
    const float Expected = LastStrikeGuardMultiplier * LastStrikeDamageHP;
    Check(Combat->LastOutcome == EDefenseOutcome::Guarded, "held parry is a guard", DefenseOutcomeLabel(Combat->LastOutcome));
    // The short SecondsSinceDamage shows that a guarded blow counts as damage and starts the
    // recovery delay over.
    Check(std::abs(Health->GhostHP - (SavedA + FromGuard)) <= 0.05f && Health->SecondsSinceDamage < 0.1f,
          "a guarded hit keeps the ghost health already held, and restarts its wait",
          Printf("ghost %.2f -> %.2f, %.2f from this guard", SavedA, Health->GhostHP, FromGuard));
    Check(std::abs(D - Expected) <= 0.05f, "guard reduces damage by the attack's guard multiplier", Printf("took %.2f", D));
    F.Player->ReleaseParry();
    NextStep();
}

void AMorvekAutoTest::StepBossParry(const FFrame& F)
{
    const UGhostHealthComponent* Health = F.Player->Health.Get();
    const UCombatComponent* Combat = F.Player->Combat.Get();
    const UMorvekSuperMove* Super = F.Player->SuperMove.Get();
    if (!Health || !Combat || !Super)
        return;
    const float Gauge = F.Player->GetSuperGauge();
    switch (SubStep)
    {
    case 0:
        if (F.S < 0.4f || !InParryLead(*F.Boss))
            return;
        // Boss health, his own health and the gauge are read before the press, so that the parry
        // and the counter can be measured as changes from here.
        SavedA = F.Boss->HP;
        SavedB = Health->SecureHP;
        SavedGauge = Gauge;
        F.Player->PressParry();
        LapTime = F.T;
        SubStep = 1;
        return;
    case 1:
    {
        if (!OutcomeFrom(F, F.Boss, LapTime, false))
            return;
        // The gauge is full at 1, so the gain is capped: 0.95 with a charge of 0.1 expects 1.0 and
        // not 1.05.
        const float Fed = std::min(1.0f, SavedGauge + Super->ChargePerPerfectParry);
        Check(Combat->LastOutcome == EDefenseOutcome::Perfect, "perfect parry works in 3D against the boss",
              DefenseOutcomeLabel(Combat->LastOutcome));
        Check(Health->SecureHP >= SavedB - 0.001f, "perfect parry in 3D costs no health",
              Printf("secure %.3f -> %.3f", SavedB, Health->SecureHP));
        Check(F.Boss->GetState() == EBossState::Staggered, "boss is staggered and open to a counter");
        Check(std::abs(Gauge - Fed) <= 0.001f, "a perfect parry feeds the super", Printf("%.2f -> %.2f", SavedGauge, Gauge));
        // Saved again after the parry's share has been checked, so that the counter's charge is
        // measured on its own in the next sub-step.
        SavedGauge = Gauge;
        F.Player->ReleaseParry();
        // The counter is pressed in the same tick that found the boss staggered, which leaves the
        // most time for the swing to land inside the stagger.
        F.Player->PressAttack();
        LapTime = F.T;
        SubStep = 2;
        return;
    }
    default:
    {
        if (F.T - LapTime < 0.45f)
            return;
        // SavedA dates from before the parry, so any other damage to her would show up here too.
        // With 200 HP, 10 attack damage and a multiplier of 1.5 she must end at 185; a swing that
        // hit twice would leave 170 and fail.
        const float Expected = SavedA - Combat->AttackDamage * F.Boss->CounterDamageMultiplier;
        const float Fed = std::min(1.0f, SavedGauge + Super->ChargePerHit);
        Check(std::abs(F.Boss->HP - Expected) <= 0.05f, "counter hit lands once with the stagger bonus",
              Printf("boss HP %.1f -> %.1f, expected %.1f", SavedA, F.Boss->HP, Expected));
        Check(std::abs(Gauge - Fed) <= 0.001f, "a sword hit feeds the super", Printf("%.2f -> %.2f", SavedGauge, Gauge));
        NextStep();
        return;
    }
    }
}

void AMorvekAutoTest::StepBackTo2D(const FFrame& F)
{
    const URealityComponent* Reality = F.Player->Reality.Get();
    const UCharacterMovementComponent* MoveComp = F.Player->GetCharacterMovement();
    switch (SubStep)
    {
    case 0:
        // Being 600 cm off the lane gives the plane check its meaning: the 2D plane has to pass
        // through where he stands, and a plane left at Y 0 would be found out.
        PlaceAt(F, FVector(F.Boss->GetActorLocation().X - 1200.0, -600.0, 95.0));
        SubStep = 1;
        return;
    case 1:
        if (F.S < 0.5f)
            return;
        F.Player->PressCut();
        SubStep = 2;
        return;
    case 2:
        // The Cut is pressed at about 0.5 s; waiting until 0.7 s gives bShifting time to rise, so
        // that a shift not yet begun is not taken for one that has ended.
        if (F.S < 0.7f || !Reality || !MoveComp || Reality->bShifting)
            return;
        Check(Reality->Mode == ERealityMode::Side2D, "Cut returns to 2D");
        Check(MoveComp->bConstrainToPlane, "2D plane constraint is active again");
        Check(std::abs(MoveComp->Velocity.Y) < 1.0, "no depth velocity is left over in 2D");
        Check(std::abs(MoveComp->GetPlaneConstraintOrigin().Y - F.P.Y) < 1.0, "2D plane passes through the pawn (no snap)");
        LapTime = F.T;
        SubStep = 3;
        return;
    default:
        if (F.T - LapTime < 0.6f)
            return;
        TakeShot("05_back_to_side2d");
        NextStep();
        return;
    }
}

void AMorvekAutoTest::StepSuper(const FFrame& F)
{
    const UMorvekSuperMove* Super = F.Player->SuperMove.Get();
    const UCombatComponent* Combat = F.Player->Combat.Get();
    if (!Super || !Combat)
        return;
    switch (SubStep)
    {
    case 0:
        // With her attacks off, none of her blows disturbs the super. He is placed on her own Y,
        // 1000 cm away, so that the shot along X can reach her.
        F.Boss->bAutoAttack = false;
        PlaceAt(F, FVector(F.Boss->GetActorLocation().X - 1000.0, F.Boss->GetActorLocation().Y, 95.0));
        SubStep = 1;
        return;
    case 1:
        if (F.S < 0.6f)
            return;
        // The refusal is tested first, at 0.9, and the gauge must be left as it was. Both presses
        // are judged straight after the call, so the super has to change phase within PressSuper
        // itself.
        F.Player->SetSuperGauge(0.9f);
        F.Player->PressSuper();
        Check(Super->SuperPhase == ESuperPhase::None && std::abs(F.Player->GetSuperGauge() - 0.9f) <= 1e-8f,
              "no super without a full gauge");
        F.Player->SetSuperGauge(1.0f);
        SavedLocation = F.Player->GetActorLocation();
        SavedA = F.Boss->HP;
        F.Player->PressSuper();
        Check(Super->SuperPhase == ESuperPhase::Raise && F.Player->GetSuperGauge() <= 0.0f, "a full gauge starts the super and is spent");
        // What a player would try during the raise: none of it may move him.
        F.Player->PressAttack();
        F.Player->PressDash();
        Move(F, 1.0);
        LapTime = F.T;
        SubStep = 2;
        return;
    case 2:
    {
        if (Super->SuperPhase != ESuperPhase::Strike)
            return;
        // SavedLocation was read just before the accepted press, so this covers the whole raise,
        // with the attack, the dash and the run input all tried during it.
        const double Moved = FVector::Dist(F.P, SavedLocation);
        const float Raise = F.T - LapTime;
        Check(Combat->SwordState == ESwordState::Idle && !F.Player->IsDashing() && Moved < 2.0,
              "he holds still through the raise: no swing, no dash, no step", Printf("moved %.1f cm", Moved));
        Check(F.Player->IsInvulnerable(), "nothing lands on him while he raises and strikes");
        // The phase change is seen on the first tick after it happens, so the measured time can
        // run over by up to a tick; at 30 ticks a second that is 0.033 s, within the 0.04 allowed.
        Check(std::abs(Raise - Super->RaiseSeconds) <= 0.04f, "the raise takes its set time", Printf("%.3f s", Raise));
        // Takes back the run input given during the raise, which would otherwise set him walking
        // once the super lets him move.
        Move(F, 0.0);
        SubStep = 3;
        return;
    }
    default:
    {
        if (Super->ShotCount < 1 || F.T - Super->LastShotTime < 0.6f)
            return;
        // The expected health stops at zero, so a boss with 30 HP left and a shot of 50 is
        // expected at 0 and not at -20.
        const float Expected = std::max(0.0f, SavedA - Super->ShotDamage);
        Check(std::abs(F.Boss->HP - Expected) <= 0.05f, "the shot cuts her once, from 10 m off, for heavy damage",
              Printf("boss HP %.1f -> %.1f", SavedA, F.Boss->HP));
        Check(!F.Player->IsInvulnerable() && Super->SuperPhase == ESuperPhase::None, "the super is over and he can be hit again");
        Check(std::abs(F.Player->GetSuperGauge()) <= 1e-8f, "the shot does not feed the gauge it was paid from");
        TakeShot("06_super_2d");
        NextStep();
        return;
    }
    }
}

void AMorvekAutoTest::StepWall(const FFrame& F)
{
    const UCharacterMovementComponent* MoveComp = F.Player->GetCharacterMovement();
    if (!MoveComp)
        return;
    const FVector V = MoveComp->Velocity;
    const float SlideSpeed = F.Player->WallSlideSpeed;
    // In the air beside the wall at the +X end of the room, on his own lane.
    const FVector BesideWall(4413.0, F.P.Y, 760.0);
    switch (SubStep)
    {
    case 0:
        if (UGhostHealthComponent* Health = F.Player->Health.Get())
            Health->HealFull();
        // Switched off here as well, because StepSuper returns before doing so when one of its
        // components is absent.
        F.Boss->bAutoAttack = false;
        Move(F, 0.0);
        PlaceAt(F, BesideWall);
        LapTime = F.T;
        SubStep = 1;
        return;
    case 1:
        if (F.T - LapTime < 0.45f)
            return;
        // This is the control case for the slide: with a slide speed of 150 he must be falling
        // faster than 250 cm/s, so touching the wall alone has not slowed him.
        Check(!F.Player->IsWallSliding() && V.Z < -(SlideSpeed + 100.0f), "beside a wall without pressing into it he falls freely",
              Printf("falling at %.0f cm/s", -V.Z));
        // He has fallen since the first placing, so he is put back at the same height to have room
        // for the slide.
        PlaceAt(F, BesideWall);
        Move(F, 1.0);
        LapTime = F.T;
        SubStep = 2;
        return;
    case 2:
        if (F.T - LapTime < 0.6f)
            return;
        // The speed must lie in a band: with a slide speed of 150, between 50 and 151 cm/s
        // downwards. The lower end rules out hanging still on the wall.
        Check(F.Player->IsWallSliding() && V.Z >= -(SlideSpeed + 1.0f) && V.Z < -50.0,
              "pressing into the wall while falling, he clings and slides down slowly", Printf("sliding at %.0f cm/s", -V.Z));
        // The wall stands at the +X end and its normal points back at him, so X must be close to
        // -1.
        Check(F.Player->GetWallNormal().X < -0.9, "the wall he clings to is the one in front of him");
        SavedLocation = F.P;
        SavedA = float(F.Player->GetWallJumpCount());
        TakeShot("07_wall_slide");
        F.Player->PressJump();
        LapTime = F.T;
        SubStep = 3;
        return;
    case 3:
        if (F.T - LapTime < 0.12f)
            return;
        // The run input still presses into the wall at this moment, so a velocity of more than 300
        // cm/s towards -X shows that the jump wins over it. The count must rise by exactly one
        // from the value kept in SavedA.
        Check(F.Player->GetWallJumpCount() == int32(SavedA) + 1 && V.X < -300.0 && V.Z > 200.0 && F.Player->GetFacing() < 0.0f,
              "a jump off the wall throws him up and away from it, turned to where he goes",
              Printf("velocity x %.0f z %.0f", V.X, V.Z));
        Move(F, 0.0);
        F.Player->ReleaseJump();
        SubStep = 4;
        return;
    default:
        if (!MoveComp->IsMovingOnGround())
            return;
        Check(F.P.X < SavedLocation.X - 150.0, "the wall jump carries him clear of the wall",
              Printf("%.0f cm", SavedLocation.X - F.P.X));
        NextStep();
        return;
    }
}

void AMorvekAutoTest::StepDirectHits(const FFrame& F)
{
    UGhostHealthComponent* Health = F.Player->Health.Get();
    if (!Health)
        return;
    const float Max = Health->MaxHP;
    Health->HealFull();
    // Everything here runs in one tick, so no recovery comes between the blows. The first leaves 3
    // ghost. The second turns those 3 into loss and splits its own 2 into 1 ghost and 1 lost:
    // ghost 1, lost 4, secure Max - 5, which again add up to Max.
    Health->ApplyDamage(3.0f, 1.0f, false);
    Health->ApplyDamage(2.0f, 0.5f, true);
    Check(std::abs(Health->GhostHP - 1.0f) <= 0.001f && std::abs(Health->LastingLoss - 4.0f) <= 0.001f &&
              std::abs(Health->SecureHP - (Max - 5.0f)) <= 0.001f,
          "a direct hit turns the ghost health held at that moment into lost health",
          Printf("secure %.2f ghost %.2f lost %.2f", Health->SecureHP, Health->GhostHP, Health->LastingLoss));
    Health->HealFull();
    // Five times the whole bar, as pure ghost damage, has to stop at 1/120 of MaxHP: 1 point when
    // MaxHP is 120.
    Health->ApplyDamage(5.0f * Max, 1.0f, false);
    Check(!Health->bDead && std::abs(Health->SecureHP - Max / 120.0f) <= 0.001f && Health->IsConsistent(),
          "ghost damage alone never kills: it stops a point above nothing",
          Printf("secure %.3f ghost %.2f", Health->SecureHP, Health->GhostHP));
    Health->ApplyDamage(0.5f, 0.0f, true);
    Check(Health->bDead, "a direct hit on the last point kills");
    Health->HealFull();
    NextStep();
}

void AMorvekAutoTest::StepSounds(const FFrame& F)
{
    (void)F;
    const UMorvekAudio* Audio = UMorvekAudio::Get(this);
    Check(Audio != nullptr, "audio system exists");
    // Without an audio system the failed line above stands alone, and no line is written for the
    // single cues.
    if (Audio)
        for (const char* Cue : PlayedCues)
        {
            // The counts have been building up since before this step, so a zero can also mean
            // that the step which should have caused the sound failed or timed out.
            const int32 Count = Audio->GetPlayCount(FName(Cue));
            Check(Count > 0, Printf("sound played: %s", Cue), Printf("%d times", Count));
        }
    NextStep();
}
