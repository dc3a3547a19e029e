/*
 * Owns the renderer, audio device and input device of a run and lets the engine's frame loop drive
 * them through delegate bindings. Init makes the devices, publishes the renderer and the audio
 * device through FEngineDevices and binds the hooks; Shutdown undoes this, removing the ways in
 * before the devices they reach. RenderWorld is the one place that draws: the Render hook, DrawNow
 * and WriteScreenshot all end there. Two flags shared by QueueScreenshot, its capture callback and
 * RenderWorld tell whether a requested shot is still owed.
 */
#include "Launch/LaunchPlatform.h"

#include "Audio/AudioDevice.h"
#include "Core/App.h"
#include "Core/Log.h"
#include "Core/Math/Vector2D.h"
#include "Core/PlatformMisc.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/EngineHooks.h"
#include "Framework/GameEngine.h"
#include "Framework/World.h"
#include "Framework/WorldDelegates.h"
#include "Input/InputRouter.h"
#include "Input/SDLInputDevice.h"
#include "Render/Renderer.h"
#include "Render/RenderWindow.h"
#include "Slate/Canvas.h"
#include "Slate/SlateApplication.h"

#include <SDL.h>

#include <algorithm>

namespace
{
FRenderInitParams MakeRenderParams(const FEngineStartupOptions& Options)
{
    FRenderInitParams Params;
    // The null renderer wins when both it and offscreen are asked for.
    Params.Mode = Options.bNullRender ? ERenderMode::Null : Options.bOffscreen ? ERenderMode::Offscreen : ERenderMode::Windowed;
    Params.ResX = Options.ResX;
    Params.ResY = Options.ResY;
    // Windowed beats fullscreen when both switches are given.
    Params.bFullscreen = Options.bFullscreen && !Options.bWindowed;
    return Params;
}

FAudioDeviceSettings MakeAudioSettings(const FEngineStartupOptions& Options)
{
    FAudioDeviceSettings Settings;
    Settings.bNullBackend = Options.bNoSound;
    // Headless fixed-step runs go faster than real time: mixing follows game time instead.
    Settings.bRenderInGameTime = Options.FixedFPS > 0.0 && (Options.bNullRender || Options.bOffscreen);
    return Settings;
}

// One line for a viewport asked larger than the renderer makes, naming the switches.
void WarnOfCutViewport(const FEngineStartupOptions& Options, int32 MaxSide)
{
    // With a MaxSide of 4096, -ResX=5000 and -ResY=600, Asked names only -ResX=5000 and the line
    // reports 4096 x 600.
    FString Asked;
    if (Options.ResX > MaxSide)
        Asked = Printf("-ResX=%d", Options.ResX);
    if (Options.ResY > MaxSide)
        Asked += Printf("%s-ResY=%d", Asked.empty() ? "" : " ", Options.ResY);
    if (!Asked.empty())
        UE_LOG(LogEngine, Warning, "%s is larger than the renderer can make: the viewport is %d x %d", Asked.c_str(),
               std::min(Options.ResX, MaxSide), std::min(Options.ResY, MaxSide));
}

// Bounds the redraws of the last frame while earlier screenshot requests are served.
constexpr int32 MaxScreenshotRedraws = 16;

SDL_Window* FindSDLWindow(const FRenderer* Renderer)
{
    const FRenderWindow* Window = Renderer ? Renderer->GetWindow() : nullptr;
    // SDL numbers its windows from 1, so 0 can stand for "no window" and skips the lookup.
    const uint32 Id = Window ? Window->GetWindowId() : 0;
    return Id ? SDL_GetWindowFromID(Id) : nullptr;
}
}

FLaunchPlatform::FLaunchPlatform() = default;

FLaunchPlatform::~FLaunchPlatform()
{
    Shutdown();
}

