/*
 * Runs a list of boss scenarios one after another and writes a PASS or FAIL line for each check.
 * The world's player-input event drives RunFrame, which retries SetUp until it succeeds, then
 * measures distances and advances the current scenario by one step. A plain scenario goes through
 * four stages: start the attack, defend against its hits, judge the outcome, and try a counter if
 * asked. A scenario with a check number hands its frames to RunCheck instead. Stage,
 * StageStartSeconds and the damage totals are shared by these steps, so StartScenario must reset
 * them before a scenario's first stage.
 */
#include "SelfTests/MorvekBossTest.h"

#include "Boss/MorvekArenaHazardSubsystem.h"
#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBoss.h"
#include "Game/MorvekGameMode.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekSceneBuilder.h"
#include "SelfTests/MorvekSelfTestRun.h"
#include "SelfTests/MorvekTestReport.h"

#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Framework/ActorIterator.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekBossTest);

MORVEK_IMPLEMENT_CLASS(AMorvekBossTest, CLASS_None)
{
    MORVEK_PROPERTY(Boss);
    MORVEK_PROPERTY(Player);
}

namespace
{
// Height is ignored, so a jump or a raised umbrella top does not change the distance.
float HorizontalDistance(const FVector& A, const FVector& B)
{
    return float(std::hypot(A.X - B.X, A.Y - B.Y));
}

FString ResultName(uint8 Result)
{
    // Values past Cancelled are printed as Pending, so a hit that was never decided still gets a
    // readable name.
    return Result <= uint8(EBossHitResult::Cancelled) ? FString(EnumToString(EBossHitResult(Result))) : FString("Pending");
}
}

AMorvekBossTest::AMorvekBossTest()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
}

float AMorvekBossTest::Now() const
{
    const UWorld* World = GetWorld();
    return World ? float(World->GetTimeSeconds()) : 0.0f;
}

// Null before the first scenario and after the last one, so callers must check it.
const FMorvekBossTestScenario* AMorvekBossTest::GetScenario() const
{
    return ScenarioIndex >= 0 && ScenarioIndex < int32(Scenarios.size()) ? &Scenarios[ScenarioIndex] : nullptr;
}

void AMorvekBossTest::RunFrame(float DeltaSeconds)
{
    if (const UWorld* World = GetWorld(); !World || World->IsPaused())
        return;
    if (bFinished)
    {
        // The game stays up for 1.5 s after the results before the exit is asked for.
        if (Now() > FinishSeconds + 1.5f)
            FMorvekSelfTestRun::Get().RequestExit();
        return;
    }
    if (!bSetUp)
    {
        // SetUp is tried again each frame. It returns false for the first 2 seconds, and after 15
        // seconds of game time the run gives up with a recorded failure.
        if (SetUp())
        {
            bSetUp = true;
            if (!Scenarios.empty())
            {
                ScenarioIndex = 0;
                StartScenario();
            }
            else
            {
                Record(false, "setup", "no scenarios match -MorvekBossTestOnly");
                WriteResults();
            }
        }
        else if (Now() > 15.0f)
        {
            Record(false, "setup", "player pawn or test boss missing");
            WriteResults();
        }
        return;
    }
    // Must come before RunStage: the defences estimate contact times from the closing speeds
    // measured here.
    MeasureDistances(DeltaSeconds);
    RunStage();
    // RunStage may have just written the results, and then there is no scenario left to describe.
    if (!bFinished)
        UpdateWaiting();
}

void AMorvekBossTest::MeasureDistances(float DeltaSeconds)
{
    if (!Boss || !Player)
        return;
    const FVector PlayerAt = Player->GetActorLocation();
    FVector Point = Boss->GetGroundLocation();
    FVector TopAt, TopVelocity;
    float Open = 0.0f, Spin = 0.0f, Lean = 0.0f;
    // Without a top state the boss's ground position stands in for the umbrella top.
    if (Boss->GetTopState(TopAt, TopVelocity, Open, Spin, Lean))
        Point = TopAt;
    const float Top = HorizontalDistance(Point, PlayerAt);
    const float Ground = HorizontalDistance(Boss->GetGroundLocation(), PlayerAt);
    const bool bStep = DeltaSeconds > 0.0001f;
    // Positive while the gap shrinks: from 300 to 290 cm in 0.02 s is 500 cm/s. A step of almost
    // zero gives speed 0 instead of a division by it.
    TopClosingSpeed = bStep ? (TopDistance - Top) / DeltaSeconds : 0.0f;
    BossClosingSpeed = bStep ? (BossDistance - Ground) / DeltaSeconds : 0.0f;
    TopDistance = Top;
    BossDistance = Ground;
}

