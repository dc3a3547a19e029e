#include "Slate/SlateFontCache.h"

#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Render/TextureRegistry.h"
#include "Slate/SlateFontInfo.h"
#include "Slate/SlateLog.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace
{
constexpr int32 GlyphPadding = 1;
// Raster sizes are rounded to quarter pixels so slowly scaling text reuses atlases.
constexpr float RasterStepsPerPixel = 4.f;
constexpr int32 MaxRasterEmPixels = 512;

struct FFontFace
{
    FString Path;
    std::vector<uint8> Data;
    stbtt_fontinfo Info{};
    bool bValid = false;
    int32 Ascent = 0;    // font units
    int32 Descent = 0;   // negative below the baseline
    int32 LineGap = 0;

    // Local units (or pixels) per font unit for an em of EmSize.
    [[nodiscard]] float ScaleForEm(float EmSize) const { return stbtt_ScaleForMappingEmToPixels(&Info, EmSize); }
};

struct FGlyphKey
{
    const FFontFace* Face;
    int32 RasterSteps;
    int32 GlyphIndex;
    bool operator==(const FGlyphKey&) const = default;
};

struct FGlyphKeyHash
{
    size_t operator()(const FGlyphKey& K) const noexcept
    {
        size_t H = std::hash<const void*>()(K.Face);
        H ^= std::hash<int64>()((int64(K.RasterSteps) << 32) | uint32(K.GlyphIndex)) + 0x9e3779b97f4a7c15ull + (H << 6) + (H >> 2);
        return H;
    }
};

struct FAtlasKey
{
    const FFontFace* Face;
    int32 RasterSteps;
    bool operator==(const FAtlasKey&) const = default;
};

struct FAtlasKeyHash
{
    size_t operator()(const FAtlasKey& K) const noexcept
    {
        return std::hash<const void*>()(K.Face) ^ (std::hash<int32>()(K.RasterSteps) << 1);
    }
};

struct FCachedGlyph
{
    bool bHasBitmap = false;
    FVector2f Offset;   // pixels from the pen on the baseline to the bitmap's top left
    FVector2f Size;     // pixels
    FVector2f UV0;
    FVector2f UV1;
    FTextureHandle Texture;
};

struct FAtlasPage
{
    FTextureHandle Texture;
    int32 ShelfX = GlyphPadding;
    int32 ShelfY = GlyphPadding;
    int32 ShelfHeight = 0;
};

struct FResolvedGlyph
{
    const FFontFace* Face = nullptr;
    int32 GlyphIndex = 0;
};
}

struct FSlateFontCache::FImpl
{
    std::unordered_map<FString, std::unique_ptr<FFontFace>> Faces;
    std::unordered_map<FGlyphKey, FCachedGlyph, FGlyphKeyHash> Glyphs;
    std::unordered_map<FAtlasKey, std::vector<int32>, FAtlasKeyHash> AtlasPagesByKey;
    std::vector<FAtlasPage> Pages;

    const FFontFace* FindFace(const FString& Path)
    {
        if (Path.empty())
            return nullptr;
        auto It = Faces.find(Path);
        if (It == Faces.end())
            It = Faces.emplace(Path, LoadFace(Path)).first;
        return It->second->bValid ? It->second.get() : nullptr;
    }

    static std::unique_ptr<FFontFace> LoadFace(const FString& Path)
    {
        auto Face = std::make_unique<FFontFace>();
        Face->Path = Path;
        if (!FFileHelper::LoadFileToArray(Face->Data, Path) || Face->Data.empty())
        {
            UE_LOG(LogSlate, Warning, "Font %s: cannot read the file; its text measures and draws as nothing", Path.c_str());
            return Face;
        }
        const int32 Offset = stbtt_GetFontOffsetForIndex(Face->Data.data(), 0);
        if (Offset < 0 || !stbtt_InitFont(&Face->Info, Face->Data.data(), Offset))
        {
            UE_LOG(LogSlate, Warning, "Font %s: not a TrueType/OpenType font", Path.c_str());
            return Face;
        }
        stbtt_GetFontVMetrics(&Face->Info, &Face->Ascent, &Face->Descent, &Face->LineGap);
        Face->bValid = true;
        return Face;
    }

