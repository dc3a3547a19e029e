// Bitmap text on the pixel canvas: measuring, shadowed, scaled and per-letter drawing, wrapping.
// Letters are code points of the UTF-8 text; every advance is whole art pixels.

#include "UI/MorvekUIPixelCanvas.h"

#include "UIKit/MorvekUIPainter.h"

#include "Core/Strings.h"
#include "Slate/SlateBrush.h"

#include <algorithm>
#include <string>

namespace
{
// The code point starting at I (advancing I past it); a malformed byte reads as U+FFFD.
char32_t NextCodePoint(std::string_view S, size_t& I)
{
    const uint8 C = uint8(S[I++]);
    if (C < 0x80)
        return C;
    // The lead byte tells how many continuation bytes follow. A byte from 0x80 to 0xBF cannot
    // start a letter and gives -1.
    int32 Extra = C >= 0xF0 ? 3 : C >= 0xE0 ? 2 : C >= 0xC0 ? 1 : -1;
    if (Extra < 0)
        return 0xFFFD;
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 continuation bytes. For
    // C3 A9 that is 3, then 3 * 64 + 0x29 = 0xE9.
    char32_t Code = C & (0x3F >> Extra);
    for (; Extra > 0; --Extra)
    {
        // The byte that breaks the sequence is not consumed, so it is read again as the start of
        // the next letter: E2 41 gives U+FFFD and then A.
        if (I >= S.size() || (uint8(S[I]) & 0xC0) != 0x80)
            return 0xFFFD;
        Code = (Code << 6) | (uint8(S[I++]) & 0x3F);
    }
    return Code;
}

// Walks the text's letters: Visit(code, glyph index or INDEX_NONE, advance).
template <class TVisit>
void ForEachLetter(const FMorvekBitmapFont& Font, std::string_view Text, bool bUpper, TVisit&& Visit)
{
    for (size_t I = 0; I < Text.size();)
    {
        char32_t Code = NextCodePoint(Text, I);
        // Only a to z are raised; accented letters stay as they are.
        if (bUpper && Code >= U'a' && Code <= U'z')
            Code -= 32;
        const int32 N = Code == U' ' ? INDEX_NONE : Font.FindChar(Code);
        // A glyph of width 0 counts as missing. Missing letters, like spaces, advance by
        // SpaceWidth without LetterSpacing, so they leave a gap instead of closing up the text.
        const bool bGlyph = N >= 0 && size_t(N) < Font.GlyphWidth.size() && Font.GlyphWidth[size_t(N)] != 0;
        if (!Visit(Code, bGlyph ? N : INDEX_NONE, bGlyph ? int32(Font.GlyphWidth[size_t(N)]) + Font.LetterSpacing : Font.SpaceWidth))
            return;
    }
}

int32 MeasureFont(const FMorvekBitmapFont& Font, std::string_view Text, bool bUpper)
{
    int32 Width = 0;
    ForEachLetter(Font, Text, bUpper, [&](char32_t, int32, int32 Advance) {
        Width += Advance;
        return true;
    });
    // The last letter's spacing is not part of the visible width: glyphs 5 and 4 wide with spacing
    // 1 advance 6 + 5 = 11 and measure 10. An empty text would come to -1, which the max lifts to
    // 0.
    if (Font.LetterSpacing >= 1)
        Width -= Font.LetterSpacing;
    return std::max(Width, 0);
}

// X is the left edge for a negative Align, the centre for 0 and the right edge for a positive one.
// An odd width leans right when centred: 7 at X = 100 starts at 97.
int32 AlignedLeft(int32 X, int32 Width, int32 Align)
{
    return Align < 0 ? X : Align == 0 ? X - Width / 2 : X - Width;
}

// The shadow takes its alpha from the text, so both fade together.
FLinearColor ShadowOf(const FLinearColor& Colour)
{
    return FMorvekUIPainter::HexColor(0x07060F, 0.9f * Colour.A);
}

// The font description without glyphs, for a canvas with no kit.
const FMorvekBitmapFont& EmptyFont()
{
    static const FMorvekBitmapFont Font = [] {
        FMorvekBitmapFont F;
        F.SpaceWidth = 4;
        F.LetterSpacing = 1;
        return F;
    }();
    return Font;
}
}

// Does not return null, so callers may dereference it at once. Without a kit the letters still
// take room: three of them measure 3 * 4 - 1 = 11.
const FMorvekBitmapFont* FMorvekUIPixelCanvas::FontOf(EMorvekUIFont Font) const
{
    return Kit ? &Kit->GetFont(Font) : &EmptyFont();
}

void FMorvekUIPixelCanvas::DrawGlyph(const FMorvekBitmapFont& Font, int32 N, float X, float Y, float W, float H, const FLinearColor& Colour)
{
    if (Kit)
        DrawBrush(Font.GetGlyphBrush(*Kit, N), X, Y, W, H, Colour);
}

