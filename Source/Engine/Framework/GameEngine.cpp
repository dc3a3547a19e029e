/*
 * Turns the command line into start options and then runs the program frame by frame around one
 * current world. Init has to succeed before Tick does anything, and it opens the first map itself.
 * Later map changes are only recorded by SetClientTravel and carried out near the start of the
 * next Tick, so a world is not torn down in the middle of its own tick. Events, drawing, sound and
 * presentation are reached through the FEngineHooks broadcasts. Shutdown takes down the world
 * first, then the game instance, then whatever listens to the Shutdown hook.
 */
#include "Framework/GameEngine.h"

#include "Assets/AssetLoader.h"
#include "Core/App.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/PlatformMemory.h"
#include "Core/PlatformMisc.h"
#include "Core/PlatformTime.h"
#include "Core/Ticker.h"
#include "Core/TravelOptions.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/EngineGlobals.h"
#include "Framework/EngineHooks.h"
#include "Framework/FrameworkLog.h"
#include "Framework/GameInstance.h"
#include "Framework/GameMapsSettings.h"
#include "Framework/World.h"
#include "Input/InputRouter.h"
#include "Render/Renderer.h"
#include "Slate/SlateApplication.h"
#include "Slate/SlateFontCache.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(UGameEngine, CLASS_None) {}

namespace
{
// Slack when comparing the application clock with -QuitAfter.
constexpr double QuitAfterSlack = 1e-9;
constexpr int32 TrimFramesAfterLoad = 3;

// Returns the first word of the line unless it is a switch: "/Game/A -Windowed" gives "/Game/A",
// while "-Windowed /Game/A" gives an empty string, so the map has to come before the switches.
FString FirstArgument(std::string_view Line)
{
    while (!Line.empty() && Line.front() == ' ')
        Line.remove_prefix(1);
    if (Line.empty() || Line.front() == '-')
        return FString();
    if (Line.front() == '"')
    {
        // Quotes let the argument contain spaces. For "a b" in quotes the closing quote is at
        // index 4, so substr(1, 3) yields a b; without a closing quote the rest of the line is
        // taken.
        const size_t Close = Line.find('"', 1);
        return FString(Line.substr(1, Close == std::string_view::npos ? std::string_view::npos : Close - 1));
    }
    return FString(Line.substr(0, Line.find(' ')));
}
}

FEngineStartupOptions FEngineStartupOptions::Parse(std::string_view CommandLine)
{
    FEngineStartupOptions O;
    O.bNullRender = FParse::Param(CommandLine, "NullRender");
    O.bOffscreen = FParse::Param(CommandLine, "Offscreen");
    O.bDrawEveryFrame = FParse::Param(CommandLine, "DrawEveryFrame");
    O.bWindowed = FParse::Param(CommandLine, "Windowed");
    O.bFullscreen = FParse::Param(CommandLine, "Fullscreen");
    O.bNoSound = FParse::Param(CommandLine, "NoSound");
    FParse::Value(CommandLine, "Screenshot=", O.ScreenshotFile);
    FParse::Value(CommandLine, "InputScript=", O.InputScriptFile);
    // A value that cannot be used is said once and replaced by the setting without the switch.
    const auto Number = [&](const char* Key, double Min, double Max, bool bWhole, double& Out, const char* Wanted,
                            const char* Instead) {
        FString Given;
        if (FParse::Number(CommandLine, Key, Min, Max, bWhole, Out, Given) == FParse::ENumber::Refused)
            O.Warnings.push_back(Printf("-%s%s is not %s; %s", Key, Given.c_str(), Wanted, Instead));
    };
    Number("FixedFPS=", MinFixedFPS, MaxFixedFPS, false, O.FixedFPS, "a frame rate from 1 to 1000",
           "frames follow the clock");
    // nextafter gives the smallest double above 0. Zero itself has to stay out of the range
    // because QuitAfterSeconds uses it to mean no time limit.
    Number("QuitAfter=", std::nextafter(0.0, 1.0), MaxQuitAfterSeconds, false, O.QuitAfterSeconds,
           "a time above 0 and at most 1000000 seconds", "the game runs until it is closed");
    // Number works on doubles, which hold every int32 exactly, and the upper bound 2147483647
    // keeps the casts back to int32 in range.
    double ResX = O.ResX, ResY = O.ResY;
    Number("ResX=", 1.0, 2147483647.0, true, ResX, "a whole number of pixels above 0", "the width is 1920");
    Number("ResY=", 1.0, 2147483647.0, true, ResY, "a whole number of pixels above 0", "the height is 1080");
    O.ResX = int32(ResX);
    O.ResY = int32(ResY);
    // A switch given without a value is told apart from one left out: only the former sets
    // StartRefusal, while the latter leaves SavedDir empty and Init then does not touch the Saved
    // folder.
    if (FParse::Value(CommandLine, "SavedDir=", O.SavedDir) && O.SavedDir.empty())
        O.StartRefusal = "-SavedDir= names no folder; give one, or leave the switch out to use the project's own Saved folder";
    O.URL = FirstArgument(CommandLine);
    return O;
}

