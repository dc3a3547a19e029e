// PixelArt: turns text pixel maps into PNG pictures.
//
//   PixelArt --out DIR [--stamp FILE] MAP...
//
// A map file is a list of commands, one a line ('#' starts a comment). Each sheet is built in
// memory and written when the next sheet starts or the file ends:
//   sheet PATH W H               a transparent W x H picture written to DIR/PATH
//   color C RRGGBB[AA]           the colour of the one-character name C
//   at X Y                       the lines that follow, up to a blank line, are rows of colour
//                                names painted from (X, Y); '.' leaves a pixel as it is
//   rect X Y W H C               a filled rectangle
//   ellipse CX CY RX RY C        a filled ellipse
//   line X0 Y0 X1 Y1 C           a one-pixel line
//   outline X Y W H C            clear pixels of the area that touch a painted one (not C) become C
//   copy SX SY W H DX DY         copies an area, clear pixels included
//   recolor X Y W H FROM TO [LEAN]
//                                swaps one colour for another inside an area; with LEAN the area
//                                leans right, its top row LEAN pixels right of its bottom row
//   paste PATH X Y               paints an earlier sheet of this map (by its PATH) from (X, Y);
//                                its clear pixels leave the sheet as it is
//   flip X Y W H                 mirrors an area left to right
// Parts, so that a frame is a pose rather than a grid of pixels:
//   part NAME PX PY              the lines that follow, up to a blank line, are rows of colour
//                                names of the part NAME, whose pivot is (PX, PY) in those rows
//   stamp NAME X Y DEG [SX [SY]] paints the part with its pivot at (X, Y), scaled by SX and SY
//                                (SY defaults to SX; -1 mirrors) and turned DEG degrees clockwise;
//                                nearest pixel, '.' leaves a pixel as it is
// Glyph blocks and what is built from them (characters are one UTF-8 character or U+XXXX):
//   glyphs SET H                 starts the glyph set SET; each block that follows is a line
//                                "char C" and H rows under it ('#' lit); a block's width is its
//                                longest row
//   charset NAME TEXT            the characters of NAME: TEXT taken literally to the end of the
//                                line, or the word "ascii" for the printable ASCII characters
//   charset+ NAME TEXT           appends to NAME
//   fontsheet PATH CW CH SET CHARSET OX OY STYLE
//                                writes a font sheet: each character's glyph white and
//                                left-aligned at (OX, OY) of its CW x CH cell, 16 cells a row, and
//                                beside it PATH's .txt of the drawn widths (0 without a glyph);
//                                STYLE plain, italic (rows leaned right) or bold (doubled sideways)
//   heading SET BODY OUTLINE TEXT...
//                                on the current sheet from (0, 0): heading letters 19 rows high
//                                built from SET's rows 0-6 (stem columns 5 wide, others 2; row
//                                heights 3 2 3 3 2 2 2) with a one-pixel outline, one clear column
//                                between letters, 6 for a space; prints each letter's columns;
//                                the sheet is then cut or widened to the word's width
//   headingat CX Y SET BODY OUTLINE TEXT...
//                                the same heading centred on column CX with its top at Y; the
//                                sheet keeps its size
//   text X Y SET C TEXT...       SET's glyphs in colour C from (X, Y), one pixel between glyphs
//   glyphrow X Y CW SET CHARSET  on the current sheet: the characters of CHARSET in SET's glyphs,
//                                white, each left-aligned at the top of its CW-wide cell, the
//                                cells side by side from (X, Y) (a character without a glyph
//                                leaves its cell clear)
//   keycap TEXT...               on the current sheet: a light keycap 9 pixels high around the
//                                tiny glyphs of TEXT (glyph set "tiny", 5 rows)
// Exit code 1 on the first malformed line (file and line number reported).

#include "Image/Image.h"
#include "Image/ImageLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
bool DecodeUtf8(const std::string& S, std::u32string& Out)
{
    for (size_t I = 0; I < S.size();)
    {
        const unsigned char C = (unsigned char)S[I++];
        int Extra = C < 0x80 ? 0 : C >= 0xF0 ? 3 : C >= 0xE0 ? 2 : C >= 0xC0 ? 1 : -1;
        if (Extra < 0)
            return false;
        char32_t Code = Extra == 0 ? C : char32_t(C & (0x3F >> Extra));
        for (; Extra > 0; --Extra)
        {
            if (I >= S.size() || ((unsigned char)S[I] & 0xC0) != 0x80)
                return false;
            Code = (Code << 6) | ((unsigned char)S[I++] & 0x3F);
        }
        Out.push_back(Code);
    }
    return true;
}

