/*
 * Keeps textures and render targets in a slot table and passes their changes to a graphics back
 * end. Create and update calls store pixels or a source in an entry and queue its handle in Dirty;
 * a destroy puts the handle in Destroyed. ProcessChanges later drains both lists through
 * callbacks, and entries it reports with bOnFirstDraw get their pixels through UploadForDraw. One
 * mutex guards the table, both lists and the serial counter. It is not recursive, so the Upload
 * and Release callbacks, which run with it held, must not call back into the registry.
 */
#include "Render/TextureRegistry.h"

#include "Image/Image.h"
#include "Render/RenderLog.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32 MaxTextureSize = 8192;

// Halves the expected size level by level, rounding down but not below 1. For 5x3 the levels are
// 5x3, 2x1 and 1x1, with 60, 8 and 4 bytes. The chain may stop early: a lone mip 0 passes.
bool ValidateMips(const FTextureDesc& Desc, const std::vector<FTextureMip>& Mips)
{
    if (Desc.Width <= 0 || Desc.Height <= 0 || Desc.Width > MaxTextureSize || Desc.Height > MaxTextureSize)
    {
        UE_LOG(LogRender, Warning, "Texture %s: bad size %dx%d", Desc.Name.ToString().c_str(), Desc.Width, Desc.Height);
        return false;
    }
    if (Mips.empty())
    {
        UE_LOG(LogRender, Warning, "Texture %s: no pixels", Desc.Name.ToString().c_str());
        return false;
    }
    int32 W = Desc.Width, H = Desc.Height;
    for (size_t I = 0; I < Mips.size(); ++I)
    {
        const FTextureMip& Mip = Mips[I];
        if (Mip.Width != W || Mip.Height != H || Mip.Pixels.size() != size_t(W) * size_t(H) * 4)
        {
            UE_LOG(LogRender, Warning, "Texture %s: mip %zu is %dx%d with %zu bytes, expected %dx%d",
                   Desc.Name.ToString().c_str(), I, Mip.Width, Mip.Height, Mip.Pixels.size(), W, H);
            return false;
        }
        // Halving 1x1 gives 1x1 again, so without this check a chain could go on with further 1x1
        // levels and still pass.
        if (W == 1 && H == 1 && I + 1 < Mips.size())
        {
            UE_LOG(LogRender, Warning, "Texture %s: mips below 1x1", Desc.Name.ToString().c_str());
            return false;
        }
        W = std::max(1, W / 2);
        H = std::max(1, H / 2);
    }
    return true;
}
}

FTextureRegistry& FTextureRegistry::Get()
{
    static FTextureRegistry Registry;
    return Registry;
}

// The caller must hold Mutex. bQueued mirrors membership of Dirty, so a texture changed many times
// between two ProcessChanges calls is listed once.
void FTextureRegistry::QueueLocked(FTextureHandle Handle, FEntry& Entry)
{
    if (!Entry.bQueued)
    {
        Entry.bQueued = true;
        Dirty.push_back(Handle);
    }
}

FTextureHandle FTextureRegistry::CreateTexture(const FTextureDesc& InDesc, std::vector<FTextureMip> Mips)
{
    return CreateTexture(InDesc, std::move(Mips), FTextureSource());
}

FTextureHandle FTextureRegistry::CreateTexture(const FTextureDesc& InDesc, std::vector<FTextureMip> Mips, FTextureSource Source)
{
    FTextureDesc Desc = InDesc;
    Desc.Format = ETexturePixelFormat::B8G8R8A8;
    Desc.bRenderTarget = false;
    if (!ValidateMips(Desc, Mips))
        return FTextureHandle();
    std::lock_guard Lock(Mutex);
    FEntry Entry;
    Entry.Desc = Desc;
    Entry.NumMips = static_cast<int32>(Mips.size());
    Entry.Mips = std::move(Mips);
    Entry.Source = std::move(Source);
    Entry.SourceSerial = NextSourceSerial++;
    const FTextureHandle Handle = Textures.Add(std::move(Entry));
    // The entry was moved into the table, so the stored one is looked up. It starts with
    // bFullUploadPending set, so queuing it is enough to have the whole chain uploaded.
    QueueLocked(Handle, *Textures.Find(Handle));
    return Handle;
}

