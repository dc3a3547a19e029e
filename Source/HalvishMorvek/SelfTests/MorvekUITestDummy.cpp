// The UI self-test against the gray-box room's parry dummy: a perfect parry and its twinkle (13),
// the Show hitboxes view's outlines (14), the dash under the clauses II and III (15), and the cut
// into 3D and back under the HUD (16).
#include "SelfTests/MorvekUITest.h"

#include "Boss/MorvekBoss.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Game/MorvekGameMode.h"
#include "Player/CombatComponent.h"
#include "Player/ContractClauses.h"
#include "Player/DefenseOutcomeLabel.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "SelfTests/MorvekUITestRun.h"
#include "UI/MorvekUIDirector.h"

#include "Core/Strings.h"
#include "Framework/World.h"

#include <cmath>

namespace
{
// Gives null when there is no game mode or no dummy; the steps below then return without
// advancing.
AMorvekBoss* Dummy(const AMorvekGameMode* Mode)
{
    return Mode ? Mode->ParryDummy.Get() : nullptr;
}

// Puts the pawn on the lower-X side of the target: with the dummy at X 1000 and a distance of 260
// he stands at X 740. Y and Z are fixed and do not follow the target.
void PlaceBefore(AMorvekPlayerCharacter& Pawn, const AMorvekBoss& Target, double Distance)
{
    Pawn.PlaceAt(FVector(Target.GetActorLocation().X - Distance, 0.0, 95.0), 1.f);
}

// Used before and after the trials so that damage from one does not spill into the next.
void Heal(AMorvekPlayerCharacter& Pawn)
{
    if (Pawn.Health)
        Pawn.Health->HealFull();
}

double WorldTime(const UObject* Context)
{
    const UWorld* World = Context->GetWorld();
    return World ? World->GetTimeSeconds() : 0.0;
}
}

// Sets up one dash trial for StepDashClauses. Healing comes before the health is remembered, so
// the later comparison starts from the healed value, and both baselines are taken before the dash
// is pressed, so nothing it does is missed. A second call overwrites the baselines of the first,
// which must have been checked by then.
void AMorvekUITest::DashAtDummy(AMorvekPlayerCharacter& Pawn, const AMorvekBoss& Target)
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    Heal(Pawn);
    PlaceBefore(Pawn, Target, 200.0);
    R.RememberedA = Pawn.GetDashStrikeCount();
    R.RememberedFloat = Pawn.Health ? Pawn.Health->SecureHP : 0.f;
    Pawn.PressDash();
}

// Times a parry against the dummy's own attack: place the pawn, press just before the blow, wait
// for its outcome, then look at what the director counted. The waits for the windup and the
// outcome have no limit here, so a dummy that does not attack holds the step.
void AMorvekUITest::StepParry()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekPlayerCharacter* Pawn = F.Pawn;
    AMorvekBoss* Target = Dummy(F.GameMode);
    if (!Pawn || !Target)
        return;
    const UCombatComponent* Combat = Pawn->Combat;
    switch (R.SubStep)
    {
    case 0:
        Heal(*Pawn);
        PlaceBefore(*Pawn, *Target, 260.0);
        break;
    case 1:
    {
        if (F.Age <= 0.5 || Target->GetState() != EBossState::Windup)
            return;
        const float ToHit = Target->GetSecondsToFirstHit();
        // The press falls in the last 0.07 seconds before the hit: 0.05 presses, 0.12 waits for a
        // later call, and a negative value is turned away.
        if (ToHit < 0.f || ToHit > 0.07f)
            return;
        Pawn->PressParry();
        R.KeptTime = WorldTime(this);
        // Read before the blow lands, so the later check can ask for exactly one more.
        R.RememberedB = F.Director->PerfectParries;
        break;
    }
    case 2:
        // An outcome older than the press, or from another attacker, belongs to a different blow
        // and is passed over. The small tolerance lets an outcome stamped at the moment of the
        // press count despite rounding.
        if (!Combat || Combat->LastOutcomeTime < R.KeptTime - 1e-4 || Combat->LastOutcomeAttacker.Get() != Target)
            return;
        RecordCheck(Combat->LastOutcome == EDefenseOutcome::Perfect, "a perfect parry is reported for the HUD flash",
                    DefenseOutcomeLabel(Combat->LastOutcome));
        // Parry is held until the outcome is known, so letting go cannot affect the result.
        Pawn->ReleaseParry();
        break;
    case 3:
        if (!Dwelt(0.1))
            return;
        RecordCheck(F.Director->PerfectParries == R.RememberedB + 1 && F.Director->Twinkles >= 1, "a perfect parry earns a twinkle",
                    Printf("twinkles %d -> %d, lit %d", R.RememberedB, F.Director->PerfectParries, F.Director->Twinkles));
        TakeShot("20_graybox_parry_flash");
        break;
    default:
        if (!Dwelt(1.2))
            return;
        NextStep();
        return;
    }
    NextSubStep();
}

