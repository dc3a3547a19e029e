// The dream level's pictures, drawn from its level file: the terrain art follows the "solid" grid
// cell by cell (one texel per dream pixel), and the cave backgrounds, light shapes, fill art,
// foreground pieces and vignette are drawn at the sizes the file asks for. Each picture lands
// where the file's object path points ("/Game/MorvekDemo/Dream/T_X" -> <out>/Dream/T_X.png), so
// editing the level redraws what it shows.

#include "DreamLevelPictures.h"

#include "Paint.h"

#include "Image/Image.h"
#include "Image/ImageLoader.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
using FJson = nlohmann::json;

// Alpha defaults to 0, so a new canvas is transparent until painted. Colours are floats and may
// exceed 1 while painting; ToByte clamps them on output.
struct FRgba
{
    FRgb C;
    float A = 0.0f;
};

// Pixels are stored row by row, and Pixels.size() must stay Width * Height because both At and
// Write index by that layout.
struct FCanvas
{
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<FRgba> Pixels;
    FCanvas(int32_t W, int32_t H) : Width(W), Height(H), Pixels(size_t(W) * size_t(H)) {}
    // Does no range check, so painters must keep X and Y inside the canvas themselves.
    FRgba& At(int32_t X, int32_t Y) { return Pixels[size_t(Y) * size_t(Width) + size_t(X)]; }
};

// A small integer hash: the same art on every build.
uint32_t Hash(uint32_t X, uint32_t Y, uint32_t Seed = 0)
{
    uint32_t H = X * 374761393u + Y * 668265263u + Seed * 2246822519u;
    H = (H ^ (H >> 13)) * 1274126177u;
    return H ^ (H >> 16);
}

// Uses the low 16 bits of the hash, so the result runs from 0 to 1 with both ends possible. Code
// that scales and truncates it can therefore, rarely, reach the full scale value.
float Noise01(uint32_t X, uint32_t Y, uint32_t Seed = 0)
{
    return float(Hash(X, Y, Seed) & 0xFFFF) / 65535.0f;
}

// A one-dimensional value noise, smooth between whole steps of Period pixels.
float Ridge(float X, float Period, uint32_t Seed)
{
    const float T = X / Period;
    const int32_t I = int32_t(std::floor(T));
    const float F = T - float(I);
    const float A = Noise01(uint32_t(I), 7, Seed), B = Noise01(uint32_t(I + 1), 7, Seed);
    // The weight F * F * (3 - 2F) is flat at both ends, so neighbouring steps join without a kink;
    // F = 0.25 gives about 0.16.
    return Mix(A, B, F * F * (3.0f - 2.0f * F));
}

// Adding 0.5 rounds to the nearest byte instead of cutting down: 0.5 becomes 128. Clamping first
// keeps the conversion in range.
uint8_t ToByte(float V)
{
    return uint8_t(Clamp01(V) * 255.0f + 0.5f);
}

// Turns a float canvas into an 8-bit image and saves it, replacing the colour order with the B, G,
// R, A that FImagePixel takes.
bool Write(const FCanvas& Canvas, const std::filesystem::path& Path)
{
    FImage Image(Canvas.Width, Canvas.Height);
    for (int32_t Y = 0; Y < Canvas.Height; ++Y)
        for (int32_t X = 0; X < Canvas.Width; ++X)
        {
            const FRgba& P = Canvas.Pixels[size_t(Y) * size_t(Canvas.Width) + size_t(X)];
            Image.SetPixel(X, Y, FImagePixel{ToByte(P.C.B), ToByte(P.C.G), ToByte(P.C.R), ToByte(P.A)});
        }
    // Object paths may name folders that do not exist yet, so the parents are made before the
    // picture is written.
    std::filesystem::create_directories(Path.parent_path());
    return FImageLoader::WritePNG(Path.string(), Image);
}

