/*
 * Fills small pixel buffers on the CPU, from a PNG, by blending one picture over another or by
 * drawing an animated waterfall and its foam, and turns a finished buffer into a texture. The
 * waterfall routines keep no state between calls: they seed their own generator, so the same frame
 * number gives the same picture. MakePixelTexture copies the pixels, so it belongs after all
 * drawing.
 */
#include "Dream/MorvekPixelBuffer.h"

#include "Meshes/MorvekRuntimeMaterials.h"

#include "Assets/Texture2D.h"
#include "Image/Image.h"
#include "Image/ImageLoader.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr double Pi = 3.14159265358979323846;

// Rounds halves upwards for negative values too: -2.5 gives -2.
int32 Nearest(double V)
{
    return int32(std::floor(V + 0.5));
}

// The published mulberry32 generator: 32-bit state, draws in [0, 1).
struct FMulberry32
{
    // Unsigned arithmetic wraps, which the mixing relies on. Equal states give equal sequences, so
    // adding or reordering draws changes every later value.
    uint32 State;
    double Next()
    {
        State += 0x6D2B79F5u;
        uint32 T = State;
        T = (T ^ (T >> 15)) * (T | 1u);
        T ^= T + (T ^ (T >> 7)) * (T | 61u);
        return double(T ^ (T >> 14)) / 4294967296.0;
    }
};

// Overwrites without blending and ignores positions outside the buffer, so callers need no
// clipping of their own.
void PutPixel(std::vector<uint32>& Buffer, int32 Width, int32 Height, int32 X, int32 Y, uint32 Color)
{
    if (X >= 0 && X < Width && Y >= 0 && Y < Height)
        Buffer[size_t(Y) * size_t(Width) + size_t(X)] = Color;
}

const uint32 FallEdge = PackBgra(44, 102, 136, 255);
const uint32 FallInner = PackBgra(63, 132, 168, 255);
const uint32 FallMiddle = PackBgra(95, 162, 196, 255);
const uint32 StreakTip = PackBgra(240, 250, 252, 255);
const uint32 StreakBright = PackBgra(194, 226, 236, 255);
const uint32 StreakDim = PackBgra(142, 194, 218, 255);

// Sways by -1, 0 or 1 column over 32 rows: rows 6 to 10 give 1 and rows 22 to 26 give -1. The
// 64-row tile holds two full sways, so its ends meet.
int32 Wobble(int32 Row)
{
    return Nearest(0.6 * std::sin(double(Row) * Pi / 16.0));
}
}

FMorvekPixelBuffer::FMorvekPixelBuffer(int32 InWidth, int32 InHeight)
    : Pixels(size_t(std::max(InWidth, 0)) * size_t(std::max(InHeight, 0)), 0u), Width(std::max(InWidth, 0)),
      Height(std::max(InHeight, 0))
{
}

bool FMorvekPixelBuffer::LoadPng(const FString& Path, int32 ExpectedWidth, int32 ExpectedHeight)
{
    // Emptied first, so each failure below leaves an empty buffer and not the previous picture.
    Pixels.clear();
    Width = Height = 0;
    const FString File = FindPictureFile(Path);
    FImage Image;
    if (File.empty() || !FImageLoader::LoadFromFile(File, Image) || !Image.IsValid())
        return false;
    if (Image.Width != ExpectedWidth || Image.Height != ExpectedHeight)
        return false;
    Pixels.resize(size_t(Image.Width) * size_t(Image.Height));
    // Copies 4 bytes per pixel as they are, so the loaded image must already use this buffer's
    // byte order.
    std::memcpy(Pixels.data(), Image.Pixels.data(), Pixels.size() * 4);
    Width = Image.Width;
    Height = Image.Height;
    return true;
}

void FMorvekPixelBuffer::Put(int32 X, int32 Y, uint8 R, uint8 G, uint8 B)
{
    PutPixel(Pixels, Width, Height, X, Y, PackBgra(R, G, B, 255));
}