// Only the numbers can be checked here, as there are no pixels yet. A source that later gives
// another size or level count fails in FillFromSource, long after the caller got a valid handle.
FTextureHandle FTextureRegistry::CreateTexture(const FTextureDesc& InDesc, int32 NumMips, FTextureSource Source)
{
    FTextureDesc Desc = InDesc;
    Desc.Format = ETexturePixelFormat::B8G8R8A8;
    Desc.bRenderTarget = false;
    if (Desc.Width <= 0 || Desc.Height <= 0 || Desc.Width > MaxTextureSize || Desc.Height > MaxTextureSize || NumMips < 1 ||
        !Source)
    {
        UE_LOG(LogRender, Warning, "Texture %s: bad size %dx%d, %d mips or no source", Desc.Name.ToString().c_str(),
               Desc.Width, Desc.Height, NumMips);
        return FTextureHandle();
    }
    std::lock_guard Lock(Mutex);
    FEntry Entry;
    Entry.Desc = Desc;
    Entry.NumMips = NumMips;
    Entry.Source = std::move(Source);
    Entry.SourceSerial = NextSourceSerial++;
    const FTextureHandle Handle = Textures.Add(std::move(Entry));
    QueueLocked(Handle, *Textures.Find(Handle));
    return Handle;
}

bool FTextureRegistry::FillFromSource(const FTextureSource& Source, const FTextureDesc& Desc, int32 NumMips,
                                      std::vector<FTextureMip>& OutMips)
{
    OutMips.clear();
    // The order matters: an empty std::function must not be called, and the chain is examined only
    // once the source reports success. On failure OutMips is emptied, so callers get the full
    // checked chain or nothing.
    if (!Source || !Source(OutMips) || int32(OutMips.size()) != NumMips || !ValidateMips(Desc, OutMips))
    {
        UE_LOG(LogRender, Warning, "Texture %s: its source gives no %dx%d picture with %d mips",
               Desc.Name.ToString().c_str(), Desc.Width, Desc.Height, NumMips);
        OutMips.clear();
        return false;
    }
    return true;
}

FTextureHandle FTextureRegistry::CreateTextureFromImage(const FImage& Image, FTextureDesc Desc)
{
    if (!Image.IsValid())
    {
        UE_LOG(LogRender, Warning, "Texture %s: the picture is empty", Desc.Name.ToString().c_str());
        return FTextureHandle();
    }
    Desc.Width = Image.Width;
    Desc.Height = Image.Height;
    FTextureMip Mip;
    Mip.Width = Image.Width;
    Mip.Height = Image.Height;
    Mip.Pixels = Image.Pixels;
    std::vector<FTextureMip> Mips;
    Mips.push_back(std::move(Mip));
    return CreateTexture(Desc, std::move(Mips));
}

// A bad size is clamped, not refused: 0 becomes 1 and 10000 becomes 8192. The entry holds neither
// mips nor a source, so CopyMipPixels answers false for it.
FTextureHandle FTextureRegistry::CreateRenderTarget(FName Name, int32 Width, int32 Height, const FLinearColor& ClearColor)
{
    FEntry Entry;
    Entry.Desc.Name = Name;
    Entry.Desc.Width = std::clamp(Width, 1, MaxTextureSize);
    Entry.Desc.Height = std::clamp(Height, 1, MaxTextureSize);
    Entry.Desc.Format = ETexturePixelFormat::FloatRGBA;
    Entry.Desc.bSRGB = false;
    Entry.Desc.Filter = ETextureFilter::Bilinear;
    Entry.Desc.AddressX = Entry.Desc.AddressY = ETextureAddress::Clamp;
    Entry.Desc.bRenderTarget = true;
    Entry.Desc.ClearColor = ClearColor;
    std::lock_guard Lock(Mutex);
    const FTextureHandle Handle = Textures.Add(std::move(Entry));
    QueueLocked(Handle, *Textures.Find(Handle));
    return Handle;
}

