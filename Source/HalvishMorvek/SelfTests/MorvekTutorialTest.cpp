/*
 * Runs the scripted play-through of the tutorial, void and dream scenes: a per-frame runner, the
 * bookkeeping of steps and results, and the steering and turning helpers the steps share. Tick
 * settles the run-wide matters first (exit, hand-over, missing player, time limit) and then passes
 * control to the step code of the active scene. Steps advance through NextStep and SetSubStep,
 * which restart the clocks that the waits are measured by. Findings go through ReportCheck into a
 * record that outlives the actor, and WriteResults closes the run.
 */
#include "SelfTests/MorvekTutorialTest.h"
#include "SelfTests/MorvekTutorialTestQueries.h"

#include "SelfTests/MorvekSelfTestRun.h"

#include "Dream/MorvekDreamScene.h"
#include "Game/MorvekGameMode.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropDoor.h"
#include "Props/MorvekPropLadder.h"
#include "Props/MorvekPropMirror.h"
#include "Props/MorvekPropWater.h"
#include "Scenes/MorvekGameViewport.h"
#include "Tutorial/MorvekTutorialScene.h"
#include "Void/MorvekVoidScene.h"

#include "Core/Math/MathUtility.h"
#include "Core/Paths.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/HUD.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
using MorvekTutorialTest::CountOf;
using MorvekTutorialTest::OnGround;

// Brings an angle into [-180, 180): 190 becomes 370, then 10, then -170. The correction below is
// needed because fmod keeps the sign of its input, so -190 gives -10, then 350, then 170.
float Wrap180(double Degrees)
{
    double D = std::fmod(Degrees + 180.0, 360.0);
    if (D < 0.0)
        D += 360.0;
    return float(D - 180.0);
}

FString Vec(const FVector& V) { return V.ToString(); }
}

MORVEK_IMPLEMENT_CLASS(AMorvekTutorialTest, CLASS_None) {}

AMorvekTutorialTest::AMorvekTutorialTest()
{
    PrimaryActorTick.bCanEverTick = true;
}

FMorvekTutorialRunRecord& AMorvekTutorialTest::GetRunRecord()
{
    // A function-local static, so the next world's actor goes on adding to the same report and
    // sees the same hand-over state.
    static FMorvekTutorialRunRecord Record;
    return Record;
}

void AMorvekTutorialTest::BeginPlay()
{
    Super::BeginPlay();
    TWeakObjectPtr<AMorvekTutorialTest> Weak(this);
    // The handler holds a weak pointer because it can be called when this actor is gone. Without a
    // live, unfinished test the line goes straight into the shared record and its file.
    FMorvekSelfTestRun::Get().SetTimeoutHandler([Weak](const FString& Detail) {
        FMorvekTutorialRunRecord& Record = GetRunRecord();
        if (AMorvekTutorialTest* Test = Weak.Get(); Test && !Test->bFinished)
        {
            Test->ReportCheck(false, FMorvekSelfTestRun::TimeoutSentence, Detail);
            Test->WriteResults();
            return;
        }
        Record.Report.Add(false, FMorvekSelfTestRun::TimeoutSentence, Detail);
        (void)Record.Report.WriteTo(FMorvekSelfTestRun::SavedPath("AutoTest/tutorial_results.txt"));
    });
}

void AMorvekTutorialTest::EndPlay(const EEndPlayReason::Type Reason)
{
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    Super::EndPlay(Reason);
}

// World time starts again in a new world, and so do the step clocks, whose start values are 0 in a
// fresh actor.
float AMorvekTutorialTest::Now() const
{
    const UWorld* World = GetWorld();
    return World ? float(World->GetTimeSeconds()) : 0.0f;
}

// ---- Runner ---------------------------------------------------------------------------------