bool AMorvekBossTest::SetUp()
{
    UWorld* World = GetWorld();
    if (!World)
        return false;
    auto* Controller = World->GetFirstPlayerController<APlayerController>();
    Player = Controller ? Cast<AMorvekPlayerCharacter>(Controller->GetPawn()) : nullptr;
    if (!Player)
        return false;
    // Returning false here only delays the setup: RunFrame calls again on the next frame.
    if (Now() < 2.0f)
        return false;

    const auto* GameMode = World->GetAuthGameMode<AMorvekGameMode>();
    const AMorvekSceneBuilder* Scene = GameMode ? GameMode->ActiveScene.Get() : nullptr;
    SceneLabel = Scene ? Scene->GetSceneName().ToString() : FString();

    for (TActorIterator<AMorvekBoss> It(World); It; ++It)
    {
        AMorvekBoss* Old = *It;
        // A repeated SetUp must not switch off the test's own boss, spawned by an earlier try.
        if (Old == Boss.Get())
            continue;
        // The scene's own boss gives the test its place. It is read before bHarmless is set below,
        // as a boss already harmless is not used for this.
        if (Scene && !Old->bHarmless)
            SpawnLocation = Old->GetActorLocation();
        // Scene bosses are stopped, hidden and made harmless rather than destroyed, so only the
        // test boss can affect the results.
        Old->SetActorTickEnabled(false);
        Old->SetActorHiddenInGame(true);
        Old->SetActorEnableCollision(false);
        Old->bHarmless = true;
    }
    FloorZ = float(SpawnLocation.Z) - 55.0f;

    if (!Boss)
    {
        const FRotator Facing(0.0, 180.0, 0.0);
        Boss = World->SpawnActor<AMorvekBoss>(SpawnLocation, Facing);
        if (!Boss)
            return false;
        // Attacks must come only from the scenarios, which start them by ID.
        Boss->bAutoAttack = false;
    }

    // Real input is cut off; the defences call the player's methods directly, so they still work.
    if (Controller)
        Player->DisableInput(Controller);
    if (Player->Combat)
        Player->Combat->OnOutcomeApplied.AddWeakLambda(this, [this](EDefenseOutcome Outcome, const FAttackTiming& Attack) { OnPlayerDefense(Outcome, &Attack); });

    Fps = 0;
    if (!FMorvekSelfTestRun::Get().ReadSwitch("fps=", 1, 1000, Fps))
        return false;
    BuildScenarios();
    return true;
}

void AMorvekBossTest::BuildScenarios()
{
    Scenarios = BuildBossTestScenarios(SceneLabel);
    FilterBossTestScenarios(Scenarios, FCommandLine::Get());
    // The one watchdog: the filtered scenarios' limits and a minute, counted from here.
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    // The time limit can only be set now that the filter has run: three scenarios of 20 s each
    // give 60 + 60 = 120 s. The handler is armed again after Begin so that it belongs to the
    // restarted run.
    if (Run.IsRunning())
    {
        FMorvekSelfTestFamily Family = Run.GetFamily();
        Family.ResultFile = "BossTest/" + GetResultFileName();
        Family.GameLimitSeconds = 60.0;
        for (const FMorvekBossTestScenario& S : Scenarios)
            Family.GameLimitSeconds += S.TimeLimitSeconds;
        Run.Begin(Family);
        ArmTimeout();
    }
}

void AMorvekBossTest::StartScenario()
{
    const FMorvekBossTestScenario* S = GetScenario();
    if (!S || !Boss || !Player)
        return;
    // The reset comes first, so that the legs set out below for a row that needs them are not put
    // back by it.
    ResetForScenario(S->StartDistanceCm, S->View);
    FAttackTiming Row;
    if (UMorvekAttackData* Data = UMorvekAttackData::Get(this); Data && !S->AttackID.empty() && Data->FindAttack(S->AttackID, Row) && Row.RequiresLegs)
        Boss->SetLegsOut(true);
    // One state per planned defence: 0 is waiting, 1 is holding an input, 2 is done.
    DefenceStates.assign(S->Defences.size(), 0);
    ImpactShotTaken.fill(false);
    bWarningShotTaken = false;
    bRingsShotTaken = false;
    DamageTaken = 0.0f;
    ClawDamageTaken = 0.0f;
    OutcomeLog.clear();
    Stage = 0;
    SubStep = 0;
    // Both clocks start together; the scenario clock feeds the time limit, and the stage clock
    // starts again at each stage.
    StageStartSeconds = ScenarioStartSeconds = Now();
    QuietArenaSince = Now();
    // Sends the first RunStage through the arena check, which calls this method once more before
    // the stages begin.
    bWaitingForQuietArena = true;
    UE_LOG(LogMorvekBossTest, Log, "Scenario %d/%d: %s", ScenarioIndex + 1, int32(Scenarios.size()), S->Name.c_str());
}

