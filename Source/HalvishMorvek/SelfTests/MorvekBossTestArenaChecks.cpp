// The boss test's topic checks that stand between the boss and the arena's hazards: the test takes
// the hazard service's two handlers, answers her requests itself and always puts the service's own
// handlers back on the ways out it reaches.

#include "SelfTests/MorvekBossTest.h"

#include "Boss/MorvekArenaHazardSubsystem.h"
#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBoss.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Framework/World.h"

namespace
{
// A plain membership test: neither the number of entries nor their order counts, so a step that
// needs a fresh entry must clear the log before it starts the row.
bool LogHas(const std::vector<FName>& Log, const char* Name)
{
    return std::find(Log.begin(), Log.end(), FName(Name)) != Log.end();
}
}

// Has to run before a check assigns its own hooks. Called afterwards, it would copy the test's
// lambdas, and the restore would then put those back into the service.
void AMorvekBossTest::SaveHazardHandlers(UMorvekArenaHazardSubsystem& Hazards)
{
    if (bHazardHandlersSaved)
        return;   // the service's own pair is already kept; never keep the test's hooks instead
    SavedRequestHandler = Hazards.RequestHazardHandler;
    SavedRunningHandler = Hazards.AnyHazardRunningHandler;
    bHazardHandlersSaved = true;
}

void AMorvekBossTest::RestoreHazardHandlers()
{
    // Without a kept pair there is nothing to put back, and going on would overwrite the service's
    // handlers with empty functions.
    if (!bHazardHandlersSaved)
        return;
    if (UMorvekArenaHazardSubsystem* Hazards = UMorvekArenaHazardSubsystem::Get(this))
    {
        Hazards->RequestHazardHandler = SavedRequestHandler;
        Hazards->AnyHazardRunningHandler = SavedRunningHandler;
    }
    // The copies are dropped and the flag cleared even when the service could not be had, so the
    // next check that saves takes a fresh pair.
    SavedRequestHandler = nullptr;
    SavedRunningHandler = nullptr;
    bHazardHandlersSaved = false;
}

// Starts a new count with the hooks, so that a later "asked once" judgement covers just the row
// started after this call. SaveHazardHandlers must have run first, because the current handlers
// are overwritten here.
void AMorvekBossTest::BindHazardHooks(bool bAnswer)
{
    UMorvekArenaHazardSubsystem* Hazards = UMorvekArenaHazardSubsystem::Get(this);
    if (!Hazards)
        return;
    HazardAnswer = bAnswer;
    HazardRequestCount = 0;
    LastHazardRequest = FName();
    // Far enough before the world clock's start that no hazard seems to be running: at world time
    // 5 s the difference is 1005 s, well over the 1.5 s limit below.
    LastGrantSeconds = -1000.0f;
    // The lambdas are stored in the service, which may still call them after this actor is gone.
    // Through the weak pointer they then refuse the request and report nothing running.
    TWeakObjectPtr<AMorvekBossTest> Self(this);
    Hazards->RequestHazardHandler = [Self](FName Hazard, AActor*) {
        AMorvekBossTest* Test = Self.Get();
        if (!Test)
            return false;
        ++Test->HazardRequestCount;
        Test->LastHazardRequest = Hazard;
        // A refusal leaves the time stamp alone, so the second hook goes on saying that nothing
        // runs.
        if (Test->HazardAnswer)
            Test->LastGrantSeconds = Test->Now();
        return Test->HazardAnswer;
    };
    Hazards->AnyHazardRunningHandler = [Self]() {
        const AMorvekBossTest* Test = Self.Get();
        // Plays a hazard of 1.5 s: granted at 20.0 s, it counts as running until just before 21.5
        // s. CheckHazardRows times its holding steps against this length.
        return Test && Test->Now() - Test->LastGrantSeconds < 1.5f;
    };
}

FString AMorvekBossTest::JoinHazardRequests() const
{
    FString Joined;
    for (const FName& Name : HazardRequests)
        Joined += Name.ToString() + " ";
    return Joined;
}

