// The effects self-test's defence cases: the boss performs one attack, the player answers it with
// one defence at a fixed time before the blow, and the outcome and its effects are checked.

#include "SelfTests/MorvekVfxTestActor.h"

#include "Boss/MorvekBoss.h"
#include "EffectsDirector/MorvekVfxDirector.h"
#include "Player/CombatComponent.h"
#include "Player/DefenseOutcome.h"
#include "Player/DefenseOutcomeLabel.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Core/Strings.h"

#include <algorithm>

namespace
{
// Pits one boss attack against one chosen defence and checks the outcome the combat component
// records. StepDefence loads a case from MakeStepCase on its first call, then calls RunDefenceCase
// once per tick until it returns true, checks the effect counts and ends the step. RunDefenceCase
// moves through CasePhase 0 to 3: set up, wait for the wind-up, answer the blow, watch the
// aftermath. Its progress is kept in members between ticks, so LoadDefenceCase has to reset them
// before another case runs.
EDefenseOutcome ExpectedOutcome(EMorvekVfxDefence Defence)
{
    switch (Defence)
    {
    case EMorvekVfxDefence::PerfectParry: return EDefenseOutcome::Perfect;
    case EMorvekVfxDefence::Guard: return EDefenseOutcome::Guarded;
    case EMorvekVfxDefence::Dodge: return EDefenseOutcome::Evaded;
    case EMorvekVfxDefence::TakeHit: return EDefenseOutcome::Hit;
    }
    return EDefenseOutcome::Hit;
}

}

// Steps outside 5 to 8 and 12 to 14 get a default-built case. A telegraph share of 0 means no
// telegraph shot, an empty late-shot name means no late shot, and a counter delay of 0 means no
// counter attack. The last number is the settling time; it must not be shorter than the longest
// after-shot delay, or that shot is lost.
FMorvekVfxDefenceCase AMorvekVfxTestActor::MakeStepCase(int32 ForStep)
{
    FMorvekVfxDefenceCase C;
    const FString Axe = "morvek_axe_overhead";
    const FString Sweep = "morvek_shell_sweep";
    switch (ForStep)
    {
    case 5:
        C = {Axe, EMorvekVfxDefence::PerfectParry, 0.5f, "08_telegraph_mid", "09_telegraph_hot",
             {{0.04f, "10_perfect_parry"}, {0.14f, "11_parry_ring"}, {0.3f, "12_boss_stagger"}}, 0.36f, "13_boss_hit_flash", 1.0f};
        break;
    case 6: C = {Sweep, EMorvekVfxDefence::Guard, 0.6f, "14_sweep_telegraph", "", {{0.04f, "15_guard_puff"}}, 0.0f, "", 0.8f}; break;
    case 7:
        C = {Axe, EMorvekVfxDefence::TakeHit, 0.0f, "", "",
             {{0.03f, "16_hit_red_edge"}, {0.1f, "17_shockwave"}, {1.15f, "18_ghost_glow"}}, 0.0f, "", 1.5f};
        break;
    case 8: C = {Axe, EMorvekVfxDefence::Dodge, 0.0f, "", "", {{0.05f, "19_evade_afterimage"}}, 0.0f, "", 0.9f}; break;
    case 12:
        C = {Axe, EMorvekVfxDefence::PerfectParry, 0.6f, "33_tp_telegraph", "34_tp_telegraph_hot",
             {{0.04f, "35_tp_parry"}, {0.3f, "36_tp_stagger"}}, 0.36f, "37_tp_boss_hit", 1.0f};
        break;
    case 13: C = {Sweep, EMorvekVfxDefence::TakeHit, 0.7f, "38_tp_sweep_telegraph", "", {{0.05f, "39_tp_sweep_hit"}}, 0.0f, "", 0.9f}; break;
    case 14:
        C = {Axe, EMorvekVfxDefence::TakeHit, 0.0f, "", "", {{0.07f, "40_tp_shockwave"}, {1.1f, "41_tp_ghost_glow"}}, 0.0f, "", 1.4f};
        break;
    default: break;
    }
    return C;
}