void FLaunchPlatform::Init(const FEngineStartupOptions& Options)
{
    // A second Init while running would replace the devices and bind every hook twice.
    if (bInitialized)
        return;
    bInitialized = true;
    ScreenshotFile = Options.ScreenshotFile;

    Renderer = std::make_unique<FRenderer>();
    Renderer->Init(MakeRenderParams(Options));
    WarnOfCutViewport(Options, Renderer->GetMaxViewportSide());
    // Offscreen nobody sees a frame between screenshots.
    Renderer->SetSkipUnreadFrames(Options.bOffscreen && !Options.bDrawEveryFrame);
    // Published as a bare pointer while Renderer keeps ownership, so Shutdown has to clear it
    // before the reset.
    FEngineDevices::SetRenderer(Renderer.get());

    Audio = std::make_unique<FAudioDevice>(MakeAudioSettings(Options));
    FEngineDevices::SetAudioDevice(Audio.get());
    UE_LOG(LogEngine, Log, "Audio back end: %s", Audio->GetBackendName());

    Input = std::make_unique<FSDLInputDevice>();
    Input->Initialize();
    FSlateApplication& Slate = FSlateApplication::Get();
    Slate.Initialize();
    FSlateApplication::FPlatformHooks SlateHooks;
    // The window is looked up at each call; in a run without one the warp does nothing.
    SlateHooks.WarpCursor = [this](const FVector2D& Position) {
        if (SDL_Window* Window = FindSDLWindow(Renderer.get()))
            SDL_WarpMouseInWindow(Window, int(Position.X), int(Position.Y));
    };
    SlateHooks.SetMouseCapture = [this](bool bCapture) {
        if (Input)
            Input->SetRelativeMouseMode(bCapture);
    };
    Slate.SetPlatformHooks(std::move(SlateHooks));

    // Raw bindings do not track the life of this object: each one added here needs its removal in
    // Shutdown, or a broadcast would call into a destroyed platform.
    FEngineHooks& Hooks = FEngineHooks::Get();
    Hooks.PumpEvents.AddRaw(this, &FLaunchPlatform::PumpEvents);
    Hooks.Render.AddRaw(this, &FLaunchPlatform::RenderWorld);
    Hooks.Screenshot.AddRaw(this, &FLaunchPlatform::WriteScreenshot);
    Hooks.DrawNow.AddRaw(this, &FLaunchPlatform::DrawNow);
    Hooks.UpdateAudio.AddRaw(this, &FLaunchPlatform::UpdateAudio);
    Hooks.Present.AddRaw(this, &FLaunchPlatform::Present);
    Hooks.Shutdown.AddRaw(this, &FLaunchPlatform::Shutdown);
    CleanupHandle = FWorldDelegates::OnWorldCleanup.AddRaw(this, &FLaunchPlatform::OnWorldCleanup);
}

void FLaunchPlatform::Shutdown()
{
    if (!bInitialized)
        return;
    // Cleared first, so a later call, such as the destructor's after the Shutdown hook has run,
    // returns at the check above.
    bInitialized = false;
    FEngineHooks::Get().PumpEvents.RemoveAll(this);
    FEngineHooks::Get().Render.RemoveAll(this);
    FEngineHooks::Get().Screenshot.RemoveAll(this);
    FEngineHooks::Get().DrawNow.RemoveAll(this);
    FEngineHooks::Get().UpdateAudio.RemoveAll(this);
    FEngineHooks::Get().Present.RemoveAll(this);
    FEngineHooks::Get().Shutdown.RemoveAll(this);
    FWorldDelegates::OnWorldCleanup.Remove(CleanupHandle);

    // These hooks capture this and reach Renderer and Input, so they are dropped while both still
    // exist.
    FSlateApplication::Get().SetPlatformHooks({});
    FSlateApplication::Get().Shutdown();
    if (Input)
        Input->Shutdown();
    Input.reset();
    FEngineDevices::SetAudioDevice(nullptr);
    if (Audio)
    {
        Audio->StopRecording();
        Audio->StopAll();
    }
    Audio.reset();
    FEngineDevices::SetRenderer(nullptr);
    if (Renderer)
        Renderer->Shutdown();
    Renderer.reset();
}

// ---- Frame ---------------------------------------------------------------------------------------

