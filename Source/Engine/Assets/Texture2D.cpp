/*
 * Builds 2D textures from memory, decoded images or picture files and sends them to the texture
 * registry. Pixels can sit in the CPU mips of PlatformData, or be left in the file and decoded
 * through an FTextureSource. SourceFile links the two: while it is set, ReleaseCpuPixels may drop
 * sent CPU mips and RestoreCpuPixels can read them back. Handing out writable data or updating a
 * region clears it, and the CPU copy then has to stay. UpdateResource sends what PlatformData
 * describes, while InitFromImage and InitFromFile send directly without filling PlatformData.
 */
#include "Assets/Texture2D.h"

#include "Assets/AssetsLog.h"
#include "Image/Image.h"
#include "Image/ImageLoader.h"
#include "Object/Class.h"
#include "Render/TextureRegistry.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// Largest accepted side in pixels; a single level of that size takes 8192 * 8192 * 4 bytes, or 256
// MiB.
constexpr int32 MaxTextureSize = 8192;

ETextureFilter ToRenderFilter(TextureFilter Filter, int32 NumMips)
{
    switch (Filter)
    {
    case TF_Nearest: return ETextureFilter::Nearest;
    case TF_Bilinear: return ETextureFilter::Bilinear;
    case TF_Trilinear: return ETextureFilter::Trilinear;
    // Leaves the switch so that the level count decides below.
    case TF_Default: break;
    }
    return NumMips > 1 ? ETextureFilter::Trilinear : ETextureFilter::Bilinear;
}

ETextureAddress ToRenderAddress(TextureAddress Address)
{
    switch (Address)
    {
    case TA_Clamp: return ETextureAddress::Clamp;
    case TA_Mirror: return ETextureAddress::Mirror;
    case TA_Wrap: break;
    }
    return ETextureAddress::Wrap;
}

// Size and name are not compared, so a texture that differs only in those is updated under its
// existing handle.
bool SameSampler(const FTextureDesc& A, const FTextureDesc& B)
{
    return A.bSRGB == B.bSRGB && A.Filter == B.Filter && A.AddressX == B.AddressX && A.AddressY == B.AddressY;
}

// The next level of a chain: a 2 x 2 box filter rounding to nearest, the last column or row
// repeated when a side is odd or 1.
std::vector<uint8> HalvePixels(const std::vector<uint8>& Source, int32 Width, int32 Height, int32& OutWidth, int32& OutHeight)
{
    // Rounds down but stops at 1: a 4 x 1 level gives 2 x 1, then 1 x 1.
    OutWidth = std::max(1, Width / 2);
    OutHeight = std::max(1, Height / 2);
    std::vector<uint8> Out(size_t(OutWidth) * size_t(OutHeight) * 4);
    // The clamp keeps reads inside the source: with a Height of 1, row 1 reads row 0 again and the
    // filter averages just two columns.
    auto Texel = [&](int32 X, int32 Y) {
        return &Source[(size_t(std::min(Y, Height - 1)) * size_t(Width) + size_t(std::min(X, Width - 1))) * 4];
    };
    for (int32 Y = 0; Y < OutHeight; ++Y)
        for (int32 X = 0; X < OutWidth; ++X)
        {
            const uint8* P = Texel(2 * X, 2 * Y);
            const uint8* Q = Texel(2 * X + 1, 2 * Y);
            const uint8* R = Texel(2 * X, 2 * Y + 1);
            const uint8* S = Texel(2 * X + 1, 2 * Y + 1);
            uint8* D = &Out[(size_t(Y) * size_t(OutWidth) + size_t(X)) * 4];
            // Adding 2 before the shift does the rounding: 1, 2, 2 and 2 sum to 7, and (7 + 2) >>
            // 2 is 2 where 7 >> 2 would be 1. The stored bytes are averaged as they are, with no
            // sRGB conversion.
            for (int32 C = 0; C < 4; ++C)
                D[C] = uint8((P[C] + Q[C] + R[C] + S[C] + 2) >> 2);
        }
    return Out;
}

