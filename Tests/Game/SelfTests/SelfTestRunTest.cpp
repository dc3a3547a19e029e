// The frame every self-test shares: the line and summary forms, a result file written whole or
// not at all, the watchdog on a fake clock, the run's exit status and time-out, pictures drawn at
// the moment they are asked for, the timed-step
// helpers, which switches keep a run off the player's saves and settings, and which names from
// the command line may become a file or folder name.

#include "Flow/MorvekSelfTestSwitches.h"
#include "SelfTests/IsPlainName.h"
#include "SelfTests/MorvekSelfTestRun.h"
#include "SelfTests/MorvekTestReport.h"
#include "SelfTests/MorvekTimedTestStep.h"

#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/EngineHooks.h"
#include "Render/Renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace
{
// Gives each test an empty folder as the saved directory and a cleared exit request, and undoes
// both afterwards. The run, the saved directory and the exit state are shared by the whole
// process, so what one test leaves behind would reach the next.
class SelfTestRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side out of each other's folders.
        // Removing the folder first clears what a killed run with the same id may have left.
        Root = (std::filesystem::temp_directory_path() / ("MorvekSelfTestRun_" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root);
        FPaths::SetSavedDir(Root);
        FPlatformMisc::ClearExitRequest();
    }
    void TearDown() override
    {
        // The run is ended first, so it is no longer active when its folder and the exit state are
        // taken away.
        FMorvekSelfTestRun::Get().End();
        FPlatformMisc::ClearExitRequest();
        FPaths::SetSavedDir("");
        std::filesystem::remove_all(Root);
    }
    static FString Read(const FString& Path)
    {
        FString Text;
        // EXPECT and not ASSERT, since gtest's fatal checks return without a value and do not
        // compile in a function that returns text.
        EXPECT_TRUE(FFileHelper::LoadFileToString(Text, Path)) << Path;
        return Text;
    }
    // A family built by hand, so that each test sets its own limits. The wall limit defaults to 0,
    // which switches it off and leaves the game clock alone to decide.
    static FMorvekSelfTestFamily Family(double GameLimit, double WallLimit = 0.0)
    {
        FMorvekSelfTestFamily F;
        F.Switch = "MorvekVoidHitTest";
        F.ResultFile = "VoidHitTest/results.txt";
        F.Form = FMorvekTestLineForm::Titled("VoidHits");
        F.GameLimitSeconds = GameLimit;
        F.WallLimitSeconds = WallLimit;
        return F;
    }
    FString Root;
};

// The step helpers accept a test type that has members of these names, so this bare struct is
// enough to try them without a world.
struct FFakeTest
{
    std::vector<FTimedTestStep> Tests;
    int32 PassedCount = 0;
    int32 FailedCount = 0;
    std::vector<FString> Lines;
};
}