void FTextureRegistry::DestroyTexture(FTextureHandle Texture)
{
    std::lock_guard Lock(Mutex);
    // Queued only when Remove succeeds, so destroying a texture twice does not release it twice.
    // Release can also be given a texture that was never uploaded.
    if (Textures.Remove(Texture))
        Destroyed.push_back(Texture);
}

// Clips the block, brings held pixels up to date, then queues the block for the back end. The
// block is copied, so Source need only live until the call returns.
bool FTextureRegistry::UpdateRegion(FTextureHandle Texture, int32 Mip, int32 X, int32 Y, int32 Width, int32 Height,
                                    const uint8* Source, int32 SourcePitch)
{
    if (!Source)
        return false;
    std::lock_guard Lock(Mutex);
    FEntry* Entry = Textures.Find(Texture);
    if (!Entry || Entry->Desc.bRenderTarget)
        return false;
    const int32 NumMips = Entry->NumMips;
    if (Mip < 0 || Mip >= NumMips)
        return false;
    // Gives the same sizes as the repeated halving in ValidateMips: a height of 3 is 1 at mip 1,
    // and at mip 2 the shift gives 0, raised to 1.
    const int32 MipW = std::max(1, Entry->Desc.Width >> Mip), MipH = std::max(1, Entry->Desc.Height >> Mip);
    if (SourcePitch <= 0)
        SourcePitch = Width * 4;
    // Clip to the mip, moving the source start with the clipped corner.
    int32 X0 = std::max(X, 0), Y0 = std::max(Y, 0);
    // With X = -2, Width = 8 and a mip 4 wide, X0 is 0 and X1 is 4: Start moves 2 pixels (8 bytes)
    // along the row and 4 columns are copied. A block wholly outside gives X1 <= X0.
    const int32 X1 = std::min(X + Width, MipW), Y1 = std::min(Y + Height, MipH);
    if (X1 <= X0 || Y1 <= Y0)
        return false;
    const uint8* Start = Source + size_t(Y0 - Y) * SourcePitch + size_t(X0 - X) * 4;
    // The pixels are held here, so the source need not run. If it stayed set, ProcessChanges could
    // defer to it and the change would be lost.
    if (Entry->Source && !Entry->Mips.empty())
        Entry->Source = nullptr;   // changed pixels are no longer the source's
    if (Entry->Source)
    {
        // Changed pixels are no longer the source's: hold them from here on.
        std::vector<FTextureMip> Mips;
        if (!FillFromSource(Entry->Source, Entry->Desc, Entry->NumMips, Mips))
            return false;
        Entry->Mips = std::move(Mips);
        Entry->Source = nullptr;
        Entry->bCpuCopyReleased = false;
        Entry->bFullUploadPending = true;
    }
    FTextureRegionUpdate Region;
    Region.Mip = Mip;
    Region.X = X0;
    Region.Y = Y0;
    Region.Width = X1 - X0;
    Region.Height = Y1 - Y0;
    Region.Pixels.resize(size_t(Region.Width) * Region.Height * 4);
    for (int32 Row = 0; Row < Region.Height; ++Row)
        std::memcpy(&Region.Pixels[size_t(Row) * Region.Width * 4], Start + size_t(Row) * SourcePitch,
                    size_t(Region.Width) * 4);
    if (!Entry->bCpuCopyReleased && Mip < static_cast<int32>(Entry->Mips.size()))
    {
        FTextureMip& Target = Entry->Mips[Mip];
        for (int32 Row = 0; Row < Region.Height; ++Row)
            std::memcpy(&Target.Pixels[(size_t(Region.Y + Row) * MipW + Region.X) * 4],
                        &Region.Pixels[size_t(Row) * Region.Width * 4], size_t(Region.Width) * 4);
    }
    // A pending full upload takes its pixels from the mips patched above, so the block is queued
    // on its own only when none is due.
    if (!Entry->bFullUploadPending)
        Entry->PendingRegions.push_back(std::move(Region));
    QueueLocked(Texture, *Entry);
    return true;
}

