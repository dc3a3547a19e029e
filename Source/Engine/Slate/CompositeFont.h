#pragma once
// FCompositeFont: a font family as a list of typefaces ("Regular", "Bold", ...), each one TTF or
// OTF file. A font description names a typeface; an unknown or empty name uses the first entry.

#include "Core/CoreTypes.h"
#include "Core/Name.h"

#include <memory>
#include <vector>

struct FTypefaceEntry
{
    FName Name;
    FString FontFile;   // path of the TTF/OTF file
};

struct FCompositeFont
{
    std::vector<FTypefaceEntry> Typefaces;

    FCompositeFont() = default;
    // A family of one typeface from a single file.
    FCompositeFont(FName TypefaceName, const FString& FontFile) { Typefaces.push_back({TypefaceName, FontFile}); }

    // The file of the named typeface, the first typeface's file when the name is not listed, or
    // empty for an empty family.
    [[nodiscard]] FString FindFontFile(FName TypefaceName) const
    {
        for (const FTypefaceEntry& Entry : Typefaces)
            if (Entry.Name == TypefaceName)
                return Entry.FontFile;
        return Typefaces.empty() ? FString() : Typefaces.front().FontFile;
    }
};
