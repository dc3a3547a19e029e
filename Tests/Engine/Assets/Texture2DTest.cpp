#include "Assets/Texture2D.h"

#include "Assets/ImageUtils.h"
#include "AssetsTestUtils.h"
#include "Render/TextureRegistry.h"

#include <gtest/gtest.h>

namespace
{
// Frees the textures each test destroys.
class Texture2D : public ::testing::Test
{
protected:
    void TearDown() override { CollectGarbage(); }
};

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
    EXPECT_EQ(Mip.Data.size(), size_t(64 * 112 * 4));
    EXPECT_TRUE(std::all_of(Mip.Data.begin(), Mip.Data.end(), [](uint8 B) { return B == 0; }));
    EXPECT_FALSE(Texture->GetTextureHandle().IsValid());
    Texture->MarkAsGarbage();
}

TEST_F(Texture2D, CreateTransientRefusesBadRequests)
{
    EXPECT_EQ(UTexture2D::CreateTransient(0, 4), nullptr);
    EXPECT_EQ(UTexture2D::CreateTransient(4, -1), nullptr);
    EXPECT_EQ(UTexture2D::CreateTransient(9000, 4), nullptr);
    EXPECT_EQ(UTexture2D::CreateTransient(4, 4, PF_Unknown), nullptr);
}

TEST_F(Texture2D, UpdateResourceSendsPixelsAndSettings)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(2, 2);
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
    EXPECT_EQ(RenderMip(Texture).Pixels, Pixels);

    // Refilled in place with the same settings: the same render texture takes the new pixels.
    const FTextureHandle Handle = Texture->GetTextureHandle();
    Pixels.assign(Pixels.size(), 200);
    Texture->UpdateResource();
    EXPECT_EQ(Texture->GetTextureHandle(), Handle);
    EXPECT_EQ(RenderMip(Texture).Pixels, Pixels);

    // Destroying the texture frees its render texture.
    Texture->MarkAsGarbage();
    EXPECT_FALSE(FTextureRegistry::Get().IsValid(Handle));
}

TEST_F(Texture2D, MipChainBuiltByTheGameIsSent)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(4, 2);
    FTexturePlatformData* Data = Texture->GetPlatformData();
    for (int32 W = 2, H = 1; ; W = std::max(1, W / 2), H = std::max(1, H / 2))
    {
        FTexture2DMipMap& Mip = Data->Mips.emplace_back();
        Mip.SizeX = W;
        Mip.SizeY = H;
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
    FUpdateTextureRegion2D Region{3, 3, 1, 0, 2, 2};
    int32 Cleanups = 0;
    Texture->UpdateTextureRegions(0, 1, &Region, 3 * 4, 4, Source.data(),
                                  [&Cleanups](uint8*, const FUpdateTextureRegion2D*) { ++Cleanups; });
    EXPECT_EQ(Cleanups, 1);
    const size_t Pixel33 = (3 * 4 + 3) * 4;
    const std::vector<uint8> Expected = {14, 15, 16, 17};   // source pixel (1, 0)
    const FTextureMip Mip = RenderMip(Texture);
    EXPECT_EQ(std::vector<uint8>(Mip.Pixels.begin() + Pixel33, Mip.Pixels.begin() + Pixel33 + 4), Expected);
    const std::vector<uint8>& Cpu = Texture->GetPlatformData()->Mips[0].Data;
    EXPECT_EQ(std::vector<uint8>(Cpu.begin() + Pixel33, Cpu.begin() + Pixel33 + 4), Expected);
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
    EXPECT_EQ(Texture->GetPlatformData()->Mips[0].Data[2], 3);   // R of BGRA
    EXPECT_TRUE(Texture->GetTextureHandle().IsValid());
    Texture->MarkAsGarbage();

    Root.WriteText("UI/fake.png", "text");
    EXPECT_EQ(FImageUtils::ImportFileAsTexture2D(Root.Path("UI/fake.png")), nullptr);
    EXPECT_EQ(FImageUtils::ImportFileAsTexture2D(Root.Path("UI/none.png")), nullptr);
}
}
