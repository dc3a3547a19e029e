#pragma once
// Run-time textures and render targets, by handle. Textures can be made at any time (before the
// renderer starts, in logic tests); the active back end uploads what changed before it draws.
// Pixels are 8-bit BGRA, rows top first, tightly packed. Mip chains come from the caller (mip 0
// first, each level half the size of the one before, at least 1x1). Render targets are RGBA
// 16-bit float, drawn by scene captures and sampled like any texture.
// The CPU copy of a texture's pixels is kept while the back end needs it (the null back end keeps
// it for inspection; the OpenGL back end frees it after the upload).
// A texture made from a source (pixels that can be had again, e.g. by decoding its file) holds no
// pixels until needed: a back end that draws with it asks for them at its first draw
// (UploadForDraw), and CopyMipPixels asks the source.
// Thread-safe: loaders may make textures off the game thread.

#include "Core/CoreTypes.h"
#include "Core/Math/LinearColor.h"
#include "Core/Name.h"
#include "Render/RenderHandles.h"
#include "Render/RenderSlotTable.h"

#include <functional>
#include <mutex>
#include <vector>

struct FImage;

enum class ETexturePixelFormat : uint8 { B8G8R8A8, FloatRGBA };   // FloatRGBA: RGBA16F render target
enum class ETextureFilter : uint8 { Nearest, Bilinear, Trilinear };
enum class ETextureAddress : uint8 { Wrap, Clamp, Mirror };

struct FTextureDesc
{
    FName Name;   // for logs and for callers that read a texture's name back
    int32 Width = 0;
    int32 Height = 0;
    ETexturePixelFormat Format = ETexturePixelFormat::B8G8R8A8;
    bool bSRGB = true;
    ETextureFilter Filter = ETextureFilter::Bilinear;
    ETextureAddress AddressX = ETextureAddress::Wrap;
    ETextureAddress AddressY = ETextureAddress::Wrap;
    bool bRenderTarget = false;
    FLinearColor ClearColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);   // render targets start as this
};

struct FTextureMip
{
    int32 Width = 0;
    int32 Height = 0;
    std::vector<uint8> Pixels;   // Width * Height * 4 bytes, BGRA
};

// Fills the full mip chain of a texture made from a source; false when the pixels cannot be had.
using FTextureSource = std::function<bool(std::vector<FTextureMip>& OutMips)>;

struct FTextureRegionUpdate
{
    int32 Mip = 0;
    int32 X = 0;
    int32 Y = 0;
    int32 Width = 0;
    int32 Height = 0;
    std::vector<uint8> Pixels;   // Width * Height * 4, packed
};

class FTextureRegistry
{
public:
    static FTextureRegistry& Get();

    // Checks the size and mip chain; an invalid request logs and answers the null handle.
    FTextureHandle CreateTexture(const FTextureDesc& Desc, std::vector<FTextureMip> Mips);
    // The same with a source that gives these pixels again: a back end that frees its copies
    // frees them at once and asks the source at the first draw.
    FTextureHandle CreateTexture(const FTextureDesc& Desc, std::vector<FTextureMip> Mips, FTextureSource Source);
    // A texture of Desc's size with NumMips levels whose pixels come from Source when first needed.
    FTextureHandle CreateTexture(const FTextureDesc& Desc, int32 NumMips, FTextureSource Source);
    // One mip from a decoded picture.
    FTextureHandle CreateTextureFromImage(const FImage& Image, FTextureDesc Desc);
    // Render target of Width x Height (each clamped to 1..8192), RGBA16F, no mips.
    FTextureHandle CreateRenderTarget(FName Name, int32 Width, int32 Height, const FLinearColor& ClearColor);
    void DestroyTexture(FTextureHandle Texture);

    // Copies a Width x Height block into mip Mip at (X, Y); SourcePitch is bytes per source row
    // (0: Width * 4). The region is clipped to the mip; false when nothing remains.
    bool UpdateRegion(FTextureHandle Texture, int32 Mip, int32 X, int32 Y, int32 Width, int32 Height,
                      const uint8* Source, int32 SourcePitch = 0);
    // Replaces the whole mip chain (the size may change).
    // Source, when given, gives these pixels again (see CreateTexture).
    bool UpdateMips(FTextureHandle Texture, std::vector<FTextureMip> Mips, FTextureSource Source = nullptr);
    // Replaces the whole texture with one of Width x Height and NumMips levels from Source.
    bool UpdateSource(FTextureHandle Texture, int32 Width, int32 Height, int32 NumMips, FTextureSource Source);

    [[nodiscard]] bool IsValid(FTextureHandle Texture) const;
    // Copy of the description; false for a stale handle.
    bool GetDesc(FTextureHandle Texture, FTextureDesc& OutDesc) const;
    [[nodiscard]] int32 GetNumMips(FTextureHandle Texture) const;
    // The CPU copy of mip Mip, if still held (the null back end keeps it); a texture made from a
    // source asks it.
    bool CopyMipPixels(FTextureHandle Texture, int32 Mip, FTextureMip& OutMip) const;
    [[nodiscard]] int32 Num() const;

    // ---- For back ends -------------------------------------------------------------------------
    struct FPendingUpload
    {
        FTextureHandle Handle;
        const FTextureDesc* Desc = nullptr;
        bool bFull = false;                                  // (re)create from Mips
        const std::vector<FTextureMip>* Mips = nullptr;      // valid when bFull
        const std::vector<FTextureRegionUpdate>* Regions = nullptr;
        bool bOnFirstDraw = false;   // bFull with no pixels yet: ask UploadForDraw before drawing with it
    };
    // Calls Release for every texture destroyed since the last call, then Upload for every texture
    // made or changed (so the back end never holds a scene's old and new textures at once). When bKeepCpuCopies is false, pixel copies are freed after Upload.
    void ProcessChanges(const std::function<void(const FPendingUpload&)>& Upload,
                        const std::function<void(FTextureHandle)>& Release, bool bKeepCpuCopies);
    // Has the source of a texture reported bOnFirstDraw fill its chain and calls Upload with it
    // (bFull), then frees the pixels again. False (logged once) when the source gives no pixels
    // of the texture's size, or the texture is gone or no longer from a source.
    bool UploadForDraw(FTextureHandle Texture, const std::function<void(const FPendingUpload&)>& Upload);
    // Calls Release for every texture destroyed since the last call, uploading nothing: a travel
    // frees the old scene's textures in the back end before the next scene loads and draws.
    void ProcessReleases(const std::function<void(FTextureHandle)>& Release);
    // Marks every live texture for a full upload (a new back end starting).
    void MarkAllForUpload();

private:
    struct FEntry
    {
        FTextureDesc Desc;
        std::vector<FTextureMip> Mips;
        int32 NumMips = 1;
        std::vector<FTextureRegionUpdate> PendingRegions;
        bool bFullUploadPending = true;
        bool bQueued = false;
        bool bCpuCopyReleased = false;
        FTextureSource Source;   // set while the pixels can be had from it (none held meanwhile)
        uint32 SourceSerial = 0; // tells a source replaced while it was decoding
    };
    uint32 NextSourceSerial = 1;
    mutable std::mutex Mutex;
    TRenderSlotTable<FTextureHandle, FEntry> Textures;
    std::vector<FTextureHandle> Dirty;
    std::vector<FTextureHandle> Destroyed;

    void QueueLocked(FTextureHandle Handle, FEntry& Entry);
    // Runs a source outside the lock and checks the chain against the texture's size.
    static bool FillFromSource(const FTextureSource& Source, const FTextureDesc& Desc, int32 NumMips,
                               std::vector<FTextureMip>& OutMips);
};
