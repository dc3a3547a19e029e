/*
 * Turns text into textured quads: font files load on first use, glyphs are rasterised on demand
 * into atlas textures, and lines are laid out from the fonts' own metrics. Measuring and shaping
 * run the same walk over the text, but only shaping goes on to the atlas. Glyph and atlas keys
 * hold a face by pointer, and atlas lists hold a page by its index, so code that drops a face or
 * page must update those maps too. To free memory, a caller begins a use period, measures and
 * shapes what is still shown, then releases what that period did not touch.
 */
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
// Empty pixels kept around each glyph in a page, so bilinear sampling at a glyph's edge does not
// pick up its neighbour.
constexpr int32 GlyphPadding = 1;
// Raster sizes are rounded to quarter pixels so slowly scaling text reuses atlases.
constexpr float RasterStepsPerPixel = 4.f;
// Caps the em a glyph is rasterised at; in quarter-pixel steps the limit is 512 * 4 = 2048.
constexpr int32 MaxRasterEmPixels = 512;

// Info points into Data, so Data must not change once stbtt_InitFont has run. A face that failed
// to load is kept with bValid false, as a record that its path was tried.
struct FFontFace
{
    FString Path;
    std::vector<uint8> Data;
    stbtt_fontinfo Info{};
    bool bValid = false;
    int32 Ascent = 0;    // font units
    int32 Descent = 0;   // negative below the baseline
    int32 LineGap = 0;
    // The UsePeriod in which FindFace last looked this face up; ReleaseUnused compares it with the
    // current one.
    uint32 LastUsePeriod = 0;

    // Local units (or pixels) per font unit for an em of EmSize.
    [[nodiscard]] float ScaleForEm(float EmSize) const { return stbtt_ScaleForMappingEmToPixels(&Info, EmSize); }
};

// The size is a whole number of quarter-pixel steps, so equality and hashing are exact. A glyph
// index means something only together with its face, because a fallback font numbers its glyphs
// differently.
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
        // Size and glyph index take separate halves of a 64-bit value before hashing; the cast to
        // uint32 stops a sign extension from spilling into the size half.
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

// An entry with bHasBitmap false is a result too: it records a glyph with nothing to draw, such as
// a space, or one that got no place in an atlas.
struct FCachedGlyph
{
    bool bHasBitmap = false;
    FVector2f Offset;   // pixels from the pen on the baseline to the bitmap's top left
    FVector2f Size;     // pixels
    FVector2f UV0;
    FVector2f UV1;
    FTextureHandle Texture;
};

// ShelfX and ShelfY are where the next glyph's top left goes; ShelfHeight is the tallest glyph on
// the current shelf so far.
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

// stb_truetype trusts every offset in the file, so a cut-short or damaged font is caught here,
// before it is handed over: the table directory, every table it lists and the inner counts and
// offsets of the tables the rasteriser reads must lie inside the file. Returns what is wrong, or
// an empty string for a font that is safe to read.
class FFontFileCheck
{
public:
    explicit FFontFileCheck(const std::vector<uint8>& InData) : Data(InData) {}

    // Checks from the outside in: header, table directory, each table's range, required tables,
    // then their contents. Tables must be filled before InnerProblem runs, since its at() calls
    // throw for a missing name.
    FString Problem() const
    {
        if (Data.size() < 12)
            return Printf("it has %d bytes, too few for a font", int32(Data.size()));
        uint64 Start = 0;
        // A collection stores the offset of its first font at byte 12; LoadFace also picks font 0,
        // so the check and the rasteriser look at the same one.
        if (Tag(0) == "ttcf")
        {
            if (Data.size() < 16)
                return "its collection header is cut short";
            Start = U32(12);
        }
        if (Start + 12 > Data.size())
            return "its table directory lies past the end of the file";
        const uint32 NumTables = U16(Start + 4);
        // The directory is a 12-byte header and 16 bytes per table: 10 tables from offset 0 need
        // 172 bytes. The sums are 64-bit, so large 32-bit offsets cannot wrap round and pass.
        if (Start + 12 + 16ull * NumTables > Data.size())
            return "its table directory is cut short";
        for (uint32 I = 0; I < NumTables; ++I)
        {
            const uint64 Entry = Start + 12 + 16ull * I;
            const uint64 Offset = U32(Entry + 8);
            const uint64 Length = U32(Entry + 12);
            if (Offset + Length > Data.size())
                return Printf("its table '%s' ends at byte %llu of a %llu-byte file", Tag(Entry).c_str(),
                              static_cast<unsigned long long>(Offset + Length), static_cast<unsigned long long>(Data.size()));
            Tables[Tag(Entry)] = {Offset, Length};
        }
        for (const char* Required : {"cmap", "head", "hhea", "hmtx"})
            if (!Tables.contains(Required))
                return Printf("it has no '%s' table", Required);
        if (!Tables.contains("glyf") && !Tables.contains("CFF "))
            return "it has no outlines ('glyf' or 'CFF ')";
        return InnerProblem();
    }

private:
    struct FTable
    {
        uint64 Offset = 0;
        uint64 Length = 0;
    };
    const std::vector<uint8>& Data;
    mutable std::unordered_map<FString, FTable> Tables;

