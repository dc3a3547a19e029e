#pragma once
// Shared bits of the full-screen effect tests: a null renderer registered as the engine's, so the
// effects see a game viewport and their screenshot requests are served by RenderFrame; and the
// overlay elements painted at one z-order.

#include "Framework/Components/EngineDevices.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/World.h"
#include "Support/OffscreenShot.h"
#include "Image/Image.h"
#include "Image/ImageLoader.h"
#include <cstdlib>
#include "Render/Renderer.h"
#include "Slate/SlateApplication.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateWindowElementList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

class FMorvekFxViewport
{
public:
    explicit FMorvekFxViewport(int32 Width = 1920, int32 Height = 1080)
    {
        FRenderInitParams Params;
        Params.Mode = ERenderMode::Null;
        Params.ResX = Width;
        Params.ResY = Height;
        Renderer.Init(Params);
        FEngineDevices::SetRenderer(&Renderer);
    }
    ~FMorvekFxViewport()
    {
        FEngineDevices::SetRenderer(nullptr);
        Renderer.Shutdown();
    }
    // One rendered frame: serves the oldest screenshot request (a black frame of the size).
    void Render() { Renderer.RenderFrame(nullptr); }

    // The elements the viewport's widgets paint at ZOrder.
    static int32 CountElements(int32 ZOrder, const FIntPoint& Size = FIntPoint(1920, 1080))
    {
        FSlateWindowElementList List;
        FSlateApplication::Get().GetGameViewportWidgets().Paint(Size, List);
        int32 N = 0;
        for (const FSlateDrawElement& E : List.GetDrawElements())
            N += E.GetZOrder() == ZOrder ? 1 : 0;
        return N;
    }

    FRenderer Renderer;
};

// The engine's renderer drawing offscreen (Mesa's software rasteriser in CI), so an effect's
// overlay can be photographed as the game would show it. Ok() is false without a GL context.
class FMorvekFxOffscreen
{
public:
    explicit FMorvekFxOffscreen(int32 Width = 320, int32 Height = 180)
    {
        FRenderInitParams Params;
        Params.Mode = ERenderMode::Offscreen;
        Params.ResX = Width;
        Params.ResY = Height;
        bOk = Renderer.Init(Params) && !Renderer.IsNullRender();
        FEngineDevices::SetRenderer(&Renderer);
    }
    ~FMorvekFxOffscreen()
    {
        FEngineDevices::SetRenderer(nullptr);
        Renderer.Shutdown();
    }
    [[nodiscard]] bool Ok() const { return bOk; }

    // One frame with the viewport's overlays over an empty (black) scene, as the launcher paints it.
    FImage Shoot()
    {
        FOverlayDrawList& Overlays = Renderer.GetOverlays();
        Overlays.Reset();
        FSlateApplication::Get().PaintGameViewport(Renderer.GetViewportSize(), Overlays);
        const FImage Shot = RenderShot(Renderer, nullptr, true);
        if (const char* Dir = std::getenv("MORVEK_FX_SHOTS"))
            FImageLoader::WritePNG(FString(Dir) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::to_string(ShotNumber++) + ".png", Shot);
        return Shot;
    }

    // The world through its render scene's view, without overlays; kept as Name.png under
    // MORVEK_FX_SHOTS when that is set.
    FImage ShootWorld(UWorld& World, const char* Name)
    {
        Renderer.GetOverlays().Reset();
        URenderSceneSubsystem* Scene = World.GetSubsystem<URenderSceneSubsystem>();
        FMinimalViewInfo ViewInfo;
        Scene->GetView(ViewInfo);
        const FSceneView View = ViewInfo.ToSceneView();
        const FImage Shot = RenderShot(Renderer, &View, false, &Scene->GetScene(), World.GetTimeSeconds());
        if (const char* Dir = std::getenv("MORVEK_FX_SHOTS"))
            FImageLoader::WritePNG(FString(Dir) + "/" + Name + ".png", Shot);
        return Shot;
    }

    // Pixels whose colour moved between two shots by more than Threshold (summed over R, G, B).
    static int64 CountChanged(const FImage& A, const FImage& B, int32 Threshold = 24)
    {
        int64 Changed = 0;
        for (int32 Y = 0; Y < A.Height && Y < B.Height; ++Y)
            for (int32 X = 0; X < A.Width && X < B.Width; ++X)
            {
                const FImagePixel P = A.GetPixel(X, Y), Q = B.GetPixel(X, Y);
                Changed += std::abs(int32(P.R) - Q.R) + std::abs(int32(P.G) - Q.G) + std::abs(int32(P.B) - Q.B) > Threshold ? 1 : 0;
            }
        return Changed;
    }

    // Pixels for which Test holds.
    static int32 Count(const FImage& Shot, const std::function<bool(const FImagePixel&)>& Test)
    {
        int32 N = 0;
        for (int32 Y = 0; Y < Shot.Height; ++Y)
            for (int32 X = 0; X < Shot.Width; ++X)
                N += Test(Shot.GetPixel(X, Y)) ? 1 : 0;
        return N;
    }

    FRenderer Renderer;
    bool bOk = false;
    int32 ShotNumber = 0;
};