struct FSheet
{
    std::string Path;
    FImage Image;
};

bool ParseHex(const std::string& Hex, FImagePixel& Out)
{
    if (Hex.size() != 6 && Hex.size() != 8)
        return false;
    unsigned long V = 0;
    try
    {
        V = std::stoul(Hex, nullptr, 16);
    }
    catch (...)
    {
        return false;
    }
    if (Hex.size() == 6)
        V = (V << 8) | 0xFF;
    Out = FImagePixel{uint8_t((V >> 8) & 0xFF), uint8_t((V >> 16) & 0xFF), uint8_t((V >> 24) & 0xFF), uint8_t(V & 0xFF)};
    return true;
}

bool SameColour(const FImagePixel& A, const FImagePixel& B) { return A == B; }

struct FGlyph
{
    std::vector<std::string> Rows;
    int Width = 0;
    [[nodiscard]] bool Lit(int X, int Y) const
    {
        return Y >= 0 && Y < int(Rows.size()) && X >= 0 && X < int(Rows[size_t(Y)].size()) && Rows[size_t(Y)][size_t(X)] == '#';
    }
};

// A named picture stamped at an angle: colour names by rows, with the pivot it turns about.
struct FPart
{
    double PX = 0.0;
    double PY = 0.0;
    std::vector<std::string> Rows;
};

struct FGlyphSet
{
    int Height = 0;
    std::map<char32_t, FGlyph> Glyphs;
};

// One character: a UTF-8 character or "U+XXXX".
bool ParseChar(const std::string& Text, char32_t& Out)
{
    if (Text.size() > 2 && Text[0] == 'U' && Text[1] == '+')
    {
        try
        {
            Out = char32_t(std::stoul(Text.substr(2), nullptr, 16));
        }
        catch (...)
        {
            return false;
        }
        return true;
    }
    std::u32string Codes;
    if (!DecodeUtf8(Text, Codes) || Codes.size() != 1)
        return false;
    Out = Codes[0];
    return true;
}

FImagePixel Hex(uint32_t Rgb)
{
    return FImagePixel{uint8_t(Rgb & 0xFF), uint8_t((Rgb >> 8) & 0xFF), uint8_t((Rgb >> 16) & 0xFF), 0xFF};
}

class FMapReader
{
public:
    FMapReader(std::string InOutDir, std::string InFile) : OutDir(std::move(InOutDir)), File(std::move(InFile)) {}

    bool Run()
    {
        std::ifstream In(File);
        if (!In)
            return Fail("cannot be read");
        std::string Line;
        while (std::getline(In, Line))
        {
            ++LineNumber;
            if (!Line.empty() && Line.back() == '\r')
                Line.pop_back();
            if (GlyphRowsLeft > 0)
            {
                if (Line.find_first_not_of(".#") != std::string::npos)
                    return Fail("glyph rows hold only '.' and '#'");
                PendingGlyph.Rows.push_back(Line);
                PendingGlyph.Width = std::max(PendingGlyph.Width, int(Line.size()));
                if (--GlyphRowsLeft == 0)
                    Sets[CurrentSet].Glyphs[PendingChar] = PendingGlyph;
                continue;
            }
            if (Line.rfind("charset", 0) == 0)
            {
                if (!Charset(Line))
                    return false;
                continue;
            }
            if (PartRows)
            {
                if (Line.empty())
                    PartRows = false;
                else
                    Parts[PartName].Rows.push_back(Line);
                continue;
            }
            if (Rows)
            {
                if (Line.empty())
                {
                    Rows = false;
                    continue;
                }
                if (!PaintRow(Line))
                    return false;
                continue;
            }
            // A glyph's character may be '#', so "char" lines keep theirs.
            const size_t Hash = Line.rfind("char ", 0) == 0 ? std::string::npos : Line.find('#');
            const std::string Text = Hash == std::string::npos ? Line : Line.substr(0, Hash);
            std::istringstream Words(Text);
            std::string Command;
            if (!(Words >> Command))
                continue;
            if (!Execute(Command, Words))
                return false;
        }
        return Write();
    }

private:
    bool Fail(const std::string& Why)
    {
        std::fprintf(stderr, "%s:%d: %s\n", File.c_str(), LineNumber, Why.c_str());
        return false;
    }

