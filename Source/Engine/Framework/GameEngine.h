#pragma once
// UGameEngine: the frame loop. Init reads the engine switches, makes the game instance (and its
// subsystems) and opens the first map; Tick runs one frame; Run ticks until the platform's exit
// request and shuts down. One engine per process (GEngine).
//
// Frame order: clock → pending map load → input script (-InputScript) → PumpEvents hook → core tickers → world tick →
// end-of-frame destruction (CollectGarbage) → Render hook → Screenshot hook (last frame) →
// UpdateAudio hook → Present hook. The exit request ends the loop after the current frame.
// With -FixedFPS=N every frame advances the clocks by exactly 1/N s; otherwise the frame delta is
// the wall-clock time since the previous frame, clamped to FApp::MaxDeltaSeconds.

#include "Core/Math/Color.h"
#include "Core/CoreTypes.h"
#include "Framework/Components/AudioDeviceHandle.h"
#include "Framework/URL.h"
#include "Input/InputScript.h"
#include "Object/Class.h"
#include "Object/Object.h"
#include "Object/ObjectPtr.h"

#include <string_view>
#include <vector>

class UGameInstance;
class UWorld;

// The engine's command-line switches.
struct FEngineStartupOptions
{
    bool bNullRender = false;   // -NullRender: no window, no rendering
    bool bOffscreen = false;    // -Offscreen: rendering into an offscreen surface
    bool bDrawEveryFrame = false;   // -DrawEveryFrame: offscreen, draw frames no screenshot reads too
    bool bWindowed = false;     // -Windowed
    bool bFullscreen = false;   // -Fullscreen
    bool bNoSound = false;      // -NoSound: the null audio back end
    double FixedFPS = 0.0;      // -FixedFPS=N; 0: variable step
    double QuitAfterSeconds = 0.0;   // -QuitAfter=S; 0: run until asked to exit
    FString ScreenshotFile;     // -Screenshot=FILE: written from the last frame
    FString SavedDir;           // -SavedDir=PATH
    FString InputScriptFile;    // -InputScript=FILE: key presses played on the game clock
    int32 ResX = 1920;          // -ResX=
    int32 ResY = 1080;          // -ResY=
    FString URL;                // the map and travel options before the switches
    // One line for each value the engine could not use, naming the switch, the value and what
    // was done instead; Main logs them. Parse itself logs nothing (it is read more than once).
    std::vector<FString> Warnings;
    // Set when the run must not start (an empty -SavedDir= would write into the project's own
    // Saved folder): why, for Main's error line.
    FString StartRefusal;

    // Frame rates -FixedFPS takes, and the longest -QuitAfter (about 11.5 days).
    static constexpr double MinFixedFPS = 1.0;
    static constexpr double MaxFixedFPS = 1000.0;
    static constexpr double MaxQuitAfterSeconds = 1.0e6;

    [[nodiscard]] static FEngineStartupOptions Parse(std::string_view CommandLine);
};

class UGameEngine : public UObject
{
    MORVEK_CLASS(UGameEngine, UObject)
public:
    UGameEngine();

    // Applies the options (fixed step, Saved folder, input script), makes the game instance of the
    // configured class, initializes it and opens Options.URL (or the default map). False when the
    // input script cannot be read or the game instance cannot be made.
    bool Init(const FEngineStartupOptions& InOptions);
    void Tick();
    // Ticks until the exit request, then shuts down. Returns the process exit code: the status the
    // exit request carried (FPlatformMisc::GetExitStatus), 0 by default.
    int32 Run();
    void Shutdown();

    // Opens URL at the start of the next frame. Absolute travel uses exactly the options given;
    // relative travel keeps the current options that the new ones do not override. An empty map
    // means the current one.
    void SetClientTravel(const FString& URL, bool bAbsolute);
    [[nodiscard]] bool HasPendingTravel() const { return bHasPendingTravel; }

    [[nodiscard]] UWorld* GetWorld() const override { return World; }
    [[nodiscard]] UGameInstance* GetGameInstance() const { return GameInstance; }
    [[nodiscard]] const FEngineStartupOptions& GetStartupOptions() const { return Options; }
    // The audio device every sound plays on (see FEngineDevices).
    [[nodiscard]] FAudioDeviceHandle GetMainAudioDevice() const;
    // Frames completed by this engine.
    [[nodiscard]] uint64 GetFrameCount() const { return FrameCount; }

    // The last frame's unit times in wall-clock milliseconds (profiling only): the game's part
    // (tickers and the world tick), the draw (the render hook) and the GPU (a recent frame's, as
    // the renderer measured it; 0 where unmeasured).
    struct FUnitTimes
    {
        double GameMs = 0.0;
        double DrawMs = 0.0;
        double GpuMs = 0.0;
    };
    [[nodiscard]] const FUnitTimes& GetUnitTimes() const { return UnitTimes; }

    // On-screen debug messages: short texts drawn over the picture for a while (the HUD draws
    // them). A message with a key of -1 is always added; another key replaces its earlier text.
    struct FOnScreenMessage
    {
        int32 Key = -1;
        double ExpireSeconds = 0.0;  // application time
        FColor Color;
        FString Text;
    };
    bool bEnableOnScreenDebugMessages = true;
    void AddOnScreenDebugMessage(int32 Key, float TimeToDisplay, FColor Color, const FString& Text);
    // The messages still showing, newest first; expired ones are dropped.
    [[nodiscard]] const std::vector<FOnScreenMessage>& GetOnScreenMessages();

private:
    std::vector<FOnScreenMessage> OnScreenMessages;

    bool LoadMap(const FURL& URL);

    FEngineStartupOptions Options;
    FInputScript InputScript;
    TObjectPtr<UGameInstance> GameInstance;
    TObjectPtr<UWorld> World;
    FURL PendingURL;
    bool bHasPendingTravel = false;
    bool bInitialized = false;
    uint64 FrameCount = 0;
    // Frames drawn since the last map load: the old scene's textures and buffers leave the
    // driver over the first frames of the next, after the trim at the load itself.
    int32 FramesSinceLoad = 0;
    double LastWallSeconds = 0.0;
    FUnitTimes UnitTimes;
};
