/*
 * Checks textures from creation to destruction: their CPU mips, the render texture they keep in
 * FTextureRegistry, and the file their pixels may come from. Pixels go from an image or a CPU mip
 * through UpdateResource to the registry, where RenderMip reads them back; CpuMips reads the other
 * side. The later tests follow ReleaseCpuPixels, after which the pixels are decoded from the file
 * on demand. Tests mark their textures as garbage and TearDown collects them. The registry is
 * shared, so the checks go by a texture's own handle.
 */
#include "Assets/Texture2D.h"

#include "Assets/ImageUtils.h"
#include "Image/Image.h"
#include "Image/ImageLoader.h"
#include "AssetsTestUtils.h"
#include "Render/TextureRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <utility>

namespace
{
// Frees the textures each test destroys.
class Texture2D : public ::testing::Test
{
protected:
    void TearDown() override { CollectGarbage(); }
};

// A picture whose every texel differs, so a mip chain or channel order gone wrong shows.
void WriteRampPng(const FString& Path, int32 Width, int32 Height)
{
    FImage Image(Width, Height, FImagePixel{0, 0, 0, 255});
    // Bytes 3, 7, 11 and so on are alpha and stay 255. The first channel of pixel K is 29 * K
    // modulo 256 (pixel 1: 4 * 7 + 4 / 4 = 29), and as 29 is odd it repeats only after 256 pixels;
    // the largest picture here has 32.
    for (size_t I = 0; I < Image.Pixels.size(); ++I)
        if (I % 4 != 3)
            Image.Pixels[I] = uint8(I * 7 + I / 4);
    ASSERT_TRUE(FImageLoader::WritePNG(Path, Image));
}

// Copies the CPU mips, or returns an empty list when the texture has none to give. The const
// parameter matters: reading this way must not count as writing, since a test releases the pixels
// after such a read and expects that to work. On a released texture the call brings the pixels
// back from the file.
std::vector<std::vector<uint8>> CpuMips(const UTexture2D* Texture)
{
    std::vector<std::vector<uint8>> Out;
    if (const FTexturePlatformData* Data = Texture->GetPlatformData())
        for (const FTexture2DMipMap& Mip : Data->Mips)
            Out.push_back(Mip.Data);
    return Out;
}

// Reads one mip back from the registry through the texture's handle. A failed copy is recorded as
// a test failure but does not stop the test, so the caller then compares against whatever Out
// holds.
FTextureMip RenderMip(const UTexture2D* Texture, int32 Mip = 0)
{
    FTextureMip Out;
    EXPECT_TRUE(FTextureRegistry::Get().CopyMipPixels(Texture->GetTextureHandle(), Mip, Out));
    return Out;
}

TEST_F(Texture2D, CreateTransientHasOneClearMipAndNoResourceYet)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(64, 112);
    ASSERT_NE(Texture, nullptr);
    EXPECT_EQ(Texture->GetSizeX(), 64);
    EXPECT_EQ(Texture->GetSizeY(), 112);
    EXPECT_EQ(Texture->GetPixelFormat(), PF_B8G8R8A8);
    ASSERT_NE(Texture->GetPlatformData(), nullptr);
    ASSERT_EQ(Texture->GetPlatformData()->Mips.size(), 1u);
    const FTexture2DMipMap& Mip = Texture->GetPlatformData()->Mips[0];
    // Four bytes per pixel: 64 * 112 * 4 = 28672, without padding between rows.
    EXPECT_EQ(Mip.Data.size(), size_t(64 * 112 * 4));
    EXPECT_TRUE(std::all_of(Mip.Data.begin(), Mip.Data.end(), [](uint8 B) { return B == 0; }));
    // No render texture exists before the first UpdateResource, so code may fill the pixels first.
    EXPECT_FALSE(Texture->GetTextureHandle().IsValid());
    Texture->MarkAsGarbage();
}

