#include "Core/FileHelper.h"
#include "Core/Log.h"
#include "Render/OverlayDrawList.h"
#include "Render/TextureRegistry.h"
#include "Slate/Geometry.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateFontCache.h"
#include "Slate/SlateFontInfo.h"
#include "Slate/SlateFontMeasure.h"
#include "Slate/SlateWindowElementList.h"
#include "SlateTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class FontTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!SlateTest::FileExists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }

    FSlateFontInfo Font = FSlateFontInfo::GetDefaultFont("Regular", 24.f);
    const FSlateFontMeasure& Measure = *FSlateFontMeasure::Get();
};

TEST_F(FontTest, WidthGrowsWithEveryLetter)
{
    FString Text;
    float Last = 0.f;
    for (const char* Letter : {"H", "a", "l", "v", "i", "s", "h", " ", "M", "—", "é", "…"})
    {
        Text += Letter;
        const float Width = Measure.Measure(Text, Font).X;
        EXPECT_GT(Width, Last) << Text;
        Last = Width;
    }
    EXPECT_EQ(Measure.Measure("", Font), FVector2f(0.f, 0.f));
}

TEST_F(FontTest, LettersAreCodePointsNotBytes)
{
    // An em dash is three bytes of UTF-8 but one letter: n dashes measure n times one dash, and
    // shaping makes one glyph per dash.
    const float One = Measure.Measure("—", Font).X;
    ASSERT_GT(One, 0.f);
    EXPECT_NEAR(Measure.Measure("———", Font).X, 3.f * One, 1e-3f);
    // The same letters accented or not are about as wide, though the accented text has twice the bytes.
    const float Plain = Measure.Measure("eeee", Font).X;
    const float Accented = Measure.Measure("éééé", Font).X;
    EXPECT_NEAR(Accented, Plain, 0.05f * Plain);

    std::vector<FShapedGlyph> Glyphs;
    FSlateFontCache::Get().ShapeText(Str::DecodeUtf8("a—b…"), Font, 1.f, 1.f, Glyphs);
    EXPECT_EQ(Glyphs.size(), 4u);
}

TEST_F(FontTest, SizeSpacingAndLinesScaleTheBox)
{
    const FVector2f Base = Measure.Measure("Settings", Font);
    // Points at 96 DPI: one line of a 24-point font is taller than its 32-unit em.
    EXPECT_GT(Base.Y, 32.f);
    EXPECT_LT(Base.Y, 48.f);
    EXPECT_NEAR(Measure.GetMaxCharacterHeight(Font), Base.Y, 1e-4f);

    const FVector2f Double = Measure.Measure("Settings", FSlateFontInfo::GetDefaultFont("Regular", 48.f));
    EXPECT_NEAR(Double.X, 2.f * Base.X, 1e-2f);
    EXPECT_NEAR(Measure.Measure("Settings", Font, 2.f).X, 2.f * Base.X, 1e-2f);

    // 300/1000 em of spacing after each of the 7 letters but the last: 7 * 0.3 * 32 units.
    const FVector2f Spaced = Measure.Measure("Settings", FSlateFontInfo::GetDefaultFont("Regular", 24.f, 300));
    EXPECT_NEAR(Spaced.X - Base.X, 7.f * 0.3f * 32.f, 1e-2f);

    const FVector2f TwoLines = Measure.Measure("Settings\nSet", Font);
    EXPECT_NEAR(TwoLines.X, Base.X, 1e-3f);
    EXPECT_NEAR(TwoLines.Y, 2.f * Base.Y, 1e-3f);
}

TEST_F(FontTest, TypefacesAreDifferentFiles)
{
    const float Regular = Measure.Measure("Morvek", Font).X;
    const float Bold = Measure.Measure("Morvek", FSlateFontInfo::GetDefaultFont("Bold", 24.f)).X;
    EXPECT_GT(Bold, Regular);
    // An unknown typeface falls back to the family's first (Regular).
    EXPECT_NEAR(Measure.Measure("Morvek", FSlateFontInfo::GetDefaultFont("NoSuchFace", 24.f)).X, Regular, 1e-4f);
}

