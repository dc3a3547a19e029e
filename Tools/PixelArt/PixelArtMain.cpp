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
//   recolor X Y W H FROM TO      swaps one colour for another inside an area
//   flip X Y W H                 mirrors an area left to right
// Exit code 1 on the first malformed line (file and line number reported).

#include "Image/Image.h"
#include "Image/ImageLoader.h"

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
            const size_t Hash = Line.find('#');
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
        if (Sheet.Path.empty())
            return Fail("'" + Command + "' before any sheet");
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
                return Fail("recolor X Y W H FROM TO");
            for (int J = Y; J < Y + H; ++J)
                for (int I = X; I < X + W; ++I)
                    if (SameColour(Sheet.Image.GetPixel(I, J), PF))
                        Put(I, J, PT);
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

    std::string OutDir;
    std::string File;
    int LineNumber = 0;
    std::map<char, FImagePixel> Colours;
    FSheet Sheet;
    bool Rows = false;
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
