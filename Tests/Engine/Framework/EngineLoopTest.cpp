// The engine loop in-process: fixed-step frame count, frame order, map loads with subsystems.
#include "FrameworkTestTypes.h"
#include "Core/App.h"
#include "Core/PlatformMisc.h"
#include "Core/Ticker.h"
#include "Framework/ActorIterator.h"
#include "Framework/EngineGlobals.h"
#include "Framework/EngineHooks.h"
#include "Framework/GameEngine.h"
#include "Framework/GameInstance.h"
#include "Framework/GameMapsSettings.h"
#include "Framework/GameplayStatics.h"
#include "Framework/KismetSystemLibrary.h"
#include "Framework/WorldDelegates.h"
#include "Core/FileHelper.h"
#include "Input/InputRouter.h"
#include "Input/Keys.h"

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

using FrameworkTest::Events;
using FrameworkTest::EventsOf;
using FrameworkTest::Record;

namespace
{
// Runs one engine per test and restores the process-wide state afterwards.
class EngineLoopTest : public ::testing::Test
{
protected:
    // The clock, the exit request, the event log and the map settings are shared by the whole
    // process, so they are put into a known state first. The subsystem flag and the default game
    // mode must be set before Start(), because Init already loads the map and creates the
    // subsystems.
    void SetUp() override
    {
        FApp::ResetClock();
        FPlatformMisc::ClearExitRequest();
        Events().clear();
        FrameworkTest::bTestSubsystemsEnabled = true;
        FGameMapsSettings::Get().GlobalDefaultGameMode = ATestGameMode::StaticClass();
    }
    void TearDown() override
    {
        // Null when the test started no engine or has let go of it itself. Shutdown may run a
        // second time here, after a test that has already called it.
        if (Engine)
        {
            Engine->Shutdown();
            Engine->MarkAsGarbage();
        }
        CollectGarbage();
        FrameworkTest::bTestSubsystemsEnabled = false;
        FGameMapsSettings::Get().GlobalDefaultGameMode = nullptr;
        // The hooks outlive the test. A lambda left in one would be called by the next engine with
        // references to locals that are gone, such as Frames in the input script test.
        FEngineHooks& Hooks = FEngineHooks::Get();
        Hooks.PumpEvents.Clear();
        Hooks.Render.Clear();
        Hooks.Screenshot.Clear();
        Hooks.UpdateAudio.Clear();
        Hooks.Present.Clear();
        Hooks.Shutdown.Clear();
        FApp::ResetClock();
        FPlatformMisc::ClearExitRequest();
    }

    UGameEngine* Start(const char* CommandLine)
    {
        // Stored before Init runs, so TearDown shuts the engine down even if Init fails. ASSERT
        // cannot be used in a function that returns a value, so a failed Init is reported and the
        // test goes on.
        Engine = NewObject<UGameEngine>();
        EXPECT_TRUE(Engine->Init(FEngineStartupOptions::Parse(CommandLine)));
        return Engine;
    }

    UGameEngine* Engine = nullptr;
};
}

TEST_F(EngineLoopTest, ParsesTheEngineSwitches)
{
    // The word without a dash becomes the URL, its options included. The lower-case -nullrender
    // must work like the -NullRender of the other tests.
    const FEngineStartupOptions O = FEngineStartupOptions::Parse(
        "M_Graybox?Scene=Boss -nullrender -FixedFPS=60 -QuitAfter=2.5 -Screenshot=shot.png -NoSound -ResX=1280 -ResY=720");
    EXPECT_EQ(O.URL, "M_Graybox?Scene=Boss");
    EXPECT_TRUE(O.bNullRender);
    EXPECT_FALSE(O.bOffscreen);
    EXPECT_TRUE(O.bNoSound);
    EXPECT_DOUBLE_EQ(O.FixedFPS, 60.0);
    EXPECT_DOUBLE_EQ(O.QuitAfterSeconds, 2.5);
    EXPECT_EQ(O.ScreenshotFile, "shot.png");
    EXPECT_EQ(O.ResX, 1280);
    EXPECT_EQ(O.ResY, 720);
    // With switches only the URL is empty, while options without a map name still count as a URL.
    EXPECT_EQ(FEngineStartupOptions::Parse("-Offscreen").URL, "");
    EXPECT_EQ(FEngineStartupOptions::Parse("?Scene=Void -NullRender").URL, "?Scene=Void");
}

