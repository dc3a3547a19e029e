// The boss test's topic checks: each runs once per frame while its scenario is the running one,
// counts its steps in SubStep and answers true when it is done.

#include "SelfTests/MorvekBossTest.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekAttackTarget.h"
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossFightSubsystem.h"
#include "Boss/MorvekBroodCrab.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/CombatComponent.h"
#include "Player/CutSeam.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/CameraActor.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Props/MorvekForceDome.h"
#include "Framework/World.h"

#include <cmath>

namespace
{
// The six cue names topic 31 counts, in snapshot order.
constexpr const char* CountedCues[] = {"motif_note_1", "motif_note_2", "motif_note_3", "motif_note_4_resolved", "boss_shockwave", "boss_axe_windup"};

// Looks the cue up by a plain walk through CountedCues, so the position it gives is also the cue's
// slot in CueSnapshot.
int32 CueIndex(std::string_view Cue)
{
    for (int32 I = 0; I < int32(std::size(CountedCues)); ++I)
        if (Cue == CountedCues[I])
            return I;
    // A name outside the list gives -1, which callers must test before using it as an index.
    return -1;
}
}

// Maps a scenario's check number to its topic check and passes that check's answer straight on, so
// false means "call me again next frame". The numbers are the scenarios' own keys, so the order of
// the cases has no meaning, but a number must keep its check.
bool AMorvekBossTest::RunCheck(int32 Check)
{
    switch (Check)
    {
    case 1: return CheckCutDuringAttack();
    case 16: return CheckTimeHeld();
    case 17: return CheckSupperData();
    case 24: return CheckPhaseDirector();
    case 31: return CheckAudioCues();
    case 33: return CheckFalseVictoryFlow();
    case 35: return CheckForcedView();
    case 36: return CheckNoCutSeam();
    case 32: return CheckChase();
    case 42: return CheckLegsByHealth();
    case 49: return CheckHeadLook();
    case 50: return CheckLines();
    case 52: return CheckLooks();
    case 55: return CheckBrood();
    case 56: return CheckPlanRow();
    case 59: return CheckDomeLook();
    case 44: return CheckBoomerangAxes();
    case 47: return CheckFlinch();
    case 40: return CheckHopMovement();
    case 45: return CheckFloatAndSlam();
    case 53: return CheckFloat();
    case 43: return CheckVanish();
    case 46: return CheckUmbrellaTop();
    case 58: return CheckBell();
    case 3: return CheckShellShield();
    case 41: return CheckLegsMoment();
    case 34: return CheckSupperInDining();
    case 48: return CheckForkOverhead();
    case 51: return CheckHazardRows();
    case 54: return CheckArenaStairAndClaws();
    case 57: return CheckWater();
    default:
        break;
    }
    // A number with no case records a failure and answers true. Answering false would bring the
    // same unknown check back each frame and the failure would be recorded again and again.
    const FMorvekBossTestScenario* S = GetScenario();
    Record(false, Printf("%s: topic check %d is not built", S ? S->Name.c_str() : "?", Check));
    return true;
}

// Searches the boss's whole cue log, so true means the cue was sent at some point since that log
// began. It says nothing of when or how often; checks that need a count use the audio play counts
// instead. Without a boss the answer is false.
bool AMorvekBossTest::HasCue(const FString& Cue) const
{
    return Boss && std::find(Boss->CueLog.begin(), Boss->CueLog.end(), FName(Cue)) != Boss->CueLog.end();
}

// Play counts are running totals, so a check that wants "how often during this attack" stores them
// here just before the attack and subtracts them afterwards. With no sound system each slot is
// stored as zero, which keeps the array at full size for its readers.
void AMorvekBossTest::SnapshotCueCounts()
{
    const UMorvekAudio* Audio = UMorvekAudio::Get(this);
    CueSnapshot.assign(std::size(CountedCues), 0);
    for (int32 I = 0; I < int32(std::size(CountedCues)); ++I)
        CueSnapshot[I] = Audio ? Audio->GetPlayCount(FName(CountedCues[I])) : 0;
}

// Compares rows of the attack data only; no attack is started, so it finishes in one frame. B17 is
// expected to be B01's hits followed by B02's, shifted in time and swung with the fork.
bool AMorvekBossTest::CheckSupperData()
{
    UMorvekAttackData* Data = UMorvekAttackData::Get(this);
    FAttackTiming B01, B02, B17;
    if (!Data || !Data->FindAttack("B01_sheltering_sweep", B01) || !Data->FindAttack("B02_cradle_breaker", B02) ||
        !Data->FindAttack("B17_household_supper", B17))
    {
        Record(false, "B17 data: rows B01, B02 and B17 exist");
        return true;
    }
    // This count is also the dividing index: B17's hits below it are matched with B01, those from
    // it onwards with B02 after the count is taken off.
    const size_t Count01 = B01.Hits.size();
    const bool bCounts = B17.Hits.size() == Count01 + B02.Hits.size();
    Record(bCounts, "B17 data: the fork replays every hit of B01 and B02", Printf("%d hits", int32(B17.Hits.size())));

    const float Lead = B17.SequenceLeadSeconds;
    // The second part starts after the lead, the full length of B01 and the gap. If B01 lasted 3.0
    // s with a lead of 0.5 s and a gap of 0.4 s, this would be 3.9 s, and a B02 hit at 1.2 s would
    // be expected at 5.1 s.
    const float B02Start = GetAttackEndSeconds(B01) + Lead + B17.SequenceGapSeconds;
    // Starts from the count check: with unequal counts the loop below is skipped, since its index
    // into B02 could run past the end, and the timing then counts as failed.
    bool bTimes = bCounts;
    bool bFork = true;
    if (bCounts)
        for (size_t I = 0; I < B17.Hits.size(); ++I)
        {
            const bool bFirst = I < Count01;
            const FAttackHit& Source = bFirst ? B01.Hits[I] : B02.Hits[I - Count01];
            const float Shift = bFirst ? Lead : B02Start;
            const FAttackHit& Hit = B17.Hits[I];
            // A source hit that names no weapon is left out of the fork test, as there is no swing
            // to hand over to the fork.
            if (!Source.Weapon.empty() && !Str::EqualsIgnoreCase(Hit.Weapon, "Fork"))
                bFork = false;
            // Start and active length must both agree to within a millisecond, which leaves room
            // for rounding in the float sums but not for a retimed hit.
            if (std::abs(Hit.TimeSeconds - (Source.TimeSeconds + Shift)) > 0.001f || std::abs(Hit.ActiveSeconds - Source.ActiveSeconds) > 0.001f)
            {
                bTimes = false;
                break;
            }
        }
    Record(bTimes, "B17 data: hit times are B01's after the lead, then B02's after the gap", Printf("lead %.2fs, B02 part starts at %.2fs", Lead, B02Start));
    Record(bFork, "B17 data: every reused swing uses the fork");
    return true;
}

// Plays B09, B02 and B01 one after another and counts the cues each one caused. The even steps
// start an attack, the odd ones wait for its end and judge. A new baseline is taken before each
// start, so sounds from the attack before do not leak into the next count.
bool AMorvekBossTest::CheckAudioCues()
{
    const UMorvekAudio* Audio = UMorvekAudio::Get(this);
    if (!Audio)
    {
        Record(false, "Audio: the sound system exists");
        return true;
    }
    // Plays since the last snapshot. A total of 7 now against 6 in the snapshot gives 1. A cue
    // that is not in the snapshot has a baseline of zero, so its whole total comes back.
    auto Delta = [this, Audio](const char* Cue) {
        const int32 I = CueIndex(Cue);
        return Audio->GetPlayCount(FName(Cue)) - (I >= 0 && I < int32(CueSnapshot.size()) ? CueSnapshot[I] : 0);
    };
    const float Elapsed = Now() - StageStartSeconds;
    const bool bAttacking = Boss->IsAttacking();
    // The order matters: heal the player so damage does not add up over three attacks, take the
    // baseline, then start. Were the snapshot taken after the start, a cue played by the starting
    // call itself would be missed.
    auto StartNext = [this](const char* AttackID) {
        if (Player->Health)
            Player->Health->HealFull();
        SnapshotCueCounts();
        Boss->StartAttackByID(AttackID);
        NextSubStep();
    };
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.4f)
        {
            SnapshotCueCounts();
            Boss->StartAttackByID("B09_fourth_note");
            NextSubStep();
        }
        return false;
    case 1:
        // The half second keeps the first moments after the start from being read as the attack's
        // end.
        if (!bAttacking && Elapsed > 0.5f)
        {
            const int32 N1 = Delta("motif_note_1"), N2 = Delta("motif_note_2"), N3 = Delta("motif_note_3");
            Record(N1 == 1 && N2 == 1 && N3 == 1, "Audio: B09 plays its three notes once each", Printf("%d, %d, %d", N1, N2, N3));
            // The row has a fourth beat but no sound on it, so the resolved note's count must not
            // have moved at all.
            Record(Delta("motif_note_4_resolved") == 0, "Audio: B09's fourth beat is silent");
            NextSubStep();
        }
        return false;
    case 2:
        // Waits for Idle and not just for the end of the attack, because the boss can be in
        // another state, such as staggered, once the attack is over.
        if (Boss->GetState() == EBossState::Idle && Elapsed > 0.2f)
            StartNext("B02_cradle_breaker");
        return false;
    case 3:
        if (!bAttacking && Elapsed > 0.5f)
        {
            const int32 N = Delta("boss_shockwave");
            Record(N == 1, "Audio: B02's shockwave plays its sound once", Printf("%d", N));
            NextSubStep();
        }
        return false;
    case 4:
        if (Boss->GetState() == EBossState::Idle && Elapsed > 0.2f)
            StartNext("B01_sheltering_sweep");
        return false;
    default:
        if (!bAttacking && Elapsed > 0.5f)
        {
            const int32 N = Delta("boss_axe_windup");
            Record(N == 2, "Audio: B01 sounds a wind-up for each of its two sweeps", Printf("%d", N));
            return true;
        }
        return false;
    }
}

