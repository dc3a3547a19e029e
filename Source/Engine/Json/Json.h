#pragma once
// JSON documents (nlohmann::ordered_json, so file order survives) and safe field reading for the
// data files read field by field. Nothing here throws: a parse failure returns false and leaves
// the output untouched; a missing or mistyped field returns the caller's default.
//
// Field names are matched exactly first, then without regard to case, as the data files are
// written by hand.

#include "Core/CoreTypes.h"

#include <nlohmann/json.hpp>

#include <vector>

using FJsonValue = nlohmann::ordered_json;

namespace FJson
{
// Arrays and objects nested deeper than this are refused: no real file comes near it, and copying
// or writing such a value recurses once per level.
constexpr int32 MaxDepth = 512;
// Lists (arrays) longer than this are refused: the longest list a data file or save uses holds a
// few hundred entries, and a reader that builds something for every entry would be kept busy for
// minutes by a list repeated to 100,000. Generated bulk data (figure meshes) passes NoListLimit.
constexpr size_t MaxListEntries = 4096;
constexpr size_t NoListLimit = static_cast<size_t>(-1);

// Parses Text; false (and a warning naming Context) when it is not valid JSON, is nested deeper
// than MaxDepth or holds a list longer than MaxEntries (the warning names that list's member).
bool Parse(const FString& Text, FJsonValue& Out, const char* Context = nullptr, size_t MaxEntries = MaxListEntries);
// Parse without a warning: OutWhy says what was wrong ("is not valid JSON", "is nested deeper
// than 512 levels", "member \"Claws.FarAnglesDegrees\" lists more than 4096 entries"). A long list
// is found by a scan that stops at it, before anything is built.
bool TryParse(const FString& Text, FJsonValue& Out, FString& OutWhy, size_t MaxEntries = MaxListEntries);
// Reads and parses a whole file; false when unreadable or malformed.
bool ParseFile(const FString& Path, FJsonValue& Out);

// The member named Key of an object, or null when absent or when Object is not an object.
const FJsonValue* Find(const FJsonValue& Object, std::string_view Key);

bool TryGetString(const FJsonValue& Object, std::string_view Key, FString& Out);
bool TryGetNumber(const FJsonValue& Object, std::string_view Key, double& Out);
bool TryGetNumber(const FJsonValue& Object, std::string_view Key, float& Out);
bool TryGetNumber(const FJsonValue& Object, std::string_view Key, int32& Out);
bool TryGetBool(const FJsonValue& Object, std::string_view Key, bool& Out);
// Null when the member is missing or not an array / not an object.
const FJsonValue* TryGetArray(const FJsonValue& Object, std::string_view Key);
const FJsonValue* TryGetObject(const FJsonValue& Object, std::string_view Key);

FString GetString(const FJsonValue& Object, std::string_view Key, const FString& Default = FString());
double GetNumber(const FJsonValue& Object, std::string_view Key, double Default = 0.0);
// Default also when the number lies outside the float range.
float GetFloat(const FJsonValue& Object, std::string_view Key, float Default = 0.0f);
bool GetBool(const FJsonValue& Object, std::string_view Key, bool Default = false);

// Value conversions used by the converter: numbers accept numeric strings, strings accept
// numbers and booleans, booleans accept numbers and "true"/"false".
bool AsNumber(const FJsonValue& Value, double& Out);
// AsNumber for a float: false also when the number lies outside the float range.
bool AsFloat(const FJsonValue& Value, float& Out);
// The number of numbers in Value (at any depth) that are not finite or lie outside +-Limit.
int32 CountNumbersBeyond(const FJsonValue& Value, double Limit);
bool AsString(const FJsonValue& Value, FString& Out);
bool AsBool(const FJsonValue& Value, bool& Out);

// Compact text with members in the value's own order; Pretty indents by 2 for files people edit.
FString Write(const FJsonValue& Value, bool bPretty = false);
}
