#pragma once
// The dream level's pictures, drawn from its level file (see DreamLevelPictures.cpp).

#include <cstdint>
#include <string>

// Draws every picture the level file names under OutDir; false when the file has no usable grid
// or a picture cannot be written. OutCount is the number written.
bool DrawDreamLevelPictures(const std::string& LevelFile, const std::string& OutDir, int32_t& OutCount);