    const FFontFace* FallbackFace()
    {
        static const FString Path = FSlateFontInfo::GetDefaultFont("Regular", 10.f).GetFontFile();
        return FindFace(Path);
    }

    FResolvedGlyph Resolve(const FFontFace* Primary, char32_t CodePoint)
    {
        const int32 Index = stbtt_FindGlyphIndex(&Primary->Info, int32(CodePoint));
        if (Index != 0)
            return {Primary, Index};
        if (const FFontFace* Fallback = FallbackFace(); Fallback && Fallback != Primary)
            if (const int32 FallbackIndex = stbtt_FindGlyphIndex(&Fallback->Info, int32(CodePoint)); FallbackIndex != 0)
                return {Fallback, FallbackIndex};
        return {Primary, 0};
    }

    // Walks the text as laid out: calls Visit(glyph, pen x, line index) per code point other than
    // '\n', pen in local units. Returns the widest line and the number of lines.
    template <typename TVisit>
    void Walk(const FFontFace* Primary, std::u32string_view Text, float EmSize, float Spacing, TVisit&& Visit, float& OutWidth,
              int32& OutLines)
    {
        OutWidth = 0.f;
        OutLines = Text.empty() ? 0 : 1;
        float Pen = 0.f;
        FResolvedGlyph Previous;
        bool bLineHasGlyph = false;
        for (char32_t C : Text)
        {
            if (C == U'\n')
            {
                OutWidth = std::max(OutWidth, Pen);
                Pen = 0.f;
                Previous = {};
                bLineHasGlyph = false;
                ++OutLines;
                continue;
            }
            const FResolvedGlyph G = Resolve(Primary, C);
            const float Scale = G.Face->ScaleForEm(EmSize);
            if (bLineHasGlyph)
            {
                Pen += Spacing;
                if (Previous.Face == G.Face)
                    Pen += float(stbtt_GetGlyphKernAdvance(&G.Face->Info, Previous.GlyphIndex, G.GlyphIndex)) * Scale;
            }
            Visit(G, Pen, OutLines - 1);
            int32 Advance = 0;
            int32 LeftBearing = 0;
            stbtt_GetGlyphHMetrics(&G.Face->Info, G.GlyphIndex, &Advance, &LeftBearing);
            Pen += float(Advance) * Scale;
            Previous = G;
            bLineHasGlyph = true;
        }
        OutWidth = std::max(OutWidth, Pen);
    }

    static float LineHeight(const FFontFace* Face, float EmSize)
    {
        return float(Face->Ascent - Face->Descent + Face->LineGap) * Face->ScaleForEm(EmSize);
    }

    const FCachedGlyph& RasterGlyph(const FFontFace* Face, int32 RasterSteps, int32 GlyphIndex)
    {
        const FGlyphKey Key{Face, RasterSteps, GlyphIndex};
        if (auto It = Glyphs.find(Key); It != Glyphs.end())
            return It->second;
        FCachedGlyph& Glyph = Glyphs[Key];
        const float Scale = Face->ScaleForEm(float(RasterSteps) / RasterStepsPerPixel);
        int32 X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
        stbtt_GetGlyphBitmapBox(&Face->Info, GlyphIndex, Scale, Scale, &X0, &Y0, &X1, &Y1);
        const int32 W = X1 - X0;
        const int32 H = Y1 - Y0;
        if (W <= 0 || H <= 0)
            return Glyph;
        int32 PageIndex = INDEX_NONE;
        int32 X = 0, Y = 0;
        if (!Allocate(FAtlasKey{Face, RasterSteps}, W, H, PageIndex, X, Y))
            return Glyph;
        std::vector<uint8> Coverage(size_t(W) * size_t(H));
        stbtt_MakeGlyphBitmap(&Face->Info, Coverage.data(), W, H, W, Scale, Scale, GlyphIndex);
        std::vector<uint8> Bgra(size_t(W) * size_t(H) * 4, 255);
        for (size_t I = 0; I < Coverage.size(); ++I)
            Bgra[I * 4 + 3] = Coverage[I];
        FAtlasPage& Page = Pages[size_t(PageIndex)];
        FTextureRegistry::Get().UpdateRegion(Page.Texture, 0, X, Y, W, H, Bgra.data());
        const float Inv = 1.f / float(AtlasPageSize);
        Glyph.bHasBitmap = true;
        Glyph.Offset = FVector2f(float(X0), float(Y0));
        Glyph.Size = FVector2f(float(W), float(H));
        Glyph.UV0 = FVector2f(float(X) * Inv, float(Y) * Inv);
        Glyph.UV1 = FVector2f(float(X + W) * Inv, float(Y + H) * Inv);
        Glyph.Texture = Page.Texture;
        return Glyph;
    }