    bool Colour(char Name, FImagePixel& Out)
    {
        const auto It = Colours.find(Name);
        if (It == Colours.end())
            return Fail(std::string("unknown colour '") + Name + "'");
        Out = It->second;
        return true;
    }

    void Put(int X, int Y, const FImagePixel& P) { Sheet.Image.SetPixel(X, Y, P); }

    bool PaintRow(const std::string& Row)
    {
        for (size_t I = 0; I < Row.size(); ++I)
        {
            if (Row[I] == '.' || Row[I] == ' ')
                continue;
            FImagePixel P;
            if (!Colour(Row[I], P))
                return false;
            Put(RowX + int(I), RowY, P);
        }
        ++RowY;
        return true;
    }

    bool Write()
    {
        if (Sheet.Path.empty())
            return true;
        const std::filesystem::path Out = std::filesystem::path(OutDir) / Sheet.Path;
        std::filesystem::create_directories(Out.parent_path());
        if (!FImageLoader::WritePNG(Out.string(), Sheet.Image))
            return Fail("cannot write " + Out.string());
        Finished[Sheet.Path] = std::move(Sheet.Image);
        Sheet = FSheet();
        return true;
    }

    bool Execute(const std::string& Command, std::istringstream& Words)
    {
        if (Command == "sheet")
        {
            std::string Path;
            int W = 0, H = 0;
            if (!Write())
                return false;
            if (!(Words >> Path >> W >> H) || W <= 0 || H <= 0 || Path.find("..") != std::string::npos)
                return Fail("sheet PATH W H");
            Sheet.Path = Path;
            Sheet.Image = FImage(W, H);
            return true;
        }
        if (Command == "color")
        {
            std::string Name, Hex;
            FImagePixel P;
            if (!(Words >> Name >> Hex) || Name.size() != 1 || !ParseHex(Hex, P))
                return Fail("color C RRGGBB[AA]");
            Colours[Name[0]] = P;
            return true;
        }
        if (Command == "glyphs")
        {
            int H = 0;
            if (!(Words >> CurrentSet >> H) || H <= 0)
                return Fail("glyphs SET H");
            Sets[CurrentSet].Height = H;
            return true;
        }
        if (Command == "char")
        {
            std::string C;
            if (CurrentSet.empty() || !(Words >> C) || !ParseChar(C, PendingChar))
                return Fail("char C (inside a glyph set)");
            PendingGlyph = FGlyph();
            GlyphRowsLeft = Sets[CurrentSet].Height;
            return true;
        }
        if (Command == "fontsheet")
            return FontSheet(Words);
        if (Command == "part")
        {
            FPart Part;
            if (!(Words >> PartName >> Part.PX >> Part.PY))
                return Fail("part NAME PX PY");
            Parts[PartName] = Part;
            PartRows = true;
            return true;
        }
        if (Sheet.Path.empty())
            return Fail("'" + Command + "' before any sheet");
        if (Command == "heading")
            return Heading(Words);
        if (Command == "headingat")
            return HeadingAt(Words);
        if (Command == "paste")
        {
            std::string Path;
            int X = 0, Y = 0;
            if (!(Words >> Path >> X >> Y))
                return Fail("paste PATH X Y");
            const auto It = Finished.find(Path);
            if (It == Finished.end())
                return Fail("paste: no earlier sheet " + Path);
            Paste(It->second, X, Y);
            return true;
        }
        if (Command == "text" || Command == "centretext")
        {
            // text X Y ...: from X; centretext Y ...: centred on the sheet (a half pixel to the left
            // when the widths' parities differ).
            int X = 0, Y = 0;
            std::string Set, C, Word;
            FImagePixel P;
            const bool bCentred = Command == "centretext";
            if (!(bCentred || (Words >> X)) || !(Words >> Y >> Set >> C) || C.size() != 1 || !Colour(C[0], P) || !Sets.count(Set))
                return Fail(Command + (bCentred ? " Y" : " X Y") + " SET C TEXT...");
            std::string Text;
            while (Words >> Word)
                Text += (Text.empty() ? "" : " ") + Word;
            if (bCentred)
                X = (Sheet.Image.Width - MeasureGlyphText(Sets[Set], Text)) / 2;
            DrawGlyphText(Sets[Set], Text, X, Y, P);
            return true;
        }
        if (Command == "glyphrow")
        {
            int X = 0, Y = 0, CW = 0;
            std::string Set, Chars;
            if (!(Words >> X >> Y >> CW >> Set >> Chars) || CW <= 0 || !Sets.count(Set) || !Charsets.count(Chars))
                return Fail("glyphrow X Y CW SET CHARSET");
            const FImagePixel White{255, 255, 255, 255};
            const std::u32string& Codes = Charsets[Chars];
            for (size_t I = 0; I < Codes.size(); ++I)
            {
                const auto It = Sets[Set].Glyphs.find(Codes[I]);
                if (It == Sets[Set].Glyphs.end())
                    continue;
                for (int GY = 0; GY < Sets[Set].Height; ++GY)
                    for (int GX = 0; GX < std::min(It->second.Width, CW); ++GX)
                        if (It->second.Lit(GX, GY))
                            Put(X + int(I) * CW + GX, Y + GY, White);
            }
            return true;
        }
        if (Command == "keycap")
        {
            std::string Word, Text;
            while (Words >> Word)
                Text += (Text.empty() ? "" : " ") + Word;
            if (!Sets.count("tiny") || Text.empty())
                return Fail("keycap TEXT (after the glyph set \"tiny\")");
            Keycap(Text);
            return true;
        }
        std::string C;
        FImagePixel P;
        if (Command == "at")
        {
            if (!(Words >> RowX >> RowY))
                return Fail("at X Y");
            Rows = true;
            return true;
        }
        if (Command == "rect")
        {
            int X, Y, W, H;
            if (!(Words >> X >> Y >> W >> H >> C) || C.size() != 1 || !Colour(C[0], P))
                return Fail("rect X Y W H C");
            for (int J = Y; J < Y + H; ++J)
                for (int I = X; I < X + W; ++I)
                    Put(I, J, P);
            return true;
        }
        if (Command == "ellipse")
        {
            double CX, CY, RX, RY;
            if (!(Words >> CX >> CY >> RX >> RY >> C) || C.size() != 1 || !Colour(C[0], P) || RX <= 0 || RY <= 0)
                return Fail("ellipse CX CY RX RY C");
            for (int J = int(std::floor(CY - RY)); J <= int(std::ceil(CY + RY)); ++J)
                for (int I = int(std::floor(CX - RX)); I <= int(std::ceil(CX + RX)); ++I)
                {
                    const double DX = (I + 0.5 - CX) / RX, DY = (J + 0.5 - CY) / RY;
                    if (DX * DX + DY * DY <= 1.0)
                        Put(I, J, P);
                }
            return true;
        }
        if (Command == "line")
        {
            int X0, Y0, X1, Y1;
            if (!(Words >> X0 >> Y0 >> X1 >> Y1 >> C) || C.size() != 1 || !Colour(C[0], P))
                return Fail("line X0 Y0 X1 Y1 C");
            const int Steps = std::max(std::abs(X1 - X0), std::abs(Y1 - Y0));
            for (int S = 0; S <= Steps; ++S)
            {
                const double T = Steps ? double(S) / Steps : 0.0;
                Put(int(std::lround(X0 + (X1 - X0) * T)), int(std::lround(Y0 + (Y1 - Y0) * T)), P);
            }
            return true;
        }
        if (Command == "outline")
        {
            int X, Y, W, H;
            if (!(Words >> X >> Y >> W >> H >> C) || C.size() != 1 || !Colour(C[0], P))
                return Fail("outline X Y W H C");
            const FImage Before = Sheet.Image;
            auto Painted = [&](int I, int J) {
                if (I < X || J < Y || I >= X + W || J >= Y + H)
                    return false;
                const FImagePixel Q = Before.GetPixel(I, J);
                return Q.A > 0 && !SameColour(Q, P);
            };
            for (int J = Y; J < Y + H; ++J)
                for (int I = X; I < X + W; ++I)
                    if (Before.GetPixel(I, J).A == 0 &&
                        (Painted(I - 1, J) || Painted(I + 1, J) || Painted(I, J - 1) || Painted(I, J + 1)))
                        Put(I, J, P);
            return true;
        }
        if (Command == "stamp")
            return Stamp(Words);
        if (Command == "copy")
        {
            int SX, SY, W, H, DX, DY;
            if (!(Words >> SX >> SY >> W >> H >> DX >> DY))
                return Fail("copy SX SY W H DX DY");
            const FImage Before = Sheet.Image;
            for (int J = 0; J < H; ++J)
                for (int I = 0; I < W; ++I)
                    Put(DX + I, DY + J, Before.GetPixel(SX + I, SY + J));
            return true;
        }
        if (Command == "recolor")
        {
            int X, Y, W, H;
            std::string From, To;
            FImagePixel PF, PT;
            if (!(Words >> X >> Y >> W >> H >> From >> To) || From.size() != 1 || To.size() != 1 || !Colour(From[0], PF) ||
                !Colour(To[0], PT))
                return Fail("recolor X Y W H FROM TO [LEAN]");
            int Lean = 0;
            std::string LeanWord;
            if (Words >> LeanWord)
            {
                std::istringstream LeanIn(LeanWord);
                if (!(LeanIn >> Lean) || !LeanIn.eof())
                    return Fail("recolor X Y W H FROM TO [LEAN]");
            }
            for (int J = Y; J < Y + H; ++J)
            {
                // Rows shift right going up, so a sheen band reads as a slant.
                const int Shift = H > 1 ? int(std::lround(double(Lean) * double(Y + H - 1 - J) / double(H - 1))) : 0;
                for (int I = X + Shift; I < X + Shift + W; ++I)
                    if (SameColour(Sheet.Image.GetPixel(I, J), PF))
                        Put(I, J, PT);
            }
            return true;
        }
        if (Command == "flip")
        {
            int X, Y, W, H;
            if (!(Words >> X >> Y >> W >> H))
                return Fail("flip X Y W H");
            const FImage Before = Sheet.Image;
            for (int J = Y; J < Y + H; ++J)
                for (int I = 0; I < W; ++I)
                    Put(X + I, J, Before.GetPixel(X + W - 1 - I, J));
            return true;
        }
        return Fail("unknown command '" + Command + "'");
    }