// A value the engine cannot use is said once, naming the switch and the value, and the setting
// without the switch is kept; an empty -SavedDir= refuses the start.
TEST_F(EngineLoopTest, NumericSwitchesRefuseValuesTheyCannotUse)
{
    struct FCase
    {
        const char* Line;
        const char* Said;
    };
    const FCase Cases[] = {
        {"-FixedFPS=1e9", "-FixedFPS=1e9"}, {"-FixedFPS=0", "-FixedFPS=0"},       {"-FixedFPS=-1", "-FixedFPS=-1"},
        {"-FixedFPS=abc", "-FixedFPS=abc"}, {"-FixedFPS=inf", "-FixedFPS=inf"},   {"-QuitAfter=-5", "-QuitAfter=-5"},
        {"-QuitAfter=0", "-QuitAfter=0"},   {"-QuitAfter=abc", "-QuitAfter=abc"}, {"-QuitAfter=1e308", "-QuitAfter=1e308"},
        {"-ResX=abc", "-ResX=abc"},         {"-ResY=0", "-ResY=0"},               {"-ResX=12.5", "-ResX=12.5"},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Line);
        const FEngineStartupOptions O = FEngineStartupOptions::Parse(C.Line);
        ASSERT_EQ(O.Warnings.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so the warning has to
        // begin with the switch and value as typed.
        EXPECT_EQ(O.Warnings[0].rfind(C.Said, 0), 0u) << O.Warnings[0];
        // Whichever switch was refused, all four settings must hold their defaults: 0 for the rate
        // and the quit time, 1920 x 1080 for the size.
        EXPECT_DOUBLE_EQ(O.FixedFPS, 0.0);
        EXPECT_DOUBLE_EQ(O.QuitAfterSeconds, 0.0);
        EXPECT_EQ(O.ResX, 1920);
        EXPECT_EQ(O.ResY, 1080);
        EXPECT_TRUE(O.StartRefusal.empty());
    }
    // Extreme values that are still accepted: 1000 frames per second passes without a warning,
    // while the 1e9 above is refused.
    const FEngineStartupOptions Edges = FEngineStartupOptions::Parse("-FixedFPS=1000 -QuitAfter=0.001 -ResX=1");
    EXPECT_TRUE(Edges.Warnings.empty());
    EXPECT_DOUBLE_EQ(Edges.FixedFPS, 1000.0);
    EXPECT_FALSE(FEngineStartupOptions::Parse("-NullRender -SavedDir=").StartRefusal.empty());
    EXPECT_TRUE(FEngineStartupOptions::Parse("-NullRender -SavedDir=/tmp/x").StartRefusal.empty());
}

TEST_F(EngineLoopTest, FixedStepRunsExactlyTheFramesOfQuitAfter)
{
    Start("-NullRender -FixedFPS=60 -QuitAfter=2");
    int32 Ticked = 0;
    // The core ticker is shared by the process and the lambda refers to the local Ticked, so it
    // has to be removed before the test returns. Returning true keeps it registered for the next
    // frame.
    const FDelegateHandle Ticker = FTSTicker::GetCoreTicker().AddTicker([&](float Dt) {
        EXPECT_FLOAT_EQ(Dt, 1.0f / 60.0f);
        ++Ticked;
        return true;
    });
    const uint64 FramesBefore = GFrameCounter;
    EXPECT_EQ(Engine->Run(), 0);
    // 2 s at 60 frames per second make 120 frames, with no extra one at either end.
    EXPECT_EQ(Engine->GetFrameCount(), 120u);
    EXPECT_EQ(GFrameCounter - FramesBefore, 120u);
    EXPECT_EQ(Ticked, 120);
    // The clock was reset in SetUp and advances by the fixed step, not by real time: 120 / 60 =
    // 2.0.
    EXPECT_DOUBLE_EQ(FApp::GetCurrentTime(), 2.0);
    FTSTicker::GetCoreTicker().RemoveTicker(Ticker);
    // Clearing the pointer makes TearDown skip its Shutdown call, so Run() is the last thing that
    // drives this engine.
    Engine->MarkAsGarbage();
    Engine = nullptr;
}