TEST_F(SelfTestRun, LineFormsWithAndWithoutDetail)
{
    struct FCase
    {
        FMorvekTestLineForm Form;
        bool bPass;
        const char* Detail;
        const char* Line;
    };
    // The forms differ in what joins the detail to the sentence: two dashes, a colon, two spaces
    // or a bracket. With no detail the joint goes as well. In the bracketed row the detail brings
    // its closing bracket along, and the line still shows just one.
    const FCase Cases[] = {
        {FMorvekTestLineForm::Result(), true, "count=1", "PASS: the rule -- count=1"},
        {FMorvekTestLineForm::Result(), false, "", "FAIL: the rule"},
        {FMorvekTestLineForm::Titled("VoidHits"), true, "played 1", "PASS the rule : played 1"},
        {FMorvekTestLineForm::Titled("VoidHits"), false, "", "FAIL the rule"},
        {FMorvekTestLineForm::Columns(), false, "x 3", "FAIL  the rule  x 3"},
        {FMorvekTestLineForm::Verdicts(), true, "5 frames", "PASS: the rule -- 5 frames"},
        {FMorvekTestLineForm::Bracketed("OPENING TEST"), true, "0.86]", "PASS: the rule  [0.86]"},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(C.Form.FormatLine(C.bPass, "the rule", C.Detail), C.Line);
    EXPECT_EQ(FormatTestLine(true, "crab: the sword hurts it", "hp 3 -> 2"), "PASS crab: the sword hurts it : hp 3 -> 2");
    EXPECT_EQ(FormatTestLine(false, "Things found", ""), "FAIL Things found");
}

TEST_F(SelfTestRun, SummaryStandsFirstOrLastAndCountsEveryLine)
{
    FMorvekTestReport Last(FMorvekTestLineForm::Result());
    Last.Add(true, "a");
    Last.Add(false, "setup", "no player pawn or game mode");
    Last.Add(false, "step 3 timed out", "sub-step 1");
    EXPECT_EQ(Last.BuildText(), "PASS: a\nFAIL: setup -- no player pawn or game mode\nFAIL: step 3 timed out -- sub-step 1\n"
                                "RESULT: 1 passed, 2 failed\n");
    // The titled form opens with its summary although the counts are known only after the last
    // line, so BuildText has to put the text together from what was recorded.
    FMorvekTestReport First(FMorvekTestLineForm::Titled("VoidHits"));
    First.Add(true, "Candles: go out");
    EXPECT_EQ(First.BuildText(), "VoidHits: 1 passed, 0 failed\nPASS Candles: go out\n");
    EXPECT_EQ(FMorvekTestLineForm::Bracketed("BREAKOUT TEST").FormatSummary(81, 0), "BREAKOUT TEST: 81 passed, 0 failed");
    FMorvekTestLineForm Crlf = FMorvekTestLineForm::Result();
    // The line end belongs to the form, and the summary takes it too.
    Crlf.LineEnd = "\r\n";
    FMorvekTestReport Windows(Crlf);
    EXPECT_EQ(Windows.BuildText(), "RESULT: 0 passed, 0 failed\r\n");   // nothing recorded: still a summary
    // Verdicts share the line form of Result but have no summary, so the text ends with the last
    // verdict.
    FMorvekTestReport Verdicts(FMorvekTestLineForm::Verdicts());
    Verdicts.Add(true, "x");
    EXPECT_EQ(Verdicts.BuildText(), "PASS: x\n");
}

TEST_F(SelfTestRun, ResultFileIsWrittenWholeOrNotAtAll)
{
    FMorvekTestReport Report(FMorvekTestLineForm::Result());
    Report.Add(true, "ünïcode sentence — kept as UTF-8");
    const FString Path = FMorvekSelfTestRun::SavedPath("AutoTest/tutorial_results.txt");
    // SetUp left the root empty, so the AutoTest folder has to be made on the way.
    ASSERT_TRUE(Report.WriteTo(Path));
    const FString Text = Read(Path);
    EXPECT_EQ(Text, "PASS: ünïcode sentence — kept as UTF-8\nRESULT: 1 passed, 0 failed\n");
    EXPECT_NE(uint8(Text[0]), 0xEF);   // no byte-order mark

    // A folder where the file should be: nothing is written and the failure is reported.
    const FString Blocked = FMorvekSelfTestRun::SavedPath("Blocked/results.txt");
    // This makes results.txt itself a folder, so it cannot be opened as a file. WriteTo must
    // report that and must not clear the way by deleting what stands there.
    std::filesystem::create_directories(Blocked);
    EXPECT_FALSE(Report.WriteTo(Blocked));
    EXPECT_TRUE(std::filesystem::is_directory(Blocked));
}

TEST_F(SelfTestRun, WatchdogFiresOnceOnAFakeClock)
{
    FMorvekSelfTestWatchdog Game(1.0, 100.0);
    int32 Fired = 0;
    // 120 steps of 1/60 s make 2 s against a limit of 1 s, so a watchdog that fired on each late
    // frame would be counted about sixty times. The wall time moves by only about 0.12 s, far from
    // its limit of 100.
    for (int32 Frame = 0; Frame < 120; ++Frame)
        Fired += Game.Advance(1.0 / 60.0, 10.0 + Frame * 0.001) ? 1 : 0;
    EXPECT_EQ(Fired, 1);
    EXPECT_TRUE(Game.HasFired());
    EXPECT_EQ(Game.GetReason(), "game time limit 1 s");

    // Frames that take far longer than their step: the wall limit fires first.
    FMorvekSelfTestWatchdog Wall(900.0, 5.0);
    // The first call sets where wall time starts. Counted from 100.0, 104.9 is 4.9 s in and 105.1
    // is 5.1 s in, past the limit of 5, while the game clock has moved just three small steps.
    EXPECT_FALSE(Wall.Advance(1.0 / 60.0, 100.0));
    EXPECT_FALSE(Wall.Advance(1.0 / 60.0, 104.9));
    EXPECT_TRUE(Wall.Advance(1.0 / 60.0, 105.1));
    EXPECT_FALSE(Wall.Advance(1.0 / 60.0, 200.0));
    EXPECT_EQ(Wall.GetReason(), "wall time limit 5 s");

    // A limit of zero is switched off, so even a step of a million seconds does not fire.
    FMorvekSelfTestWatchdog Off(0.0, 0.0);
    EXPECT_FALSE(Off.Advance(1e6, 1e6));
}

TEST_F(SelfTestRun, ExitStatusIsZeroOnlyWithTheFileWrittenAndNoFailure)
{
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    Run.Begin(Family(240.0));
    EXPECT_EQ(FPlatformMisc::GetExitStatus(), 1);   // an exit before the verdict is a failure
    struct FCase
    {
        bool bWritten;
        int32 Failed;
        int32 Status;
    };
    // Both halves are needed for a 0: no failures but no file written still gives 1, because the
    // verdict could not be read afterwards.
    for (const FCase& C : {FCase{true, 0, 0}, FCase{true, 1, 1}, FCase{false, 0, 1}})
    {
        EXPECT_EQ(Run.Conclude(C.bWritten, C.Failed), C.Status);
        EXPECT_EQ(FPlatformMisc::GetExitStatus(), C.Status);
    }
    // The last case left the status at 1. A new Conclude replaces it, and RequestExit must then
    // keep the 0.
    Run.Conclude(true, 0);
    Run.RequestExit();
    EXPECT_TRUE(FPlatformMisc::IsExitRequested());
    EXPECT_EQ(FPlatformMisc::GetExitStatus(), 0);
}

// A picture is drawn when it is asked for, so what the test does next is not in it; one left for
// the end of the frame (nothing draws it at once) shows a later moment, and the run cannot pass.
TEST_F(SelfTestRun, PicturesAreDrawnWhenAskedForOrTheRunFails)
{
    FRenderer Renderer;
    FRenderInitParams Params;
    // Null mode is enough here, since a requested screenshot still stays pending until a frame is
    // rendered.
    Params.Mode = ERenderMode::Null;
    ASSERT_TRUE(Renderer.Init(Params));
    // RequestShot takes no renderer as an argument, so this one has to be registered with the
    // engine's devices first.
    FEngineDevices::SetRenderer(&Renderer);
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    struct FCase
    {
        const char* Name;
        bool bDrawsAtOnce;
        int32 Status;
    };
    for (const FCase& C : {FCase{"drawn at once", true, 0}, FCase{"left for the end of the frame", false, 1}})
    {
        SCOPED_TRACE(C.Name);
        Run.Begin(Family(240.0));
        int32 Draws = 0;
        FDelegateHandle Handle;
        // This handler stands in for the engine's drawing: it renders a frame inside RequestShot,
        // which takes the picture before the call returns. With no handler bound the request stays
        // pending and counts as late.
        if (C.bDrawsAtOnce)
            Handle = FEngineHooks::Get().DrawNow.AddLambda([&](UWorld*, float) {
                ++Draws;
                Renderer.RenderFrame(nullptr);
            });
        EXPECT_TRUE(FMorvekSelfTestRun::RequestShot(FPaths::Combine(Root, "Shots/a.png"), true));
        EXPECT_EQ(Draws, C.bDrawsAtOnce ? 1 : 0);
        EXPECT_EQ(Renderer.IsScreenshotPending(), !C.bDrawsAtOnce);
        EXPECT_EQ(Run.GetLatePictures(), C.bDrawsAtOnce ? 0 : 1);
        // The failed count passed in is 0 both times, so the late picture alone turns the status
        // to 1.
        EXPECT_EQ(Run.Conclude(true, 0), C.Status);
        // The handler holds a reference to Draws, which ends with this pass of the loop, so it
        // must be removed before then.
        FEngineHooks::Get().DrawNow.Remove(Handle);
        // Takes the picture still waiting in the second case, so that none is pending at shutdown.
        Renderer.RenderFrame(nullptr);
        Run.End();
    }
    // The shared pointer is cleared first, as Renderer is a local and would leave it dangling.
    FEngineDevices::SetRenderer(nullptr);
    Renderer.Shutdown();
}

TEST_F(SelfTestRun, TimeOutWithoutAHandlerWritesTheFamilysFileAndExitsOne)
{
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    Run.Begin(Family(2.0));
    Run.SetWaiting("step 3");
    // 120 frames of 1/60 s bring the clock to about 2 s without setting off the limit; the one
    // after them does.
    for (int32 Frame = 0; Frame < 120; ++Frame)
        EXPECT_FALSE(Run.Watch(1.0 / 60.0, 0.0)) << Frame;
    EXPECT_TRUE(Run.Watch(1.0 / 60.0, 0.0));
    EXPECT_FALSE(Run.Watch(1.0 / 60.0, 0.0));   // once
    EXPECT_TRUE(FPlatformMisc::IsExitRequested());
    EXPECT_EQ(FPlatformMisc::GetExitStatus(), 1);
    // With no handler the run writes the report itself, in the family's titled form, and the text
    // given to SetWaiting shows where it was stuck.
    EXPECT_EQ(Read(Run.GetResultPath()), "VoidHits: 0 passed, 1 failed\n"
                                         "FAIL the run finished in time : game time limit 2 s passed, waiting in step 3\n");
    EXPECT_EQ(Run.Conclude(true, 0), 1);   // a late all-clear does not undo the time-out
}

TEST_F(SelfTestRun, TimeOutGoesThroughTheFamilysHandler)
{
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    Run.Begin(Family(1.0));
    std::vector<FString> Details;
    // A handler takes over the reporting, so recording the failure becomes its task. It holds
    // Details by reference, which must therefore outlive the watching.
    Run.SetTimeoutHandler([&Details](const FString& Detail) { Details.push_back(Detail); });
    for (int32 Frame = 0; Frame < 200; ++Frame)
        Run.Watch(1.0 / 60.0, 0.0);
    // 200 frames make about 3.3 s, more than three times the limit, yet the handler is called
    // once.
    ASSERT_EQ(Details.size(), 1u);
    // SetWaiting was not called in this test, so the detail names start-up.
    EXPECT_EQ(Details[0], "game time limit 1 s passed, waiting in start-up (the test never began)");
    EXPECT_FALSE(FPaths::FileExists(Run.GetResultPath()));   // the handler's own file, not the stand-in
    EXPECT_EQ(FPlatformMisc::GetExitStatus(), 1);

    // An ended run watches nothing.
    Run.End();
    // Cleared so that a request left from the time-out cannot be taken for a new one.
    FPlatformMisc::ClearExitRequest();
    EXPECT_FALSE(Run.Watch(1000.0, 0.0));
    EXPECT_FALSE(FPlatformMisc::IsExitRequested());
}

TEST_F(SelfTestRun, FamiliesAreFoundByTheirSwitch)
{
    struct FCase
    {
        const char* CommandLine;
        const char* Switch;   // null: no family
        const char* ResultFile;
    };
    // A switch has to match as a whole word: MorvekVoidHitTestX begins with a known one and still
    // finds no family.
    const FCase Cases[] = {
        {"?Scene=Tutorial -MorvekTutorialTest -NullRender", "MorvekTutorialTest", "AutoTest/tutorial_results.txt"},
        {"?Scene=Void -MorvekVoidHitTest", "MorvekVoidHitTest", "VoidHitTest/results.txt"},
        {"?Scene=Credits -MorvekCreditsProbe", "MorvekCreditsProbe", "CreditsProbe/summary.txt"},
        {"?Scene=Void -NullRender", nullptr, nullptr},
        {"-MorvekVoidHitTestX", nullptr, nullptr},
    };
    for (const FCase& C : Cases)
    {
        const FMorvekSelfTestFamily* Found = FMorvekSelfTestRun::FindFamily(C.CommandLine);
        if (!C.Switch)
        {
            EXPECT_EQ(Found, nullptr) << C.CommandLine;
            continue;
        }
        // ASSERT, because Found is dereferenced right after.
        ASSERT_NE(Found, nullptr) << C.CommandLine;
        EXPECT_EQ(Found->Switch, C.Switch);
        EXPECT_EQ(Found->ResultFile, C.ResultFile);
    }
}

TEST_F(SelfTestRun, TimedStepHelpersFillTheTestsFields)
{
    FFakeTest Test;
    int32 Calls = 0;
    // A step returns true once it is finished. This one answers false on its first call and true
    // on its second, which also shows that adding a step does not run it.
    AddTestStep(Test, "Registry", 2.0f, [&Calls](float) { return ++Calls > 1; });
    ASSERT_EQ(Test.Tests.size(), 1u);
    EXPECT_EQ(Test.Tests[0].Name, "Registry");
    EXPECT_FLOAT_EQ(Test.Tests[0].TimeLimitSeconds, 2.0f);
    EXPECT_FALSE(Test.Tests[0].Step(0.0f));
    EXPECT_TRUE(Test.Tests[0].Step(0.1f));
    ReportTestLine(Test, true, "crab: the sword hurts it", "hp 3 -> 2");
    ReportTestLine(Test, false, "Settle", "");
    EXPECT_EQ(Test.PassedCount, 1);
    EXPECT_EQ(Test.FailedCount, 1);
    EXPECT_EQ(Test.Lines, (std::vector<FString>{"PASS crab: the sword hurts it : hp 3 -> 2", "FAIL Settle"}));
    // A null argument gives a null player, so callers have to check the result.
    EXPECT_EQ(GetTestPlayer(nullptr), nullptr);
}

TEST_F(SelfTestRun, EverySelfTestSwitchKeepsThePlayersSavesApart)
{
    struct FCase
    {
        const char* CommandLine;
        const char* Prefix;
    };
    // The UI test has a prefix of its own that wins over the common self-test prefix when both
    // switches are given. Plain Morvek is what a run without a self-test uses.
    const FCase Cases[] = {
        {"?Scene=Tutorial", "Morvek"},
        {"-MorvekAutoTest", "Morvek"},   // reads and writes nothing at all
        {"-MorvekUITest", "MorvekUITest"},
        {"-MorvekUITest -MorvekTutorialTest", "MorvekUITest"},
        {"?Scene=Tutorial -MorvekTutorialTest", "MorvekSelfTest"},
        {"?Scene=Boss -MorvekBossTest -fps=60", "MorvekSelfTest"},
        {"?Scene=Credits -MorvekCreditsProbe", "MorvekSelfTest"},
        {"?Scene=Void -MorvekLookCheck", "MorvekSelfTest"},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(FMorvekSelfTestSwitches::GetSavePrefix(C.CommandLine), C.Prefix) << C.CommandLine;
    // Every family the run knows keeps to its own saves (the auto test by the flow touching none,
    // as above).
    for (const FMorvekSelfTestFamily& F : FMorvekSelfTestRun::GetFamilies())
        EXPECT_TRUE(F.Switch == "MorvekAutoTest" || FMorvekSelfTestSwitches::IsSelfTestRun("-" + F.Switch)) << F.Switch;
}

TEST(PlainName, OnlyOnePlainNameMayNameAnOutputFileOrFolder)
{
    for (const char* Good : {"run2", "a.b-c_D9"})
        EXPECT_TRUE(IsPlainName(Good)) << Good;
    // Two dots in a row are refused even inside a name, as are slashes of either slant, since they
    // could lead out of the output folder. A space and an empty name are refused too.
    for (const char* Bad : {"", ".", "..", "a/b", "../x", "x..y", "/tmp", "a b", "a\\b"})
        EXPECT_FALSE(IsPlainName(Bad)) << Bad;
}
