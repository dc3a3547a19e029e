// The run-time material factories, texture loading by path, the CPU mip builder and the art grid.

#include "Meshes/MorvekRuntimeMaterials.h"
#include "Support/PropTestContent.h"

#include "Assets/AssetLoader.h"
#include "Assets/Material.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/Texture2D.h"
#include "Object/Object.h"
#include "Render/TextureRegistry.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// Transient textures have no file behind them, so the tests that use this mark theirs as garbage
// when done. Width comes before height, which matters for the pictures that are not square.
UTexture2D* MakeTexture(int32 W, int32 H)
{
    return UTexture2D::CreateTransient(W, H);
}

// V starts at -1, a value that no test here expects, so a look-up that fails cannot pass for the
// right number. EXPECT lets the calling test go on, and the name in the message tells which
// parameter was absent.
float Scalar(UMaterialInstanceDynamic* M, const char* Name)
{
    float V = -1.0f;
    EXPECT_TRUE(M->GetScalarParameterValue(Name, V)) << Name;
    return V;
}

FLinearColor Vector(UMaterialInstanceDynamic* M, const char* Name)
{
    FLinearColor V;
    EXPECT_TRUE(M->GetVectorParameterValue(Name, V)) << Name;
    return V;
}

// A null result alone does not mean that the name is unknown. A material can have the parameter
// with nothing in it, as the untextured panel does, and then the look-up is still true. The EXPECT
// is what tells the two apart.
UTexture* TextureParam(UMaterialInstanceDynamic* M, const char* Name)
{
    UTexture* T = nullptr;
    EXPECT_TRUE(M->GetTextureParameterValue(Name, T)) << Name;
    return T;
}
}

// ---- Mips -------------------------------------------------------------------------------------

TEST(RuntimeMaterialMips, PowerOfTwoPictureGetsTheWholeChain)
{
    // Both sides halve until the shorter is 1, after six steps at 4 x 1; from there just the width
    // halves. Eight halvings of 256 plus the top level make nine levels.
    UTexture2D* T = MakeTexture(256, 64);
    ASSERT_NE(T, nullptr);
    BuildTextureMips(T);
    const auto& Mips = T->GetPlatformData()->Mips;
    const std::vector<std::pair<int32, int32>> Expected = {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4},
                                                           {8, 2},    {4, 1},    {2, 1},   {1, 1}};
    // An ASSERT, because the loop indexes Mips by the length of Expected and would read past the
    // end of a shorter chain.
    ASSERT_EQ(Mips.size(), Expected.size());
    for (size_t I = 0; I < Expected.size(); ++I)
    {
        EXPECT_EQ(Mips[I].SizeX, Expected[I].first) << I;
        EXPECT_EQ(Mips[I].SizeY, Expected[I].second) << I;
        // Four bytes a texel with no padding between rows: 256 x 64 takes 65536 bytes and 1 x 1
        // takes 4.
        EXPECT_EQ(Mips[I].Data.size(), size_t(Expected[I].first * Expected[I].second * 4)) << I;
    }
    // The builder switches the filter as well, since the lower levels are blended into one another
    // only under trilinear filtering.
    EXPECT_EQ(T->Filter, TF_Trilinear);
    T->MarkAsGarbage();
}

TEST(RuntimeMaterialMips, OtherTexturesKeepTheirLevelAndFilter)
{
    // One side that is not a power of two is enough to be left alone: 64 is one, 100 is not.
    UTexture2D* Odd = MakeTexture(100, 64);
    // Set by hand to something other than trilinear, so that a builder which changed the filter
    // without building a chain would be caught.
    Odd->Filter = TF_Nearest;
    BuildTextureMips(Odd);
    EXPECT_EQ(Odd->GetPlatformData()->Mips.size(), 1u);
    EXPECT_EQ(Odd->Filter, TF_Nearest);

    // A chain already there is not built again.
    UTexture2D* Done = MakeTexture(4, 4);
    BuildTextureMips(Done);
    // Taken after the first build, so the second call is measured against a finished chain of 4 x
    // 4, 2 x 2 and 1 x 1.
    const size_t Levels = Done->GetPlatformData()->Mips.size();
    BuildTextureMips(Done);
    EXPECT_EQ(Done->GetPlatformData()->Mips.size(), Levels);

    // Null gives nothing to compare; the call just has to return.
    BuildTextureMips(nullptr);
    Odd->MarkAsGarbage();
    Done->MarkAsGarbage();
}