// M is the source's coverage and O what remains of the destination's; their sum is the new alpha
// and the divisor for colour. A channel of 200 over 100, both at alpha 128, gives 167 at alpha
// 192. The early return also keeps that divisor above zero.
void BlendPixelOver(uint32& D, uint32 S)
{
    if ((S >> 24) == 0)
        return;
    const double M = double(S >> 24) / 255.0;
    const double O = double(D >> 24) / 255.0 * (1.0 - M);
    uint32 Out = uint32(Nearest(255.0 * (M + O))) << 24;
    for (int32 Shift = 0; Shift < 24; Shift += 8)
    {
        const double SC = double((S >> Shift) & 255u), DC = double((D >> Shift) & 255u);
        Out |= uint32(Nearest((SC * M + DC * O) / (M + O))) << Shift;
    }
    D = Out;
}

void BlitOver(std::vector<uint32>& Dest, int32 DestWidth, int32 DestHeight, const std::vector<uint32>& Source,
              int32 SourceWidth, int32 SourceX, int32 SourceY, int32 Width, int32 Height, int32 DestX, int32 DestY)
{
    for (int32 J = 0; J < Height; ++J)
        for (int32 I = 0; I < Width; ++I)
        {
            const int32 X = DestX + I, Y = DestY + J;
            if (X < 0 || X >= DestWidth || Y < 0 || Y >= DestHeight)
                continue;
            const size_t From = size_t(SourceY + J) * size_t(SourceWidth) + size_t(SourceX + I);
            if (From >= Source.size())
                continue;
            BlendPixelOver(Dest[size_t(Y) * size_t(DestWidth) + size_t(X)], Source[From]);
        }
}

// Builds one 16 x 64 tile for the frame, then stamps it down the column. The fixed seed gives the
// same streaks on every call, so only their offset changes with Frame.
void DrawWaterfallColumn(std::vector<uint32>& Buffer, int32 Width, int32 Height, int32 X, int32 FirstRow, int32 RowCount,
                         int32 Frame)
{
    struct FStreak
    {
        int32 Column, Start, Length;
        bool bBright;
    };
    FMulberry32 Random{4242u};
    FStreak Streaks[16];
    for (FStreak& S : Streaks)
    {
        S.Column = int32(std::floor(10.0 * Random.Next())) + 3;
        S.Start = int32(std::floor(64.0 * Random.Next()));
        S.Length = int32(std::floor(9.0 * Random.Next())) + 4;
        S.bBright = Random.Next() < 0.35;
    }
    std::vector<uint32> Tile(16 * 64, 0u);
    for (int32 Row = 0; Row < 64; ++Row)
    {
        // The body is 10 columns wide. With the sway it stays within columns 2 to 13 of the tile.
        const int32 O = Wobble(Row);
        for (int32 C = O + 3; C <= O + 12; ++C)
        {
            const bool bEdge = C == O + 3 || C == O + 12;
            const bool bInner = C == O + 4 || C == O + 11;
            PutPixel(Tile, 16, 64, C, Row, bEdge ? FallEdge : bInner ? FallInner : FallMiddle);
        }
    }
    for (const FStreak& S : Streaks)
        for (int32 K = 0; K < S.Length; ++K)
        {
            // The second modulo keeps the row positive for negative frames: Frame -1 with Start 5
            // and K 0 gives -11, then 53.
            const int32 T = ((16 * Frame + K + S.Start) % 64 + 64) % 64;
            const int32 O = Wobble(T);
            const int32 C = S.Column + O;
            // Leaves the edge columns alone, so a streak that drew column 3 or 12 does not show.
            if (C <= O + 3 || C >= O + 12)
                continue;
            // The last pixel is the lowest one, so the light tip leads as the streak falls.
            PutPixel(Tile, 16, 64, C, T, S.bBright ? (K == S.Length - 1 ? StreakTip : StreakBright) : StreakDim);
        }
    for (int32 Top = 0; Top < RowCount; Top += 64)
        for (int32 Row = 0; Row < 64 && Top + Row < RowCount; ++Row)
            for (int32 C = 0; C < 16; ++C)
                if (const uint32 P = Tile[size_t(Row) * 16 + size_t(C)]; (P >> 24) != 0)
                    PutPixel(Buffer, Width, Height, X + C, FirstRow + Top + Row, P);
}