UGameEngine::UGameEngine() = default;

bool UGameEngine::Init(const FEngineStartupOptions& InOptions)
{
    // A running engine cannot be initialized twice, and the class's template object never becomes
    // a running engine.
    if (bInitialized || IsTemplate())
        return false;
    Options = InOptions;
    // The script is loaded before the clock, the Saved folder and the hooks are touched, so an
    // unreadable file fails Init with none of those changed.
    if (!Options.InputScriptFile.empty() && !InputScript.LoadFile(Options.InputScriptFile))
        return false;
    FApp::SetFixedStep(Options.FixedFPS);
    if (!Options.SavedDir.empty())
        FPaths::SetSavedDir(Options.SavedDir);
    // Startup listeners run before the game instance, GEngine and the first world are set, so what
    // they prepare is ready for all three, but they cannot use them yet.
    FEngineHooks::Get().Startup.Broadcast();

    const FGameMapsSettings& Settings = FGameMapsSettings::Get();
    UClass* InstanceClass = Settings.GameInstanceClass ? Settings.GameInstanceClass : UGameInstance::StaticClass();
    // The engine is passed as the outer, which is what UGameInstance::GetEngine searches for.
    GameInstance = NewObject<UGameInstance>(this, InstanceClass);
    if (!GameInstance)
    {
        UE_LOG(LogFramework, Error, "Cannot make the game instance %s", InstanceClass->GetCppName().c_str());
        return false;
    }
    // Set before GameInstance->Init so that subsystems created there can already reach the engine
    // through GEngine.
    GEngine = this;
    bInitialized = true;
    GameInstance->Init();

    FURL First(Options.URL);
    if (First.Map.empty())
        First.Map = Settings.GameDefaultMap;
    LoadMap(First);
    // Read after the map has loaded, so the first frame's delta does not include the loading time.
    LastWallSeconds = FPlatformTime::WallSeconds();
    return true;
}

bool UGameEngine::LoadMap(const FURL& URL)
{
    // Tick passes PendingURL by reference, and a travel request made during the load may overwrite
    // it, so the load works on a copy. An empty map name is filled in before the old world goes,
    // because it comes from that world's URL.
    FURL Target = URL;
    if (Target.Map.empty())
        Target.Map = World ? World->URL.Map : FGameMapsSettings::Get().GameDefaultMap;
    if (UWorld* Old = World.Get())
    {
        Old->DestroyWorld(EEndPlayReason::LevelTransition);
        // World stays null from here until the new world exists, and also when CreateWorld fails;
        // Tick then skips the world tick and passes null to the hooks.
        World = nullptr;
        // Free the old scene (its objects, textures, meshes and the programs it drew with) before
        // the next one loads, so the two never sit in memory together, and hand the freed heap
        // back to the system.
        CollectGarbage();
        UStaticMeshComponent::ReleaseUnusedCollisionMeshes();
        if (FRenderer* Renderer = FEngineDevices::GetRenderer())
            Renderer->ReleaseSceneResources();
        FSlateApplication::Get().GetGameViewportWidgets().ReleaseFrameRoom();
        FPlatformMemory::TrimHeap();
    }
    FramesSinceLoad = 0;
    UE_LOG(LogFramework, Log, "Opening %s", Target.ToString().c_str());
    // The use periods have to open before the new world is created: ReleaseUnusedFileAssets below,
    // and the font cache's ReleaseUnused in the first Tick, drop what was not asked for since this
    // point.
    FAssetLoader::Get().BeginUsePeriod();
    FSlateFontCache::Get().BeginUsePeriod();
    UWorld* NewWorld = UWorld::CreateWorld(EWorldType::Game, GameInstance, Target);
    if (!NewWorld)
        return false;
    // Both the engine and the game instance point at the new world before its actors are
    // initialized, so code run by InitializeActorsForPlay or BeginPlay finds it through either
    // one.
    World = NewWorld;
    GameInstance->SetWorld(NewWorld);
    NewWorld->InitializeActorsForPlay(FGameMapsSettings::Get().GlobalDefaultGameMode);
    NewWorld->BeginPlay();
    // What the new scene did not ask for while it began is the old scene's alone.
    if (const int32 Released = FAssetLoader::Get().ReleaseUnusedFileAssets(); Released > 0)
    {
        CollectGarbage();
        // Their textures leave the driver now, not at the first frame's uploads: the new scene's
        // first tick and draw never hold the old scene's pictures.
        if (FRenderer* Renderer = FEngineDevices::GetRenderer())
            Renderer->ReleaseDestroyedTextures();
        FPlatformMemory::TrimHeap();
        UE_LOG(LogFramework, Log, "Released %d assets the new scene does not use", Released);
    }
    return true;
}

FAudioDeviceHandle UGameEngine::GetMainAudioDevice() const
{
    return FAudioDeviceHandle(&FEngineDevices::GetAudioDevice());
}