// Puts player and boss back to one known state, including the boss options a former scenario may
// have changed. Player and Boss must be valid; StartScenario checks both.
void AMorvekBossTest::ResetForScenario(float DistanceCm, ERealityMode View)
{
    Player->SetMoveInput(FVector2D(0.0, 0.0));
    Player->ReleaseParry();
    if (Player->Health)
        Player->Health->HealFull();
    if (Player->Reality)
    {
        Player->Reality->bThirdPerson = FParse::Param(FCommandLine::Get(), "MorvekBossTestShoulder");
        Player->Reality->SetModeImmediate(View);
    }

    Boss->bForceReality = false;
    Boss->bAutoAttack = false;
    Boss->DamageScale = 1.0f;
    Boss->FlipEverySeconds = 0.0f;
    Boss->bHopAround = false;
    Boss->bChasePlayer = false;
    Boss->bUsePhaseDirector = false;
    Boss->bFalseVictoryEnding = false;
    Boss->AttackIDs.clear();
    Boss->IdleSeconds = 1.1f;
    // The reset and the move come before the logs are cleared, so cues or lines they cause are not
    // counted for the new scenario.
    Boss->ResetFight();
    Boss->SetActorLocationAndRotation(SpawnLocation, FRotator(0.0, 180.0, 0.0), false);
    Boss->ClearCueLog();
    Boss->ClearLineLog();

    // The player stands on the boss's negative x side, facing her: with the boss at x = 0 and a
    // distance of 300, at x = -300.
    Player->PlaceAt(FVector(SpawnLocation.X - DistanceCm, SpawnLocation.Y, FloorZ), 1.0f);
}

void AMorvekBossTest::RunStage()
{
    const FMorvekBossTestScenario* S = GetScenario();
    if (!S)
        return;
    if (bWaitingForQuietArena)
    {
        // A hazard the last scenario set off (claws that still strike, water still out) would
        // land in this one: the scenario begins once the arena is quiet, from a fresh start.
        const UMorvekArenaHazardSubsystem* Hazards = UMorvekArenaHazardSubsystem::Get(this);
        if (Hazards && Hazards->IsAnyHazardRunning())
        {
            if (Now() - QuietArenaSince < 15.0f)
            {
                // Both clocks are pushed forward while waiting, so the wait does not use up the
                // scenario's time limit.
                StageStartSeconds = ScenarioStartSeconds = Now();
                return;
            }
            // A hazard that never ends: one failure, then the scenario runs in what is left.
            Record(false, Printf("%s: the arena is quiet before it starts", S->Name.c_str()), "a hazard still runs after 15 s");
        }
        if (Now() - QuietArenaSince > 0.001f)
            StartScenario();   // again, now that nothing is left running
        // Has to follow StartScenario, which sets the flag to true again; the other way round the
        // scenario would restart on frame after frame.
        bWaitingForQuietArena = false;
    }
    const float T = Now();
    if (T - ScenarioStartSeconds > S->TimeLimitSeconds)
    {
        // A check stopped halfway may have left the player frozen, which would spoil the scenarios
        // after it.
        if (Player)
            Player->SetFrozen(false);
        Record(false, Printf("%s: timed out", S->Name.c_str()), Printf("stage %d, sub-step %d", Stage, SubStep));
        FinishScenario();
        return;
    }
    // A non-zero check number skips the stages below; RunCheck is called each frame until it
    // returns true or the time limit above ends the scenario.
    if (S->Check != 0)
    {
        if (RunCheck(S->Check))
            FinishScenario();
        return;
    }
    const float Elapsed = T - StageStartSeconds;
    auto NextStage = [this, T](int32 NewStage) {
        Stage = NewStage;
        StageStartSeconds = T;
    };
    switch (Stage)
    {
    case 0:
        // The reset gets 0.4 s to settle. A refused start is recorded as a failure, and the later
        // stages still run.
        if (Elapsed >= 0.4f)
        {
            Record(Boss && Boss->StartAttackByID(S->AttackID), Printf("%s: attack starts from the data file", S->Name.c_str()), S->AttackID);
            NextStage(1);
        }
        break;
    case 1:
        RunDefence();
        if (!S->ShotName.empty() && Boss->IsAttacking())
            TakeStageShots();
        // The 0.1 s minimum keeps the stage from ending before the attack has had time to show as
        // running.
        if (!Boss->IsAttacking() && Elapsed > 0.1f)
            NextStage(2);
        break;
    case 2:
        RunDefence();
        // A short wait after the attack lets its last results arrive before they are judged.
        if (Elapsed >= 0.12f)
        {
            JudgeAttack();
            if (!S->bCounter)
            {
                FinishScenario();
                return;
            }
            // The health is noted before the press, as the next stage compares against it.
            CounterHPBefore = Boss->HP;
            AimAt(Boss->GetActorLocation());
            Player->SetFacing(Player->GetActorLocation().X <= Boss->GetActorLocation().X ? 1.0f : -1.0f);
            Player->PressAttack();
            NextStage(3);
        }
        break;
    case 3:
        if (Elapsed >= 0.45f)
        {
            const float Damage = Player->Combat ? Player->Combat->AttackDamage : 0.0f;
            // With 1 damage and a multiplier of 2, a boss at 20 HP must end at 18. A miss, a
            // second hit or a missing bonus each leaves another value.
            const float Expected = CounterHPBefore - Damage * Boss->CounterDamageMultiplier;
            Record(std::abs(Boss->HP - Expected) <= 0.05f, Printf("%s: counter lands once with the stagger bonus", S->Name.c_str()),
                   Printf("boss HP %.1f -> %.1f, expected %.1f", CounterHPBefore, Boss->HP, Expected));
            FinishScenario();
        }
        break;
    default:
        FinishScenario();
        break;
    }
}