// Goes through three rows in turn: the stair, the shield and the claws' moment. Its hooks grant
// each request and keep the names in order, and each step waits on the boss's own state before it
// judges. Called once a frame, it returns true when the topic is over.
bool AMorvekBossTest::CheckArenaStairAndClaws()
{
    UMorvekArenaHazardSubsystem* Hazards = UMorvekArenaHazardSubsystem::Get(this);
    if (!Hazards)
    {
        Record(false, "Arena 2: the arena hazard subsystem exists");
        return true;
    }
    // The way out once step 0 has replaced the handlers. It also undoes the view and the forced
    // reality of the shield part, so a time-out with the shield up does not carry them into the
    // next scenario.
    auto RestoreAndDone = [this]() {
        RestoreHazardHandlers();
        if (Player->Reality)
            Player->Reality->bThirdPerson = false;
        Boss->bForceReality = false;
        return true;
    };
    const float Elapsed = Now() - StageStartSeconds;
    const bool bAttacking = Boss->IsAttacking();
    switch (SubStep)
    {
    case 0:
    {
        SaveHazardHandlers(*Hazards);
        HazardRequests.clear();
        LastGrantSeconds = -1000.0f;
        TWeakObjectPtr<AMorvekBossTest> Self(this);
        // Unlike the pair from BindHazardHooks, this hook keeps every name, because the stair is
        // judged by the order of its two requests.
        Hazards->RequestHazardHandler = [Self](FName Hazard, AActor*) {
            AMorvekBossTest* Test = Self.Get();
            if (!Test)
                return false;
            Test->HazardRequests.push_back(Hazard);
            Test->LastGrantSeconds = Test->Now();
            return true;
        };
        Hazards->AnyHazardRunningHandler = [Self]() {
            const AMorvekBossTest* Test = Self.Get();
            // A new grant restarts the 1.3 s. The stair's claws therefore count as done 1.3 s
            // after their request, and the tide gets a span of its own.
            return Test && Test->Now() - Test->LastGrantSeconds < 1.3f;
        };
        Record(Boss->StartAttackByID("B33_high_tide_stair"), "Arena 2: the stair starts from the data file");
        NextSubStep();
        return false;
    }
    case 1:
        // The half second keeps the first frames from passing for the end of the row. If the row
        // did not start at all, the step still ends here, with an empty list and so a FAIL.
        if (!bAttacking && Elapsed > 0.5f)
        {
            // Exactly two requests in this order; a repeated or additional one fails as well. The
            // time between them is not measured.
            const bool bPair = HazardRequests.size() == 2 && HazardRequests[0] == FName("ClawSlam") && HazardRequests[1] == FName("Wave");
            Record(bPair, "Arena 2: the stair asks for the claws and, when they are down, for the tide", JoinHazardRequests());
            Record(LogHas(Boss->LineLog, "Boss.Stair") && LogHas(Boss->CueLog, "Morvek.B33.Tide"), "Arena 2: she says Boss.Stair and the tide's cue is sent");
            NextSubStep();
            return false;
        }
        // Leaves the whole topic, so after an overrun the shield and the claws' moment are not
        // tried.
        if (bAttacking && Elapsed > 14.0f)
        {
            Record(false, "Arena 2: the stair asks for the claws and, when they are down, for the tide", JoinHazardRequests());
            return RestoreAndDone();
        }
        return false;
    case 2:
        if (Boss->GetState() == EBossState::Idle && Elapsed > 0.3f)
        {
            // Drops the stair's two names; the next step expects the shield's request to be the
            // only one in the list.
            HazardRequests.clear();
            Boss->bForceReality = true;
            Record(Boss->StartAttackByID("B03_missing_plate"), "Arena 2: the shield starts from the data file");
            NextSubStep();
        }
        return false;
    case 3:
        if (Boss->bShieldUp)
        {
            // Judged in the first frame that finds the shield up, so the request must have been
            // made by then.
            Record(HazardRequests.size() == 1 && HazardRequests[0] == FName("ClawBarrage"), "Arena 2: as the shield rises she asks for the claws to strike", JoinHazardRequests());
            if (Player->Reality)
                Player->Reality->bThirdPerson = true;
            bHazardShotPending = true;
            NextSubStep();
            return false;
        }
        if (Elapsed > 6.0f)
        {
            Record(false, "Arena 2: as the shield rises she asks for the claws to strike", "the shield never rose");
            return RestoreAndDone();
        }
        return false;
    case 4:
        // The picture waits 0.7 s after the rise, still inside the 1.3 s for which the hook
        // reports the claws as running, so the shield should be in it. The flag limits it to one.
        if (bHazardShotPending && Elapsed >= 0.7f)
        {
            bHazardShotPending = false;
            TakeShot("B03_shield_over_the_shoulder");
        }
        if (Boss->bShieldUp)
        {
            if (Elapsed > 6.0f)
            {
                Record(false, "Arena 2: she drops the shield when the claws are done", "still up");
                return RestoreAndDone();
            }
            return false;
        }
        if (Player->Reality)
            Player->Reality->bThirdPerson = false;
        Boss->bForceReality = false;
        // The claws last 1.3 s from the grant, while Elapsed counts from the frame that saw the
        // shield up. A request 0.2 s before the rise thus gives about 1.1 s; the range from 0.9 to
        // 2.5 s leaves room for that and for her reaction.
        Record(Elapsed > 0.9f && Elapsed < 2.5f, "Arena 2: she drops the shield when the claws are done", Printf("%.2fs after it rose", Elapsed));
        NextSubStep();
        return false;
    case 5:
        if (Boss->GetState() == EBossState::Idle && Elapsed > 0.3f)
        {
            // Stays empty when the attack data or the "Arena" phase is missing, which fails the
            // comparison below instead of skipping it.
            FString Entry;
            if (UMorvekAttackData* Data = UMorvekAttackData::Get(this))
                for (const FBossPhase& Phase : Data->GetPhases())
                    if (Str::EqualsIgnoreCase(Phase.Name, "Arena"))
                        Entry = Phase.EntryAttack;
            Record(Str::EqualsIgnoreCase(Entry, "B32_claws_emerge"), "Arena 2: the second part of the fight begins with the claws coming out", Entry);
            HazardRequests.clear();
            // Both logs are emptied before the start, so the line and the cue judged at the end
            // must come from this row and not from the earlier ones.
            Boss->ClearCueLog();
            Boss->ClearLineLog();
            Record(Boss->StartAttackByID("B32_claws_emerge"), "Arena 2: the claws' moment starts from the data file");
            NextSubStep();
        }
        return false;
    default:
        if (!bAttacking && Elapsed > 0.5f)
        {
            // Looser than the stair's judgement: the name may stand anywhere in the list, and
            // other requests beside it do no harm.
            const bool bAsked = std::find(HazardRequests.begin(), HazardRequests.end(), FName("ClawsEmerge")) != HazardRequests.end();
            Record(bAsked && LogHas(Boss->CueLog, "Morvek.Claws.Emerge"), "Arena 2: she calls the claws out of the walls (hazard ClawsEmerge, cue Morvek.Claws.Emerge)",
                   JoinHazardRequests());
            Record(LogHas(Boss->LineLog, "Boss.Claws"), "Arena 2: she says Boss.Claws");
            // This branch first runs once the row has ended, so Elapsed is close to the row's full
            // length.
            Record(Elapsed > 3.0f, "Arena 2: the moment is held for the player to watch", Printf("%.2fs", Elapsed));
            return RestoreAndDone();
        }
        return false;
    }
}