    bool Charset(const std::string& Line)
    {
        const bool bAppend = Line.rfind("charset+ ", 0) == 0;
        const size_t NameStart = Line.find(' ');
        const size_t NameEnd = NameStart == std::string::npos ? std::string::npos : Line.find(' ', NameStart + 1);
        if (NameStart == std::string::npos || NameEnd == std::string::npos)
            return Fail("charset NAME TEXT");
        const std::string Name = Line.substr(NameStart + 1, NameEnd - NameStart - 1);
        const std::string Text = Line.substr(NameEnd + 1);
        std::u32string Codes;
        if (Text == "ascii")
            for (char32_t C = 32; C <= 126; ++C)
                Codes.push_back(C);
        else if (!DecodeUtf8(Text, Codes))
            return Fail("charset text is not UTF-8");
        if (!bAppend)
            Charsets[Name].clear();
        Charsets[Name] += Codes;
        return true;
    }

    // Width of a glyph as drawn (its last lit column + 1), 0 when nothing is lit.
    static int DrawnWidth(const FGlyph& G)
    {
        int W = 0;
        for (const std::string& Row : G.Rows)
        {
            const size_t Last = Row.find_last_of('#');
            if (Last != std::string::npos)
                W = std::max(W, int(Last) + 1);
        }
        return W;
    }