TEST_F(Texture2D, CreateTransientRefusesBadRequests)
{
    // Zero, negative and too large sizes and an unknown format give null, not a smaller or
    // substitute texture.
    EXPECT_EQ(UTexture2D::CreateTransient(0, 4), nullptr);
    EXPECT_EQ(UTexture2D::CreateTransient(4, -1), nullptr);
    EXPECT_EQ(UTexture2D::CreateTransient(9000, 4), nullptr);
    EXPECT_EQ(UTexture2D::CreateTransient(4, 4, PF_Unknown), nullptr);
}

TEST_F(Texture2D, UpdateResourceSendsPixelsAndSettings)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(2, 2);
    // A reference into the texture's own mip, used again after UpdateResource below. It stays
    // usable because sending leaves this storage in place.
    std::vector<uint8>& Pixels = Texture->GetPlatformData()->Mips[0].Data;
    for (size_t I = 0; I < Pixels.size(); ++I)
        Pixels[I] = uint8(I);
    Texture->Filter = TF_Nearest;
    Texture->AddressX = TA_Clamp;
    Texture->AddressY = TA_Mirror;
    Texture->SRGB = false;
    Texture->UpdateResource();
    ASSERT_TRUE(Texture->GetTextureHandle().IsValid());
    FTextureDesc Desc;
    ASSERT_TRUE(FTextureRegistry::Get().GetDesc(Texture->GetTextureHandle(), Desc));
    EXPECT_EQ(Desc.Filter, ETextureFilter::Nearest);
    EXPECT_EQ(Desc.AddressX, ETextureAddress::Clamp);
    EXPECT_EQ(Desc.AddressY, ETextureAddress::Mirror);
    EXPECT_FALSE(Desc.bSRGB);
    // The 16 bytes, 0 to 15, arrive unchanged and in the same order.
    EXPECT_EQ(RenderMip(Texture).Pixels, Pixels);

    // Refilled in place with the same settings: the same render texture takes the new pixels.
    const FTextureHandle Handle = Texture->GetTextureHandle();
    // Refills at the same length, which keeps the mip's size valid; 200 differs from the earlier
    // values, so stale pixels would show.
    Pixels.assign(Pixels.size(), 200);
    Texture->UpdateResource();
    EXPECT_EQ(Texture->GetTextureHandle(), Handle);
    EXPECT_EQ(RenderMip(Texture).Pixels, Pixels);

    // Destroying the texture frees its render texture.
    Texture->MarkAsGarbage();
    // The handle is dead as soon as the texture is marked; the collection in TearDown is not
    // needed for it.
    EXPECT_FALSE(FTextureRegistry::Get().IsValid(Handle));
}

TEST_F(Texture2D, MipChainBuiltByTheGameIsSent)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(4, 2);
    FTexturePlatformData* Data = Texture->GetPlatformData();
    // Adds the levels below the 4 x 2 one: 2 x 1, then 1 x 1, where the loop stops. Halving is
    // held at 1, otherwise the height would become 0.
    for (int32 W = 2, H = 1; ; W = std::max(1, W / 2), H = std::max(1, H / 2))
    {
        FTexture2DMipMap& Mip = Data->Mips.emplace_back();
        Mip.SizeX = W;
        Mip.SizeY = H;
        // Fills a level with its own width, so 2 for the 2 x 1 level (8 bytes) and 1 for the last.
        Mip.Data.assign(size_t(W * H * 4), uint8(W));
        if (W == 1 && H == 1)
            break;
    }
    Texture->Filter = TF_Trilinear;
    Texture->UpdateResource();
    EXPECT_EQ(Texture->GetNumMips(), 3);
    EXPECT_EQ(FTextureRegistry::Get().GetNumMips(Texture->GetTextureHandle()), 3);
    EXPECT_EQ(RenderMip(Texture, 1).Width, 2);

    // A malformed chain is refused and the texture keeps what it had.
    Data->Mips[1].SizeX = 3;
    Texture->UpdateResource();
    EXPECT_EQ(Texture->GetNumMips(), 3);
    Texture->MarkAsGarbage();
}

