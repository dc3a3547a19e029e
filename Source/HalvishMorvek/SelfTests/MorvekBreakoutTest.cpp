/*
 * Runs the test from an actor's tick and keeps its verdict outside the actor. BeginPlay stamps the
 * start time once, which the run limit in Tick is measured from. Tick advances an undilated clock,
 * then gives the frame to the timed pictures or to the active scene's script. Scripts report
 * through Check and TakeShot, which write to the shared run state, so counts and picture numbers
 * carry on in the next scene's actor. WriteResults closes the run once; after that Tick just waits
 * a second and asks for the exit.
 */
#include "SelfTests/MorvekBreakoutTest.h"

#include "SelfTests/MorvekBreakoutRunState.h"
#include "SelfTests/MorvekSelfTestRun.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "Overlays/MorvekDreamShift.h"
#include "Scenes/MorvekSceneBuilder.h"
#include "Scenes/MorvekSceneHost.h"

#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Log.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Framework/World.h"
#include "Framework/WorldSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekBreakoutTest);

MORVEK_IMPLEMENT_CLASS(AMorvekBreakoutTest, CLASS_None)
{
}

namespace
{
constexpr double RunLimitSeconds = 480.0;
// Platform seconds after a shift is noticed. The length 5 is repeated in RunShiftShots and in the
// run state's starting ShiftShotIndex of 5, which means no picture is due; change them together.
constexpr float ShiftShotDelays[5] = {0.1f, 0.3f, 0.6f, 0.9f, 1.3f};

bool HasSwitch(const char* Name)
{
    return FParse::Param(FCommandLine::Get(), Name);
}

// Lines are recorded and the file written only by the tests, not by the capture.
bool IsRecording()
{
    return HasSwitch("MorvekBreakoutTest") || HasSwitch("MorvekEndingTest");
}
}

AMorvekBreakoutTest::AMorvekBreakoutTest()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.TickGroup = TG_PostUpdateWork;
}

void AMorvekBreakoutTest::SpawnIfAsked(UWorld& World)
{
    // The auto test wins over the three other switches; otherwise one of them is enough.
    if (HasSwitch("MorvekAutoTest") || (!HasSwitch("MorvekBreakoutTest") && !HasSwitch("MorvekBreakoutCapture") && !HasSwitch("MorvekEndingTest")))
        return;
    FActorSpawnParameters Params;
    // Something standing at the origin must not keep the test from spawning.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    World.SpawnActor<AMorvekBreakoutTest>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
}

FString AMorvekBreakoutTest::FormatLine(bool bOk, const FString& Sentence, const FString& Detail)
{
    // (true, "a", "b") gives "PASS: a  [b]". The temporary holding the closing bracket lives until
    // the whole return expression is done, so its c_str() is still valid inside Printf.
    return Printf("%s: %s%s%s", bOk ? "PASS" : "FAIL", Sentence.c_str(), Detail.empty() ? "" : "  [",
                  Detail.empty() ? "" : (Detail + "]").c_str());
}

FString AMorvekBreakoutTest::FormatSummary(int32 Passed, int32 Failed)
{
    return Printf("BREAKOUT TEST: %d passed, %d failed", Passed, Failed);
}

std::vector<float> AMorvekBreakoutTest::ParseShotTimes(const FString& Value, std::vector<FString>& OutTexts,
                                                       std::vector<FString>& OutRefused)
{
    // "1.5, x,,3" gives the times 1.5 and 3, the same two as texts, and "x" as refused. Times and
    // OutTexts grow together because RunShotTimes reads both with one index. The order given is
    // kept, not sorted.
    std::vector<float> Times;
    for (const FString& Piece : Str::Split(Value, ",", true))
    {
        const FString Text = Str::Trim(Piece);
        float Time = 0.0f;
        if (Text.empty())
            continue;
        if (Str::TryParseFloat(Text, Time) && std::isfinite(Time))
        {
            Times.push_back(Time);
            OutTexts.push_back(Text);
        }
        else
            OutRefused.push_back(Text);
    }
    return Times;
}

FString AMorvekBreakoutTest::SafeShotName(const FString& Text)
{
    FString Out;
    for (const char C : Text)
    {
        // The cast matters: isalnum is undefined for negative char values, which bytes outside
        // ASCII can be. "1.5" becomes "1_5", and path separators drop out, so the text cannot
        // point to another folder.
        if (std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '-')
            Out += C;
        else if (C == '.')
            Out += '_';
    }
    return Out;
}

float AMorvekBreakoutTest::UndilatedStep(float DeltaSeconds, float Dilation)
{
    // Dividing undoes slow motion: 0.004 s at a dilation of 0.25 counts as 0.016 s. The floor
    // avoids a division by zero, and the cap keeps one long frame from jumping over several script
    // moments.
    return std::min(DeltaSeconds / std::max(Dilation, 0.0001f), 0.1f);
}

