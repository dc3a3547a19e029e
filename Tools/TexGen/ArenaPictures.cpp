/*
 * Paints the arena layers in code and saves them as seven PNG files. Each painter fills its own
 * FCanvas and returns the finished image, and later strokes overwrite earlier ones, so the drawing
 * order decides what is in front. All variation comes from Hash over coordinates or fixed seeds,
 * so a rerun paints the same pixels. DrawArenaPictures runs the painters in table order and stops
 * at the first failed write.
 */
#include "ArenaPictures.h"

#include "Image/Image.h"
#include "Image/ImageLoader.h"

#include <cmath>
#include <filesystem>
#include <functional>

namespace
{
// Channels are held as R, G, B, A here; Put swaps them to the B, G, R, A order that FImagePixel is
// built with.
struct FInk
{
    uint8_t R, G, B, A;
};

// The arena's night palette.
constexpr FInk Clear{0, 0, 0, 0};
constexpr FInk SkyTop{6, 6, 20, 255};
constexpr FInk SkyMid{14, 10, 38, 255};
constexpr FInk SkyLow{34, 20, 70, 255};
constexpr FInk Cloud{24, 18, 52, 255};
constexpr FInk Star{170, 170, 210, 255};
constexpr FInk Moon{255, 150, 60, 255};
constexpr FInk MoonRim{200, 96, 40, 255};
constexpr FInk SeaDeep{4, 8, 30, 255};
constexpr FInk SeaMid{10, 24, 70, 255};
constexpr FInk SeaCrest{60, 90, 160, 255};
constexpr FInk Foam{150, 170, 220, 255};
constexpr FInk StoneDark{26, 20, 40, 255};
constexpr FInk Stone{46, 36, 66, 255};
constexpr FInk StoneLight{70, 58, 96, 255};
constexpr FInk Gold{230, 150, 60, 255};
constexpr FInk GoldDark{150, 88, 34, 255};
constexpr FInk Lantern{255, 190, 100, 255};
constexpr FInk Bolt{230, 236, 255, 255};
constexpr FInk BoltGlow{120, 130, 220, 150};

// The casts to unsigned make negative coordinates and overflow wrap in a defined way, so equal
// inputs give equal results.
uint32_t Hash(int32_t X, int32_t Y)
{
    uint32_t H = uint32_t(X) * 374761393u + uint32_t(Y) * 668265263u;
    H = (H ^ (H >> 13)) * 1274126177u;
    return H ^ (H >> 16);
}

// Starts fully transparent, so whatever a painter leaves alone stays see-through in the PNG.
struct FCanvas
{
    FImage Image;
    FCanvas(int32_t W, int32_t H) : Image(W, H, FImagePixel{0, 0, 0, 0}) {}
    // Drops pixels outside the image. Lightning relies on this, since its path and side branches
    // can wander past the edges.
    void Put(int32_t X, int32_t Y, FInk C)
    {
        if (X >= 0 && Y >= 0 && X < Image.Width && Y < Image.Height)
            Image.SetPixel(X, Y, FImagePixel{C.B, C.G, C.R, C.A});
    }
    void Rect(int32_t X, int32_t Y, int32_t W, int32_t H, FInk C)
    {
        for (int32_t J = Y; J < Y + H; ++J)
            for (int32_t I = X; I < X + W; ++I)
                Put(I, J, C);
    }
};

// Sky: banded gradient with dithered steps, cloud streaks, stars and the low orange moon.
FImage Sky()
{
    FCanvas C(512, 360);
    for (int32_t Y = 0; Y < 360; ++Y)
        for (int32_t X = 0; X < 512; ++X)
        {
            // The low two hash bits shift T by -0.03, -0.01, 0.01 or 0.03, which is up to about 11
            // rows. The change at 0.4 (row 144) is therefore speckled instead of a straight line.
            const float T = float(Y) / 360.0f + ((Hash(X, Y) & 3) - 1.5f) * 0.02f;
            FInk Ink = T < 0.4f ? SkyTop : (T < 0.72f ? SkyMid : SkyLow);
            // The two sines sum to at most 2, so the 1.55 limit keeps only narrow patches where
            // both are near their peak.
            const float Streak = std::sin(float(X) * 0.031f + float(Y) * 0.11f) + std::sin(float(X) * 0.017f - float(Y) * 0.05f);
            if (Streak > 1.55f && T > 0.25f)
                Ink = Cloud;
            // Tested after the clouds, so a star replaces cloud as well as sky; roughly one pixel
            // in 997 qualifies.
            if ((Hash(X, Y) % 997) == 0 && T < 0.6f)
                Ink = Star;
            C.Put(X, Y, Ink);
        }
    // Painted last to cover stars and clouds. Squared distances above 225 and up to 324 form the
    // rim, about 3 px wide.
    for (int32_t Y = -18; Y <= 18; ++Y)
        for (int32_t X = -18; X <= 18; ++X)
        {
            const int32_t D = X * X + Y * Y;
            if (D <= 18 * 18)
                C.Put(380 + X, 250 + Y, D > 15 * 15 ? MoonRim : Moon);
        }
    return C.Image;
}

// A sea band Height rows tall: crest rows on top, darker below; Phase shifts the crests.
FImage SeaBand(int32_t Height, int32_t Phase)
{
    FCanvas C(512, Height);
    for (int32_t X = 0; X < 512; ++X)
    {
        // The result stays between 0 and 6 (3 plus or minus 2 plus or minus 1), so it is a valid
        // row; rows above it stay transparent.
        const int32_t Crest = int32_t(std::lround(3.0 + 2.0 * std::sin((X + Phase) * 6.2831853 / 64.0) + std::sin((X + Phase) * 6.2831853 / 23.0)));
        for (int32_t Y = Crest; Y < Height; ++Y)
        {
            // With Height 80, two crest rows come first, the middle colour runs through row 25,
            // and the deep colour starts at row 26.
            FInk Ink = Y < Crest + 2 ? SeaCrest : (Y < Height / 3 ? SeaMid : SeaDeep);
            if (Y == Crest && (Hash(X, Phase) & 7) == 0)
                Ink = Foam;
            C.Put(X, Y, Ink);
        }
    }
    return C.Image;
}

// The far colonnade behind the deck: pillars every 40 px with a gold band and hanging lanterns.
FImage Colonnade()
{
    const int32_t W = 1600, H = 180;
    FCanvas C(W, H);
    // The step is 80 px from x = 10, which gives 20 pillars, the last at x = 1530.
    for (int32_t P = 10; P < W; P += 80)
    {
        C.Rect(P, 20, 18, H - 20, Stone);
        C.Rect(P, 20, 3, H - 20, StoneLight);
        C.Rect(P - 3, 14, 24, 8, StoneLight);
        C.Rect(P - 2, 40, 22, 3, Gold);
        C.Rect(P - 4, H - 12, 26, 12, StoneDark);
        // The last pillar has no neighbour to hang a chain to, so it gets neither chain nor
        // lantern.
        if (P + 80 < W)
        {
            for (int32_t X = P + 18; X < P + 80; ++X)
            {
                const float U = float(X - P - 18) / 62.0f;
                // U * (1 - U) * 4 peaks at 1 halfway, so the chain sags 8 px, from row 30 to row
                // 38, above the lantern.
                C.Put(X, 30 + int32_t(std::lround(16.0f * U * (1.0f - U) * 4.0f * 0.5f)), GoldDark);
            }
            C.Rect(P + 46, 44, 6, 8, Lantern);
            C.Rect(P + 45, 42, 8, 2, GoldDark);
        }
    }
    return C.Image;
}

// The deck seen from the side: its top edge, gold trim, stone courses down into the sea.
FImage Deck()
{
    const int32_t W = 1600, H = 120;
    FCanvas C(W, H);
    for (int32_t Y = 0; Y < H; ++Y)
        for (int32_t X = 0; X < W; ++X)
        {
            // The deck narrows as it goes down, like the curved hull under it.
            const int32_t Inset = Y < 12 ? 0 : (Y - 12) * (Y - 12) / 40;
            // The inset grows with the square of the depth: 0 through row 12, and 107 * 107 / 40 =
            // 286 px per side at row 119.
            if (X < Inset || X >= W - Inset)
                continue;
            // Below the trim, a dark line every 16 rows separates the courses. Joints are 48 px
            // apart and move 24 px per course, so they alternate like brickwork.
            FInk Ink = Stone;
            if (Y < 2)
                Ink = StoneLight;
            else if (Y < 6)
                Ink = Gold;
            else if (Y < 8)
                Ink = GoldDark;
            else if ((Y - 8) % 16 == 0 || ((X + ((Y - 8) / 16) * 24) % 48) == 0)
                Ink = StoneDark;
            C.Put(X, Y, Ink);
        }
    return C.Image;
}

// A jagged bolt from the top down to the horizon, with a dim glow; Seed picks the path.
FImage Lightning(uint32_t Seed)
{
    const int32_t W = 512, H = 300;
    FCanvas C(W, H);
    // Starts between 160 and 359: seed 17 gives 177 and seed 141 gives 301.
    float X = 160.0f + float(Seed % 200);
    for (int32_t Y = 0; Y < H; ++Y)
    {
        // The path jumps sideways by -6 to 6 px every ninth row and runs straight down in between.
        if (Y % 9 == 0)
            X += float(int32_t(Hash(int32_t(Seed), Y) % 13) - 6);
        const int32_t Xi = int32_t(X);
        for (int32_t D = -3; D <= 3; ++D)
            C.Put(Xi + D, Y, std::abs(D) <= 1 ? Bolt : BoltGlow);
        // Five side branches, at rows 30, 90, 150, 210 and 270, run 30 px right and drop one row
        // per two pixels.
        if (Y % 60 == 30)
            for (int32_t K = 0; K < 30; ++K)
                C.Put(Xi + K, Y + K / 2, Bolt);
    }
    return C.Image;
}
}

// On failure OutCount holds the number of pictures written before the failing one, and those files
// stay on disk.
bool DrawArenaPictures(const std::string& OutDir, int32_t& OutCount)
{
    const std::filesystem::path Dir = std::filesystem::path(OutDir) / "Art/Arena/Flat";
    std::error_code Ignored;
    std::filesystem::create_directories(Dir, Ignored);
    const std::pair<const char*, std::function<FImage()>> Pictures[] = {
        {"sky.png", Sky},
        {"sea_far.png", [] { return SeaBand(80, 0); }},
        {"sea_near.png", [] { return SeaBand(64, 21); }},
        {"colonnade.png", Colonnade},
        {"deck.png", Deck},
        {"lightning_0.png", [] { return Lightning(17); }},
        {"lightning_1.png", [] { return Lightning(141); }},
    };
    OutCount = 0;
    for (const auto& [Name, Make] : Pictures)
    {
        if (!FImageLoader::WritePNG((Dir / Name).string(), Make()))
            return false;
        ++OutCount;
    }
    return true;
}
