#pragma once
// FMorvekPixelBuffer: a small picture composed on the CPU for the dream's sprite cards, and the
// routines that draw into one. Pixels are 32-bit words, row-major with the top row first, each
// holding B, G, R, A in memory order with straight (not premultiplied) alpha; a fresh buffer is
// transparent black. Coordinates are pixels, x right and y down; anything drawn outside the
// buffer is clipped.

#include "CoreMinimal.h"

#include <vector>

class UObject;
class UTexture2D;

struct FMorvekPixelBuffer
{
    std::vector<uint32> Pixels;
    int32 Width = 0;
    int32 Height = 0;

    FMorvekPixelBuffer() = default;
    FMorvekPixelBuffer(int32 InWidth, int32 InHeight);

    // Reads Path ("UI/Dream/x.png") from the first content root that has it. True only for a
    // picture of exactly ExpectedWidth x ExpectedHeight; otherwise the buffer is left empty.
    bool LoadPng(const FString& Path, int32 ExpectedWidth, int32 ExpectedHeight);

    [[nodiscard]] uint32 At(int32 X, int32 Y) const { return Pixels[size_t(Y) * size_t(Width) + size_t(X)]; }
    // Writes an opaque (R, G, B) pixel; nothing outside the buffer.
    void Put(int32 X, int32 Y, uint8 R, uint8 G, uint8 B);
};

[[nodiscard]] inline uint32 PackBgra(uint8 R, uint8 G, uint8 B, uint8 A)
{
    return uint32(B) | (uint32(G) << 8) | (uint32(R) << 16) | (uint32(A) << 24);
}

// Straight-alpha "over" of the Width x Height rectangle of Source at (SourceX, SourceY) onto
// Dest at (DestX, DestY); clear source pixels leave the destination as it is. The source
// rectangle must lie inside the source.
void BlitOver(std::vector<uint32>& Dest, int32 DestWidth, int32 DestHeight, const std::vector<uint32>& Source,
              int32 SourceWidth, int32 SourceX, int32 SourceY, int32 Width, int32 Height, int32 DestX, int32 DestY);
// The drawn waterfall: a 16-column band with moving streaks, stamped from FirstRow down RowCount
// rows at column X; the streaks move 16 rows a frame and repeat every 4 frames.
void DrawWaterfallColumn(std::vector<uint32>& Buffer, int32 Width, int32 Height, int32 X, int32 FirstRow, int32 RowCount,
                         int32 Frame);
// The foam and droplets at the waterfall's foot, the foam's base row at Y + 15.
void DrawWaterfallFoam(std::vector<uint32>& Buffer, int32 Width, int32 Height, int32 X, int32 Y, int32 Frame);
// A hash of (Index, Salt) in [0, 1).
[[nodiscard]] float Hash01(int32 Index, int32 Salt);

// A transient 8-bit BGRA sRGB texture of the buffer's size, nearest-filtered and clamped, filled
// from it and uploaded once; owned by Outer (transient when null). Null for an empty buffer.
[[nodiscard]] UTexture2D* MakePixelTexture(const FMorvekPixelBuffer& Buffer, UObject* Outer);
