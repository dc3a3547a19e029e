#pragma once
// One rendered frame as a picture: asks the renderer for a screenshot and renders the frame that
// serves it (the renderer's own scene unless Scene is given).

#include "Image/Image.h"
#include "Render/Renderer.h"
#include "Render/SceneView.h"

#include <cstring>
#include <vector>

inline FImage RenderShot(FRenderer& Renderer, const FSceneView* View, bool bWithUI, FRenderScene* Scene = nullptr,
                         double TimeSeconds = 0.0)
{
    FImage Shot;
    FScreenshotRequest Request;
    Request.bWithUI = bWithUI;
    Request.OnCaptured = [&Shot](int32 W, int32 H, const std::vector<FColor>& Pixels) {
        Shot = FImage(W, H);
        std::memcpy(Shot.Pixels.data(), Pixels.data(), Pixels.size() * 4);
    };
    Renderer.RequestScreenshot(std::move(Request));
    if (Scene)
        Renderer.RenderFrame(*Scene, View, TimeSeconds);
    else
        Renderer.RenderFrame(View, TimeSeconds);
    return Shot;
}