// A 2 x 2 block becomes one texel by (sum + 2) >> 2 in each channel, so an exact half goes up. 10,
// 11, 12 and 13 sum to 46, and 48 >> 2 is 12; a sum of 1 gives 3 >> 2 = 0; a sum of 2 gives 4 >> 2
// = 1.
TEST(RuntimeMaterialMips, BoxFilterRoundsToNearestChannelByChannel)
{
    struct FCase
    {
        uint8 P, Q, R, S, Expected;
    };
    // Four times 255 is 1020, which does not fit a byte, so the builder has to add up in a wider
    // type to get 255 back.
    const FCase Cases[] = {{10, 11, 12, 13, 12}, {0, 0, 0, 1, 0}, {0, 1, 1, 1, 1}, {255, 255, 255, 255, 255}, {0, 0, 1, 1, 1}};
    for (const FCase& C : Cases)
    {
        UTexture2D* T = MakeTexture(2, 2);
        // The top level must be filled before the build, as the level below is computed from it.
        // The reference is not used after the call, because that call adds elements to Mips.
        auto& Top = T->GetPlatformData()->Mips[0].Data;
        const uint8 Texels[4] = {C.P, C.Q, C.R, C.S};
        for (int32 I = 0; I < 4; ++I)
        {
            // Each channel its own value, so a mixed-up channel order shows.
            Top[I * 4 + 0] = Texels[I];
            Top[I * 4 + 1] = uint8(255 - Texels[I]);
            Top[I * 4 + 2] = Texels[I];
            // A flat channel has to stay flat: (800 + 2) >> 2 is 200 again.
            Top[I * 4 + 3] = 200;
        }
        BuildTextureMips(T);
        const auto& Mips = T->GetPlatformData()->Mips;
        // Two levels are needed before Mips[1] may be read below.
        ASSERT_EQ(Mips.size(), 2u);
        EXPECT_EQ(Mips[1].Data[0], C.Expected);
        EXPECT_EQ(Mips[1].Data[2], C.Expected);
        EXPECT_EQ(Mips[1].Data[3], 200);
        // The inverted channel is worked out from its own sum and not as 255 - Expected, because
        // halves go up in both. For 10, 11, 12, 13 the inverted sum is 1020 - 46 = 974, which
        // gives 976 >> 2 = 244, while 255 - 12 would be 243.
        const uint32 InvSum = 4u * 255u - (uint32(C.P) + C.Q + C.R + C.S);
        EXPECT_EQ(Mips[1].Data[1], uint8((InvSum + 2) >> 2));
        T->MarkAsGarbage();
    }
}

TEST(RuntimeMaterialMips, SideOfOneRepeatsItsLastRow)
{
    // 4 x 1: the rows of each 2 x 2 block are the same row, so the average is of two texels.
    UTexture2D* T = MakeTexture(4, 1);
    // Just the first channel is written and compared in this test, hence the steps of four in the
    // indexes: Data[4] is the first channel of the second texel.
    auto& Top = T->GetPlatformData()->Mips[0].Data;
    const uint8 Row[4] = {0, 100, 200, 50};
    for (int32 X = 0; X < 4; ++X)
        Top[X * 4] = Row[X];
    BuildTextureMips(T);
    const auto& Mips = T->GetPlatformData()->Mips;
    // The three levels are 4 x 1, 2 x 1 and 1 x 1; the height stays at 1 and is not halved to 0.
    ASSERT_EQ(Mips.size(), 3u);
    EXPECT_EQ(Mips[1].SizeX, 2);
    EXPECT_EQ(Mips[1].SizeY, 1);
    EXPECT_EQ(Mips[1].Data[0], 50);    // (0 + 100 + 0 + 100 + 2) >> 2
    EXPECT_EQ(Mips[1].Data[4], 125);   // (200 + 50 + 200 + 50 + 2) >> 2
    EXPECT_EQ(Mips[2].Data[0], 88);    // (50 + 125 + 50 + 125 + 2) >> 2
    T->MarkAsGarbage();
}