FTextureMip HalveMip(const FTextureMip& Source)
{
    FTextureMip Out;
    Out.Pixels = HalvePixels(Source.Pixels, Source.Width, Source.Height, Out.Width, Out.Height);
    return Out;
}

// Chain length a full chain of a Width x Height picture has (down to 1 x 1).
int32 FullChainLength(int32 Width, int32 Height)
{
    // An 8 x 2 picture counts 4: 8 x 2, 4 x 1, 2 x 1, 1 x 1. The halving must match HalvePixels,
    // because this count is given to the registry before the levels exist.
    int32 Count = 1;
    for (int32 W = Width, H = Height; W > 1 || H > 1; W = std::max(1, W / 2), H = std::max(1, H / 2))
        ++Count;
    return Count;
}

// The file's picture decoded again with NumMips levels, when the render texture first needs it.
FTextureSource MakeFileSource(const FString& File, int32 NumMips)
{
    // File and NumMips are captured by value, so the function does not depend on the texture
    // object when it runs later.
    return [File, NumMips](std::vector<FTextureMip>& OutMips) {
        FImage Image;
        if (!FImageLoader::LoadFromFile(File, Image))
            return false;
        // Top is finished before the loop below, since adding levels can move the elements and
        // leave this reference dangling.
        FTextureMip& Top = OutMips.emplace_back();
        Top.Width = Image.Width;
        Top.Height = Image.Height;
        Top.Pixels = std::move(Image.Pixels);
        while (int32(OutMips.size()) < NumMips && (OutMips.back().Width > 1 || OutMips.back().Height > 1))
            OutMips.push_back(HalveMip(OutMips.back()));
        return true;
    };
}

// Appends levels below the last CPU mip until the chain holds Count levels or reaches 1 x 1.
void ExtendMipChain(std::vector<FTexture2DMipMap>& Mips, size_t Count)
{
    while (!Mips.empty() && Mips.size() < Count && (Mips.back().SizeX > 1 || Mips.back().SizeY > 1))
    {
        FTexture2DMipMap Level;
        const FTexture2DMipMap& Above = Mips.back();
        // The level is built in full before push_back, which may reallocate Mips and leave Above
        // dangling.
        Level.Data = HalvePixels(Above.Data, Above.SizeX, Above.SizeY, Level.SizeX, Level.SizeY);
        Mips.push_back(std::move(Level));
    }
}
}

MORVEK_IMPLEMENT_CLASS(UTexture2D, CLASS_None)
{
}

UTexture2D* UTexture2D::CreateTransient(int32 InSizeX, int32 InSizeY, EPixelFormat Format, FName Name, UObject* Outer)
{
    // One format is accepted because the pixel code here counts four bytes a pixel.
    if (InSizeX <= 0 || InSizeY <= 0 || InSizeX > MaxTextureSize || InSizeY > MaxTextureSize || Format != PF_B8G8R8A8)
    {
        UE_LOG(LogAssets, Warning, "CreateTransient: refused %dx%d texture of format %d", InSizeX, InSizeY, int32(Format));
        return nullptr;
    }
    UTexture2D* Texture = NewObject<UTexture2D>(Outer, nullptr, Name, RF_Transient);
    if (!Texture)
        return nullptr;
    auto Data = std::make_unique<FTexturePlatformData>();
    Data->SizeX = InSizeX;
    Data->SizeY = InSizeY;
    Data->PixelFormat = Format;
    FTexture2DMipMap& Mip = Data->Mips.emplace_back();
    Mip.SizeX = InSizeX;
    Mip.SizeY = InSizeY;
    // Every byte starts at zero, which is transparent black. The renderer gets nothing until
    // UpdateResource is called.
    Mip.Data.assign(size_t(InSizeX) * size_t(InSizeY) * 4, 0);
    Texture->PlatformData = std::move(Data);
    Texture->SizeX = InSizeX;
    Texture->SizeY = InSizeY;
    Texture->NumMips = 1;
    return Texture;
}