TEST_F(FontTest, AFontCutShortOrWithTablesPastItsEndIsRefusedWithOneWarningNamingIt)
{
    std::vector<uint8> Whole;
    ASSERT_TRUE(FFileHelper::LoadFileToArray(Whole, Font.GetFontFile()));
    const FString Dir = testing::TempDir();
    // The table directory's first entry: its length pushed past the end of an untouched file.
    std::vector<uint8> LongTable = Whole;
    LongTable[12 + 12] = 0x7F;
    struct FCase
    {
        const char* Name;
        std::vector<uint8> Bytes;
    };
    std::vector<FCase> Cases = {{"font_empty.ttf", {}}, {"font_header.ttf", std::vector<uint8>(Whole.begin(), Whole.begin() + 11)},
                                {"font_long_table.ttf", LongTable}};
    for (const int32 Percent : {2, 10, 50, 75, 99})
        Cases.push_back({"font_cut.ttf", std::vector<uint8>(Whole.begin(), Whole.begin() + std::ptrdiff_t(Whole.size() * Percent / 100))});
    for (size_t I = 0; I < Cases.size(); ++I)
    {
        // Each its own file, since the service reads a file once.
        const FString Path = Dir + "/" + std::to_string(I) + "_" + Cases[I].Name;
        ASSERT_TRUE(FFileHelper::SaveArrayToFile(Cases[I].Bytes, Path));
        std::vector<FString> Warnings;
        MorvekLog::SetSink([&](const FLogCategory&, ELogVerbosity V, const FString& M) {
            if (V <= ELogVerbosity::Warning)
                Warnings.push_back(M);
        });
        const FSlateFontInfo Broken(Path, 24.f);
        FSlateFontCache Cache;
        std::vector<FShapedGlyph> Glyphs;
        Cache.ShapeText(U"Settings", Broken, 1.f, 1.f, Glyphs);
        EXPECT_FALSE(Cache.CanRead(Broken)) << Path;
        EXPECT_EQ(Cache.Measure(U"Settings", Broken), FVector2f(0.f, 0.f)) << Path;
        EXPECT_TRUE(Glyphs.empty()) << Path;
        MorvekLog::SetSink({});
        ASSERT_EQ(Warnings.size(), 1u) << Path;
        EXPECT_NE(Warnings[0].find(Path), FString::npos) << Warnings[0];
    }
    // The whole file still reads.
    FSlateFontCache Cache;
    EXPECT_TRUE(Cache.CanRead(Font));
    EXPECT_GT(Cache.Measure(U"Settings", Font).X, 0.f);
}

TEST(FontFailureTest, UnreadableFontMeasuresNothing)
{
    const FSlateFontInfo Missing("/nonexistent/Font.ttf", 24.f);
    EXPECT_EQ(FSlateFontMeasure::Get()->Measure("Text", Missing), FVector2f(0.f, 0.f));
    EXPECT_EQ(FSlateFontInfo().GetFontFile(), "");
    EXPECT_EQ(FSlateFontMeasure::Get()->Measure("Text", FSlateFontInfo()), FVector2f(0.f, 0.f));
    FSlateWindowElementList List;
    FSlateDrawElement::MakeText(List, 0, FGeometry::MakeViewportRoot(FIntPoint(1920, 1080)).ToPaintGeometry(), "Text", Missing);
    EXPECT_EQ(List.Num(), 0);
}