// Two steps, each held back 0.3 s by the test at the top. The first looks for seams and presses
// the key, the second looks whether the press had any effect.
bool AMorvekBossTest::CheckNoCutSeam()
{
    if (Now() - StageStartSeconds < 0.3f)
        return false;
    if (SubStep == 0)
    {
        int32 Seams = 0;
        for (TActorIterator<ACutSeam> It(GetWorld()); It; ++It)
            ++Seams;
        Record(Seams == 0, "Arena: there is no Cut seam in the boss arena", Printf("%d seams", Seams));
        Record(!Player->bCutKeyEnabled, "Arena: the player's Cut key is switched off in the fight");
        Player->PressCut();
        NextSubStep();
        return false;
    }
    // The press has had 0.3 s to act, so a Cut under way would show as bShifting and a finished
    // one as a changed mode. This relies on the scenario starting in the side view.
    Record(Player->Reality && !Player->Reality->bShifting && Player->Reality->Mode == ERealityMode::Side2D, "Arena: pressing Cut does nothing");
    return true;
}

// Lets the boss choose her own attacks and reads from each new one whether the legs rule has taken
// over: B09 at full health, then the legs attack after a heavy blow, then B09 again. The player is
// healed each frame so that the fight can go on for as long as the steps need.
bool AMorvekBossTest::CheckLegsByHealth()
{
    if (Player->Health)
        Player->Health->HealFull();
    const float Elapsed = Now() - StageStartSeconds;
    if (SubStep == 0)
    {
        Boss->bAutoAttack = true;
        Boss->bHopAround = true;
        // With B09 as her whole list, a different row in CurrentAttack must have come from
        // somewhere other than the list, which is how the legs attack is recognised.
        Boss->AttackIDs = {"B09_fourth_note"};
        Boss->IdleSeconds = 0.3f;
        // Holds the last attack serial seen, not a count of legs. A changed serial marks a new
        // attack even when the same row is started twice running, which comparing names would
        // miss.
        LegsStartCount = Boss->AttackSerial;
        NextSubStep();
        return false;
    }
    const bool bBegan = Boss->AttackSerial != LegsStartCount;
    const FString RowID = Boss->CurrentAttack.AttackID;
    if (bBegan)
    {
        // Storing the new serial makes bBegan true for one frame per attack, so each start is
        // judged once.
        LegsStartCount = Boss->AttackSerial;
        Record(Boss->LiftCm < 1.0f, Printf("Legs by health: %s begins on the floor, not in mid-air", RowID.c_str()), Printf("%.0f cm up", Boss->LiftCm));
    }
    switch (SubStep)
    {
    case 1:
        if (bBegan)
        {
            Record(Str::EqualsIgnoreCase(RowID, "B09_fourth_note") && !Boss->bLegsOut, "Legs by health: at full health she fights without them", RowID);
            // Takes her to five hundredths under the legs threshold. With 100 health and a
            // threshold of 0.33 the blow is 100 - 28 = 72, leaving 28 if it is taken in full. The
            // margin keeps rounding from leaving her just above the mark.
            Boss->OnSwordHit(Player, Boss->HP - (Boss->LegsOutHealthFraction - 0.05f) * Boss->MaxHP);
            NextSubStep();
            return false;
        }
        if (Elapsed > 8.0f)
        {
            // A boss that starts nothing would leave the check waiting for good, so each waiting
            // step has a time limit that fails under the same text as the success it stands for.
            Record(false, "Legs by health: at full health she fights without them", "no attack began");
            return true;
        }
        return false;
    case 2:
        if (bBegan)
        {
            Record(Str::EqualsIgnoreCase(RowID, Boss->LegsOutAttackID), "Legs by health: with a third of her health left, the legs are her next act", RowID);
            NextSubStep();
            return false;
        }
        if (Elapsed > 10.0f)
        {
            Record(false, "Legs by health: with a third of her health left, the legs are her next act", "no attack began");
            return true;
        }
        return false;
    default:
        if (bBegan)
        {
            // Both halves are needed: bLegsOut shows the legs stayed out, and the return of B09
            // shows that the legs attack was not simply chosen again.
            Record(Boss->bLegsOut && Str::EqualsIgnoreCase(RowID, "B09_fourth_note"), "Legs by health: they come out once, then the fight goes on", RowID);
            return true;
        }
        if (Elapsed > 12.0f)
        {
            Record(false, "Legs by health: they come out once, then the fight goes on", "no attack began");
            return true;
        }
        return false;
    }
}

// Turns the chase on, gives the boss 3.5 s to walk, then compares distances. The boss starts no
// attack from here; the walking alone is judged.
bool AMorvekBossTest::CheckChase()
{
    if (SubStep == 0)
    {
        CounterHPBefore = BossDistance;   // the start distance
        Boss->bChasePlayer = true;
        NextSubStep();
        return false;
    }
    if (Now() - StageStartSeconds <= 3.5f)
        return false;
    // The start distance must be over 800 cm, or standing still near the goal could pass for a
    // walk. With a preferred range of 300 cm, an end distance from 285 to 315 cm would pass.
    Record(CounterHPBefore > 800.0f && std::abs(BossDistance - Boss->PreferredRange) <= 15.0f, "Chase: the boss walks up to its preferred range and stops",
           Printf("%.0f cm -> %.0f cm (preferred %.0f)", CounterHPBefore, BossDistance, Boss->PreferredRange));
    // The side view plays along X, so any drift in Y would take her out of the lane in which the
    // player can meet her.
    Record(std::abs(Boss->GetActorLocation().Y - SpawnLocation.Y) < 1.0, "Chase: in the side view she stays on the lane");
    // Switched off again so that she does not go on following the player once this check has
    // ended.
    Boss->bChasePlayer = false;
    return true;
}

// Watches one sword blow through to the end of the recoil: none at rest, a push away from the
// player just after the hit, and none again after FlinchSeconds. The amount and direction are read
// afresh at the top on each frame.
bool AMorvekBossTest::CheckFlinch()
{
    FVector Direction;
    const float Amount = Boss->GetFlinch(Direction);
    const float Elapsed = Now() - StageStartSeconds;
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.5f)
        {
            Record(!(Amount > 0.0f), "Flinch: at rest she does not recoil");
            // The field is borrowed for her health here; step 1 waits for her health to fall below
            // it to know that the blow has landed.
            CounterHPBefore = Boss->HP;   // her health before the blow
            // Aim comes before the press so that the swing goes towards her.
            AimAt(Boss->GetActorLocation());
            Player->PressAttack();
            NextSubStep();
        }
        return false;
    case 1:
        if (Boss->HP < CounterHPBefore)
        {
            NextSubStep();
            return false;
        }
        if (Elapsed > 1.5f)
        {
            Record(false, "Flinch: the swing reaches her");
            return true;
        }
        return false;
    case 2:
        // A short pause after the hit, long enough for the recoil to have begun and short enough
        // that it is still strong.
        if (Elapsed >= 0.05f)
        {
            // Height is dropped because the recoil is judged on the floor plane. A dot product
            // above 0.9 allows her to lean at most about 26 degrees away from the line that leads
            // from the player to her.
            FVector Away = Boss->GetActorLocation() - Player->GetActorLocation();
            Away.Z = 0.0;
            Record(Amount > 0.4f && Direction.Dot(Away.GetSafeNormal()) > 0.9, "Flinch: struck, she is thrown back from the blow", Printf("amount %.2f", Amount));
            TakeShot(GetScenario()->ShotName + "_3D");
            NextSubStep();
        }
        return false;
    default:
        if (Elapsed >= Boss->FlinchSeconds + 0.1f)
        {
            // The state is checked as well as the amount, because a stagger would also move her
            // but has rules of its own, such as the damage bonus.
            Record(!(Amount > 0.0f) && Boss->GetState() != EBossState::Staggered, "Flinch: she comes home again, and it is not a stagger");
            return true;
        }
        return false;
    }
}

