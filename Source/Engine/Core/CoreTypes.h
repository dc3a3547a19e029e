#pragma once
// Fixed-width integer names and the text conventions every file uses.
// Text is UTF-8 std::string; TCHAR is char and TEXT() is a no-op, so code reads as the game's
// formulas are written without any wide-character conversion.

#include <cstdint>
#include <string>

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;

using TCHAR = char;
using FString = std::string;

#ifndef TEXT
#define TEXT(x) x
#endif

constexpr int32 INDEX_NONE = -1;
