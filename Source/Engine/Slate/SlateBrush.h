#pragma once
// FSlateBrush: how a box is filled: an optional texture (its handle in the render module's
// texture registry), the picture's size in pixels, the part of the texture to show, a tint and
// whether to draw at all. A brush without a texture draws solid in its tint (the white brush).
// Brushes are values; share one with std::shared_ptr when many widgets use it.

#include "Core/Math/Box2f.h"
#include "Core/Math/Vector2f.h"
#include "Render/RenderHandles.h"
#include "Slate/SlateColor.h"

enum class ESlateBrushDrawType : uint8
{
    NoDrawType,   // draws nothing
    Box,          // the whole brush stretched over the box (no nine-slice margins here)
    Image,        // the same for pictures
};

struct FSlateBrush
{
    // Size of the picture in pixels; callers lay pictures out at it.
    FVector2f ImageSize = FVector2f(32.f, 32.f);
    FSlateColor TintColor;
    ESlateBrushDrawType DrawAs = ESlateBrushDrawType::Image;
    // Texture coordinates (0..1) of the part shown; invalid (the default) shows all of it.
    FBox2f UVRegion;

    FSlateBrush() = default;

    void SetResourceObject(FTextureHandle Texture) { Resource = Texture; }
    [[nodiscard]] FTextureHandle GetResourceObject() const { return Resource; }
    [[nodiscard]] bool HasResource() const { return Resource.IsValid(); }
    void SetImageSize(const FVector2f& Size) { ImageSize = Size; }
    [[nodiscard]] const FVector2f& GetImageSize() const { return ImageSize; }
    void SetUVRegion(const FBox2f& Region) { UVRegion = Region; }
    [[nodiscard]] const FBox2f& GetUVRegion() const { return UVRegion; }
    // UVRegion when valid, else the whole texture.
    [[nodiscard]] FBox2f GetEffectiveUVRegion() const
    {
        return UVRegion.IsValid ? UVRegion : FBox2f(FVector2f(0.f, 0.f), FVector2f(1.f, 1.f));
    }

private:
    FTextureHandle Resource;
};
