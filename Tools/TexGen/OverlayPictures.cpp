/*
 * Draws four pictures in code: a sheet of silk bands, a crowd of crabs, a banded night sea and a
 * softer moonlit shore. Each function makes its own FPicture, lays a background over the pixels
 * and returns it by value; the three scenes then paint further layers over it, far things first,
 * so the order of the loops decides what hides what. Shapes are signed distances in pixels that
 * Cover turns into blend weights, and the crabs are built from them in SampleCrab. Scattered items
 * take their places from an FStream with a fixed seed local to each scene, so adding, dropping or
 * reordering a draw changes all that follows it in that picture.
 */
#include "Pictures.h"
#include "TileNoise.h"

using namespace TileNoise;

namespace
{
constexpr float Pi = 3.14159265359f;

// Coverage of a pixel by a shape at signed distance D pixels (negative inside): a one-pixel ramp.
float Cover(float D)
{
    // The ramp is centred on the outline: D = -0.5 gives 1, D = 0 gives 0.5 and D = 0.5 gives 0.
    // It assumes D is in pixels; a distance in U, V units would blur the whole shape.
    return Clamp01(0.5f - D);
}

float Circle(float X, float Y, float CX, float CY, float R)
{
    return std::sqrt((X - CX) * (X - CX) + (Y - CY) * (Y - CY)) - R;
}

float Capsule(float X, float Y, float AX, float AY, float BX, float BY, float R)
{
    // The segment's distance less the radius R gives a line of width 2R with round ends.
    return SegmentDistance(X, Y, AX, AY, BX, BY) - R;
}

// An approximate signed distance to an axis-aligned ellipse, good near its outline.
float Ellipse(float X, float Y, float CX, float CY, float RX, float RY)
{
    const float NX = (X - CX) / RX, NY = (Y - CY) / RY;
    // The scaled radius is turned back into pixels with the smaller of RX and RY, so distances
    // along the longer axis come out short. For RX = 100 and RY = 60, a point 10 pixels beyond the
    // side measures 6. Both radii must be non-zero.
    return (std::sqrt(NX * NX + NY * NY) - 1.0f) * std::min(RX, RY);
}

// A repeatable stream of fractions in [0, 1).
struct FStream
{
    uint32_t State;
    float Next()
    {
        // Unsigned arithmetic wraps at 32 bits, which the sequence relies on; a signed State would
        // overflow.
        State = State * 196314165u + 907633515u;
        // The top 24 bits fit a float exactly, so the largest result stays just under 1. Callers
        // count on that when they scale the fraction to an array index.
        return float(State >> 8) * (1.0f / 16777216.0f);
    }
};

// The ribbons' colour ramp: deep violet, pink, pale cyan, lavender, and round again.
FRgb SilkRamp(float T)
{
    static const FRgb Stops[] = {{0.46f, 0.26f, 0.96f}, {0.96f, 0.46f, 0.86f}, {0.46f, 0.86f, 1.0f}, {0.82f, 0.76f, 1.0f}};
    const float F = Frac(T) * 4.0f;
    // A tiny negative T can make Frac round to 1, so F becomes 4; the remainder brings it back to
    // stop 0. For an ordinary value, T = 0.375 gives F = 1.5, halfway from stop 1 to stop 2, and T
    // = 0.9 blends stop 3 back toward stop 0.
    const int32_t I = int32_t(F) % 4;
    const float K = F - std::floor(F);
    return Mix(Stops[I], Stops[(I + 1) % 4], K * K * (3.0f - 2.0f * K));
}

// The pose of one crab. SampleCrab measures every part in multiples of S from the feet, and Y
// grows downward, so parts above the feet subtract from Y.
struct FCrab
{
    float X = 0.0f, Y = 0.0f;   // the middle of its feet, pixels
    float S = 1.0f;             // half the body's width, pixels
    FRgb Shell;
    float LiftL = 1.0f, LiftR = 1.0f;   // how high each claw is raised, 0..1
    float Look = 0.0f;                  // pupils' sideways glance, -1..1
};

// The crab's colour and coverage at a pixel; Cover 0 outside it.
struct FCrabSample
{
    FRgb Colour;
    float Cover = 0.0f;
};

// Evaluates the whole crab at one point, painting its parts back to front: legs and arms, claws,
// eye stalks, body, smile, eyes. It touches no picture, so a caller can also probe a neighbouring
// point, as VictoryCrowd does for its rim light.
FCrabSample SampleCrab(const FCrab& C, float X, float Y)
{
    const float S = C.S;
    FCrabSample Out;
    auto Paint = [&Out](float D, FRgb Colour) {
        const float K = Cover(D);
        if (K <= 0.0f)
            return;
        // The first part to touch the pixel sets the colour outright; mixing it with the initial
        // black would leave a dark fringe. The soft edge is kept in Cover instead, for the caller
        // to blend with the background.
        Out.Colour = Out.Cover > 0.0f ? Mix(Out.Colour, Colour, K) : Colour;
        // Taking the maximum keeps a pixel solid when a later part only grazes it, so no
        // background shows through where parts meet.
        Out.Cover = std::max(Out.Cover, K);
    };
    const FRgb Limb = C.Shell * 0.82f;
    const FRgb Claw = Mix(C.Shell, FRgb{1.0f, 0.8f, 0.6f}, 0.18f);
    for (int32_t Side = -1; Side <= 1; Side += 2)
    {
        // F mirrors every sideways offset: -1 for the left limbs, 1 for the right.
        const float F = float(Side);
        for (int32_t K = 0; K < 3; ++K)
            Paint(Capsule(X, Y, C.X + F * 0.6f * S, C.Y - 0.4f * S, C.X + F * (1.0f + 0.2f * float(K)) * S,
                          C.Y - 0.02f * S * float(K), 0.07f * S),
                  Limb);
        const float Lift = Side < 0 ? C.LiftL : C.LiftR;
        // Raising the claw moves the elbow from 0.9 S to 1.3 S above the feet, and the hand from
        // 1.0 S to 2.0 S while drawing it inward from 1.5 S to 1.35 S.
        const float EX = C.X + F * 1.3f * S, EY = C.Y - (0.9f + 0.4f * Lift) * S;
        const float HX = C.X + F * (1.5f - 0.15f * Lift) * S, HY = C.Y - (1.0f + 1.0f * Lift) * S;
        Paint(Capsule(X, Y, C.X + F * 0.8f * S, C.Y - 0.7f * S, EX, EY, 0.11f * S), Limb);
        Paint(Capsule(X, Y, EX, EY, HX, HY, 0.11f * S), Limb);
        // The pincer: a disc with a notch opening up and a little outward.
        const float PX = X - HX, PY = Y - (HY - 0.2f * S);
        // The angle is zero straight up and grows outward on both sides, because PX is multiplied
        // by F.
        const float Angle = std::atan2(PX * F, -PY);
        // The opening runs from about -0.07 to 0.77 radians. The second test leaves the middle of
        // the disc, out to 0.1 S, uncut, so the two fingers stay joined.
        const bool bNotch = std::fabs(Angle - 0.35f) < 0.42f && PX * PX + PY * PY > 0.01f * S * S;
        if (!bNotch)
            Paint(Circle(X, Y, HX, HY - 0.2f * S, 0.36f * S), Claw);
    }
    // The stalks start 1.0 S above the feet, inside the body, whose top is at 1.22 S. The body is
    // painted next and hides their lower ends.
    Paint(Capsule(X, Y, C.X - 0.28f * S, C.Y - 1.0f * S, C.X - 0.36f * S, C.Y - 1.5f * S, 0.07f * S), Limb);
    Paint(Capsule(X, Y, C.X + 0.28f * S, C.Y - 1.0f * S, C.X + 0.36f * S, C.Y - 1.5f * S, 0.07f * S), Limb);
    const float BodyY = C.Y - 0.62f * S;
    const float Body = Ellipse(X, Y, C.X, BodyY, S, 0.6f * S);
    const FRgb Belly = Mix(C.Shell, FRgb{1.0f, 0.86f, 0.7f}, 0.3f);
    Paint(Body, Mix(C.Shell, Belly, Smooth(BodyY, BodyY + 0.5f * S, Y)));
    // A wide open smile.
    const float Smile = std::fabs(Circle(X, Y, C.X, BodyY - 0.2f * S, 0.32f * S));
    if (Y > BodyY)
        Paint(Smile - 0.05f * S, FRgb{0.25f, 0.06f, 0.04f});
    for (int32_t Side = -1; Side <= 1; Side += 2)
    {
        const float EX = C.X + float(Side) * 0.36f * S, EY = C.Y - 1.58f * S;
        Paint(Circle(X, Y, EX, EY, 0.17f * S), FRgb{0.98f, 0.96f, 0.92f});
        // At a full glance the pupil's centre is about 0.078 S from the eye's, so with its radius
        // of 0.08 S it stays within the white's 0.17 S.
        Paint(Circle(X, Y, EX + C.Look * 0.06f * S, EY - 0.05f * S, 0.08f * S), FRgb{0.06f, 0.04f, 0.05f});
    }
    return Out;
}
}

