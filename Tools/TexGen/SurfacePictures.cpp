/*
 * Colours one point of a repeating surface at a time, building wood, stone, cloth, bark and ground
 * from periodic noise and simple distance shapes. ShadeTile walks a square picture and calls the
 * given shader at pixel centres. A shader starts from a base colour and mixes or multiplies
 * further layers over it, so the order of its steps is the paint order. Results depend on U, V and
 * fixed seeds alone, which lets pictures be drawn in parallel. Tiling holds because cell and wave
 * counts are whole numbers per tile and random choices hash wrapped cell ids.
 */
#include "Pictures.h"
#include "TileNoise.h"

using namespace TileNoise;

namespace
{
constexpr float Pi = 3.14159265359f;

// Wood darkness (0 light .. 1 dark) for grain running along U: growth rings stacked across V,
// bent by slow noise, with long fibre streaks and short pores.
float Grain(float U, float V, int32_t Rings, uint32_t Seed)
{
    // The first term grows with Rings, so the bend keeps its share of the tile whatever the ring
    // count: with 20 rings, noise of 0.5 shifts by 0.5 * 0.1 * 20 = 1 ring, a twentieth of the
    // tile.
    const float Warp = Fbm(U, V, 1, 3, 2, Seed) * 0.1f * float(Rings) + 0.2f * Gradient(U, V, 3, 4, Seed + 7);
    // Rings must be whole, or the ring phase would differ between V = 0 and V = 1 and show a seam.
    const float Ring = Frac(V * float(Rings) + Warp);
    // Darkness climbs up to 0.96 and is back at 0 by 1, where Frac starts over, so no hard step
    // shows between rings.
    const float Late = Smooth(0.7f, 0.96f, Ring) * (1.0f - Smooth(0.96f, 1.0f, Ring));
    const float Fibre = Fbm(U, V, 2, 128, 3, Seed + 17) * 0.5f + 0.5f;
    const float Pore = Smooth(0.74f, 0.86f, Value(U, V, 96, 512, Seed + 29));
    // The weights add up to 1; the clamp is there because Fbm keeps to [-1, 1] only roughly.
    return Clamp01(0.4f * Late + 0.4f * Fibre + 0.2f * Pore);
}

// Maps T in [0, 1) to an entry in equal shares: with 5 colours, T = 0.5 gives entry 2. The min
// keeps T = 1 inside the palette; a T of -1 / Count or less would index before it.
FRgb Pick(const FRgb* Palette, int32_t Count, float T)
{
    return Palette[std::min(int32_t(T * float(Count)), Count - 1)];
}

// Rotates (X, Y) by -Angle: into the frame of something turned by Angle.
void Unrotate(float& X, float& Y, float Angle)
{
    const float C = std::cos(Angle), S = std::sin(Angle);
    const float RX = X * C + Y * S, RY = -X * S + Y * C;
    X = RX;
    Y = RY;
}
}

// Size must be positive. Sampling at centres keeps both borders of the tile unsampled: at 1024 the
// first U is 0.5 / 1024 and the last 1023.5 / 1024, so no column is drawn twice when tiles meet.
FPicture ShadeTile(int32_t Size, FRgb (*Shader)(float U, float V))
{
    FPicture Out(Size, Size);
    const float Step = 1.0f / float(Size);
    for (int32_t Y = 0; Y < Size; ++Y)
        for (int32_t X = 0; X < Size; ++X)
            Out.At(X, Y) = Shader((float(X) + 0.5f) * Step, (float(Y) + 0.5f) * Step);
    return Out;
}