// Takes at most one shot per call, as each branch returns after its request; shots due on the same
// frame are spread over the following ones.
void AMorvekBossTest::TakeStageShots()
{
    const FMorvekBossTestScenario* S = GetScenario();
    const FAttackTiming& Row = Boss->CurrentAttack;
    const float Clock = Boss->AttackClock;
    if (!bRingsShotTaken)
    {
        int32 Rings = 0;
        float SecondRing = 0.0f;
        for (const FAttackCue& Cue : Row.Cues)
            if (Cue.Ring && ++Rings == 2)
                SecondRing = Cue.TimeSeconds;
        // With two or more ring cues the shot waits until 0.06 s after the second, so that both
        // can be seen in it.
        if (Rings >= 2 && Clock >= SecondRing + 0.06f)
        {
            TakeShot(S->ShotName + "_rings");
            bRingsShotTaken = true;
            return;
        }
        if (Rings < 2 && Row.ReflectionLeadSeconds > 0.0f)
        {
            const float First = Row.Hits.empty() ? Row.WindupSeconds : Row.Hits[0].TimeSeconds;
            // For a first hit at 1.5 s and a lead of 0.6 s, the shot is due from 0.75 s on the
            // attack clock.
            if (Clock >= First - Row.ReflectionLeadSeconds - 0.15f)
            {
                TakeShot(S->ShotName + "_reflection");
                bRingsShotTaken = true;
                return;
            }
        }
    }
    if (!bWarningShotTaken)
    {
        const float ToFirst = Boss->GetSecondsToHit(0);
        if (ToFirst > 0.0f && ToFirst <= 0.3f)
        {
            TakeShot(S->ShotName + "_warning");
            bWarningShotTaken = true;
            return;
        }
    }
    // Only the first eight hits get an impact shot.
    const int32 Count = FMath::Min(int32(Row.Hits.size()), 8);
    for (int32 I = 0; I < Count; ++I)
    {
        if (ImpactShotTaken[I])
            continue;
        const FAttackHit& Hit = Row.Hits[I];
        // A ring spreads outward from its hit time, so its shot is taken 0.25 s later, when it has
        // some size.
        const float Due = Hit.TimeSeconds + (Str::EqualsIgnoreCase(Hit.Shape, "Ring") ? 0.25f : 0.0f);
        if (Clock >= Due)
        {
            TakeShot(Printf("%s_impact%d", S->ShotName.c_str(), I + 1));
            ImpactShotTaken[I] = true;
            return;
        }
    }
}