    // Reads big-endian values; a read past the end gives 0 instead of touching memory outside
    // Data.
    uint32 U16(uint64 At) const { return At + 2 <= Data.size() ? (uint32(Data[At]) << 8) | Data[At + 1] : 0; }
    uint32 U32(uint64 At) const { return At + 4 <= Data.size() ? (U16(At) << 16) | U16(At + 2) : 0; }
    FString Tag(uint64 At) const
    {
        FString T(4, ' ');
        for (uint64 I = 0; I < 4 && At + I < Data.size(); ++I)
            T[I] = char(Data[At + I]);
        return T;
    }

    FString InnerProblem() const
    {
        const FTable Head = Tables.at("head");
        if (Head.Length < 54 || U16(Head.Offset + 18) == 0)
            return "its 'head' table is cut short or gives no em size";
        // Without a 'maxp' table the glyph count is taken as 65535, which makes the coverage tests
        // below demand the most.
        uint32 NumGlyphs = 0xFFFF;
        if (auto Maxp = Tables.find("maxp"); Maxp != Tables.end())
        {
            if (Maxp->second.Length < 6)
                return "its 'maxp' table is cut short";
            NumGlyphs = U16(Maxp->second.Offset + 4);
        }
        const FTable Hhea = Tables.at("hhea");
        const FTable Hmtx = Tables.at("hmtx");
        // A 'hhea' table too short to hold the count gives 0, which the next test refuses.
        const uint32 LongMetrics = Hhea.Length >= 36 ? U16(Hhea.Offset + 34) : 0;
        // The first LongMetrics glyphs take 4 bytes each and the remaining ones 2: 100 glyphs with
        // 3 long metrics need 12 + 194 = 206 bytes.
        if (LongMetrics == 0 || 4ull * LongMetrics > Hmtx.Length ||
            (NumGlyphs > LongMetrics && 4ull * LongMetrics + 2ull * (NumGlyphs - LongMetrics) > Hmtx.Length))
            return "its horizontal metrics do not cover its glyphs";
        if (auto Glyf = Tables.find("glyf"); Glyf != Tables.end())
        {
            const auto Loca = Tables.find("loca");
            const bool bLong = U16(Head.Offset + 50) == 1;
            const uint64 Step = bLong ? 4 : 2;
            // A glyph ends where the next one starts, so the index needs one entry more than there
            // are glyphs: 10 glyphs with 2-byte entries need 22 bytes. Format values other than 0
            // and 1 are refused.
            if (Loca == Tables.end() || U16(Head.Offset + 50) > 1 || (uint64(NumGlyphs) + 1) * Step > Loca->second.Length)
                return "its glyph index ('loca') is missing or cut short";
            uint64 Previous = 0;
            for (uint64 G = 0; G <= NumGlyphs; ++G)
            {
                const uint64 At = Loca->second.Offset + G * Step;
                // The short format stores half the real offset, so a stored 50 means byte 100.
                const uint64 GlyphOffset = bLong ? U32(At) : uint64(U16(At)) * 2;
                // Offsets may repeat, which marks an empty glyph, but may not go down: that would
                // give a glyph a negative length.
                if (GlyphOffset < Previous || GlyphOffset > Glyf->second.Length)
                    return "its glyph index points outside its outlines";
                Previous = GlyphOffset;
            }
        }
        // Kerning is optional. When present, its pairs follow 18 bytes of headers at 6 bytes each,
        // so 100 pairs need 618 bytes.
        if (auto Kern = Tables.find("kern"); Kern != Tables.end() && Kern->second.Length >= 12 &&
                                             18 + 6ull * U16(Kern->second.Offset + 10) > Kern->second.Length)
            return "its kerning pairs are cut short";
        return CmapProblem();
    }

