#pragma once
// The slots through which the platform modules join the frame loop without the framework
// depending on them. Each is a multicast delegate called by UGameEngine::Tick in frame order:
//   PumpEvents → (core tickers, world tick, end-of-frame destruction) → Render → Screenshot
//   (only on the last frame, when -Screenshot= was given) → UpdateAudio → Present.
// DrawNow is called by whoever needs the frame drawn as the world stands at that moment, mid-tick
// (a picture of the very moment a test asks for); it serves the front screenshot request.
// Startup runs once in UGameEngine::Init, after the command line's fixed step and Saved folder
// are applied and before the game instance (and so any subsystem) is made. Shutdown runs once
// after the loop ends, after the world and the game instance are gone.

#include "Core/Delegate.h"

class UWorld;

struct FEngineHooks
{
    DECLARE_MULTICAST_DELEGATE_OneParam(FFrameHook, float /*DeltaSeconds*/);
    DECLARE_MULTICAST_DELEGATE_TwoParams(FWorldFrameHook, UWorld* /*World, may be null*/, float /*DeltaSeconds*/);
    DECLARE_MULTICAST_DELEGATE_TwoParams(FScreenshotHook, UWorld*, const FString& /*File*/);
    DECLARE_MULTICAST_DELEGATE(FLifetimeHook);

    FFrameHook PumpEvents;
    FWorldFrameHook Render;
    FScreenshotHook Screenshot;
    FWorldFrameHook DrawNow;
    FWorldFrameHook UpdateAudio;
    FFrameHook Present;
    FLifetimeHook Startup;
    FLifetimeHook Shutdown;

    // The process-wide slots.
    [[nodiscard]] static FEngineHooks& Get();
};