// Starts one attack with forced views on and follows the change of view, if the row asks for one.
// The row's wish and the scenario's starting view together decide whether a Cut is expected, and
// both outcomes are checked.
bool AMorvekBossTest::CheckForcedView()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    FAttackTiming Row;
    UMorvekAttackData* Data = UMorvekAttackData::Get(this);
    if (!Data || !Data->FindAttack(S.AttackID, Row))
    {
        Record(false, Printf("%s: the attack is in the data file", Name));
        return true;
    }
    // The starting view is the default, so a row with an empty ForceReality expects no change.
    // "Either" means the other view from the present one: starting in Side2D it wants 3D and so a
    // Cut, while "Side2D" from the same start wants none. Any other text counts as 3D.
    ERealityMode Wanted = S.View;
    if (Str::EqualsIgnoreCase(Row.ForceReality, "Either"))
        Wanted = S.View == ERealityMode::Side2D ? ERealityMode::FirstPerson3D : ERealityMode::Side2D;
    else if (Str::EqualsIgnoreCase(Row.ForceReality, "Side2D"))
        Wanted = ERealityMode::Side2D;
    else if (!Row.ForceReality.empty())
        Wanted = ERealityMode::FirstPerson3D;
    const bool bCut = Wanted != S.View;
    const URealityComponent* Reality = Player->Reality.Get();
    const bool bShifting = Reality && Reality->bShifting;
    const bool bInWanted = Reality && Reality->Mode == Wanted;
    const float Elapsed = Now() - StageStartSeconds;
    const float Clock = Boss->AttackClock;
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.4f)
        {
            Boss->bForceReality = true;
            Record(Boss->StartAttackByID(S.AttackID), Printf("%s: attack starts from the data file", Name));
            NextSubStep();
        }
        return false;
    case 1:
        // Gives the attack time to show which way it went: by now a running clock is past 0.05 s,
        // while a waiting one is still close to zero.
        if (Elapsed < 0.15f)
            return false;
        if (!bCut)
        {
            // Without a Cut nothing may hint at one: no shift running, none pending and no cue in
            // the log.
            Record(!bShifting && !Boss->bForceRealityPending && !HasCue("Morvek.DreamShift"), Printf("%s: no Cut and no dream shift", Name));
            Record(Clock > 0.05f, Printf("%s: the attack's clock runs at once", Name), Printf("clock %.3fs", Clock));
        }
        else
        {
            // Pending must be set along with the shift, as it marks that the attack itself is
            // still waiting for the view.
            Record(bShifting && Boss->bForceRealityPending, Printf("%s: she cuts the world as the attack begins", Name));
            Record(HasCue("Morvek.DreamShift"), Printf("%s: the dream-shift cue is sent", Name));
            Record(Clock < 0.02f, Printf("%s: the attack's clock waits for the view", Name), Printf("clock %.3fs", Clock));
        }
        NextSubStep();
        return false;
    case 2:
        if (!bCut)
        {
            NextSubStep();
            return false;
        }
        if (!bRingsShotTaken && Reality && Elapsed >= 0.5f * Reality->CutDurationSeconds)
        {
            // Borrowed as a once-only flag. Without it a new picture would be asked for on each
            // frame in the second half of the Cut.
            bRingsShotTaken = true;   // the "_cut" picture, once
            if (!S.ShotName.empty())
                TakeShot(S.ShotName + "_cut");
            return false;
        }
        if (!bShifting)
        {
            Record(bInWanted, Printf("%s: the world is in the view she asked for", Name));
            // The clock may have gained a little between the Cut's end and this frame, so the
            // limit is 0.08 s and not zero. Had the clock run through the Cut, it would show about
            // the Cut's full length.
            Record(Clock < 0.08f, Printf("%s: the attack's clock starts only after the Cut", Name), Printf("clock %.3fs after a Cut of %.2fs", Clock, Elapsed));
            // Holds a time here, not health; step 3 subtracts it to report how long after the Cut
            // the shield came up.
            CounterHPBefore = Now();   // the Cut's end
            NextSubStep();
            return false;
        }
        if (Elapsed > 4.0f)
        {
            Record(false, Printf("%s: the Cut ends", Name));
            return true;
        }
        return false;
    case 3:
        // Rows of another kind have no shield to wait for, so they just play to their end.
        if (!Str::EqualsIgnoreCase(Row.Kind, "ShellShield"))
        {
            if (!Boss->IsAttacking() && Elapsed > 0.3f)
                NextSubStep();
            return false;
        }
        if (Boss->bShieldUp)
        {
            // The player must be open to hits again by the time the shield is up. A shield that
            // rose during the Cut's grace could not be felt, as hits do not count then.
            Record(bInWanted && !Player->IsInvulnerable(), Printf("%s: the shield rises in 3D, after the Cut's grace", Name), Printf("%.2fs after the Cut", Now() - CounterHPBefore));
            if (!S.ShotName.empty())
                TakeShot(S.ShotName + "_after");
            NextSubStep();
            return false;
        }
        if (Elapsed > 5.0f)
        {
            Record(false, Printf("%s: the shield rises", Name));
            return true;
        }
        return false;
    default:
        if (Elapsed < 0.2f)
            return false;
        // Checked again after the attack so that a view which slips back by itself is caught.
        Record(bInWanted && !bShifting, Printf("%s: the view stays where she put it", Name));
        JudgeAttack();
        return true;
    }
}

// Runs the ending through the real fight and flow subsystems: begin the fight, kill the boss, then
// watch that the scene waits for the false-victory beat before it changes.
bool AMorvekBossTest::CheckFalseVictoryFlow()
{
    UMorvekBossFightSubsystem* Fight = UMorvekBossFightSubsystem::Get(this);
    UMorvekAttackData* Data = UMorvekAttackData::Get(this);
    const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    if (!Fight || !Data || !Flow)
    {
        Record(false, "Flow: fight subsystem, attack data and flow exist");
        return true;
    }
    const FBossFightSettings& Settings = Data->GetFightSettings();
    const UMorvekAudio* Audio = UMorvekAudio::Get(this);
    const float Elapsed = Now() - StageStartSeconds;
    if (SubStep == 0)
    {
        // BeginFight is the call under test; the flags are compared right after it, before
        // anything else can alter them.
        Fight->BeginFight(Boss);
        const bool bFlags = Boss->bUsePhaseDirector == Settings.UsePhaseDirector && Boss->bFalseVictoryEnding == Settings.FalseVictoryEnding &&
                            Boss->bChasePlayer == Settings.ChasePlayer && Boss->bHopAround == Settings.HopAround;
        // A BossMaxHP of zero or less in the settings means that no health is prescribed, so there
        // is nothing to compare.
        const bool bHealth = Settings.BossMaxHP <= 0.0f || std::abs(Boss->HP - Settings.BossMaxHP) < 0.001f;
        Record(bFlags && bHealth, "Flow: the fight settings from the data file are applied to the boss", Printf("%.0f HP", Boss->HP));
        const int32 Before = Audio ? Audio->GetPlayCount(FName("music_false_victory")) : 0;
        // Four times her maximum in one call ends the fight whatever health the settings gave her.
        // The music count is read on both sides of this single call, so the music has to start
        // within it and not some frames later.
        Boss->OnSwordHit(Player, Boss->MaxHP * 4.0f);
        const int32 After = Audio ? Audio->GetPlayCount(FName("music_false_victory")) : 0;
        Record(After == Before + 1, "Flow: the false-victory music starts once");
        // Both flags are borrowed as once-only marks for the later steps and must be cleared here,
        // since an earlier scenario may have left them set.
        bWarningShotTaken = false;   // the false-victory picture
        bRingsShotTaken = false;     // the half-beat line
        NextSubStep();
        return false;
    }
    if (!bWarningShotTaken && Elapsed >= 3.2f)
    {
        bWarningShotTaken = true;
        TakeShot("B24_false_victory");
    }
    // Halfway through the beat the scene must still be there. For a beat of 8 s this looks at 4 s,
    // well clear of both the defeat and the expected end.
    if (!bRingsShotTaken && Elapsed >= 0.5f * Settings.FalseVictoryBeatSeconds)
    {
        bRingsShotTaken = true;
        const float Since = Fight->GetSecondsSinceBossDefeat();
        Record(Since > 0.0f && !Fight->bSceneCompleted && !Flow->IsTransitioning(), "Flow: the scene stays for the false-victory beat", Printf("%.1fs in", Since));
    }
    if (Fight->bSceneCompleted)
    {
        // The tenth of a second allows for the defeat and this step's clock not starting at the
        // same instant. A completion that comes too late is caught by the limit below, three
        // seconds after the beat.
        Record(Elapsed >= Settings.FalseVictoryBeatSeconds - 0.1f, "Flow: the scene is completed after the beat, not before", Printf("%.2fs", Elapsed));
        Record(Flow->IsTransitioning(), "Flow: CompleteScene starts the change to the next scene");
        bSceneCompleted = true;
        return true;
    }
    if (Elapsed > Settings.FalseVictoryBeatSeconds + 3.0f)
    {
        Record(false, "Flow: the scene is completed after the beat, not before", "never completed");
        return true;
    }
    return false;
}

