#pragma once
// A decoded picture in memory: 8-bit BGRA, row-major, top row first, no padding between rows.
// This is the layout run-time textures upload and screenshots read back, so pictures pass
// between the loader, the renderer and the PNG writer without conversion.

#include "Core/CoreTypes.h"

#include <vector>

// One pixel in memory order (B, G, R, A); values are sRGB-encoded bytes, alpha straight.
struct FImagePixel
{
    uint8 B = 0;
    uint8 G = 0;
    uint8 R = 0;
    uint8 A = 0;

    friend bool operator==(const FImagePixel&, const FImagePixel&) = default;
};

struct FImage
{
    int32 Width = 0;
    int32 Height = 0;
    std::vector<uint8> Pixels;   // Width * Height * 4 bytes, BGRA

    static constexpr int32 BytesPerPixel = 4;

    FImage() = default;
    // A picture of the given size filled with Fill (transparent black by default).
    // Negative sizes are treated as 0.
    FImage(int32 InWidth, int32 InHeight, FImagePixel Fill = FImagePixel{});

    // True when the picture has at least one pixel and its buffer matches its size.
    [[nodiscard]] bool IsValid() const;

    // Out-of-range coordinates read transparent black and ignore writes.
    [[nodiscard]] FImagePixel GetPixel(int32 X, int32 Y) const;
    void SetPixel(int32 X, int32 Y, FImagePixel Pixel);

    // Byte offset of pixel (X, Y) in Pixels; the caller checks the range.
    [[nodiscard]] size_t PixelOffset(int32 X, int32 Y) const
    {
        return (size_t(Y) * size_t(Width) + size_t(X)) * BytesPerPixel;
    }
};
