#include "SelfTests/MorvekSelfTestRun.h"

#include "SelfTests/MorvekTestReport.h"

#include "Core/CommandLine.h"
#include "Core/FileManager.h"
#include "Core/Log.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/EngineGlobals.h"
#include "Framework/EngineHooks.h"
#include "Framework/GameEngine.h"
#include "Render/Renderer.h"

DEFINE_LOG_CATEGORY_STATIC(LogMorvekSelfTest);

namespace
{
FMorvekSelfTestFamily MakeFamily(const char* Switch, const char* ResultFile, FMorvekTestLineForm Form, double GameLimit)
{
    FMorvekSelfTestFamily Family;
    Family.Switch = Switch;
    Family.ResultFile = ResultFile;
    Family.Form = std::move(Form);
    Family.GameLimitSeconds = GameLimit;
    return Family;
}

// "PASS  sentence  : detail", last "ALL PASSED: 0 failed" or "FAILED: N failed", CRLF.
FMorvekTestLineForm EffectsForm()
{
    FMorvekTestLineForm Form;
    Form.AfterWord = "  ";
    Form.DetailSeparator = "  : ";
    Form.LineEnd = "\r\n";
    Form.Summary = [](int32, int32 Failed) { return Printf("%s: %d failed", Failed == 0 ? "ALL PASSED" : "FAILED", Failed); };
    return Form;
}

// "PASS  text" (its values inside), last "RESULT %d passed, %d failed".
FMorvekTestLineForm Boss2DForm()
{
    FMorvekTestLineForm Form;
    Form.AfterWord = "  ";
    Form.DetailSeparator = " ";
    Form.Summary = [](int32 Passed, int32 Failed) { return Printf("RESULT %d passed, %d failed", Passed, Failed); };
    return Form;
}

// "PASS text", last "RESULT: N failed".
FMorvekTestLineForm PogoForm()
{
    FMorvekTestLineForm Form;
    Form.AfterWord = " ";
    Form.Summary = [](int32, int32 Failed) { return Printf("RESULT: %d failed", Failed); };
    return Form;
}
}

FMorvekSelfTestRun& FMorvekSelfTestRun::Get()
{
    static FMorvekSelfTestRun Run;
    return Run;
}

