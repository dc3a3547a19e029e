/*
 * Builds pixel buffers and guards access to single pixels. Reads and writes recheck the buffer
 * size as well as the coordinates, because the public fields can fall out of step.
 */
#include "Image/Image.h"

#include <algorithm>

FImage::FImage(int32 InWidth, int32 InHeight, FImagePixel Fill)
    : Width(std::max(InWidth, 0))
    , Height(std::max(InHeight, 0))
{
    // Each side is widened before multiplying: 32768 x 32768 x 4 is 4,294,967,296, too much for a
    // 32-bit int.
    Pixels.resize(size_t(Width) * size_t(Height) * BytesPerPixel);
    for (size_t I = 0; I < Pixels.size(); I += BytesPerPixel)
    {
        Pixels[I + 0] = Fill.B;
        Pixels[I + 1] = Fill.G;
        Pixels[I + 2] = Fill.R;
        Pixels[I + 3] = Fill.A;
    }
}

bool FImage::IsValid() const
{
    return Width > 0 && Height > 0 && Pixels.size() == size_t(Width) * size_t(Height) * BytesPerPixel;
}

FImagePixel FImage::GetPixel(int32 X, int32 Y) const
{
    if (X < 0 || Y < 0 || X >= Width || Y >= Height || !IsValid())
        return FImagePixel{};
    const uint8* P = &Pixels[PixelOffset(X, Y)];
    return FImagePixel{P[0], P[1], P[2], P[3]};
}

void FImage::SetPixel(int32 X, int32 Y, FImagePixel Pixel)
{
    if (X < 0 || Y < 0 || X >= Width || Y >= Height || !IsValid())
        return;
    uint8* P = &Pixels[PixelOffset(X, Y)];
    P[0] = Pixel.B;
    P[1] = Pixel.G;
    P[2] = Pixel.R;
    P[3] = Pixel.A;
}