// "/Game/MorvekDemo/A/B" -> <out>/A/B.png; empty for any other path (nothing outside the mount).
std::filesystem::path PicturePath(const std::filesystem::path& Out, const std::string& ObjectPath)
{
    static const std::string Mount = "/Game/MorvekDemo/";
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (ObjectPath.rfind(Mount, 0) != 0)
        return {};
    std::string Rel = ObjectPath.substr(Mount.size());
    // An object path may repeat its name after a dot: "Dream/T_X.T_X" becomes "Dream/T_X" before
    // the extension is added.
    if (const size_t Dot = Rel.find('.'); Dot != std::string::npos)
        Rel = Rel.substr(0, Dot);
    if (Rel.empty() || Rel.find("..") != std::string::npos)
        return {};
    return Out / (Rel + ".png");
}

// The level's cells, W by H, each Tile pixels square. Rows must hold exactly H strings, which
// DrawDreamLevelPictures checks before any painter runs.
struct FGrid
{
    int32_t W = 0, H = 0, Tile = 16;
    std::vector<std::string> Rows;
    bool Solid(int32_t C, int32_t R) const
    {
        // Outside the grid counts as solid, so the level's border grows no grass, outline, floor
        // or wall.
        if (C < 0 || C >= W || R < 0 || R >= H)
            return true;
        // A row shorter than W is allowed; its missing cells are open. In the text only '#' is
        // solid.
        return size_t(C) < Rows[size_t(R)].size() && Rows[size_t(R)][size_t(C)] == '#';
    }
};

// Expects "#rrggbb" and ignores anything after the sixth digit. A missing '#' or a short string,
// including the empty one Member returns, gives Default.
FRgb ParseHex(const std::string& S, FRgb Default)
{
    if (S.size() < 7 || S[0] != '#')
        return Default;
    return Hex(uint32_t(std::strtoul(S.substr(1, 6).c_str(), nullptr, 16)));
}

// Earth and stone, with a grass lip on every top edge unless bBare.
FCanvas Terrain(const FGrid& G, bool bBare)
{
    const int32_t T = G.Tile;
    FCanvas Canvas(G.W * T, G.H * T);
    const FRgb Soil = Hex(0x4a3426), SoilDark = Hex(0x2e1f17), Stone = Hex(0x5b5850), Grass = Hex(0x5f9a3c), GrassLight = Hex(0x9bd05a);
    for (int32_t Y = 0; Y < Canvas.Height; ++Y)
        for (int32_t X = 0; X < Canvas.Width; ++X)
        {
            const int32_t C = X / T, R = Y / T;
            // Open cells are left transparent, which lets the layers behind show through.
            if (!G.Solid(C, R))
                continue;
            // Depth below the nearest open cell above, in pixels.
            int32_t Depth = Y % T;
            // Climbs cell by cell until an open one, the grid's top or 64 px, where the darkening
            // is at its full strength anyway. With 16 px tiles, row 5 of a cell under two solid
            // ones has depth 5 + 32 = 37.
            for (int32_t RR = R - 1; RR >= 0 && G.Solid(C, RR) && Depth < 64; --RR)
                Depth += T;
            // Dividing the coordinates gives each 2 x 2 block one noise value, so the grain is
            // coarser than a pixel.
            const float N = Noise01(uint32_t(X / 2), uint32_t(Y / 2), 3);
            FRgb Col = Mix(Soil, SoilDark, Clamp01(float(Depth) / 64.0f) * 0.7f + N * 0.25f);
            // About one block in seven, each 6 x 5 px, is tinted towards stone.
            if (Noise01(uint32_t(X / 6), uint32_t(Y / 5), 9) > 0.86f)
                Col = Mix(Col, Stone, 0.7f);
            const bool bTop = !G.Solid(C, R - 1);
            if (!bBare && bTop)
            {
                // The lip is usually 3 to 5 rows deep, chosen per column so that its lower edge is
                // ragged. Two of every three columns get a light top pixel.
                const int32_t Lip = 3 + int32_t(Noise01(uint32_t(X), 1, 5) * 3.0f);
                if (Y % T < Lip)
                    Col = (Y % T == 0 && (X % 3) != 0) ? GrassLight : Grass;
            }
            // Outline where solid meets open, so the grid reads as platforms.
            const bool bEdge = (X % T == 0 && !G.Solid(C - 1, R)) || (X % T == T - 1 && !G.Solid(C + 1, R)) ||
                               (Y % T == T - 1 && !G.Solid(C, R + 1));
            // Applied after the grass, so the sides of the lip are darkened too. Top edges are not
            // part of the outline.
            if (bEdge)
                Col = Col * 0.6f;
            Canvas.At(X, Y) = {Col, 1.0f};
        }
    return Canvas;
}