// Cuts from the side view into 3D just before a strike lands and checks that the attack waits
// meanwhile: no hits on the player and no progress on the boss's clock. Afterwards the attack runs
// on and is judged like any other.
bool AMorvekBossTest::CheckCutDuringAttack()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    URealityComponent* Reality = Player->Reality.Get();
    const float Elapsed = Now() - StageStartSeconds;
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.4f)
        {
            Record(Boss->StartAttackByID(S.AttackID), Printf("%s: attack starts from the data file", Name), S.AttackID);
            NextSubStep();
        }
        return false;
    case 1:
    {
        // The Cut is to begin in the last 0.2 s before the first hit. The lower bound keeps out a
        // hit that is already due or past. If a long frame skips the whole window, the attack runs
        // out and the branch below records the failure.
        const float ToHit = Boss->GetSecondsToHit(0);
        if (Boss->IsAttacking() && ToHit > 0.0f && ToHit <= 0.2f)
        {
            // Kept so that step 2 can tell how far the clock went while the Cut was running.
            CounterHPBefore = Boss->AttackClock;   // the clock when the Cut began
            if (Reality)
                Reality->ToggleMode();
            NextSubStep();
        }
        else if (!Boss->IsAttacking() && Elapsed > 0.2f)
        {
            Record(false, Printf("%s: Cut starts before the strike", Name));
            return true;
        }
        return false;
    }
    case 2:
        // Looks at the middle of the Cut, where the shift is certain to be neither just starting
        // nor already over.
        if (Reality && Elapsed >= 0.5f * Reality->CutDurationSeconds)
        {
            Record(Reality->bShifting && Player->IsInvulnerable(), Printf("%s: hits are suppressed during the Cut", Name));
            // For a Cut of 0.8 s this is read about 0.4 s in: a clock that kept running would show
            // about 0.4, a held one stays near zero.
            const float Advance = Boss->AttackClock - CounterHPBefore;
            Record(Advance < 0.05f, Printf("%s: the boss timeline stands still during the Cut", Name), Printf("advanced %.3fs in %.2fs", Advance, Elapsed));
            NextSubStep();
        }
        return false;
    case 3:
        // Both the attack and the shift have to be over, since a Cut still running would make the
        // mode read in the next step a passing one.
        if (!Boss->IsAttacking() && !(Reality && Reality->bShifting) && Elapsed > 0.3f)
            NextSubStep();
        return false;
    default:
        if (Elapsed < 0.12f)
            return false;
        Record(Reality && Reality->Mode == ERealityMode::FirstPerson3D, Printf("%s: the Cut commits to 3D", Name));
        JudgeAttack();
        return true;
    }
}

// Plays the attack that freezes the player. Steps 0 to 2 start it and test the hold; then step 3
// waits for the hold to run out or step 4 breaks it with a cut. Both paths meet in step 5, and 6
// to 8 play out the strike, judge it and try the counter. Some steps set SubStep by number, so a
// step cannot be inserted without changing those.
bool AMorvekBossTest::CheckTimeHeld()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    const bool b3D = S.View == ERealityMode::FirstPerson3D;
    URealityComponent* Reality = Player->Reality.Get();
    const AMorvekAttackTarget* Fracture = Boss->FractureTarget.Get();
    const float Elapsed = Now() - StageStartSeconds;
    // Distance on the floor plane, so a fracture floating at another height than the player's
    // centre is not counted as farther away.
    auto Flat = [](const FVector& A, const FVector& B) { return float(std::hypot(A.X - B.X, A.Y - B.Y)); };
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.4f)
        {
            // The 3D run starts over the shoulder on purpose: only then can the later steps tell
            // that first person was forced and that the player's own view came back.
            if (Reality)
                Reality->bThirdPerson = b3D;
            Record(Boss->StartAttackByID(S.AttackID), Printf("%s: attack starts from the data file", Name), S.AttackID);
            NextSubStep();
        }
        return false;
    case 1:
        if (Boss->bHoldActive)
        {
            Record(Player->IsFrozen() && HasCue("Morvek.B16.HoldStart"), Printf("%s: the player is held before the strike lands", Name),
                   Printf("%.2fs before impact", Boss->GetSecondsToHit(0)));
            const bool bShown = Fracture && Fracture->bActive && !Fracture->IsHidden();
            // Minus one marks a missing fracture. It would be under the sword's reach, but bShown
            // is false in that case and fails the record.
            const float Away = Fracture ? Flat(Fracture->GetActorLocation(), Player->GetActorLocation()) : -1.0f;
            Record(bShown && Player->Combat && Away < Player->Combat->AttackReach, Printf("%s: a fracture appears inside sword reach", Name), Printf("%.0f cm away", Away));
            // Baselines for the hold: place, clock and cuts are taken on the frame the hold is
            // first seen and before any input is given, so later differences belong to the hold
            // alone.
            HeldLocation = Player->GetActorLocation();
            HeldClock = Boss->AttackClock;
            FractureCutsBefore = Fracture ? Fracture->StrikeCount : 0;
            // Pushes the player backwards in the terms of each view and adds dash, jump and parry,
            // so that step 2 can show that none of them gets through. The movement input stays on
            // until step 2 clears it.
            Player->SetMoveInput(b3D ? FVector2D(0.0, -1.0) : FVector2D(-1.0, 0.0));
            Player->PressDash();
            Player->PressJump();
            Player->PressParry();
            NextSubStep();
        }
        else if (!Boss->IsAttacking() && Elapsed > 0.2f)
        {
            Record(false, Printf("%s: the player is held before the strike lands", Name));
            return true;
        }
        return false;
    case 2:
        if (Elapsed < 0.6f)
            return false;
        if (!S.ShotName.empty())
            TakeShot(S.ShotName + "_hold");
        if (b3D)
            Record(Reality && !Reality->bThirdPerson && Boss->bFirstPersonForced, Printf("%s: Time Held is seen in first person (its row's Camera)", Name));
        {
            // After 0.6 s of input even a slow walk would be far past 3 cm; the small allowance is
            // for settling.
            const float Moved = float(FVector::Dist(Player->GetActorLocation(), HeldLocation));
            Record(Moved < 3.0f, Printf("%s: held, the player cannot move, dash or jump", Name), Printf("moved %.1f cm", Moved));
        }
        Record(std::abs(Boss->AttackClock - HeldClock) <= 0.001f && std::abs(DamageTaken) <= 1e-8f, Printf("%s: the strike waits while time is held", Name));
        // Input must be let go before the hold ends, or the player would run off the moment they
        // are free and spoil the defence that follows.
        Player->SetMoveInput(FVector2D(0.0, 0.0));
        Player->ReleaseParry();
        // CheckParam chooses the path: any value but zero leaves the hold to end by itself, zero
        // has the player break it.
        if (S.CheckParam != 0)
        {
            NextSubStep();
            return false;
        }
        Player->PressAttack();
        // Skips the waiting step, so the step number and its start time are set by hand together.
        // With an old start time, step 4's one-second limit would already be partly used up.
        SubStep = 4;
        StageStartSeconds = Now();
        return false;
    case 3:
        if (!Boss->bHoldActive)
        {
            // Elapsed counts from the end of step 2, so together with the 0.6 s spent there the
            // hold has lasted more than 2.6 s. The cue tells a timeout from a break.
            Record(HasCue("Morvek.B16.HoldTimeout") && Elapsed > 2.0f, Printf("%s: the hold ends by itself", Name), Printf("after %.1fs more", Elapsed));
            SubStep = 5;
            StageStartSeconds = Now();
        }
        return false;
    case 4:
        if (Boss->bHoldActive)
        {
            if (Elapsed > 1.0f)
            {
                Record(false, Printf("%s: one sword cut on the fracture breaks the hold", Name));
                return true;
            }
            return false;
        }
        {
            // Exactly one new strike is expected: zero would mean the hold ended for another
            // reason, two that one press was counted twice.
            const int32 Cuts = (Fracture ? Fracture->StrikeCount : 0) - FractureCutsBefore;
            Record(Cuts == 1 && HasCue("Morvek.B16.HoldBreak"), Printf("%s: one sword cut on the fracture breaks the hold", Name), Printf("%d cut, %.2fs after the press", Cuts, Elapsed));
        }
        NextSubStep();
        return false;
    case 5:
        Record(!Player->IsFrozen(), Printf("%s: the player is free again", Name));
        // Read on the first frame after the hold, so this is the time the player really has to
        // react before the waiting strike lands.
        Record(Boss->GetSecondsToHit(0) >= 0.5f, Printf("%s: a fair window remains before the real strike", Name), Printf("%.2fs", Boss->GetSecondsToHit(0)));
        bWarningShotTaken = false;   // the "_impact1" picture
        NextSubStep();
        return false;
    case 6:
        // The defence is driven on each frame from here through step 7, because it has to be timed
        // against the strike that is now moving again.
        RunDefence();
        // The first frame on which the first hit is due or past, while the attack still runs,
        // gives the impact picture.
        if (!bWarningShotTaken && Boss->IsAttacking() && Boss->GetSecondsToHit(0) <= 0.0f)
        {
            bWarningShotTaken = true;
            if (!S.ShotName.empty())
                TakeShot(S.ShotName + "_impact1");
        }
        if (!Boss->IsAttacking() && Elapsed > 0.1f)
            NextSubStep();
        return false;
    case 7:
        RunDefence();
        if (Elapsed < 0.12f)
            return false;
        JudgeAttack();
        if (b3D)
            Record(Reality && Reality->bThirdPerson && !Boss->bFirstPersonForced, Printf("%s: after it the player's own view (over the shoulder) is back", Name));
        // Scenarios without a counter end here; the rest go on to strike back while the bonus can
        // still apply.
        if (!S.bCounter)
            return true;
        CounterHPBefore = Boss->HP;
        AimAt(Boss->GetActorLocation());
        Player->PressAttack();
        NextSubStep();
        return false;
    default:
        if (Elapsed < 0.45f)
            return false;
        {
            // One hit with the stagger bonus. From 60 health, 4 damage and a multiplier of 1.5
            // give 54. Without the bonus it would be 56 and with two hits 48, so the narrow
            // tolerance tells the three apart.
            const float Expected = CounterHPBefore - (Player->Combat ? Player->Combat->AttackDamage : 0.0f) * Boss->CounterDamageMultiplier;
            Record(std::abs(Boss->HP - Expected) <= 0.05f, Printf("%s: counter lands once with the stagger bonus", Name),
                   Printf("boss HP %.1f -> %.1f, expected %.1f", CounterHPBefore, Boss->HP, Expected));
        }
        return true;
    }
}

