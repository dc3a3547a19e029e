#pragma once
// FLaunchPlatform: the devices of a run, joined to the frame loop through FEngineHooks.
// From the engine's switches it makes the renderer (-NullRender: the null back end; -Offscreen:
// GL with no display; else a window, -ResX/-ResY, -Fullscreen unless -Windowed), the SDL input
// device feeding the input router, and the audio device (-NoSound: silent; a fixed-step run
// without a display mixes in game time; else the sound card). Then, every frame:
//   PumpEvents: SDL events → input router (window close asks to exit, focus → Slate's active
//               flag, resize → the viewport), then the player's input state latches the frame.
//   Render:     the current world's scene through its view; the HUD canvas and the overlay
//               widgets paint into the overlays first.
//   Screenshot: the last frame as PNG (-Screenshot=FILE).
//   DrawNow:    (on demand, mid-frame) the world as it stands, its cameras brought up to date first.
//   UpdateAudio: pause and listener from the world, then the device's Update.
//   Present.
// World clean-up flushes the sounds that do not persist across map loads.

#include "Core/CoreTypes.h"
#include "Core/Delegate.h"

#include <memory>

class FAudioDevice;
class FRenderer;
class FSDLInputDevice;
class UWorld;
struct FEngineStartupOptions;

class FLaunchPlatform
{
public:
    FLaunchPlatform();
    ~FLaunchPlatform();
    FLaunchPlatform(const FLaunchPlatform&) = delete;
    FLaunchPlatform& operator=(const FLaunchPlatform&) = delete;

    // Before the engine opens its first map, so the first map's sounds and views have devices.
    void Init(const FEngineStartupOptions& Options);
    // After the engine shut down (its Shutdown hook calls this too); idempotent.
    void Shutdown();

    [[nodiscard]] FRenderer* GetRenderer() const { return Renderer.get(); }
    [[nodiscard]] FAudioDevice* GetAudioDevice() const { return Audio.get(); }

private:
    void PumpEvents(float DeltaSeconds);
    void RenderWorld(UWorld* World, float DeltaSeconds);
    void WriteScreenshot(UWorld* World, const FString& File);
    void DrawNow(UWorld* World, float DeltaSeconds);
    void QueueScreenshot(const FString& File);
    void UpdateAudio(UWorld* World, float DeltaSeconds);
    void Present(float DeltaSeconds);
    void OnWorldCleanup(UWorld* World, bool bSessionEnded, bool bCleanupResources);

    std::unique_ptr<FRenderer> Renderer;
    std::unique_ptr<FAudioDevice> Audio;
    std::unique_ptr<FSDLInputDevice> Input;
    FDelegateHandle CleanupHandle;
    FString ScreenshotFile;
    bool bScreenshotQueued = false;
    bool bScreenshotTaken = false;
    bool bInitialized = false;
};