    // Shelf packing within the key's pages; a new page when the last one is full.
    bool Allocate(const FAtlasKey& Key, int32 W, int32 H, int32& OutPage, int32& OutX, int32& OutY)
    {
        if (W + 2 * GlyphPadding > AtlasPageSize || H + 2 * GlyphPadding > AtlasPageSize)
            return false;
        std::vector<int32>& KeyPages = AtlasPagesByKey[Key];
        if (!KeyPages.empty() && Fit(Pages[size_t(KeyPages.back())], W, H, OutX, OutY))
        {
            OutPage = KeyPages.back();
            return true;
        }
        const int32 NewPage = MakePage(Key);
        if (NewPage == INDEX_NONE)
            return false;
        KeyPages.push_back(NewPage);
        OutPage = NewPage;
        return Fit(Pages[size_t(NewPage)], W, H, OutX, OutY);
    }

    static bool Fit(FAtlasPage& Page, int32 W, int32 H, int32& OutX, int32& OutY)
    {
        if (Page.ShelfX + W + GlyphPadding > AtlasPageSize)
        {
            Page.ShelfY += Page.ShelfHeight + GlyphPadding;
            Page.ShelfX = GlyphPadding;
            Page.ShelfHeight = 0;
        }
        if (Page.ShelfY + H + GlyphPadding > AtlasPageSize)
            return false;
        OutX = Page.ShelfX;
        OutY = Page.ShelfY;
        Page.ShelfX += W + GlyphPadding;
        Page.ShelfHeight = std::max(Page.ShelfHeight, H);
        return true;
    }

    int32 MakePage(const FAtlasKey& Key)
    {
        FTextureDesc Desc;
        Desc.Name = FName(Printf("FontAtlas_%s_%.2f_%d", FPaths::GetCleanFilename(Key.Face->Path).c_str(),
                                 double(Key.RasterSteps) / RasterStepsPerPixel, int32(AtlasPagesByKey[Key].size())));
        Desc.Width = AtlasPageSize;
        Desc.Height = AtlasPageSize;
        Desc.bSRGB = false;
        Desc.Filter = ETextureFilter::Bilinear;
        Desc.AddressX = ETextureAddress::Clamp;
        Desc.AddressY = ETextureAddress::Clamp;
        FTextureMip Mip;
        Mip.Width = AtlasPageSize;
        Mip.Height = AtlasPageSize;
        Mip.Pixels.assign(size_t(AtlasPageSize) * size_t(AtlasPageSize) * 4, 255);
        for (size_t I = 3; I < Mip.Pixels.size(); I += 4)
            Mip.Pixels[I] = 0;
        std::vector<FTextureMip> Mips;
        Mips.push_back(std::move(Mip));
        const FTextureHandle Texture = FTextureRegistry::Get().CreateTexture(Desc, std::move(Mips));
        if (!Texture.IsValid())
        {
            UE_LOG(LogSlate, Warning, "Font atlas for %s: the texture could not be made", Key.Face->Path.c_str());
            return INDEX_NONE;
        }
        FAtlasPage Page;
        Page.Texture = Texture;
        Pages.push_back(Page);
        return int32(Pages.size()) - 1;
    }
};

