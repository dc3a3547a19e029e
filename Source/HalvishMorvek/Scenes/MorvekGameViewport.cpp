#include "Scenes/MorvekGameViewport.h"

#include "Framework/Components/EngineDevices.h"
#include "Render/Renderer.h"
#include "Slate/SlateApplication.h"

bool FMorvekGameViewport::Exists()
{
    return FEngineDevices::GetRenderer() != nullptr;
}

FIntPoint FMorvekGameViewport::GetSize()
{
    const FRenderer* Renderer = FEngineDevices::GetRenderer();
    return Renderer ? Renderer->GetViewportSize() : FIntPoint(0, 0);
}

void FMorvekGameViewport::AddOverlay(const std::shared_ptr<SWidget>& Widget, int32 ZOrder)
{
    if (Widget)
        FSlateApplication::Get().GetGameViewportWidgets().AddViewportWidgetContent(Widget, ZOrder);
}

void FMorvekGameViewport::RemoveOverlay(const std::shared_ptr<SWidget>& Widget)
{
    if (Widget)
        FSlateApplication::Get().GetGameViewportWidgets().RemoveViewportWidgetContent(Widget);
}

bool FMorvekGameViewport::RequestFrameWithoutUI(FCaptured OnCaptured)
{
    FRenderer* Renderer = FEngineDevices::GetRenderer();
    if (!Renderer)
        return false;
    FScreenshotRequest Request;
    Request.bWithUI = false;
    Request.OnCaptured = std::move(OnCaptured);
    Renderer->RequestScreenshot(std::move(Request));
    return true;
}

bool FMorvekGameViewport::IsFrameRequestOutstanding()
{
    const FRenderer* Renderer = FEngineDevices::GetRenderer();
    return Renderer && Renderer->IsScreenshotPending();
}