    bool Stamp(std::istringstream& Words)
    {
        std::string Name;
        double X = 0, Y = 0, Degrees = 0;
        if (!(Words >> Name >> X >> Y >> Degrees))
            return Fail("stamp NAME X Y DEG [SX [SY]]");
        double SX = 1.0;
        double SY = 0.0;
        if (Words >> SX)
        {
            if (!(Words >> SY))
                SY = SX;
        }
        else
            SX = SY = 1.0;
        const auto It = Parts.find(Name);
        if (It == Parts.end())
            return Fail("unknown part '" + Name + "'");
        if (std::fabs(SX) < 1e-6 || std::fabs(SY) < 1e-6)
            return Fail("stamp scale 0");
        const FPart& Part = It->second;
        int W = 0;
        for (const std::string& Row : Part.Rows)
            W = std::max(W, int(Row.size()));
        const int H = int(Part.Rows.size());
        const double C = std::cos(Degrees * 3.14159265358979 / 180.0);
        const double S = std::sin(Degrees * 3.14159265358979 / 180.0);
        // The part's corners on the sheet bound the pixels to visit.
        double MinX = 1e9, MinY = 1e9, MaxX = -1e9, MaxY = -1e9;
        for (const double U : {0.0, double(W)})
            for (const double V : {0.0, double(H)})
            {
                const double LX = (U - Part.PX) * SX;
                const double LY = (V - Part.PY) * SY;
                const double DX = X + LX * C - LY * S;
                const double DY = Y + LX * S + LY * C;
                MinX = std::min(MinX, DX), MaxX = std::max(MaxX, DX);
                MinY = std::min(MinY, DY), MaxY = std::max(MaxY, DY);
            }
        for (int J = int(std::floor(MinY)); J <= int(std::ceil(MaxY)); ++J)
            for (int I = int(std::floor(MinX)); I <= int(std::ceil(MaxX)); ++I)
            {
                const double DX = I + 0.5 - X;
                const double DY = J + 0.5 - Y;
                const double U = (DX * C + DY * S) / SX + Part.PX;
                const double V = (-DX * S + DY * C) / SY + Part.PY;
                const int SU = int(std::floor(U));
                const int SV = int(std::floor(V));
                if (SV < 0 || SV >= H || SU < 0 || SU >= int(Part.Rows[size_t(SV)].size()))
                    continue;
                const char Name2 = Part.Rows[size_t(SV)][size_t(SU)];
                if (Name2 == '.' || Name2 == ' ')
                    continue;
                FImagePixel P;
                if (!Colour(Name2, P))
                    return false;
                if (I >= 0 && J >= 0 && I < Sheet.Image.Width && J < Sheet.Image.Height)
                    Put(I, J, P);
            }
        return true;
    }