// Bound to the boss's defeat event by CheckPhaseDirector. It counts calls, so that a second event
// after the first can be noticed.
void AMorvekBossTest::OnBossDefeatNotice()
{
    ++DefeatNotices;
}

// Plays through the whole fight under the phase director. Steps 1 and 2 alternate once per phase:
// 1 waits for the phase's opening attack, 2 gets through that attack and then hurts the boss into
// the next phase. Step 3 kills her, and the last step makes sure she stays down. The player is
// healed each frame so that the run cannot end early.
bool AMorvekBossTest::CheckPhaseDirector()
{
    UMorvekAttackData* Data = UMorvekAttackData::Get(this);
    const std::vector<FBossPhase> Phases = Data ? Data->GetPhases() : std::vector<FBossPhase>();
    if (Player->Health)
        Player->Health->HealFull();
    const float Elapsed = Now() - StageStartSeconds;
    const float Health = Boss->HP;
    const float Percent = Boss->MaxHP > 0.0f ? Health * 100.0f / Boss->MaxHP : 0.0f;
    const bool bAttacking = Boss->IsAttacking();
    const FString RowID = Boss->CurrentAttack.AttackID;
    auto Strike = [this](float Damage) { Boss->OnSwordHit(Player, Damage); };
    switch (SubStep)
    {
    case 0:
    {
        Record(Phases.size() == 3, "Director: the data file defines the fight's three phases", Printf("%d phases", int32(Phases.size())));
        if (Phases.empty())
            return true;
        // Sets everything the real fight uses in one go; the last step clears the same flags
        // again.
        Boss->bUsePhaseDirector = Boss->bFalseVictoryEnding = Boss->bAutoAttack = Boss->bHopAround = Boss->bForceReality = true;
        Boss->IdleSeconds = 0.3f;
        bLegsSeen = false;
        std::vector<float> Marks;
        Boss->GetPhaseThresholds(Marks);
        Record(Marks.size() == 2 && std::abs(Marks[0] - 0.667f) <= 0.01f && std::abs(Marks[1] - 0.333f) <= 0.01f,
               "Director: her bar is marked at two thirds and at one third", Printf("%d marks", int32(Marks.size())));
        bool bMirror = false;
        for (const FBossPhase& Phase : Phases)
        {
            bMirror = bMirror || Str::EqualsIgnoreCase(Phase.EntryAttack, "B13_axe_in_the_mirror");
            for (const FString& Attack : Phase.Attacks)
                bMirror = bMirror || Str::EqualsIgnoreCase(Attack, "B13_axe_in_the_mirror");
        }
        Record(!bMirror, "Director: Axe in the Mirror is out of the fight");
        // The last phase begins where the one before it ends, so its start is the lower health
        // bound of the second phase from the end. MinHealthPercent is used as a fraction of 1, as
        // the multiplication with MaxHP further down shows.
        const bool bLegsPhase = Phases.size() >= 2 && std::abs(Boss->LegsOutHealthFraction - Phases[Phases.size() - 2].MinHealthPercent) <= 0.01f;
        Record(bLegsPhase, "Director: her legs come out as the last phase begins");
        // The binding outlives the check, so it is made once. A second binding would count one
        // defeat as two.
        if (!bDefeatListenerBound)
        {
            bDefeatListenerBound = true;
            Boss->OnDefeated.AddWeakLambda(this, [this](AMorvekBoss*) { OnBossDefeatNotice(); });
        }
        DefeatNotices = 0;
        PhaseIndex = 0;
        bWasAttacking = false;
        NextSubStep();
        return false;
    }
    case 1:
        // True on the first frame of an attack. Without the comparison with the last frame, one
        // long attack would be judged over and over.
        if (bAttacking && !bWasAttacking)
        {
            // The legs are not a phase's opening attack, so they are tested first and the check
            // stays in step 1 with a fresh clock to wait for the real opener. A second legs attack
            // finds bLegsSeen set and fails.
            if (Str::EqualsIgnoreCase(RowID, Boss->LegsOutAttackID))
            {
                Record(!bLegsSeen && Health <= Boss->LegsOutHealthFraction * Boss->MaxHP + 0.01f, "Director: the legs come out once, when a third of her health is left",
                       Printf("%.0f%% health", Percent));
                bLegsSeen = true;
                StageStartSeconds = Now();
                TakeShot("Director_bar_last_third");
            }
            else if (PhaseIndex < int32(Phases.size()))
            {
                const FBossPhase& Phase = Phases[PhaseIndex];
                Record(Str::EqualsIgnoreCase(Boss->CurrentPhaseName, Phase.Name) && HasCue(Phase.Cue), Printf("Director: phase %s at %.0f%% health", Phase.Name.c_str(), Percent),
                       Printf("boss reports %s", Boss->CurrentPhaseName.c_str()));
                // A phase with an entry attack must open with exactly that one. A phase without
                // one may open with any attack on its list.
                bool bOpens = false;
                if (!Phase.EntryAttack.empty())
                    bOpens = Str::EqualsIgnoreCase(RowID, Phase.EntryAttack);
                else
                    for (const FString& Attack : Phase.Attacks)
                        bOpens = bOpens || Str::EqualsIgnoreCase(RowID, Attack);
                Record(bOpens, Printf("Director: phase %s opens with %s", Phase.Name.c_str(), Phase.EntryAttack.empty() ? "one of its attacks" : Phase.EntryAttack.c_str()), RowID);
                NextSubStep();
            }
        }
        else if (Elapsed > 8.0f)
        {
            // A phase that starts nothing would block the rest, so the check records it and goes
            // straight to the killing blow, which can still be judged.
            Record(false, Printf("Director: phase %d starts an attack", PhaseIndex));
            SubStep = 3;
            StageStartSeconds = Now();
        }
        break;
    case 2:
        // A raised shield is dealt with through its seam: the player is put on the seam's side of
        // her and strikes from there. With no seam target a point 300 cm behind her is used
        // instead.
        if (Boss->bShieldUp)
        {
            FVector Through = Boss->GetActorLocation() - Boss->GetActorForwardVector() * 300.0;
            if (const AMorvekAttackTarget* Seam = Boss->SeamTarget.Get())
                Through = Seam->GetActorLocation();
            FVector Direction = Through - Boss->GetActorLocation();
            Direction.Z = 0.0;
            // Puts the player 120 cm beyond the seam. A seam 80 cm from her centre gives 200 cm,
            // and the fallback point gives 420 cm.
            const double Distance = Direction.Size() + 120.0;
            const FVector At = Boss->GetActorLocation() + Direction.GetSafeNormal() * Distance;
            Player->PlaceAt(FVector(At.X, At.Y, FloorZ), -1.0f);
            // Zero damage on purpose: the blow is there for the shield, and her health must stay
            // where the phase plan put it.
            Strike(0.0f);
            LastSeamStrike = Now();
        }
        else if (Player->IsFrozen() && Player->Combat && Player->Combat->SwordState == ESwordState::Idle)
            Player->PressAttack();
        // The pause after the last seam strike lets its effects finish before the next blow
        // changes her health and with it the phase.
        if (!bAttacking && Elapsed > 0.3f && Now() - LastSeamStrike > 0.25f)
        {
            ++PhaseIndex;
            if (PhaseIndex < int32(Phases.size()))
            {
                // Brings her into the next phase but leaves her 0.05 above its lower bound. From
                // 72 of 100 health and a bound of 0.333 the damage is 72 - 38.3 = 33.7. If she is
                // already lower, the result is held at zero, as a negative blow would make no
                // sense.
                float Damage = FMath::Max(0.0f, Health - (Phases[PhaseIndex].MinHealthPercent + 0.05f) * Boss->MaxHP);
                // A staggered boss takes the counter multiplier on top, so it is divided out
                // beforehand. At 1.5 the 33.7 becomes about 22.5 and lands as 33.7 again;
                // otherwise she could fall through a whole phase.
                if (Boss->GetState() == EBossState::Staggered)
                    Damage /= Boss->CounterDamageMultiplier;
                Strike(Damage);
                // Back in front of her on the lane, since the shield step may have left the player
                // behind her.
                Player->PlaceAt(FVector(SpawnLocation.X - 300.0, SpawnLocation.Y, FloorZ), 1.0f);
                SubStep = 1;
                StageStartSeconds = Now();
            }
            else
                NextSubStep();
        }
        break;
    case 3:
        Strike(Boss->MaxHP * 4.0f);
        Record(Boss->GetState() == EBossState::Dead && Boss->HP <= 0.0f, "B24: boss health reaches zero");
        Record(DefeatNotices == 1 && HasCue("Morvek.B24.FalseVictory"), "B24: the false-victory event and cue fire once", Printf("%d events", DefeatNotices));
        {
            // Her fall cry must be in the log at once and the last line must not be, because that
            // one belongs to the ending's later part.
            const bool bFall = std::find(Boss->LineLog.begin(), Boss->LineLog.end(), FName("Boss.Fall")) != Boss->LineLog.end();
            const bool bLast = std::find(Boss->LineLog.begin(), Boss->LineLog.end(), FName("Boss.FalseVictory")) != Boss->LineLog.end();
            Record(bFall && !bLast && !Boss->bFalseVictoryLineSaid, "B24: she cries out as she falls, and keeps her last line for later");
        }
        NextSubStep();
        break;
    default:
        // Waits one second longer than an ordinary respawn would take, so a boss that does come
        // back is seen.
        if (Elapsed < Boss->RespawnSeconds + 1.0f)
            break;
        Record(Boss->GetState() == EBossState::Dead && Boss->HP <= 0.0f && DefeatNotices == 1, "B24: no respawn and no second health bar",
               Printf("%.1fs later: HP %.1f, %d events", Elapsed, Boss->HP, DefeatNotices));
        {
            const char* Ending[] = {"Morvek.B24.FalseVictory", "Morvek.B24.Note1", "Morvek.B24.Note2", "Morvek.B24.Note3", "Morvek.B24.Note4"};
            // Walks the log once and moves on each time the next expected cue turns up. Other cues
            // may lie between them, but the order must hold: a log with Note2 before Note1 stops
            // at Note2 unless it comes again later. On failure, Next points at the first cue that
            // was not found.
            size_t Next = 0;
            for (const FName& Cue : Boss->CueLog)
                if (Next < std::size(Ending) && Cue == FName(Ending[Next]))
                    ++Next;
            Record(Next == std::size(Ending), "B24: the ending plays its four notes, the fourth included", Next < std::size(Ending) ? FString(Ending[Next]) : FString());
        }
        Record(bLegsSeen && Boss->bLegsOut, "Director: her legs came out during the fight");
        Boss->bHopAround = Boss->bForceReality = Boss->bUsePhaseDirector = Boss->bFalseVictoryEnding = Boss->bAutoAttack = false;
        Boss->IdleSeconds = 1.1f;
        return true;
    }
    // Steps 1 to 3 leave by break so that this line is reached. Step 1's test for a new attack
    // needs the value from the frame before.
    bWasAttacking = bAttacking;
    return false;
}