// Shows one kind of row under three answers: refused (steps 0 and 1), granted (2 to 5) and an
// arena with no handlers at all (6 and 7). A time-out in step 1 or 3 jumps to step 6, so the free
// choice is still tested and the handlers are put back there.
bool AMorvekBossTest::CheckHazardRows()
{
    UMorvekArenaHazardSubsystem* Hazards = UMorvekArenaHazardSubsystem::Get(this);
    UMorvekAttackData* Data = UMorvekAttackData::Get(this);
    if (!Hazards || !Data)
    {
        Record(false, "Hazard: the arena hazard hook exists");
        return true;
    }
    // Done every frame, so that the blows of the fallback and of the freely chosen attack do not
    // add up over the topic.
    if (Player->Health)
        Player->Health->HealFull();
    const FString RowID = Boss->CurrentAttack.AttackID;
    const float Elapsed = Now() - StageStartSeconds;
    const bool bAttacking = Boss->IsAttacking();
    switch (SubStep)
    {
    case 0:
    {
        struct FWanted
        {
            const char* Row;
            const char* Hazard;
            const char* Line;
        };
        static constexpr FWanted Rows[] = {{"B28_claw_slam", "ClawSlam", "Boss.Claws"}, {"B29_wave", "Wave", "Boss.Wave"}, {"B30_claw_barrage", "ClawBarrage", "Boss.ShellWalks"}};
        bool bAll = true;
        for (const FWanted& Wanted : Rows)
        {
            FAttackTiming Row;
            // The lookup comes first in the chain because the other terms read the row it fills
            // in. After one failure the remaining rows are not looked up.
            bAll = bAll && Data->FindAttack(Wanted.Row, Row) && Str::EqualsIgnoreCase(Row.Kind, "Hazard") && Str::EqualsIgnoreCase(Row.Hazard, Wanted.Hazard) &&
                   Str::EqualsIgnoreCase(Row.Line, Wanted.Line) && !Row.FallbackAttackID.empty();
        }
        Record(bAll, "Hazard: the data file has ClawSlam, Wave and ClawBarrage, each with its line and a fallback");
        SaveHazardHandlers(*Hazards);
        BindHazardHooks(false);
        Record(Boss->StartAttackByID("B28_claw_slam"), "Hazard: the claw slam starts from the data file");
        NextSubStep();
        return false;
    }
    case 1:
        // The refusal shows as a change of the current row: the fallback takes the slam's place,
        // so the wait is for another ID and not for the end of the attack.
        if (!Str::EqualsIgnoreCase(RowID, "B28_claw_slam"))
        {
            FAttackTiming Slam;
            Data->FindAttack("B28_claw_slam", Slam);
            const FString Last = LastHazardRequest.ToString();
            Record(HazardRequestCount == 1 && LastHazardRequest == FName("ClawSlam"), "Hazard: she asks the arena for ClawSlam, once", Printf("%d calls, %s", HazardRequestCount, Last.c_str()));
            // Elapsed runs from the start of the slam to the change of row, so it must cover the
            // wind-up. The 0.05 s allows for frame steps: a wind-up of 1.00 s passes from 0.95 s.
            Record(Elapsed >= Slam.WindupSeconds - 0.05f, "Hazard: she holds her axes high first", Printf("%.2fs", Elapsed));
            Record(Str::EqualsIgnoreCase(RowID, Slam.FallbackAttackID) && bAttacking, "Hazard: where the arena has none she goes into the fallback attack", RowID);
            Record(!LogHas(Boss->LineLog, "Boss.Claws") && LogHas(Boss->CueLog, "Morvek.B28.Fallback"), "Hazard: refused, she does not say the line");
            NextSubStep();
            return false;
        }
        if (Elapsed > 5.0f)
        {
            Record(false, "Hazard: where the arena has none she goes into the fallback attack", "still in the hazard row");
            SubStep = 6;
            // Elapsed is counted from this mark, so a direct jump has to reset it; otherwise step
            // 6 would see its 0.3 s as long past.
            StageStartSeconds = Now();
        }
        return false;
    case 2:
        if (Boss->GetState() == EBossState::Idle && Elapsed > 0.5f)
        {
            // Binding again also sets the request count back to 0, without which the slam's
            // request would make the wave's "once" come out as two.
            BindHazardHooks(true);
            Boss->ClearLineLog();
            Record(Boss->StartAttackByID("B29_wave"), "Hazard: the wave starts from the data file");
            NextSubStep();
        }
        return false;
    case 3:
        if (Boss->IsHazardAttackActive())
        {
            const FString Last = LastHazardRequest.ToString();
            Record(HazardRequestCount == 1 && LastHazardRequest == FName("Wave"), "Hazard: she asks the arena for Wave, once", Printf("%d calls, %s", HazardRequestCount, Last.c_str()));
            Record(LogHas(Boss->LineLog, "Boss.Wave") && LogHas(Boss->CueLog, "Morvek.B29.Hazard"), "Hazard: granted, she says Boss.Wave");
            TakeShot("Hazard_axes_high");
            NextSubStep();
            return false;
        }
        if (Elapsed > 5.0f)
        {
            Record(false, "Hazard: granted, she stands with her axes high while it runs", "never");
            SubStep = 6;
            StageStartSeconds = Now();
        }
        return false;
    case 4:
        // One second into a hazard of 1.5 s, so she must still be holding.
        if (Elapsed >= 1.0f)
        {
            Record(Boss->IsHazardAttackActive() && Str::EqualsIgnoreCase(RowID, "B29_wave"), "Hazard: she stands with her axes high while the arena is at it");
            NextSubStep();
        }
        return false;
    case 5:
        if (!bAttacking || !Str::EqualsIgnoreCase(RowID, "B29_wave"))
        {
            // About 0.5 s of the hazard is left when this step begins (1.5 less the 1.0 already
            // waited). Ending before 0.4 s would mean she did not wait for it, and 1.2 s is the
            // latest accepted.
            Record(Elapsed >= 0.4f && Elapsed < 1.2f, "Hazard: when the arena is done, so is she", Printf("%.2fs after the last check", Elapsed));
            NextSubStep();
            return false;
        }
        if (Elapsed > 4.0f)
        {
            Record(false, "Hazard: when the arena is done, so is she", "still holding");
            NextSubStep();
        }
        return false;
    case 6:
        if (Boss->GetState() == EBossState::Idle && Elapsed > 0.3f)
        {
            // Empty handlers stand for an arena that has no hazards. The service's own pair is
            // still kept in the saved copies until step 7.
            Hazards->RequestHazardHandler = nullptr;
            Hazards->AnyHazardRunningHandler = nullptr;
            // One hazard row and one ordinary attack: with no handler to grant the wave, the
            // ordinary one is the choice expected of her.
            Boss->AttackIDs = {"B29_wave", "B09_fourth_note"};
            Boss->bAutoAttack = true;
            Boss->IdleSeconds = 0.2f;
            // Any later difference from this serial means that a new attack has begun, even if its
            // row ID is the same as the last one.
            HazardStartCount = Boss->AttackSerial;
            NextSubStep();
        }
        return false;
    case 7:
    {
        const bool bBegan = Boss->AttackSerial != HazardStartCount;
        if (!bBegan && Elapsed <= 6.0f)
            return false;
        Record(bBegan && Str::EqualsIgnoreCase(RowID, "B09_fourth_note"), "Hazard: choosing for herself in an arena without hazards, she picks another attack",
               bBegan ? RowID : FString("no attack began"));
        // Her free choice is switched off and her list emptied before the real handlers return, so
        // she does not go on choosing attacks after the judgement.
        Boss->bAutoAttack = false;
        Boss->AttackIDs.clear();
        RestoreHazardHandlers();
        // With no attack begun there is nothing to wait for; otherwise the last step lets the
        // chosen one finish first.
        if (!bBegan)
            return true;
        NextSubStep();
        return false;
    }
    default:
        return !bAttacking && Elapsed > 0.3f;
    }
}