    bool FontSheet(std::istringstream& Words)
    {
        std::string Path, Set, Chars, Style;
        int CW = 0, CH = 0, OX = 0, OY = 0;
        if (!(Words >> Path >> CW >> CH >> Set >> Chars >> OX >> OY >> Style) || CW <= 0 || CH <= 0 || !Sets.count(Set) ||
            !Charsets.count(Chars) || Path.find("..") != std::string::npos || (Style != "plain" && Style != "italic" && Style != "bold"))
            return Fail("fontsheet PATH CW CH SET CHARSET OX OY plain|italic|bold");
        if (!Write())
            return false;
        const std::u32string& Codes = Charsets[Chars];
        const FGlyphSet& Glyphs = Sets[Set];
        const int RowsOfCells = int((Codes.size() + 15) / 16);
        FImage Image(16 * CW, RowsOfCells * CH);
        const FImagePixel White{255, 255, 255, 255};
        std::string Metrics;
        for (size_t I = 0; I < Codes.size(); ++I)
        {
            const int CX = int(I % 16) * CW, CY = int(I / 16) * CH;
            int Width = 0;
            const auto It = Glyphs.Glyphs.find(Codes[I]);
            if (It == Glyphs.Glyphs.end() && Codes[I] != U' ')
                return Fail("fontsheet: glyph set " + Set + " has no glyph for character " + std::to_string(uint32_t(Codes[I])));
            if (It != Glyphs.Glyphs.end())
                for (int Y = 0; Y < Glyphs.Height; ++Y)
                    for (int X = 0; X < It->second.Width; ++X)
                    {
                        if (!It->second.Lit(X, Y))
                            continue;
                        const int Lean = Style == "italic" ? std::max(0, 7 - Y) / 3 : 0;
                        for (int Copy = 0; Copy < (Style == "bold" ? 2 : 1); ++Copy)
                        {
                            const int PX = OX + X + Lean + Copy, PY = OY + Y;
                            if (PX >= CW || PY >= CH)
                                return Fail("fontsheet: a glyph leaves its cell");
                            Image.SetPixel(CX + PX, CY + PY, White);
                            Width = std::max(Width, PX + 1);
                        }
                    }
            Metrics += (I ? "," : "") + std::to_string(Width);
        }
        const std::filesystem::path Out = std::filesystem::path(OutDir) / Path;
        std::filesystem::create_directories(Out.parent_path());
        if (!FImageLoader::WritePNG(Out.string(), Image))
            return Fail("cannot write " + Out.string());
        std::filesystem::path Txt = Out;
        Txt.replace_extension(".txt");
        std::ofstream(Txt) << Metrics << "\n";
        return true;
    }

