#pragma once
// String helpers over UTF-8 std::string. Comparisons are exact unless the name says IgnoreCase
// (ASCII case folding; the game's names and keys are ASCII).

#include "Core/CoreTypes.h"

#include <string_view>
#include <vector>

// printf-style formatting into a new string.
FString Printf(const char* Format, ...) __attribute__((format(printf, 1, 2)));

namespace Str
{
[[nodiscard]] FString ToLower(std::string_view S);
[[nodiscard]] FString ToUpper(std::string_view S);
[[nodiscard]] bool EqualsIgnoreCase(std::string_view A, std::string_view B);
// <0, 0, >0 like strcmp, folding ASCII case.
[[nodiscard]] int CompareIgnoreCase(std::string_view A, std::string_view B);
// 32-bit FNV-1a of the bytes with ASCII case folded: texts equal without regard to case hash
// alike, and the value is the same on every machine and run (seeds are drawn from it).
[[nodiscard]] uint32 HashIgnoreCase(std::string_view S);
[[nodiscard]] bool StartsWith(std::string_view S, std::string_view Prefix, bool bIgnoreCase = false);
[[nodiscard]] bool EndsWith(std::string_view S, std::string_view Suffix, bool bIgnoreCase = false);
[[nodiscard]] bool Contains(std::string_view S, std::string_view Part, bool bIgnoreCase = false);
// Byte offset of Part in S, or INDEX_NONE.
[[nodiscard]] int32 Find(std::string_view S, std::string_view Part, bool bIgnoreCase = false, size_t From = 0);
[[nodiscard]] FString Replace(std::string_view S, std::string_view From, std::string_view To);
[[nodiscard]] FString Trim(std::string_view S);   // both ends, ASCII white space
// Splits on Delimiter; empty pieces are kept unless bCullEmpty.
[[nodiscard]] std::vector<FString> Split(std::string_view S, std::string_view Delimiter, bool bCullEmpty = false);
[[nodiscard]] FString Join(const std::vector<FString>& Parts, std::string_view Delimiter);
// Number of Unicode code points (letters as the player counts them), not bytes.
[[nodiscard]] int32 CodePointCount(std::string_view S);
// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
[[nodiscard]] std::u32string DecodeUtf8(std::string_view S);
[[nodiscard]] FString EncodeUtf8(std::u32string_view S);
// Lenient number parsing: leading white space allowed, trailing garbage ignored, 0 on failure.
[[nodiscard]] int32 ToInt(std::string_view S);
[[nodiscard]] float ToFloat(std::string_view S);
[[nodiscard]] double ToDouble(std::string_view S);
// Strict parsing: the whole (trimmed) text must be a number.
bool TryParseInt(std::string_view S, int32& Out);
bool TryParseFloat(std::string_view S, float& Out);
bool TryParseDouble(std::string_view S, double& Out);
// "%g"-style shortest text for a float, as settings and cvars print numbers.
[[nodiscard]] FString SanitizeFloat(double Value);
}
