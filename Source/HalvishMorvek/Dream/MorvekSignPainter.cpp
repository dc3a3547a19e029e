/*
 * Composes a sign pixel by pixel on the CPU and turns it into a texture. PaintSign loads the
 * pictures, which also measures the glyphs; PaintSignBuffer then splits title, keys and body into
 * rows of tokens and LayoutSignRow gives them their places. Only then is the size known, so the
 * buffer is made after the layout, and frame, icon and tokens are blended onto it in that order.
 * Measuring and painting use the same glyph widths and pen steps, so a change to one has to be
 * made in the other.
 */
#include "Dream/MorvekSignPainter.h"

#include "Core/Strings.h"

#include <algorithm>
#include <cmath>

namespace
{
const uint32 TitleColour = PackBgra(0xFF, 0xF4, 0xD6, 255);
const uint32 TextColour = PackBgra(0xEF, 0xD3, 0xA4, 255);
const uint32 OutlineColour = PackBgra(0x24, 0x16, 0x1A, 255);
const uint32 CaptionColour = PackBgra(0x3A, 0x2A, 0x26, 255);

int32 Nearest(double V)
{
    return int32(std::floor(V + 0.5));
}

// Alpha-over of colour Colour with alpha A (0..1) onto one pixel; outside the buffer nothing.
void BlendPixel(FMorvekPixelBuffer& B, int32 X, int32 Y, uint32 Colour, double A)
{
    // The test on A also protects the division below: with A above 0, Sum is above 0 even over an
    // empty pixel.
    if (A <= 0.0 || X < 0 || Y < 0 || X >= B.Width || Y >= B.Height)
        return;
    uint32& D = B.Pixels[size_t(Y) * size_t(B.Width) + size_t(X)];
    // Bp is the share the old pixel keeps. A at 0.5 over an opaque pixel gives Bp 0.5 and Sum 1,
    // an even mix; over an empty pixel Bp is 0, so the new colour goes in undiluted with an alpha
    // of 128.
    const double Bp = double(D >> 24) / 255.0 * (1.0 - A);
    const double Sum = A + Bp;
    uint32 Out = uint32(Nearest(255.0 * Sum)) << 24;
    for (int32 Shift = 0; Shift < 24; Shift += 8)
        Out |= uint32(Nearest((double((Colour >> Shift) & 255u) * A + double((D >> Shift) & 255u) * Bp) / Sum)) << Shift;
    D = Out;
}

int32 GlyphCell(char32_t C)
{
    // Characters outside 32..126 show as '?', cell 31, which keeps the index inside GlyphWidths.
    return C >= 32 && C <= 126 ? int32(C) - 32 : '?' - 32;
}

int32 TokenWidth(const FMorvekSignPainter& P, const FMorvekSignToken& T)
{
    // A cap is its caption plus 7 pixels but never under 11: a caption of 3 gives 11, one of 20
    // gives 27. Without the mouse picture a button is sized as an ordinary cap.
    if (T.bKey)
        return P.bMouse && GetMouseButtonCell(T.Text) >= 0 ? 11 : std::max(11, P.MeasureSignText(T.Text, 1) + 7);
    return P.MeasureSignText(T.Text, T.bPlus ? 1 : T.Font);
}

void PaintSignText(FMorvekPixelBuffer& B, const FMorvekSignPainter& P, const FString& Text, int32 X, int32 Y, int32 FontIndex,
                   uint32 Colour, int32 DX, int32 DY)
{
    int32 Pen = X + DX;
    for (const char Ch : Text)
    {
        if (Ch == ' ')
        {
            // This is the 3 + 1 that MeasureSignText counts for a space; if the two differ, tokens
            // no longer end where the layout expects.
            Pen += 4;
            continue;
        }
        const int32 G = GlyphCell(char32_t(uint8(Ch)));
        // The font picture supplies only coverage through its alpha; the colour is the caller's.
        for (int32 GY = 0; GY < 10; ++GY)
            for (int32 GX = 0; GX < 8; ++GX)
                BlendPixel(B, Pen + GX, Y + DY + GY, Colour, double(P.Font.At(8 * G + GX, 10 * FontIndex + GY) >> 24) / 255.0);
        Pen += P.GlyphWidths[FontIndex][G] + 1;
    }
}
}

