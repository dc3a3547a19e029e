#pragma once
// FSlateFontCache: the engine's text service behind draw elements, the font measure and the HUD
// canvas. Loads TTF/OTF files once (stb_truetype), lays out UTF-8 text by code point, and
// rasterises glyphs on demand into atlas textures in the render module's texture registry, one
// atlas (of one or more 512 x 512 pages) per font file and pixel size. Atlas pixels are white
// with the glyph's coverage in alpha.
//
// Layout: one line per '\n'; the pen advances by each glyph's advance plus kerning plus the
// font's letter spacing (not after a line's last glyph). A code point the font lacks is taken
// from the default font's Regular typeface when that has it, else the font's missing-glyph box.
// Units are local units (the em is FSlateFontInfo::GetEmSize() * FontScale) unless named pixels.
// A font file that cannot be read, or is cut short or damaged (its tables are checked against the
// file's length before the rasteriser sees them), logs once naming the file and measures as (0, 0).
// Game thread only.

#include "Core/CoreTypes.h"
#include "Core/Math/Vector2f.h"
#include "Render/RenderHandles.h"

#include <memory>
#include <string_view>
#include <vector>

struct FSlateFontInfo;

// One glyph to draw: a quad relative to the text's top left, with its atlas region.
struct FShapedGlyph
{
    FVector2f Min;   // local units
    FVector2f Max;
    FVector2f UV0;
    FVector2f UV1;
    FTextureHandle Texture;
};

class FSlateFontCache
{
public:
    static FSlateFontCache& Get();
    FSlateFontCache();
    ~FSlateFontCache();
    FSlateFontCache(const FSlateFontCache&) = delete;
    FSlateFontCache& operator=(const FSlateFontCache&) = delete;

    // False for a font file that is missing, cut short or damaged (read once; its one warning then).
    [[nodiscard]] bool CanRead(const FSlateFontInfo& Font);
    // Size of the text's box: the widest line by the number of lines times the line height.
    [[nodiscard]] FVector2f Measure(std::u32string_view Text, const FSlateFontInfo& Font, float FontScale = 1.f);
    // Distance between baselines of consecutive lines (ascent - descent + line gap).
    [[nodiscard]] float GetLineHeight(const FSlateFontInfo& Font, float FontScale = 1.f);
    // Appends the glyphs of Text rasterised for PixelsPerUnit device pixels per local unit.
    // Blank glyphs (spaces) produce no quad; glyphs whose atlas could not be made are skipped.
    void ShapeText(std::u32string_view Text, const FSlateFontInfo& Font, float FontScale, float PixelsPerUnit,
                   std::vector<FShapedGlyph>& Out);

    // Atlas pages made so far (inspection and tests).
    [[nodiscard]] int32 GetNumAtlasPages() const;
    [[nodiscard]] FTextureHandle GetAtlasPageTexture(int32 Page) const;
    // Font files held in memory (inspection and tests).
    [[nodiscard]] int32 GetNumLoadedFonts() const;
    // Frees every atlas texture and cached glyph; fonts stay loaded.
    void FlushAtlases();
    // Starts a new use period (a scene); every later shaping, measure or look-up marks what it used.
    void BeginUsePeriod();
    // Frees the atlas pages of every font and size no text was shaped with since BeginUsePeriod,
    // with their glyphs, and unloads the font files nothing used since; the next text that needs
    // them rasterises and loads them again. A text mesh shaped before the period began must have
    // gone with its scene. Returns how many pages and fonts were freed.
    int32 ReleaseUnused();

    static constexpr int32 AtlasPageSize = 512;

private:
    struct FImpl;
    std::unique_ptr<FImpl> Impl;
};
