#pragma once
// Shared bits of the full-screen effect tests: a null renderer registered as the engine's, so the
// effects see a game viewport and their screenshot requests are served by RenderFrame; and the
// overlay elements painted at one z-order.

#include "Framework/Components/EngineDevices.h"
#include "Render/Renderer.h"
#include "Slate/SlateApplication.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateWindowElementList.h"

#include <gtest/gtest.h>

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