FString AMorvekBreakoutTest::GetFolder()
{
    return FMorvekSelfTestRun::SavedPath("BreakoutTest");
}

void AMorvekBreakoutTest::BeginPlay()
{
    Super::BeginPlay();
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    // Later scenes' actors skip this block, so the time limit and the shift count stay measured
    // from the first scene.
    if (!Run.bStarted)
    {
        Run.bStarted = true;
        Run.StartSeconds = FPlatformTime::Seconds();
        IFileManager::Get().MakeDirectory(GetFolder(), true);
        if (const UMorvekDreamShift* Shift = UMorvekDreamShift::Get(this))
            Run.ShiftCountAtStart = Shift->ShiftCount;
    }
    // The handler may be called after this actor is gone, hence the weak pointer. The bFinished
    // test keeps a late timeout from adding a failure to a run already written.
    TWeakObjectPtr<AMorvekBreakoutTest> Weak(this);
    FMorvekSelfTestRun::Get().SetTimeoutHandler([Weak](const FString& Detail) {
        AMorvekBreakoutTest* Test = Weak.Get();
        if (!Test || FMorvekBreakoutRunState::Get().bFinished)
            return;
        Test->Check(false, FMorvekSelfTestRun::TimeoutSentence, Detail);
        Test->WriteResults();
    });
}

void AMorvekBreakoutTest::EndPlay(const EEndPlayReason::Type Reason)
{
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    Super::EndPlay(Reason);
}

void AMorvekBreakoutTest::Check(bool bOk, const FString& Sentence, const FString& Detail)
{
    if (!IsRecording())
        return;
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    Run.Lines.push_back(FormatLine(bOk, Sentence, Detail));
    ++(bOk ? Run.Passed : Run.Failed);
}

void AMorvekBreakoutTest::TakeShot(const FString& Name)
{
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    // Counted before the name is built, so the first picture is 01. A number is used up even if
    // the request fails, as its result is ignored.
    ++Run.ShotCounter;
    const FString File = FPaths::Combine(GetFolder(), Printf("%02d_%s.png", Run.ShotCounter, Name.c_str()));
    (void)FMorvekSelfTestRun::RequestShot(File, !HasSwitch("MorvekShotNoUI"));
}

void AMorvekBreakoutTest::WriteResults()
{
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    // The scripts, the run limit and the timeout handler can all end the run; the first one wins.
    if (Run.bFinished)
        return;
    Run.bFinished = true;
    // Starts the one-second wait in Tick before the exit.
    DoneTime = Clock;
    FMorvekSelfTestRun& Frame = FMorvekSelfTestRun::Get();
    if (!IsRecording())
    {
        // A capture has no verdict of its own: its pictures are what it leaves.
        Frame.Conclude(true, 0);
        return;
    }
    // A copy, so the summary line does not end up among the recorded checks.
    std::vector<FString> Lines = Run.Lines;
    Lines.push_back(FormatSummary(Run.Passed, Run.Failed));
    const FString Path = FPaths::Combine(GetFolder(), "results.txt");
    FString Text;
    for (const FString& Line : Lines)
        Text += Line + "\n";
    const bool bWritten = FFileHelper::SaveStringToFile(Text, Path);
    if (!bWritten)
        UE_LOG(LogMorvekBreakoutTest, Error, "Breakout test: cannot write %s", Path.c_str());
    UE_LOG(LogMorvekBreakoutTest, Display, "%s", Lines.back().c_str());
    // A file that could not be written is reported apart from the failed checks, so the run can
    // end badly even with a count of 0.
    Frame.Conclude(bWritten, Run.Failed);
}

// Empty while no scene is active. Tick relies on that: no script runs then, and the void's exit is
// not judged yet.
FString AMorvekBreakoutTest::GetSceneName() const
{
    const AMorvekSceneBuilder* Scene = IMorvekSceneHost::FindActiveScene(GetWorld());
    return Scene ? Scene->GetSceneName().ToString() : FString();
}