// A general run for one row: start it, take a picture part of the way through, and check that it
// ends as expected. It gives no defence input, so the player may well be hurt; only the health
// sums are judged.
bool AMorvekBossTest::CheckPlanRow()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    const float Elapsed = Now() - StageStartSeconds;
    if (SubStep == 0)
    {
        if (Elapsed <= 0.4f)
            return false;
        bMidShotTaken = false;
        Boss->bForceReality = true;
        Record(Boss->StartAttackByID(S.AttackID), Printf("%s: attack starts from the data file", Name), S.AttackID);
        NextSubStep();
        return false;
    }
    // Read from the boss on each frame and not from the data, because a row can pass on into
    // another one while the attack is running.
    const FAttackTiming& Row = Boss->CurrentAttack;
    if (Boss->IsAttacking())
    {
        if (!bMidShotTaken && Boss->AttackClock >= 0.62f * GetAttackEndSeconds(Row))
        {
            bMidShotTaken = true;
            if (!S.ShotName.empty())
                TakeShot(S.ShotName + "_mid");
        }
        if (Elapsed > 24.0f)
        {
            Record(false, Printf("%s: the row plays to its end", Name), Printf("still going, clock %.2f", Boss->AttackClock));
            return true;
        }
        return false;
    }
    if (Elapsed <= 0.5f)
        return false;
    // The attack may end in the row it began with or in one of the two tide rows it can pass on
    // to; any other row at the end means that something else took over.
    const bool bEnded = Str::EqualsIgnoreCase(Row.AttackID, S.AttackID) || Str::EqualsIgnoreCase(Row.AttackID, "B50_tide_dive") ||
                        Str::EqualsIgnoreCase(Row.AttackID, "B51_tide_soft_landing");
    Record(bEnded, Printf("%s: the row plays to its end", Name), Row.AttackID);
    if (!Row.Line.empty())
        Record(std::find(Boss->LineLog.begin(), Boss->LineLog.end(), FName(Row.Line)) != Boss->LineLog.end(), Printf("%s: she says %s", Name, Row.Line.c_str()));
    // Damage moves health between the secure, ghost and lost parts, so the sum is the thing that
    // must hold whatever hit the player.
    Record(Player->Health && Player->Health->IsConsistent(), Printf("%s: secure + ghost + lost = max", Name));
    return true;
}

// Drives the boss's spoken lines with timed small blows and counts them in her log. Each step
// waits for its own time from the table, acts and moves on; the last one answers true.
bool AMorvekBossTest::CheckLines()
{
    // Seconds to wait before each step. The blows of steps 0 to 2 come within one second; step 3
    // comes 0.5 + 0.5 + 5.2 = 6.2 s after the first blow, just past the six-second pause between
    // hurt lines. Shortening these waits would change what is tested.
    static const float Waits[] = {0.3f, 0.5f, 0.5f, 5.2f, 0.3f, 0.3f, 0.2f};
    // The range test comes first, so the table is not read past its end; a step beyond the table
    // counts as done.
    if (SubStep >= int32(std::size(Waits)) || Now() - StageStartSeconds < Waits[SubStep])
        return SubStep >= int32(std::size(Waits));
    auto Said = [this](const char* Line) { return int32(std::count(Boss->LineLog.begin(), Boss->LineLog.end(), FName(Line))); };
    auto Blow = [this](float Damage) { Boss->OnSwordHit(Player, Damage); };
    switch (SubStep)
    {
    case 0:
        Record(std::abs(Boss->HurtLineSeconds - 6.0f) <= 1e-8f && std::abs(Boss->LowHealthFraction - 0.2f) <= 1e-8f,
               "Lines: hurt at most once in 6 seconds, low under a fifth of her health");
        Blow(0.2f);
        break;
    case 1:
        Blow(0.2f);
        break;
    case 2:
        Blow(0.2f);
        Record(Said("Boss.Hurt") == 1, "Lines: three blows in a second, one Boss.Hurt", Printf("%d", Said("Boss.Hurt")));
        break;
    case 3:
        Blow(0.2f);
        Record(Said("Boss.Hurt") == 2, "Lines: six seconds on, a blow brings Boss.Hurt again", Printf("%d", Said("Boss.Hurt")));
        break;
    case 4:
        // Leaves her at 18 percent, just below the fifth at which the low line is due. The hurt
        // count must stay at 2, so the low line comes in place of a hurt line and not beside it.
        Blow(Boss->HP - 0.18f * Boss->MaxHP);
        Record(Said("Boss.Low") == 1 && Said("Boss.Hurt") == 2, "Lines: under a fifth of her health she says Boss.Low",
               Printf("%d, HP %.1f of %.1f", Said("Boss.Low"), Boss->HP, Boss->MaxHP));
        break;
    case 5:
    {
        // Another blow while she is still low shows that the line is not repeated.
        Blow(0.2f);
        Record(Said("Boss.Low") == 1, "Lines: Boss.Low is said once", Printf("%d", Said("Boss.Low")));
        const FAttackTiming Default;
        // A parry is reported directly with a default timing, so the line can be tested without
        // playing a real attack and defence.
        Boss->OnDefenseOutcome(EDefenseOutcome::Perfect, &Default);
        Record(Said("Boss.Parried") == 1, "Lines: parried, she says Boss.Parried");
        // Takes 80 percent of the player's maximum so that the next step finds them low; that step
        // heals them again.
        if (Player->Health)
            Player->Health->ApplyDamage(0.8f * Player->Health->MaxHP, 0.0f, true);
        break;
    }
    default:
        Record(Said("Boss.PlayerLow") == 1, "Lines: with the player low she says Boss.PlayerLow", Printf("%d", Said("Boss.PlayerLow")));
        if (Player->Health)
            Player->Health->HealFull();
        return true;
    }
    NextSubStep();
    return false;
}

// Follows the picture styles an attack switches through and writes them down as digits, so that
// one number at the end holds both the set and the order.
bool AMorvekBossTest::CheckLooks()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    const float Elapsed = Now() - StageStartSeconds;
    if (SubStep == 0)
    {
        if (Elapsed <= 0.4f)
            return false;
        LookSequence = 0;
        LastLook = 0;
        bLookShotDue = false;
        Record(Boss->StartAttackByID(S.AttackID), Printf("%s: attack starts from the data file", Name));
        NextSubStep();
        return false;
    }
    RunDefence();
    const int32 Look = Boss->VfxStyle;
    if (Look != LastLook)
    {
        LastLook = Look;
        if (Look != 0)
        {
            // Each new look is added as the next digit: 1, then 12, then 123. Going back to 0 is
            // not written down, but it does let the same look count again if it returns, so 1, 2,
            // 0, 2 would give 122 and fail.
            LookSequence = LookSequence * 10 + Look;
            bLookShotDue = true;
            LookChangedAt = Now();
        }
    }
    // The picture waits 0.12 s after the change so that it shows the look itself and not the
    // switch.
    if (bLookShotDue && Now() - LookChangedAt > 0.12f && !S.ShotName.empty())
    {
        TakeShot(Printf("%s_look%d", S.ShotName.c_str(), Look));
        bLookShotDue = false;
    }
    // Staggered counts as an end too, since a good defence during the attack may leave her in that
    // state instead of Idle.
    if ((Boss->GetState() == EBossState::Idle || Boss->GetState() == EBossState::Staggered) && Elapsed > 0.3f)
    {
        Record(LookSequence == 123, Printf("%s: the looks come in order: ink sketch, night blue, tape glitch", Name), Printf("%d", LookSequence));
        Record(Look == 0, Printf("%s: when she is done the picture is itself again", Name), Printf("look %d", Look));
        JudgeAttack();
        return true;
    }
    return false;
}