void BlendImageRect(FMorvekPixelBuffer& Dest, const FMorvekPixelBuffer& Source, int32 SX, int32 SY, int32 Width, int32 Height,
                    int32 DX, int32 DY)
{
    for (int32 J = 0; J < Height; ++J)
        for (int32 I = 0; I < Width; ++I)
        {
            if (SX + I < 0 || SY + J < 0 || SX + I >= Source.Width || SY + J >= Source.Height)
                continue;
            const uint32 S = Source.At(SX + I, SY + J);
            BlendPixel(Dest, DX + I, DY + J, S, double(S >> 24) / 255.0);
        }
}

FString GetKeyCaption(const FString& Name)
{
    static const std::pair<const char*, const char*> Captions[] = {{"left", "A"},    {"right", "D"},   {"down", "S"},
                                                                   {"up", "W"},      {"jump", "Space"}, {"attack", "LMB"},
                                                                   {"parry", "F"},   {"dash", "Shift"}, {"ability", "RMB"}};
    for (const auto& [Key, Caption] : Captions)
        if (Str::EqualsIgnoreCase(Name, Key))
            return Caption;
    // A name without an entry is shown in capitals, "e" as "E". Only ASCII letters change, so
    // other bytes pass through.
    FString Upper = Name;
    for (char& C : Upper)
        if (C >= 'a' && C <= 'z')
            C = char(C - 'a' + 'A');
    return Upper;
}

int32 GetMouseButtonCell(const FString& Caption)
{
    // The position in this list is the cell PaintSignBuffer multiplies by 12 to find the button in
    // the mouse picture, so the order is tied to that picture.
    static const char* const Cells[] = {"LMB", "RMB", "MMB", "MOUSE"};
    for (int32 I = 0; I < 4; ++I)
        if (Str::EqualsIgnoreCase(Caption, Cells[I]))
            return I;
    return -1;
}

void AddKeyTokens(const FString& Spec, std::vector<FMorvekSignToken>& Out)
{
    // "dash+jump" gives Shift, a plus and Space. Empty parts are skipped and a plus goes in only
    // before a later key, so "+jump" gives just Space and an empty Spec adds nothing.
    bool bFirst = true;
    size_t Start = 0;
    while (Start <= Spec.size())
    {
        const size_t End = std::min(Spec.find('+', Start), Spec.size());
        const FString Part = Spec.substr(Start, End - Start);
        if (!Part.empty())
        {
            if (!bFirst)
                Out.push_back({"+", false, true, 1, 0});
            Out.push_back({GetKeyCaption(Part), true, false, 1, 0});
            bFirst = false;
        }
        Start = End + 1;
    }
}

bool FMorvekSignPainter::LoadPainterImages(FString* OutReason)
{
    struct FNeed
    {
        FMorvekPixelBuffer* Buffer;
        const char* Path;
        int32 W, H;
    };
    const FNeed Needs[] = {{&Font, "UI/Dream/font_px.png", 824, 20},
                           {&Keycap, "UI/Dream/keycap_px.png", 256, 48},
                           {&Frame, "UI/Dream/sign_frame.png", 96, 96},
                           {&Icons, "UI/Dream/sign_icons.png", 16, 192}};
    for (const FNeed& N : Needs)
        if (!N.Buffer->LoadPng(N.Path, N.W, N.H))
        {
            if (OutReason)
                *OutReason = FString(N.Path) + Printf(" is missing or not %d x %d", N.W, N.H);
            return false;
        }
    // A failure here only clears bMouse; mouse buttons are then drawn as key caps with their
    // captions.
    bMouse = Mouse.LoadPng("UI/Dream/mouse_px.png", 48, 16);
    for (int32 F = 0; F < 2; ++F)
        for (int32 G = 0; G < 103; ++G)
        {
            // W ends as the rightmost column with ink plus 1, and a blank cell stays 0. Ink in
            // columns 1 to 4 gives 5, since the empty left column is painted too.
            int32 W = 0;
            for (int32 X = 0; X < 8; ++X)
                for (int32 Y = 0; Y < 10; ++Y)
                    if ((Font.At(8 * G + X, 10 * F + Y) >> 24) != 0)
                        W = X + 1;
            GlyphWidths[F][G] = W;
        }
    return true;
}

