#pragma once
// Offscreen OpenGL for render tests: StartOffscreenRenderer, and one rendered frame as a picture.

#include "Image/Image.h"
#include "Render/Renderer.h"
#include "Render/SceneView.h"

#include <cstring>
#include <memory>
#include <vector>

// An offscreen GL renderer of the given size; false (the test should skip) when no GL context can be made.
inline bool StartOffscreenRenderer(FRenderer& Renderer, int32 Width, int32 Height)
{
    FRenderInitParams Params;
    Params.Mode = ERenderMode::Offscreen;
    Params.ResX = Width;
    Params.ResY = Height;
    return Renderer.Init(Params) && !Renderer.IsNullRender();
}

// Asks the renderer for a screenshot and renders the frame that serves it (the renderer's own
// scene unless Scene is given).
inline FImage RenderShot(FRenderer& Renderer, const FSceneView* View, bool bWithUI, FRenderScene* Scene = nullptr,
                         double TimeSeconds = 0.0)
{
    // The picture lives on the heap: a request that an earlier one delayed is served by a later
    // frame, after this call has returned.
    auto Shot = std::make_shared<FImage>();
    FScreenshotRequest Request;
    Request.bWithUI = bWithUI;
    Request.OnCaptured = [Shot](int32 W, int32 H, const std::vector<FColor>& Pixels) {
        *Shot = FImage(W, H);
        std::memcpy(Shot->Pixels.data(), Pixels.data(), Pixels.size() * 4);
    };
    Renderer.RequestScreenshot(std::move(Request));
    if (Scene)
        Renderer.RenderFrame(*Scene, View, TimeSeconds);
    else
        Renderer.RenderFrame(View, TimeSeconds);
    return *Shot;
}