bool FTextureRegistry::UpdateMips(FTextureHandle Texture, std::vector<FTextureMip> Mips, FTextureSource Source)
{
    std::lock_guard Lock(Mutex);
    FEntry* Entry = Textures.Find(Texture);
    if (!Entry || Entry->Desc.bRenderTarget || Mips.empty())
        return false;
    // Validation works on a copy of the description, so a bad chain leaves the entry untouched.
    // Only the size changes; name, filter and addressing stay.
    FTextureDesc Desc = Entry->Desc;
    Desc.Width = Mips[0].Width;
    Desc.Height = Mips[0].Height;
    if (!ValidateMips(Desc, Mips))
        return false;
    Entry->Desc = Desc;
    Entry->NumMips = static_cast<int32>(Mips.size());
    Entry->Mips = std::move(Mips);
    // Blocks queued earlier belong to the old pixels and would overwrite parts of the new ones.
    Entry->PendingRegions.clear();
    Entry->bFullUploadPending = true;
    Entry->bCpuCopyReleased = false;
    Entry->Source = std::move(Source);
    // A new serial makes an UploadForDraw that is still decoding the old source drop its result.
    Entry->SourceSerial = NextSourceSerial++;
    QueueLocked(Texture, *Entry);
    return true;
}

// Frees the held pixels at once and leaves the new ones to be decoded when needed. The handle
// stays the same, and bad arguments answer false before the entry is touched.
bool FTextureRegistry::UpdateSource(FTextureHandle Texture, int32 Width, int32 Height, int32 NumMips, FTextureSource Source)
{
    std::lock_guard Lock(Mutex);
    FEntry* Entry = Textures.Find(Texture);
    if (!Entry || Entry->Desc.bRenderTarget || !Source || Width <= 0 || Height <= 0 || Width > MaxTextureSize ||
        Height > MaxTextureSize || NumMips < 1)
        return false;
    Entry->Desc.Width = Width;
    Entry->Desc.Height = Height;
    Entry->NumMips = NumMips;
    Entry->Mips.clear();
    Entry->Mips.shrink_to_fit();
    Entry->PendingRegions.clear();
    Entry->bFullUploadPending = true;
    Entry->bCpuCopyReleased = false;
    Entry->Source = std::move(Source);
    Entry->SourceSerial = NextSourceSerial++;
    QueueLocked(Texture, *Entry);
    return true;
}

// Copies the source and size under the lock, decodes without it, then locks again and checks that
// the entry still wants these pixels. They live in a local vector freed on return, so Upload must
// use them before it returns, and a later call decodes again.
bool FTextureRegistry::UploadForDraw(FTextureHandle Texture, const std::function<void(const FPendingUpload&)>& Upload)
{
    FTextureSource Source;
    FTextureDesc Desc;
    int32 NumMips = 0;
    uint32 Serial = 0;
    {
        std::lock_guard Lock(Mutex);
        const FEntry* Entry = Textures.Find(Texture);
        if (!Entry || !Entry->Source)
            return false;
        Source = Entry->Source;
        Desc = Entry->Desc;
        NumMips = Entry->NumMips;
        Serial = Entry->SourceSerial;
    }
    // Decoded outside the lock: loaders keep making textures meanwhile.
    std::vector<FTextureMip> Mips;
    const bool bFilled = FillFromSource(Source, Desc, NumMips, Mips);
    std::lock_guard Lock(Mutex);
    FEntry* Entry = Textures.Find(Texture);
    // The texture may have been destroyed or changed during the decode. If Serial is 7 and
    // UpdateSource has since set 8, these mips are stale and are dropped; the newer source was
    // queued by its own update.
    if (!Entry || !Entry->Source || Entry->SourceSerial != Serial)
        return false;
    if (!bFilled)
    {
        Entry->Source = nullptr;   // asked once: the texture samples as missing from here on
        return false;
    }
    FPendingUpload Pending;
    Pending.Handle = Texture;
    Pending.Desc = &Entry->Desc;
    Pending.bFull = true;
    Pending.Mips = &Mips;
    Pending.Regions = &Entry->PendingRegions;
    if (Upload)
        Upload(Pending);
    return true;
}

bool FTextureRegistry::IsValid(FTextureHandle Texture) const
{
    std::lock_guard Lock(Mutex);
    return Textures.Find(Texture) != nullptr;
}