void AMorvekVfxTestActor::LoadDefenceCase(const FMorvekVfxDefenceCase& InCase)
{
    Case = InCase;
    CasePhase = 0;
    NextAfterShot = 0;
    bTelegraphShotTaken = false;
    TelegraphShapes = -1;
    TelegraphShare = 0.0f;
    bLateShotTaken = false;
    bDefencePressed = false;
    bCounterPressed = false;
    bCounterLanded = false;
}

bool AMorvekVfxTestActor::RunDefenceCase(AMorvekPlayerCharacter& Player, float Time)
{
    AMorvekBoss* Her = Boss.Get();
    UCombatComponent* Combat = Player.Combat.Get();
    if (!Her || !Combat)
        return true;
    const FString Name = Case.GetName();

    if (CasePhase == 0)
    {
        Her->AttackIDs = {Case.Attack};
        Her->AggroRange = SavedAggroRange;
        Her->bHopAround = false;
        Player.SetMoveInput(FVector2D(0.0, 0.0));
        Player.PlaceAt(FVector(Her->GetActorLocation().X - 260.0, 0.0, Player.GetActorLocation().Z), 1.0f);
        // Keeps the stamp of the previous outcome, so phase 2 notices a new one even when it is of
        // the same kind.
        OutcomeStamp = Combat->LastOutcomeTime;
        CaseStart = Time;
        CasePhase = 1;
        return false;
    }
    if (CasePhase == 1)
    {
        // The change to phase 2 runs on into its block in the same tick, so the first tick of the
        // wind-up is already measured.
        if (Her->GetState() == EBossState::Windup)
            CasePhase = 2;
        else if (Time - CaseStart > 6.0f)
        {
            ReportCheck(Name + ": boss wound up", false);
            Her->AggroRange = 0.0f;
            return true;
        }
        if (CasePhase == 1)
            return false;
    }
    if (CasePhase == 2)
    {
        // A negative value is taken as no blow pending, and the share then counts as 1. With a
        // wind-up of 0.8 s and 0.4 s left, the share is 1 - 0.4 / 0.8 = 0.5, the point where step
        // 5 takes its telegraph shot. The 0.05 s floor avoids dividing by zero.
        const float S = Her->GetSecondsToFirstHit();
        const bool bPending = S >= 0.0f;
        const float Share = bPending ? 1.0f - S / std::max(Her->CurrentAttack.WindupSeconds, 0.05f) : 1.0f;
        if (!bTelegraphShotTaken && Case.TelegraphShare > 0.0f && Share >= Case.TelegraphShare)
        {
            bTelegraphShotTaken = true;
            TelegraphShapes = CountWarningShapes(*Her);
            TelegraphShare = Share;
            TakeShot(Case.TelegraphShot);
        }
        if (!bLateShotTaken && !Case.LateShot.empty() && bPending && S <= 0.11f)
        {
            bLateShotTaken = true;
            TakeShot(Case.LateShot);
        }
        // Guard and perfect parry press the same button and differ in timing: 0.2 s before the
        // blow for the guard, 0.05 s for the parry. The press comes on the first tick at or under
        // the threshold, so it may be up to a frame late, and the latch keeps it to one press per
        // case.
        if (!bDefencePressed && bPending)
        {
            switch (Case.Defence)
            {
            case EMorvekVfxDefence::PerfectParry:
                if (S <= 0.05f)
                {
                    bDefencePressed = true;
                    Player.PressParry();
                }
                break;
            case EMorvekVfxDefence::Guard:
                if (S <= 0.2f)
                {
                    bDefencePressed = true;
                    Player.PressParry();
                }
                break;
            case EMorvekVfxDefence::Dodge:
                if (S <= 0.07f)
                {
                    bDefencePressed = true;
                    Player.PressDash();
                }
                break;
            case EMorvekVfxDefence::TakeHit: break;
            }
        }
        if (Combat->LastOutcomeTime != OutcomeStamp)
        {
            ReportCheck(Name + ": outcome", Combat->LastOutcome == ExpectedOutcome(Case.Defence), DefenseOutcomeLabel(Combat->LastOutcome));
            OutcomeTime = Time;
            // Zeroed once the case has its answer or has timed out; phase 0 of the next case puts
            // SavedAggroRange back.
            Her->AggroRange = 0.0f;
            CasePhase = 3;
        }
        else if (Time - CaseStart > 9.0f)
        {
            // The 9 s count from CaseStart, so a wind-up that began after 5 s leaves 4 s for an
            // outcome.
            ReportCheck(Name + ": outcome", false, "no outcome");
            Her->AggroRange = 0.0f;
            return true;
        }
        return false;
    }

    const float T = Time - OutcomeTime;
    // Stops at the first shot not yet due, so the list must be in order of rising delay. A long
    // frame can release several at once: in step 5, a first look at T = 0.15 takes both the 0.04
    // and the 0.14 shot.
    while (NextAfterShot < int32(Case.AfterShots.size()) && Case.AfterShots[NextAfterShot].Delay <= T)
        TakeShot(Case.AfterShots[NextAfterShot++].Name);
    if (Case.CounterDelay > 0.0f)
    {
        if (!bCounterPressed && T >= Case.CounterDelay)
        {
            HitsBefore = Combat->SwordHitCount;
            bCounterPressed = true;
            Player.PressAttack();
        }
        else if (bCounterPressed && !bCounterLanded && Combat->SwordHitCount > HitsBefore)
        {
            bCounterLanded = true;
            TakeShot(Case.CounterShot);
        }
    }
    if (T >= Case.Settle)
    {
        // Let go after the settling time, so a guard is still held when the blow arrives. The
        // other defences make the same call.
        Player.ReleaseParry();
        if (Case.CounterDelay > 0.0f)
            ReportCheck(Name + ": counter hit landed", bCounterLanded);
        return true;
    }
    return false;
}

