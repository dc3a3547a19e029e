// The program's entry point: reads the command line, makes the platform's devices, starts the
// engine and runs the frame loop until the platform's exit request. Exit code 0 on a normal
// exit, 1 when start-up fails (no game content found, an empty -SavedDir=, an unreadable input
// script, no game instance).

#include "Core/CommandLine.h"
#include "Core/Log.h"
#include "Core/Paths.h"
#include "Core/PlatformMemory.h"
#include "Core/PlatformMisc.h"
#include "Framework/GameEngine.h"
#include "Launch/LaunchPlatform.h"
#include "Object/Object.h"

#include <csignal>

namespace
{
// Ctrl+C or a terminate signal ends the loop after the frame, like any other exit request.
void OnTerminateSignal(int) { FPlatformMisc::RequestExit(false); }
}

int main(int Argc, char** Argv)
{
    FPlatformMemory::ReturnLargeBlocksAtOnce();
    FCommandLine::Set(Argc, Argv);
    std::signal(SIGINT, OnTerminateSignal);
    std::signal(SIGTERM, OnTerminateSignal);
    UE_LOG(LogEngine, Display, "HalvishMorvek starting: %s", FCommandLine::Get().c_str());

    // Without the project's content every scene would run black and silent: stop instead.
    if (!FPaths::HasProjectDir())
    {
        UE_LOG(LogEngine, Error, "No game content found: no Content/ folder in %s", FPaths::LookedForProjectDir().c_str());
        return 1;
    }
    const FEngineStartupOptions Options = FEngineStartupOptions::Parse(FCommandLine::Get());
    for (const FString& Warning : Options.Warnings)
        UE_LOG(LogEngine, Warning, "%s", Warning.c_str());
    if (!Options.StartRefusal.empty())
    {
        UE_LOG(LogEngine, Error, "%s", Options.StartRefusal.c_str());
        return 1;
    }
    FLaunchPlatform Platform;
    Platform.Init(Options);
    UGameEngine* Engine = NewObject<UGameEngine>(nullptr, FName("GameEngine"));
    if (!Engine || !Engine->Init(Options))
    {
        UE_LOG(LogEngine, Error, "Engine start-up failed");
        Platform.Shutdown();
        DestroyAllObjects();
        return 1;
    }
    const int32 ExitCode = Engine->Run();
    Platform.Shutdown();
    // The engine, the assets and the class defaults: nothing made in the run outlives it.
    DestroyAllObjects();
    UE_LOG(LogEngine, Display, "HalvishMorvek exiting with %d", ExitCode);
    return ExitCode;
}
