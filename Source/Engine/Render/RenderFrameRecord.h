#pragma once
// FRenderFrameRecord: what the last frame drew, kept by every back end so logic tests (and the
// null back end's users) can see what a player would have seen without a GPU.

#include "Core/CoreTypes.h"
#include "Render/OverlayDrawList.h"
#include "Render/PostProcessSettings.h"
#include "Render/SceneDrawList.h"

#include <vector>

struct FRenderViewRecord
{
    bool bSceneCapture = false;
    FSceneCaptureHandle Capture;   // for capture views
    FTextureHandle Target;         // capture target; invalid for the main view
    FSceneView View;
    FViewMatrices Matrices;
    FViewDrawList DrawList;
    FFinalPostProcessSettings PostProcess;
    int32 Width = 0;    // pixels drawn (the scene size for the main view)
    int32 Height = 0;
};

struct FRenderStats
{
    int32 DrawCalls = 0;
    int64 Triangles = 0;
    int32 SkinnedDraws = 0;    // draws of skinned primitives
    int32 SkinnedBones = 0;    // palette bones those draws used
    double GpuMilliseconds = 0.0;   // a recent frame's GPU time (read a few frames late); 0 where unmeasured
};

struct FRenderFrameRecord
{
    uint64 FrameNumber = 0;
    int32 OutputWidth = 0;
    int32 OutputHeight = 0;
    int32 SceneWidth = 0;    // the 3D scene's size: after the screen percentage and r.PostCellScene
    int32 SceneHeight = 0;
    // The size the post process runs at (after the screen percentage). Where it differs from the
    // scene's (the scene at a post material's cell size), the scene's texels are CellSceneStep post
    // pixels square, texel 0 starting at CellSceneOrigin (post pixels from the bottom left, each in
    // (-CellSceneStep, 0]) so that texel centres fall on the cells' centres; it is scaled up to the
    // post's size texel by texel, colour and depth, and the draws whose custom-depth stencil value N
    // has bit N set in FullSizeStencils are left out of it and drawn at the post's size over it.
    int32 PostWidth = 0;
    int32 PostHeight = 0;
    float CellSceneStep = 1.0f;
    float CellSceneOrigin[2] = {0.0f, 0.0f};
    uint32 FullSizeStencils = 0;
    std::vector<FRenderViewRecord> Views;   // captures first, the main view last
    std::vector<FOverlayBatch> OverlayBatches;
    int32 OverlayTriangles = 0;
    FRenderStats Stats;
    // Nobody could see this frame's main view: it was left undrawn (scene captures still drew).
    bool bMainViewSkipped = false;

    // The main view, or null when the frame drew none.
    [[nodiscard]] const FRenderViewRecord* GetMainView() const
    {
        for (const FRenderViewRecord& V : Views)
            if (!V.bSceneCapture)
                return &V;
        return nullptr;
    }
};