// Turns the player to where the blow comes from: the boss herself for hits that follow her,
// otherwise the umbrella top if it has a state.
void AMorvekBossTest::AimAtSource(const FAttackHit& Hit)
{
    FVector Source = Boss->GetActorLocation();
    FVector TopAt, TopVelocity;
    float Open = 0.0f, Spin = 0.0f, Lean = 0.0f;
    if (!Str::EqualsIgnoreCase(Hit.Follow, "Boss") && Boss->GetTopState(TopAt, TopVelocity, Open, Spin, Lean))
        Source = TopAt;
    AimAt(Source);
    Player->SetFacing(Source.X >= Player->GetActorLocation().X ? 1.0f : -1.0f);
}

void AMorvekBossTest::RunDefence()
{
    const FMorvekBossTestScenario* S = GetScenario();
    if (!S || !Boss || !Player)
        return;
    const bool bIn = Boss->IsAttacking();
    const std::vector<FAttackHit>& Hits = Boss->CurrentAttack.Hits;
    for (size_t I = 0; I < S->Defences.size() && I < DefenceStates.size(); ++I)
    {
        int32& State = DefenceStates[I];
        if (State == 2)
            continue;
        const int32 Hit = int32(I);
        const float T = EstimateContactSeconds(Hit);
        const bool bTravel = bIn && Hit < int32(Hits.size()) && Hits[Hit].TravelCm > 0.0f;
        // T estimates when the blow touches the player, while Sec is normally the hit's own clock
        // time. A travelling hit uses T for both, since its clock time is the throw and not the
        // arrival.
        const float Sec = bTravel ? T : Boss->GetSecondsToHit(Hit);
        const bool bDecided = Boss->GetHitResult(Hit) != EBossHitResult::Pending;
        const FAttackHit* Row = Hit < int32(Hits.size()) ? &Hits[Hit] : nullptr;
        switch (EBossTestDefence(S->Defences[I]))
        {
        case EBossTestDefence::Parry:
        case EBossTestDefence::Guard:
        {
            // Guard uses the same button but presses between 0.5 and 0.25 s ahead, too early for a
            // perfect parry. Both keep it held until the hit is decided or the attack ends.
            const bool bParry = EBossTestDefence(S->Defences[I]) == EBossTestDefence::Parry;
            // A parry taps on the first frame the warning turns hot, as a player reading it would;
            // a thrown weapon, whose warning times its throw, when it is about to arrive.
            if (State == 0 && bIn && (bParry ? (Sec >= 0.0f && Sec <= (bTravel ? 0.07f : Player->Combat->PerfectParryWindowSeconds)) : (Sec > 0.25f && Sec <= 0.5f)))
            {
                if (Row)
                    AimAtSource(*Row);
                Player->PressParry();
                State = 1;
            }
            else if (State == 1 && (bDecided || !bIn))
            {
                Player->ReleaseParry();
                State = 2;
            }
            break;
        }
        case EBossTestDefence::Dash:
        {
            // T is read as the last frame left the fight and the press acts at this frame's time:
            // the contact must still lie ahead of the press, or the dash starts after the blow.
            const float Ahead = T - float(GetWorld()->GetDeltaSeconds());
            // At 60 fps a T of 0.09 s leaves about 0.073 s ahead, so the dash goes now; a T of
            // 0.01 s is already too late. The estimate's 1000 never falls in this window.
            if (bIn && Ahead > 0.0f && Ahead <= 0.08f)
            {
                if (Row)
                    AimAtSource(*Row);
                Player->PressDash();
                State = 2;
            }
            break;
        }
        case EBossTestDefence::Jump:
            // Jumps up to 0.3 s before contact, and waits for a running dash to end, so a dash and
            // a jump can be planned for neighbouring hits.
            if (bIn && T > -0.05f && T <= 0.3f && !Player->IsDashing())
            {
                Player->PressJump();
                State = 2;
            }
            break;
        case EBossTestDefence::StepBack:
            if (State == 0 && bIn && Sec > 0.0f && Sec <= 0.5f)
            {
                // Away from the boss is negative x in the side view and negative y in the other
                // views. The input stays on until the hit is decided.
                Player->SetMoveInput(S->View == ERealityMode::Side2D ? FVector2D(-1.0, 0.0) : FVector2D(0.0, -1.0));
                State = 1;
            }
            else if (State == 1 && (bDecided || !bIn))
            {
                Player->SetMoveInput(FVector2D(0.0, 0.0));
                State = 2;
            }
            break;
        case EBossTestDefence::SideDash:
            // On the last frame that still leaves 0.42 s, so a coarse step never shortens the
            // side-step the scenario gives the player.
            if (State == 0 && bIn && Sec > 0.0f && Sec - float(GetWorld()->GetDeltaSeconds()) < 0.42f)
            {
                // The direction is set before the press so that the dash finds it. At 30 fps a Sec
                // of 0.45 s triggers it, because the next frame would leave only about 0.417 s.
                Player->SetMoveInput(FVector2D(1.0, 0.0));
                Player->PressDash();
                State = 1;
            }
            else if (State == 1 && (bDecided || !bIn))
            {
                Player->SetMoveInput(FVector2D(0.0, 0.0));
                State = 2;
            }
            break;
        default:
            // A defence with no input of its own is marked done at once.
            State = 2;
            break;
        }
    }
}

