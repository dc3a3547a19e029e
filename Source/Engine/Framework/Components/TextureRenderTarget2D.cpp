/*
 * Creates the texture behind a render target. The init calls clamp and store size and format, then
 * UpdateResource has the texture registry create a render target under this object's name and
 * keeps the handle. ResizeTarget takes the same route.
 */
#include "Framework/Components/TextureRenderTarget2D.h"

#include "Framework/FrameworkLog.h"
#include "Render/TextureRegistry.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(UTextureRenderTarget2D, CLASS_None)
{
    MORVEK_PROPERTY(SizeX);
    MORVEK_PROPERTY(SizeY);
}

namespace
{
constexpr int32 MaxRenderTargetSize = 8192;
}

UTextureRenderTarget2D::UTextureRenderTarget2D()
{
    SRGB = false;
}

void UTextureRenderTarget2D::InitAutoFormat(int32 InSizeX, int32 InSizeY)
{
    InitCustomFormat(InSizeX, InSizeY, RenderTargetFormat, true);
}

void UTextureRenderTarget2D::InitCustomFormat(int32 InSizeX, int32 InSizeY, ETextureRenderTargetFormat InFormat,
                                              bool bInForceLinearGamma)
{
    (void)bInForceLinearGamma;
    // A request of 0 becomes 1 and 10000 becomes 8192, so the size check in UpdateResource matters
    // for calls made before any init.
    SizeX = std::clamp(InSizeX, 1, MaxRenderTargetSize);
    SizeY = std::clamp(InSizeY, 1, MaxRenderTargetSize);
    RenderTargetFormat = InFormat;
    UpdateResource();
}

void UTextureRenderTarget2D::UpdateResource()
{
    if (SizeX <= 0 || SizeY <= 0)
    {
        UE_LOG(LogFramework, Warning, "Render target %s has no size", GetName().c_str());
        return;
    }
    SetTextureHandle(FTextureRegistry::Get().CreateRenderTarget(FName(GetName()), SizeX, SizeY, ClearColor));
}

void UTextureRenderTarget2D::UpdateResourceImmediate(bool bClearRenderTarget)
{
    (void)bClearRenderTarget;   // a new render texture starts cleared
    UpdateResource();
}

void UTextureRenderTarget2D::ResizeTarget(int32 InSizeX, int32 InSizeY)
{
    // The handle test makes a texture even when the size already matches but none exists yet.
    if (InSizeX != SizeX || InSizeY != SizeY || !GetTextureHandle().IsValid())
        InitCustomFormat(InSizeX, InSizeY, RenderTargetFormat, true);
}
