#pragma once
// UTexture: the base of every texture asset and run-time texture. It owns one render texture
// (FTextureRegistry handle) made by UpdateResource and freed when the object is destroyed.
// Sampler settings (SRGB, Filter) take effect at the next UpdateResource; the render texture
// may then be replaced, and materials holding this texture follow it.

#include "Object/Object.h"
#include "Render/RenderHandles.h"

enum TextureFilter : uint8
{
    TF_Nearest,
    TF_Bilinear,
    TF_Trilinear,
    TF_Default,   // trilinear when the texture has mips, else bilinear
};

enum TextureAddress : uint8
{
    TA_Wrap,
    TA_Clamp,
    TA_Mirror,
};

class UTexture : public UObject
{
    MORVEK_CLASS(UTexture, UObject)
public:
    // Colour data stored sRGB-encoded (pictures); false for linear data.
    bool SRGB = true;
    TextureFilter Filter = TF_Default;

    // Sends the texture's current pixels and settings to the renderer.
    virtual void UpdateResource() {}

    // The render texture; invalid before the first UpdateResource (materials then sample their
    // parameter's default).
    [[nodiscard]] FTextureHandle GetTextureHandle() const { return TextureHandle; }

    [[nodiscard]] virtual int32 GetSurfaceWidth() const { return 0; }
    [[nodiscard]] virtual int32 GetSurfaceHeight() const { return 0; }

    void BeginDestroy() override;

protected:
    // Replaces the render texture: the old one is freed and materials using this texture are
    // pointed at the new one.
    void SetTextureHandle(FTextureHandle NewHandle);

private:
    FTextureHandle TextureHandle;
};