TEST_F(EngineLoopTest, FrameOrderAndExitRequestAfterTheFrame)
{
    // No -QuitAfter here, so Run() ends only through the exit request made below.
    Start("-NullRender -FixedFPS=30 -Screenshot=last.png");
    FEngineHooks& Hooks = FEngineHooks::Get();
    Hooks.PumpEvents.AddLambda([](float) { Record("Hooks", "Pump"); });
    Hooks.Render.AddLambda([](UWorld* W, float) { Record("Hooks", W ? "Render" : "RenderNoWorld"); });
    Hooks.Screenshot.AddLambda([](UWorld*, const FString& File) { Record(File, "Screenshot"); });
    Hooks.UpdateAudio.AddLambda([](UWorld*, float) { Record("Hooks", "Audio"); });
    Hooks.Present.AddLambda([](float) { Record("Hooks", "Present"); });
    const FDelegateHandle Ticker = FTSTicker::GetCoreTicker().AddTicker([](float) {
        Record("Core", "Ticker");
        return true;
    });
    UWorld* World = Engine->GetWorld();
    ATestTickActor* A = World->SpawnActor<ATestTickActor>(FActorSpawnParameters{FName("Actor")});
    // The component would log a tick of its own, so it is switched off to leave one entry for the
    // actor.
    A->Comp->SetComponentTickEnabled(false);

    Events().clear();
    Engine->Tick();
    // The screenshot hook is bound but absent from the list: a frame that is not the last one
    // takes no screenshot.
    EXPECT_EQ(Events(), (std::vector<FString>{"Hooks:Pump", "Core:Ticker", "Actor:Tick", "Hooks:Render", "Hooks:Audio", "Hooks:Present"}));

    // A quit asked for inside the frame ends the loop after it, with the screenshot of that frame.
    Events().clear();
    // Returning false drops this ticker after one call, so it needs no handle. It runs before the
    // actors tick, yet the rest of the frame must still be completed.
    FTSTicker::GetCoreTicker().AddTicker([World](float) {
        UKismetSystemLibrary::QuitGame(World);
        return false;
    });
    EXPECT_EQ(Engine->Run(), 0);
    // One frame from the direct Tick() above and one from Run().
    EXPECT_EQ(Engine->GetFrameCount(), 2u);
    EXPECT_EQ(EventsOf("Screenshot"), (std::vector<FString>{"last.png"}));
    EXPECT_EQ(EventsOf("Present").size(), 1u);
    FTSTicker::GetCoreTicker().RemoveTicker(Ticker);
}