void AMorvekTutorialTest::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    FMorvekTutorialRunRecord& Record = GetRunRecord();
    UWorld* World = GetWorld();
    if (!World)
        return;
    // The flag lives in the shared record, so the view is set once per run and not again after a
    // map load.
    if (!Record.bFirstPersonSet)
        if (AMorvekPlayerCharacter* First = AMorvekPlayerCharacter::Get(World); First && First->Reality)
        {
            Record.bFirstPersonSet = true;
            First->Reality->bThirdPerson = false;
        }
    if (bFinished)
    {
        if (Now() > FinishSeconds + ExitDelaySeconds)
            FMorvekSelfTestRun::Get().RequestExit();
        return;
    }
    // Once the void's exit was used, the next world is judged by its scene name alone, before the
    // player and game mode are looked for. While the option still reads Void, the old world is
    // running and its steps go on.
    if (Record.HandOver == 2 && GetSceneOption() != FName("Void"))
    {
        CheckHandOver();
        return;
    }
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(World);
    AMorvekGameMode* Mode = Cast<AMorvekGameMode>(World->GetAuthGameMode());
    if (!Player || !Mode)
    {
        FMorvekSelfTestRun::Get().SetWaiting("setup: waiting for the player and the game mode");
        if (Now() > SetupWaitSeconds)
        {
            ReportCheck(false, "setup", "no player pawn or game mode");
            WriteResults();
        }
        return;
    }
    // Tried again on later frames until the controller and its HUD exist.
    if (!bHudHidden)
        if (APlayerController* Controller = Cast<APlayerController>(Player->GetController()))
            if (AHUD* Hud = Controller->GetHUD())
            {
                Hud->bShowHUD = false;
                bHudHidden = true;
            }
    FMorvekSelfTestRun::Get().SetWaiting(Printf("%s step %d, sub-step %d", GetSceneOption().ToString().c_str(), StepIndex, SubStep));
    if (StepClock() > StepLimitSeconds)
    {
        ReportCheck(false, Printf("step %d timed out", StepIndex), Printf("sub-step %d, pawn at %s", SubStep, Vec(Player->GetActorLocation()).c_str()));
        // Clears the move input that a step may have left set, so that he does not walk on after
        // the run has ended.
        Player->SetMoveInput(FVector2D(0.0, 0.0));
        WriteResults();
        return;
    }
    AMorvekSceneBuilder* Active = Mode->GetActiveScene();
    if (AMorvekTutorialScene* Tutorial = Cast<AMorvekTutorialScene>(Active))
        RunTutorialSteps(*Player, *Tutorial);
    else if (AMorvekVoidScene* Void = Cast<AMorvekVoidScene>(Active))
        RunVoidSteps(*Player, *Void);
    else if (AMorvekDreamScene* Dream = Cast<AMorvekDreamScene>(Active))
        RunDreamSteps(*Player, *Dream);
    else
        CheckHandOver();
}

void AMorvekTutorialTest::ReportCheck(bool bPass, const FString& Sentence, const FString& Detail)
{
    GetRunRecord().Report.Add(bPass, Sentence, Detail);
}

void AMorvekTutorialTest::WriteResults()
{
    // The first call decides the outcome; later calls neither write the file nor conclude the run
    // a second time.
    if (bFinished)
        return;
    bFinished = true;
    FinishSeconds = Now();
    const FMorvekTestReport& Report = GetRunRecord().Report;
    const bool bWritten = Report.WriteTo(FPaths::Combine(GetResultsFolder(), "tutorial_results.txt"));
    FMorvekSelfTestRun::Get().Conclude(bWritten, Report.FailedCount);
}

FString AMorvekTutorialTest::GetResultsFolder()
{
    return FMorvekSelfTestRun::SavedPath("AutoTest");
}

void AMorvekTutorialTest::TakeShot(const FString& Name) const
{
    FMorvekSelfTestRun::RequestShot(FPaths::Combine(GetResultsFolder(), Name + ".png"), false);
}

FName AMorvekTutorialTest::GetSceneOption() const
{
    const UWorld* World = GetWorld();
    return World ? FName(World->URL.GetOption("Scene")) : FName();
}

void AMorvekTutorialTest::NextStep()
{
    // The Saved fields are left alone on purpose of carrying values over: the dream's step 3 sets
    // SavedSeconds for step 4. The counters and flags start afresh.
    ++StepIndex;
    SubStep = 0;
    StepStartSeconds = SubStepStartSeconds = Now();
    RouteIndex = 0;
    Attempts = 0;
    bOnceFlag = bHeldFlag = false;
}

void AMorvekTutorialTest::SetSubStep(int32 N)
{
    // The step's own clock keeps running, so the 30 s limit covers its sub-steps together.
    SubStep = N;
    SubStepStartSeconds = Now();
}

void AMorvekTutorialTest::CheckHandOver()
{
    if (StepClock() < 1.5f)
        return;
    const FName Scene = GetSceneOption();
    if (GetRunRecord().HandOver == 2)
        ReportCheck(Scene == FName("Boss") || Scene == FName("Breakout"), "the void's exit door leads on to the breakout and the fight",
                    Scene.ToString());
    else
        ReportCheck(false, "test must start on the Tutorial or Void scene", Scene.ToString());
    WriteResults();
}

// ---- Shared moves ---------------------------------------------------------------------------

bool AMorvekTutorialTest::IsNear(const AMorvekPlayerCharacter& Player, const FVector& Point, float Radius)
{
    return FVector::Dist2D(Player.GetActorLocation(), Point) <= Radius;
}