void FLaunchPlatform::PumpEvents(float DeltaSeconds)
{
    FInputRouter& Router = FInputRouter::Get();
    Router.Tick(DeltaSeconds);
    // Without SDL's event subsystem only the polling is skipped: the router still ticks and the
    // player state still latches.
    if (SDL_WasInit(SDL_INIT_EVENTS))
    {
        SDL_Event Event;
        // Empties the whole queue, so several events within one frame all reach the router before
        // the latch below.
        while (SDL_PollEvent(&Event))
        {
            if (Event.type == SDL_QUIT)
                FPlatformMisc::RequestExit(false);
            else if (Event.type == SDL_WINDOWEVENT)
            {
                switch (Event.window.event)
                {
                case SDL_WINDOWEVENT_CLOSE: FPlatformMisc::RequestExit(false); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: FSlateApplication::Get().SetActive(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: FSlateApplication::Get().SetActive(false); break;
                // SDL sends this for size changes made by the program as well as by the user, with
                // the new width and height in data1 and data2.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (Renderer)
                        Renderer->SetViewportSize(Event.window.data1, Event.window.data2);
                    break;
                default: break;
                }
            }
            // Losing focus also releases the held keys, so window events go to the device too.
            if (Input)
                Input->HandleEvent(Event, Router);
        }
    }
    Router.GetPlayerState().BeginFrame();
}

// A null World, or one without a scene subsystem, still gets a frame: the Slate widgets are
// painted and the renderer is called with no scene.
void FLaunchPlatform::RenderWorld(UWorld* World, float DeltaSeconds)
{
    if (!Renderer)
        return;
    const FIntPoint ViewportSize = Renderer->GetViewportSize();
    FOverlayDrawList& Overlays = Renderer->GetOverlays();
    // One frame can come through here more than once (DrawNow, WriteScreenshot); without the reset
    // the HUD and widgets would pile up on those of the earlier pass.
    Overlays.Reset();
    URenderSceneSubsystem* SceneSubsystem = World ? World->GetSubsystem<URenderSceneSubsystem>() : nullptr;
    if (SceneSubsystem)
    {
        FCanvas Canvas(Overlays, ViewportSize);
        SceneSubsystem->DrawHUD(Canvas);
    }
    FPaintArgs PaintArgs;
    PaintArgs.CurrentTime = FApp::GetCurrentTime();
    PaintArgs.DeltaTime = DeltaSeconds;
    FSlateApplication::Get().PaintGameViewport(ViewportSize, Overlays, PaintArgs);

    // The last frame of a run with -Screenshot: queue it before drawing so this frame is the shot.
    if (!ScreenshotFile.empty() && FApp::IsExitRequested() && !bScreenshotQueued)
        QueueScreenshot(ScreenshotFile);
    // Read once before the loop, so every redraw shows the same moment.
    const double Time = World ? World->GetTimeSeconds() : FApp::GetCurrentTime();
    FSceneView View;
    if (SceneSubsystem)
    {
        FMinimalViewInfo ViewInfo;
        SceneSubsystem->GetView(ViewInfo);
        View = ViewInfo.ToSceneView();
    }
    // Requests the game queued earlier are served first, one a frame: the same frame is drawn
    // again until the shot is taken.
    for (int32 Draw = 0; Draw == 0 || (bScreenshotQueued && !bScreenshotTaken && Draw <= MaxScreenshotRedraws); ++Draw)
    {
        // Draw 0 happens in any case; while a shot is owed, draws 1 to 16 may follow, 17 at most.
        // They reuse the overlays, view and time prepared above.
        if (SceneSubsystem)
            Renderer->RenderFrame(SceneSubsystem->GetScene(), &View, Time);
        else
            Renderer->RenderFrame(nullptr, Time);
    }
}

// Needs a live Renderer, which both callers check. This only places the request: the callback sets
// bScreenshotTaken once the image is captured, and that ends the redraw loop in RenderWorld.
void FLaunchPlatform::QueueScreenshot(const FString& File)
{
    FScreenshotRequest Request;
    Request.FileName = File;
    Request.OnCaptured = [this](int32, int32, const std::vector<FColor>&) { bScreenshotTaken = true; };
    Renderer->RequestScreenshot(std::move(Request));
    bScreenshotQueued = true;
    bScreenshotTaken = false;
}

void FLaunchPlatform::WriteScreenshot(UWorld* World, const FString& File)
{
    // RenderWorld may already have queued this very file on the exit frame, and then there is
    // nothing left to do.
    if (!Renderer || (bScreenshotQueued && File == ScreenshotFile))
        return;
    // Asked for after this frame was drawn: draw the frame again into the file.
    ScreenshotFile = File;
    // Queue before drawing: RenderWorld then finds bScreenshotQueued set, so it does not request
    // the file a second time on an exit frame, and its loop redraws until the shot is taken.
    QueueScreenshot(File);
    RenderWorld(World, 0.0f);
}

void FLaunchPlatform::DrawNow(UWorld* World, float DeltaSeconds)
{
    (void)DeltaSeconds;
    if (!Renderer)
        return;
    // The cameras as their targets stand now (a zero step moves no blend or fade), then one frame
    // of no time, so the paint advances nothing.
    if (World)
        World->OnUpdateCameras.Broadcast(0.0f);
    RenderWorld(World, 0.0f);
}

void FLaunchPlatform::UpdateAudio(UWorld* World, float DeltaSeconds)
{
    (void)DeltaSeconds;
    if (!Audio)
        return;
    // No world counts as not paused.
    Audio->SetPaused(World && World->IsPaused());
    // Without a scene subsystem the listener is not touched, but the device is still updated
    // below.
    if (const URenderSceneSubsystem* SceneSubsystem = World ? World->GetSubsystem<URenderSceneSubsystem>() : nullptr)
    {
        FVector Location, Forward, Up;
        SceneSubsystem->GetListener(Location, Forward, Up);
        Audio->SetListener(Location, Forward, Up);
    }
    // The frame's exact delta (fixed steps stay exact in double).
    Audio->Update(FApp::GetDeltaTime());
}

void FLaunchPlatform::Present(float DeltaSeconds)
{
    (void)DeltaSeconds;
    if (Renderer)
        Renderer->Present();
}

// The arguments are ignored: the clean-up of any world flushes, not just one that ends the
// session.
void FLaunchPlatform::OnWorldCleanup(UWorld* World, bool bSessionEnded, bool bCleanupResources)
{
    (void)World;
    (void)bSessionEnded;
    (void)bCleanupResources;
    if (Audio)
        Audio->FlushForMapChange();
}