bool FTextureRegistry::GetDesc(FTextureHandle Texture, FTextureDesc& OutDesc) const
{
    std::lock_guard Lock(Mutex);
    const FEntry* Entry = Textures.Find(Texture);
    if (!Entry)
        return false;
    OutDesc = Entry->Desc;
    return true;
}

int32 FTextureRegistry::GetNumMips(FTextureHandle Texture) const
{
    std::lock_guard Lock(Mutex);
    const FEntry* Entry = Textures.Find(Texture);
    if (!Entry)
        return 0;
    return Entry->NumMips;
}

bool FTextureRegistry::CopyMipPixels(FTextureHandle Texture, int32 Mip, FTextureMip& OutMip) const
{
    std::lock_guard Lock(Mutex);
    const FEntry* Entry = Textures.Find(Texture);
    // Decodes the whole chain to hand out one level and stores nothing in the entry, so the next
    // call decodes again.
    if (Entry && Entry->Source && Entry->Mips.empty() && Mip >= 0 && Mip < Entry->NumMips)
    {
        std::vector<FTextureMip> Mips;
        if (!FillFromSource(Entry->Source, Entry->Desc, Entry->NumMips, Mips))
            return false;
        OutMip = std::move(Mips[size_t(Mip)]);
        return true;
    }
    if (!Entry || Entry->bCpuCopyReleased || Mip < 0 || Mip >= static_cast<int32>(Entry->Mips.size()))
        return false;
    OutMip = Entry->Mips[Mip];
    return true;
}

int32 FTextureRegistry::Num() const
{
    std::lock_guard Lock(Mutex);
    return Textures.Num();
}

void FTextureRegistry::ProcessChanges(const std::function<void(const FPendingUpload&)>& Upload,
                                      const std::function<void(FTextureHandle)>& Release, bool bKeepCpuCopies)
{
    std::lock_guard Lock(Mutex);
    // Releases first: at a travel the old scene's textures go before the next scene's are
    // uploaded, so the driver never holds both.
    for (FTextureHandle Handle : Destroyed)
        if (Release)
            Release(Handle);
    Destroyed.clear();
    for (FTextureHandle Handle : Dirty)
    {
        // A texture changed and then destroyed before this call is still listed in Dirty, but its
        // entry is gone.
        FEntry* Entry = Textures.Find(Handle);
        if (!Entry)
            continue;
        FPendingUpload Pending;
        Pending.Handle = Handle;
        Pending.Desc = &Entry->Desc;
        Pending.bFull = Entry->bFullUploadPending;
        Pending.Mips = &Entry->Mips;
        Pending.Regions = &Entry->PendingRegions;
        // Held mips go up now if copies are kept. If there are none, or they are about to be
        // freed, a texture with a source waits for UploadForDraw, so one that is never drawn costs
        // no upload.
        Pending.bOnFirstDraw = Entry->bFullUploadPending && Entry->Source && (Entry->Mips.empty() || !bKeepCpuCopies);
        if (Upload)
            Upload(Pending);
        Entry->bFullUploadPending = false;
        Entry->PendingRegions.clear();
        Entry->bQueued = false;
        // Once freed, pixels can be had again only from a source; without one, CopyMipPixels
        // answers false from here on.
        if (!bKeepCpuCopies && !Entry->Desc.bRenderTarget)
        {
            Entry->Mips.clear();
            Entry->Mips.shrink_to_fit();
            Entry->bCpuCopyReleased = true;
        }
    }
    Dirty.clear();
}

// Leaves Dirty alone, so uploads wait for the next ProcessChanges. Emptying Destroyed keeps that
// call from releasing the same handles again.
void FTextureRegistry::ProcessReleases(const std::function<void(FTextureHandle)>& Release)
{
    std::lock_guard Lock(Mutex);
    for (FTextureHandle Handle : Destroyed)
        if (Release)
            Release(Handle);
    Destroyed.clear();
}

void FTextureRegistry::MarkAllForUpload()
{
    std::lock_guard Lock(Mutex);
    Textures.ForEach([this](FTextureHandle Handle, FEntry& Entry) {
        Entry.bFullUploadPending = true;
        // The full upload replaces the whole texture, so single blocks are no longer needed.
        Entry.PendingRegions.clear();
        QueueLocked(Handle, Entry);
    });
}