void DrawWaterfallFoam(std::vector<uint32>& Buffer, int32 Width, int32 Height, int32 X, int32 Y, int32 Frame)
{
    for (int32 I = 6; I <= 25; ++I)
    {
        // The sine makes the height ripple by column and frame. The middle columns, 13 to 19, get
        // N of 2 or 3 and the others 0 to 2, so the foam is highest at the centre.
        const int32 N = int32(std::floor(1.6 * std::fabs(std::sin(0.7 * I + 1.4 * Frame)) + (std::abs(I - 16) < 4 ? 2.0 : 0.5)));
        for (int32 K = 0; K <= N + 1; ++K)
            PutPixel(Buffer, Width, Height, X + I, Y + 15 - K, K == 0 ? FallMiddle : K == N + 1 ? StreakTip : StreakBright);
    }
    const int32 Seed = 13 * Frame + 77;
    FMulberry32 Random{uint32(Seed == 0 ? 1 : Seed)};
    for (int32 D = 0; D <= 8; ++D)
    {
        // All four values are drawn up front in a fixed order, so each droplet uses the same
        // number of draws.
        const double R1 = Random.Next(), R2 = Random.Next(), R3 = Random.Next(), R4 = Random.Next();
        const double Side = D % 2 == 1 ? 1.0 : -1.0;
        // Q steps through 0, 0.25, 0.5 and 0.75, staggered by droplet. It carries the droplet
        // outwards while the sine lifts it and lets it fall; odd droplets go right and even ones
        // left.
        const double Q = double((Frame + D) % 4) / 4.0;
        const double DX = ((9.0 * R1 + 2.0) * Q + 2.0) * Side + X + 16.0;
        const double DY = Y + 12.0 - std::sin(Pi * Q) * (5.0 * R2 + 4.0);
        PutPixel(Buffer, Width, Height, int32(std::floor(DX)), int32(std::floor(DY)), R3 >= 0.5 ? StreakBright : StreakTip);
        if (R4 < 0.4)
            PutPixel(Buffer, Width, Height, int32(std::floor(DX + Side)), int32(std::floor(DY + 1.0)), StreakDim);
    }
}

float Hash01(int32 Index, int32 Salt)
{
    const uint32 H = uint32(Index) * 374761393u + uint32(Salt) * 668265263u;
    const uint32 V = H ^ (H >> 13);
    // The product can pass 2^53, where a double drops low bits, so an integer multiply would give
    // other values for the same inputs.
    const double P = double(int32(V)) * 1274126177.0;
    const int64 Q = int64(std::fmod(P, 4294967296.0));
    // fmod keeps the sign, and the mask wraps a negative remainder into 32 bits: -1 becomes
    // 4294967295.
    const uint32 N = uint32(uint64(Q) & 0xFFFFFFFFull);
    return float(double(N ^ (N >> 16)) / 4294967296.0);
}

UTexture2D* MakePixelTexture(const FMorvekPixelBuffer& Buffer, UObject* Outer)
{
    if (Buffer.Width <= 0 || Buffer.Height <= 0 || Buffer.Pixels.size() < size_t(Buffer.Width) * size_t(Buffer.Height))
        return nullptr;
    UTexture2D* Texture = UTexture2D::CreateTransient(Buffer.Width, Buffer.Height, PF_B8G8R8A8, NAME_None, Outer);
    FTexturePlatformData* Data = Texture ? Texture->GetPlatformData() : nullptr;
    // Checked before the copy, which writes 4 bytes for each pixel in the buffer and would
    // otherwise run past the mip.
    if (!Data || Data->Mips.empty() || Data->Mips[0].Data.size() < Buffer.Pixels.size() * 4)
        return nullptr;
    std::memcpy(Data->Mips[0].Data.data(), Buffer.Pixels.data(), Buffer.Pixels.size() * 4);
    Texture->SRGB = true;
    Texture->Filter = TF_Nearest;
    Texture->AddressX = TA_Clamp;
    Texture->AddressY = TA_Clamp;
    // Comes after the pixels and sampling settings are in place, so the resource is built from
    // them.
    Texture->UpdateResource();
    return Texture;
}