// ---- Ground bands ------------------------------------------------------------------------------
// The bands file and its one sheet, derived from the grid: floors on the edges open above,
// ceilings on those open below, walls on the vertical faces, and dark fill inside the masses.
// Band 0 (f 1.05) carries the walls, band 1 (f 1.12) the floors, band 2 (f 1.22) the ceilings.

// The floor strip of band J: grass above the line (row 12), earth below it; 80 rows a band.
FCanvas BandFloorSheet()
{
    FCanvas Canvas(960, 240);
    const FRgb Soil = Hex(0x4f3828), Dark = Hex(0x2a1c14), Grass = Hex(0x5f9a3c), Light = Hex(0x9bd05a);
    for (int32_t J = 0; J < 3; ++J)
        for (int32_t Y = 0; Y < 80; ++Y)
            for (int32_t X = 0; X < Canvas.Width; ++X)
            {
                // The grass tips start at rows 9 to 12, or rarely 8, and everything above them
                // stays transparent. Passing J as a coordinate gives each band its own tips.
                const int32_t Tip = 12 - int32_t(Noise01(uint32_t(X), uint32_t(J), 21) * 4.0f);
                if (Y < Tip)
                    continue;
                FRgb Col;
                if (Y < 16)
                    Col = Y == Tip && X % 3 != 0 ? Light : Grass;
                else
                {
                    // Adding J to the seed gives each band different earth, so stacked bands do
                    // not show the same pattern.
                    const float N = Noise01(uint32_t(X / 3), uint32_t(Y / 3), 7 + J);
                    Col = Mix(Soil, Dark, Clamp01(float(Y - 16) / 60.0f) * 0.8f + N * 0.2f);
                    if (Noise01(uint32_t(X / 7), uint32_t(Y / 5), 13 + J) > 0.88f)
                        Col = Mix(Col, Hex(0x6a665c), 0.6f);
                }
                // Each band is 8 percent darker than the one before: factors 1, 0.92 and 0.84.
                Canvas.At(X, 80 * J + Y) = {Col * (1.0f - 0.08f * float(J)), 1.0f};
            }
    return Canvas;
}

// Wall strips, 192 rows a band: rock with a mossy lip on the open side (12 columns at each edge).
FCanvas BandWallSheet()
{
    FCanvas Canvas(160, 576);
    const FRgb Rock = Hex(0x4a4238), Deep = Hex(0x2a231d), Moss = Hex(0x4f8a34);
    for (int32_t Y = 0; Y < Canvas.Height; ++Y)
        for (int32_t X = 0; X < Canvas.Width; ++X)
        {
            // Distance to the nearer side, 0 to 79. The rock darkens from both sides inwards,
            // reaching full depth 60 columns in.
            const int32_t Edge = std::min(X, Canvas.Width - 1 - X);
            const float N = Noise01(uint32_t(X / 3), uint32_t(Y / 4), 31);
            FRgb Col = Mix(Rock, Deep, Clamp01(float(Edge) / 60.0f) * 0.7f + N * 0.25f);
            // Moss covers the three outermost columns on each side.
            if (Edge < 3)
                Col = Moss * (0.8f + 0.2f * N);
            // Low-noise patches in the outermost column become holes, which breaks up the straight
            // edge.
            Canvas.At(X, Y) = {Col, Edge < 1 && N < 0.4f ? 0.0f : 1.0f};
        }
    return Canvas;
}

