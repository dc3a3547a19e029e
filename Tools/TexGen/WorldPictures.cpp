#include "Pictures.h"
#include "TileNoise.h"

#include <cmath>

using namespace TileNoise;

namespace
{
// Cells across are twice the cells down, so the noise keeps its shape on a 2:1 picture; U wraps,
// so the seam where the sphere closes is invisible.
constexpr int32_t CellsDown = 4;
constexpr int32_t CellsAcross = 2 * CellsDown;

// Polar caps: 1 near either pole, 0 toward the equator, ragged by Ragged (0..1 share of the fade).
float Cap(float V, float Start, float Ragged)
{
    const float FromPole = std::min(V, 1.0f - V);
    return 1.0f - Smooth(Start - 0.04f, Start + 0.04f, FromPole + Ragged * 0.06f);
}

FPicture ShadeWorld(int32_t Width, int32_t Height, FRgb (*Shader)(float U, float V))
{
    FPicture Picture(Width, Height);
    for (int32_t Y = 0; Y < Height; ++Y)
        for (int32_t X = 0; X < Width; ++X)
            Picture.At(X, Y) = Shader((float(X) + 0.5f) / float(Width), (float(Y) + 0.5f) / float(Height));
    return Picture;
}

// Green and brown lands in a blue sea, white caps and wisps of cloud.
FRgb Fantasy(float U, float V)
{
    const float Land = Fbm(U, V, CellsAcross, CellsDown, 5, 101u);
    const float Cloud = Fbm(U, V, CellsAcross * 2, CellsDown * 2, 4, 102u);
    FRgb C;
    if (Land < 0.05f)
        C = Mix(Hex(0x1b3f8f), Hex(0x3f7fd0), Smooth(-0.5f, 0.05f, Land));
    else
    {
        const float High = Smooth(0.05f, 0.5f, Land);
        C = Mix(Mix(Hex(0xd9cc8a), Hex(0x4f9a3c), Smooth(0.05f, 0.1f, Land)), Hex(0x6b5a3a), High);
    }
    C = Mix(C, Hex(0xf4f6ff), Cap(V, 0.1f, Cloud));
    return Mix(C, Hex(0xffffff), Smooth(0.25f, 0.6f, Cloud) * 0.7f);
}

// Black crust split by glowing cracks, a few pools of molten rock.
FRgb Lava(float U, float V)
{
    const FCell Cell = Cellular(U, V, CellsAcross * 2, CellsDown * 2, 201u);
    const float Crack = 1.0f - Smooth(0.0f, 0.12f, Cell.F2 - Cell.F1);
    const float Rock = Fbm(U, V, CellsAcross * 2, CellsDown * 2, 4, 202u);
    const float Pool = Smooth(0.35f, 0.55f, Fbm(U, V, CellsAcross, CellsDown, 3, 203u));
    FRgb C = Mix(Hex(0x1a0d0b), Hex(0x4a2418), Smooth(-0.6f, 0.6f, Rock));
    C = Mix(C, Mix(Hex(0xff5a12), Hex(0xffd040), Crack * Crack), std::max(Crack, Pool));
    return C;
}

// Deep water with a few small islands and long swirling cloud bands.
FRgb Ocean(float U, float V)
{
    const float Depth = Fbm(U, V, CellsAcross, CellsDown, 4, 301u);
    const float Island = Fbm(U, V, CellsAcross * 2, CellsDown * 2, 4, 302u);
    const float Twist = Fbm(U, V, CellsAcross, CellsDown, 3, 303u);
    const float Band = 0.5f + 0.5f * std::sin((V * 9.0f + Twist * 1.6f) * 3.14159265f);
    FRgb C = Mix(Hex(0x08245c), Hex(0x1f6fb8), Smooth(-0.5f, 0.5f, Depth));
    if (Island > 0.42f)
        C = Mix(Hex(0xe6d9a0), Hex(0x3e8f4a), Smooth(0.44f, 0.5f, Island));
    return Mix(C, Hex(0xeef4ff), Smooth(0.7f, 0.95f, Band) * Smooth(-0.1f, 0.4f, Twist) * 0.8f);
}

// Dunes in bands of sand and rust, dark rock outcrops.
FRgb Desert(float U, float V)
{
    const float Warp = Fbm(U, V, CellsAcross, CellsDown, 4, 401u);
    const float Dune = 0.5f + 0.5f * std::sin((V * 22.0f + Warp * 3.0f) * 3.14159265f);
    const float Rock = Fbm(U, V, CellsAcross * 2, CellsDown * 2, 4, 402u);
    FRgb C = Mix(Hex(0xc9853f), Hex(0xf0c27a), Dune);
    C = Mix(C, Hex(0x9a4a28), Smooth(-0.3f, 0.3f, Warp) * 0.4f);
    return Mix(C, Hex(0x5a3422), Smooth(0.35f, 0.5f, Rock));
}

// Pale ice sheets parted by dark blue fractures, brighter snow fields.
FRgb Ice(float U, float V)
{
    const FCell Cell = Cellular(U, V, CellsAcross * 2, CellsDown * 2, 501u);
    const float Fracture = 1.0f - Smooth(0.0f, 0.08f, Cell.F2 - Cell.F1);
    const float Snow = Fbm(U, V, CellsAcross, CellsDown, 4, 502u);
    FRgb C = Mix(Hex(0x9fc8ec), Hex(0xeaf6ff), Smooth(-0.4f, 0.5f, Snow));
    C = Mix(C, Hex(0xc8e4ff), float(Cell.Id % 7u) / 21.0f);
    return Mix(C, Hex(0x23407a), Fracture * 0.85f);
}
}

namespace WorldPictures
{
FPicture World(EKind Kind, int32_t Width, int32_t Height)
{
    switch (Kind)
    {
    case EKind::Fantasy: return ShadeWorld(Width, Height, Fantasy);
    case EKind::Lava: return ShadeWorld(Width, Height, Lava);
    case EKind::Ocean: return ShadeWorld(Width, Height, Ocean);
    case EKind::Desert: return ShadeWorld(Width, Height, Desert);
    case EKind::Ice: return ShadeWorld(Width, Height, Ice);
    }
    return FPicture(Width, Height);
}
}