namespace SurfacePictures
{
FRgb DarkWood(float U, float V)
{
    const float G = Grain(U, V, 20, 11);
    const float Tone = 1.0f + 0.12f * Fbm(U, V, 2, 2, 2, 5);
    return Mix(Hex(0x5c3b25), Hex(0x1c110a), G) * Tone;
}

FRgb PlankFlooring(float U, float V)
{
    // Eight rows of planks, two planks a row, each row's joints shifted at random.
    constexpr int32_t Rows = 8;
    const float RowF = V * float(Rows);
    const int32_t Row = Wrap(int32_t(std::floor(RowF)), Rows);
    // Along runs from 0 to 2 over the row: its whole part is the plank, its fraction the place
    // along that plank.
    const float Along = Frac(U - Hash(Row, 0, 41)) * 2.0f;
    // Ids run from 0 to 15; row 3 with Along = 1.4 gives 3 * 2 + 1 = 7. The min stops an Along of
    // exactly 2 from taking the next row's id.
    const int32_t Id = Row * 2 + std::min(int32_t(Along), 1);
    const float Tone = Hash(Id, 1, 43);
    // A seed per plank breaks the grain at the joints; 24 rings down the tile leave three to a
    // plank.
    const float G = Grain(U, V, Rows * 3, 50u + uint32_t(Id));
    FRgb C = Mix(Hex(0xb3865a), Hex(0x6a4329), G) * (0.84f + 0.3f * Tone);
    C = Mix(C, Hex(0x8f6a48), 0.15f * Hash(Id, 2, 44));
    // Dividing by the row and plank counts brings both distances back to tile units, so long gaps
    // and end joints come out equally wide.
    const float Edge = std::min(EdgeDistance(RowF) / float(Rows), EdgeDistance(Along) / 2.0f);
    C = C * (0.7f + 0.3f * Smooth(0.0015f, 0.006f, Edge));
    // The gap goes on last, over the softer darkening above; at 1024 pixels its outer edge of
    // 0.0018 is about 1.8 pixels from the joint.
    return Mix(Hex(0x1d130c), C, Smooth(0.0008f, 0.0018f, Edge));
}

FRgb DarkPaneledWood(float U, float V)
{
    // Two raised panels across, one down, framed by stiles and rails that straddle the tile border.
    constexpr float Frame = 0.07f, Bevel = 0.045f;
    const float PX = Frac(U * 2.0f), PY = Frac(V);
    // Distances to the nearest panel border, in tile units. Frame applies on both sides of a
    // border, so a stile is 0.14 wide in total.
    const float DX = EdgeDistance(U * 2.0f) / 2.0f, DY = EdgeDistance(V);
    const FRgb Light = Hex(0x4d301d), Dark = Hex(0x170c06);
    FRgb C;
    // Testing the stiles first runs them through the full height, with the rails butting against
    // them. Swapping U and V turns the grain upright.
    if (DX < Frame)
        C = Mix(Light, Dark, Grain(V, U, 12, 61));
    else if (DY < Frame)
        C = Mix(Light, Dark, Grain(U, V, 12, 62));
    else
    {
        C = Mix(Light, Dark, Grain(V, U, 12, 63)) * 1.05f;
        const float InX = DX - Frame, InY = DY - Frame;
        // The nearer side decides the bevel, so two bevels meet along the corner's diagonal.
        const float In = std::min(InX, InY);
        if (In < Bevel)
        {
            // Light from the upper left: the bevels facing it are lit, the others shaded.
            const bool bSide = InX < InY;
            const bool bFacing = bSide ? PX < 0.5f : PY < 0.5f;
            C = C * (bFacing ? 1.3f : 0.62f);
        }
        // Darkens the foot of the panel to 55% where it meets the frame; the next line adds a thin
        // highlight where the bevel ends.
        C = C * (0.55f + 0.45f * Smooth(0.0f, 0.004f, In));
        C = C * (1.0f + 0.25f * (1.0f - Smooth(0.0f, 0.003f, std::fabs(In - Bevel))));
    }
    return C * (1.0f + 0.08f * Fbm(U, V, 2, 2, 2, 64));
}

FRgb SeawornStoneTiles(float U, float V)
{
    constexpr int32_t N = 4;
    // Wobbles the joints so they are not ruler-straight. The id and the edge distance both have to
    // use the warped pair, or stone colours would spill over the grout.
    const float WU = U + 0.004f * Fbm(U, V, 8, 8, 3, 71);
    const float WV = V + 0.004f * Fbm(U, V, 8, 8, 3, 72);
    // The warp can leave [0, 1), hence the Wrap: WU = -0.001 floors to -1 and becomes column 3,
    // the same stone as at the right border.
    const int32_t Id = Wrap(int32_t(std::floor(WU * N)), N) + N * Wrap(int32_t(std::floor(WV * N)), N);
    const float D = std::min(EdgeDistance(WU * N), EdgeDistance(WV * N)) / float(N);
    // Half the grout's width, varying from 0.005 to 0.013 of the tile.
    const float Wear = 0.005f + 0.008f * Value(U, V, 24, 24, 73);

    static const FRgb Stones[] = {Hex(0x8f9189), Hex(0x9c988b), Hex(0x7f8b89), Hex(0xa6a194), Hex(0x878c80)};
    FRgb C = Pick(Stones, 5, Hash(Id, 0, 70));
    C = C * (1.0f + 0.2f * Fbm(U, V, 6, 6, 5, 74)) * (0.94f + 0.12f * Value(U, V, 400, 400, 78));
    C = C * (1.0f - 0.3f * Smooth(0.5f, 0.6f, Fbm(U, V, 48, 48, 2, 75)));
    // Algae needs both a noise patch and a joint nearby: it is gone 0.06 from the edge.
    const float Algae = Smooth(0.2f, 0.6f, Fbm(U, V, 3, 3, 4, 76)) * (1.0f - Smooth(0.0f, 0.06f, D));
    C = Mix(C, Hex(0x58694b), 0.55f * Algae);
    C = Mix(C, Hex(0xcdcbc0), 0.35f * Smooth(0.45f, 0.8f, Fbm(U, V, 5, 5, 3, 77)));
    C = C * (0.72f + 0.28f * Smooth(Wear, Wear + 0.02f, D));
    const FRgb Grout = Hex(0x4a463e) * (0.85f + 0.3f * Value(U, V, 200, 200, 79));
    return Mix(Grout, C, Smooth(Wear - 0.001f, Wear + 0.001f, D));
}

FRgb ShellFloor(float U, float V)
{
    FRgb Mortar = Hex(0xb9a788) * (0.85f + 0.2f * Value(U, V, 300, 300, 81));
    if (Fbm(U, V, 90, 90, 2, 80) > 0.6f)
        Mortar = Mix(Mortar, Hex(0xefe6d6), 0.6f);

    // One scallop per cell: a fan of ribs spreading from the hinge, with the two ears beside it.
    const FCell Cell = Cellular(U, V, 10, 10, 82, 0.7f);
    const int32_t Id = int32_t(Cell.Id);
    // The cell's offset points from the sample to the shell, so it is negated to get the sample's
    // place relative to the shell's centre, in cells.
    float X = -Cell.DX, Y = -Cell.DY;
    Unrotate(X, Y, Hash(Id, 0, 83) * 2.0f * Pi);
    const float Size = 0.8f + 0.15f * Hash(Id, 1, 84);
    // Moves the origin to the hinge, so HR and HA are polar coordinates about it. With a fan 0.78
    // long, the shell reaches from -0.36 to 0.42 and stays roughly centred on its point.
    const float HX = X / Size + 0.36f, HY = Y / Size;
    const float HR = std::sqrt(HX * HX + HY * HY), HA = std::atan2(HY, HX);
    // Ribs are 2 Pi / 24, about 0.26 radians, apart. Near the hinge they would crowd together, so
    // they fade to the even value 0.5.
    const float Rib = Mix(0.5f, 0.5f + 0.5f * std::cos(HA * 24.0f), Smooth(0.08f, 0.3f, HR));
    // Radius of the rim by angle: 0.78 straight ahead, 22% shorter at 0.9 radians, with a slight
    // ripple that follows the ribs.
    const float Fan = 0.78f * (1.0f - 0.22f * (HA / 0.9f) * (HA / 0.9f)) * (1.0f - 0.025f * Rib);
    const float InFan = Smooth(Fan, Fan - 0.03f, HR) * Smooth(0.95f, 0.88f, std::fabs(HA));
    const float InEars = Smooth(0.02f, -0.01f, std::max(std::fabs(HX - 0.02f) - 0.12f, std::fabs(HY) - 0.2f));
    // F2 - F1 falls to 0 halfway to the neighbouring point; fading there keeps a shell from being
    // cut off hard where the next cell takes over.
    const float Cover = std::max(InFan, InEars) * Smooth(0.03f, 0.07f, Cell.F2 - Cell.F1);

    // Shades the mortar close to the rim, so the shell seems to sit in it.
    Mortar = Mortar * (0.72f + 0.28f * Smooth(0.0f, 0.12f, HR - Fan));
    static const FRgb Shells[] = {Hex(0xf1e6d6), Hex(0xe9cdbf), Hex(0xf3dcb8), Hex(0xd9d3ca), Hex(0xfaf4ea), Hex(0xe8b9a0)};
    FRgb Shell = Pick(Shells, 6, Hash(Id, 2, 85));
    // The clamp matters well outside the fan, where the term turns negative and the root would
    // give NaN.
    const float Dome = std::sqrt(Clamp01(1.0f - (HR / Fan) * (HR / Fan) * 0.8f));
    Shell = Shell * ((0.74f + 0.26f * Dome) * (0.8f + 0.2f * Rib) * (0.985f + 0.015f * std::cos(HR * 70.0f)));
    Shell = Mix(Shell, Shell * 0.8f, Smooth(0.5f, 1.0f, HR / Fan) * Hash(Id, 3, 86));
    Shell = Shell + FRgb{1, 1, 1} * ((-X * 0.5f - Y * 0.6f) * 0.12f);
    return Mix(Mortar, Shell, Cover);
}

FRgb FloralJacquard(float U, float V)
{
    // A half-drop repeat of five-petal flowers with four leaves each, the motif woven in satin
    // over a twill ground.
    constexpr int32_t Cols = 4, Rows = 4;
    const float X = U * float(Cols);
    const int32_t Col = int32_t(std::floor(X));
    // Cols has to stay even: column 3 is shifted and column 0 of the next tile is not, so the
    // half-drop carries on across the border.
    const float Y = V * float(Rows) + ((Col & 1) ? 0.5f : 0.0f);
    const float LX = Frac(X) - 0.5f, LY = Frac(Y) - 0.5f;
    const float R = std::sqrt(LX * LX + LY * LY), Theta = std::atan2(LY, LX);

    // The absolute cosine of 2.5 Theta has five lobes a turn and meets itself at Theta = Pi and
    // -Pi; the radius swings between 0.124 and 0.2.
    const float PetalR = 0.2f * (0.62f + 0.38f * std::fabs(std::cos(2.5f * Theta)));
    float Motif = Smooth(PetalR + 0.005f, PetalR - 0.005f, R);
    float Line = 1.0f - Smooth(0.0f, 0.006f, std::fabs(R - PetalR));
    Line = std::max(Line, (1.0f - Smooth(0.0f, 0.004f, std::fabs(R - 0.6f * PetalR))) * Motif);
    Line = std::max(Line, 1.0f - Smooth(0.0f, 0.006f, std::fabs(R - 0.045f)));
    for (int32_t K = 0; K < 4; ++K)
    {
        const float A = Pi * (0.25f + 0.5f * float(K));
        float AX = LX - 0.3f * std::cos(A), AY = LY - 0.3f * std::sin(A);
        Unrotate(AX, AY, A);
        // Half the leaf's width, a parabola that reaches 0 at 0.11 either side of its middle.
        const float Half = 0.045f * std::max(0.0f, 1.0f - (AX / 0.11f) * (AX / 0.11f));
        // Beyond the tips the vein below must be skipped: it depends on AY alone and would run on
        // across the whole cell.
        if (Half <= 0.0f)
            continue;
        Motif = std::max(Motif, Smooth(Half + 0.004f, Half - 0.004f, std::fabs(AY)));
        Line = std::max(Line, (1.0f - Smooth(0.0f, 0.004f, std::fabs(AY))) * 0.8f);
    }
    const float Twill = 0.5f + 0.5f * std::sin(2.0f * Pi * (U + V) * 256.0f);
    // At 1024 rows a thread is two pixels: V * 512 is 0.25, then 0.75, so rows alternate between
    // the sine's 1 and -1.
    const float Satin = 0.5f + 0.5f * std::sin(2.0f * Pi * V * 512.0f);
    const float Slub = 0.92f + 0.16f * Value(U, V, 16, 512, 91);
    const FRgb Ground = Hex(0xb49d76) * (0.88f + 0.12f * Twill);
    const FRgb Woven = Hex(0xe9d9b2) * (0.95f + 0.05f * Satin);
    return Mix(Mix(Ground, Woven, Motif), Hex(0x84704f), 0.8f * Line) * Slub;
}

FRgb VioletWallpaper(float U, float V)
{
    // Medallions of rings and eight petals on a grid, small four-petal flowers where four
    // medallions meet, over a pin-striped violet ground.
    constexpr int32_t N = 4;
    const float LX = Frac(U * N) - 0.5f, LY = Frac(V * N) - 0.5f;
    const float R = std::sqrt(LX * LX + LY * LY), Theta = std::atan2(LY, LX);
    auto Band = [R](float A, float B) { return Smooth(A - 0.004f, A + 0.004f, R) * Smooth(B + 0.004f, B - 0.004f, R); };

    // Pin stripes, 64 to the tile; at 1024 pixels the pitch is 16 and the dark part about 4.
    FRgb C = Hex(0x4a2a66) * (EdgeDistance(U * 64.0f) < 0.12f ? 0.86f : 1.0f);
    C = Mix(C, Hex(0xa88dc9), Band(0.4f, 0.44f));
    C = Mix(C, Hex(0x7a55a1), Band(0.3f, 0.36f));
    // Eight lobes with a radius from 0.187 to 0.26, which stays inside the inner ring at 0.3.
    const float PetalR = 0.26f * (0.72f + 0.28f * std::fabs(std::cos(4.0f * Theta)));
    C = Mix(C, Hex(0xcab4e1), Smooth(PetalR + 0.004f, PetalR - 0.004f, R));
    C = Mix(C, Hex(0x8f6db4), 1.0f - Smooth(0.0f, 0.005f, std::fabs(R - 0.55f * PetalR)));
    C = Mix(C, Hex(0xebdcc8), Smooth(0.094f, 0.086f, R));
    const float DotTheta = Frac(Theta / (2.0f * Pi) * 16.0f) - 0.5f;
    // Sixteen dots sit on the circle of radius 0.38, between the two rings. The angle is turned
    // into arc length, about 0.149 per dot, so they come out round.
    const float DotD = std::sqrt((R - 0.38f) * (R - 0.38f) + (DotTheta * 2.0f * Pi * 0.38f / 16.0f) * (DotTheta * 2.0f * Pi * 0.38f / 16.0f));
    C = Mix(C, Hex(0xebdcc8), Smooth(0.014f, 0.008f, DotD));

    // Offset from the nearest cell corner: LX = 0.45 gives -0.05 and LX = -0.45 gives 0.05, so
    // four cells each draw a quarter of the same flower.
    const float CX = LX - (LX < 0 ? -0.5f : 0.5f), CY = LY - (LY < 0 ? -0.5f : 0.5f);
    const float CR = std::sqrt(CX * CX + CY * CY);
    const float SmallR = 0.075f * (0.55f + 0.45f * std::fabs(std::cos(2.0f * std::atan2(CY, CX))));
    C = Mix(C, Hex(0xd9c7ea), Smooth(SmallR + 0.004f, SmallR - 0.004f, CR));
    C = Mix(C, Hex(0x4a2a66), Smooth(0.022f, 0.016f, CR));
    return C * (0.95f + 0.08f * Fbm(U, V, 16, 16, 3, 121));
}

FRgb CrabShell(float U, float V)
{
    // Pale, so the mesh's own colours show through: pitted plates with darker seams and speckles.
    const FCell Plate = Cellular(U, V, 6, 6, 121u, 0.8f);
    const float Seam = Smooth(0.0f, 0.08f, Plate.F2 - Plate.F1);
    const float Mottle = 0.85f + 0.15f * Fbm(U, V, 8, 8, 4, 122u);
    const float Pit = Smooth(0.55f, 0.8f, Value(U, V, 48, 48, 123u));
    FRgb C = Hex(0xeee4d8) * Mottle;
    C = Mix(C, Hex(0x8a7468), 1.0f - Seam);
    return Mix(C, Hex(0xb8a090), 0.5f * Pit);
}

FRgb Bark(float U, float V)
{
    // Long furrows where vertically stretched noise crosses zero, the plates between them split
    // now and then across.
    const float WU = U + 0.02f * Fbm(U, V, 2, 4, 3, 101);
    const float N = Fbm(WU, V, 9, 2, 3, 102);
    const float Plate = Smooth(0.02f, 0.14f, std::fabs(N));
    // Uses the same WU as the furrows, so the cross splits bend along with them.
    const FCell Split = Cellular(WU, V, 9, 5, 107, 0.8f);
    const float Across = Smooth(0.0f, 0.05f, Split.F2 - Split.F1);
    FRgb C = Hex(0x6b5a47) * (0.78f + 0.3f * (Fbm(U, V, 32, 4, 3, 103) * 0.5f + 0.5f));
    C = C * (0.7f + 0.4f * Smooth(0.1f, 0.8f, std::fabs(N)));
    // Furrows go fully to the dark colour, while a cross split takes away at most 30%.
    C = Mix(Hex(0x21170f), C, Plate * Mix(0.7f, 1.0f, Across));
    const float Moss = Smooth(0.25f, 0.7f, Fbm(U, V, 3, 3, 4, 104));
    // Moss gathers in the furrows: up to 0.6 there, but 0.18 on a full plate.
    return Mix(C, Hex(0x5d6c3a) * (0.7f + 0.4f * Value(U, V, 128, 128, 106)), 0.6f * Moss * (1.0f - Plate * 0.7f));
}

FRgb Leaves(float U, float V)
{
    FRgb C = Hex(0x10240f) * (0.8f + 0.4f * Value(U, V, 8, 8, 110));
    static const FRgb Greens[] = {Hex(0x2f6b2a), Hex(0x3f7f34), Hex(0x4f8f3a), Hex(0x2a5a25), Hex(0x5e9a42)};
    for (int32_t L = 0; L < 3; ++L)
    {
        // Layers go from back to front with 6, 8 and 10 cells, so upper leaves are smaller as well
        // as brighter. The offsets may be fractions because Cellular repeats with period 1.
        const int32_t P = 6 + 2 * L;
        const FCell Cell = Cellular(U + 0.37f * float(L), V + 0.61f * float(L), P, P, 111u + uint32_t(L), 0.9f);
        float X = -Cell.DX, Y = -Cell.DY;
        Unrotate(X, Y, Hash(int32_t(Cell.Id), 0, 112) * 2.0f * Pi);
        const float T = X / 0.46f;
        // An ellipse times a taper, so the leaf is broader towards negative T; the max guards the
        // root past its ends.
        const float Half = 0.17f * std::sqrt(std::max(0.0f, 1.0f - T * T)) * (1.0f - 0.35f * T);
        const float Cover = Smooth(Half + 0.01f, Half - 0.01f, std::fabs(Y)) * Smooth(0.0f, 0.03f, Cell.F2 - Cell.F1);
        FRgb Leaf = Pick(Greens, 5, Hash(int32_t(Cell.Id), 1, 113)) * (0.6f + 0.2f * float(L));
        Leaf = Leaf * (0.8f + 0.25f * Smooth(Half, 0.0f, std::fabs(Y)));
        Leaf = Mix(Leaf, Leaf * 1.35f, 1.0f - Smooth(0.0f, 0.012f, std::fabs(Y)));
        // Bending by the absolute Y makes the side veins mirror each other about the midrib.
        Leaf = Leaf * (0.94f + 0.06f * std::cos((X - std::fabs(Y) * 1.4f) * 60.0f));
        C = Mix(C, Leaf, Cover);
    }
    return C;
}

FRgb Grass(float U, float V)
{
    // Blades rooted at jittered points, each leaning a little and narrowing to its tip; four
    // layers, the nearer ones brighter.
    constexpr int32_t P = 14;
    FRgb C = Hex(0x2a3218) * (0.8f + 0.4f * Value(U, V, 32, 32, 120));
    for (int32_t L = 0; L < 4; ++L)
    {
        const float X = (U + 0.29f * float(L)) * P, Y = (V + 0.53f * float(L)) * P;
        const int32_t X0 = int32_t(std::floor(X)), Y0 = int32_t(std::floor(Y));
        // Blades grow towards smaller Y and are at most 1.9 cells long, so roots up to two rows
        // below can reach this cell; from the third row a tip ends at Y0 + 1.1 or lower. A lean of
        // at most 0.5 needs one column either side.
        for (int32_t J = 0; J <= 2; ++J)
        {
            for (int32_t I = -1; I <= 1; ++I)
            {
                const int32_t CX = Wrap(X0 + I, P), CY = Wrap(Y0 + J, P);
                const uint32_t Id = uint32_t(CY * P + CX), Seed = 122u + uint32_t(L);
                // The place uses the unwrapped cell and the hash the wrapped one: the blade stays
                // next to the sample, yet looks the same across the seam.
                const float RootX = float(X0 + I) + Hash(int32_t(Id), 0, Seed);
                const float RootY = float(Y0 + J) + Hash(int32_t(Id), 1, Seed);
                const float Length = 1.1f + 0.8f * Hash(int32_t(Id), 2, Seed);
                const float Lean = (Hash(int32_t(Id), 3, Seed) - 0.5f) * 1.0f;
                float T = 0.0f;
                const float D = SegmentDistance(X, Y, RootX, RootY, RootX + Lean, RootY - Length, &T);
                const float Half = 0.09f * (1.0f - 0.9f * T);
                const float Cover = Smooth(Half + 0.02f, Half - 0.02f, D);
                if (Cover <= 0.0f)
                    continue;
                const FRgb Base = Mix(Hex(0x2f5a1d), Hex(0x4d7a26), Hash(int32_t(Id), 4, Seed));
                const FRgb Tip = Mix(Hex(0x7fa83e), Hex(0xa3b55a), Hash(int32_t(Id), 5, Seed));
                // Rows are painted downwards, so blades rooted lower cover those behind them.
                C = Mix(C, Mix(Base, Tip, T) * (0.62f + 0.13f * float(L)), Cover);
            }
        }
    }
    return C;
}

FRgb Earth(float U, float V)
{
    FRgb C = Mix(Hex(0x47321f), Hex(0x6b4c31), 0.5f + 0.5f * Fbm(U, V, 4, 4, 5, 130));
    const FCell Clump = Cellular(U, V, 20, 20, 131);
    C = C * (0.82f + 0.28f * Clamp01(1.0f - Clump.F1));
    const float Speck = Value(U, V, 256, 256, 133);
    if (Speck > 0.82f)
        C = C * 0.65f;
    else if (Speck < 0.12f)
        C = Mix(C, Hex(0x9c8466), 0.5f);

    const FCell Stone = Cellular(U, V, 14, 14, 132, 0.8f);
    // Roughly a third of the cells hold a pebble; the others keep bare soil.
    if (Hash(int32_t(Stone.Id), 5, 134) > 0.68f)
    {
        const float Radius = (0.1f + 0.14f * Hash(int32_t(Stone.Id), 0, 135)) * (1.0f + 0.25f * Gradient(U, V, 64, 64, 137));
        // R is 1 at the pebble's rim, so the next line's shadow reaches to 1.4 radii and the
        // pebble then covers its inner part.
        const float R = Stone.F1 / Radius;
        C = C * (0.75f + 0.25f * Smooth(1.0f, 1.4f, R));
        FRgb Pebble = Mix(Hex(0x6e6255), Hex(0x978a76), Hash(int32_t(Stone.Id), 1, 136));
        Pebble = Pebble * (0.8f + 0.2f * std::sqrt(std::max(0.0f, 1.0f - R * R))) * (0.9f + 0.2f * Value(U, V, 200, 200, 138));
        // The offset points to the pebble's centre, so it is positive up and to the left of it,
        // and that side is brightened.
        Pebble = Pebble + FRgb{1, 1, 1} * ((Stone.DX * 0.5f + Stone.DY * 0.6f) / Radius * 0.05f);
        C = Mix(C, Pebble, Smooth(1.0f, 0.88f, R));
    }
    return C;
}
}