    // How far a glyph moves the pen: its lit width and a pixel, or for a blank glyph (the space)
    // its whole cell, so words stay apart; 3 for a character the set lacks.
    static int GlyphAdvance(const FGlyphSet& Set, char32_t C)
    {
        const auto It = Set.Glyphs.find(C);
        if (It == Set.Glyphs.end())
            return 3;
        const int Drawn = DrawnWidth(It->second);
        return Drawn > 0 ? Drawn + 1 : It->second.Width;
    }

    // Lit width of Text: the advances without the last glyph's trailing pixel.
    static int MeasureGlyphText(const FGlyphSet& Set, const std::string& Text)
    {
        std::u32string Codes;
        DecodeUtf8(Text, Codes);
        int W = 0;
        for (const char32_t C : Codes)
            W += GlyphAdvance(Set, C);
        return Codes.empty() ? 0 : W - 1;
    }

    void DrawGlyphText(const FGlyphSet& Set, const std::string& Text, int X, int Y, const FImagePixel& P)
    {
        std::u32string Codes;
        DecodeUtf8(Text, Codes);
        for (const char32_t C : Codes)
        {
            const auto It = Set.Glyphs.find(C);
            if (It != Set.Glyphs.end())
                for (int GY = 0; GY < Set.Height; ++GY)
                    for (int GX = 0; GX < It->second.Width; ++GX)
                        if (It->second.Lit(GX, GY))
                            Put(X + GX, Y + GY, P);
            X += GlyphAdvance(Set, C);
        }
    }

    void Keycap(const std::string& Text)
    {
        const FGlyphSet& Tiny = Sets["tiny"];
        std::u32string Codes;
        DecodeUtf8(Text, Codes);
        int E = 0;
        for (const char32_t C : Codes)
        {
            const auto It = Tiny.Glyphs.find(C);
            E += (It == Tiny.Glyphs.end() ? 3 : DrawnWidth(It->second)) + 1;
        }
        E = std::max(E - 1, 0);
        const int W = Sheet.Image.Width;
        const int Inner = W - 6;
        auto Fill = [&](int X, int Y, int FW, int FH, uint32_t Rgb) {
            for (int J = Y; J < Y + FH; ++J)
                for (int I = X; I < X + FW; ++I)
                    Put(I, J, Hex(Rgb));
        };
        Fill(1, 0, W - 2, 1, 0x07060F);
        Fill(0, 1, W, 7, 0x07060F);
        Fill(1, 8, W - 2, 1, 0x07060F);
        Fill(1, 1, W - 2, 5, 0xD4D0E2);
        Fill(1, 6, W - 2, 2, 0x7D7A96);
        Fill(2, 1, W - 4, 1, 0xF4F1FB);
        DrawGlyphText(Tiny, Text, 3 + (Inner - E) / 2, 1, Hex(0x07060F));
    }

