/*
 * Connects full-screen effects to the registered renderer and to Slate. Size, projection and frame
 * requests ask for the renderer on each call and report failure without one, while overlays go
 * straight to the Slate application. Projecting and deprojecting build their matrices from the
 * same view and current viewport size, so shares from one can be fed to the other.
 */
#include "Scenes/MorvekGameViewport.h"

#include "Framework/Components/EngineDevices.h"
#include "Framework/Components/MinimalViewInfo.h"
#include "Render/Renderer.h"
#include "Render/ViewMatrices.h"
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

bool FMorvekGameViewport::ProjectToShares(const FMinimalViewInfo& View, const FVector& World, FVector2D& OutShares)
{
    const FIntPoint Size = GetSize();
    // An empty viewport would make the division into shares below divide by zero.
    if (Size.X <= 0 || Size.Y <= 0)
        return false;
    const FViewMatrices Matrices = ViewMatrices::Compute(View.ToSceneView(), Size.X, Size.Y);
    FVector2D Pixel;
    if (!ViewMatrices::ProjectWorldToScreen(Matrices, Size.X, Size.Y, World, Pixel))
        return false;
    // On a 1920 x 1080 viewport the pixel (960, 270) becomes (0.5, 0.25). Nothing is clamped here.
    OutShares = FVector2D(Pixel.X / Size.X, Pixel.Y / Size.Y);
    return true;
}

bool FMorvekGameViewport::DeprojectShares(const FMinimalViewInfo& View, const FVector2D& Shares, FVector& OutOrigin, FVector& OutDirection)
{
    const FIntPoint Size = GetSize();
    if (Size.X <= 0 || Size.Y <= 0)
        return false;
    const FViewMatrices Matrices = ViewMatrices::Compute(View.ToSceneView(), Size.X, Size.Y);
    ViewMatrices::DeprojectScreenToWorld(Matrices, Size.X, Size.Y, FVector2D(Shares.X * Size.X, Shares.Y * Size.Y), OutOrigin, OutDirection);
    // A direction shorter than 0.0001 counts as a failure; both outputs have been written by then,
    // so callers must check the result.
    return OutDirection.SizeSquared() > 1e-8;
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
    // Without a renderer no frame can arrive, so nothing counts as outstanding.
    return Renderer && Renderer->IsScreenshotPending();
}