TEST_F(EngineLoopTest, MapLoadsRebuildWorldSubsystemsAndKeepGameInstanceOnes)
{
    int32 Cleanups = 0;
    // This delegate is process-wide too and the lambda refers to a local, hence the removal at the
    // end of the test.
    const FDelegateHandle Cleanup = FWorldDelegates::OnWorldCleanup.AddLambda([&](UWorld*, bool, bool) { ++Cleanups; });
    Start("/Game/MorvekDemo/Maps/M_Graybox?Scene=Boss -NullRender -FixedFPS=60");
    UGameInstance* GameInstance = Engine->GetGameInstance();
    UWorld* First = Engine->GetWorld();
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->GetMapName(), "M_Graybox");
    EXPECT_EQ(First->WorldType, EWorldType::Game);
    EXPECT_EQ(First->GetGameInstance(), GameInstance);

    auto* A = GameInstance->GetSubsystem<UTestGameInstanceSubsystemA>();
    auto* B = GameInstance->GetSubsystem<UTestGameInstanceSubsystemB>();
    ASSERT_NE(A, nullptr);
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->Dependency, A);
    EXPECT_EQ(First->GetSubsystem<UTestEditorOnlySubsystem>(), nullptr);
    auto* FirstWorldSubsystem = First->GetSubsystem<UTestWorldSubsystem>();
    ASSERT_NE(FirstWorldSubsystem, nullptr);
    EXPECT_EQ(FirstWorldSubsystem->ActorsBegunAtWorldBeginPlay, 1) << "the scene built in InitGame had begun play";

    // From any world-context object.
    ATestActor* SceneActor = *TActorIterator<ATestActor>(First);
    EXPECT_EQ(GetGameInstanceSubsystem<UTestGameInstanceSubsystemA>(SceneActor), A);
    EXPECT_EQ(GetGameInstanceSubsystem<UTestGameInstanceSubsystemA>(FirstWorldSubsystem), A);
    EXPECT_EQ(GetWorldSubsystem<UTestWorldSubsystem>(SceneActor->GetRootComponent()), FirstWorldSubsystem);
    EXPECT_EQ(UGameplayStatics::GetGameInstance(B), GameInstance);
    EXPECT_EQ(B->GetWorld(), First);

    auto* Mode = First->GetAuthGameMode<ATestGameMode>();
    ASSERT_NE(Mode, nullptr);
    EXPECT_EQ(Mode->SeenMap, "M_Graybox");
    EXPECT_EQ(Mode->SeenOptions, "?Scene=Boss");
    // Option names are matched without regard to case: the URL says Scene.
    EXPECT_EQ(First->URL.GetOption("scene"), "Boss");

    // A copy, because the log is cleared before the second load.
    const std::vector<FString> FirstLoad = Events();
    // Gives the index of an entry in the log. An entry that is absent gives the size of the log,
    // which is larger than any real index.
    const auto At = [&](const char* E) { return std::find(FirstLoad.begin(), FirstLoad.end(), E) - FirstLoad.begin(); };
    EXPECT_LT(At("GISubsystemA:Initialize"), At("GISubsystemB:Initialize"));
    EXPECT_LT(At("WorldSubsystem:Initialize"), At("GameMode:InitGame"));
    EXPECT_LT(At("GameMode:InitGame"), At("GameMode:StartPlay"));
    EXPECT_LT(At((SceneActor->GetName() + ":BeginPlay").c_str()), At("WorldSubsystem:OnWorldBeginPlay"));

    Engine->Tick();
    EXPECT_EQ(FirstWorldSubsystem->TickCount, 1);

    // Open the same map with new options: the world goes at the start of the next frame.
    const TWeakObjectPtr<UWorld> OldWorld(First);
    const TWeakObjectPtr<ATestActor> OldActor(SceneActor);
    // The name is taken now because the actor is freed in the next frame and SceneActor must not
    // be read after that.
    const FString SceneActorEndPlay = SceneActor->GetName() + ":EndPlay";
    UGameplayStatics::OpenLevel(SceneActor, "/Game/MorvekDemo/Maps/M_Graybox", true, "Scene=Title");
    // OpenLevel only leaves a request; the current world stays in place until the next tick.
    EXPECT_EQ(Engine->GetWorld(), First);
    Events().clear();
    Engine->Tick();
    EXPECT_FALSE(OldWorld.IsValid());
    EXPECT_FALSE(OldActor.IsValid());
    EXPECT_EQ(Cleanups, 1);
    UWorld* Second = Engine->GetWorld();
    ASSERT_NE(Second, nullptr);
    // The old world is freed before the new one is made, so its address may come back: the new
    // world is told apart by its weak pointer, which the old one's is not.
    EXPECT_FALSE(OldWorld.IsValid());
    EXPECT_TRUE(TWeakObjectPtr<UWorld>(Second).IsValid());
    EXPECT_TRUE(Second->HasBegunPlay());
    EXPECT_EQ(Second->URL.Options, "?Scene=Title");
    EXPECT_EQ(Second->GetAuthGameMode<ATestGameMode>()->SeenOptions, "?Scene=Title");
    EXPECT_EQ(GameInstance->GetSubsystem<UTestGameInstanceSubsystemA>(), A) << "game-instance subsystems survive";
    // Still one after two loads: the subsystem was kept, not made again at the same address.
    EXPECT_EQ(A->InitCount, 1);
    EXPECT_NE(Second->GetSubsystem<UTestWorldSubsystem>(), nullptr);
    const std::vector<FString> SecondLoad = Events();
    const auto At2 = [&](const char* E) { return std::find(SecondLoad.begin(), SecondLoad.end(), E) - SecondLoad.begin(); };
    // Actors end play while the world's subsystems still exist, and the old world's subsystem is
    // gone before the new one starts.
    EXPECT_LT(At2(SceneActorEndPlay.c_str()), At2("WorldSubsystem:Deinitialize"));
    EXPECT_LT(At2("WorldSubsystem:Deinitialize"), At2("WorldSubsystem:Initialize"));

    // Relative travel keeps the options that are not overridden; an empty map is the current one.
    Engine->SetClientTravel("?Graybox", false);
    Engine->Tick();
    // The new option is put in front of the kept one: ?Graybox, then ?Scene=Title.
    EXPECT_EQ(Engine->GetWorld()->URL.Options, "?Graybox?Scene=Title");
    EXPECT_EQ(Engine->GetWorld()->GetMapName(), "M_Graybox");

    // Shutdown deinitializes game-instance subsystems in reverse order.
    Events().clear();
    Engine->Shutdown();
    // The world goes before the game instance. B was initialized after A, which it depends on, so
    // it is taken down before A.
    EXPECT_EQ(EventsOf("Deinitialize"), (std::vector<FString>{"WorldSubsystem", "GISubsystemB", "GISubsystemA"}));
    FWorldDelegates::OnWorldCleanup.Remove(Cleanup);
}

