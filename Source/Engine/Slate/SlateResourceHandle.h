#pragma once
// FSlateResourceHandle: what the renderer draws a brush's texture with. Valid only when the brush
// draws at all and names a texture that is still alive: a brush without a texture has no handle
// (boxes still draw it solid; custom vertices with an invalid handle draw nothing). The proxy says where the texture lies in its atlas; our textures are
// never packed into atlases, so the region is the whole texture (StartUV 0, SizeUV 1).

#include "Core/Math/IntPoint.h"
#include "Core/Math/Vector2f.h"
#include "Render/RenderHandles.h"

struct FSlateBrush;

struct FSlateShaderResourceProxy
{
    FVector2f StartUV = FVector2f(0.f, 0.f);
    FVector2f SizeUV = FVector2f(1.f, 1.f);
    FIntPoint ActualSize = FIntPoint(0, 0);   // texture pixels
};

class FSlateResourceHandle
{
public:
    FSlateResourceHandle() = default;

    // The handle of a brush; invalid for a null brush, a NoDrawType brush or a dead texture.
    [[nodiscard]] static FSlateResourceHandle FromBrush(const FSlateBrush* Brush);
    // The handle of a texture; invalid for the null or a dead handle.
    [[nodiscard]] static FSlateResourceHandle FromTexture(FTextureHandle Texture);

    [[nodiscard]] bool IsValid() const { return bValid; }
    [[nodiscard]] FTextureHandle GetTexture() const { return Texture; }
    // Null for an invalid handle.
    [[nodiscard]] const FSlateShaderResourceProxy* GetResourceProxy() const { return bValid ? &Proxy : nullptr; }

private:
    FTextureHandle Texture;
    FSlateShaderResourceProxy Proxy;
    bool bValid = false;
};
