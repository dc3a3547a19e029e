#pragma once
// UTexture2D: a 2D texture in 8-bit BGRA (rows top first, tightly packed).
//
// Run-time textures (CreateTransient, FImageUtils::ImportFileAsTexture2D) keep their pixels on
// the CPU in GetPlatformData(): the game fills or extends the mip chain there and calls
// UpdateResource() to send it to the renderer. UpdateTextureRegions sends a block of pixels
// straight away (and copies it into the CPU mip as well, so a later UpdateResource keeps it).
// A texture whose pixels are still those of the file it was imported from can give its CPU copy
// back once sent (ReleaseCpuPixels); anything that asks for the pixels again has the file decoded
// again, so it sees the same pixels either way.
// Textures loaded as assets read only their file's header at load; the renderer decodes the file
// when it first draws with them, and keeps no CPU copy.
// AddressX/AddressY, SRGB and Filter take effect at the next UpdateResource.

#include "Assets/Texture.h"

#include <functional>
#include <memory>
#include <vector>

struct FImage;

enum EPixelFormat : uint8
{
    PF_Unknown,
    PF_B8G8R8A8,
};

struct FTexture2DMipMap
{
    int32 SizeX = 0;
    int32 SizeY = 0;
    std::vector<uint8> Data;   // SizeX * SizeY * 4 bytes, BGRA
};

struct FTexturePlatformData
{
    int32 SizeX = 0;
    int32 SizeY = 0;
    EPixelFormat PixelFormat = PF_B8G8R8A8;
    std::vector<FTexture2DMipMap> Mips;   // mip 0 first, each half the size of the one before
};

// A block to copy: from (SrcX, SrcY) of the source data to (DestX, DestY) of the mip.
struct FUpdateTextureRegion2D
{
    int32 DestX = 0;
    int32 DestY = 0;
    int32 SrcX = 0;
    int32 SrcY = 0;
    int32 Width = 0;
    int32 Height = 0;
};

class UTexture2D : public UTexture
{
    MORVEK_CLASS(UTexture2D, UTexture)
public:
    TextureAddress AddressX = TA_Wrap;
    TextureAddress AddressY = TA_Wrap;

    // A run-time texture of SizeX x SizeY (1..8192 each) with one transparent-black mip on the
    // CPU and no render texture until UpdateResource. Null for a bad size or another format.
    // Owned by Outer (see NewObject); with no outer it lives until destroyed.
    [[nodiscard]] static UTexture2D* CreateTransient(int32 SizeX, int32 SizeY, EPixelFormat Format = PF_B8G8R8A8,
                                                     FName Name = NAME_None, UObject* Outer = nullptr);

    // The CPU pixels of a run-time texture; null for a texture loaded as an asset. Pixels given
    // back by ReleaseCpuPixels are decoded again from the file first (null, logged, if the file no
    // longer gives a picture of this size) and held until released again. Writable access means
    // the pixels may no longer be the file's, so they are not given back after it.
    [[nodiscard]] FTexturePlatformData* GetPlatformData();
    [[nodiscard]] const FTexturePlatformData* GetPlatformData() const;
    // False once the CPU pixels have been given back (until something asks for them again).
    [[nodiscard]] bool HoldsCpuPixels() const { return PlatformData && !PlatformData->Mips.empty(); }

    [[nodiscard]] int32 GetSizeX() const { return SizeX; }
    [[nodiscard]] int32 GetSizeY() const { return SizeY; }
    [[nodiscard]] int32 GetNumMips() const { return NumMips; }
    [[nodiscard]] EPixelFormat GetPixelFormat() const { return PF_B8G8R8A8; }
    int32 GetSurfaceWidth() const override { return SizeX; }
    int32 GetSurfaceHeight() const override { return SizeY; }

    // Sends the CPU mip chain and the sampler settings to the renderer. The size follows mip 0.
    // Pixels still the file's, held or given back, are not copied: the renderer decodes the file
    // when it first draws with the texture. Does nothing (logged) without platform data or with a
    // malformed mip chain.
    void UpdateResource() override;

    // Copies NumRegions blocks of SrcData (SrcPitch bytes per row, SrcBpp must be 4) into mip
    // MipIndex, clipped to it. Needs a render texture (UpdateResource first). DataCleanup, when
    // given, is called once the data has been consumed (before this returns).
    void UpdateTextureRegions(int32 MipIndex, uint32 NumRegions, const FUpdateTextureRegion2D* Regions,
                              uint32 SrcPitch, uint32 SrcBpp, const uint8* SrcData,
                              const std::function<void(uint8*, const FUpdateTextureRegion2D*)>& DataCleanup = {});

    // Asset loading: makes the render texture from a decoded picture, with a full mip chain
    // (2 x 2 box filter) when bWithMips, and keeps no CPU copy.
    bool InitFromImage(const FImage& Image, bool bWithMips);
    // The same, taking the picture's pixels rather than copying them.
    bool InitFromImage(FImage&& Image, bool bWithMips);
    // Asset loading from a PNG or JPEG file: the size comes from the file's header, and the file
    // is decoded (and its chain made) only when the renderer first draws with the texture; no
    // pixels are held until then. False, logged, for a file whose header gives no picture.
    bool InitFromFile(const FString& File, bool bWithMips);
    // Run-time import: the picture becomes the single CPU mip; UpdateResource is left to the caller.
    // SourceFile names the file the picture was decoded from, which lets ReleaseCpuPixels give the
    // pixels back; empty when the picture comes from elsewhere.
    bool InitPlatformDataFromImage(const FImage& Image, const FString& SourceFile = FString());
    // The same, taking the picture's pixels rather than copying them.
    bool InitPlatformDataFromImage(FImage&& Image, const FString& SourceFile = FString());
    // Run-time import of a PNG or JPEG file without decoding it: the size comes from its header
    // and the CPU pixels start given back (see ReleaseCpuPixels), so the file is decoded only when
    // something reads them or the renderer first draws with the texture. False, logged, for a file
    // whose header gives no picture of a usable size.
    bool InitPlatformDataFromFile(const FString& File);

    // Adds the full mip chain below the single CPU mip (2 x 2 box filter rounding to nearest, the
    // last column or row repeated when a side is odd or 1). Does nothing unless there is exactly
    // one CPU mip. UpdateResource is left to the caller.
    void BuildMipChain();

    // Gives back the CPU pixels of a texture whose pixels are its source file's (with the mip
    // chain BuildMipChain made, if any) once UpdateResource has sent them. The render texture is
    // kept. False, keeping the pixels, for a texture with no source file, pixels changed since
    // (writable GetPlatformData, UpdateTextureRegions) or none sent yet.
    bool ReleaseCpuPixels();

private:
    // Decodes SourceFile again into the given-back CPU mips; false (logged) when it cannot.
    bool RestoreCpuPixels() const;
    // Points the render texture at File's picture (Count levels), decoded at its first draw.
    bool SendFromFile(const FString& File, int32 Width, int32 Height, int32 Count, bool bKeepHandle);

    mutable std::unique_ptr<FTexturePlatformData> PlatformData;
    FString SourceFile;          // empty once the CPU pixels may differ from the file's
    int32 SourceMipCount = 0;    // the CPU mips a restore rebuilds (1, or the full chain)
    bool bCpuPixelsSent = false;
    int32 SizeX = 0;
    int32 SizeY = 0;
    int32 NumMips = 0;
};
