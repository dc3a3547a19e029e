/*
 * Turns words into tinted pixel art in stages. LoadImage decodes a picture once,
 * BuildHeadingLetter copies a letter's columns out of it and trims them, and GetGlyphGrid sets the
 * letters side by side; PaintGlyphGrid then draws the finished grid, asking TintPixel for the
 * colour of each visible run. The two caches are function statics shared by all callers, and
 * failures pass upward as null, false or a grid that is not ready.
 */
#include "UI/MorvekPixelArt.h"

#include "UIKit/MorvekUIKit.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/Strings.h"
#include "Image/Image.h"
#include "Image/ImageLoader.h"
#include "Slate/Geometry.h"
#include "Slate/SlateDrawElement.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace
{
// Where each letter sits in the heading pictures (the columns follow the pictures drawn by the
// pixel-art maps; a test checks them against the shipped pictures).
const FMorvekHeadingLetter HeadingLetters[] = {
    {u'A', FName("logo/headings/morvek_the_quillow"), 241, 18},
    {u'C', FName("logo/headings/morvek_the_quillow"), 209, 15},
    {u'D', FName("logo/headings/paused"), 83, 18},
    {u'E', FName("logo/headings/morvek_the_quillow"), 73, 15},
    {u'G', FName("logo/headings/settings"), 92, 18},
    {u'H', FName("logo/headings/morvek_the_quillow"), 168, 18},
    {u'I', FName("logo/headings/settings"), 61, 11},
    {u'K', FName("logo/headings/you_woke"), 95, 15},
    {u'L', FName("logo/headings/morvek_the_quillow"), 225, 15},
    {u'M', FName("logo/headings/morvek_the_quillow"), 0, 18},
    {u'N', FName("logo/headings/morvek_the_quillow"), 349, 18},
    {u'O', FName("logo/headings/morvek_the_quillow"), 19, 18},
    {u'P', FName("logo/headings/the_quillow_sleeps"), 244, 15},
    {u'R', FName("logo/headings/morvek_the_quillow"), 38, 15},
    {u'S', FName("logo/headings/the_quillow_sleeps"), 183, 12},
    {u'T', FName("logo/headings/morvek_the_quillow"), 152, 15},
    {u'U', FName("logo/headings/you_woke"), 32, 18},
    {u'V', FName("logo/headings/orvala_iv"), 35, 18},
    {u'W', FName("logo/headings/you_woke"), 57, 18},
    {u'Y', FName("logo/headings/morvek_the_quillow"), 260, 12},
};

// Callers keep pointers into this map. That holds because std::unordered_map does not move its
// elements when it grows; a container that relocates them would leave those pointers dangling.
std::unordered_map<FName, FMorvekPixelImage>& ImageCache()
{
    static std::unordered_map<FName, FMorvekPixelImage> Cache;
    return Cache;
}

std::unordered_map<FString, FMorvekGlyphGrid>& WordCache()
{
    static std::unordered_map<FString, FMorvekGlyphGrid> Cache;
    return Cache;
}

uint8 AlphaOf(uint32 P) { return uint8(P >> 24); }

char32_t Upper(char32_t C)
{
    return C >= U'a' && C <= U'z' ? C - 32 : C;
}
}

const FMorvekPixelImage* FMorvekPixelArt::LoadImage(FName Name)
{
    FMorvekPixelImage& Entry = ImageCache()[Name];
    if (!Entry.bTried)
    {
        // Marked before the load, so a missing or broken file is looked for once and later calls
        // go straight to the null return.
        Entry.bTried = true;
        FImage Image;
        const FString Path = FMorvekUIKit::FindUIFile("kit/" + Name.ToString() + ".png");
        if (!Path.empty() && FImageLoader::LoadFromFile(Path, Image))
        {
            Entry.Width = Image.Width;
            Entry.Height = Image.Height;
            Entry.Pixels.resize(size_t(Image.Width) * size_t(Image.Height));
            for (size_t I = 0; I < Entry.Pixels.size(); ++I)
            {
                const uint8* P = &Image.Pixels[I * 4];
                Entry.Pixels[I] = (uint32(P[3]) << 24) | (uint32(P[2]) << 16) | (uint32(P[1]) << 8) | uint32(P[0]);
            }
        }
    }
    // The height test protects the 19-row copy in BuildHeadingLetter, which reads rows without
    // checking them.
    return Entry.Pixels.empty() || Entry.Height < LetterRows ? nullptr : &Entry;
}

std::span<const FMorvekHeadingLetter> FMorvekPixelArt::GetHeadingLetters()
{
    return HeadingLetters;
}