TEST_F(Texture2D, RegionUpdatesReachTheRendererAndTheCpuMip)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(4, 4);
    Texture->UpdateResource();
    // A 3 x 2 source block; the region takes its right 2 x 2 part and lands at (3, 3): clipped to 1 x 1.
    std::vector<uint8> Source(3 * 2 * 4);
    for (size_t I = 0; I < Source.size(); ++I)
        Source[I] = uint8(10 + I);
    // Destination 3, 3, then source offset 1, 0, then a size of 2 x 2. In a 4 x 4 texture just the
    // corner pixel is left after clipping, and it must come from the first pixel of the region.
    FUpdateTextureRegion2D Region{3, 3, 1, 0, 2, 2};
    int32 Cleanups = 0;
    // Mip 0, one region, 12 bytes per source row and 4 per pixel. The callback is where a caller
    // would free its source block, so it has to run exactly once per call.
    Texture->UpdateTextureRegions(0, 1, &Region, 3 * 4, 4, Source.data(),
                                  [&Cleanups](uint8*, const FUpdateTextureRegion2D*) { ++Cleanups; });
    EXPECT_EQ(Cleanups, 1);
    // Row 3, column 3: (12 + 3) * 4 = byte 60, the last pixel of the 64-byte mip.
    const size_t Pixel33 = (3 * 4 + 3) * 4;
    const std::vector<uint8> Expected = {14, 15, 16, 17};   // source pixel (1, 0)
    const FTextureMip Mip = RenderMip(Texture);
    EXPECT_EQ(std::vector<uint8>(Mip.Pixels.begin() + Pixel33, Mip.Pixels.begin() + Pixel33 + 4), Expected);
    const std::vector<uint8>& Cpu = Texture->GetPlatformData()->Mips[0].Data;
    EXPECT_EQ(std::vector<uint8>(Cpu.begin() + Pixel33, Cpu.begin() + Pixel33 + 4), Expected);
    // The first pixel still has its clear value, so the block did not land at the origin.
    EXPECT_EQ(Cpu[0], 0);

    // Wrong pixel size: nothing copied, the cleanup still runs.
    Texture->UpdateTextureRegions(0, 1, &Region, 3 * 4, 3, Source.data(),
                                  [&Cleanups](uint8*, const FUpdateTextureRegion2D*) { ++Cleanups; });
    EXPECT_EQ(Cleanups, 2);
    Texture->MarkAsGarbage();
}

TEST_F(Texture2D, ImportFileAsTexture2D)
{
    AssetsTest::FTempContentRoot Root("import");
    Root.WritePng("UI/picture.png", 5, 3, FImagePixel{1, 2, 3, 4});
    UTexture2D* Texture = FImageUtils::ImportFileAsTexture2D(Root.Path("UI/picture.png"));
    ASSERT_NE(Texture, nullptr);
    EXPECT_EQ(Texture->GetSizeX(), 5);
    EXPECT_EQ(Texture->GetSizeY(), 3);
    ASSERT_NE(Texture->GetPlatformData(), nullptr);
    EXPECT_EQ(Texture->GetPlatformData()->Mips.size(), 1u);
    // The fill is 1, 2, 3, 4 in memory order, and the import keeps that order.
    EXPECT_EQ(Texture->GetPlatformData()->Mips[0].Data[2], 3);   // R of BGRA
    EXPECT_TRUE(Texture->GetTextureHandle().IsValid());
    Texture->MarkAsGarbage();

    // The extension alone does not make a picture: text content gives null, just like a file that
    // is not there.
    Root.WriteText("UI/fake.png", "text");
    EXPECT_EQ(FImageUtils::ImportFileAsTexture2D(Root.Path("UI/fake.png")), nullptr);
    EXPECT_EQ(FImageUtils::ImportFileAsTexture2D(Root.Path("UI/none.png")), nullptr);
}