TEST_F(FontTest, TextRasterisesIntoARegistryAtlas)
{
    FSlateFontCache& Cache = FSlateFontCache::Get();
    Cache.FlushAtlases();
    const int32 TexturesBefore = FTextureRegistry::Get().Num();

    // A 1280 x 720 viewport: 24-point text is rasterised at two thirds of its 32-unit em.
    const FGeometry G = FGeometry::MakeViewportRoot(FIntPoint(1280, 720));
    FSlateWindowElementList List;
    FSlateDrawElement::MakeText(List, 4, G.ToPaintGeometry(FVector2f(300.f, 150.f), FVector2f(400.f, 50.f)), "Ab", Font,
                                ESlateDrawEffect::None, FLinearColor(1.f, 1.f, 1.f, 1.f));
    ASSERT_EQ(List.Num(), 1);
    ASSERT_EQ(Cache.GetNumAtlasPages(), 1);
    EXPECT_EQ(FTextureRegistry::Get().Num(), TexturesBefore + 1);

    const FSlateDrawElement& E = List.GetDrawElements()[0];
    EXPECT_EQ(E.GetElementType(), ESlateDrawElementType::Text);
    EXPECT_EQ(E.GetIndices().size(), 12u);   // two glyph quads
    EXPECT_EQ(E.GetBatchKey().Texture, Cache.GetAtlasPageTexture(0));
    // The glyphs start at the box (200, 100 in pixels) and lie within one line of it.
    for (const FOverlayVertex& V : E.GetVertices())
    {
        EXPECT_GE(V.Position.X, 199.f);
        EXPECT_GE(V.Position.Y, 100.f);
        EXPECT_LE(V.Position.Y, 100.f + Measure.GetMaxCharacterHeight(Font) * 2.f / 3.f + 1.f);
    }

    // The null texture path keeps the atlas's pixels on the CPU: white with coverage in alpha
    // under the first glyph's quad.
    FTextureDesc Desc;
    ASSERT_TRUE(FTextureRegistry::Get().GetDesc(E.GetBatchKey().Texture, Desc));
    EXPECT_EQ(Desc.Width, FSlateFontCache::AtlasPageSize);
    FTextureMip Mip;
    ASSERT_TRUE(FTextureRegistry::Get().CopyMipPixels(E.GetBatchKey().Texture, 0, Mip));
    const FVector2f UV0 = E.GetVertices()[0].UV;
    const FVector2f UV1 = E.GetVertices()[2].UV;
    int32 Covered = 0;
    for (int32 Y = int32(UV0.Y * float(Desc.Height)); Y < int32(UV1.Y * float(Desc.Height)); ++Y)
        for (int32 X = int32(UV0.X * float(Desc.Width)); X < int32(UV1.X * float(Desc.Width)); ++X)
        {
            const size_t P = (size_t(Y) * size_t(Desc.Width) + size_t(X)) * 4;
            EXPECT_EQ(Mip.Pixels[P + 2], 255);
            Covered += Mip.Pixels[P + 3] > 128 ? 1 : 0;
        }
    EXPECT_GT(Covered, 20);
    EXPECT_EQ(Mip.Pixels[3], 0);   // the padding corner stays clear

    // The same text again reuses the glyphs; another size makes another atlas.
    FSlateDrawElement::MakeText(List, 4, G.ToPaintGeometry(), "bA", Font);
    EXPECT_EQ(Cache.GetNumAtlasPages(), 1);
    FSlateDrawElement::MakeText(List, 4, G.ToPaintGeometry(), "Ab", FSlateFontInfo::GetDefaultFont("Regular", 12.f));
    EXPECT_EQ(Cache.GetNumAtlasPages(), 2);

    Cache.FlushAtlases();
    EXPECT_EQ(Cache.GetNumAtlasPages(), 0);
    EXPECT_EQ(FTextureRegistry::Get().Num(), TexturesBefore);
}

TEST_F(FontTest, FullAtlasPagesOverflowIntoNewOnes)
{
    FSlateFontCache& Cache = FSlateFontCache::Get();
    Cache.FlushAtlases();
    // A 300-point em is 400 pixels: at most one capital per 512-pixel page row and one row per page.
    const FSlateFontInfo Huge = FSlateFontInfo::GetDefaultFont("Bold", 300.f);
    std::vector<FShapedGlyph> Glyphs;
    Cache.ShapeText(Str::DecodeUtf8("MWM"), Huge, 1.f, 1.f, Glyphs);
    ASSERT_EQ(Glyphs.size(), 3u);
    EXPECT_EQ(Cache.GetNumAtlasPages(), 2);   // the repeated M reuses its glyph
    EXPECT_EQ(Glyphs[0].Texture, Glyphs[2].Texture);
    EXPECT_NE(Glyphs[0].Texture, Glyphs[1].Texture);
    for (const FShapedGlyph& G : Glyphs)
    {
        EXPECT_GE(G.UV0.X, 0.f);
        EXPECT_LE(G.UV1.X, 1.f);
        EXPECT_LE(G.UV1.Y, 1.f);
    }
    Cache.FlushAtlases();
}