int32 FMorvekSignPainter::MeasureSignText(const FString& Text, int32 FontIndex) const
{
    int32 Width = 0;
    for (const char Ch : Text)
        Width += (Ch == ' ' ? 3 : GlyphWidths[FontIndex][GlyphCell(char32_t(uint8(Ch)))]) + 1;
    // Takes off the gap after the last glyph: widths 5 and 4 make 6 + 5 - 1 = 10. Empty text would
    // give -1, hence the floor at 0.
    return std::max(Width - 1, 0);
}

// "Hold {jump} now" gives the text "Hold ", the key Space and the text " now"; the blanks stay
// because LayoutSignRow looks at them.
std::vector<FMorvekSignToken> FMorvekSignPainter::TokenizeSignText(const FString& Text, int32 FontIndex) const
{
    std::vector<FMorvekSignToken> Out;
    size_t At = 0;
    while (At < Text.size())
    {
        const size_t Open = Text.find('{', At);
        const size_t Close = Open == FString::npos ? FString::npos : Text.find('}', Open + 1);
        // Without a closing brace the rest is kept as text, the open brace included.
        if (Close == FString::npos)
        {
            Out.push_back({Text.substr(At), false, false, FontIndex, 0});
            break;
        }
        if (Open > At)
            Out.push_back({Text.substr(At, Open - At), false, false, FontIndex, 0});
        AddKeyTokens(Text.substr(Open + 1, Close - Open - 1), Out);
        At = Close + 1;
    }
    return Out;
}

std::vector<FString> FMorvekSignPainter::WrapSignBody(const FString& Body) const
{
    std::vector<FString> Lines;
    FString Line;
    // A {...} group is measured as four letters and not as its real cap, so the width of a line
    // with keys is an estimate.
    const auto Measured = [this](FString S) {
        for (size_t Open = S.find('{'); Open != FString::npos; Open = S.find('{', Open))
        {
            const size_t Close = S.find('}', Open + 1);
            if (Close == FString::npos)
                break;
            S.replace(Open, Close - Open + 1, "XXXX");
            Open += 4;
        }
        return MeasureSignText(S, 1);
    };
    size_t At = 0;
    while (At < Body.size())
    {
        const size_t End = std::min(Body.find(' ', At), Body.size());
        const FString Word = Body.substr(At, End - At);
        At = End + 1;
        if (Word.empty())
            continue;
        const FString Candidate = Line.empty() ? Word : Line + " " + Word;
        // Font 1 is measured whatever font the line is painted in. The test for an empty Line
        // keeps an overlong word from pushing out an empty line before it.
        if (Measured(Candidate) >= 151 && !Line.empty())
        {
            Lines.push_back(Line);
            Line = Word;
        }
        else
            Line = Candidate;
    }
    Lines.push_back(Line);
    return Lines;
}