const std::vector<FMorvekSelfTestFamily>& FMorvekSelfTestRun::GetFamilies()
{
    static const std::vector<FMorvekSelfTestFamily> Families = {
        // The boss test names its file by scene and "fps=" and sets its game-time limit from its
        // scenarios once they are built; this row holds until then.
        MakeFamily("MorvekBossTest", "BossTest/results_fps0.txt", FMorvekTestLineForm::Result(), 120.0),
        MakeFamily("MorvekTutorialTest", "AutoTest/tutorial_results.txt", FMorvekTestLineForm::Result(), 900.0),
        MakeFamily("MorvekVoidHitTest", "VoidHitTest/results.txt", FMorvekTestLineForm::Titled("VoidHits"), 240.0),
        MakeFamily("MorvekCreditsProbe", "CreditsProbe/summary.txt", FMorvekTestLineForm::Verdicts(), 150.0),
        // Its own limit (200 s after step 0) comes first; step 0 may wait up to 150 s for the renderer.
        MakeFamily("MorvekVfxTest", "VfxTest/results.txt", EffectsForm(), 420.0),
        MakeFamily("MorvekPogoTest", "PogoTest/results.txt", PogoForm(), 60.0),
        // Case lines of its own ("... under one pixel"); a time-out adds its FAIL line to them.
        MakeFamily("MorvekWebMoveTest", "WebMoveTest/results.txt", FMorvekTestLineForm::Verdicts(), 150.0),
        MakeFamily("MorvekDreamActorsTest", "DreamActors/results.txt", FMorvekTestLineForm::Titled("DreamActors"), 300.0),
        MakeFamily("MorvekDreamActorsShots", "DreamActors/results.txt", FMorvekTestLineForm::Titled("DreamActors"), 300.0),
        MakeFamily("MorvekFlipShots", "FlipShots/flipshots.txt", FMorvekTestLineForm::Verdicts(), 120.0),
        MakeFamily("MorvekLookCheck", "LookCheck/results.txt", FMorvekTestLineForm::Result(), 60.0),
        // The dream's walking bot: about 90 s of game time to the mirror; its tour writes only pictures.
        MakeFamily("MorvekDreamTest", "DreamTest/dream_results.txt", FMorvekTestLineForm::Columns(), 240.0),
        MakeFamily("MorvekDreamShots", "DreamShots/tour_timed_out.txt", FMorvekTestLineForm::Columns(), 120.0),
        // Its own limit (120 s of clamped frame time) comes first.
        MakeFamily("MorvekOpeningTest", "OpeningTest/results.txt", FMorvekTestLineForm::Bracketed("OPENING TEST"), 180.0),
        // Ten scenes a lap, each held a few seconds of real time after its load.
        MakeFamily("MorvekTravelLapTest", "TravelLapTest/results.txt", FMorvekTestLineForm::Bracketed("TRAVEL LAP TEST"), 900.0),
        MakeFamily("MorvekDreamBandsTest", "DreamBands/results.txt", FMorvekTestLineForm::Columns(), 120.0),
        // The presentation captures list the pictures they asked for; the arena-wide one's own file is
        // its sizes, the list goes beside it.
        MakeFamily("MorvekShowcase", "Showcase/shots.txt", FMorvekTestLineForm::Verdicts(), 60.0),
        MakeFamily("MorvekTurnaround", "Turnaround/shots.txt", FMorvekTestLineForm::Verdicts(), 90.0),
        MakeFamily("MorvekArenaWide", "ArenaWide/sizes.txt", FMorvekTestLineForm::Verdicts(), 120.0),
        MakeFamily("MorvekPanCapture", "PanCapture/shots.txt", FMorvekTestLineForm::Verdicts(), 90.0),
        MakeFamily("MorvekCrackGallery", "CrackGallery/shots.txt", FMorvekTestLineForm::Verdicts(), 90.0),
        // The reel writes no check lines: its list of pictures (empty without them) once the sound and
        // its length are written. Its lists wait at most about half an hour of game time in all.
        MakeFamily("MorvekDemoReel", "DemoReel/shots.txt", FMorvekTestLineForm::Verdicts(), 1800.0),
        MakeFamily("MorvekClimbShots", "ClimbShots/holds.txt", FMorvekTestLineForm::Verdicts(), 60.0),
        // The probe names its file after the scene; this one holds only a probe that never started.
        // Its parts last wall-clock seconds, so at a fixed step its game time runs as fast as the
        // frames come: only a wall limit bounds it.
        [] {
            FMorvekSelfTestFamily Family = MakeFamily("MorvekPerfProbe", "PerfProbe/never_started.txt", FMorvekTestLineForm::Verdicts(), 1.0e9);
            Family.WallLimitSeconds = 600.0;
            return Family;
        }(),
        // The arena test names its file by "fps=" and writes it itself, time-outs included.
        MakeFamily("MorvekArenaTest", "ArenaTest/results_fps0.txt", FMorvekTestLineForm::Result(), 1800.0),
        // The arena's capture (it wins over the tour) and its screenshot tour write no check lines.
        MakeFamily("MorvekArenaPerf", "ArenaPerf/perf.txt", FMorvekTestLineForm::Verdicts(), 900.0),
        MakeFamily("MorvekArenaShots", "ArenaShots/tour.txt", FMorvekTestLineForm::Verdicts(), 400.0),
        // The auto test's steps give up after 14 s each; the audio test's own limit is 40 s.
        MakeFamily("MorvekAutoTest", "AutoTest/results.txt", FMorvekTestLineForm::CrLf(FMorvekTestLineForm::Result()), 300.0),
        MakeFamily("MorvekAudioTest", "AudioTest/results.txt", FMorvekTestLineForm::CrLf(FMorvekTestLineForm::Result()), 60.0),
        // The boss's 2D test wins over its shots when both are given; its own limit is 150 s.
        MakeFamily("MorvekBoss2DTest", "Boss2DTest/results.txt", Boss2DForm(), 200.0),
        MakeFamily("MorvekBoss2DShots", "Boss2DShots/results.txt", Boss2DForm(), 200.0),
        // The breakout and ending tests write their file themselves, time-outs included (their
        // own limit is 480 s of the platform clock); the capture writes none and is not watched.
        MakeFamily("MorvekBreakoutTest", "BreakoutTest/results.txt", FMorvekTestLineForm::Bracketed("BREAKOUT TEST"), 600.0),
        MakeFamily("MorvekEndingTest", "BreakoutTest/results.txt", FMorvekTestLineForm::Bracketed("BREAKOUT TEST"), 600.0),
        // Its folder is named after the viewport's size; its own runner writes there (the path
        // here is the default size's, where a time-out without the runner goes).
        MakeFamily("MorvekUITest", "UITest/1920x1080/results.txt", FMorvekTestLineForm::CrLf(FMorvekTestLineForm::Result()), 900.0),
    };
    return Families;
}

const FMorvekSelfTestFamily* FMorvekSelfTestRun::FindFamily(const FString& CommandLine)
{
    for (const FMorvekSelfTestFamily& Family : GetFamilies())
        if (FParse::Param(CommandLine, Family.Switch))
            return &Family;
    return nullptr;
}

FString FMorvekSelfTestRun::SavedPath(const FString& Relative)
{
    return FPaths::Combine(FPaths::ProjectSavedDir(), Relative);
}

