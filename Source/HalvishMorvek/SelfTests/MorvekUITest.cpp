/*
 * Drives a scripted UI test inside the running game. An actor spawned in each world gathers a
 * fresh snapshot of the game in every tick and hands control to the method of the current step,
 * which acts through the input helpers, records checks and moves the run on. The step, clocks and
 * report live in one shared run object, so a new world's actor carries on where the last one
 * stopped. Reaching a limit, the requested last step or the end of the script leads to the same
 * writing of results, after which ticks only wait to exit.
 */
#include "SelfTests/MorvekUITest.h"

#include "Audio/MorvekAudio.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Game/MorvekGameMode.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Scenes/MorvekGameViewport.h"
#include "SelfTests/MorvekSelfTestRun.h"
#include "SelfTests/MorvekUITestRun.h"
#include "UI/MorvekUIDirector.h"
#include "UI/MorvekUIScreen.h"

#include "Core/CommandLine.h"
#include "Core/Log.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Framework/EngineGlobals.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Input/InputEvent.h"
#include "Input/Keys.h"
#include "Slate/SlateApplication.h"

MORVEK_IMPLEMENT_CLASS(AMorvekUITest, CLASS_None) {}

namespace
{
FMorvekUITestRun& Run()
{
    return FMorvekUITestRun::Get();
}
}

AMorvekUITest::AMorvekUITest()
{
    PrimaryActorTick.bCanEverTick = true;
    // Steps that work with the pause menu need this: without it the key releases and the sub-step
    // limit below would stop along with the world.
    PrimaryActorTick.bTickEvenWhenPaused = true;
}

void AMorvekUITest::SpawnIfAsked(UWorld& World)
{
    if (FParse::Param(FCommandLine::Get(), "MorvekUITest"))
        World.SpawnActor<AMorvekUITest>(FVector::ZeroVector, FRotator::ZeroRotator);
}

void AMorvekUITest::BeginPlay()
{
    Super::BeginPlay();
    // Belongs to this actor, unlike the shared clocks, so the world's age in the frame starts
    // again from zero with each map.
    BeganPlayAt = FPlatformTime::Seconds();
    Run().StartClocks(BeganPlayAt);
    // Past the run's limits the frame's watchdog ends it; the lines so far go into this run's file.
    const TWeakObjectPtr<AMorvekUITest> WeakThis(this);
    FMorvekSelfTestRun::Get().SetTimeoutHandler([WeakThis](const FString& Detail) {
        // The handler is held by the shared self-test run and could be called after this actor is
        // gone; the weak pointer then makes it do nothing.
        if (AMorvekUITest* Test = WeakThis.Get())
        {
            Test->RecordCheck(false, FMorvekSelfTestRun::TimeoutSentence, Detail);
            Test->WriteResults();
        }
    });
}

void AMorvekUITest::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // A map change ends this actor but not the run; the next world's actor installs its own
    // handler in BeginPlay.
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    Super::EndPlay(EndPlayReason);
}

// ---- The frame of the step machine ------------------------------------------------------------

