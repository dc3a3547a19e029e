#pragma once
// Small helpers shared by the overlay tests.

#include "Render/TextureRegistry.h"

#include <vector>

namespace SlateTest
{
// A W x H texture of one BGRA colour in the process's registry.
inline FTextureHandle MakeTexture(int32 W, int32 H, uint8 B = 255, uint8 G = 255, uint8 R = 255, uint8 A = 255)
{
    FTextureDesc Desc;
    Desc.Name = "SlateTestTexture";
    Desc.Width = W;
    Desc.Height = H;
    FTextureMip Mip;
    Mip.Width = W;
    Mip.Height = H;
    for (int32 I = 0; I < W * H; ++I)
        Mip.Pixels.insert(Mip.Pixels.end(), {B, G, R, A});
    std::vector<FTextureMip> Mips;
    Mips.push_back(std::move(Mip));
    return FTextureRegistry::Get().CreateTexture(Desc, std::move(Mips));
}

inline bool FileExists(const char* Path)
{
    FILE* F = std::fopen(Path, "rb");
    if (F)
        std::fclose(F);
    return F != nullptr;
}
}