const FMorvekHeadingLetter* FMorvekPixelArt::FindHeadingLetter(char32_t Character)
{
    const char32_t U = Upper(Character);
    for (const FMorvekHeadingLetter& Row : HeadingLetters)
        if (char32_t(Row.Letter) == U)
            return &Row;
    return nullptr;
}

bool FMorvekPixelArt::BuildHeadingLetter(char32_t Character, int32& OutWidth, std::vector<uint32>& OutPixels)
{
    const char32_t U = Upper(Character);
    const bool bF = U == U'F';
    const FMorvekHeadingLetter* Row = FindHeadingLetter(bF ? U'E' : U);
    if (!Row)
        return false;
    // Table columns are checked against the real picture: N starts at 349 and is 18 wide, so its
    // picture must be at least 367 wide.
    const FMorvekPixelImage* Image = LoadImage(Row->Picture);
    if (!Image || Image->Width < Row->X + Row->Width)
        return false;
    const int32 W = Row->Width;
    std::vector<uint32> Cells(size_t(W) * LetterRows);
    for (int32 I = 0; I < LetterRows; ++I)
        for (int32 J = 0; J < W; ++J)
            Cells[size_t(I * W + J)] = Image->Pixels[size_t(I) * size_t(Image->Width) + size_t(Row->X + J)];
    if (bF)
    {
        // The E's lower arm goes: the stem is closed below the middle arm in E's outline colour.
        const std::vector<uint32> E = Cells;
        // Reads come from the untouched copy E, so the order of the writes to Cells does not
        // matter; a column past the width reads as clear.
        auto At = [&](int32 I, int32 J) { return J < W ? E[size_t(I * W + J)] : 0u; };
        const uint32 Outline = At(16, 0);
        if (W > 5)
            Cells[size_t(14 * W + 5)] = At(13, 5);
        for (int32 J = 6; J < W; ++J)
        {
            // Right of the stem, row 12 keeps an outline under the middle arm as far as column 9,
            // rows 13 to 17 keep only column 6, and row 18 is cleared. With E's 15 columns,
            // columns 10 to 14 end up empty from row 12 down.
            Cells[size_t(12 * W + J)] = J <= 9 ? Outline : 0u;
            for (int32 I = 13; I <= 17; ++I)
                Cells[size_t(I * W + J)] = J == 6 ? Outline : 0u;
            Cells[size_t(18 * W + J)] = 0u;
        }
    }
    // Finds the outermost columns holding a pixel at least half opaque; columns between them stay
    // even if faint. With First 1 and Last 12 the result is 12 columns wide. Cells with no such
    // pixel fail here, before the outputs are touched.
    int32 First = -1, Last = -1;
    for (int32 J = 0; J < W; ++J)
        for (int32 I = 0; I < LetterRows; ++I)
            if (AlphaOf(Cells[size_t(I * W + J)]) >= 128)
            {
                First = First < 0 ? J : First;
                Last = J;
                break;
            }
    if (First < 0)
        return false;
    OutWidth = Last - First + 1;
    OutPixels.assign(size_t(OutWidth) * LetterRows, 0u);
    for (int32 I = 0; I < LetterRows; ++I)
        for (int32 J = 0; J < OutWidth; ++J)
            OutPixels[size_t(I * OutWidth + J)] = Cells[size_t(I * W + First + J)];
    return true;
}

const FMorvekGlyphGrid* FMorvekPixelArt::GetGlyphGrid(std::string_view Word)
{
    const FString Key = Str::ToLower(Word);
    if (const auto It = WordCache().find(Key); It != WordCache().end())
        return &It->second;
    // The entry is created before any letter is built. Each early return leaves it in the cache
    // with bReady false, so a word that cannot be spelled is not tried again.
    FMorvekGlyphGrid& Grid = WordCache()[Key];
    struct FLetter { int32 Width; std::vector<uint32> Pixels; };
    std::vector<FLetter> Letters;
    int32 Total = 0;
    for (const char32_t C : Str::DecodeUtf8(Word))
    {
        FLetter Letter;
        if (C == U' ')
        {
            Letter.Width = SpaceColumns;
            Letter.Pixels.assign(size_t(SpaceColumns) * LetterRows, 0u);
        }
        else if (!BuildHeadingLetter(C, Letter.Width, Letter.Pixels))
            return &Grid;
        // Widths simply add up, with no gap put between letters: two letters of 12 and 14 columns
        // round a space give 12 + 6 + 14 = 32.
        Total += Letter.Width;
        Letters.push_back(std::move(Letter));
    }
    if (Total < 1)
        return &Grid;
    Grid.Width = Total;
    Grid.Height = LetterRows;
    Grid.Pixels.assign(size_t(Total) * LetterRows, 0u);
    int32 X = 0;
    for (const FLetter& Letter : Letters)
    {
        for (int32 I = 0; I < LetterRows; ++I)
            std::copy_n(&Letter.Pixels[size_t(I * Letter.Width)], Letter.Width, &Grid.Pixels[size_t(I * Total + X)]);
        X += Letter.Width;
    }
    Grid.bReady = true;
    return &Grid;
}

