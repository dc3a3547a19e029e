/*
 * Plays the game through a fixed list of steps as an actor in the world, and turns the checks made
 * on the way into a result file and a verdict for the run. Tick gathers the actors into an FFrame,
 * waits until they exist, takes the player's own input away once and then hands the frame to
 * RunStep. Step, SubStep and StepStartTime are the state the steps share, and NextStep moves them
 * on together. Check collects lines in Report until WriteResults writes them, after the last step,
 * a failed setup or a run timeout. From then on Tick just counts down to the exit request.
 */
#include "SelfTests/MorvekAutoTest.h"

#include "SelfTests/MorvekSelfTestRun.h"

#include "Boss/MorvekBoss.h"
#include "Game/MorvekGameMode.h"
#include "Player/CombatComponent.h"
#include "Player/CutSeam.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Core/CommandLine.h"
#include "Core/Log.h"
#include "Core/Parse.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekAutoTest);

namespace
{
constexpr const char* Switch = "MorvekAutoTest";
}

MORVEK_IMPLEMENT_CLASS(AMorvekAutoTest, CLASS_None) {}

AMorvekAutoTest::AMorvekAutoTest()
    : Report(FMorvekTestLineForm::CrLf(FMorvekTestLineForm::Result()))
{
    PrimaryActorTick.bCanEverTick = true;
}

void AMorvekAutoTest::SpawnIfAsked(UWorld& World)
{
    if (!FParse::Param(FCommandLine::Get(), Switch))
        return;
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    World.SpawnActor<AMorvekAutoTest>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
}

float AMorvekAutoTest::ExpectedRecovery(float GhostHeld, float RecoverSharePerSecond, float MaxHP, float Elapsed,
                                        float RecoverDelaySeconds)
{
    // With 6 ghost held, a share of 0.1, MaxHP 120 and a delay of 1 s, an Elapsed of 1.25 s gives
    // 0.1 * 120 * 0.25 = 3 back; at 2 s the product is 12 and the clamp below holds it at 6.
    const float Back = RecoverSharePerSecond * MaxHP * std::max(0.0f, Elapsed - RecoverDelaySeconds);
    // The inner max keeps the upper bound from falling below 0, because std::clamp is undefined
    // when its bounds are reversed.
    return std::clamp(Back, 0.0f, std::max(0.0f, GhostHeld));
}

FString AMorvekAutoTest::GetResultPath()
{
    return FMorvekSelfTestRun::SavedPath("AutoTest/results.txt");
}

void AMorvekAutoTest::BeginPlay()
{
    Super::BeginPlay();
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    if (Run.IsRunning() && Run.GetFamily().Switch == Switch)
        Run.SetTimeoutHandler([this](const FString& Detail) {
            // The failed line goes in before the file is written, so a run that timed out
            // concludes with a failure count above zero. The handler holds a bare this, which is
            // why EndPlay clears it.
            Check(false, FMorvekSelfTestRun::TimeoutSentence, Detail);
            WriteResults();
        });
}

void AMorvekAutoTest::EndPlay(const EEndPlayReason::Type Reason)
{
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    if (Run.IsRunning() && Run.GetFamily().Switch == Switch)
        Run.ClearTimeoutHandler();
    Super::EndPlay(Reason);
}

void AMorvekAutoTest::OnOutcome(EDefenseOutcome Outcome, const FAttackTiming& Strike)
{
    (void)Outcome;
    bLastStrikeParryable = Strike.Parryable;
    LastStrikeDamageHP = Strike.BaseDamageHP;
    LastStrikeGhostFraction = Strike.GhostFraction;
    LastStrikeGuardMultiplier = Strike.GuardMultiplier;
}

void AMorvekAutoTest::Check(bool bOk, const FString& Sentence, const FString& Detail)
{
    const FString& Line = Report.Add(bOk, Sentence, Detail);
    UE_LOG(LogMorvekAutoTest, Display, "%s", Line.c_str());
}

void AMorvekAutoTest::NextStep()
{
    ++Step;
    SubStep = 0;
    const UWorld* World = GetWorld();
    StepStartTime = World ? float(World->GetTimeSeconds()) : 0.0f;
}

void AMorvekAutoTest::TakeShot(const TCHAR* Name)
{
    (void)FMorvekSelfTestRun::RequestShot(FMorvekSelfTestRun::SavedPath(FString("AutoTest/") + Name + ".png"), true);
}

void AMorvekAutoTest::WriteResults()
{
    // The run's timeout handler and Tick can both lead here; the first call wins, so the file and
    // the verdict are not produced twice.
    if (bFinished)
        return;
    bFinished = true;
    const UWorld* World = GetWorld();
    FinishTime = World ? float(World->GetTimeSeconds()) : 0.0f;
    const bool bWritten = Report.WriteTo(GetResultPath());
    UE_LOG(LogMorvekAutoTest, Display, "%s", Report.Form.FormatSummary(Report.PassedCount, Report.FailedCount).c_str());
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    if (Run.IsRunning() && Run.GetFamily().Switch == Switch)
    {
        Run.Conclude(bWritten, Report.FailedCount);
        Run.SetWaiting("the exit after the results were written");
    }
}

void AMorvekAutoTest::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    if (!World)
        return;
    FFrame F;
    F.T = float(World->GetTimeSeconds());
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    if (bFinished)
    {
        if (F.T - FinishTime > ExitDelaySeconds && !bExitRequested)
        {
            bExitRequested = true;
            Run.RequestExit();
        }
        return;
    }

    F.Player = AMorvekPlayerCharacter::Get(this);
    F.Mode = World->GetAuthGameMode<AMorvekGameMode>();
    F.Boss = F.Mode ? F.Mode->Boss.Get() : nullptr;
    F.Dummy = F.Mode ? F.Mode->ParryDummy.Get() : nullptr;
    F.Seam = F.Mode ? F.Mode->Seam.Get() : nullptr;
    if (!F.Player || !F.Mode || !F.Boss || !F.Dummy || !F.Seam)
    {
        Run.SetWaiting("the setup: the player, the game mode, its boss, dummy and seam");
        if (F.T <= SetupWaitSeconds)
            return;
        Check(false, "setup", "player, game mode, boss, dummy or seam missing");
        WriteResults();
        return;
    }

    F.P = F.Player->GetActorLocation();
    // StepStartTime is 0 until the first NextStep, so step 0's clock also counts the time spent
    // waiting for the setup.
    F.S = F.T - StepStartTime;
    if (!bStarted)
    {
        // The flag keeps OnOutcome from being bound again on the next tick, which would call it
        // several times for one blow.
        bStarted = true;
        // From here on only the test's calls drive him, not the keyboard, mouse or gamepad.
        if (APlayerController* PC = Cast<APlayerController>(F.Player->GetController()))
            F.Player->DisableInput(PC);
        if (UCombatComponent* Combat = F.Player->Combat.Get())
            Combat->OnOutcomeApplied.AddUObject(this, &AMorvekAutoTest::OnOutcome);
    }
    Run.SetWaiting(Printf("step %d, sub-step %d", Step, SubStep));

    if (F.S > StepLimitSeconds)
    {
        Check(false, Printf("step %d timed out", Step), Printf("sub-step %d", SubStep));
        // A step cut short may have left a run input or a held parry behind; both are let go so
        // that the next step starts from neutral controls.
        F.Player->SetMoveInput(FVector2D(0.0, 0.0));
        F.Player->ReleaseParry();
        NextStep();
        return;
    }
    if (Step > LastStep)
    {
        WriteResults();
        return;
    }
    RunStep(F);
}