// Predicts the seconds until a hit reaches the player where they stand now. Returns -1 when there
// is no such hit or no attack, and 1000 when the blow is not closing in, which keeps it outside
// the dash and jump windows.
float AMorvekBossTest::EstimateContactSeconds(int32 HitIndex) const
{
    if (!Boss || !Player || !Boss->IsAttacking() || HitIndex < 0 || HitIndex >= int32(Boss->CurrentAttack.Hits.size()))
        return -1.0f;
    const FAttackHit& Hit = Boss->CurrentAttack.Hits[HitIndex];
    const float Base = Boss->GetSecondsToHit(HitIndex);
    const FVector PlayerAt = Player->GetActorLocation();
    if (Str::EqualsIgnoreCase(Hit.Follow, "Umbrella"))
    {
        // An umbrella hit counts only during its own crossing and while the top approaches faster
        // than 50 cm/s.
        if (Hit.TopCrossing != Boss->GetTopCrossing() || TopClosingSpeed <= 50.0f)
            return 1000.0f;
        FVector TopAt, TopVelocity;
        float Open = 0.0f, Spin = 0.0f, Lean = 0.0f;
        const FVector At = Boss->GetTopState(TopAt, TopVelocity, Open, Spin, Lean) ? TopAt : Boss->GetGroundLocation();
        // Time until the edge of the hit circle arrives: 400 cm away with a 100 cm radius at 600
        // cm/s is 0.5 s.
        return FMath::Max(0.0f, HorizontalDistance(At, PlayerAt) - Hit.RadiusCm) / TopClosingSpeed;
    }
    if (Str::EqualsIgnoreCase(Hit.Follow, "Boss") && Str::EqualsIgnoreCase(Hit.Shape, "Circle") && Hit.ActiveSeconds > 0.5f)
    {
        // Before a long charge becomes active, the extra 0.5 s keeps the estimate above the 0.3 s
        // jump window, so the player does not jump at the charge's start.
        if (Base > 0.0f)
            return Base + 0.5f;
        if (BossClosingSpeed <= 50.0f)
            return 1000.0f;
        return FMath::Max(0.0f, HorizontalDistance(Boss->GetGroundLocation(), PlayerAt) - Hit.RadiusCm) / BossClosingSpeed;
    }
    if (Hit.TravelCm <= 0.0f)
    {
        if (!Str::EqualsIgnoreCase(Hit.Shape, "Ring"))
            return Base;
        // The ring's outer edge has to cross this gap: 500 cm away, radius 100 and thickness 40
        // leave 380 cm, which at 760 cm/s adds 0.5 s.
        const float Gap = HorizontalDistance(Boss->GetHitCenter(HitIndex), PlayerAt) - Hit.RadiusCm - Hit.RingThicknessCm * 0.5f;
        return Base + FMath::Max(0.0f, Gap) / FMath::Max(1.0f, Hit.RingSpeedCmPerSec);
    }
    const FVector Ground = Boss->GetGroundLocation();
    FVector Facing = Boss->GetActorForwardVector();
    Facing.Z = 0.0;
    Facing = Facing.GetSafeNormal();
    const FVector ThrowPoint = Ground + Facing * double(Boss->ThrowOffsetCm);
    // The share of the flight needed to reach the player; clamping to 1 gives a player out of
    // reach the farthest point, and keeps asin below in its range.
    float F = FMath::Clamp(FMath::Max(0.0f, HorizontalDistance(ThrowPoint, PlayerAt) - Hit.RadiusCm) / Hit.TravelCm, 0.0f, 1.0f);
    // A returning throw is timed as a sine, out and back, and this finds the outward pass: half
    // the reach comes at 1/6 of the flight, 0.2 s into one of 1.2 s, and full reach at half time.
    if (Hit.TravelReturn)
        F = std::asin(F) / float(PI);
    return Base + F * Hit.TravelSeconds;
}