FLinearColor FMorvekPixelArt::TintPixel(uint32 Pixel, const FLinearColor& Tint)
{
    const uint8 R = uint8(Pixel >> 16), G = uint8(Pixel >> 8), B = uint8(Pixel);
    const float Opacity = float(AlphaOf(Pixel)) / 255.f;
    const float Brightness = (0.299f * R + 0.587f * G + 0.114f * B) / 255.f;
    // Below a quarter of full brightness a pixel keeps its own colour and alpha; the tint's colour
    // and alpha are both ignored.
    if (Brightness < 0.25f)
        return FLinearColor(FMorvekUIPainter::SRGBToLinear(R), FMorvekUIPainter::SRGBToLinear(G), FMorvekUIPainter::SRGBToLinear(B), Opacity);
    // Brightness 0.73 gives the tint itself, darker pixels scale it down and lighter ones move
    // towards white. Full white gives Q about 1.37 and W about 0.592, so a tint channel of 100
    // becomes 100 + 155 * 0.592, about 192.
    const float Q = Brightness / 0.73f;
    const float W = std::clamp((Q - 1.f) * 1.6f, 0.f, 1.f);
    const FColor T = Tint.ToFColor(true);
    const float QC = std::min(Q, 1.f);
    auto Channel = [&](uint8 TC) {
        const float Base = float(TC) * QC;
        const float V = std::min(255.f, Base + (255.f - Base) * W);
        return FMorvekUIPainter::SRGBToLinear(uint8(std::clamp(int32(std::lround(V)), 0, 255)));
    };
    return FLinearColor(Channel(T.R), Channel(T.G), Channel(T.B), Opacity * Tint.A);
}

FVector2f FMorvekPixelArt::PaintGlyphGrid(FMorvekUIPainter& Painter, std::string_view Word, const FVector2f& Centre, int32 PixelSize,
                                          const FLinearColor& Tint)
{
    const FMorvekGlyphGrid* Grid = GetGlyphGrid(Word);
    if (!Grid->bReady)
        return FVector2f::ZeroVector;
    const float S = std::max(Painter.Geometry.Scale, 0.01f);
    const float K = float(std::max(PixelSize, 1));
    const FVector2f Absolute = Painter.Geometry.LocalToAbsolute(Centre + Painter.Origin);
    // Rounds the corner to a whole device pixel, so letter pixels of K device pixels keep even
    // edges. The boxes are then placed in local units, where one letter pixel is K / S: at scale
    // 1.5 and PixelSize 3 that is 2 units.
    const FVector2f LeftTop(std::floor(Absolute.X - K * float(Grid->Width) / 2.f + 0.5f),
                            std::floor(Absolute.Y - K * float(Grid->Height) / 2.f + 0.5f));
    const FVector2f Local = Painter.Geometry.AbsoluteToLocal(LeftTop);
    const float N = K / S;
    const FSlateBrush& White = FMorvekUIPainter::GetWhiteBrush();
    for (int32 Row = 0; Row < Grid->Height; ++Row)
    {
        const uint32* Line = &Grid->Pixels[size_t(Row * Grid->Width)];
        for (int32 Start = 0; Start < Grid->Width;)
        {
            int32 End = Start + 1;
            while (End < Grid->Width && Line[End] == Line[Start])
                ++End;
            if (AlphaOf(Line[Start]) != 0)
            {
                FLinearColor C = TintPixel(Line[Start], Tint);
                C.A *= Painter.Opacity;
                if (C.A > 0.002f)
                    FSlateDrawElement::MakeBox(Painter.ElementList, Painter.Layer,
                                               Painter.Geometry.ToPaintGeometry(Local + FVector2f(float(Start) * N, float(Row) * N),
                                                                                FVector2f(float(End - Start) * N, N)),
                                               &White, ESlateDrawEffect::None, C);
            }
            Start = End;
        }
    }
    // The boxes share one layer since they do not overlap; raising it once lets whatever is
    // painted next lie on top.
    ++Painter.Layer;
    return FVector2f(K * float(Grid->Width) / S, K * float(Grid->Height) / S);
}