FTexturePlatformData* UTexture2D::GetPlatformData()
{
    // The cast picks the const overload, which reads released pixels back; without it this method
    // would call itself. It has to run while SourceFile is still set.
    if (!static_cast<const UTexture2D*>(this)->GetPlatformData())
        return nullptr;
    // The caller may now write to the pixels, so they can no longer be taken from the file:
    // ReleaseCpuPixels will refuse and UpdateResource will send the CPU copy.
    SourceFile.clear();
    return PlatformData.get();
}

const FTexturePlatformData* UTexture2D::GetPlatformData() const
{
    // PlatformData with no mips means the pixels were released or not read yet, so the first
    // access decodes the file. A failure leaves the list empty, and the next access tries again.
    if (PlatformData && PlatformData->Mips.empty() && !RestoreCpuPixels())
        return nullptr;
    return PlatformData.get();
}

bool UTexture2D::RestoreCpuPixels() const
{
    FImage Image;
    // The size is checked because the file may have changed on disk since it was recorded. The
    // caller has already made sure that PlatformData is set.
    if (SourceFile.empty() || !FImageLoader::LoadFromFile(SourceFile, Image) || Image.Width != PlatformData->SizeX ||
        Image.Height != PlatformData->SizeY)
    {
        UE_LOG(LogAssets, Warning, "Texture %s: %s no longer gives its %dx%d picture", GetName().c_str(), SourceFile.c_str(),
               PlatformData->SizeX, PlatformData->SizeY);
        return false;
    }
    FTexture2DMipMap& Top = PlatformData->Mips.emplace_back();
    Top.SizeX = Image.Width;
    Top.SizeY = Image.Height;
    Top.Data = std::move(Image.Pixels);
    // Rebuilds as many levels as were held at release, so callers find the same chain as before.
    ExtendMipChain(PlatformData->Mips, size_t(std::max(SourceMipCount, 1)));
    return true;
}

bool UTexture2D::ReleaseCpuPixels()
{
    // With nothing held, the answer is whether the file could give the pixels back, so a second
    // release also returns true.
    if (!PlatformData || PlatformData->Mips.empty())
        return PlatformData != nullptr && !SourceFile.empty();
    // Pixels with no file behind them would be lost for good, and unsent ones are still waiting
    // for UpdateResource.
    if (SourceFile.empty() || !bCpuPixelsSent)
        return false;
    // Must be taken before the list is cleared; RestoreCpuPixels and UpdateResource use it as the
    // chain length.
    SourceMipCount = int32(PlatformData->Mips.size());
    PlatformData->Mips.clear();
    PlatformData->Mips.shrink_to_fit();
    return true;
}

void UTexture2D::BuildMipChain()
{
    // The const overload is used so that SourceFile stays set: the added levels are computed from
    // the picture and can be computed again after a release.
    const FTexturePlatformData* Data = static_cast<const UTexture2D*>(this)->GetPlatformData();
    if (!Data || Data->Mips.size() != 1)
        return;
    // The largest size_t means no limit, so the chain runs down to 1 x 1: an 8 x 8 picture ends
    // with 4 levels.
    ExtendMipChain(PlatformData->Mips, ~size_t(0));
    // The renderer does not have the new levels yet, so ReleaseCpuPixels must wait for the next
    // UpdateResource.
    bCpuPixelsSent = false;
}

