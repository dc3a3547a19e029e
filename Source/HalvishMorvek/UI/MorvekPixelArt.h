#pragma once
// FMorvekPixelArt: big words spelled with the hand-drawn letters of the kit's heading pictures.
// Letters are cut at run time from the pictures (19 rows from each picture's top row), an F is
// made from the E, and a word is assembled once into one pixel grid and painted tinted through
// the painter, one box per run of equal pixels. A word with a letter outside the table is never
// ready: PaintGlyphGrid then returns (0, 0) and callers draw plain text instead.
//
// The picture and word caches are process-wide and never cleared (failures included). Pixels are
// 8-bit BGRA in sRGB packed as 0xAARRGGBB. Game thread only.

#include "CoreMinimal.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Vector2f.h"

#include <span>
#include <vector>

class FMorvekUIPainter;

struct FMorvekPixelImage
{
    int32 Width = 0;
    int32 Height = 0;
    std::vector<uint32> Pixels;   // row by row from the top
    bool bTried = false;
};

struct FMorvekHeadingLetter
{
    char16_t Letter = 0;   // upper case
    FName Picture;         // kit picture name of the heading it is cut from
    int32 X = 0;           // first column in that picture
    int32 Width = 0;
};

struct FMorvekGlyphGrid
{
    int32 Width = 0;
    int32 Height = 0;
    std::vector<uint32> Pixels;   // Width x Height; 0 is clear
    bool bReady = false;
};

class FMorvekPixelArt
{
public:
    static constexpr int32 LetterRows = 19;
    static constexpr int32 SpaceColumns = 6;

    // The picture as CPU pixels; null when missing, undecodable or under 19 rows high.
    [[nodiscard]] static const FMorvekPixelImage* LoadImage(FName Name);
    // The table of the twenty heading letters, in search order.
    [[nodiscard]] static std::span<const FMorvekHeadingLetter> GetHeadingLetters();
    // The letter's row (a to z upper-cased); null when the table has none.
    [[nodiscard]] static const FMorvekHeadingLetter* FindHeadingLetter(char32_t Character);
    // One letter, trimmed to its columns with a pixel of alpha 128 or more: OutWidth columns of
    // 19 rows in OutPixels. False when it cannot be built.
    static bool BuildHeadingLetter(char32_t Character, int32& OutWidth, std::vector<uint32>& OutPixels);
    // The word's grid (built on first request, words compared without regard to case).
    [[nodiscard]] static const FMorvekGlyphGrid* GetGlyphGrid(std::string_view Word);
    // Paints the word centred on Centre (local units), PixelSize device pixels per letter pixel,
    // light pixels tinted; returns its size in local units, (0, 0) when nothing was drawn.
    static FVector2f PaintGlyphGrid(FMorvekUIPainter& Painter, std::string_view Word, const FVector2f& Centre, int32 PixelSize,
                                    const FLinearColor& Tint);
    // The colour and opacity one grid pixel paints with under Tint (before the painter's opacity).
    [[nodiscard]] static FLinearColor TintPixel(uint32 Pixel, const FLinearColor& Tint);
};
