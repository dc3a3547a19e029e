#pragma once
// The boss arena's flat side-view layers (see ArenaPictures.cpp): night sky, far and near sea,
// the far colonnade, the deck seen from the side and two lightning frames. One texel is one art
// pixel; the palette is small.

#include <cstdint>
#include <string>

// Writes every layer picture under OutDir/Art/Arena/Flat; false when one cannot be written.
bool DrawArenaPictures(const std::string& OutDir, int32_t& OutCount);