void UGameEngine::SetClientTravel(const FString& URL, bool bAbsolute)
{
    FURL Next(URL);
    if (!bAbsolute)
    {
        // Relative travel builds on a travel that is already pending, so several calls before the
        // next frame add up instead of each starting again from the current world's URL.
        const FURL& Current = bHasPendingTravel ? PendingURL : (World ? World->URL : FURL());
        if (Next.Map.empty())
            Next.Map = Current.Map;
        Next.Options = FURL::NormalizeOptions(Next.Options + Current.Options);
    }
    PendingURL = Next;
    bHasPendingTravel = true;
}

void UGameEngine::Tick()
{
    if (!bInitialized)
        return;
    // The measured time is only an input: FApp may replace it with the fixed step or clamp it, so
    // the frame uses the delta read back from FApp.
    const double Wall = FPlatformTime::WallSeconds();
    FApp::AdvanceFrame(Wall - LastWallSeconds);
    LastWallSeconds = Wall;
    const double Delta = FApp::GetDeltaTime();
    const float DeltaSeconds = float(Delta);
    FEngineHooks& Hooks = FEngineHooks::Get();

    if (bHasPendingTravel)
    {
        // Cleared before the load so that a travel requested while the new map begins play stays
        // pending for the next frame.
        bHasPendingTravel = false;
        LoadMap(PendingURL);
    }

    // Before the device pump, which latches the frame's input.
    InputScript.Play(FApp::GetCurrentTime(), FInputRouter::Get());
    Hooks.PumpEvents.Broadcast(DeltaSeconds);
    const double GameStart = FPlatformTime::WallSeconds();
    FTSTicker::GetCoreTicker().Tick(DeltaSeconds);
    if (UWorld* W = World.Get())
        W->Tick(Delta);
    UnitTimes.GameMs = (FPlatformTime::WallSeconds() - GameStart) * 1000.0;
    // Summed frame times can land just short of the limit. With a limit of 1 s and a clock at
    // 0.9999999999, the slack of 1e-9 ends the run now instead of one frame later. The rest of
    // this frame still runs, so it is drawn and can be captured.
    if (Options.QuitAfterSeconds > 0.0 && FApp::GetCurrentTime() + QuitAfterSlack >= Options.QuitAfterSeconds)
        FApp::RequestExit();

    CollectGarbage();

    const double DrawStart = FPlatformTime::WallSeconds();
    Hooks.Render.Broadcast(World.Get(), DeltaSeconds);
    UnitTimes.DrawMs = (FPlatformTime::WallSeconds() - DrawStart) * 1000.0;
    const FRenderer* Renderer = FEngineDevices::GetRenderer();
    UnitTimes.GpuMs = Renderer ? Renderer->GetLastFrame().Stats.GpuMilliseconds : 0.0;
    // An exit requested by now makes this the last frame that Run ticks, so the picture just
    // rendered is the one to save.
    if (FApp::IsExitRequested() && !Options.ScreenshotFile.empty())
        Hooks.Screenshot.Broadcast(World.Get(), Options.ScreenshotFile);
    Hooks.UpdateAudio.Broadcast(World.Get(), DeltaSeconds);
    Hooks.Present.Broadcast(DeltaSeconds);
    // The first frames of a scene delete the old one's textures and buffers in the driver, which
    // frees them as the frames that drew with them finish: hand that room back too.
    // Text neither the new scene's start nor its first frame shaped was the old scene's: its glyph
    // pages and fonts go (a later text rasterises what it needs again).
    if (FramesSinceLoad == 0)
        FSlateFontCache::Get().ReleaseUnused();
    // The counter becomes 1, 2 and 3 on the first three frames after a load, which trim the heap;
    // from 4 on the trimming stops.
    if (++FramesSinceLoad <= TrimFramesAfterLoad)
        FPlatformMemory::TrimHeap();
    ++FrameCount;
    ++GFrameCounter;
}

int32 UGameEngine::Run()
{
    // If Init failed, no frame runs and Shutdown returns at once, leaving only the exit status to
    // report.
    while (bInitialized && !FApp::IsExitRequested())
        Tick();
    Shutdown();
    return FPlatformMisc::GetExitStatus();
}

void UGameEngine::Shutdown()
{
    if (!bInitialized)
        return;
    // Cleared first, so a Tick or Shutdown called from within the teardown returns at once.
    bInitialized = false;
    // The world goes before the game instance, so actors leaving play can still use the instance's
    // subsystems.
    if (UWorld* W = World.Get())
        W->DestroyWorld(EEndPlayReason::Quit, true);
    World = nullptr;
    if (UGameInstance* GI = GameInstance.Get())
    {
        GI->Shutdown();
        GI->MarkAsGarbage();
    }
    GameInstance = nullptr;
    CollectGarbage();
    FEngineHooks::Get().Shutdown.Broadcast();
    if (GEngine == this)
        GEngine = nullptr;
}