// Follows the two thrown axes by the boss's attack clock: both in hand, one out, both out, both
// back. The clock marks of 0.6, 1.3 and 2.0 s are tied to the row's throw times, so a retimed row
// needs new marks here. The defence runs all the while.
bool AMorvekBossTest::CheckBoomerangAxes()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    const bool bRight = Boss->IsProjectileTravelling("AxeRight");
    const bool bLeft = Boss->IsProjectileTravelling("AxeLeft");
    const bool b3D = S.View == ERealityMode::FirstPerson3D;
    const float Elapsed = Now() - StageStartSeconds;
    const float Clock = Boss->AttackClock;
    if (SubStep == 0)
    {
        if (Elapsed < 0.4f)
            return false;
        FarthestOffLine = 0.0f;
        // The wish for the shoulder view is read from the scenario's name, so renaming a scenario
        // can change its camera.
        if (Player->Reality)
            Player->Reality->bThirdPerson = Str::Contains(S.Name, "over the shoulder", true);
        Record(Boss->StartAttackByID(S.AttackID), Printf("%s: attack starts from the data file", Name), S.AttackID);
        NextSubStep();
        return false;
    }
    RunDefence();
    // Sampled on each frame while the first hit is flying, because the farthest point of the loop
    // matters and not where the axe happens to be at one of the clock marks.
    if (Boss->IsHitTravelling(0))
    {
        // Off the vertical plane through her ground point along her facing.
        FVector Facing = Boss->GetActorForwardVector();
        Facing.Z = 0.0;
        Facing = Facing.GetSafeNormal();
        FVector Off = Boss->GetHitCenter(0) - Boss->GetGroundLocation();
        Off.Z = 0.0;
        // With a unit facing, the cross product is the sideways distance from her line. Facing (1,
        // 0) and an offset of (400, 30) give 30 cm, however far ahead the axe is.
        FarthestOffLine = FMath::Max(FarthestOffLine, float(std::abs(Off.X * Facing.Y - Off.Y * Facing.X)));
    }
    auto Shot = [&S, this](const char* Suffix) {
        if (!S.ShotName.empty())
            TakeShot(S.ShotName + Suffix);
    };
    switch (SubStep)
    {
    case 1:
        if (Boss->IsAttacking() && Clock >= 0.6f)
        {
            Record(!bRight && !bLeft, Printf("%s: before the throw both axes are in her hands", Name));
            Shot("_warning");
            NextSubStep();
        }
        return false;
    case 2:
        if (Clock >= 1.3f)
        {
            Record(bRight && !bLeft && Boss->IsHitTravelling(0), Printf("%s: the first axe is in the air, the second still in her hand", Name));
            if (b3D)
                Shot("_first");
            NextSubStep();
        }
        return false;
    case 3:
        if (Clock >= 2.0f)
        {
            Record(bRight && bLeft, Printf("%s: the second axe is thrown while the first is still in the air", Name));
            Shot("_both");
            NextSubStep();
        }
        return false;
    default:
        if (Boss->IsAttacking() || Elapsed <= 0.3f)
            return false;
        Record(!bRight && !bLeft, Printf("%s: both axes are back in her hands", Name));
        // The same row has to fly differently in the two views: in 3D it must swing more than 150
        // cm out, while in the side view 5 cm is already too much, as the axe would leave the
        // lane.
        Record(b3D ? FarthestOffLine > 150.0f : FarthestOffLine < 5.0f, Printf("%s: the axe flies %s", Name, b3D ? "a loop through the room" : "along the lane"),
               Printf("%.0f cm off her line", FarthestOffLine));
        Record(std::find(Boss->LineLog.begin(), Boss->LineLog.end(), FName("Boss.Boomerang")) != Boss->LineLog.end(), Printf("%s: she says her line", Name));
        JudgeAttack();
        return true;
    }
}

// Shows a force dome without any attack: it spawns a dome and a camera of its own, then raises,
// rings and breaks the dome with pictures between. Camera moves and pictures are in separate
// steps, so the view has a moment to settle before each shot.
bool AMorvekBossTest::CheckDomeLook()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    const float Elapsed = Now() - StageStartSeconds;
    const FVector Centre(Boss->MoveCenter.X, Boss->MoveCenter.Y, Boss->GetFeetZ());
    APlayerController* Controller = GetWorld() ? GetWorld()->GetFirstPlayerController<APlayerController>() : nullptr;
    AMorvekForceDome* Dome = DomeLookDome.Get();
    ACameraActor* Camera = DomeLookCamera.Get();
    // Captures Camera by reference, which matters in step 0: the camera is spawned there after
    // this lambda is made, and the call to Inside() further down must see the new one.
    auto Place = [&](const FVector& Offset, const FVector& Direction) {
        if (Camera)
            Camera->SetActorLocationAndRotation(Centre + Offset, Direction.Rotation(), false);
    };
    auto Inside = [&] { Place(FVector(-420.0, 90.0, 190.0), FVector(920.0, -90.0, 110.0)); };
    auto Shot = [&S, this](const char* Suffix) {
        if (!S.ShotName.empty())
            TakeShot(S.ShotName + Suffix);
    };
    // Something else may take the view back, for instance the change of reality mode in step 0, so
    // the test's camera is set again whenever it is not the current one.
    if (SubStep > 0 && Camera && Controller && Controller->GetViewTarget() != Camera)
        Controller->SetViewTarget(Camera, 0.0f);
    // The wait before each step, in step order. A step added to the switch needs its own entry
    // here, or the later steps take the wrong waits.
    static const float Waits[] = {0.4f, 0.33f, 0.9f, 0.1f, 0.25f, 0.1f, 0.22f, 0.5f, 0.25f, 0.1f, 0.24f, 0.8f};
    if (SubStep >= int32(std::size(Waits)))
        return true;
    if (Elapsed < Waits[SubStep])
        return false;
    switch (SubStep)
    {
    case 0:
        if (Player->Reality)
        {
            Player->Reality->bThirdPerson = true;
            Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
        }
        DomeLookDome = GetWorld()->SpawnActor<AMorvekForceDome>(Centre, FRotator::ZeroRotator);
        DomeLookCamera = GetWorld()->SpawnActor<ACameraActor>();
        Dome = DomeLookDome.Get();
        Camera = DomeLookCamera.Get();
        Record(Dome && Camera, Printf("%s: a dome and a camera for it", Name));
        if (!Dome)
            return true;
        Dome->Raise(Centre, 700.0f, 0.7f, false);
        Inside();
        break;
    case 1:
        // Caught partway on purpose: a dome that appeared at full height at once, or had not begun
        // to rise, falls outside 0.2 to 0.8.
        Record(Dome && Dome->State != 0 && Dome->Rise > 0.2f && Dome->Rise < 0.8f, Printf("%s: it grows up out of the floor", Name), Printf("%.2f", Dome ? Dome->Rise : 0.0f));
        Shot("_1_rising");
        break;
    case 2:
        Record(Dome && Dome->Rise >= 1.0f, Printf("%s: it stands", Name));
        Shot("_2_inside");
        break;
    case 3:
        // The second argument is a direction, so it is written as target minus position. Here that
        // is (380, 0, 560), a view up at about 56 degrees towards the top of the 700 cm dome.
        Place(FVector(-260.0, 0.0, 140.0), FVector(120.0, 0.0, 700.0) - FVector(-260.0, 0.0, 140.0));
        break;
    case 4:
        Shot("_3_roof");
        break;
    case 5:
        Inside();
        if (Dome)
            Dome->Pulse(1.0f);
        break;
    case 6:
        Record(Dome && Dome->PulseCount == 1, Printf("%s: it rings", Name));
        Shot("_4_toll");
        break;
    case 7:
        // At 1500 cm from the centre the camera is well outside the radius of 700 cm and sees the
        // dome as a whole.
        Place(FVector(-1500.0, 350.0, 430.0), FVector(0.0, 0.0, 260.0) - FVector(-1500.0, 350.0, 430.0));
        break;
    case 8:
        Shot("_5_outside");
        break;
    case 9:
        Inside();
        if (Dome)
            Dome->Break();
        break;
    case 10:
        Shot("_6_breaking");
        break;
    default:
        Record(Dome && Dome->State == 0, Printf("%s: it has gone out", Name));
        if (Dome)
            Dome->Destroy();
        // The view goes back to the player before the camera is destroyed, so the controller is
        // not left looking through an actor that is gone.
        if (Controller)
            Controller->SetViewTarget(Player, 0.0f);
        if (Camera)
            Camera->Destroy();
        return true;
    }
    NextSubStep();
    return false;
}