// TinyWhite is measured in capitals because DrawShadowedText draws it that way; the two must agree
// or aligned text would shift.
int32 FMorvekUIPixelCanvas::MeasureText(EMorvekUIFont Font, std::string_view Text) const
{
    return MeasureFont(*FontOf(Font), Text, Font == EMorvekUIFont::TinyWhite);
}

// The whole text is measured and aligned before LetterLimit applies, so text revealed letter by
// letter does not move as it grows. A negative limit draws everything, spaces count as letters,
// and the full width is returned even when the text is cut.
int32 FMorvekUIPixelCanvas::DrawShadowedText(EMorvekUIFont Which, std::string_view Text, int32 X, int32 Y, const FLinearColor& Colour,
                                             int32 Align, bool bShadow, int32 LetterLimit)
{
    const FMorvekBitmapFont& Font = *FontOf(Which);
    const bool bUpper = Which == EMorvekUIFont::TinyWhite;
    const int32 Width = MeasureFont(Font, Text, bUpper);
    int32 Pen = AlignedLeft(X, Width, Align);
    const int32 L = GetLayer();
    const FLinearColor Shadow = ShadowOf(Colour);
    int32 Letter = 0;
    ForEachLetter(Font, Text, bUpper, [&](char32_t, int32 N, int32 Advance) {
        if (LetterLimit >= 0 && Letter >= LetterLimit)
            return false;
        ++Letter;
        if (N != INDEX_NONE && Painter)
        {
            const float GW = float(Font.GlyphWidth[size_t(N)]), GH = float(Font.CellHeight);
            if (bShadow)
            {
                // All shadows share layer L and all letters L + 1, so the shadow of one letter
                // cannot cover its neighbour. Leaving the painter at L + 2 puts later drawing
                // above both.
                Painter->Layer = L;
                DrawGlyph(Font, N, float(Pen + 1), float(Y + 1), GW, GH, Shadow);
            }
            Painter->Layer = L + 1;
            DrawGlyph(Font, N, float(Pen), float(Y), GW, GH, Colour);
        }
        Pen += Advance;
        return true;
    });
    if (Painter)
        Painter->Layer = L + 2;
    return Width;
}

// Enlarges glyphs and advances alike by K. Unlike DrawShadowedText it draws no shadow and does not
// turn TinyWhite into capitals.
int32 FMorvekUIPixelCanvas::DrawScaledText(EMorvekUIFont Which, std::string_view Text, int32 X, int32 Y, const FLinearColor& Colour,
                                           int32 K, int32 Align, int32 LetterLimit)
{
    const FMorvekBitmapFont& Font = *FontOf(Which);
    const int32 Width = K * MeasureFont(Font, Text, false);
    int32 Pen = AlignedLeft(X, Width, Align);
    int32 Letter = 0;
    ForEachLetter(Font, Text, false, [&](char32_t, int32 N, int32 Advance) {
        if (LetterLimit >= 0 && Letter >= LetterLimit)
            return false;
        ++Letter;
        if (N != INDEX_NONE)
            DrawGlyph(Font, N, float(Pen), float(Y), float(K * Font.GlyphWidth[size_t(N)]), float(K * Font.CellHeight), Colour);
        Pen += K * Advance;
        return true;
    });
    AdvanceLayer();
    return Width;
}

// Draws from X rightwards, letting PerLetter move and recolour each glyph. It returns the pen's
// travel over the letters it passed, trailing spacing included, and not the measured width of the
// text.
int32 FMorvekUIPixelCanvas::DrawTextPerLetter(EMorvekUIFont Which, std::string_view Text, int32 X, int32 Y, const FLinearColor& Colour,
                                              int32 LetterCount, int32 FirstIndex, const FPerLetterFn& PerLetter)
{
    const FMorvekBitmapFont& Font = *FontOf(Which);
    const int32 L = GetLayer();
    int32 Pen = 0;
    int32 Letter = 0;
    ForEachLetter(Font, Text, Which == EMorvekUIFont::TinyWhite, [&](char32_t, int32 N, int32 Advance) {
        if (Letter >= LetterCount)
            return false;
        // Spaces use up an index although PerLetter is not called for them, so indices keep
        // matching code points. FirstIndex lets a wrapped line carry on the numbering from its
        // entry in WrapText's OutStarts.
        const int32 Index = FirstIndex + Letter++;
        if (N == INDEX_NONE)
        {
            Pen += Advance;
            return true;
        }
        FIntPoint Offset(0, 0);
        FLinearColor K = Colour;
        if (PerLetter)
            PerLetter(Index, Offset, K);
        const float GW = float(Font.GlyphWidth[size_t(N)]), GH = float(Font.CellHeight);
        if (Painter)
        {
            Painter->Layer = L;
            // The shadow is taken from the letter's changed colour and offset, so it follows
            // whatever PerLetter did.
            DrawGlyph(Font, N, float(X + Pen + Offset.X + 1), float(Y + Offset.Y + 1), GW, GH, ShadowOf(K));
            Painter->Layer = L + 1;
            DrawGlyph(Font, N, float(X + Pen + Offset.X), float(Y + Offset.Y), GW, GH, K);
        }
        Pen += Advance;
        return true;
    });
    if (Painter)
        Painter->Layer = L + 2;
    return Pen;
}