// ---- Texture paths -------------------------------------------------------------------------

TEST(RuntimeMaterialTextures, PackagedTexturesByFolderAndName)
{
    FPropTestContent Content("packaged");
    // Written under Art/Textures with its extension, but asked for as folder and name alone:
    // LoadTexture supplies the rest of the path.
    Content.WritePng("Art/Textures/test_wood/test_wood_diff.png", 8, 8);
    EXPECT_EQ(LoadTexture(nullptr), nullptr);
    EXPECT_EQ(LoadTexture("test_wood"), nullptr);                     // no folder
    EXPECT_NE(LoadTexture("test_wood/test_wood_diff"), nullptr);
    EXPECT_EQ(LoadTexture("test_wood/missing_diff"), nullptr);
    EXPECT_EQ(LoadTexture("../Textures/test_wood_diff"), nullptr);
}

TEST(RuntimeMaterialTextures, FilePicturesAreCachedIgnoringCase)
{
    FPropTestContent Content("files");
    Content.WritePng("UI/PropTestForest/grass.png", 16, 8);
    // LoadTexture with the file: prefix and LoadFileTexture without it share one cache. Prefix and
    // path are both matched without regard to case, so the three spellings have to give one
    // object.
    UTexture* A = LoadTexture("file:UI/PropTestForest/grass.png");
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(LoadTexture("FILE:UI/PropTestForest/grass.png"), A);
    EXPECT_EQ(LoadFileTexture("ui/proptestforest/GRASS.png"), A);
    // LoadTexture returns the base class, which is why a cast comes before the platform data is
    // read.
    auto* T = dynamic_cast<UTexture2D*>(A);
    ASSERT_NE(T, nullptr);
    // File pictures get their mip chain while loading; the test does not call BuildTextureMips
    // itself. 16 halves four times, which makes five levels with the top.
    EXPECT_EQ(T->GetPlatformData()->Mips.size(), 5u);   // 16x8 .. 1x1

    // A texture that was destroyed counts as missing: the next load reads the file again. (The
    // new object may reuse the old one's memory, so compare serial numbers, not addresses.)
    const uint32 OldSerial = T->GetSerialNumber();
    T->MarkAsGarbage();
    // Marking just flags the object; the collection destroys it. T and A must not be used past
    // this line, which is why the serial number was read first.
    CollectGarbage();
    UTexture2D* Again = LoadFileTexture("UI/PropTestForest/grass.png");
    ASSERT_NE(Again, nullptr);
    EXPECT_NE(Again->GetSerialNumber(), OldSerial);
}

// At a travel the loader's release frees the file pictures the new scene did not ask for; one it
// asked for stays, and a freed one loads again on request.
TEST(RuntimeMaterialTextures, ATravelFreesThePicturesTheNextSceneDidNotAskFor)
{
    FPropTestContent Content("travel");
    Content.WritePng("UI/PropTestTravel/asked.png", 4, 4);
    Content.WritePng("UI/PropTestTravel/left.png", 4, 4);
    UTexture2D* Asked = LoadFileTexture("UI/PropTestTravel/asked.png");
    UTexture2D* Left = LoadFileTexture("UI/PropTestTravel/left.png");
    ASSERT_TRUE(Asked && Left);
    // Read while the pointer still holds: Left is gone after the collection below.
    const uint32 LeftSerial = Left->GetSerialNumber();
    // The order matters. Both pictures were loaded before this period began, so neither counts as
    // used in it. The load on the next line marks the first as wanted, and the release then lets
    // go of what was not asked for since this call.
    FAssetLoader::Get().BeginUsePeriod();
    EXPECT_EQ(LoadFileTexture("UI/PropTestTravel/asked.png"), Asked);
    FAssetLoader::Get().ReleaseUnusedFileAssets();
    // The release gives up the loader's hold on the picture, and the collection then destroys it.
    // Without this step the old object could still be there when the file is asked for again.
    CollectGarbage();
    EXPECT_TRUE(IsValid(Asked));
    EXPECT_EQ(LoadFileTexture("UI/PropTestTravel/asked.png"), Asked);
    UTexture2D* Again = LoadFileTexture("UI/PropTestTravel/left.png");
    ASSERT_NE(Again, nullptr);
    EXPECT_NE(Again->GetSerialNumber(), LeftSerial);
}