bool FMorvekSelfTestRun::RequestShot(const FString& Path, bool bWithUI)
{
    FRenderer* Renderer = FEngineDevices::GetRenderer();
    if (!Renderer)
        return false;
    IFileManager::Get().MakeDirectory(FPaths::GetPath(Path), true);
    FScreenshotRequest Request;
    Request.FileName = Path;
    Request.bWithUI = bWithUI;
    // Drawn now, not at the end of the frame: whatever the test does next in this frame (a key
    // press, a move, a menu choice) must not be in the picture of the moment it asked for.
    Renderer->RequestScreenshot(std::move(Request), true);
    const int32 Pending = Renderer->GetNumPendingScreenshots();
    FEngineHooks::Get().DrawNow.Broadcast(GEngine ? GEngine->GetWorld() : nullptr, 0.0f);
    if (Renderer->GetNumPendingScreenshots() >= Pending)
    {
        // It would show the end of the frame, not the moment asked for: the run cannot pass.
        UE_LOG(LogMorvekSelfTest, Error, "Picture %s was not drawn when asked for; it waits for the end of the frame", Path.c_str());
        ++Get().LatePictures;
    }
    return true;
}

void FMorvekSelfTestRun::Begin(const FMorvekSelfTestFamily& InFamily)
{
    Family = InFamily;
    // A drawn run on a software renderer of a busy machine can take many wall seconds a game
    // second; the game-time limit still catches a run that plays on without finishing.
    const double WallPerGame = FParse::Param(FCommandLine::Get(), "NullRender") ? 4.0 : 16.0;
    const double WallLimit = Family.WallLimitSeconds > 0.0 ? Family.WallLimitSeconds : WallPerGame * Family.GameLimitSeconds;
    Watchdog = FMorvekSelfTestWatchdog(Family.GameLimitSeconds, WallLimit);
    Waiting.clear();
    LatePictures = 0;
    TimeoutHandler = nullptr;
    bRunning = true;
    bRefusedSwitch = false;
    bConcluded = false;
    Status = 1;
    FPlatformMisc::SetExitStatus(Status);
    UE_LOG(LogMorvekSelfTest, Display, "Self-test %s: results in %s, at most %.0f s of game time", Family.Switch.c_str(),
           GetResultPath().c_str(), Family.GameLimitSeconds);
}

void FMorvekSelfTestRun::End()
{
    bRunning = false;
    TimeoutHandler = nullptr;
}

bool FMorvekSelfTestRun::ReadNumber(const char* Key, double Min, double Max, bool bWhole, double& Value)
{
    FString Given;
    if (FParse::Number(FCommandLine::Get(), Key, Min, Max, bWhole, Value, Given) != FParse::ENumber::Refused)
        return true;
    if (bRefusedSwitch)
        return false;   // said once; the exit is already on its way
    bRefusedSwitch = true;
    const FString Detail = Printf("-%s%s is not %s from %g to %g", Key, Given.c_str(), bWhole ? "a whole number" : "a number", Min, Max);
    UE_LOG(LogMorvekSelfTest, Warning, "%s: the run fails", Detail.c_str());
    if (bRunning)
    {
        FMorvekTestReport Report(Family.Form);
        Report.Add(false, SwitchSentence, Detail);
        (void)Report.WriteTo(GetResultPath());
    }
    Conclude(false, 1);
    RequestExit();
    return false;
}

int32 FMorvekSelfTestRun::Conclude(bool bWritten, int32 FailedCount)
{
    bConcluded = true;
    Status = bWritten && FailedCount == 0 && !Watchdog.HasFired() && LatePictures == 0 && !bRefusedSwitch ? 0 : 1;
    if (LatePictures > 0)
        UE_LOG(LogMorvekSelfTest, Error, "Self-test %s: %d pictures show a later moment than they were asked for", Family.Switch.c_str(),
               LatePictures);
    FPlatformMisc::SetExitStatus(Status);
    return Status;
}

void FMorvekSelfTestRun::RequestExit() const
{
    FPlatformMisc::RequestExitWithStatus(false, bConcluded ? Status : 1);
}

bool FMorvekSelfTestRun::Watch(double GameDeltaSeconds, double WallNowSeconds)
{
    if (!bRunning || !Watchdog.Advance(GameDeltaSeconds, WallNowSeconds))
        return false;
    HandleTimeout();
    return true;
}

void FMorvekSelfTestRun::HandleTimeout()
{
    const FString Detail = Printf("%s passed, waiting in %s", Watchdog.GetReason().c_str(),
                                  Waiting.empty() ? "start-up (the test never began)" : Waiting.c_str());
    UE_LOG(LogMorvekSelfTest, Error, "Self-test %s: %s", Family.Switch.c_str(), Detail.c_str());
    if (TimeoutHandler)
    {
        // The handler may clear itself or the run; keep it alive while it runs.
        const std::function<void(const FString&)> Handler = TimeoutHandler;
        Handler(Detail);
    }
    else
    {
        FMorvekTestReport Report(Family.Form);
        Report.Add(false, TimeoutSentence, Detail);
        (void)Report.WriteTo(GetResultPath());
    }
    Conclude(false, 1);
    RequestExit();
}