// Scans the grid once per kind of surface and joins neighbouring matching cells into one run, so a
// long platform is one entry instead of many. Positions and sizes are converted from cells to
// pixels.
FJson BandsFile(const FGrid& G)
{
    const int32_t T = G.Tile;
    FJson Floors = FJson::array(), Ceilings = FJson::array(), Walls = FJson::array(), Rects = FJson::array();
    // C1 is the last cell of the run, so the end adds one: cells 2 to 4 with 16 px tiles span x 32
    // to 80.
    const auto Surface = [&](int32_t C0, int32_t C1, int32_t Y, int32_t Depth) {
        return FJson{{"x0", C0 * T}, {"x1", (C1 + 1) * T}, {"y", Y}, {"floorY", Y}, {"depth", Depth}, {"mat", "rock"},
                     {"endL", "join"}, {"endR", "join"}};
    };
    // Row 0 is skipped because the cell above it is outside the grid and counts as solid, so it
    // could never have a floor.
    for (int32_t R = 1; R < G.H; ++R)
        for (int32_t C = 0; C < G.W;)
        {
            if (!G.Solid(C, R) || G.Solid(C, R - 1))
            {
                ++C;
                continue;
            }
            // Extends the run while the next cell is also solid and open above. The loop header
            // has no step: C moves on either by one cell or past the whole run.
            int32_t E = C;
            while (E + 1 < G.W && G.Solid(E + 1, R) && !G.Solid(E + 1, R - 1))
                ++E;
            Floors.push_back(Surface(C, E, R * T, 48));
            C = E + 1;
        }
    // The same scan turned upside down. The last row is skipped, and the surface lies on the
    // cell's bottom edge, hence R + 1.
    for (int32_t R = 0; R + 1 < G.H; ++R)
        for (int32_t C = 0; C < G.W;)
        {
            if (!G.Solid(C, R) || G.Solid(C, R + 1))
            {
                ++C;
                continue;
            }
            int32_t E = C;
            while (E + 1 < G.W && G.Solid(E + 1, R) && !G.Solid(E + 1, R + 1))
                ++E;
            Ceilings.push_back(Surface(C, E, (R + 1) * T, 24));
            C = E + 1;
        }
    // Looks at the boundary between columns C and C + 1, going down. The level's outer left and
    // right edges are not visited.
    for (int32_t C = 0; C + 1 < G.W; ++C)
        for (int32_t R = 0; R < G.H;)
        {
            const bool bLeft = G.Solid(C, R), bRight = G.Solid(C + 1, R);
            // Two solid or two open cells have no face between them.
            if (bLeft == bRight)
            {
                ++R;
                continue;
            }
            int32_t E = R;
            // Both sides must keep their state, so a run ends where the wall stops and also where
            // solid and open swap sides.
            while (E + 1 < G.H && G.Solid(C, E + 1) == bLeft && G.Solid(C + 1, E + 1) == bRight)
                ++E;
            const int32_t X = (C + 1) * T;
            // The face is 1 when the rock is on the left and -1 when it is on the right, so it
            // points to the open side. With C = 4, rows 2 to 5 and 16 px tiles, x is 80, y0 is 32
            // and y1 is 96.
            Walls.push_back(FJson{{"face", bLeft ? 1 : -1}, {"x", X}, {"wx", X}, {"y0", R * T}, {"y1", (E + 1) * T}, {"thick", 14},
                                  {"mat", "rock"}});
            R = E + 1;
        }
    // Fill only well inside the masses, where no slab or wall side reaches.
    const auto Inside = [&](int32_t C, int32_t R) {
        for (int32_t DR = -2; DR <= 2; ++DR)
            for (int32_t DC = -2; DC <= 2; ++DC)
                if (!G.Solid(C + DC, R + DR))
                    return false;
        return true;
    };
    for (int32_t R = 0; R < G.H; ++R)
        for (int32_t C = 0; C < G.W;)
        {
            if (!Inside(C, R))
            {
                ++C;
                continue;
            }
            int32_t E = C;
            while (E + 1 < G.W && Inside(E + 1, R))
                ++E;
            // Each entry is x, y, width, height and material. Runs join only sideways, so every
            // rectangle is one tile tall.
            Rects.push_back(FJson::array({C * T, R * T, (E - C + 1) * T, T, "rock"}));
            C = E + 1;
        }
    // The walls sit in a list of their own at the top level, and band 0 refers to them by index,
    // so their order must not change after this.
    FJson WallIndices = FJson::array();
    for (size_t I = 0; I < Walls.size(); ++I)
        WallIndices.push_back(int32_t(I));
    const auto Band = [](double F, int32_t Rows) {
        return FJson{{"f", F}, {"up", 6}, {"down", 6}, {"P", 128}, {"rows", Rows}, {"top", 0}};
    };
    FJson B0 = Band(1.05, 24), B1 = Band(1.12, 36), B2 = Band(1.22, 20);
    B0["walls"] = WallIndices;
    B1["floors"] = Floors;
    B2["ceilings"] = Ceilings;
    // The sheet names must match the files WriteGroundBands saves under Data.
    return FJson{{"sheets", {{"rock", {{"floor", "DreamBands/rock_floor.png"}, {"wall", "DreamBands/rock_wall.png"},
                                       {"pieces", "DreamBands/rock_pieces.png"}}}}},
                 {"walls", Walls},
                 {"bands", FJson::array({B0, B1, B2})},
                 {"fill", {{"dark", {{"rock", "#2a1c14"}}}, {"order", {"rock"}}, {"rects", Rects}}}};
}

