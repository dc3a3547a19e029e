#pragma once
// A small ini file: [Section] headers and Key=Value lines. Sections and keys compare without
// regard to case and keep their first spelling and file order. Lines starting with ';' or '#'
// are comments (not kept on write); white space around keys and values is trimmed and a value in
// double quotes loses its quotes. A key repeated in one section keeps its last value.

#include "Core/CoreTypes.h"

#include <string_view>
#include <utility>
#include <vector>

class FConfigFile
{
public:
    // Replaces the contents with the file's; false (and empty) when it cannot be read.
    bool Read(const FString& Path);
    // Writes every section atomically (see FFileHelper); clears the dirty flag on success.
    bool Write(const FString& Path);

    // Each getter returns false and leaves Out alone when the key is absent.
    bool GetString(std::string_view Section, std::string_view Key, FString& Out) const;
    // The leading integer of the value (0 when it is not a number).
    bool GetInt(std::string_view Section, std::string_view Key, int32& Out) const;
    // "True", "Yes", "On" (any case) or a non-zero number are true; anything else false.
    bool GetBool(std::string_view Section, std::string_view Key, bool& Out) const;

    void SetString(std::string_view Section, std::string_view Key, std::string_view Value);
    void SetInt(std::string_view Section, std::string_view Key, int32 Value);

    // Changed since the last Read or Write.
    [[nodiscard]] bool IsDirty() const { return bDirty; }

    // The file as text, in section and key order.
    [[nodiscard]] FString ToString() const;
    void ParseString(std::string_view Text);

private:
    struct FSection
    {
        FString Name;
        std::vector<std::pair<FString, FString>> Values;
    };

    const FString* Find(std::string_view Section, std::string_view Key) const;

    std::vector<FSection> Sections;
    bool bDirty = false;
};