FSlateFontCache& FSlateFontCache::Get()
{
    static FSlateFontCache Cache;
    return Cache;
}

FSlateFontCache::FSlateFontCache() : Impl(std::make_unique<FImpl>()) {}

FSlateFontCache::~FSlateFontCache() = default;

FVector2f FSlateFontCache::Measure(std::u32string_view Text, const FSlateFontInfo& Font, float FontScale)
{
    const FFontFace* Face = Impl->FindFace(Font.GetFontFile());
    if (!Face || Text.empty())
        return FVector2f::ZeroVector;
    const float EmSize = Font.GetEmSize() * FontScale;
    float Width = 0.f;
    int32 Lines = 0;
    Impl->Walk(Face, Text, EmSize, float(Font.LetterSpacing) * 0.001f * EmSize, [](const FResolvedGlyph&, float, int32) {},
               Width, Lines);
    return FVector2f(Width, float(Lines) * FImpl::LineHeight(Face, EmSize));
}

float FSlateFontCache::GetLineHeight(const FSlateFontInfo& Font, float FontScale)
{
    const FFontFace* Face = Impl->FindFace(Font.GetFontFile());
    return Face ? FImpl::LineHeight(Face, Font.GetEmSize() * FontScale) : 0.f;
}

void FSlateFontCache::ShapeText(std::u32string_view Text, const FSlateFontInfo& Font, float FontScale, float PixelsPerUnit,
                                std::vector<FShapedGlyph>& Out)
{
    const FFontFace* Face = Impl->FindFace(Font.GetFontFile());
    if (!Face || Text.empty() || !(PixelsPerUnit > 0.f))
        return;
    const float EmSize = Font.GetEmSize() * FontScale;
    const int32 RasterSteps = std::clamp(int32(std::lround(EmSize * PixelsPerUnit * RasterStepsPerPixel)), 1,
                                         MaxRasterEmPixels * int32(RasterStepsPerPixel));
    const float LineHeight = FImpl::LineHeight(Face, EmSize);
    const float Baseline = float(Face->Ascent) * Face->ScaleForEm(EmSize);
    const float UnitsPerPixel = 1.f / PixelsPerUnit;
    float Width = 0.f;
    int32 Lines = 0;
    Impl->Walk(
        Face, Text, EmSize, float(Font.LetterSpacing) * 0.001f * EmSize,
        [&](const FResolvedGlyph& G, float Pen, int32 Line) {
            const FCachedGlyph& Glyph = Impl->RasterGlyph(G.Face, RasterSteps, G.GlyphIndex);
            if (!Glyph.bHasBitmap)
                return;
            // Whole device pixels from the pen keep glyph edges on the pixel grid.
            const FVector2f PenPixels(std::round(Pen * PixelsPerUnit), std::round((Baseline + float(Line) * LineHeight) * PixelsPerUnit));
            FShapedGlyph& S = Out.emplace_back();
            S.Min = (PenPixels + Glyph.Offset) * UnitsPerPixel;
            S.Max = (PenPixels + Glyph.Offset + Glyph.Size) * UnitsPerPixel;
            S.UV0 = Glyph.UV0;
            S.UV1 = Glyph.UV1;
            S.Texture = Glyph.Texture;
        },
        Width, Lines);
}

int32 FSlateFontCache::GetNumAtlasPages() const
{
    return int32(Impl->Pages.size());
}

FTextureHandle FSlateFontCache::GetAtlasPageTexture(int32 Page) const
{
    return Page >= 0 && Page < int32(Impl->Pages.size()) ? Impl->Pages[size_t(Page)].Texture : FTextureHandle();
}

void FSlateFontCache::FlushAtlases()
{
    for (const FAtlasPage& Page : Impl->Pages)
        FTextureRegistry::Get().DestroyTexture(Page.Texture);
    Impl->Pages.clear();
    Impl->AtlasPagesByKey.clear();
    Impl->Glyphs.clear();
}