// Saves three sheets and then the JSON that names them, four files in all. A failed sheet returns
// before the JSON is touched and before Count changes.
bool WriteGroundBands(const FGrid& G, const std::filesystem::path& Out, int32_t& Count)
{
    const std::filesystem::path Data = Out / "Data";
    std::error_code Ignored;
    std::filesystem::create_directories(Data / "DreamBands", Ignored);
    // The pieces sheet is an untouched canvas, so it is fully transparent; it is written because
    // the JSON names it.
    if (!Write(BandFloorSheet(), Data / "DreamBands/rock_floor.png") || !Write(BandWallSheet(), Data / "DreamBands/rock_wall.png") ||
        !Write(FCanvas(256, 108), Data / "DreamBands/rock_pieces.png"))
        return false;
    std::ofstream File(Data / "dream_ground_bands.json", std::ios::trunc);
    File << BandsFile(G).dump(1) << "\n";
    Count += 4;
    // A file that could not be opened leaves the stream in a failed state, which this reports as
    // false.
    return bool(File);
}

// Dark rock silhouettes behind the level, rising a little above the ground line.
FCanvas Back(const FGrid& G)
{
    const int32_t T = G.Tile;
    FCanvas Canvas(G.W * T, G.H * T);
    for (int32_t X = 0; X < Canvas.Width; ++X)
    {
        // Finds the topmost solid cell of the column. A column with none keeps the canvas bottom
        // as its ground, so the rocks rise from there.
        int32_t Ground = Canvas.Height;
        for (int32_t R = 0; R < G.H; ++R)
            if (G.Solid(X / T, R))
            {
                Ground = R * T;
                break;
            }
        // The rock tops stand 24 to 88 px above the ground and are held at row 0. Ground 200 with
        // a ridge of 0.5 gives 200 - 24 - 32 = 144.
        const int32_t Top = std::max(0, Ground - 24 - int32_t(Ridge(float(X), 48.0f, 11) * 64.0f));
        for (int32_t Y = Top; Y < Canvas.Height; ++Y)
            Canvas.At(X, Y) = {Mix(Hex(0x1d2a2c), Hex(0x10181a), Noise01(uint32_t(X / 3), uint32_t(Y / 3), 4) * 0.5f), 0.85f};
    }
    return Canvas;
}

