#pragma once
// FSlateFontInfo: a font description for drawing and measuring text: the family (a composite
// font), the typeface in it, the size and extra letter spacing.
//   Size is in points at 96 DPI: the em is Size * 4/3 local units (a size-24 font has a 32-unit
//   em). Text drawn at a geometry's scale is rasterised at the device pixel size, so it stays
//   sharp at every resolution while measuring in local units stays resolution-independent.
//   LetterSpacing is in 1/1000 em, added after every character except the last of a line.
// The engine's default font is DejaVu Sans from Debian's fonts-dejavu-core, found at its Debian
// path; typefaces Regular, Bold, Light (ExtraLight), Medium (Regular: DejaVu has no medium
// weight), Italic (Oblique), BoldItalic and Mono.

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Slate/CompositeFont.h"

#include <memory>

struct FSlateFontInfo
{
    std::shared_ptr<const FCompositeFont> CompositeFont;
    FName TypefaceFontName;
    float Size = 24.f;
    int32 LetterSpacing = 0;

    FSlateFontInfo() = default;
    // A single-file family.
    FSlateFontInfo(const FString& FontFile, float InSize, int32 InLetterSpacing = 0);
    FSlateFontInfo(std::shared_ptr<const FCompositeFont> InFont, float InSize, FName InTypeface = NAME_None,
                   int32 InLetterSpacing = 0);

    // The engine's default font in a typeface ("Regular", "Bold", "Light", ...).
    [[nodiscard]] static FSlateFontInfo GetDefaultFont(FName Typeface, float InSize, int32 InLetterSpacing = 0);
    [[nodiscard]] static std::shared_ptr<const FCompositeFont> GetDefaultCompositeFont();
    // Debian's DejaVu folder; the default font's files live there.
    static constexpr const char* DefaultFontDir = "/usr/share/fonts/truetype/dejavu";

    // The file this description draws with; empty without a family.
    [[nodiscard]] FString GetFontFile() const;
    [[nodiscard]] bool HasValidFont() const { return !GetFontFile().empty(); }
    // The em in local units: Size * 96 / 72.
    [[nodiscard]] float GetEmSize() const { return Size * (96.f / 72.f); }
};