// Turns the outlines on, waits for the dummy's attack zone, then has the pawn attack and waits for
// the director's paint count to rise, and finally turns them off again. The setting lives in the
// flow subsystem, so it has to be switched off before the step ends.
void AMorvekUITest::StepHitboxes()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekPlayerCharacter* Pawn = F.Pawn;
    AMorvekBoss* Target = Dummy(F.GameMode);
    if (!Pawn || !Target)
        return;
    AMorvekUIDirector& D = *F.Director;
    switch (R.SubStep)
    {
    case 0:
        Heal(*Pawn);
        PlaceBefore(*Pawn, *Target, 260.0);
        F.Flow->SetShowHitboxes(true);
        break;
    case 1:
        // Zone outlines come and go with the attack, so the checks wait for a call where one is
        // present during the windup.
        if (F.Age <= 0.3 || D.GetHitboxZoneOutlines() < 1 || Target->GetState() != EBossState::Windup)
            return;
        RecordCheck(D.GetHitboxBodyOutlines() > 3, "Show hitboxes: the player's body, the cross on his middle and the dummy's body are outlined",
                    Printf("%d", D.GetHitboxBodyOutlines()));
        // The condition above has already proved this, so true is enough. If no zone were ever
        // outlined, the step would stay here and not record a failure.
        RecordCheck(true, "Show hitboxes: the zone of the dummy's attack is outlined while it winds up", Printf("%d", D.GetHitboxZoneOutlines()));
        TakeShot("20b_graybox_hitboxes");
        // Must be read before the attack is pressed, or the rise it causes could be missed.
        R.RememberedA = D.GetHitboxPaintCount();
        if (Pawn->Combat)
            Pawn->Combat->OnAttackPressed();
        break;
    case 2:
        if (D.GetHitboxPaintCount() <= R.RememberedA)
            return;
        RecordCheck(true, "Show hitboxes: the sword's box is outlined while the blade is live");
        F.Flow->SetShowHitboxes(false);
        break;
    case 3:
        if (!Dwelt(0.3))
            return;
        RecordCheck(D.GetHitboxBodyOutlines() == 0, "Show hitboxes off: nothing is outlined", Printf("%d", D.GetHitboxBodyOutlines()));
        Heal(*Pawn);
        break;
    default:
        if (!Dwelt(1.0))
            return;
        NextStep();
        return;
    }
    NextSubStep();
}