// Soft shafts of light falling from the top left.
FCanvas Light(const FGrid& G)
{
    const int32_t T = G.Tile;
    FCanvas Canvas(G.W * T, G.H * T);
    for (int32_t Y = 0; Y < Canvas.Height; ++Y)
        for (int32_t X = 0; X < Canvas.Width; ++X)
        {
            // U is constant along lines that move one pixel left for every two rows down, which
            // slants the shafts.
            const float U = float(X + Y / 2);
            // The threshold turns most of the smooth noise into darkness and leaves separate
            // beams, which fade out towards the bottom.
            const float Shaft = Smooth(0.55f, 0.9f, Ridge(U, 90.0f, 21)) * Clamp01(1.0f - float(Y) / float(Canvas.Height));
            // Alpha is 1 everywhere; the strength of the light is in the colour, which is black
            // where no shaft falls.
            Canvas.At(X, Y) = {Hex(0xfff0c8) * (0.22f * Shaft), 1.0f};
        }
    return Canvas;
}

// One 16 x 16 cell per fill set: moss, stone and root.
FCanvas Fill(int32_t Sets)
{
    // At least one cell is drawn, so an empty set list still gives a picture of valid size.
    FCanvas Canvas(16 * std::max(Sets, 1), 16);
    const FRgb Base[3] = {Hex(0x4f7a35), Hex(0x6a665c), Hex(0x5a3e2a)};
    for (int32_t Y = 0; Y < Canvas.Height; ++Y)
        for (int32_t X = 0; X < Canvas.Width; ++X)
        {
            // The three materials repeat, so a fourth set looks like moss again.
            const FRgb B = Base[(X / 16) % 3];
            Canvas.At(X, Y) = {B * (0.8f + 0.35f * Noise01(uint32_t(X / 2), uint32_t(Y / 2), 13)), 1.0f};
        }
    return Canvas;
}

// A grey mask for the screen edges: black in the middle and brighter outwards. Distance is scaled
// per axis, so the shape is an ellipse. A corner lies at about 1.41, past the upper limit of 1.3,
// and is white.
FCanvas Vignette()
{
    FCanvas Canvas(480, 270);
    for (int32_t Y = 0; Y < Canvas.Height; ++Y)
        for (int32_t X = 0; X < Canvas.Width; ++X)
        {
            const float DX = (float(X) - 240.0f) / 240.0f, DY = (float(Y) - 135.0f) / 135.0f;
            const float V = Smooth(0.6f, 1.3f, std::sqrt(DX * DX + DY * DY));
            Canvas.At(X, Y) = {FRgb{V, V, V}, 1.0f};
        }
    return Canvas;
}

// Tufts of grass and fern along the bottom of each 64-pixel piece.
FCanvas FrontPieces(int32_t W, int32_t H)
{
    FCanvas Canvas(std::max(W, 1), std::max(H, 1));
    for (int32_t X = 0; X < Canvas.Width; ++X)
    {
        // Blades reach at most 90 percent of the height, so the start row stays in range. At
        // height 64 and ridge 0.5, a blade is 28 rows tall and starts at row 36.
        const int32_t Blade = int32_t(Ridge(float(X), 3.0f, 31) * float(Canvas.Height) * 0.9f);
        for (int32_t Y = Canvas.Height - Blade; Y < Canvas.Height; ++Y)
            Canvas.At(X, Y) = {Mix(Hex(0x2f5a24), Hex(0x16301a), float(Y) / float(Canvas.Height)), 1.0f};
    }
    return Canvas;
}