namespace OverlayPictures
{
// Fills the square one quarter per knot. Hue, filament noise and sheen are worked out separately
// at each pixel, then multiplied together.
FPicture Ribbons(int32_t Size)
{
    // Each knot reads one quarter (mirrored like the knot): along a band is left to right from
    // the picture's side edge inward, across the bands top to bottom from its top or bottom edge.
    FPicture Out(Size, Size);
    static const float KnotHue[] = {0.0f, 0.27f, 0.52f, 0.76f};
    for (int32_t Y = 0; Y < Size; ++Y)
    {
        for (int32_t X = 0; X < Size; ++X)
        {
            const float U = (float(X) + 0.5f) / float(Size), V = (float(Y) + 0.5f) / float(Size);
            // The right half adds 1 and the bottom half adds 2, so the quarters are numbered 0 to
            // 3 from the top left. The number picks both the starting hue and the noise seed.
            const int32_t Knot = (U >= 0.5f ? 1 : 0) + (V >= 0.5f ? 2 : 0);
            // Both run from 0 at the outer edge to 1 at the picture's middle, which makes the
            // quarters mirror one another.
            const float Along = 2.0f * std::min(U, 1.0f - U), Across = 2.0f * std::min(V, 1.0f - V);
            // The sum may pass 1, up to about 1.57 for the last knot; SilkRamp wraps it.
            const float Hue = KnotHue[Knot] + 0.45f * Along + 0.3f * Across + 0.06f * std::sin(9.0f * Along + 5.0f * Across);
            const float Filament = 0.72f + 0.28f * Value(U, V, 6, 96, 140u + uint32_t(Knot));
            const float Sheen = 0.85f + 0.15f * std::sin(2.0f * Pi * (Across * 7.0f + Along * 1.5f));
            Out.At(X, Y) = Mix(SilkRamp(Hue), FRgb{1, 1, 1}, 0.12f) * (Filament * Sheen);
        }
    }
    return Out;
}

// Paints stage light, blurred lights, crabs, confetti and finally the dark rim. The one Random
// stream runs through the middle three, so changing the number of blurred lights also moves every
// crab and piece of confetti.
FPicture VictoryCrowd(int32_t Width, int32_t Height)
{
    FPicture Out(Width, Height);
    const float W = float(Width), H = float(Height), Aspect = W / H;
    // Warm stage light behind the crowd: a glow high in the middle and shafts fanning down from it.
    for (int32_t Y = 0; Y < Height; ++Y)
    {
        for (int32_t X = 0; X < Width; ++X)
        {
            const float U = (float(X) + 0.5f) / W, V = (float(Y) + 0.5f) / H;
            const float DX = (U - 0.5f) * Aspect, DY = V - 0.3f;
            const float D = std::sqrt(DX * DX + DY * DY);
            FRgb C = Mix(Hex(0xfff1c4), Hex(0xeb9c3c), Smooth(0.0f, 0.65f, D));
            C = Mix(C, Hex(0x5c2b10), Smooth(0.55f, 1.35f, D));
            // The angle is measured from straight down at a point 0.15 of the height above the
            // picture, where the shafts meet. That keeps the second argument positive across the
            // picture.
            const float Ray = std::atan2((U - 0.5f) * Aspect, V + 0.15f);
            // The fifth power narrows the shafts: a middling 0.5 falls to about 0.03 while the
            // peaks stay at 1.
            const float Shaft = std::pow(0.5f + 0.5f * std::cos(Ray * 15.0f + 0.7f * std::sin(Ray * 4.0f)), 5.0f);
            C = C + Hex(0xffd88c) * (0.2f * Shaft * (1.0f - V));
            C = Mix(C, Hex(0x3a1a0a), 0.6f * Smooth(0.72f, 1.0f, V));
            Out.At(X, Y) = C;
        }
    }
    FStream Random{2024u};
    // Soft out-of-focus lights in the upper half.
    for (int32_t I = 0; I < 34; ++I)
    {
        const float CX = Random.Next() * W, CY = Random.Next() * 0.5f * H, R = (0.015f + 0.03f * Random.Next()) * H;
        const FRgb Tint = Mix(Hex(0xfff0b0), Hex(0xffb870), Random.Next());
        const float Strength = 0.25f + 0.3f * Random.Next();
        // Only the light's own box is visited, with 2 pixels to spare for the soft edge, and it is
        // clipped because At does no bounds check.
        for (int32_t Y = std::max(0, int32_t(CY - R - 2)); Y < std::min(Height, int32_t(CY + R + 2)); ++Y)
            for (int32_t X = std::max(0, int32_t(CX - R - 2)); X < std::min(Width, int32_t(CX + R + 2)); ++X)
            {
                const float K = Cover(Circle(float(X) + 0.5f, float(Y) + 0.5f, CX, CY, R)) * Strength;
                Out.At(X, Y) = Mix(Out.At(X, Y), Tint, K);
            }
    }

    // Three rows of cheering crabs, the far ones small and lost in the haze of the light.
    static const FRgb Shells[] = {Hex(0xe0482e), Hex(0xf07a2c), Hex(0xc2302a), Hex(0xe8645a), Hex(0xd85a1e), Hex(0xb8402f)};
    struct FRow
    {
        int32_t Count;
        float Y, S, Haze;
    };
    // Y and S are fractions of the picture's height, and rows go far to near so that nearer crabs
    // cover farther ones. The last row's feet lie below the bottom edge, at 1.03, so the picture
    // cuts those crabs off.
    const FRow Rows[] = {{7, 0.7f, 0.045f, 0.45f}, {5, 0.85f, 0.066f, 0.2f}, {4, 1.03f, 0.095f, 0.0f}};
    for (const FRow& Row : Rows)
    {
        for (int32_t I = 0; I < Row.Count; ++I)
        {
            FCrab Crab;
            // Each crab gets an equal slot and strays at most a quarter of it from the centre, so
            // neighbours never swap places. In the row of four, the first lands between about 0.13
            // and 0.24 of the width.
            Crab.X = (0.08f + 0.84f * (float(I) + 0.5f + 0.5f * (Random.Next() - 0.5f)) / float(Row.Count)) * W;
            Crab.Y = (Row.Y + 0.02f * (Random.Next() - 0.5f)) * H;
            Crab.S = Row.S * H * (0.9f + 0.2f * Random.Next());
            Crab.Shell = Shells[int32_t(Random.Next() * 6.0f) % 6];
            // The height is drawn only when the claw is raised, so the count of numbers a crab
            // uses varies with its pose.
            Crab.LiftL = Random.Next() < 0.85f ? 0.7f + 0.3f * Random.Next() : 0.1f;
            Crab.LiftR = Random.Next() < 0.85f ? 0.7f + 0.3f * Random.Next() : 0.1f;
            Crab.Look = Random.Next() * 2.0f - 1.0f;
            const float S = Crab.S;
            const int32_t X0 = std::max(0, int32_t(Crab.X - 2.0f * S)), X1 = std::min(Width, int32_t(Crab.X + 2.0f * S) + 1);
            const int32_t Y0 = std::max(0, int32_t(Crab.Y - 2.4f * S)), Y1 = std::min(Height, int32_t(Crab.Y + 0.2f * S) + 1);
            const float Rim = std::max(2.0f, 0.08f * S);
            for (int32_t Y = Y0; Y < Y1; ++Y)
            {
                for (int32_t X = X0; X < X1; ++X)
                {
                    const float PX = float(X) + 0.5f, PY = float(Y) + 0.5f;
                    const FCrabSample Here = SampleCrab(Crab, PX, PY);
                    if (Here.Cover <= 0.0f)
                        continue;
                    // Backlit: the edges facing the light catch gold.
                    const float Above = SampleCrab(Crab, PX, PY - Rim).Cover;
                    FRgb C = Here.Colour * 0.88f;
                    C = Mix(C, Hex(0xffdc8a), 0.75f * (1.0f - Above));
                    // Haze comes after the rim light so that it fades the far crabs' gold edges
                    // too.
                    C = Mix(C, Hex(0xf2b062), Row.Haze);
                    Out.At(X, Y) = Mix(Out.At(X, Y), C, Here.Cover);
                }
            }
        }
    }

    // Confetti tumbling over everything.
    static const FRgb Confetti[] = {Hex(0xffd34d), Hex(0xff7ab8), Hex(0x6ad8ff), Hex(0xb48cff), Hex(0xfff6e0), Hex(0x7dffa0)};
    for (int32_t I = 0; I < 180; ++I)
    {
        const float CX = Random.Next() * W, CY = Random.Next() * 0.72f * H;
        // Half a turn covers every slant, since a rectangle looks the same after 180 degrees.
        const float L = (0.006f + 0.006f * Random.Next()) * H, T = L * 0.45f, A = Random.Next() * Pi;
        const FRgb Colour = Confetti[int32_t(Random.Next() * 6.0f) % 6];
        const float CA = std::cos(A), SA = std::sin(A);
        for (int32_t Y = std::max(0, int32_t(CY - L - 2)); Y < std::min(Height, int32_t(CY + L + 2)); ++Y)
            for (int32_t X = std::max(0, int32_t(CX - L - 2)); X < std::min(Width, int32_t(CX + L + 2)); ++X)
            {
                const float DX = float(X) + 0.5f - CX, DY = float(Y) + 0.5f - CY;
                // The pixel is turned into the piece's own axes and measured against its
                // half-length and half-width; the larger of the two distances is the one to the
                // rectangle.
                const float Long = std::fabs(DX * CA + DY * SA) - L, Short = std::fabs(-DX * SA + DY * CA) - T;
                Out.At(X, Y) = Mix(Out.At(X, Y), Colour, Cover(std::max(Long, Short)));
            }
    }
    // A darker rim keeps the eye in the middle.
    for (int32_t Y = 0; Y < Height; ++Y)
        for (int32_t X = 0; X < Width; ++X)
        {
            const float DX = ((float(X) + 0.5f) / W - 0.5f) * 2.0f, DY = ((float(Y) + 0.5f) / H - 0.5f) * 2.0f;
            // This must come last so that crabs and confetti darken with the background. A corner,
            // about 1.41 from the middle, loses roughly 34 percent, and the middle of a side about
            // 15.
            Out.At(X, Y) = Out.At(X, Y) * (1.0f - 0.35f * Smooth(0.6f, 1.5f, std::sqrt(DX * DX + DY * DY)));
        }
    return Out;
}

// Uses flat palette colours with hard edges rather than Cover, to keep the pixel-art look. Layers
// go sky and sea, moon, moon path, stars, then the shore.
FPicture NightSea(int32_t Width, int32_t Height)
{
    FPicture Out(Width, Height);
    const float W = float(Width), H = float(Height);
    const float Horizon = 0.62f * H;
    const FRgb SkyBands[] = {Hex(0x0b0818), Hex(0x120c26), Hex(0x1a1133), Hex(0x241640), Hex(0x2e1b4a)};
    const FRgb SeaBands[] = {Hex(0x14102a), Hex(0x0f0c22), Hex(0x0b091a), Hex(0x080612)};
    for (int32_t Y = 0; Y < Height; ++Y)
        for (int32_t X = 0; X < Width; ++X)
        {
            const float V = float(Y) + 0.5f;
            if (V < Horizon)
            {
                // Banded sky, brightest at the horizon, with a one-pixel dither between bands.
                const float T = V / Horizon * 5.0f;
                int32_t Band = std::min(int32_t(T), 4);
                // In the last fifth of a band, every other pixel in a checkerboard takes the next
                // band's colour. The last band has no successor, so it is left out.
                if (Band < 4 && Frac(T) > 0.8f && ((X + Y) & 1))
                    ++Band;
                Out.At(X, Y) = SkyBands[Band];
            }
            else
            {
                const float T = (V - Horizon) / (H - Horizon) * 4.0f;
                Out.At(X, Y) = SeaBands[std::min(int32_t(T), 3)];
            }
        }
    // The moon, high on the right, and its broken path on the sea below it.
    const float MX = 0.72f * W, MY = 0.2f * H, MR = 9.0f;
    for (int32_t Y = 0; Y < int32_t(Horizon); ++Y)
        for (int32_t X = 0; X < Width; ++X)
        {
            const float D = std::hypot(float(X) + 0.5f - MX, float(Y) + 0.5f - MY);
            if (D < MR)
                Out.At(X, Y) = D < MR - 1.5f ? Hex(0xf2e6c4) : Hex(0xc8b894);
            else if (D < MR + 6.0f && ((X * 7 + Y * 3) % 5 == 0))
                Out.At(X, Y) = Mix(Out.At(X, Y), Hex(0x6a5890), 0.5f);
        }
    FStream Random{1977u};
    // Every second row is left dark to break up the reflection. The spread grows with distance
    // from the horizon: 20 pixels below it, dashes start up to 10 pixels either side of the moon's
    // centre.
    for (int32_t Row = int32_t(Horizon) + 1; Row < Height; Row += 2)
    {
        const float Spread = 3.0f + (float(Row) - Horizon) * 0.35f;
        const int32_t Dashes = 2 + int32_t(Random.Next() * 3.0f);
        for (int32_t I = 0; I < Dashes; ++I)
        {
            const int32_t X0 = int32_t(MX + (Random.Next() * 2.0f - 1.0f) * Spread);
            const int32_t Len = 2 + int32_t(Random.Next() * 5.0f);
            for (int32_t X = std::max(0, X0); X < std::min(Width, X0 + Len); ++X)
                Out.At(X, Row) = Random.Next() < 0.5f ? Hex(0xb8a878) : Hex(0x6c6280);
        }
    }
    // Stars: single pixels, a few with a cross of dimmer ones.
    for (int32_t I = 0; I < 90; ++I)
    {
        // Stars keep 8 pixels clear of the horizon, so the picture must be tall enough for Horizon
        // to exceed 8.
        const int32_t X = int32_t(Random.Next() * W), Y = int32_t(Random.Next() * (Horizon - 8.0f));
        const bool bBright = Random.Next() < 0.15f;
        Out.At(X, Y) = bBright ? Hex(0xfff4d0) : Mix(Hex(0x8a8fb4), Hex(0xd4d0e2), Random.Next());
        if (bBright)
            for (const auto& [DX, DY] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                if (X + DX >= 0 && X + DX < Width && Y + DY >= 0 && Y + DY < Height)
                    Out.At(X + DX, Y + DY) = Mix(Out.At(X + DX, Y + DY), Hex(0x8a8fb4), 0.6f);
    }
    // A far shore line on the horizon.
    for (int32_t X = 0; X < Width; ++X)
    {
        const float Hill = 2.0f + 2.0f * std::sin(float(X) * 0.045f) + 1.5f * std::sin(float(X) * 0.13f + 1.0f);
        // Hill ranges from -1.5 to 5.5 pixels; where it is not positive the loop paints nothing,
        // leaving gaps in the shore. Drawn after the stars, the land covers any behind it.
        for (int32_t Y = int32_t(Horizon - Hill); Y < int32_t(Horizon); ++Y)
            Out.At(X, Y) = Hex(0x0a0716);
    }
    return Out;
}

// Chooses sky, sea or sand for each pixel by its height, then adds stars and headlands. Sizes
// mostly follow H, so the layout holds at other resolutions.
FPicture TitleShore(int32_t Width, int32_t Height)
{
    FPicture Out(Width, Height);
    const float W = float(Width), H = float(Height);
    const float Horizon = 0.6f * H, MX = 0.82f * W, MY = 0.16f * H, MR = 0.045f * H;
    for (int32_t Y = 0; Y < Height; ++Y)
        for (int32_t X = 0; X < Width; ++X)
        {
            const float PX = float(X) + 0.5f, PY = float(Y) + 0.5f, U = PX / W;
            // The shore line wanders a little; foam and wet sand follow it.
            const float Shore = 0.82f * H + 0.018f * H * std::sin(U * 7.0f + 0.6f) + 0.008f * H * std::sin(U * 23.0f);
            const float MoonD = std::hypot(PX - MX, PY - MY);
            FRgb C;
            if (PY < Horizon)
            {
                const float T = PY / Horizon;
                // Squaring T keeps the upper sky dark for longer: halfway to the horizon only a
                // quarter of the lighter colour is mixed in.
                C = Mix(Hex(0x06050e), Hex(0x1c1c46), T * T);
                // Thin clouds, lit near the moon.
                const float Cloud = Smooth(0.15f, 0.6f, Fbm(U, PY / H, 6, 4, 4, 41u));
                C = Mix(C, Hex(0x2a2c5c), 0.35f * Cloud * Smooth(0.1f, 0.9f, T));
                C = C + Hex(0x8a90c8) * (0.35f * std::exp(-MoonD / (0.12f * H)));
                // The extra pixel lets the moon's soft edge, which ends half a pixel outside MR,
                // be drawn in full.
                if (MoonD < MR + 1.0f)
                {
                    const float Craters = 0.1f * Smooth(0.4f, 0.8f, Fbm(PX / W * 8.0f, PY / H * 8.0f, 4, 4, 3, 7u) * 0.5f + 0.5f);
                    C = Mix(C, Hex(0xf2ecd6) - Hex(0x303030) * Craters, Cover(MoonD - MR));
                }
            }
            else if (PY < Shore)
            {
                const float Depth = (PY - Horizon) / (Shore - Horizon);
                C = Mix(Hex(0x141840), Hex(0x0c0e26), Depth);
                // Long low swells, drawn as soft horizontal bands.
                const float Swell = 0.5f + 0.5f * std::sin(PY * 0.55f / (0.25f + Depth) + Fbm(U, PY / H, 8, 16, 3, 5u) * 2.0f);
                C = C + Hex(0x2a3270) * (0.12f * Swell * Swell);
                // The moon's path: broken streaks under it, widening toward the shore.
                const float Spread = (0.015f + 0.09f * Depth) * W;
                // Brightness falls off as a bell curve, to about 0.37 at one Spread from the
                // moon's column. Spread grows from 1.5 percent of the width at the horizon to 10.5
                // percent at the shore.
                const float Path = std::exp(-std::pow((PX - MX) / Spread, 2.0f));
                const float Streak = Smooth(0.55f, 0.9f, std::sin(PY * 1.7f + Fbm(U * 4.0f, PY / H, 16, 32, 3, 9u) * 9.0f));
                C = C + Hex(0xd8dcf4) * (0.7f * Path * Streak * (1.0f - 0.6f * Depth));
                // The foam is centred 2 pixels above the shore line and its soft edge reaches zero
                // exactly on it, so the whole band fits in this branch.
                C = Mix(C, Hex(0xb8c0e8), 0.8f * Cover(std::fabs(PY - Shore + 2.0f) - 1.5f));   // the foam
            }
            else
            {
                const float Dry = Smooth(0.0f, 0.06f * H, PY - Shore);
                C = Mix(Hex(0x1c1a36), Hex(0x2a2540), Dry);
                C = C + Hex(0x0c0a14) * (0.5f * Fbm(U * 3.0f, PY / H * 3.0f, 64, 64, 2, 13u));
            }
            Out.At(X, Y) = C;
        }
    // Stars away from the moon, a few bright ones with a soft cross.
    FStream Random{2024u};
    for (int32_t I = 0; I < 260; ++I)
    {
        const int32_t X = int32_t(Random.Next() * W), Y = int32_t(Random.Next() * (Horizon - 12.0f));
        const float Bright = Random.Next();
        // The test comes after all three draws, so a star dropped near the moon does not shift the
        // ones after it.
        if (std::hypot(float(X) - MX, float(Y) - MY) < 4.0f * MR)
            continue;
        Out.At(X, Y) = Mix(Out.At(X, Y), Hex(0xe8eaf8), 0.35f + 0.6f * Bright);
        if (Bright > 0.9f)
            for (const auto& [DX, DY] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                if (X + DX >= 0 && X + DX < Width && Y + DY >= 0 && Y + DY < Height)
                    Out.At(X + DX, Y + DY) = Mix(Out.At(X + DX, Y + DY), Hex(0xb8bce0), 0.4f);
    }
    // Headlands on the horizon, the nearer one on the left.
    for (int32_t X = 0; X < Width; ++X)
    {
        const float U = (float(X) + 0.5f) / W;
        const float Far = std::max(0.0f, 0.018f * H * std::sin(U * 5.0f + 2.2f) + 0.004f * H * std::sin(U * 31.0f));
        // The slope reaches zero about 0.42 of the way across, beyond which only the small ripple
        // can lift it. Clamping at 0 means Top never falls below the horizon.
        const float Near = std::max(0.0f, (0.05f - 0.12f * U) * H + 0.006f * H * std::sin(U * 40.0f));
        const float Top = Horizon - std::max(Far, Near);
        // Painted after the stars so the land hides them, and stopped at the horizon so the sea is
        // untouched. Where both heights are 0 the loop is empty.
        for (int32_t Y = std::max(0, int32_t(Top)); Y < int32_t(Horizon); ++Y)
            Out.At(X, Y) = Near >= Far ? Hex(0x08071a) : Hex(0x0e0d26);
    }
    return Out;
}
}