// An asset's decoded picture becomes the render texture's top mip without a second copy of it
// held while the chain is built.
TEST_F(Texture2D, AnAssetTakesItsDecodedPixelsRatherThanCopyingThem)
{
    FImage Image(4, 2, FImagePixel{1, 2, 3, 4});
    // Copied before the move, because the image is expected to be empty afterwards.
    const std::vector<uint8> Pixels = Image.Pixels;
    UTexture2D* Texture = NewObject<UTexture2D>(nullptr, nullptr, FName("Taken"));
    ASSERT_TRUE(Texture->InitFromImage(std::move(Image), true));
    // Proves the buffer was moved out and not copied.
    EXPECT_TRUE(Image.Pixels.empty());
    EXPECT_EQ(RenderMip(Texture).Pixels, Pixels);
    // Passing true asked for the whole chain: 4 x 2, 2 x 1 and 1 x 1.
    EXPECT_EQ(Texture->GetNumMips(), 3);
    // The asset keeps no CPU copy, so the render texture is the one place the pixels can be read
    // from here.
    EXPECT_EQ(Texture->GetPlatformData(), nullptr);
    Texture->MarkAsGarbage();
}

// Textures whose pixels are their file's give the driver nothing until a draw samples them (the
// back end is then told to ask at the first draw), and whoever reads their pixels meanwhile gets
// the file's, mip chain included; an asset reads no more than the file's header at load.
TEST_F(Texture2D, PicturesFromFilesReachTheDriverOnlyAtTheirFirstDraw)
{
    AssetsTest::FTempContentRoot Root("firstdraw");
    WriteRampPng(Root.Path("Art/ramp.png"), 8, 4);
    FImage Decoded;
    ASSERT_TRUE(FImageLoader::LoadFromFile(Root.Path("Art/ramp.png"), Decoded));
    // Built from an image decoded up front, so its pixels owe nothing to the deferred path. Its
    // mips serve as the expected values for the cases below.
    UTexture2D* Reference = NewObject<UTexture2D>(nullptr, nullptr, FName("Reference"));
    ASSERT_TRUE(Reference->InitFromImage(Decoded, true));
    std::vector<FTextureMip> Chain;
    for (int32 Mip = 0; Mip < Reference->GetNumMips(); ++Mip)
        Chain.push_back(RenderMip(Reference, Mip));

    // One way to get a texture from the same 8 x 4 file. A chain has 4 levels (8 x 4, 4 x 2, 2 x
    // 1, 1 x 1), a plain import has 1.
    struct FCase
    {
        const char* Name;
        std::function<UTexture2D*()> Make;
        int32 NumMips;
        // True when the pixels are still the file's and the upload can wait for the draw; false
        // when the CPU copy must be sent now.
        bool bOnFirstDraw;
    };
    const FString File = Root.Path("Art/ramp.png");
    const FCase Cases[] = {
        {"an asset", [&File] {
             UTexture2D* T = NewObject<UTexture2D>(nullptr, nullptr, FName("Asset"));
             // Null on failure, which the ASSERT in the loop reports under the case's name.
             return T->InitFromFile(File, true) ? T : nullptr;
         }, 4, true},
        {"an imported picture", [&File] { return FImageUtils::ImportFileAsTexture2D(File); }, 1, true},
        {"an imported picture given a chain", [&File] {
             UTexture2D* T = FImageUtils::ImportFileAsTexture2D(File);
             // The chain is built on the CPU, so it must be sent before ReleaseCpuPixels will let
             // the copy go.
             T->BuildMipChain();
             T->UpdateResource();
             T->ReleaseCpuPixels();
             return T;
         }, 4, true},
        {"a picture drawn into by code", [&File] {
             UTexture2D* T = FImageUtils::ImportFileAsTexture2D(File);
             // Flipping one bit changes the byte whatever its value was, so the pixels can no
             // longer be read again from the file.
             T->GetPlatformData()->Mips[0].Data[0] ^= 1;
             T->UpdateResource();
             return T;
         }, 1, false},
    };
    for (const FCase& C : Cases)
    {
        UTexture2D* Texture = C.Make();
        ASSERT_NE(Texture, nullptr) << C.Name;
        EXPECT_EQ(Texture->GetSizeX(), 8) << C.Name;
        EXPECT_EQ(Texture->GetSizeY(), 4) << C.Name;
        EXPECT_EQ(Texture->GetNumMips(), C.NumMips) << C.Name;
        int32 Seen = 0;
        bool bOnFirstDraw = false;
        size_t PixelsSent = 0;
        // Collects what the registry hands to a back end. The lambda does no upload; it notes how
        // many bytes come along and whether the entry is put off until the first draw.
        FTextureRegistry::Get().ProcessChanges(
            [&](const FTextureRegistry::FPendingUpload& Pending) {
                // Changes of other textures, such as Reference, can be reported in the same pass
                // and must not be counted.
                if (Pending.Handle != Texture->GetTextureHandle())
                    return;
                ++Seen;
                bOnFirstDraw = Pending.bOnFirstDraw;
                for (const FTextureMip& Mip : *Pending.Mips)
                    PixelsSent += Mip.Pixels.size();
            },
            nullptr, false);
        // Exactly one entry, even for the cases that called UpdateResource again after the import:
        // the changes are merged before the back end sees them.
        ASSERT_EQ(Seen, 1) << C.Name;
        EXPECT_EQ(bOnFirstDraw, C.bOnFirstDraw) << C.Name;
        if (C.bOnFirstDraw)
        {
            // The file gives them again at the first draw: no copy waits for it.
            EXPECT_EQ(PixelsSent, 0u) << C.Name << ": pixels handed to the renderer before its first draw";
            // Asking for pixels before the draw must work too, and must give the levels a direct
            // decode gives.
            for (int32 Mip = 0; Mip < C.NumMips; ++Mip)
                EXPECT_EQ(RenderMip(Texture, Mip).Pixels, Chain[size_t(Mip)].Pixels) << C.Name << " mip " << Mip;
            int32 Uploads = 0;
            // Stands in for the first draw. Now the callback gets the real pixels, once, as a full
            // upload of the whole chain.
            EXPECT_TRUE(FTextureRegistry::Get().UploadForDraw(Texture->GetTextureHandle(),
                                                              [&](const FTextureRegistry::FPendingUpload& Pending) {
                                                                  ++Uploads;
                                                                  EXPECT_TRUE(Pending.bFull);
                                                                  ASSERT_EQ(int32(Pending.Mips->size()), C.NumMips);
                                                                  EXPECT_EQ((*Pending.Mips)[0].Pixels, Chain[0].Pixels);
                                                              }))
                << C.Name;
            EXPECT_EQ(Uploads, 1) << C.Name;
        }
        else
            EXPECT_EQ(PixelsSent, size_t(8 * 4 * 4)) << C.Name;
        Texture->MarkAsGarbage();
    }

    // A file whose header gives no picture loads no asset.
    Root.WriteText("Art/fake.png", "text");
    // One file holds text and the other does not exist; both fail in InitFromFile and leave the
    // texture without a handle.
    for (const char* Name : {"Art/fake.png", "Art/none.png"})
    {
        UTexture2D* Texture = NewObject<UTexture2D>(nullptr, nullptr, FName("Refused"));
        EXPECT_FALSE(Texture->InitFromFile(Root.Path(Name), true)) << Name;
        EXPECT_FALSE(Texture->GetTextureHandle().IsValid()) << Name;
        Texture->MarkAsGarbage();
    }
    Reference->MarkAsGarbage();
}