void UTexture2D::UpdateResource()
{
    // Pixels still the file's, held or given back, reach the driver straight from the file at
    // their first draw: the renderer is handed no copy of them (a full-screen picture would
    // otherwise sit in memory three times over as it loads).
    int32 FileX = 0, FileY = 0;
    // Only the size is read from the file here. If it cannot be read or has changed, the CPU
    // pixels are sent below instead.
    if (PlatformData && !SourceFile.empty() && FImageLoader::ReadSizeFromFile(SourceFile, FileX, FileY) &&
        FileX == PlatformData->SizeX && FileY == PlatformData->SizeY)
    {
        // Released pixels use the chain length remembered at release, held ones the length they
        // have now.
        const int32 Count = PlatformData->Mips.empty() ? std::max(SourceMipCount, 1) : int32(PlatformData->Mips.size());
        if (SendFromFile(SourceFile, FileX, FileY, Count, true))
            bCpuPixelsSent = true;
        return;
    }
    // Reads released pixels back if it can, without cutting the link to the file.
    if (!static_cast<const UTexture2D*>(this)->GetPlatformData() || PlatformData->Mips.empty())
    {
        UE_LOG(LogAssets, Warning, "UpdateResource: texture %s has no pixels to send", GetName().c_str());
        return;
    }
    std::vector<FTextureMip> Mips;
    Mips.reserve(PlatformData->Mips.size());
    for (FTexture2DMipMap& Source : PlatformData->Mips)
    {
        FTextureMip& Mip = Mips.emplace_back();
        Mip.Width = Source.SizeX;
        Mip.Height = Source.SizeY;
        // Copied, not moved, because the CPU mips stay available after the send.
        Mip.Pixels = Source.Data;
    }
    FTextureDesc Desc;
    Desc.Name = GetFName();
    Desc.Width = Mips[0].Width;
    Desc.Height = Mips[0].Height;
    Desc.bSRGB = SRGB;
    Desc.Filter = ToRenderFilter(Filter, int32(Mips.size()));
    Desc.AddressX = ToRenderAddress(AddressX);
    Desc.AddressY = ToRenderAddress(AddressY);

    FTextureRegistry& Registry = FTextureRegistry::Get();
    // Counted here because Mips is moved from below.
    const int32 NewNumMips = int32(Mips.size());
    const FTextureSource Source = SourceFile.empty() ? FTextureSource() : MakeFileSource(SourceFile, NewNumMips);
    FTextureDesc Current;
    // With an equal sampler the pixels are replaced under the same handle and materials need no
    // refresh. A change of SRGB, filter or address mode makes a new texture, and SetTextureHandle
    // points the materials at it.
    if (Registry.GetDesc(GetTextureHandle(), Current) && SameSampler(Current, Desc))
    {
        if (!Registry.UpdateMips(GetTextureHandle(), std::move(Mips), Source))
            return;
    }
    else
    {
        const FTextureHandle Handle = Registry.CreateTexture(Desc, std::move(Mips), Source);
        if (!Handle.IsValid())
            return;
        SetTextureHandle(Handle);
    }
    // Reached only once the registry has taken the pixels, so a failed send leaves the sizes,
    // level count and sent flag of the last good one.
    SizeX = PlatformData->SizeX = Desc.Width;
    SizeY = PlatformData->SizeY = Desc.Height;
    NumMips = NewNumMips;
    bCpuPixelsSent = true;
}