// A scene's file picture keeps no CPU copy once sent; a later reader gets the pixels the renderer
// was given, the whole chain, decoded again from the file.
TEST(RuntimeMaterialTextures, AFilePictureKeepsNoCpuCopyOnceSentAndReadsAsSent)
{
    FPropTestContent Content("cpucopy");
    // Starts as opaque black. The loop skips the fourth byte of each pixel, so alpha stays 255
    // while the other three channels get the ramp.
    FImage Ramp(16, 8, FImagePixel{0, 0, 0, 255});
    // The values wrap at 256, which does no harm, as the bytes just have to vary from texel to
    // texel and channel to channel. Byte 4 gets 21, and byte 52 gets 273 - 256 = 17.
    for (size_t I = 0; I < Ramp.Pixels.size(); ++I)
        if (I % 4 != 3)
            Ramp.Pixels[I] = uint8(I * 5 + I / 4);
    Content.WritePng("UI/PropTestCopy/ramp.png", Ramp);
    UTexture2D* T = LoadFileTexture("UI/PropTestCopy/ramp.png");
    ASSERT_NE(T, nullptr);
    // Checked before GetPlatformData is called, because that read is what makes the file be
    // decoded again.
    EXPECT_FALSE(T->HoldsCpuPixels());
    // The level count has to be known without the pixels, so it does not depend on a CPU copy.
    ASSERT_EQ(T->GetNumMips(), 5);
    // std::as_const asks for read-only access, so this counts as a reader and not as a caller
    // about to change the pixels.
    const auto* Data = std::as_const(*T).GetPlatformData();
    ASSERT_NE(Data, nullptr);
    ASSERT_EQ(Data->Mips.size(), 5u);
    for (int32 Mip = 0; Mip < 5; ++Mip)
    {
        FTextureMip Sent;
        // The registry hands out the bytes that the renderer got. They can match at all five
        // levels only if the second decoding builds the chain as the first one did.
        ASSERT_TRUE(FTextureRegistry::Get().CopyMipPixels(T->GetTextureHandle(), Mip, Sent)) << Mip;
        EXPECT_EQ(Data->Mips[size_t(Mip)].Data, Sent.Pixels) << Mip;
    }
    // Compared with the source image too, since a fault shared by both decodings, such as swapped
    // channels, would pass the loop above.
    EXPECT_EQ(Data->Mips[0].Data, Ramp.Pixels);
    T->MarkAsGarbage();
}

TEST(RuntimeMaterialTextures, MissingFileIsTriedAgainLater)
{
    FPropTestContent Content("late");
    // The failure must not be cached: a null remembered for this path would make the second load
    // fail although the file is there by then.
    EXPECT_EQ(LoadFileTexture("UI/PropTestLate/bark.png"), nullptr);
    Content.WritePng("UI/PropTestLate/bark.png", 4, 4);
    EXPECT_NE(LoadFileTexture("UI/PropTestLate/bark.png"), nullptr);
}

TEST(RuntimeMaterialTextures, PathsThatLeaveContentAreRefused)
{
    FPropTestContent Content("escape");
    Content.WritePng("UI/PropTestSafe/leaves.png", 4, 4);
    // The same picture reached from outside the content folder by every spelling.
    const FString Absolute = Content.Path("UI/PropTestSafe/leaves.png");
    // The dot-dot itself is refused, wherever it leads: UI/../UI ends at a picture that exists and
    // still gives null. The empty path names no file, and backslashes are tried because they can
    // also separate folders.
    const FString Cases[] = {"",
                             Absolute,
                             "/" + FString("UI/PropTestSafe/leaves.png"),
                             "UI/../UI/PropTestSafe/leaves.png",
                             "../Content/UI/PropTestSafe/leaves.png",
                             "UI\\..\\..\\etc\\passwd",
                             "file:../../etc/passwd"};
    for (const FString& Path : Cases)
    {
        EXPECT_EQ(LoadFileTexture(Path), nullptr) << Path;
        // LoadTexture strips its prefix before the path is judged, so the same cases go through it
        // as well. The last one then carries the prefix twice.
        EXPECT_EQ(LoadTexture(("file:" + Path).c_str()), nullptr) << Path;
    }
    // The plain spelling loads, which shows that the refusals above come from how the path is
    // written and not from an absent picture.
    EXPECT_NE(LoadFileTexture("UI/PropTestSafe/leaves.png"), nullptr);
}