// A picture imported from a file gives its CPU pixels back once sent, and whoever asks for them
// later gets the same pixels, mip chain included, decoded again from the file.
TEST_F(Texture2D, AnImportedPictureGivesBackItsCpuPixelsAndReadsTheSameOnesAgain)
{
    AssetsTest::FTempContentRoot Root("giveback");
    WriteRampPng(Root.Path("UI/ramp.png"), 8, 4);
    // Runs once with the single imported mip and once with a built chain, since the lower levels
    // are not in the file and have to be rebuilt after decoding.
    for (const bool bChain : {false, true})
    {
        UTexture2D* Texture = FImageUtils::ImportFileAsTexture2D(Root.Path("UI/ramp.png"));
        ASSERT_NE(Texture, nullptr);
        if (bChain)
        {
            Texture->BuildMipChain();
            // Without this the new levels would be unsent, and unsent pixels cannot be given back.
            Texture->UpdateResource();
        }
        // A copy of what was sent, taken while the CPU pixels are still held; the later reads are
        // compared with it.
        const std::vector<std::vector<uint8>> Sent = CpuMips(Texture);
        ASSERT_EQ(Sent.size(), bChain ? 4u : 1u);
        const FTextureHandle Handle = Texture->GetTextureHandle();

        EXPECT_TRUE(Texture->ReleaseCpuPixels()) << bChain;
        EXPECT_FALSE(Texture->HoldsCpuPixels()) << bChain;
        // Giving back CPU memory leaves the render texture alone, and size and mip count stay
        // known without the pixels.
        EXPECT_EQ(Texture->GetTextureHandle(), Handle);
        EXPECT_EQ(Texture->GetSizeX(), 8);
        EXPECT_EQ(Texture->GetNumMips(), int32(Sent.size()));
        // This read decodes the file again, which is why the texture holds CPU pixels on the next
        // line.
        EXPECT_EQ(CpuMips(Texture), Sent) << bChain;
        EXPECT_TRUE(Texture->HoldsCpuPixels());

        // Given back again, a new sampler setting sends the file's pixels and gives them back.
        EXPECT_TRUE(Texture->ReleaseCpuPixels());
        Texture->Filter = TF_Nearest;
        Texture->UpdateResource();
        // The update had to fetch the pixels for the new sampler setting, but the texture was in
        // the released state before, so it returns to it without another call.
        EXPECT_FALSE(Texture->HoldsCpuPixels()) << bChain;
        for (size_t Mip = 0; Mip < Sent.size(); ++Mip)
            EXPECT_EQ(RenderMip(Texture, int32(Mip)).Pixels, Sent[Mip]) << bChain << " mip " << Mip;
        Texture->MarkAsGarbage();
    }
}

