#pragma once
// FRenderer: the renderer the engine loop owns. It holds the render scene the world's components
// register with, the frame's overlay draw list the UI fills, the screenshot queue and the
// renderer's settings, and hands each frame to the back end chosen at Init.
// Frame (called by the loop after the world tick):
//     Overlays().Reset() ... UI paints ... RenderFrame(View) ... Present()
// RenderFrame draws due scene captures, then the 3D view, post-process and overlays in z-order,
// then serves screenshot requests. The launcher pumps SDL events itself; the renderer never does.

#include "Core/CoreTypes.h"
#include "Core/Math/IntPoint.h"
#include "Image/Image.h"
#include "Render/OverlayDrawList.h"
#include "Render/RenderFrameRecord.h"
#include "Render/RenderScene.h"
#include "Render/SceneView.h"

#include <deque>
#include <functional>
#include <memory>

class IRenderBackend;
class FRenderWindow;

enum class ERenderMode : uint8
{
    Windowed,    // SDL window (default)
    Offscreen,   // full rendering with no display (-Offscreen)
    Null,        // no window, no drawing; bookkeeping only (-NullRender)
};

struct FRenderInitParams
{
    ERenderMode Mode = ERenderMode::Windowed;
    int32 ResX = 1920;
    int32 ResY = 1080;
    bool bFullscreen = false;
    FString Title = "HalvishMorvek";
};

// A screenshot of the next finished frame. With a file name the PNG is written there (the name
// used exactly as given, no suffix added); with a callback the pixels are handed over on the
// game thread. Both may be set. Without UI means the picture before the overlays.
struct FScreenshotRequest
{
    FString FileName;
    bool bWithUI = true;
    std::function<void(int32 Width, int32 Height, const std::vector<FColor>& Pixels)> OnCaptured;
};

class FRenderer
{
public:
    FRenderer();
    ~FRenderer();
    FRenderer(const FRenderer&) = delete;
    FRenderer& operator=(const FRenderer&) = delete;

    // Starts the back end. Windowed/offscreen fall back to the null back end (logged) when no
    // GL context can be made, so the game still runs. Returns false only on that fallback.
    bool Init(const FRenderInitParams& Params);
    void Shutdown();
    [[nodiscard]] bool IsInitialised() const { return Backend != nullptr; }
    [[nodiscard]] ERenderMode GetMode() const { return Mode; }
    [[nodiscard]] bool IsNullRender() const;
    // The window (null for the null back end), for the launcher's event matching.
    [[nodiscard]] FRenderWindow* GetWindow() const;
    // The back end's own name for a texture (a GL texture object); 0 without one (the null back end).
    [[nodiscard]] uint32 GetNativeTexture(FTextureHandle Texture) const;
    // At a travel: the back end frees what it makes again on demand (see IRenderBackend), and the
    // overlay list gives back the room the old scene's interface grew it to.
    int32 ReleaseSceneResources();
    // At a travel, once the old scene's pictures are destroyed: the back end frees them now.
    void ReleaseDestroyedTextures();

    // The longest viewport side the renderer makes, whatever is asked for: a bound on the memory
    // of screen-sized buffers, also for the null back end that draws nothing.
    static constexpr int32 MaxViewportSide = 8192;
    // MaxViewportSide, or less when the back end's render targets cannot be that large.
    [[nodiscard]] int32 GetMaxViewportSide() const;
    // Output size in pixels (the window's drawable, or the offscreen surface), at most
    // GetMaxViewportSide a side.
    [[nodiscard]] FIntPoint GetViewportSize() const;
    // The launcher calls this on a window resize; offscreen it resizes the surface.
    void SetViewportSize(int32 Width, int32 Height);

    [[nodiscard]] FRenderScene& GetScene() { return Scene; }
    [[nodiscard]] FOverlayDrawList& GetOverlays() { return Overlays; }

    // Draws one frame of Scene seen through View (null View: background and overlays only).
    void RenderFrame(const FSceneView* View, double TimeSeconds = 0.0) { RenderFrame(Scene, View, TimeSeconds); }
    // The same for a scene held elsewhere (each world keeps its own).
    void RenderFrame(FRenderScene& InScene, const FSceneView* View, double TimeSeconds = 0.0);
    void Present();
    [[nodiscard]] const FRenderFrameRecord& GetLastFrame() const { return LastFrame; }
    [[nodiscard]] uint64 GetFrameNumber() const { return FrameNumber; }

    // Queued; each request is served by the next finished frame, in order (one per frame).
    // bFirst puts it before the queued ones (for a frame drawn at once to serve it).
    void RequestScreenshot(FScreenshotRequest Request, bool bFirst = false);
    [[nodiscard]] bool IsScreenshotPending() const { return !Screenshots.empty(); }
    [[nodiscard]] int32 GetNumPendingScreenshots() const { return static_cast<int32>(Screenshots.size()); }

    // The console variable "r.ScreenPercentage": the 3D scene renders at this percentage of the
    // output size (clamped 10..400) and is scaled to the output. Read every frame; the setter
    // writes the variable (set by code).
    void SetScreenPercentage(float Percentage);
    [[nodiscard]] float GetScreenPercentage() const;
    // Offscreen only: a frame that no screenshot reads leaves its main view, post-process and
    // overlays undrawn (scene captures, texture uploads and the frame record still happen), so a
    // later shot equals one with every frame drawn. Frames with eye adaptation always draw, as
    // it carries over from frame to frame. Off by default and ignored by other modes.
    void SetSkipUnreadFrames(bool bSkip) { bSkipUnreadFrames = bSkip; }
    [[nodiscard]] bool GetSkipUnreadFrames() const { return bSkipUnreadFrames; }
    // "r.CustomDepth": 0 off, 1 and 2 depth only, 3 depth with stencil values.
    void SetCustomDepthMode(int32 Mode);
    [[nodiscard]] int32 GetCustomDepthMode() const;

private:
    std::unique_ptr<IRenderBackend> Backend;
    ERenderMode Mode = ERenderMode::Null;
    FRenderScene Scene;
    FOverlayDrawList Overlays;
    FRenderFrameRecord LastFrame;
    std::deque<FScreenshotRequest> Screenshots;
    uint64 FrameNumber = 0;
    bool bSkipUnreadFrames = false;
    float ScreenPercentage = 100.0f;   // used only while the console variables are not registered
    int32 CustomDepthMode = 1;
};