// A cave background layer: hills (far), tree trunks (mid) or hanging roots and stalks (near) in
// the zone's colour, lighter the farther away.
FCanvas CaveLayer(int32_t W, int32_t H, int32_t Depth, FRgb Top, uint32_t Seed)
{
    FCanvas Canvas(std::max(W, 1), std::max(H, 1));
    const float Light = Depth == 0 ? 1.35f : Depth == 1 ? 0.95f : 0.55f;
    const FRgb Colour = Top * Light;
    for (int32_t X = 0; X < Canvas.Width; ++X)
    {
        // One value per column, so it shapes outlines along X; far hills use a period three times
        // longer and roll more gently.
        const float Wave = Ridge(float(X), Depth == 0 ? 120.0f : 40.0f, Seed);
        for (int32_t Y = 0; Y < Canvas.Height; ++Y)
        {
            const float V = float(Y) / float(Canvas.Height);
            bool bInk = false;
            // V runs from 0 at the top to 1 at the bottom. Far hills begin 45 to 75 percent down.
            // In the mid layer, about one 22 px slot in three holds a 9 px trunk above low ground.
            // Near roots hang 12 percent down, or up to 37 in the 9 px slots where the hash is
            // odd, with a thin strip along the bottom.
            if (Depth == 0)
                bInk = V > 0.45f + 0.3f * Wave;
            else if (Depth == 1)
                bInk = (Hash(uint32_t(X / 22), 1, Seed) % 3 == 0 && (X % 22) > 6 && (X % 22) < 16) || V > 0.8f + 0.1f * Wave;
            else
                bInk = V < 0.12f + 0.25f * Wave * float(Hash(uint32_t(X / 9), 2, Seed) % 2) || V > 0.9f + 0.05f * Wave;
            if (bInk)
                Canvas.At(X, Y) = {Colour * (0.85f + 0.3f * Noise01(uint32_t(X / 2), uint32_t(Y / 2), Seed)), 1.0f};
        }
    }
    return Canvas;
}

// A missing key and a value of another type both give an empty string, which Emit later treats as
// a picture not asked for.
std::string Member(const FJson& Object, const char* Key)
{
    const auto It = Object.find(Key);
    return It != Object.end() && It->is_string() ? It->get<std::string>() : std::string();
}

// Reads through double, so fractions are cut off: 16.7 becomes 16. A missing or non-numeric value
// gives Default.
int32_t Number(const FJson& Object, const char* Key, int32_t Default)
{
    const auto It = Object.find(Key);
    return It != Object.end() && It->is_number() ? int32_t(It->get<double>()) : Default;
}
}