// Pixels that may no longer be the file's (or were never sent) stay on the CPU.
TEST_F(Texture2D, CpuPixelsThatAreNotTheFilesOrNotSentAreKept)
{
    AssetsTest::FTempContentRoot Root("keep");
    WriteRampPng(Root.Path("UI/ramp.png"), 4, 4);
    const uint8 Block[4] = {9, 8, 7, 6};
    // One pixel at column 1, row 1, taken from the start of Block.
    const FUpdateTextureRegion2D Region{1, 1, 0, 0, 1, 1};
    struct FCase
    {
        const char* Name;
        std::function<UTexture2D*()> Make;
    };
    const FCase Cases[] = {
        {"made by code", [] {
             UTexture2D* T = UTexture2D::CreateTransient(4, 4);
             T->UpdateResource();
             return T;
         }},
        {"written through the writable pixels", [&Root] {
             UTexture2D* T = FImageUtils::ImportFileAsTexture2D(Root.Path("UI/ramp.png"));
             // The ramp's first byte is 0, so 1 really changes the picture.
             T->GetPlatformData()->Mips[0].Data[0] = 1;
             T->UpdateResource();
             return T;
         }},
        {"a block sent into it", [&] {
             UTexture2D* T = FImageUtils::ImportFileAsTexture2D(Root.Path("UI/ramp.png"));
             // The block reaches both the CPU mip and the render texture, so both now differ from
             // the file.
             T->UpdateTextureRegions(0, 1, &Region, 4, 4, Block);
             return T;
         }},
        {"a chain built and not sent", [&Root] {
             UTexture2D* T = FImageUtils::ImportFileAsTexture2D(Root.Path("UI/ramp.png"));
             // No UpdateResource here: the CPU holds the sole copy of the new levels, and dropping
             // it would lose them.
             T->BuildMipChain();
             return T;
         }},
    };
    for (const FCase& C : Cases)
    {
        UTexture2D* Texture = C.Make();
        ASSERT_NE(Texture, nullptr) << C.Name;
        // A refusal returns false and leaves the pixels in place, so callers may try at any time.
        EXPECT_FALSE(Texture->ReleaseCpuPixels()) << C.Name;
        EXPECT_TRUE(Texture->HoldsCpuPixels()) << C.Name;
        Texture->MarkAsGarbage();
    }

    // A block sent after the pixels were given back lands in the decoded copy, which then stays.
    UTexture2D* Texture = FImageUtils::ImportFileAsTexture2D(Root.Path("UI/ramp.png"));
    ASSERT_TRUE(Texture->ReleaseCpuPixels());
    // Writing a block needs the rest of the picture around it, so the file is decoded first and
    // the block is put into that copy.
    Texture->UpdateTextureRegions(0, 1, &Region, 4, 4, Block);
    ASSERT_TRUE(Texture->HoldsCpuPixels());
    // Row 1, column 1 of a 4-wide mip: (4 + 1) * 4 = byte 20, which takes the first byte of Block.
    EXPECT_EQ(Texture->GetPlatformData()->Mips[0].Data[(1 * 4 + 1) * 4], 9);
    EXPECT_FALSE(Texture->ReleaseCpuPixels());
    Texture->MarkAsGarbage();
}