// Starts the wave three times with water that stands for 2.6 s, and each time watches her lift
// until one of the two ways-down rows begins. Steps 1 to 3 form the loop; WaysDown and WaterRuns
// carry the results from run to run.
bool AMorvekBossTest::CheckWater()
{
    UMorvekArenaHazardSubsystem* Hazards = UMorvekArenaHazardSubsystem::Get(this);
    if (!Hazards)
    {
        Record(false, "Water: the arena hazard subsystem exists");
        return true;
    }
    const float Elapsed = Now() - StageStartSeconds;
    const FString RowID = Boss->CurrentAttack.AttackID;
    const bool bDown = Boss->IsAttacking() && (Str::EqualsIgnoreCase(RowID, "B50_tide_dive") || Str::EqualsIgnoreCase(RowID, "B51_tide_soft_landing"));
    const float SinceRequest = Now() - LastGrantSeconds;
    // Must use the same 2.6 s as the hook in step 0, since this is the test's own view of the
    // water she is told about.
    const bool bWaterStands = SinceRequest < 2.6f;
    switch (SubStep)
    {
    case 0:
    {
        SaveHazardHandlers(*Hazards);
        TWeakObjectPtr<AMorvekBossTest> Self(this);
        Hazards->RequestHazardHandler = [Self](FName, AActor*) {
            AMorvekBossTest* Test = Self.Get();
            if (Test)
                Test->LastGrantSeconds = Test->Now();
            return Test != nullptr;
        };
        Hazards->AnyHazardRunningHandler = [Self]() {
            const AMorvekBossTest* Test = Self.Get();
            return Test && Test->Now() - Test->LastGrantSeconds < 2.6f;
        };
        WaysDown.clear();
        WaterRuns = 0;
        bAfloatRecorded = false;
        DiveShot = 0;
        LastGrantSeconds = -1000.0f;
        NextSubStep();
        return false;
    }
    case 1:
        // Idle alone is not enough: the lift must be back under 1 cm, so that each run starts from
        // the ground.
        if (Boss->GetState() == EBossState::Idle && Boss->LiftCm < 1.0f && Elapsed > 0.4f)
        {
            // A mark for "not measured". If no frame lowers it, the upper bound of 1e8 in the
            // later judgement turns it into a FAIL.
            LowestLift = 1e9f;
            Record(Boss->StartAttackByID("B29_wave"), "Water: the wave starts from the data file");
            NextSubStep();
        }
        return false;
    case 2:
        if (!bDown)
        {
            if (Boss->IsHazardAttackActive() && bWaterStands)
            {
                // The first 0.9 s are left out, because the lift of her way up from the ground
                // would otherwise be the lowest value.
                if (SinceRequest > 0.9f)
                    LowestLift = FMath::Min(LowestLift, Boss->LiftCm);
                if (WaterRuns == 0 && !bAfloatRecorded && SinceRequest > 1.6f)
                {
                    bAfloatRecorded = true;
                    const FString Pose = Boss->GetUmbrellaPoseName();
                    Record(Boss->bFloating && Str::EqualsIgnoreCase(Pose, "Float"), "Water: she floats under her open umbrella", Pose);
                    TakeShot("Water_afloat");
                }
            }
            if (Elapsed > 12.0f)
            {
                Record(false, "Water: when the wave has gone she comes down", RowID);
                RestoreHazardHandlers();
                return true;
            }
            return false;
        }
        // Judged in the first frame that shows a way-down row. With the wave granted at 40.0 s, a
        // start at 42.7 s passes (2.7) and one at 42.3 s fails (2.3).
        Record(SinceRequest >= 2.6f, Printf("Water: run %d, she does not start down while the water is still there", WaterRuns + 1));
        Record(LowestLift > 330.0f && LowestLift < 1e8f, Printf("Water: run %d, she is above the water for its whole crossing", WaterRuns + 1), Printf("lowest %.0f cm", LowestLift));
        // Has to come before the push below, or the row would be compared with itself. The first
        // run has nothing to compare with and passes.
        Record(WaterRuns == 0 || (!WaysDown.empty() && !Str::EqualsIgnoreCase(WaysDown.back(), RowID)), Printf("Water: run %d, not the same way down twice running", WaterRuns + 1), RowID);
        WaysDown.push_back(RowID);
        if (Str::EqualsIgnoreCase(RowID, "B50_tide_dive"))
            DiveShot = 1;
        NextSubStep();
        return false;
    default:
        if (DiveShot == 1 && Elapsed >= 1.2f)
        {
            DiveShot = 2;
            TakeShot("Water_dive");
        }
        if (Boss->IsAttacking() || Elapsed <= 0.5f)
            return false;
        ++WaterRuns;
        if (WaterRuns >= 3)
        {
            auto Has = [this](const char* Row) {
                return std::any_of(WaysDown.begin(), WaysDown.end(), [Row](const FString& Way) { return Str::EqualsIgnoreCase(Way, Row); });
            };
            // With only two ways down and no repeat, three runs must contain both, for example
            // dive, soft, dive.
            Record(Has("B50_tide_dive") && Has("B51_tide_soft_landing"), "Water: over three runs she comes down both ways, softly and on the player");
            RestoreHazardHandlers();
            return true;
        }
        if (Player->Health)
            Player->Health->HealFull();
        // Back to step 1 and not 0, which would clear the run count and the recorded ways, so the
        // third run would never be reached.
        SubStep = 1;
        StageStartSeconds = Now();
        return false;
    }
}