    bool Heading(std::istringstream& Words)
    {
        std::string Set, Body, Outline, Word;
        FImagePixel PB, PO;
        if (!(Words >> Set >> Body >> Outline) || Body.size() != 1 || Outline.size() != 1 || !Colour(Body[0], PB) ||
            !Colour(Outline[0], PO) || !Sets.count(Set))
            return Fail("heading SET BODY OUTLINE TEXT...");
        std::string Text;
        while (Words >> Word)
            Text += (Text.empty() ? "" : " ") + Word;
        std::u32string Codes;
        DecodeUtf8(Text, Codes);
        static const int RowHeights[7] = {3, 2, 3, 3, 2, 2, 2};
        const FGlyphSet& Glyphs = Sets[Set];
        // Drawn on a wide sheet first, cut to the word's width at the end.
        Sheet.Image = FImage(4096, std::max(Sheet.Image.Height, 19));
        int X = 0;
        for (const char32_t C : Codes)
        {
            if (C == U' ')
            {
                X += 6;
                continue;
            }
            const auto It = Glyphs.Glyphs.find(C);
            if (It == Glyphs.Glyphs.end())
                return Fail("heading: no glyph for a character of " + Text);
            const FGlyph& G = It->second;
            const int Columns = DrawnWidth(G);
            std::vector<int> ColumnWidths(size_t(Columns), 2);
            for (int GX = 0; GX < Columns; ++GX)
            {
                int LitRows = 0;
                for (int GY = 0; GY < 7; ++GY)
                    LitRows += G.Lit(GX, GY) ? 1 : 0;
                if (LitRows >= 5)
                    ColumnWidths[size_t(GX)] = 5;
            }
            int BodyWidth = 0;
            for (const int W : ColumnWidths)
                BodyWidth += W;
            // Body from (X + 1, 1), then the outline around it.
            int PX = X + 1;
            for (int GX = 0; GX < Columns; ++GX)
            {
                int PY = 1;
                for (int GY = 0; GY < 7; ++GY)
                {
                    if (G.Lit(GX, GY))
                        for (int J = 0; J < RowHeights[GY]; ++J)
                            for (int I = 0; I < ColumnWidths[size_t(GX)]; ++I)
                                Put(PX + I, PY + J, PB);
                    PY += RowHeights[GY];
                }
                PX += ColumnWidths[size_t(GX)];
            }
            const FImage Before = Sheet.Image;
            for (int J = 0; J < 19; ++J)
                for (int I = X; I < X + BodyWidth + 2; ++I)
                {
                    auto IsBody = [&](int A, int B) { return A >= X && A < X + BodyWidth + 2 && Before.GetPixel(A, B) == PB; };
                    if (Before.GetPixel(I, J).A == 0 && (IsBody(I - 1, J) || IsBody(I + 1, J) || IsBody(I, J - 1) || IsBody(I, J + 1)))
                        Put(I, J, PO);
                }
            std::string Utf8;
            if (C < 0x80)
                Utf8 = char(C);
            std::printf("heading %s letter %s x %d width %d\n", Sheet.Path.c_str(), Utf8.c_str(), X, BodyWidth + 2);
            X += BodyWidth + 2 + 1;
        }
        // The sheet becomes exactly as wide as the word.
        FImage Fitted(std::max(X - 1, 1), std::max(Sheet.Image.Height, 19));
        for (int J = 0; J < Fitted.Height; ++J)
            for (int I = 0; I < Fitted.Width; ++I)
                Fitted.SetPixel(I, J, Sheet.Image.GetPixel(I, J));
        Sheet.Image = Fitted;
        return true;
    }

    bool HeadingAt(std::istringstream& Words)
    {
        int CX = 0, Y = 0;
        if (!(Words >> CX >> Y))
            return Fail("headingat CX Y SET BODY OUTLINE TEXT...");
        // The word is built alone, as "heading" builds it, then painted onto the sheet.
        FImage Kept = std::move(Sheet.Image);
        Sheet.Image = FImage(1, 19);
        const bool bOk = Heading(Words);
        FImage Word = std::move(Sheet.Image);
        Sheet.Image = std::move(Kept);
        if (!bOk)
            return false;
        Paste(Word, CX - Word.Width / 2, Y);
        return true;
    }

    void Paste(const FImage& From, int X, int Y)
    {
        for (int J = 0; J < From.Height; ++J)
            for (int I = 0; I < From.Width; ++I)
            {
                const FImagePixel P = From.GetPixel(I, J);
                if (P.A > 0)
                    Put(X + I, Y + J, P);
            }
    }

    std::string OutDir;
    std::string File;
    std::map<std::string, FImage> Finished;   // sheets written so far, for "paste"
    std::map<std::string, FGlyphSet> Sets;
    std::map<std::string, std::u32string> Charsets;
    std::string CurrentSet;
    FGlyph PendingGlyph;
    char32_t PendingChar = 0;
    int GlyphRowsLeft = 0;
    int LineNumber = 0;
    std::map<char, FImagePixel> Colours;
    FSheet Sheet;
    bool Rows = false;
    bool PartRows = false;
    std::string PartName;
    std::map<std::string, FPart> Parts;
    int RowX = 0;
    int RowY = 0;
};
}

int main(int Argc, char** Argv)
{
    std::string OutDir, Stamp;
    std::vector<std::string> Maps;
    for (int I = 1; I < Argc; ++I)
    {
        const std::string Arg = Argv[I];
        if (Arg == "--out" && I + 1 < Argc)
            OutDir = Argv[++I];
        else if (Arg == "--stamp" && I + 1 < Argc)
            Stamp = Argv[++I];
        else
            Maps.push_back(Arg);
    }
    if (OutDir.empty())
    {
        std::fprintf(stderr, "usage: PixelArt --out DIR [--stamp FILE] MAP...\n");
        return 1;
    }
    for (const std::string& Map : Maps)
    {
        FMapReader Reader(OutDir, Map);
        if (!Reader.Run())
            return 1;
    }
    if (!Stamp.empty())
        std::ofstream(Stamp) << Maps.size() << " maps\n";
    return 0;
}