void UTexture2D::UpdateTextureRegions(int32 MipIndex, uint32 NumRegions, const FUpdateTextureRegion2D* Regions,
                                      uint32 SrcPitch, uint32 SrcBpp, const uint8* SrcData,
                                      const std::function<void(uint8*, const FUpdateTextureRegion2D*)>& DataCleanup)
{
    if (Regions && SrcData && SrcBpp == 4)
    {
        FTextureRegistry& Registry = FTextureRegistry::Get();
        // The CPU mip takes the block too, so pixels given back come back first and stay.
        if (PlatformData && PlatformData->Mips.empty())
            (void)GetPlatformData();
        // The block makes the picture differ from its file, so the file must no longer be used to
        // restore or resend it. This comes after the read-back above, which needs the file name.
        SourceFile.clear();
        // Null when the CPU side has no such level; the block then goes to the render texture
        // alone.
        FTexture2DMipMap* CpuMip = (PlatformData && MipIndex >= 0 && MipIndex < int32(PlatformData->Mips.size()))
                                       ? &PlatformData->Mips[size_t(MipIndex)] : nullptr;
        for (uint32 I = 0; I < NumRegions; ++I)
        {
            const FUpdateTextureRegion2D& R = Regions[I];
            if (R.Width <= 0 || R.Height <= 0 || R.SrcX < 0 || R.SrcY < 0)
                continue;
            // SrcPitch is the length of a source row in bytes: SrcX 2 and SrcY 3 with a pitch of
            // 64 start at 3 * 64 + 2 * 4 = 200.
            const uint8* Start = SrcData + size_t(R.SrcY) * SrcPitch + size_t(R.SrcX) * 4;
            Registry.UpdateRegion(GetTextureHandle(), MipIndex, R.DestX, R.DestY, R.Width, R.Height, Start, int32(SrcPitch));
            if (!CpuMip)
                continue;
            // Clips the block to the CPU level: DestX -2 and Width 8 on a level 4 wide give X0 = 0
            // and X1 = 4, and each row is then read from 2 pixels into the block.
            const int32 X0 = std::max(R.DestX, 0), Y0 = std::max(R.DestY, 0);
            const int32 X1 = std::min(R.DestX + R.Width, CpuMip->SizeX), Y1 = std::min(R.DestY + R.Height, CpuMip->SizeY);
            // Testing X0 < X1 keeps a block wholly outside the level from turning a negative width
            // into a huge unsigned copy size.
            for (int32 Y = Y0; Y < Y1 && X0 < X1; ++Y)
                std::memcpy(&CpuMip->Data[(size_t(Y) * size_t(CpuMip->SizeX) + size_t(X0)) * 4],
                            Start + size_t(Y - R.DestY) * SrcPitch + size_t(X0 - R.DestX) * 4, size_t(X1 - X0) * 4);
        }
    }
    else
    {
        UE_LOG(LogAssets, Warning, "UpdateTextureRegions: texture %s: no data or %u bytes per pixel (4 expected)",
               GetName().c_str(), SrcBpp);
    }
    // Runs for refused input too, so a caller that frees its buffers in the callback gets it in
    // either case.
    if (DataCleanup)
        DataCleanup(const_cast<uint8*>(SrcData), Regions);
}

bool UTexture2D::InitFromImage(const FImage& Image, bool bWithMips)
{
    // The other overload moves the pixels out, so it is given a copy and the caller's image stays
    // whole.
    FImage Copy = Image;
    return InitFromImage(std::move(Copy), bWithMips);
}

bool UTexture2D::InitFromImage(FImage&& Image, bool bWithMips)
{
    if (!Image.IsValid())
        return false;
    std::vector<FTextureMip> Mips;
    FTextureMip& Top = Mips.emplace_back();
    Top.Width = Image.Width;
    Top.Height = Image.Height;
    Top.Pixels = std::move(Image.Pixels);
    while (bWithMips && (Mips.back().Width > 1 || Mips.back().Height > 1))
        Mips.push_back(HalveMip(Mips.back()));

    FTextureDesc Desc;
    Desc.Name = GetFName();
    Desc.Width = Image.Width;
    Desc.Height = Image.Height;
    Desc.bSRGB = SRGB;
    Desc.Filter = ToRenderFilter(Filter, int32(Mips.size()));
    Desc.AddressX = ToRenderAddress(AddressX);
    Desc.AddressY = ToRenderAddress(AddressY);
    const int32 NewNumMips = int32(Mips.size());
    // No file source is passed, so the pixels handed over here are all the registry gets. The old
    // render texture stays in place until the new handle has proved valid.
    const FTextureHandle Handle = FTextureRegistry::Get().CreateTexture(Desc, std::move(Mips));
    if (!Handle.IsValid())
        return false;
    SetTextureHandle(Handle);
    SizeX = Image.Width;
    SizeY = Image.Height;
    NumMips = NewNumMips;
    return true;
}