bool AMorvekTutorialTest::IsSettledNear(const AMorvekPlayerCharacter& Player, const FVector& Point, float Radius)
{
    // Slower than 60 cm/s, compared as squares: (50, 30) gives 3400 and counts as settled, (50,
    // 40) gives 4100 and does not.
    const FVector V = Player.GetVelocity();
    return IsNear(Player, Point, Radius) && V.X * V.X + V.Y * V.Y < 3600.0 && OnGround(Player);
}

FVector2D AMorvekTutorialTest::ComputeSteer(const FVector& Offset, const FVector& Velocity, float SpeedCap, bool bSideView,
                                            float ViewYawDegrees)
{
    const FVector Flat(Offset.X, Offset.Y, 0.0);
    const double D = Flat.Size();
    // The wanted speed falls with the distance, so he brakes as he arrives. At 20 cm it is 80
    // cm/s; if he moves at 150 toward the point, the input is (80 - 150) / 220 = -0.32, against
    // his motion. Within 1 cm the wanted speed is zero.
    const FVector Desired = D > 1.0 ? Flat / D * std::min(4.0 * D, double(SpeedCap)) : FVector::ZeroVector;
    FVector Input = (Desired - FVector(Velocity.X, Velocity.Y, 0.0)) / 220.0;
    if (Input.Size() > 1.0)
        Input = Input.GetSafeNormal();
    if (bSideView)
        return FVector2D(Input.X, 0.0);
    const double Yaw = double(ViewYawDegrees) * UE_PI / 180.0;
    const FVector Forward(std::cos(Yaw), std::sin(Yaw), 0.0);
    const FVector Right(-std::sin(Yaw), std::cos(Yaw), 0.0);
    // X is the share to the view's right and Y the share ahead. At yaw 90 ahead is world +Y, so a
    // world input of (0, 1) stays (0, 1).
    return FVector2D(Input | Right, Input | Forward);
}

void AMorvekTutorialTest::SteerToward(AMorvekPlayerCharacter& Player, const FVector& Point, float SpeedCap) const
{
    const AController* Controller = Player.GetController();
    const float Yaw = Controller ? float(Controller->GetControlRotation().Yaw) : 0.0f;
    Player.SetMoveInput(ComputeSteer(Point - Player.GetActorLocation(), Player.GetVelocity(), SpeedCap,
                                     Player.GetRealityMode() == ERealityMode::Side2D, Yaw));
}

bool AMorvekTutorialTest::ComputeTurn(const FRotator& Control, float Yaw, float Pitch, float Tolerance, float Sensitivity, FVector2D& OutLook)
{
    const float YawError = Wrap180(double(Yaw) - Control.Yaw);
    const float PitchError = Wrap180(double(Pitch) - double(Wrap180(Control.Pitch)));
    // An error that grew by more than 0.5 degrees since the last call means the axis answers the
    // other way round, so its sign flips. The first call of a turn skips this, as the stored
    // errors belong to an earlier turn; the learned signs are kept.
    if (bTurning)
    {
        if (std::abs(YawError) > std::abs(LastYawError) + 0.5f)
            YawInputSign = -YawInputSign;
        if (std::abs(PitchError) > std::abs(LastPitchError) + 0.5f)
            PitchInputSign = -PitchInputSign;
    }
    LastYawError = YawError;
    LastPitchError = PitchError;
    OutLook = FVector2D(0.0, 0.0);
    if (std::abs(YawError) <= Tolerance && std::abs(PitchError) <= Tolerance)
    {
        bTurning = false;
        return true;
    }
    // Dividing by the sensitivity cancels the player's look setting: an error of 40 degrees gives
    // 12, sent as 24 at a sensitivity of 0.5.
    const float Scale = 1.0f / std::max(Sensitivity, 0.01f);
    OutLook = FVector2D(std::clamp(0.3f * YawError, -25.0f, 25.0f) * YawInputSign * Scale,
                        std::clamp(0.3f * PitchError, -25.0f, 25.0f) * PitchInputSign * Scale);
    bTurning = true;
    return false;
}

bool AMorvekTutorialTest::TurnViewToward(AMorvekPlayerCharacter& Player, float Yaw, float Pitch, float Tolerance)
{
    const AController* Controller = Player.GetController();
    if (!Controller)
        return false;
    FVector2D Look;
    if (ComputeTurn(Controller->GetControlRotation(), Yaw, Pitch, Tolerance, Player.LookSensitivity, Look))
        return true;
    Player.Look(Look);
    return false;
}

bool AMorvekTutorialTest::TurnViewTowardPoint(AMorvekPlayerCharacter& Player, const FVector& Point, float Tolerance)
{
    // The aim is taken from 64 cm above his location, not from the location itself.
    const FRotator Aim = (Point - (Player.GetActorLocation() + FVector(0.0, 0.0, 64.0))).Rotation();
    return TurnViewToward(Player, float(Aim.Yaw), Wrap180(Aim.Pitch), Tolerance);
}