void AMorvekBossTest::AimAt(const FVector& Point)
{
    if (!Player)
        return;
    auto* Controller = Cast<AController>(Player->GetController());
    if (!Controller)
        return;
    FVector Direction = Point - Player->GetActorLocation();
    Direction.Z = 0.0;
    // With the point straight above or below there is no direction to take, so the old rotation is
    // kept.
    if (Direction.SizeSquared() < 1e-6)
        return;
    Controller->SetControlRotation(FRotator(0.0, FMath::RadiansToDegrees(std::atan2(Direction.Y, Direction.X)), 0.0));
}

void AMorvekBossTest::JudgeAttack()
{
    const FMorvekBossTestScenario* S = GetScenario();
    if (!S || !Boss || !Player)
        return;
    const FAttackTiming& Row = Boss->CurrentAttack;
    const char* Name = S->Name.c_str();
    // Compares hit by hit; an expected entry beyond the attack's hits is still checked, under a
    // numbered name.
    for (size_t I = 0; I < S->Expected.size(); ++I)
    {
        const int32 Hit = int32(I);
        const FString HitName = Hit < int32(Row.Hits.size()) ? Row.Hits[Hit].Name : Printf("hit %d", Hit);
        const EBossHitResult Got = Boss->GetHitResult(Hit);
        Record(uint8(Got) == S->Expected[I], Printf("%s: %s is %s", Name, HitName.c_str(), ResultName(S->Expected[I]).c_str()), Printf("got %s", ResultName(uint8(Got)).c_str()));
    }

    // Claw hits come from the arena and not from the attack under test: 1.5 taken in all with 0.5
    // from claws is judged as 1.0.
    const float Own = DamageTaken - ClawDamageTaken;
    const FString Took = ClawDamageTaken > 0.0f ? Printf("took %.2f (and %.2f from the arena's claws)", Own, ClawDamageTaken) : Printf("took %.2f", Own);
    Record(std::abs(Own - S->ExpectedDamage) <= 0.05f, Printf("%s: damage taken is %.2f", Name, S->ExpectedDamage), Took);

    const bool bStaggered = Boss->GetState() == EBossState::Staggered;
    Record(bStaggered == S->bExpectStagger, Printf("%s: boss %s", Name, S->bExpectStagger ? "is staggered, open to a counter" : "is not staggered"));
    Record(Player->Health && Player->Health->IsConsistent(), Printf("%s: secure + ghost + lost = max", Name));

    // The spoken line is checked only if the boss still holds the scenario's own row and its clock
    // has passed the line's time by 0.05 s; an attack cut short earlier owes no line.
    const bool bSameRow = Str::EqualsIgnoreCase(Row.AttackID, S->AttackID);
    if (!Row.Line.empty() && bSameRow && Boss->AttackClock > Row.LineSeconds + 0.05f)
    {
        const bool bSaid = std::find(Boss->LineLog.begin(), Boss->LineLog.end(), FName(Row.Line)) != Boss->LineLog.end();
        Record(bSaid, Printf("%s: she says %s", Name, Row.Line.c_str()));
    }

    if (!S->Cues.empty())
    {
        size_t Next = 0;
        // Extra cues in between are allowed: a log of A, X, B satisfies the list A, B, but B, A
        // does not.
        for (const FName& Cue : Boss->CueLog)
            if (Next < S->Cues.size() && Cue == FName(S->Cues[Next]))
                ++Next;
        Record(Next == S->Cues.size(), Printf("%s: %d sound cues broadcast in order", Name, int32(S->Cues.size())));
    }
}

void AMorvekBossTest::FinishScenario()
{
    RestoreHazardHandlers();   // a hazard check that ran out of time gives the arena back too
    if (Player)
    {
        Player->SetMoveInput(FVector2D(0.0, 0.0));
        Player->ReleaseParry();
    }
    // The index moves past the last scenario at the end, so GetScenario returns null from then on.
    ++ScenarioIndex;
    if (ScenarioIndex < int32(Scenarios.size()))
        StartScenario();
    else
        WriteResults();
}

void AMorvekBossTest::NextSubStep()
{
    ++SubStep;
    // Restarts the stage clock, so waits within a sub-step count from its own beginning.
    StageStartSeconds = Now();
}

// Lines go to the log and are kept for the result file. FailCount is what WriteResults later
// reports as the outcome of the run.
void AMorvekBossTest::Record(bool bOk, const FString& Check, const FString& Detail)
{
    FString Line = Printf("%s: %s", bOk ? "PASS" : "FAIL", Check.c_str());
    if (!Detail.empty())
        Line += " -- " + Detail;
    UE_LOG(LogMorvekBossTest, Log, "%s", Line.c_str());
    Lines.push_back(Line);
    ++(bOk ? PassCount : FailCount);
}

