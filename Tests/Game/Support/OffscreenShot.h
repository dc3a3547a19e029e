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

// Asks the renderer for a screenshot and renders the frames that serve it (the renderer's own
// scene unless Scene is given). Requests queued earlier are served first, one a frame, so this
// draws once more for each of them; an empty picture means ours was never taken.
inline FImage RenderShot(FRenderer& Renderer, const FSceneView* View, bool bWithUI, FRenderScene* Scene = nullptr,
                         double TimeSeconds = 0.0)
{
    // On the heap: should the renderer fail to serve ours, a later frame still writes to live memory.
    auto Shot = std::make_shared<FImage>();
    auto bTaken = std::make_shared<bool>(false);
    FScreenshotRequest Request;
    Request.bWithUI = bWithUI;
    Request.OnCaptured = [Shot, bTaken](int32 W, int32 H, const std::vector<FColor>& Pixels) {
        *Shot = FImage(W, H);
        std::memcpy(Shot->Pixels.data(), Pixels.data(), Pixels.size() * 4);
        *bTaken = true;
    };
    const int32 Ahead = Renderer.GetNumPendingScreenshots();
    Renderer.RequestScreenshot(std::move(Request));
    for (int32 Draw = 0; Draw <= Ahead && !*bTaken; ++Draw)
    {
        if (Scene)
            Renderer.RenderFrame(*Scene, View, TimeSeconds);
        else
            Renderer.RenderFrame(View, TimeSeconds);
    }
    return *Shot;
}