// ---- Material factories ----------------------------------------------------------------------

TEST(RuntimeMaterialFactories, VfxMaterialsCarryTheirParameters)
{
    UObject* Outer = NewObject<UObject>();
    for (const bool bGlow : {true, false})
    {
        UMaterialInstanceDynamic* M = MakeVfxMaterial(Outer, FLinearColor(0.2f, 0.4f, 0.6f, 0.8f), 3.0f, 0.25f, bGlow);
        ASSERT_NE(M, nullptr);
        EXPECT_EQ(M->GetOuter(), Outer);
        // The flag picks the base material and nothing else here; the same three parameters are
        // expected on both.
        EXPECT_EQ(M->GetBaseMaterial()->GetName(), bGlow ? "M_MorvekVfx_Glow" : "M_MorvekVfx_Soft");
        EXPECT_EQ(Vector(M, "Color"), FLinearColor(0.2f, 0.4f, 0.6f, 0.8f));
        EXPECT_FLOAT_EQ(Scalar(M, "Intensity"), 3.0f);
        EXPECT_FLOAT_EQ(Scalar(M, "Opacity"), 0.25f);
    }
    Outer->MarkAsGarbage();
}

TEST(RuntimeMaterialFactories, PanelWithoutTextureIsDarkAndNeverGlows)
{
    UObject* Outer = NewObject<UObject>();
    // Asks for a glow of 5 on purpose. Without a picture the factory has to turn it down to 0 and
    // tint the panel nearly black, or an absent picture would show as a bright blank sheet.
    UMaterialInstanceDynamic* Dark = MakePanelMaterial(Outer, nullptr, 5.0f);
    ASSERT_NE(Dark, nullptr);
    EXPECT_EQ(Vector(Dark, "Tint"), FLinearColor(0.02f, 0.02f, 0.03f, 1.0f));
    EXPECT_FLOAT_EQ(Scalar(Dark, "Glow"), 0.0f);
    EXPECT_FLOAT_EQ(Scalar(Dark, "Roughness"), 0.6f);
    EXPECT_EQ(TextureParam(Dark, "BaseTexture"), nullptr);

    UTexture2D* Picture = MakeTexture(4, 4);
    UMaterialInstanceDynamic* Lit = MakePanelMaterial(Outer, Picture, 5.0f);
    ASSERT_NE(Lit, nullptr);
    EXPECT_EQ(Vector(Lit, "Tint"), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(Scalar(Lit, "Glow"), 5.0f);
    EXPECT_FLOAT_EQ(Scalar(Lit, "TilesU"), 1.0f);
    EXPECT_EQ(TextureParam(Lit, "BaseTexture"), Picture);
    Picture->MarkAsGarbage();
    Outer->MarkAsGarbage();
}

TEST(RuntimeMaterialFactories, MissingTextureOrMaterialGivesNoMaterial)
{
    UObject* Outer = NewObject<UObject>();
    EXPECT_EQ(MakeTutorialMaterial(Outer, "M_MorvekTutorial_NoSuch", nullptr), nullptr);
    EXPECT_EQ(MakeTutorialMaterial(Outer, nullptr, nullptr), nullptr);
    // A path that was given but does not load yields no material at all. That differs from a null
    // path, which means that no texture is wanted.
    EXPECT_EQ(MakeSurfaceMaterial(Outer, "no_folder/no_texture", 100.0f, FLinearColor(1, 1, 1, 1), 0.5f, 0.0f), nullptr);
    EXPECT_EQ(MakeTiledPanelMaterial(Outer, "file:UI/none.png", 2.0f, 2.0f, FLinearColor(1, 1, 1, 1), 0.5f), nullptr);
    // Without a path the tutorial material still comes, untextured.
    EXPECT_NE(MakeTutorialMaterial(Outer, "M_MorvekTutorial_Water", nullptr), nullptr);
    Outer->MarkAsGarbage();
}

TEST(RuntimeMaterialFactories, SurfaceAndTiledPanelSetWhatTheyAreGiven)
{
    FPropTestContent Content("surface");
    Content.WritePng("UI/PropTestSurface/earth.png", 8, 8);
    UObject* Outer = NewObject<UObject>();
    UMaterialInstanceDynamic* Surface =
        MakeSurfaceMaterial(Outer, "file:UI/PropTestSurface/earth.png", 150.0f, FLinearColor(0.5f, 0.6f, 0.7f, 1.0f), 0.8f, 0.1f);
    ASSERT_NE(Surface, nullptr);
    EXPECT_EQ(Surface->GetBaseMaterial()->GetName(), "M_MorvekTutorial_Surface");
    // The loader caches file pictures, so the same pointer shows that the factory took its texture
    // from there.
    EXPECT_EQ(TextureParam(Surface, "BaseTexture"), LoadFileTexture("UI/PropTestSurface/earth.png"));
    EXPECT_FLOAT_EQ(Scalar(Surface, "TileSize"), 150.0f);
    EXPECT_FLOAT_EQ(Scalar(Surface, "Roughness"), 0.8f);
    EXPECT_FLOAT_EQ(Scalar(Surface, "Glow"), 0.1f);
    EXPECT_EQ(Vector(Surface, "Tint"), FLinearColor(0.5f, 0.6f, 0.7f, 1.0f));

    // The two tile counts differ so that a swap of U and V would show.
    UMaterialInstanceDynamic* Panel =
        MakeTiledPanelMaterial(Outer, "file:UI/PropTestSurface/earth.png", 3.0f, 0.5f, FLinearColor(0.1f, 0.2f, 0.3f, 1.0f), 0.4f);
    ASSERT_NE(Panel, nullptr);
    EXPECT_EQ(Panel->GetBaseMaterial()->GetName(), "M_MorvekTutorial_Panel");
    EXPECT_FLOAT_EQ(Scalar(Panel, "TilesU"), 3.0f);
    EXPECT_FLOAT_EQ(Scalar(Panel, "TilesV"), 0.5f);
    EXPECT_FLOAT_EQ(Scalar(Panel, "Roughness"), 0.4f);
    EXPECT_EQ(Vector(Panel, "Tint"), FLinearColor(0.1f, 0.2f, 0.3f, 1.0f));
    Outer->MarkAsGarbage();
}

// ---- Art grid ---------------------------------------------------------------------------------

TEST(RuntimeMaterialArtGrid, SnapsXAndZHalvesUpAndKeepsDepth)
{
    struct FCase
    {
        FVector In, Out;
    };
    // With a step of 4 cm the expected values follow floor(v / 4 + 0.5) * 4. For 6 that is
    // floor(2.0) * 4 = 8, and for -6 it is floor(-1.0) * 4 = -4. Rounding halves away from zero
    // would give -8 there.
    const FCase Cases[] = {
        {{5.0, 7.5, 6.0}, {4.0, 7.5, 8.0}},
        {{2.0, 0.0, -2.0}, {4.0, 0.0, 0.0}},        // halves round up on both sides of zero
        {{-2.1, 3.3, -6.0}, {-4.0, 3.3, -4.0}},
        {{1.99, -1.0, 10.0}, {0.0, -1.0, 12.0}},
        {{-1234.0, 0.5, 4001.9}, {-1232.0, 0.5, 4000.0}},
    };
    for (const FCase& C : Cases)
    {
        const FVector S = SnapToArtPixelGrid(C.In);
        EXPECT_DOUBLE_EQ(S.X, C.Out.X) << C.In.X;
        // Depth is passed through as it is: 7.5 and 3.3 are off the grid and stay so.
        EXPECT_DOUBLE_EQ(S.Y, C.Out.Y);
        EXPECT_DOUBLE_EQ(S.Z, C.Out.Z) << C.In.Z;
    }
    EXPECT_FLOAT_EQ(GetArtPixelCm(), 4.0f);
}