// A file gone or changed in size cannot give the pixels back: readers get null, the render
// texture stays as it was.
TEST_F(Texture2D, AGivenBackPictureWhoseFileIsGoneReadsAsNoPixels)
{
    AssetsTest::FTempContentRoot Root("gone");
    const std::pair<const char*, bool> Cases[] = {{"removed", false}, {"another size", true}};
    for (const auto& [Name, bResize] : Cases)
    {
        // Written anew in both rounds, since the round before removed the file or gave it another
        // size.
        WriteRampPng(Root.Path("UI/ramp.png"), 4, 2);
        UTexture2D* Texture = FImageUtils::ImportFileAsTexture2D(Root.Path("UI/ramp.png"));
        ASSERT_TRUE(Texture->ReleaseCpuPixels()) << Name;
        const FTextureHandle Handle = Texture->GetTextureHandle();
        // The new 2 x 2 file is a valid picture; it is refused because the texture was made from
        // one of 4 x 2.
        if (bResize)
            WriteRampPng(Root.Path("UI/ramp.png"), 2, 2);
        else
            std::remove(Root.Path("UI/ramp.png").c_str());
        // Both forms of the call are tried, the read-only one through as_const and the writable
        // one, and neither may return pixels of the wrong size.
        EXPECT_EQ(std::as_const(*Texture).GetPlatformData(), nullptr) << Name;
        EXPECT_EQ(Texture->GetPlatformData(), nullptr) << Name;
        // With no pixels to send, the update must change nothing instead of making an empty or
        // resized render texture.
        Texture->UpdateResource();
        // The render texture stays as it was (its pixels come from the file it was sent from).
        EXPECT_EQ(Texture->GetTextureHandle(), Handle) << Name;
        FTextureDesc Desc;
        ASSERT_TRUE(FTextureRegistry::Get().GetDesc(Handle, Desc)) << Name;
        // Still 4 x 2, the size at import, also in the round where the file is now 2 x 2.
        EXPECT_EQ(Desc.Width, 4) << Name;
        EXPECT_EQ(Desc.Height, 2) << Name;
        Texture->MarkAsGarbage();
    }
}
}