void AMorvekBossTest::OnPlayerDefense(EDefenseOutcome Outcome, const FAttackTiming* Attack)
{
    OutcomeLog.push_back(uint8(Outcome));
    // Relies on the combat component having stored the damage of this outcome before it
    // broadcasts.
    const float Damage = Player && Player->Combat ? Player->Combat->LastOutcomeDamage : 0.0f;
    DamageTaken += Damage;
    // Claw damage is added to both totals, so that JudgeAttack can subtract it again.
    if (Attack && Str::StartsWith(Attack->AttackID, "arena_", true))
        ClawDamageTaken += Damage;
}

// A label of Boss at 60 gives results_Boss_fps60.txt, and no label gives results_fps60.txt.
// BuildScenarios announces this name to the run and WriteResults writes to it, so both must use
// this method.
FString AMorvekBossTest::GetResultFileName() const
{
    return Printf("results_%s%sfps%d.txt", SceneLabel.c_str(), SceneLabel.empty() ? "" : "_", Fps);
}

void AMorvekBossTest::TakeShot(const FString& Name)
{
    const FString Folder = Printf("BossTest/%s%sfps%d", SceneLabel.c_str(), SceneLabel.empty() ? "" : "_", Fps);
    FMorvekSelfTestRun::RequestShot(FMorvekSelfTestRun::SavedPath(FPaths::Combine(Folder, Name + ".png")), true);
}

void AMorvekBossTest::WriteResults()
{
    // The last scenario, a failed setup and the timeout handler all end here; only the first call
    // writes.
    if (bFinished)
        return;
    bFinished = true;
    // Moving the finish time 10 s back means the 1.5 s wait in RunFrame is already over after a
    // completed scene.
    FinishSeconds = bSceneCompleted ? Now() - 10.0f : Now();
    // The step the engine really runs, not the "fps=" that only names the file.
    const double Step = FApp::GetFixedDeltaTime();
    // A step of 1/60 s is rounded to 60; 0 is reported when there is no positive step.
    const int32 FixedFps = Step > 0.0 ? int32(std::lround(1.0 / Step)) : 0;
    Lines.push_back(Printf("RESULT: %d passed, %d failed (fixed %d fps, %d scenarios)", PassCount, FailCount, FixedFps, int32(Scenarios.size())));
    UE_LOG(LogMorvekBossTest, Log, "%s", Lines.back().c_str());
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    const bool bWritten = FMorvekTestReport::WriteLines(Lines, "\n", FMorvekSelfTestRun::SavedPath("BossTest/" + GetResultFileName()));
    // Cleared before the run is concluded, so a late timeout cannot record a failure after the
    // file is written.
    Run.ClearTimeoutHandler();
    Run.Conclude(bWritten, FailCount);
}

void AMorvekBossTest::BeginPlay()
{
    Super::BeginPlay();
    if (UWorld* World = GetWorld())
        World->OnProcessPlayerInput.AddUObject(this, &AMorvekBossTest::RunFrame);
    FMorvekSelfTestRun::Get().SetWaiting("setup");
    // Armed before the scenarios exist, so a run that stalls during setup also leaves a result
    // file.
    ArmTimeout();
}

void AMorvekBossTest::ArmTimeout()
{
    // The handler captures a plain pointer to this actor, so EndPlay has to clear it before the
    // actor goes away.
    FMorvekSelfTestRun::Get().SetTimeoutHandler([this](const FString& Detail) {
        Record(false, FMorvekSelfTestRun::TimeoutSentence, Detail);
        WriteResults();
    });
}

void AMorvekBossTest::EndPlay(const EEndPlayReason::Type Reason)
{
    if (UWorld* World = GetWorld())
        World->OnProcessPlayerInput.RemoveAll(this);
    // A run can end in the middle of a hazard check, so the arena's handlers are given back here
    // as well as in FinishScenario.
    RestoreHazardHandlers();
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    Super::EndPlay(Reason);
}

void AMorvekBossTest::UpdateWaiting() const
{
    const FMorvekBossTestScenario* S = GetScenario();
    // Counts scenarios from 1, as the log line in StartScenario does, so the two can be matched.
    FMorvekSelfTestRun::Get().SetWaiting(S ? Printf("scenario %d \"%s\", stage %d, sub-step %d", ScenarioIndex + 1, S->Name.c_str(), Stage, SubStep) : FString("setup"));
}