    // Every encoding record and the subtable it points to inside 'cmap'.
    FString CmapProblem() const
    {
        const FTable Cmap = Tables.at("cmap");
        const uint32 Records = Cmap.Length >= 4 ? U16(Cmap.Offset + 2) : 0;
        if (Records == 0 || 4 + 8ull * Records > Cmap.Length)
            return "its character map is cut short";
        for (uint32 I = 0; I < Records; ++I)
        {
            // Subtable offsets count from the start of 'cmap', not from the start of the file.
            const uint64 Sub = U32(Cmap.Offset + 4 + 8ull * I + 4);
            if (Sub + 8 > Cmap.Length)
                return "its character map points outside itself";
            const uint32 Format = U16(Cmap.Offset + Sub);
            const uint64 SubLength = Format >= 8 ? U32(Cmap.Offset + Sub + 4) : U16(Cmap.Offset + Sub + 2);
            if (Sub + SubLength > Cmap.Length)
                return "its character map points outside itself";
            // The field holds twice the segment count, and each segment takes 8 bytes across four
            // arrays: a stored 20 is 10 segments, which need 16 + 80 = 96 bytes.
            if (Format == 4 && 16 + 8ull * (U16(Cmap.Offset + Sub + 6) / 2) > SubLength)
                return "its character map is cut short";
            // These formats list groups of 12 bytes after a 16-byte header, so 3 groups need 52
            // bytes.
            if ((Format == 12 || Format == 13) && 16 + 12ull * U32(Cmap.Offset + Sub + 12) > SubLength)
                return "its character map is cut short";
        }
        return FString();
    }
};
}

struct FSlateFontCache::FImpl
{
    // The faces are held through unique_ptr, so a face's address, which the other maps use as a
    // key, does not depend on the map's layout.
    std::unordered_map<FString, std::unique_ptr<FFontFace>> Faces;
    std::unordered_map<FGlyphKey, FCachedGlyph, FGlyphKeyHash> Glyphs;
    // The values are indices into Pages. Each page belongs to one key, so a font and size can be
    // dropped without touching the glyphs of another.
    std::unordered_map<FAtlasKey, std::vector<int32>, FAtlasKeyHash> AtlasPagesByKey;
    std::vector<FAtlasPage> Pages;
    uint32 UsePeriod = 0;
    std::unordered_map<FAtlasKey, uint32, FAtlasKeyHash> AtlasLastUse;   // font and size -> period last shaped

    // Loads the file the first time a path is asked for and marks the face as used in this period.
    // Returns null for an empty path or a face that failed to load. The pointer holds until
    // ReleaseUnused drops the face.
    const FFontFace* FindFace(const FString& Path)
    {
        if (Path.empty())
            return nullptr;
        auto It = Faces.find(Path);
        if (It == Faces.end())
            It = Faces.emplace(Path, LoadFace(Path)).first;
        It->second->LastUsePeriod = UsePeriod;
        return It->second->bValid ? It->second.get() : nullptr;
    }