void AMorvekUITest::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    FMorvekUITestRun& R = Run();
    const double Now = FPlatformTime::Seconds();
    // The flag is shared, so only the first tick of the run sets these clocks; loading before that
    // tick does not count against the first sub-step.
    if (!R.bMachineStarted)
    {
        R.bMachineStarted = true;
        R.StepClock = R.SubStepClock = Now;
    }
    if (R.bFinished)
    {
        if (R.ShouldExit(Now))
            FMorvekSelfTestRun::Get().RequestExit();
        return;
    }
    // Set before the checks for missing objects, so the text names the current step even when no
    // step can run.
    FMorvekSelfTestRun::Get().SetWaiting(Printf("step %d, sub-step %d", R.Step, R.SubStep));

    // Clears the last frame's pointers first, so an early return below leaves nulls rather than
    // objects of an earlier moment.
    F = FFrame();
    F.Now = Now;
    UWorld* World = GetWorld();
    F.Flow = UMorvekFlowSubsystem::Get(this);
    F.Director = AMorvekUIDirector::Get(this);
    APlayerController* PC = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    if (!F.Flow || !F.Director || !PC)
    {
        // These objects may be absent for a while, so the frame is skipped until the sub-step's
        // limit has passed; only then does the absence become a failed check.
        if (Now - R.SubStepClock > FMorvekUITestRun::SubStepLimitSeconds)
        {
            RecordCheck(false, "setup", "flow subsystem, UI director or player controller missing");
            WriteResults();
        }
        return;
    }
    F.Director->NavRepeatDelaySeconds = 1.0e6f;   // a direction the script holds never repeats
    // PressKey sends only the key-down; the matching key-up goes out here on a later tick, ahead
    // of the step, so the step sees the key already released.
    const FKey Release = R.TakeKeyToRelease(Now);
    if (Release.IsValid() && FSlateApplication::IsInitialized())
        FSlateApplication::Get().ProcessKeyUpEvent(FKeyEvent::MakeKeyUp(Release));

    // Flow and director are certain from here on, but the game mode, pawn and audio may be null
    // and each step has to allow for that. The cast also gives null for a pawn of another class.
    F.GameMode = World->GetAuthGameMode<AMorvekGameMode>();
    F.Pawn = Cast<AMorvekPlayerCharacter>(PC->GetPawn());
    F.Audio = UMorvekAudio::Get(this);
    F.Scene = F.Flow->GetCurrentScene();
    F.Screen = F.Director->GetScreenName();
    F.WorldUp = Now - BeganPlayAt;
    F.bSettled = FMorvekUITestRun::IsSettled(F.Flow->IsTransitioning(), F.Flow->Transition.FadeAlpha);
    F.Age = Now - R.SubStepClock;

    // One stuck sub-step ends the whole run, since later steps build on the state it should have
    // reached.
    if (F.Age > FMorvekUITestRun::SubStepLimitSeconds)
    {
        RecordCheck(false, FMorvekUITestRun::TimeoutSentence(R.Step),
                    FMorvekUITestRun::StatusText(R.SubStep, F.Scene, F.Screen, F.Flow->Transition.FadeAlpha, F.Flow->IsTransitioning(),
                                                 F.Pawn != nullptr, F.WorldUp));
        WriteResults();
        return;
    }
    // Stays -1 when no last step is given. An unreadable value fails the run instead of being
    // ignored, so a mistyped switch cannot pass for a full run.
    int32 StopAfter = -1;
    if (!FMorvekUITestRun::ReadStopAfter(FCommandLine::Get(), StopAfter))
    {
        UE_LOG(LogTemp, Warning, "UI self-test: MorvekUITestStopAfter= is not a whole number");
        RecordCheck(false, "the run's switches can be read", "MorvekUITestStopAfter= is not a whole number");
        WriteResults();
        return;
    }
    // The named step itself still runs: with 3, steps 0 to 3 are played and the results are
    // written once Step is 4.
    if (StopAfter >= 0 && R.Step > StopAfter)
    {
        WriteResults();
        return;
    }
    RunStep();
}

void AMorvekUITest::RunStep()
{
    switch (Run().Step)
    {
    case 0: StepTitle(); break;
    case 1: StepSettings(); break;
    case 2: StepHiddenSettings(); break;
    case 3: StepFalseRecords(); break;
    case 4: StepIntroCard(); break;
    case 5: StepPrologue(); break;
    case 6: StepChain(); break;
    case 7: StepContract(); break;
    case 8: StepBossBar(); break;
    case 9: StepEnding(); break;
    case 10: StepRescue(); break;
    case 11: StepGraybox(); break;
    case 12: StepHealthHud(); break;
    case 13: StepParry(); break;
    case 14: StepHitboxes(); break;
    case 15: StepDashClauses(); break;
    case 16: StepCut(); break;
    case 17: StepDialogue(); break;
    case 18: StepDebugHud(); break;
    case 19: StepPause(); break;
    case 20: StepPauseCode(); break;
    case 21: StepLaterDeath(); break;
    case 22: StepQuitToTitle(); break;
    case 23: StepAbandon(); break;
    case 24: StepBindings(); break;
    case 25: StepRestartGame(); break;
    // A step number past 25 means the script is done.
    default: WriteResults(); break;
    }
}

// ---- Operations -------------------------------------------------------------------------------

void AMorvekUITest::PressKey(const FKey& Key)
{
    if (FSlateApplication::IsInitialized())
        FSlateApplication::Get().ProcessKeyDownEvent(FKeyEvent::MakeKeyDown(Key));
    Run().HoldKey(Key, FPlatformTime::Seconds());
}

bool AMorvekUITest::ClickAt(const FVector2D& Point)
{
    if (!FSlateApplication::IsInitialized())
        return false;
    FSlateApplication& App = FSlateApplication::Get();
    // The flag is static and so shared by the screens; it is lifted just for these synthetic
    // events and then put back as it was found, not simply set to true.
    const bool bGuard = SMorvekUIScreen::bIgnoreMouse;
    SMorvekUIScreen::bIgnoreMouse = false;
    // The earlier position lies 4 units up and left, so the move has a real distance: a click at
    // (100, 50) arrives from (96, 46).
    App.ProcessMouseMoveEvent(FPointerEvent::MakeMouseMove(Point, Point - FVector2D(4.0, 4.0)));
    const bool bHandled = App.ProcessMouseButtonDownEvent(FPointerEvent::MakeMouseButtonDown(EKeys::LeftMouseButton, Point));
    App.ProcessMouseButtonUpEvent(FPointerEvent::MakeMouseButtonUp(EKeys::LeftMouseButton, Point));
    SMorvekUIScreen::bIgnoreMouse = bGuard;
    return bHandled;
}