TEST_F(EngineLoopTest, InputScriptPlaysOnTheGameClockBeforeTheDevicePump)
{
    // The process id keeps test runs side by side from sharing one file.
    const FString Script = (std::filesystem::temp_directory_path() / ("morvek_input_" + std::to_string(::getpid()) + ".txt")).string();
    // Each line is a time in seconds, a key and an optional down or up; without either the key is
    // tapped. The last line cannot be parsed and must not stop the start.
    ASSERT_TRUE(FFileHelper::SaveStringToFile("0.25 D down\n0.5 D up\n0.5 J\nbad line\n", Script));
    Start(("-NullRender -FixedFPS=20 -QuitAfter=1 -InputScript=" + Script).c_str());
    EXPECT_EQ(Engine->GetStartupOptions().InputScriptFile, Script);
    // What the device pump latches is what the frame reads.
    FInputState& State = FInputRouter::Get().GetPlayerState();
    std::vector<FString> Frames;
    FEngineHooks::Get().PumpEvents.AddLambda([&](float) {
        // BeginFrame latches the input gathered so far. The script has to feed its keys before
        // this hook runs, or each key would show up one frame late.
        State.BeginFrame();
        FString Keys;
        for (const FKey& K : {EKeys::D, EKeys::J})
            if (State.IsKeyDown(K))
                Keys += K.ToString();
        Frames.push_back(Keys);
    });
    EXPECT_EQ(Engine->Run(), 0);
    // Removed before the assertions, so that a failing one does not leave the file behind.
    std::filesystem::remove(Script);
    ASSERT_EQ(Frames.size(), 20u);
    // At 20 frames per second a step is 0.05 s, so entry i, counted from 0, is read at (i + 1) *
    // 0.05 s. D goes down at 0.25 s, entry 4. At 0.5 s, entry 9, D is up and the tapped J is down
    // for that frame alone.
    const std::vector<FString> Expected = {"", "", "", "", "D", "D", "D", "D", "D", "J", "", "", "", "", "", "", "", "", "", ""};
    EXPECT_EQ(Frames, Expected);
}

TEST_F(EngineLoopTest, AMissingInputScriptStopsTheStart)
{
    // Start() expects Init to succeed, so the engine is made by hand. It is still stored in
    // Engine, which lets TearDown shut it down after the failed Init.
    Engine = NewObject<UGameEngine>();
    EXPECT_FALSE(Engine->Init(FEngineStartupOptions::Parse("-NullRender -InputScript=/nonexistent/morvek_script.txt")));
    EXPECT_EQ(Engine->GetWorld(), nullptr);
}