void AMorvekBreakoutTest::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    if (!World)
        return;
    const AWorldSettings* Settings = World->GetWorldSettings();
    LastClockStep = UndilatedStep(DeltaSeconds, Settings ? Settings->TimeDilation : 1.0f);
    Clock += LastClockStep;
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    if (Run.bFinished)
    {
        // An actor that begins after the results were written has no DoneTime of its own, so it
        // starts its wait here.
        if (DoneTime < 0.0f)
            DoneTime = Clock;
        if (Clock - DoneTime > 1.0f)
            FMorvekSelfTestRun::Get().RequestExit();
        return;
    }
    const FString Scene = GetSceneName();
    FMorvekSelfTestRun::Get().SetWaiting(Printf("scene %s, step %d, clock %.1f", Scene.c_str(), Step, Clock));
    // Placed before the timed-picture branch, which returns, so both picture switches can be used
    // together.
    if (HasSwitch("MorvekShotShift"))
        RunShiftShots(Scene);
    FString TimesValue;
    if (FParse::Value(FCommandLine::Get(), "MorvekShotTimes=", TimesValue, false))
    {
        // This mode leaves before the scene scripts and the run limit below; the list itself ends
        // the run.
        RunShotTimes(Scene);
        return;
    }
    // The void's request for the boss scene is judged in the scene it led to (the breakout's
    // first frame judges it in its place among that scene's lines).
    if (Run.bVoidExitAsked && !Run.bVoidExitJudged && !Scene.empty() && Scene != "Void" && Scene != "Breakout")
    {
        Run.bVoidExitJudged = true;
        Check(false, "the exit of the black area, which asks for the Boss scene, leads into the breakout", "it led into " + Scene);
    }
    if (HasSwitch("MorvekEndingTest"))
    {
        // Advanced here for the ending scripts only; UpdateAssembleCase adds to StepClock itself,
        // and doing both would count a frame twice.
        StepClock += LastClockStep;
        if (Scene == "Boss")
            RunFalseVictory();
        else if (Scene == "Credits")
            RunCredits();
        else if (Run.bCreditsLeft)
        {
            // A new world after the credits: its actor only judges the end card.
            Step = 16;
            RunEndCard();
        }
    }
    else if (Scene == "Breakout")
        RunBreakout();
    else if (Scene == "Void")
        RunVoid();
    else if (Scene == "Boss")
        RunAxeMoment();
    // bFinished is read again because a script may have written the results in this same tick.
    // Platform time is used since Clock is capped per frame and restarts with each actor.
    if (!Run.bFinished && FPlatformTime::Seconds() - Run.StartSeconds > RunLimitSeconds)
    {
        Check(false, FMorvekSelfTestRun::TimeoutSentence, Printf("scene %s, clock %.1f", Scene.c_str(), Run.BreakoutClock));
        WriteResults();
    }
}

void AMorvekBreakoutTest::RunShiftShots(const FString& Scene)
{
    const UMorvekDreamShift* Shift = UMorvekDreamShift::Get(this);
    if (!Shift)
        return;
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    const double Now = FPlatformTime::Seconds();
    // A new shift restarts the series and drops pictures still due from the one before. The series
    // lives in the run state, so it carries on when the shift changes the scene.
    if (Shift->ShiftCount != Run.ShiftShotCount)
    {
        Run.ShiftShotCount = Shift->ShiftCount;
        Run.ShiftShotIndex = 0;
        Run.ShiftShotStart = Now;
    }
    // One picture a frame at most: if 0.7 s have passed at the first look, the pictures for 0.1,
    // 0.3 and 0.6 come in three successive frames.
    if (Run.ShiftShotCount > 0 && Run.ShiftShotIndex < 5 && Now - Run.ShiftShotStart >= ShiftShotDelays[Run.ShiftShotIndex])
    {
        TakeShot(Printf("shift%d_%d_%s", Run.ShiftShotCount, Run.ShiftShotIndex, SafeShotName(Scene).c_str()));
        ++Run.ShiftShotIndex;
    }
}

void AMorvekBreakoutTest::RunShotTimes(const FString& Scene)
{
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    // Each actor parses the list once, but the index is in the run state. With "1.5,3" and a scene
    // change after the first picture, the next actor goes on with 3, counted on its own clock from
    // zero.
    if (!bShotTimesRead)
    {
        bShotTimesRead = true;
        FString Value;
        // The whole list: the parser would stop at its first comma otherwise.
        (void)FParse::Value(FCommandLine::Get(), "MorvekShotTimes=", Value, false);
        std::vector<FString> Refused;
        ShotTimes = ParseShotTimes(Value, ShotTimeTexts, Refused);
        for (const FString& Piece : Refused)
            UE_LOG(LogMorvekBreakoutTest, Warning, "MorvekShotTimes: \"%s\" is no time in seconds; left out", Piece.c_str());
    }
    // Taken in list order, one a tick: "3,1.5" takes 3 first and 1.5 on the following tick.
    if (Run.ShotTimesIndex < int32(ShotTimes.size()) && ShotTimes[size_t(Run.ShotTimesIndex)] <= Clock)
    {
        TakeShot(Printf("%s_%s", SafeShotName(Scene).c_str(), SafeShotName(ShotTimeTexts[size_t(Run.ShotTimesIndex)]).c_str()));
        ++Run.ShotTimesIndex;
    }
    // Also true at once when no piece of the list was usable, so such a run ends without pictures.
    if (Run.ShotTimesIndex >= int32(ShotTimes.size()))
        WriteResults();
}

void AMorvekBreakoutTest::RunVoid()
{
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    if (Run.bVoidExitAsked || Clock <= 1.5f)
        return;
    // A refused request leaves the flag false, so it is tried again next tick; once accepted, it
    // is not repeated.
    Run.bVoidExitAsked = UMorvekFlowSubsystem::TravelToScene(this, FName("Boss"));
}