bool UTexture2D::InitFromFile(const FString& File, bool bWithMips)
{
    int32 Width = 0, Height = 0;
    if (!FImageLoader::ReadSizeFromFile(File, Width, Height) || Width > MaxTextureSize || Height > MaxTextureSize)
        return false;
    // The chain length comes from the size alone, with no pixels decoded: 256 x 64 with mips gives
    // 9 levels. Passing false asks for a new render texture even when the sampler is unchanged.
    return SendFromFile(File, Width, Height, bWithMips ? FullChainLength(Width, Height) : 1, false);
}

// Gives the registry a function that decodes the file in place of pixels. The size and level count
// members change only on success, so a refused texture leaves them as they were.
bool UTexture2D::SendFromFile(const FString& File, int32 Width, int32 Height, int32 Count, bool bKeepHandle)
{
    FTextureDesc Desc;
    Desc.Name = GetFName();
    Desc.Width = Width;
    Desc.Height = Height;
    Desc.bSRGB = SRGB;
    Desc.Filter = ToRenderFilter(Filter, Count);
    Desc.AddressX = ToRenderAddress(AddressX);
    Desc.AddressY = ToRenderAddress(AddressY);
    FTextureRegistry& Registry = FTextureRegistry::Get();
    FTextureDesc Current;
    if (bKeepHandle && Registry.GetDesc(GetTextureHandle(), Current) && SameSampler(Current, Desc))
    {
        if (!Registry.UpdateSource(GetTextureHandle(), Width, Height, Count, MakeFileSource(File, Count)))
            return false;
    }
    else
    {
        const FTextureHandle Handle = Registry.CreateTexture(Desc, Count, MakeFileSource(File, Count));
        if (!Handle.IsValid())
            return false;
        SetTextureHandle(Handle);
    }
    SizeX = Width;
    SizeY = Height;
    NumMips = Count;
    return true;
}

bool UTexture2D::InitPlatformDataFromImage(const FImage& Image, const FString& InSourceFile)
{
    FImage Copy = Image;
    return InitPlatformDataFromImage(std::move(Copy), InSourceFile);
}

bool UTexture2D::InitPlatformDataFromImage(FImage&& Image, const FString& InSourceFile)
{
    if (!Image.IsValid() || Image.Width > MaxTextureSize || Image.Height > MaxTextureSize)
        return false;
    auto Data = std::make_unique<FTexturePlatformData>();
    Data->SizeX = Image.Width;
    Data->SizeY = Image.Height;
    FTexture2DMipMap& Mip = Data->Mips.emplace_back();
    Mip.SizeX = Image.Width;
    Mip.SizeY = Image.Height;
    Mip.Data = std::move(Image.Pixels);
    // Replaced only after the checks have passed, so a refused image leaves the earlier pixels in
    // place.
    PlatformData = std::move(Data);
    // With an empty name the pixels cannot be read back, and ReleaseCpuPixels will keep them.
    SourceFile = InSourceFile;
    SourceMipCount = 1;
    // Any render texture still shows the earlier picture until UpdateResource sends this one.
    bCpuPixelsSent = false;
    SizeX = Image.Width;
    SizeY = Image.Height;
    NumMips = 1;
    return true;
}

bool UTexture2D::InitPlatformDataFromFile(const FString& File)
{
    int32 Width = 0, Height = 0;
    if (!FImageLoader::ReadSizeFromFile(File, Width, Height) || Width < 1 || Height < 1 || Width > MaxTextureSize ||
        Height > MaxTextureSize)
    {
        UE_LOG(LogAssets, Warning, "Texture %s: %s gives no picture", GetName().c_str(), File.c_str());
        return false;
    }
    // Mips stays empty, the same state as after ReleaseCpuPixels: GetPlatformData decodes the file
    // on first use, while UpdateResource can send from the file without filling the CPU side.
    auto Data = std::make_unique<FTexturePlatformData>();
    Data->SizeX = Width;
    Data->SizeY = Height;
    PlatformData = std::move(Data);
    SourceFile = File;
    // One level is what a read-back will give; BuildMipChain can extend it afterwards.
    SourceMipCount = 1;
    bCpuPixelsSent = false;
    SizeX = Width;
    SizeY = Height;
    NumMips = 1;
    return true;
}