void AMorvekUITest::HoverAt(const FVector2D& Point)
{
    if (!FSlateApplication::IsInitialized())
        return;
    const bool bGuard = SMorvekUIScreen::bIgnoreMouse;
    SMorvekUIScreen::bIgnoreMouse = false;
    FSlateApplication::Get().ProcessMouseMoveEvent(FPointerEvent::MakeMouseMove(Point, Point - FVector2D(4.0, 4.0)));
    SMorvekUIScreen::bIgnoreMouse = bGuard;
}

void AMorvekUITest::RecordCheck(bool bPassed, const FString& Sentence, const FString& Detail)
{
    Run().Record(bPassed, Sentence, Detail);
}

FString AMorvekUITest::GetOutputFolder() const
{
    const FIntPoint Size = FMorvekGameViewport::GetSize();
    return FPaths::Combine(FPaths::ProjectSavedDir(), "UITest", FMorvekUITestRun::FolderNameForViewport(Size.X, Size.Y));
}

void AMorvekUITest::TakeShot(const FString& Name)
{
    FMorvekSelfTestRun::RequestShot(FPaths::Combine(GetOutputFolder(), Name + ".png"), true);
}

void AMorvekUITest::WriteResults()
{
    FMorvekUITestRun& R = Run();
    // Several paths can end the run, the watchdog's handler among them; once it is finished,
    // further calls change nothing.
    if (R.bFinished)
        return;
    R.Finish(FPlatformTime::Seconds());
    const bool bWritten = R.Report.WriteTo(FPaths::Combine(GetOutputFolder(), "results.txt"));
    // Passes on a failed write as well as the count of failed checks, so a run without its file
    // can be told from one that passed.
    FMorvekSelfTestRun::Get().Conclude(bWritten, R.Report.FailedCount);
}

void AMorvekUITest::NextStep()
{
    Run().NextStep(FPlatformTime::Seconds());
}

void AMorvekUITest::NextSubStep()
{
    // F.Age was taken at the top of the tick, so Dwelt still answers for the old sub-step until
    // the next tick.
    Run().NextSubStep(FPlatformTime::Seconds());
}

bool AMorvekUITest::IsSceneReady(FName Scene, double Seconds) const
{
    if (!F.Flow || !F.Director)
        return false;
    // Scene, screen and pawn come from the frame's snapshot, while the transition, fade and screen
    // age are read at the call. Whether a menu is expected is judged from the scene asked for, not
    // the current one.
    FMorvekUITestRun::FSceneFacts Facts;
    Facts.CurrentScene = F.Scene;
    Facts.bTransitioning = F.Flow->IsTransitioning();
    Facts.FadeAlpha = F.Flow->Transition.FadeAlpha;
    Facts.WorldUpSeconds = F.WorldUp;
    Facts.bScreenOpen = !F.Screen.IsNone();
    Facts.ScreenAgeSeconds = F.Director->GetScreenAge();
    Facts.bMenuScene = UMorvekFlowSubsystem::IsMenuScene(Scene);
    Facts.bHasPawn = F.Pawn != nullptr;
    return FMorvekUITestRun::IsSceneReady(Facts, Scene, Seconds);
}

FName AMorvekUITest::NextSceneAfter(FName Scene) const
{
    return F.Flow ? FMorvekUITestRun::NextSceneAfter(F.Flow->SceneOrder, Scene) : FName("Title");
}

int32 AMorvekUITest::CueCount(FName Cue) const
{
    const UMorvekAudio* Audio = UMorvekAudio::Get(this);
    return Audio ? Audio->GetPlayCount(Cue) : 0;
}

FString AMorvekUITest::SelectedLabel() const
{
    return F.Director ? F.Director->GetSelectedLabel() : FString();
}

bool AMorvekUITest::SelectRow(const FString& Label)
{
    AMorvekUIDirector* Director = F.Director;
    // The label is read through a callback, so it can be checked afresh after each move. Without a
    // director the label is empty and a move does nothing.
    return FMorvekUITestRun::SelectRow([this] { return SelectedLabel(); },
                                       [Director] { if (Director) Director->HandleMove(0, 1); }, Label);
}