// An unreadable level or grid returns false before anything is drawn. After that, failed writes
// are reported and remembered while the remaining pictures are still attempted, so OutCount can be
// above zero when the result is false.
bool DrawDreamLevelPictures(const std::string& LevelFile, const std::string& OutDir, int32_t& OutCount)
{
    OutCount = 0;
    std::ifstream In(LevelFile);
    std::stringstream Text;
    Text << In.rdbuf();
    // The last argument turns off exceptions, so bad text gives a discarded value. A file that
    // cannot be opened yields empty text and ends in the same message.
    const FJson Level = FJson::parse(Text.str(), nullptr, false);
    if (Level.is_discarded() || !Level.is_object())
    {
        std::fprintf(stderr, "TexGen: %s is not a dream level\n", LevelFile.c_str());
        return false;
    }
    FGrid G;
    G.W = Number(Level, "W", 0);
    G.H = Number(Level, "H", 0);
    G.Tile = Number(Level, "tile", 16);
    // Rows that are not strings are skipped, which leaves the count short and makes the check
    // below refuse the grid.
    if (const auto Solid = Level.find("solid"); Solid != Level.end() && Solid->is_array())
        for (const FJson& Row : *Solid)
            if (Row.is_string())
                G.Rows.push_back(Row.get<std::string>());
    // The row count must equal H because Solid indexes Rows by it. The width may be at most 16384
    // px: 1024 cells of 16 px pass, 1025 do not.
    if (G.W <= 0 || G.H <= 0 || G.Tile <= 0 || int32_t(G.Rows.size()) != G.H || G.W * G.Tile > 16384)
    {
        std::fprintf(stderr, "TexGen: %s has no usable grid\n", LevelFile.c_str());
        return false;
    }

    const std::filesystem::path Out(OutDir);
    bool bOk = true;
    // A path that is empty or outside the mount is skipped without counting as an error.
    const auto Emit = [&](const std::string& ObjectPath, const FCanvas& Canvas) {
        const std::filesystem::path Path = PicturePath(Out, ObjectPath);
        if (Path.empty())
            return;
        if (Write(Canvas, Path))
            ++OutCount;
        else
        {
            std::fprintf(stderr, "TexGen: cannot write %s\n", Path.string().c_str());
            bOk = false;
        }
    };

    // Static, so that the Layers reference still has an object to point to when the level has no
    // layer table; each name then reads as empty.
    static const FJson Empty = FJson::object();
    const auto LayersIt = Level.find("layers");
    const FJson& Layers = LayersIt != Level.end() && LayersIt->is_object() ? *LayersIt : Empty;
    Emit(Member(Layers, "terrain"), Terrain(G, false));
    Emit(Member(Layers, "terrain_bare"), Terrain(G, true));
    // The bands are made only for levels that name a bare terrain picture, and they add four files
    // to OutCount.
    if (!Member(Layers, "terrain_bare").empty() && !WriteGroundBands(G, Out, OutCount))
    {
        std::fprintf(stderr, "TexGen: cannot write the dream's ground bands\n");
        bOk = false;
    }
    Emit(Member(Layers, "back"), Back(G));
    Emit(Member(Layers, "light"), Light(G));
    const auto Sets = Level.find("fillSets");
    // Without a set list one cell is drawn.
    Emit(Member(Layers, "fill"), Fill(Sets != Level.end() && Sets->is_array() ? int32_t(Sets->size()) : 1));
    Emit(Member(Layers, "vignette"), Vignette());
    int32_t AtlasW = 0, AtlasH = 0;
    if (const auto Atlas = Level.find("foregroundAtlas"); Atlas != Level.end() && Atlas->is_array() && Atlas->size() >= 2 &&
                                                          (*Atlas)[0].is_number() && (*Atlas)[1].is_number())
    {
        AtlasW = int32_t((*Atlas)[0].get<double>());
        AtlasH = int32_t((*Atlas)[1].get<double>());
    }
    // A missing, non-positive or oversized atlas skips the front pieces and is not an error.
    if (AtlasW > 0 && AtlasH > 0 && AtlasW <= 4096 && AtlasH <= 4096)
        Emit(Member(Layers, "front_pieces"), FrontPieces(AtlasW, AtlasH));

    if (const auto B = Level.find("backgrounds"); B != Level.end() && B->is_object())
    {
        std::vector<std::pair<std::string, FRgb>> Zones;
        if (const auto Z = B->find("zones"); Z != B->end() && Z->is_array())
            for (const FJson& Zone : *Z)
                if (Zone.is_object())
                    Zones.emplace_back(Member(Zone, "id"), ParseHex(Member(Zone, "top"), Hex(0x202020)));
        if (const auto L = B->find("layers"); L != B->end() && L->is_array())
            for (size_t I = 0; I < L->size(); ++I)
            {
                const FJson& Layer = (*L)[I];
                if (!Layer.is_object())
                    continue;
                const int32_t W = Number(Layer, "w", 0), H = Number(Layer, "h", 0);
                // Layers with no size or too large a size are passed over without making the
                // result false.
                if (W <= 0 || H <= 0 || W > 8192 || H > 4096)
                    continue;
                FRgb Top = Hex(0x202020);
                // The search does not stop at the first match, so with duplicate ids the last zone
                // wins. An unknown zone keeps the dark grey.
                for (const auto& [Name, Colour] : Zones)
                    if (Name == Member(Layer, "zone"))
                        Top = Colour;
                const std::string Depth = Member(Layer, "depth");
                // Anything other than "far" or "mid", including a missing depth, is drawn as near.
                const int32_t D = Depth == "far" ? 0 : Depth == "mid" ? 1 : 2;
                // The seed is the layer's place in the file, so layers differ from each other, and
                // reordering them changes their shapes.
                Emit(Member(Layer, "texture"), CaveLayer(W, H, D, Top, uint32_t(I + 1)));
            }
    }
    return bOk;
}