    // Never returns null: on failure it logs one warning and returns a face with bValid false,
    // which FindFace stores so the file is not tried again on each call.
    static std::unique_ptr<FFontFace> LoadFace(const FString& Path)
    {
        auto Face = std::make_unique<FFontFace>();
        Face->Path = Path;
        if (!FFileHelper::LoadFileToArray(Face->Data, Path) || Face->Data.empty())
        {
            UE_LOG(LogSlate, Warning, "Font %s: cannot read the file; it is not used", Path.c_str());
            return Face;
        }
        // This must come before the first stb_truetype call, which reads the data without knowing
        // its size.
        if (const FString Problem = FFontFileCheck(Face->Data).Problem(); !Problem.empty())
        {
            UE_LOG(LogSlate, Warning, "Font %s is cut short or damaged (%s); it is not used", Path.c_str(), Problem.c_str());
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

    // Only the path is kept between calls. Going through FindFace each time marks the default font
    // as used, so it survives ReleaseUnused while text still falls back to it.
    const FFontFace* FallbackFace()
    {
        static const FString Path = FSlateFontInfo::GetDefaultFont("Regular", 10.f).GetFontFile();
        return FindFace(Path);
    }

    // A glyph the character map names past the font's glyph count is taken as missing: the
    // metrics and outline readers would read past their tables for it.
    static int32 FindGlyph(const FFontFace* Face, char32_t CodePoint)
    {
        const int32 Index = stbtt_FindGlyphIndex(&Face->Info, int32(CodePoint));
        return Index > 0 && Index < Face->Info.numGlyphs ? Index : 0;
    }

    // Tries the primary font, then the default one. If neither has the character, the result is
    // glyph 0 of the primary, the font's own missing-glyph shape, so Face is never null and
    // callers use it unchecked.
    FResolvedGlyph Resolve(const FFontFace* Primary, char32_t CodePoint)
    {
        const int32 Index = FindGlyph(Primary, CodePoint);
        if (Index != 0)
            return {Primary, Index};
        if (const FFontFace* Fallback = FallbackFace(); Fallback && Fallback != Primary)
            if (const int32 FallbackIndex = FindGlyph(Fallback, CodePoint); FallbackIndex != 0)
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
        // A trailing '\n' opens a line of its own: "a\n" counts as two lines, and an empty text as
        // none.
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
                // Kerning pairs use one font's glyph numbers, so there is none where the text
                // switches between the primary and the fallback.
                if (Previous.Face == G.Face)
                    Pen += float(stbtt_GetGlyphKernAdvance(&G.Face->Info, Previous.GlyphIndex, G.GlyphIndex)) * Scale;
            }
            // Visited before the advance is added, so the pen is at the glyph's own origin.
            Visit(G, Pen, OutLines - 1);
            int32 Advance = 0;
            int32 LeftBearing = 0;
            stbtt_GetGlyphHMetrics(&G.Face->Info, G.GlyphIndex, &Advance, &LeftBearing);
            Pen += float(Advance) * Scale;
            Previous = G;
            bLineHasGlyph = true;
        }
        // The last line has no '\n' to record its width in the loop.
        OutWidth = std::max(OutWidth, Pen);
    }

    // Descent is negative, so subtracting it adds to the height: 800, -200 and a gap of 90 make
    // 1090 font units.
    static float LineHeight(const FFontFace* Face, float EmSize)
    {
        return float(Face->Ascent - Face->Descent + Face->LineGap) * Face->ScaleForEm(EmSize);
    }