// A scene's start shapes its own text; the pages and fonts only the scene before used go, and
// what both used stays where it is.
TEST_F(FontTest, APeriodsReleaseFreesOnlyTheFontsAndSizesItDidNotShape)
{
    FSlateFontCache& Cache = FSlateFontCache::Get();
    Cache.FlushAtlases();
    FTextureRegistry& Textures = FTextureRegistry::Get();
    const FSlateFontInfo Shared = FSlateFontInfo::GetDefaultFont("Regular", 24.f);
    const FSlateFontInfo OldOnly = FSlateFontInfo::GetDefaultFont("Bold", 300.f);   // two pages, made first
    const auto Shape = [&Cache](const char* Text, const FSlateFontInfo& F) {
        std::vector<FShapedGlyph> Glyphs;
        Cache.ShapeText(Str::DecodeUtf8(Text), F, 1.f, 1.f, Glyphs);
        return Glyphs;
    };

    Cache.BeginUsePeriod();
    const std::vector<FShapedGlyph> Old = Shape("MW", OldOnly);
    const std::vector<FShapedGlyph> Kept = Shape("Ab", Shared);
    ASSERT_EQ(Old.size(), 2u);
    ASSERT_EQ(Kept.size(), 2u);
    ASSERT_EQ(Cache.GetNumAtlasPages(), 3);
    const int32 FontsBefore = Cache.GetNumLoadedFonts();
    const int32 TexturesBefore = Textures.Num();

    Cache.BeginUsePeriod();
    const std::vector<FShapedGlyph> Again = Shape("bA", Shared);
    EXPECT_EQ(Cache.ReleaseUnused(), 3);   // the bold's two pages and its font

    EXPECT_EQ(Cache.GetNumAtlasPages(), 1);
    EXPECT_EQ(Textures.Num(), TexturesBefore - 2);
    EXPECT_EQ(Cache.GetNumLoadedFonts(), FontsBefore - 1);
    for (const FShapedGlyph& G : Old)
        EXPECT_FALSE(Textures.IsValid(G.Texture)) << "a page only the old text used is still held";
    // The shared size kept its page and its glyphs: the same text shapes onto the same texels,
    // and a new letter of that size lands on the same page.
    ASSERT_EQ(Again.size(), 2u);
    EXPECT_EQ(Cache.GetAtlasPageTexture(0), Kept[0].Texture);
    const std::vector<FShapedGlyph> AfterRelease = Shape("Abc", Shared);
    ASSERT_EQ(AfterRelease.size(), 3u);
    for (size_t I = 0; I < 2; ++I)
    {
        EXPECT_EQ(AfterRelease[I].Texture, Kept[I].Texture);
        EXPECT_EQ(AfterRelease[I].UV0, Kept[I].UV0);
        EXPECT_EQ(AfterRelease[I].UV1, Kept[I].UV1);
    }
    EXPECT_EQ(AfterRelease[2].Texture, Kept[0].Texture);
    EXPECT_EQ(Cache.GetNumAtlasPages(), 1);

    // The released font and size come back when a later text asks for them.
    const std::vector<FShapedGlyph> Back = Shape("MW", OldOnly);
    ASSERT_EQ(Back.size(), 2u);
    EXPECT_EQ(Cache.GetNumLoadedFonts(), FontsBefore);
    for (size_t I = 0; I < 2; ++I)
    {
        EXPECT_TRUE(Textures.IsValid(Back[I].Texture));
        EXPECT_EQ(Back[I].Max - Back[I].Min, Old[I].Max - Old[I].Min);
    }
    Cache.FlushAtlases();
}

TEST_F(FontTest, MissingGlyphsComeFromTheDefaultFont)
{
    // DejaVu's light face has no bullet or four-pointed star: those letters come from the
    // Regular face at the same size rather than the missing-glyph box.
    const FSlateFontInfo Light = FSlateFontInfo::GetDefaultFont("Light", 24.f);
    for (const char* Letter : {"•", "✦"})
        EXPECT_NEAR(Measure.Measure(Letter, Light).X, Measure.Measure(Letter, Font).X, 1e-4f) << Letter;
    // Drawn from the Regular face too: the same glyph box, not the light face's missing-glyph box.
    std::vector<FShapedGlyph> FromLight, FromRegular;
    FSlateFontCache::Get().ShapeText(Str::DecodeUtf8("✦"), Light, 1.f, 1.f, FromLight);
    FSlateFontCache::Get().ShapeText(Str::DecodeUtf8("✦"), Font, 1.f, 1.f, FromRegular);
    ASSERT_EQ(FromLight.size(), 1u);
    ASSERT_EQ(FromRegular.size(), 1u);
    EXPECT_TRUE(FromLight[0].Min.Equals(FromRegular[0].Min));
    EXPECT_TRUE(FromLight[0].Max.Equals(FromRegular[0].Max));
    std::vector<FShapedGlyph> Glyphs;
    FSlateFontCache::Get().ShapeText(Str::DecodeUtf8("✦ ×"), Light, 1.f, 1.f, Glyphs);
    EXPECT_EQ(Glyphs.size(), 2u);   // the space has no quad
}
}
