#pragma once
// UTextureRenderTarget2D: a texture the renderer draws into (scene captures), usable as a
// material's texture parameter. Always RGBA 16-bit float without mips; the render texture is
// made (and cleared to ClearColor) by InitAutoFormat / InitCustomFormat / UpdateResource.

#include "Assets/Texture.h"
#include "Core/Math/LinearColor.h"
#include "Object/Class.h"

enum ETextureRenderTargetFormat : uint8
{
    RTF_RGBA16f,
    RTF_RGBA8,   // accepted; stored as RGBA16f
};

class UTextureRenderTarget2D : public UTexture
{
    MORVEK_CLASS(UTextureRenderTarget2D, UTexture)
public:
    UTextureRenderTarget2D();

    int32 SizeX = 0;
    int32 SizeY = 0;
    FLinearColor ClearColor = FLinearColor(0.0f, 1.0f, 0.0f, 1.0f);
    ETextureRenderTargetFormat RenderTargetFormat = RTF_RGBA16f;
    bool bAutoGenerateMips = false;   // accepted; render targets have no mips

    // Sizes (clamped to 1..8192) and makes the render texture.
    void InitAutoFormat(int32 InSizeX, int32 InSizeY);
    void InitCustomFormat(int32 InSizeX, int32 InSizeY, ETextureRenderTargetFormat InFormat, bool bInForceLinearGamma);
    void UpdateResource() override;
    void UpdateResourceImmediate(bool bClearRenderTarget = true);
    // Resizes (makes a new render texture) when the size differs.
    void ResizeTarget(int32 InSizeX, int32 InSizeY);

    int32 GetSurfaceWidth() const override { return SizeX; }
    int32 GetSurfaceHeight() const override { return SizeY; }
};