    // Returns the cached glyph, or rasterises it and stores it in its key's atlas. The reference
    // stays good while other glyphs are added, since unordered_map does not move its elements, but
    // not past a flush or release.
    const FCachedGlyph& RasterGlyph(const FFontFace* Face, int32 RasterSteps, int32 GlyphIndex)
    {
        const FGlyphKey Key{Face, RasterSteps, GlyphIndex};
        if (auto It = Glyphs.find(Key); It != Glyphs.end())
            return It->second;
        // The entry is made before the work starts, so an empty glyph or one that found no room is
        // remembered and not tried again while the entry lives.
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
        // The pixels are white with the coverage in alpha, so one atlas serves text of different
        // colours.
        std::vector<uint8> Bgra(size_t(W) * size_t(H) * 4, 255);
        for (size_t I = 0; I < Coverage.size(); ++I)
            Bgra[I * 4 + 3] = Coverage[I];
        // Taken only after Allocate, which may add a page and move the contents of Pages.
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
        // Tested first, so a glyph too big for an empty page does not cause a new page to be made.
        if (W + 2 * GlyphPadding > AtlasPageSize || H + 2 * GlyphPadding > AtlasPageSize)
            return false;
        std::vector<int32>& KeyPages = AtlasPagesByKey[Key];
        // Only the key's newest page is tried; gaps left in earlier ones are not searched.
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

    // Places glyphs left to right and starts a new shelf below when the row is full. A shelf at y
    // 1 holding glyphs 12 and 15 high puts the next shelf at 1 + 15 + 1 = 17. Returns false when
    // the page has no height left.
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

    // Adds a transparent page to Pages and returns its index, or INDEX_NONE with Pages unchanged
    // if the texture fails. The caller adds the index to the key's list.
    int32 MakePage(const FAtlasKey& Key)
    {
        FTextureDesc Desc;
        // The number of pages the key already has ends the name, so a second page of the same font
        // and size gets a name of its own.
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
        // Transparent white, not transparent black: filtering across a glyph's edge then changes
        // only alpha and does not darken the colour.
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

// The cache takes no lock, and even a measurement may load a font, so calls must not overlap
// between threads.
FSlateFontCache& FSlateFontCache::Get()
{
    static FSlateFontCache Cache;
    return Cache;
}

FSlateFontCache::FSlateFontCache() : Impl(std::make_unique<FImpl>()) {}

// Defined here because the unique_ptr needs the complete FImpl to delete it.
FSlateFontCache::~FSlateFontCache() = default;

// Loads the font if needed and counts as a use of it in the current period.
bool FSlateFontCache::CanRead(const FSlateFontInfo& Font)
{
    return Impl->FindFace(Font.GetFontFile()) != nullptr;
}

// Works from unrounded font metrics and rasterises nothing, so the result does not depend on
// device pixels.
FVector2f FSlateFontCache::Measure(std::u32string_view Text, const FSlateFontInfo& Font, float FontScale)
{
    const FFontFace* Face = Impl->FindFace(Font.GetFontFile());
    if (!Face || Text.empty())
        return FVector2f::ZeroVector;
    const float EmSize = Font.GetEmSize() * FontScale;
    float Width = 0.f;
    int32 Lines = 0;
    // LetterSpacing is in thousandths of an em: 50 at an em of 20 adds 1 unit between glyphs.
    Impl->Walk(Face, Text, EmSize, float(Font.LetterSpacing) * 0.001f * EmSize, [](const FResolvedGlyph&, float, int32) {},
               Width, Lines);
    return FVector2f(Width, float(Lines) * FImpl::LineHeight(Face, EmSize));
}

float FSlateFontCache::GetLineHeight(const FSlateFontInfo& Font, float FontScale)
{
    const FFontFace* Face = Impl->FindFace(Font.GetFontFile());
    return Face ? FImpl::LineHeight(Face, Font.GetEmSize() * FontScale) : 0.f;
}

// Appends to Out without clearing it, with positions in local units from the text's top left. Adds
// nothing for an unusable font or a PixelsPerUnit that is zero, negative or NaN.
void FSlateFontCache::ShapeText(std::u32string_view Text, const FSlateFontInfo& Font, float FontScale, float PixelsPerUnit,
                                std::vector<FShapedGlyph>& Out)
{
    const FFontFace* Face = Impl->FindFace(Font.GetFontFile());
    if (!Face || Text.empty() || !(PixelsPerUnit > 0.f))
        return;
    const float EmSize = Font.GetEmSize() * FontScale;
    // An em of 12.1 units at 1.5 pixels per unit is 18.15 pixels, or 72.6 steps; it rounds to 73,
    // so the glyphs are rasterised at 18.25 pixels.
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
            // Marks the face the glyph really came from, so a fallback font's atlas is kept along
            // with the primary's.
            Impl->AtlasLastUse[FAtlasKey{G.Face, RasterSteps}] = Impl->UsePeriod;
            const FCachedGlyph& Glyph = Impl->RasterGlyph(G.Face, RasterSteps, G.GlyphIndex);
            // A space ends here, but Walk still advances the pen for it.
            if (!Glyph.bHasBitmap)
                return;
            // Whole device pixels from the pen keep glyph edges on the pixel grid.
            const FVector2f PenPixels(std::round(Pen * PixelsPerUnit), std::round((Baseline + float(Line) * LineHeight) * PixelsPerUnit));
            FShapedGlyph& S = Out.emplace_back();
            // The quad takes its size from the bitmap's pixels, converted back to local units. At
            // 2 pixels per unit a pen at 5.3 is 10.6 pixels, rounds to 11, and lands at 5.5 units.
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

// Gives a default handle for an index out of range. ReleaseUnused renumbers pages, so an index
// should not be kept across it.
FTextureHandle FSlateFontCache::GetAtlasPageTexture(int32 Page) const
{
    return Page >= 0 && Page < int32(Impl->Pages.size()) ? Impl->Pages[size_t(Page)].Texture : FTextureHandle();
}

int32 FSlateFontCache::GetNumLoadedFonts() const
{
    return int32(std::count_if(Impl->Faces.begin(), Impl->Faces.end(), [](const auto& Face) { return Face.second->bValid; }));
}

// Drops the pages and glyphs together, since each glyph holds a page's texture handle. Loaded
// fonts stay. Glyphs shaped earlier still name the destroyed textures, so their text must be
// shaped again before it is drawn.
void FSlateFontCache::FlushAtlases()
{
    for (const FAtlasPage& Page : Impl->Pages)
        FTextureRegistry::Get().DestroyTexture(Page.Texture);
    Impl->Pages.clear();
    Impl->AtlasPagesByKey.clear();
    Impl->Glyphs.clear();
}

// Frees nothing by itself; from here on, earlier uses no longer count. Text kept as already shaped
// glyphs must be shaped again in the new period, or ReleaseUnused destroys its pages.
void FSlateFontCache::BeginUsePeriod()
{
    ++Impl->UsePeriod;
}

// Returns the number of atlas pages and fonts released, added together.
int32 FSlateFontCache::ReleaseUnused()
{
    FImpl& I = *Impl;
    // A key is in use only if ShapeText marked it in the current period; measuring keeps a font
    // loaded but not its atlases.
    const auto Used = [&I](const FAtlasKey& Key) {
        const auto It = I.AtlasLastUse.find(Key);
        return It != I.AtlasLastUse.end() && It->second == I.UsePeriod;
    };
    int32 Released = 0;
    std::vector<bool> Dropped(I.Pages.size(), false);
    for (auto It = I.AtlasPagesByKey.begin(); It != I.AtlasPagesByKey.end();)
    {
        if (Used(It->first))
        {
            ++It;
            continue;
        }
        for (const int32 Page : It->second)
        {
            FTextureRegistry::Get().DestroyTexture(I.Pages[size_t(Page)].Texture);
            Dropped[size_t(Page)] = true;
            ++Released;
        }
        It = I.AtlasPagesByKey.erase(It);
    }
    // These glyphs hold handles of textures just destroyed; a lookup that found one would return
    // it as ready to draw.
    std::erase_if(I.Glyphs, [&](const auto& Entry) { return !Used(FAtlasKey{Entry.first.Face, Entry.first.RasterSteps}); });
    std::erase_if(I.AtlasLastUse, [&I](const auto& Entry) { return Entry.second != I.UsePeriod; });

    // The pages left keep their order; each key's list is renumbered to match.
    std::vector<int32> NewIndex(I.Pages.size(), INDEX_NONE);
    std::vector<FAtlasPage> Kept;
    // With pages 0, 1 and 2 and page 1 dropped, NewIndex becomes 0, INDEX_NONE, 1.
    for (size_t Page = 0; Page < I.Pages.size(); ++Page)
        if (!Dropped[Page])
        {
            NewIndex[Page] = int32(Kept.size());
            Kept.push_back(I.Pages[Page]);
        }
    I.Pages = std::move(Kept);
    // No INDEX_NONE can end up in these lists: a dropped page belonged to a key erased above.
    for (auto& [Key, KeyPages] : I.AtlasPagesByKey)
        for (int32& Page : KeyPages)
            Page = NewIndex[size_t(Page)];

    // A font nothing measured or shaped with has no glyph left (shaping marks its face too); a
    // file that could not be read stays, so its one warning is not logged again.
    for (auto It = I.Faces.begin(); It != I.Faces.end();)
    {
        // Faces go last, after the glyph and atlas entries that hold their pointers.
        if (It->second->bValid && It->second->LastUsePeriod != I.UsePeriod)
        {
            It = I.Faces.erase(It);
            ++Released;
            continue;
        }
        ++It;
    }
    return Released;
}