int32 FMorvekUIPixelCanvas::DrawFittedLine(EMorvekUIFont Which, std::string_view Text, int32 CentreX, int32 TopY, const FLinearColor& Colour,
                                           int32 ClearY, int32 LimitY)
{
    constexpr int32 Margin = 6;   // art pixels kept clear at each side
    // The designed canvas lies centred in the visible area.
    const int32 DesignWidth = std::max(VisibleWidth - 2 * CanvasOffsetX, 1);
    const int32 Left = CentreX - CanvasOffsetX, Right = DesignWidth - Left;
    // The line is centred, so the nearer side limits it on both sides. In a design 384 wide, a
    // centre at 192 allows 2 * (192 - 6) = 372 and a centre at 100 allows 188; the floor is 16.
    const int32 MaxWidth = 2 * std::max(std::min(Left, Right) - Margin, 8);
    std::vector<FString> Lines;
    std::vector<int32> Starts;
    // Where the lines start: on TopY, or lower to clear the rows above ClearY, or higher to end
    // above LimitY; -1 when they do not fit between the two.
    const auto PlaceLines = [&](EMorvekUIFont Font) {
        // WrapText appends to its lists, so the second try with the small font has to start from
        // empty ones.
        Lines.clear();
        Starts.clear();
        WrapText(Font, Text, MaxWidth, 2, Lines, Starts);
        const FMorvekBitmapFont* F = FontOf(Font);
        const int32 Cell = F ? F->CellHeight : 8;
        // Lines a cell apart (a cell keeps a blank row over its letters); the last line's shadow
        // reaches one row below its cell.
        const int32 Height = int32(std::max<size_t>(Lines.size(), 1) - 1) * Cell + Cell + 1;
        // Two lines with a cell of 8 need 17 rows, so a limit of 203 allows a top of 186 at the
        // lowest. The limit pulls the text up, and the check below refuses a top that would run
        // into the rows above ClearY.
        const int32 Top = std::min(std::max(TopY, ClearY), LimitY - Height);
        return Top >= ClearY ? Top : -1;
    };
    int32 Top = PlaceLines(Which);
    if (Top < 0 && Which != EMorvekUIFont::TinyWhite)
    {
        // The small font says it in less room.
        Which = EMorvekUIFont::TinyWhite;
        Top = PlaceLines(Which);
    }
    // When even the small font does not fit, staying clear of the rows above wins and the text may
    // run past LimitY.
    if (Top < 0)
        Top = ClearY;
    const FMorvekBitmapFont* Font = FontOf(Which);
    const int32 Pitch = Font ? Font->CellHeight : 8;
    for (size_t I = 0; I < Lines.size(); ++I)
        DrawShadowedText(Which, Lines[I], CentreX, Top + int32(I) * Pitch, Colour, 0);
    return int32(Lines.size());
}

// Breaks at spaces only, so a word wider than MaxWidth keeps a line to itself. Lines are appended,
// OutStarts holds their first letters in code points, and lines past MaxLines are dropped without
// a mark. The limit counts entries already in the lists.
void FMorvekUIPixelCanvas::WrapText(EMorvekUIFont Which, std::string_view Text, int32 MaxWidth, int32 MaxLines,
                                    std::vector<FString>& OutLines, std::vector<int32>& OutStarts) const
{
    const FMorvekBitmapFont& Font = *FontOf(Which);
    const std::u32string Codes = Str::DecodeUtf8(Text);
    const int32 Length = int32(Codes.size());
    auto Slice = [&](int32 From, int32 To) { return Str::EncodeUtf8(std::u32string_view(Codes).substr(size_t(From), size_t(To - From))); };
    // B is the start of the current line and D the last space seen. If five letters fit, "ab cd
    // ef" is too wide at its end, so "ab cd" is cut at D = 5 and the next line starts at 6.
    int32 B = 0, D = -1;
    for (int32 I = 0; I <= Length; ++I)
    {
        if (I < Length && Codes[size_t(I)] != U' ')
            continue;
        if (B < D && MeasureFont(Font, Slice(B, I), Which == EMorvekUIFont::TinyWhite) > MaxWidth)
        {
            OutLines.push_back(Slice(B, D));
            OutStarts.push_back(B);
            B = D + 1;
        }
        D = I;
    }
    if (B < Length)
    {
        OutLines.push_back(Slice(B, Length));
        OutStarts.push_back(B);
    }
    if (int32(OutLines.size()) > std::max(MaxLines, 0))
    {
        OutLines.resize(size_t(std::max(MaxLines, 0)));
        OutStarts.resize(size_t(std::max(MaxLines, 0)));
    }
}
