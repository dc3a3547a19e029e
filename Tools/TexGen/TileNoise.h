#pragma once
// Periodic noise on the unit square. Every function repeats with period 1 in U and in V, so a
// picture sampled at pixel centres over [0, 1) tiles without a seam. PX and PY are the number of
// lattice cells across and down one tile (at least 1); unequal counts stretch the noise.

#include <cstdint>

namespace TileNoise
{
// I modulo P, never negative: lattice indices wrap so both sides of a seam hash alike.
[[nodiscard]] int32_t Wrap(int32_t I, int32_t P);
// A well-mixed hash of a lattice point, in [0, 1).
[[nodiscard]] float Hash(int32_t X, int32_t Y, uint32_t Seed);
[[nodiscard]] uint32_t HashBits(int32_t X, int32_t Y, uint32_t Seed);

// Smooth value noise in [0, 1].
[[nodiscard]] float Value(float U, float V, int32_t PX, int32_t PY, uint32_t Seed);
// Gradient noise, roughly in [-1, 1], 0 at every lattice point.
[[nodiscard]] float Gradient(float U, float V, int32_t PX, int32_t PY, uint32_t Seed);
// Octaves of gradient noise, each at twice the cell count and Gain times the weight of the one
// before; normalised to roughly [-1, 1].
[[nodiscard]] float Fbm(float U, float V, int32_t PX, int32_t PY, int32_t Octaves, uint32_t Seed, float Gain = 0.5f);

// The nearest and second-nearest jittered feature points (cellular noise), distances in cells.
struct FCell
{
    float F1 = 1e9f;
    float F2 = 1e9f;
    float DX = 0.0f;        // nearest feature point minus the sample, in cells
    float DY = 0.0f;
    uint32_t Id = 0;        // the nearest point's cell, wrapped: the same on both sides of a seam
};
// Jitter 0 puts every point at its cell's centre, 1 anywhere in its cell.
[[nodiscard]] FCell Cellular(float U, float V, int32_t PX, int32_t PY, uint32_t Seed, float Jitter = 1.0f);
}