// Follows the small crabs the boss throws from her umbrella: they come out, one dies to a blow,
// one bites the player, all are thrown, and a reset clears them. The player does not defend here,
// because a bite is needed for step 2.
bool AMorvekBossTest::CheckBrood()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    const float Elapsed = Now() - StageStartSeconds;
    FVector TopAt, TopVelocity;
    float Open = 0.0f, Spin = 0.0f, Lean = 0.0f;
    const bool bTopOut = Boss->GetTopState(TopAt, TopVelocity, Open, Spin, Lean);
    auto Shot = [&S, this](const char* Suffix) {
        if (!S.ShotName.empty())
            TakeShot(S.ShotName + Suffix);
    };
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.4f)
        {
            Record(Boss->StartAttackByID(S.AttackID), Printf("%s: attack starts from the data file", Name), S.AttackID);
            NextSubStep();
        }
        return false;
    case 1:
        // Waits for two crabs, so that one is still left to bite after the other has been cut
        // down.
        if (Boss->BroodCrabsThrown >= 2 && Elapsed > 0.3f)
        {
            Record(bTopOut && std::find(Boss->LineLog.begin(), Boss->LineLog.end(), FName("Boss.Brood")) != Boss->LineLog.end(),
                   Printf("%s: the umbrella is out by itself and she says Boss.Brood", Name));
            AMorvekBroodCrab* Crab = nullptr;
            for (TActorIterator<AMorvekBroodCrab> It(GetWorld()); It && !Crab; ++It)
                Crab = *It;
            // Counted before the blow below, which kills one of them.
            const int32 Live = Boss->CountLiveBrood();
            Record(Crab && Live > 0, Printf("%s: her little ones are on the floor", Name), Printf("%d about", Live));
            Shot("_brood");
            if (Crab)
            {
                Crab->OnSwordHit(Player, 1.0f);
                Record(Crab->IsDead(), Printf("%s: one sword blow ends a little one", Name));
            }
            NextSubStep();
        }
        else if (!Boss->IsAttacking() && Boss->BroodCrabsThrown < 2 && Elapsed > 1.0f)
        {
            // The attack has ended with fewer than two crabs thrown, so no more can be expected
            // and waiting would not help.
            Record(false, Printf("%s: her little ones are on the floor", Name), "none came");
            return true;
        }
        return false;
    case 2:
        // A bite and the time limit both lead on to the next step; the record tells them apart,
        // and the later checks still run after a miss.
        if (DamageTaken > 0.0f || Elapsed > 12.0f)
        {
            Record(DamageTaken > 0.0f, Printf("%s: a little one finds the player and snaps", Name), Printf("took %.2f", DamageTaken));
            Shot("_snap");
            NextSubStep();
        }
        return false;
    default:
        if (Boss->IsAttacking() || Elapsed <= 0.3f)
            return false;
        {
            // The planned number is read from the current attack, so this has to happen before
            // ResetFight.
            const int32 Count = Boss->CurrentAttack.Brood.Count;
            Record(Boss->BroodCrabsThrown == Count && Count > 0, Printf("%s: all of them came out", Name), Printf("%d of %d", Boss->BroodCrabsThrown, Count));
        }
        Record(!bTopOut && Boss->GetUmbrellaPoseName().empty(), Printf("%s: she has taken the umbrella up again", Name));
        // The reset must clear the crabs within the call itself, as the count is taken straight
        // after it.
        Boss->ResetFight();
        Record(Boss->CountLiveBrood() == 0, Printf("%s: when the fight is reset none is left", Name));
        return true;
    }
}

// Picks the rigged figure by its "headfront" bone, as the boss can have other skeletal meshes. If
// several have the bone, the last one is taken; null means that none has it.
USkeletalMeshComponent* AMorvekBossTest::FindHeadBody() const
{
    USkeletalMeshComponent* Found = nullptr;
    if (Boss)
        for (USkeletalMeshComponent* Mesh : Boss->GetComponentsByClass<USkeletalMeshComponent>())
            if (Mesh && Mesh->GetBoneIndex(FName("headfront")) >= 0)
                Found = Mesh;
    return Found;
}

// The angle on the floor plane between the way her face points and the way to the player, from 0
// to 180 degrees. With no figure or player it answers 180, the worst value, so a test for a small
// angle fails instead of passing by accident.
float AMorvekBossTest::GetHeadOffAngle() const
{
    const USkeletalMeshComponent* Body = FindHeadBody();
    if (!Body || !Player)
        return 180.0f;
    const FVector Head = Body->GetBoneLocation(FName("Head"));
    // The face direction runs from the head bone to the bone in front of it, so it follows the
    // head's own turn and not the body's.
    const FVector Face = Body->GetBoneLocation(FName("headfront")) - Head;
    const FVector ToPlayer = Player->GetActorLocation() - Head;
    const double Yaw = FMath::RadiansToDegrees(std::atan2(Face.Y, Face.X) - std::atan2(ToPlayer.Y, ToPlayer.X));
    // The remainder brings the difference into -180 to 180 first. A raw 350 degrees becomes -10
    // and so 10, where a plain absolute value would call her almost fully turned away.
    return float(std::abs(std::remainder(Yaw, 360.0)));
}

// Turns the player's view onto her head so that it is in the picture. It starts at the player's
// view point and not at their feet, and does nothing without a figure or a controller.
void AMorvekBossTest::LookAtHead()
{
    const USkeletalMeshComponent* Body = FindHeadBody();
    auto* Controller = Player ? Cast<AController>(Player->GetController()) : nullptr;
    if (!Body || !Controller)
        return;
    const FVector Direction = Body->GetBoneLocation(FName("Head")) - AMorvekBoss::GetViewLocation(*Player);
    Controller->SetControlRotation(Direction.Rotation());
}

// Moves the player round the standing boss and checks that her head follows while her body stays,
// then starts an attack and checks that the body now turns with a small hop before the attack's
// clock runs.
bool AMorvekBossTest::CheckHeadLook()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const float Elapsed = Now() - StageStartSeconds;
    auto Shot = [&S, this](const char* Suffix) {
        if (!S.ShotName.empty())
            TakeShot(S.ShotName + Suffix);
    };
    const float Yaw = float(Boss->GetActorRotation().Yaw);
    switch (SubStep)
    {
    case 0:
        if (Elapsed < 0.8f)
            return false;
        if (!FindHeadBody())
        {
            Record(false, "Head look: the rigged figure is there");
            return true;
        }
        // Her heading and place before the player moves are the baseline for showing that the body
        // did not follow.
        HeadYawBefore = Yaw;
        HeldLocation = Boss->GetActorLocation();
        Record(GetHeadOffAngle() < 15.0f, "Head look: with the player in front her face is on them", Printf("%.0f degrees off", GetHeadOffAngle()));
        LookAtHead();
        Shot("_front");
        {
            // Puts the player 330 cm away and 62 degrees round from where she faces. If her head
            // did not turn it would be about 62 degrees off, far over the limit of 15.
            const double Bearing = FMath::DegreesToRadians(double(HeadYawBefore) + 62.0);
            const FVector At = Boss->GetActorLocation() + FVector(std::cos(Bearing), std::sin(Bearing), 0.0) * 330.0;
            Player->PlaceAt(FVector(At.X, At.Y, FloorZ), -1.0f);
        }
        LookAtHead();
        NextSubStep();
        return false;
    case 1:
        if (Elapsed < 1.0f)
            return false;
        LookAtHead();
        {
            // Wrapped in the same way as the head angle, so a heading that crosses from 180 to
            // -180 does not look like a full turn.
            const float Turned = float(std::abs(std::remainder(double(Yaw - HeadYawBefore), 360.0)));
            const float Moved = float(FVector::Dist(Boss->GetActorLocation(), HeldLocation));
            Record(Turned < 0.5f && Moved < 0.5f, "Head look: standing, her body does not turn or slide when the player moves", Printf("turned %.1f degrees, moved %.1f cm", Turned, Moved));
        }
        Record(GetHeadOffAngle() < 15.0f, "Head look: her head has turned to the player", Printf("face %.0f degrees off the player, who went 62 degrees round her", GetHeadOffAngle()));
        Shot("_side");
        NextSubStep();
        return false;
    case 2:
        if (Elapsed < 0.3f)
            return false;
        Record(Boss->StartAttackByID("B09_fourth_note"), "Head look: an attack starts");
        NextSubStep();
        return false;
    case 3:
        // Looks in the middle of the turn, when she should be clear of the floor and the attack's
        // clock still near zero.
        if (Elapsed < 0.5f * Boss->TurnInSeconds)
            return false;
        Record(Boss->bTurnInRunning && Boss->LiftCm > 5.0f && Boss->AttackClock < 0.02f, "Head look: to attack she comes round with a small hop, and the attack waits for it",
               Printf("%.0f cm up, clock %.2fs", Boss->LiftCm, Boss->AttackClock));
        NextSubStep();
        return false;
    case 4:
    {
        // Waits another full TurnInSeconds on top of the half from the step before, so the hop is
        // over with time to spare.
        if (Elapsed < Boss->TurnInSeconds)
            return false;
        const FVector To = Player->GetActorLocation() - Boss->GetActorLocation();
        // Her heading against the bearing to the player, wrapped to at most 180. Up to 12 degrees
        // passes, so the turn has to bring her round but need not be exact.
        const float Off = float(std::abs(std::remainder(double(Yaw) - FMath::RadiansToDegrees(std::atan2(To.Y, To.X)), 360.0)));
        Record(!Boss->bTurnInRunning && Off <= 12.0f && Boss->LiftCm < 1.0f, "Head look: after the hop her body faces the player", Printf("%.0f degrees off", Off));
        if (Player->Health)
            Player->Health->HealFull();
        NextSubStep();
        return false;
    }
    default:
        // Lets the attack play out before the check ends, so that it does not run on into whatever
        // follows.
        return !Boss->IsAttacking() && Elapsed > 0.3f;
    }
}