void FMorvekSignPainter::LayoutSignRow(FMorvekSignRow& Row) const
{
    std::erase_if(Row.Tokens, [](const FMorvekSignToken& T) { return !T.bKey && !T.bPlus && T.Text.empty(); });
    int32 X = 0;
    bool bKey = false, bTitle = false;
    for (size_t I = 0; I < Row.Tokens.size(); ++I)
    {
        FMorvekSignToken& T = Row.Tokens[I];
        if (I > 0)
        {
            const FMorvekSignToken& Prev = Row.Tokens[I - 1];
            const bool bPrevText = !Prev.bKey && !Prev.bPlus, bText = !T.bKey && !T.bPlus;
            // The first case that fits wins. Beside a blank the gap is 1, as the blank already
            // adds width. A text of 10 followed by a cap of 11 puts the cap at 10 + 3 = 13 and
            // makes the row 24 wide.
            int32 Gap = 4;
            if ((Prev.bKey && T.bKey) || Prev.bPlus || T.bPlus)
                Gap = 2;
            else if ((bPrevText && !Prev.Text.empty() && Prev.Text.back() == ' ') || (bText && !T.Text.empty() && T.Text.front() == ' '))
                Gap = 1;
            else if (Prev.bKey || T.bKey)
                Gap = 3;
            X += Gap;
        }
        T.X = X;
        X += TokenWidth(*this, T);
        bKey |= T.bKey;
        bTitle |= !T.bKey && !T.bPlus && T.Font == 0;
    }
    Row.Width = X;
    Row.Height = std::max(bKey ? 12 : 0, bTitle ? 9 : 7);
}

void FMorvekSignPainter::PaintSignFrame(FMorvekPixelBuffer& B, int32 Style) const
{
    const int32 SX = 24 * Style, W = B.Width, H = B.Height;
    BlendImageRect(B, Frame, SX, 24, 8, 8, 0, 0);
    BlendImageRect(B, Frame, SX + 16, 24, 8, 8, W - 8, 0);
    BlendImageRect(B, Frame, SX, 40, 8, 8, 0, H - 8);
    BlendImageRect(B, Frame, SX + 16, 40, 8, 8, W - 8, H - 8);
    for (int32 X = 8; X < W - 8; X += 8)
    {
        // The last tile is cut to meet the corner: with W 45 the tiles start at 8, 16, 24 and 32,
        // and the last is 5 wide.
        const int32 N = std::min(8, W - 8 - X);
        BlendImageRect(B, Frame, SX + 8, 24, N, 8, X, 0);
        BlendImageRect(B, Frame, SX + 8, 40, N, 8, X, H - 8);
    }
    for (int32 Y = 8; Y < H - 8; Y += 8)
    {
        const int32 N = std::min(8, H - 8 - Y);
        BlendImageRect(B, Frame, SX, 32, 8, N, 0, Y);
        BlendImageRect(B, Frame, SX + 16, 32, 8, N, W - 8, Y);
        for (int32 X = 8; X < W - 8; X += 8)
            BlendImageRect(B, Frame, SX + 8, 32, std::min(8, W - 8 - X), N, X, Y);
    }
}

