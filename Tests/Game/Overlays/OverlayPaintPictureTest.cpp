/*
 * Checks how overlay pictures are loaded, filled, owned and painted. The loading cases write small
 * PNG files into a temporary content root and tell pictures apart by their sizes, then delete the
 * files to prove that a later load came from the picture cache. That cache outlives a single case,
 * so picture names must differ between cases and release counts need a known start. The painting
 * cases get a painter from the fixture, paint, and read the resulting vertices and batch keys back
 * from the fixture's List, which has to be reset before the next single element is examined.
 */
#include "Support/OverlayPaintTestHelpers.h"

#include "OverlayKit/MorvekOverlayImage.h"
#include "OverlayKit/MorvekOverlayPaint.h"

#include "Assets/AssetPaths.h"
#include "Assets/Texture2D.h"
#include "Image/ImageLoader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <unistd.h>

namespace
{
// A content root of its own under the temporary folder, searched after the project's Content/.
// Picture names carry the process id so that the process-wide picture cache never mixes runs.
class FTempContent
{
public:
    // The folder name depends on the process id alone, so two live instances in one process would
    // share it and the second would wipe the first. Clearing it first also removes what an earlier
    // process with the same id may have left.
    FTempContent()
    {
        Dir = std::filesystem::temp_directory_path() / ("morvek_overlay_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir / "UI");
        FAssetPaths::AddContentRoot(Dir.string());
    }
    // The root is unregistered before its folder goes. The error_code form of remove_all reports a
    // file system failure without throwing, which matters because an exception leaving a
    // destructor would end the test program.
    ~FTempContent()
    {
        FAssetPaths::RemoveContentRoot(Dir.string());
        std::error_code Ignored;
        std::filesystem::remove_all(Dir, Ignored);
    }

    // Writes a W x H picture (PNG data, whatever the extension: the importer reads the contents).
    void WritePicture(const FString& RelativeToUI, int32 W, int32 H) const
    {
        // Names from Unique contain a folder, and may add another, so the parent folders must
        // exist before the file can be written.
        std::filesystem::create_directories((Dir / "UI" / RelativeToUI).parent_path());
        // A failed ASSERT returns from this helper only; the calling test is marked failed but
        // carries on.
        ASSERT_TRUE(FImageLoader::WritePNG((Dir / "UI" / RelativeToUI).string(), FImage(W, H, FImagePixel{10, 20, 30, 40})));
    }
    void WriteJunk(const FString& RelativeToUI) const
    {
        std::filesystem::create_directories((Dir / "UI" / RelativeToUI).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // test tries to load it.
        std::ofstream(Dir / "UI" / RelativeToUI) << "not a picture";
    }

    std::filesystem::path Dir;
};

// Within one process the same Name gives the same path, so a case that reuses another's name could
// be served its cached picture.
FString Unique(const char* Name)
{
    return "OverlayTest" + std::to_string(::getpid()) + "/" + Name;
}

// Count is converted to an unsigned size, so a negative one would ask for an enormous buffer.
std::vector<FColor> Solid(int32 Count, FColor Colour)
{
    return std::vector<FColor>(size_t(Count), Colour);
}

// Reads a pixel from the CPU copy of the first mip, which holds four bytes per pixel in the order
// blue, green, red, alpha, with no padding between rows. In a picture 2 wide, pixel (1, 1) starts
// at byte (1 * 2 + 1) * 4 = 12. Nothing checks the range, so X and Y must lie inside the mip.
FColor PixelOf(UTexture2D* Texture, int32 X, int32 Y)
{
    const FTexture2DMipMap& Mip = Texture->GetPlatformData()->Mips[0];
    const uint8* P = &Mip.Data[(size_t(Y) * size_t(Mip.SizeX) + size_t(X)) * 4];
    return FColor(P[2], P[1], P[0], P[3]);
}
}

using OverlayPicture = FOverlayPaintTest;

TEST_F(OverlayPicture, LoadPrefersJpgThenPngAndCachesWithoutRegardToCase)
{
    FTempContent Content;
    const FString Name = Unique("Breakout/ribbons");
    // The two files differ in size so that the brush size shows which one was loaded.
    Content.WritePicture(Name + ".jpg", 8, 4);
    Content.WritePicture(Name + ".png", 2, 2);

    FMorvekOverlayImage First;
    ASSERT_TRUE(First.Load(Name));
    ASSERT_TRUE(First.HasTexture());
    EXPECT_EQ(First.Brush.GetImageSize(), FVector2f(8.f, 4.f));   // the .jpg
    EXPECT_EQ(First.Texture->AddressX, TA_Clamp);
    EXPECT_EQ(First.Texture->AddressY, TA_Clamp);
    EXPECT_FALSE(First.bOpaque);

    std::filesystem::remove_all(Content.Dir / "UI");   // the second load must not need the files
    FMorvekOverlayImage Second;
    // With the files gone, an upper-case name can only succeed through a cache lookup that ignores
    // case.
    ASSERT_TRUE(Second.Load(Str::ToUpper(Name)));
    EXPECT_EQ(Second.Texture.Get(), First.Texture.Get());
}

TEST_F(OverlayPicture, ATravelFreesTheCachedPicturesNoImageShowsAndKeepsThePlates)
{
    FTempContent Content;
    const FString Shown = Unique("Travel/shown"), Dropped = Unique("Travel/dropped"), Plate = Unique("Travel/plate");
    for (const FString& Name : {Shown, Dropped, Plate})
        Content.WritePicture(Name + ".png", 4, 2);
    // Without this, the exact counts below would include pictures that other cases had loaded.
    FMorvekOverlayImage::ReleaseUnshownPictures();   // what earlier cases left in the cache
    FMorvekOverlayImage Image, Copy;
    ASSERT_TRUE(Image.Load(Shown));
    Copy = Image;   // a copy shows it too
    {
        // The image goes out of scope at once, leaving its picture in the cache with nothing
        // showing it.
        FMorvekOverlayImage Gone;
        ASSERT_TRUE(Gone.Load(Dropped));
    }
    ASSERT_TRUE(FMorvekOverlayImage::KeepLoaded(Plate));
    UTexture2D* const ShownTexture = Image.Texture.Get();
    // Only the dropped picture counts: two images show the first one, and KeepLoaded holds the
    // plate although no image shows it.
    EXPECT_EQ(FMorvekOverlayImage::ReleaseUnshownPictures(), 1);
    EXPECT_EQ(Image.Texture.Get(), ShownTexture);

    // Without the files, only what stayed in the cache loads.
    std::filesystem::remove_all(Content.Dir / "UI");
    struct FCase
    {
        FString Name;
        bool bLoads;
    };
    for (const FCase& Case : {FCase{Shown, true}, FCase{Dropped, false}, FCase{Plate, true}})
    {
        // Each image lives for one pass, so these loads leave no new holder behind for the release
        // counts that follow.
        FMorvekOverlayImage Again;
        EXPECT_EQ(Again.Load(Case.Name), Case.bLoads) << Case.Name;
    }
    // Once no image shows it, the next release frees it; the plate stays for the run.
    Image.SetTexture(nullptr, FVector2f::ZeroVector);
    EXPECT_EQ(FMorvekOverlayImage::ReleaseUnshownPictures(), 0);   // the copy still shows it
    // Assigning an empty image lets go of the last hold on the shown picture, so the next release
    // counts 1.
    Copy = FMorvekOverlayImage();
    EXPECT_EQ(FMorvekOverlayImage::ReleaseUnshownPictures(), 1);
    EXPECT_FALSE(FMorvekOverlayImage().Load(Shown));
    EXPECT_TRUE(FMorvekOverlayImage().Load(Plate));
}

TEST_F(OverlayPicture, LoadFallsBackToPngWhenTheJpgIsMissingOrUnreadable)
{
    FTempContent Content;
    const FString OnlyPng = Unique("OnlyPng");
    const FString BadJpg = Unique("BadJpg");
    Content.WritePicture(OnlyPng + ".png", 3, 5);
    // The junk .jpg exists but cannot be decoded, so the loader has to go on to the .png after a
    // failed read as well as after a missing file.
    Content.WriteJunk(BadJpg + ".jpg");
    Content.WritePicture(BadJpg + ".png", 6, 2);

    FMorvekOverlayImage Image;
    ASSERT_TRUE(Image.Load(OnlyPng));
    EXPECT_EQ(Image.Brush.GetImageSize(), FVector2f(3.f, 5.f));
    ASSERT_TRUE(Image.Load(BadJpg));
    EXPECT_EQ(Image.Brush.GetImageSize(), FVector2f(6.f, 2.f));
}

TEST_F(OverlayPicture, LoadOfAMissingOrUnsafeNameLeavesTheImageEmpty)
{
    FTempContent Content;
    Content.WritePicture(Unique("Here.png"), 2, 2);
    std::filesystem::create_directories(Content.Dir / "Data");
    // A real, readable PNG sits outside UI/, where the relative names below and the absolute path
    // lead. Their loads must therefore fail because of the name, not because no file is there.
    ASSERT_TRUE(FImageLoader::WritePNG((Content.Dir / "Data" / "outside.png").string(), FImage(2, 2)));

    for (const FString& Name : {Unique("Missing"), FString(), FString("../Data/outside"), Unique("../../Data/outside"),
                                (Content.Dir / "Data" / "outside").string()})
    {
        FMorvekOverlayImage Image;
        // Loading a good picture first proves that a failed Load clears the image. A failed
        // SetPixels, by contrast, keeps the old picture.
        ASSERT_TRUE(Image.Load(Unique("Here")));
        EXPECT_FALSE(Image.Load(Name)) << Name;
        EXPECT_FALSE(Image.HasTexture()) << Name;
        EXPECT_EQ(Image.GetBrush(), nullptr);

        FMorvekOverlayPainter Painter = MakePainter();
        Painter.PaintPicture(Image, FMorvekPicturePlacement(), FLinearColor::White, false);
        EXPECT_EQ(List.Num(), 0);
    }
}

TEST_F(OverlayPicture, SoftDotIsABrightCentreFadingToBlack)
{
    FMorvekOverlayImage Dot;
    ASSERT_TRUE(Dot.MakeSoftDot(64));
    UTexture2D* T = Dot.Texture.Get();
    ASSERT_NE(T, nullptr);
    EXPECT_EQ(T->GetSizeX(), 64);
    EXPECT_EQ(PixelOf(T, 0, 0), FColor(0, 0, 0, 255));
    EXPECT_EQ(PixelOf(T, 63, 63), FColor(0, 0, 0, 255));
    // An even size has no pixel at the exact centre. The four middle ones are equally near it,
    // half a pixel off on both axes, so they share a value slightly under 255.
    for (const int32 X : {31, 32})
        for (const int32 Y : {31, 32})
            EXPECT_EQ(PixelOf(T, X, Y), FColor(244, 244, 244, 255));

    ASSERT_TRUE(Dot.MakeSoftDot(4));   // limited to 8
    T = Dot.Texture.Get();
    EXPECT_EQ(Dot.PixelSize, FIntPoint(8, 8));
    // The values fit (1 - r) squared, with r the distance from the centre divided by 3.5. At X = 2
    // the pixel is 1.5 and 0.5 off centre, so r = 1.581 / 3.5 = 0.452 and 0.548 squared times 255
    // is about 77. At X = 0, r exceeds 1 and the pixel is black.
    const uint8 Row[8] = {0, 19, 77, 162, 162, 77, 19, 0};
    for (const int32 Y : {3, 4})
        for (int32 X = 0; X < 8; ++X)
            EXPECT_EQ(PixelOf(T, X, Y), FColor(Row[X], Row[X], Row[X], 255)) << X << ", " << Y;

    // The size is limited at the top too: 1000 becomes 256.
    ASSERT_TRUE(Dot.MakeSoftDot(1000));
    EXPECT_EQ(Dot.PixelSize, FIntPoint(256, 256));
    EXPECT_EQ(Dot.Brush.GetImageSize(), FVector2f(256.f, 256.f));
}

TEST_F(OverlayPicture, SetPixelsChecksItsBufferAndStoresOpaquePixels)
{
    FMorvekOverlayImage Image;
    // Each call breaks one rule: too few pixels for 2 x 2, a zero width, a negative height.
    EXPECT_FALSE(Image.SetPixels(2, 2, Solid(3, FColor::White)));
    EXPECT_FALSE(Image.SetPixels(0, 2, Solid(4, FColor::White)));
    EXPECT_FALSE(Image.SetPixels(2, -1, Solid(4, FColor::White)));
    EXPECT_FALSE(Image.HasTexture());

    // The alpha of 0 passed in is stored as 255, while the colour channels are kept.
    ASSERT_TRUE(Image.SetPixels(2, 2, Solid(4, FColor(200, 100, 50, 0))));
    EXPECT_EQ(PixelOf(Image.Texture.Get(), 1, 1), FColor(200, 100, 50, 255));
    EXPECT_TRUE(Image.Texture->SRGB);
    EXPECT_EQ(Image.Texture->AddressX, TA_Clamp);

    // A failed fill keeps the picture it had.
    UTexture2D* Before = Image.Texture.Get();
    EXPECT_FALSE(Image.SetPixels(4, 4, Solid(2, FColor::White)));
    EXPECT_EQ(Image.Texture.Get(), Before);
}

TEST_F(OverlayPicture, SameSizeRefillsReuseTheTextureAndANewSizeReplacesIt)
{
    FMorvekOverlayImage Image;
    ASSERT_TRUE(Image.SetPixels(4, 2, Solid(8, FColor::Red)));
    // A weak pointer watches the texture without keeping it alive, which the last check relies on.
    TWeakObjectPtr<UTexture2D> First = Image.Texture.Get();
    Image.bOpaque = true;
    ASSERT_TRUE(Image.SetPixels(4, 2, Solid(8, FColor::Blue)));
    EXPECT_EQ(Image.Texture.Get(), First.Get());
    EXPECT_EQ(PixelOf(Image.Texture.Get(), 0, 0), FColor::Blue);
    EXPECT_TRUE(Image.bOpaque);   // a refill leaves the brush and flags alone

    ASSERT_TRUE(Image.SetPixels(3, 3, Solid(9, FColor::Green)));
    EXPECT_NE(Image.Texture.Get(), First.Get());
    EXPECT_EQ(Image.Brush.GetImageSize(), FVector2f(3.f, 3.f));
    EXPECT_EQ(Image.PixelSize, FIntPoint(3, 3));
    EXPECT_FALSE(Image.bOpaque);
    EXPECT_FALSE(First.IsValid());   // the image's own old texture is freed
}

TEST_F(OverlayPicture, OwnTexturesLiveAsLongAsAnImageHoldsThem)
{
    TWeakObjectPtr<UTexture2D> Made;
    {
        FMorvekOverlayImage Image;
        ASSERT_TRUE(Image.MakeSoftDot(16));
        Made = Image.Texture.Get();
        // Copying an image shares its texture, so the texture goes only when the last holder lets
        // go, here at the end of the block.
        FMorvekOverlayImage Copy = Image;
        Image.SetTexture(nullptr, FVector2f::ZeroVector);
        EXPECT_TRUE(Made.IsValid());   // the copy still holds it
        EXPECT_EQ(Copy.Texture.Get(), Made.Get());
    }
    EXPECT_FALSE(Made.IsValid());

    // A texture handed in by other code is never freed by the image.
    UTexture2D* Theirs = UTexture2D::CreateTransient(2, 2);
    Theirs->UpdateResource();
    {
        FMorvekOverlayImage Image;
        Image.SetTexture(Theirs, FVector2f(2.f, 2.f));
        Image.bOpaque = true;
        // Setting even the same texture again starts afresh: bOpaque is cleared and the brush
        // takes the size passed in, not the texture's 2 x 2. PixelSize stays zero for a texture
        // from outside.
        Image.SetTexture(Theirs, FVector2f(5.f, 7.f));
        EXPECT_FALSE(Image.bOpaque);
        EXPECT_EQ(Image.PixelSize, FIntPoint(0, 0));
        EXPECT_EQ(Image.Brush.GetImageSize(), FVector2f(5.f, 7.f));
    }
    EXPECT_TRUE(IsValid(Theirs));
    // The image never took ownership, so the test has to dispose of the texture itself.
    Theirs->MarkAsGarbage();
}

TEST_F(OverlayPicture, PaintPictureCoversTheAreaAtItsPlacement)
{
    FMorvekOverlayImage Image;
    ASSERT_TRUE(Image.SetPixels(1000, 1000, Solid(1000 * 1000, FColor::White)));
    FMorvekOverlayPainter Painter = MakePainter();
    Painter.PaintPicture(Image, FMorvekPicturePlacement(), FLinearColor(1.f, 1.f, 1.f, 0.5f), false);
    const FSlateDrawElement& E = Only();
    EXPECT_EQ(E.GetBatchKey().Texture, Image.Texture->GetTextureHandle());
    EXPECT_FALSE(E.GetBatchKey().bIgnoreTextureAlpha);
    // To cover 1920 x 1080 the square is scaled by the larger ratio, 1920 / 1000 = 1.92, giving
    // 1920 x 1920. Centred on y = 540 it runs from 540 - 960 = -420 to 1500, overhanging the area
    // above and below.
    const FVector2f Corners[4] = {{0.f, -420.f}, {1920.f, -420.f}, {1920.f, 1500.f}, {0.f, 1500.f}};
    const FVector2f UVs[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    ASSERT_EQ(E.GetVertices().size(), 4u);
    for (size_t I = 0; I < 4; ++I)
    {
        ExpectNear(ToLocal(E.GetVertices()[I]), Corners[I], 1e-2f);
        ExpectNear(E.GetVertices()[I].UV, UVs[I]);
        // The opacity goes into alpha alone, and 0.5 * 255 = 127.5 is cut to 127.
        EXPECT_EQ(E.GetVertices()[I].Color, FColor(255, 255, 255, 127));
    }
    EXPECT_EQ(E.GetIndices(), (std::vector<uint32>{0, 1, 2, 0, 2, 3}));

    // Turned a quarter about an offset centre, opaque, additive.
    List.Reset();
    Image.bOpaque = true;
    FMorvekPicturePlacement Turned;
    Turned.Angle = std::numbers::pi_v<float> / 2.f;
    Turned.Offset = FVector2f(100.f, 0.f);
    Turned.Scale = 0.5f;
    Painter.PaintPicture(Image, Turned, FLinearColor(1.f, 1.f, 1.f, 0.5f), true);
    const FSlateDrawElement& T = Only();
    EXPECT_TRUE(T.GetBatchKey().bIgnoreTextureAlpha);
    EXPECT_EQ(T.GetBatchKey().Blend, EOverlayBlend::Premultiplied);
    // Half the covering size is 960 * 0.5 = 480, and the offset moves the centre to x = 960 + 100
    // = 1060. With y pointing down, the quarter turn takes the corner (-480, -480) to (480, -480).
    ExpectNear(ToLocal(T.GetVertices()[0]), FVector2f(1060.f + 480.f, 540.f - 480.f), 1e-2f);   // top left turned to top right
    // Additive painting multiplies the colour by the opacity and writes alpha 0, so the
    // premultiplied blend only adds light. Linear 0.5 becomes 188 in sRGB.
    EXPECT_EQ(T.GetVertices()[0].Color, FColor(188, 188, 188, 0));

    List.Reset();
    // An opacity this low counts as invisible, so no element is added at all.
    Painter.PaintPicture(Image, FMorvekPicturePlacement(), FLinearColor(1.f, 1.f, 1.f, 0.002f), false);
    EXPECT_EQ(List.Num(), 0);
}

TEST_F(OverlayPicture, SpritesAreSquaresTurnedAboutTheirCentre)
{
    FMorvekOverlayImage Dot;
    ASSERT_TRUE(Dot.MakeSoftDot(64));
    Dot.bOpaque = true;   // sprites ignore it
    FMorvekOverlayPainter Painter = MakePainter();
    FMorvekOverlayPaint::PaintSprite(Painter, Dot, {200.f, 100.f}, 40.f, FLinearColor::White, true, 0.f);
    const FSlateDrawElement& E = Only();
    EXPECT_EQ(E.GetBatchKey().Blend, EOverlayBlend::Premultiplied);
    EXPECT_FALSE(E.GetBatchKey().bIgnoreTextureAlpha);
    // The size is the full side length: 40 reaches 20 each way from the centre.
    ExpectNear(ToLocal(E.GetVertices()[0]), FVector2f(180.f, 80.f));
    ExpectNear(ToLocal(E.GetVertices()[2]), FVector2f(220.f, 120.f));

    // A quarter turn puts the texture's top edge (u = 0..1 at v = 0) on the right.
    List.Reset();
    FMorvekOverlayPaint::PaintSprite(Painter, Dot, {200.f, 100.f}, 40.f, FLinearColor::White, false, std::numbers::pi_v<float> / 2.f);
    ExpectNear(ToLocal(Only().GetVertices()[0]), FVector2f(220.f, 80.f));
    ExpectNear(ToLocal(Only().GetVertices()[1]), FVector2f(220.f, 120.f));

    List.Reset();
    // A size of zero and an image without a texture each add nothing.
    FMorvekOverlayPaint::PaintSprite(Painter, Dot, {200.f, 100.f}, 0.f, FLinearColor::White, true, 0.f);
    FMorvekOverlayPaint::PaintSprite(Painter, FMorvekOverlayImage(), {200.f, 100.f}, 10.f, FLinearColor::White, true, 0.f);
    EXPECT_EQ(List.Num(), 0);
}

TEST_F(OverlayPicture, WarpedPictureIsAStretchedGridWithAlphaPerPoint)
{
    FMorvekOverlayPainter Painter = MakePainter();
    int32 Calls = 0;
    // The requested 1 x 200 cells are limited to 2 x 64. The first callback gives the opacity at a
    // grid point, the second its shift as a fraction of the area.
    FMorvekOverlayPaint::PaintWarpedPicture(
        Painter, nullptr, 1, 200, [&](float U, float) { ++Calls; return U; },
        [](float, float V) { return FVector2f(0.f, V * 0.1f); }, FLinearColor(1.f, 1.f, 1.f, 0.5f));
    const FSlateDrawElement& E = Only();
    // A grid has one more point than cells on each axis, and the opacity callback runs exactly
    // once per point.
    EXPECT_EQ(Calls, 3 * 65);                                   // 2 columns x 64 rows of cells
    EXPECT_EQ(E.GetVertices().size(), size_t(3 * 65));
    EXPECT_EQ(E.GetIndices().size(), size_t(2 * 64 * 6));
    EXPECT_EQ(E.GetBatchKey().Blend, EOverlayBlend::Alpha);
    EXPECT_EQ(E.GetBatchKey().Texture, FMorvekOverlayPaint::WhiteBrush()->GetResourceObject());
    // Last row, middle column: u = 0.5, v = 1, shifted down by 0.1 of the height.
    const FOverlayVertex& V = E.GetVertices()[64 * 3 + 1];
    ExpectNear(ToLocal(V), FVector2f(960.f, 1.1f * 1080.f), 1e-2f);
    ExpectNear(V.UV, FVector2f(0.5f, 1.f));
    EXPECT_EQ(V.Color.A, 63);   // alpha 0.5 x 0.5
    EXPECT_EQ(E.GetIndices()[0], 0u);
    EXPECT_EQ(E.GetIndices()[1], 1u);
    // Point 4 is the second point of the second row, so the first triangle runs along the top edge
    // and then down the cell's diagonal.
    EXPECT_EQ(E.GetIndices()[2], 4u);

    List.Reset();
    FMorvekOverlayPaint::PaintWarpedPicture(Painter, nullptr, 48, 27, [](float, float) { return 0.004f; },
                                            [](float, float) { return FVector2f::ZeroVector; }, FLinearColor::White);
    // A null picture paints plain white, as above, but an image without a texture paints nothing,
    // so the two must not be treated alike.
    FMorvekOverlayImage Empty;
    FMorvekOverlayPaint::PaintWarpedPicture(Painter, &Empty, 48, 27, [](float, float) { return 1.f; },
                                            [](float, float) { return FVector2f::ZeroVector; }, FLinearColor::White);
    EXPECT_EQ(List.Num(), 0);
}