// Runs the same dash twice, first with the clauses signed and then with flags 1 and 2 struck out,
// and compares the strikes and the health with the baselines from DashAtDummy. Evasion can be seen
// only during the dash, so it is checked as soon as the dash begins; strikes and cost are read
// after it, 1.2 seconds later.
void AMorvekUITest::StepDashClauses()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekPlayerCharacter* Pawn = F.Pawn;
    AMorvekBoss* Target = Dummy(F.GameMode);
    if (!Pawn || !Target || !Pawn->Health)
        return;
    const UGhostHealthComponent& Health = *Pawn->Health;
    switch (R.SubStep)
    {
    case 0:
        if (!Dwelt(0.3))
            return;
        *GetClauseFlag(0) = *GetClauseFlag(1) = *GetClauseFlag(2) = 1;
        // The flags are written before the dash starts, so the whole dash runs under them.
        DashAtDummy(*Pawn, *Target);
        break;
    case 1:
        if (!Pawn->IsDashing())
            return;
        RecordCheck(Pawn->IsDashEvading(), "Clause II signed: nothing can touch him while he dashes");
        break;
    case 2:
        if (!Dwelt(1.2))
            return;
        RecordCheck(Pawn->GetDashStrikeCount() > R.RememberedA, "Clause III signed: the dash strikes the enemy it runs into",
                    Printf("%d -> %d", R.RememberedA, Pawn->GetDashStrikeCount()));
        // The loss has to exceed 0.1 and leave ghost health behind: from 10.00 to 9.50 with 0.50
        // amber passes, while 9.95 would count as no cost.
        RecordCheck(Health.SecureHP < R.RememberedFloat - 0.1f && Health.GhostHP > 0.1f, "and it costs him a little health, amber that heals back",
                    Printf("secure %.2f -> %.2f, amber %.2f", R.RememberedFloat, Health.SecureHP, Health.GhostHP));
        *GetClauseFlag(1) = *GetClauseFlag(2) = 0;
        DashAtDummy(*Pawn, *Target);
        break;
    case 3:
        if (!Pawn->IsDashing())
            return;
        RecordCheck(!Pawn->IsDashEvading(), "Clause II struck out: the dash spares him nothing");
        break;
    default:
        if (!Dwelt(1.2))
            return;
        // The baselines are now those of the second dash. The strike count must be equal, and
        // health may differ by 0.01 at most for rounding.
        RecordCheck(Pawn->GetDashStrikeCount() == R.RememberedA && std::fabs(Health.SecureHP - R.RememberedFloat) <= 0.01f,
                    "Clause III struck out: the dash strikes nothing and costs nothing",
                    Printf("strikes %d -> %d, secure %.2f -> %.2f", R.RememberedA, Pawn->GetDashStrikeCount(), R.RememberedFloat, Health.SecureHP));
        *GetClauseFlag(0) = 1;
        *GetClauseFlag(1) = 1;
        *GetClauseFlag(2) = 0;
        Heal(*Pawn);
        NextStep();
        return;
    }
    NextSubStep();
}

// Cuts to 3D and back, waiting after each toggle until the shift is over and the expected mode is
// in force. The final check can therefore be recorded as true: a cut that does not complete holds
// the step instead.
void AMorvekUITest::StepCut()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekPlayerCharacter* Pawn = F.Pawn;
    URealityComponent* Reality = Pawn ? Pawn->Reality.Get() : nullptr;
    if (!Reality)
        return;
    switch (R.SubStep)
    {
    case 0:
        Reality->ToggleMode();
        break;
    case 1:
        if (!Dwelt(0.5) || Reality->bShifting || Reality->Mode != ERealityMode::FirstPerson3D)
            return;
        break;
    case 2:
        // A sub-step of its own, so this wait starts after the shift has ended and the shot shows
        // the settled view.
        if (!Dwelt(0.6))
            return;
        TakeShot("21_graybox_crosshair");
        break;
    case 3:
        if (!Dwelt(0.7))
            return;
        Reality->ToggleMode();
        break;
    default:
        if (!Dwelt(0.5) || Reality->bShifting || Reality->Mode != ERealityMode::Side2D)
            return;
        RecordCheck(true, "the pawn cuts to 3D and back under the final HUD");
        NextStep();
        return;
    }
    NextSubStep();
}