FMorvekPixelBuffer FMorvekSignPainter::PaintSignBuffer(const FString& Title, const FString& Keys, const FString& Body, int32 Icon,
                                                      int32 BodyFont) const
{
    std::vector<FMorvekSignRow> Rows(1);
    Rows[0].Tokens = TokenizeSignText(Title, 0);
    size_t Start = 0;
    while (Start <= Keys.size())
    {
        const size_t End = std::min(Keys.find(',', Start), Keys.size());
        // Commas part separate keys and a plus joins a combination: "left,right" gives A and D
        // with no plus between them.
        AddKeyTokens(Keys.substr(Start, End - Start), Rows[0].Tokens);
        Start = End + 1;
    }
    if (!Body.empty())
        for (const FString& Line : WrapSignBody(Body))
            Rows.push_back({TokenizeSignText(Line, BodyFont), 0, 0, 0});
    int32 Y = 0, Widest = 0;
    for (size_t R = 0; R < Rows.size(); ++R)
    {
        LayoutSignRow(Rows[R]);
        Rows[R].Y = Y;
        // A first row of 12 and two body rows of 7 start at 0, 14 and 22 and leave Y at 30, so T
        // is 29.
        Y += Rows[R].Height + (R == 0 && Rows.size() > 1 ? 2 : 1);
        Widest = std::max(Widest, Rows[R].Width);
    }
    // Y counts every height and gap; the gap of 1 after the last row is not part of the block.
    const int32 T = Y - 1;
    const int32 Hc = std::max(T, 16);
    // The 36 is 8 of frame, 16 of icon and a gap of 4 before the text, then 8 of frame after it.
    // Hc is at least 16 to fit the icon, so a lone title of height 9 is centred with YOff at 4 + 7
    // = 11.
    FMorvekPixelBuffer B(Widest + 36, Hc + 14);
    PaintSignFrame(B, 0);
    BlendImageRect(B, Icons, 0, 16 * std::clamp(Icon, 0, 11), 16, 16, 8, int32(std::floor((Hc - 16) / 2.0 + 0.5)) + 7);
    const int32 YOff = int32(std::floor((Hc - T) / 2.0 + 0.5)) + 7;
    for (size_t R = 0; R < Rows.size(); ++R)
        for (const FMorvekSignToken& Tok : Rows[R].Tokens)
        {
            const int32 X = 28 + Tok.X;
            if (Tok.bKey)
            {
                const int32 Q = YOff + (Rows[R].Height - 12) / 2 + Rows[R].Y - 1;
                const int32 M = bMouse ? GetMouseButtonCell(Tok.Text) : -1;
                if (M >= 0)
                {
                    BlendImageRect(B, Mouse, 12 * M, 0, 11, 16, X, Q - 1);
                    continue;
                }
                const int32 K = TokenWidth(*this, Tok);
                BlendImageRect(B, Keycap, 0, 0, 4, 16, X, Q);
                // The middle columns of the cap repeat between its two ends of 4: K 25 draws tiles
                // of 8, 8 and 1.
                for (int32 MX = X + 4; K > 8 && MX < X + K - 4; MX += 8)
                    BlendImageRect(B, Keycap, 4, 0, std::min(8, X + K - 4 - MX), 16, MX, Q);
                BlendImageRect(B, Keycap, 12, 0, 4, 16, X + K - 4, Q);
                PaintSignText(B, *this, Tok.Text, X + (K - MeasureSignText(Tok.Text, 1)) / 2, Q + 3, 1, CaptionColour, 0, 0);
                continue;
            }
            const int32 F = Tok.bPlus ? 1 : Tok.Font;
            const int32 TY = (Rows[R].Height - (F == 0 ? 7 : 5)) / 2 + YOff + Rows[R].Y - 1;
            // The test on R keeps body lines painted in font 0 from taking the title colour.
            const uint32 Colour = F == 0 && R == 0 && !Tok.bPlus ? TitleColour : TextColour;
            // The outline is seven shifted copies painted before the text, so the text covers
            // their middle. More copies lie below than above, which makes the lower edge heavier.
            static const int32 Offsets[7][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, 1}, {-1, 1}, {0, 2}};
            for (const auto& O : Offsets)
                PaintSignText(B, *this, Tok.Text, X, TY, F, OutlineColour, O[0], O[1]);
            PaintSignText(B, *this, Tok.Text, X, TY, F, Colour, 0, 0);
        }
    return B;
}

UTexture2D* PaintSign(const FString& Title, const FString& Keys, const FString& Body, int32 Icon, FIntPoint& OutSize,
                      bool bSmallBody, UObject* Outer)
{
    FMorvekSignPainter Painter;
    if (!Painter.LoadPainterImages())
        return nullptr;
    FMorvekPixelBuffer B = Painter.PaintSignBuffer(Title, Keys, Body, Icon, bSmallBody ? 1 : 0);
    // Half-transparent pixels do not survive: alpha 127 becomes an empty pixel and 128 a fully
    // opaque one.
    for (uint32& P : B.Pixels)
        P = (P >> 24) < 128 ? 0u : (P | 0xFF000000u);
    OutSize = FIntPoint(B.Width, B.Height);
    return MakePixelTexture(B, Outer);
}