int32 AMorvekVfxTestActor::CountWarningShapes(const AMorvekBoss& Her) const
{
    int32 Count = Her.WarningShapesShown;
    if (const UMorvekVfxDirector* Director = UMorvekVfxDirector::Get(this))
        for (const UMorvekVfxDirector::FBossTrackEntry& Entry : Director->BossTracks)
            if (Entry.Boss.Get() == &Her)
                Count += Entry.Track.TelegraphQuadsShown;
    return Count;
}

void AMorvekVfxTestActor::StepDefence(AMorvekPlayerCharacter& Player)
{
    if (Stage == 0)
    {
        SetStage(1);
        LoadDefenceCase(MakeStepCase(Step));
    }
    if (!RunDefenceCase(Player, Now()))
        return;
    RecordDefenceEffects(Step);
    AdvanceStep();
}

void AMorvekVfxTestActor::RecordDefenceEffects(int32 ForStep)
{
    struct FEffectCheck
    {
        int32 Step;
        const char* Sentence;
        const char* Effect;
    };
    static const FEffectCheck Checks[] = {
        {5, "Perfect parry effect", "PerfectParry"}, {5, "Stagger effect", "Stagger"},      {5, "Sword hit sparks", "SwordHit"},
        {5, "Boss hit flash", "BossHit"},            {6, "Guard effect", "Guard"},          {6, "Sweep slash effect", "SweepSlash"},
        {7, "Hit effect", "PlayerHit"},              {7, "Slam shockwave", "Shockwave"},    {7, "Ghost-health glow", "GhostGlow"},
        {8, "Dodge effect", "Evade"},
    };
    // -1 and 0 both fail but give different details: the share was not reached, or it was reached
    // with no shape showing.
    if (ForStep == 5)
        ReportCheck("Wind-up draws a telegraph", TelegraphShapes > 0,
                    TelegraphShapes < 0 ? FString("the wind-up never came half way")
                                        : Printf("%d warning shapes at %.0f%% of the wind-up", TelegraphShapes, 100.0f * TelegraphShare));
    // Steps 12 to 14 have no rows, so they add no effect lines here. A row passes on a count above
    // zero; no earlier count is subtracted.
    for (const FEffectCheck& Check : Checks)
        if (Check.Step == ForStep)
            ReportCheck(Check.Sentence, EffectCount(Check.Effect) > 0);
}
