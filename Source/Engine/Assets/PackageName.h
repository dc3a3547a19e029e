#pragma once
// FPackageName: package-path questions answered without loading anything.

#include "Core/CoreTypes.h"

#include <string_view>

class FPackageName
{
public:
    // Whether the package (a package path; an object path is accepted too) exists: something the
    // asset loader can load, or a registered map. Reads the content folders, loads nothing.
    [[nodiscard]] static bool DoesPackageExist(std::string_view LongPackageName);
    // "/Game/A/B" or "/Game/A/B.B" -> "B"; the text itself when it has no '/'.
    [[nodiscard]] static FString GetShortName(std::string_view LongPackageName);
    // "/Game/A/B.B" -> "/Game/A/B"
    [[nodiscard]] static FString ObjectPathToPackageName(std::string_view ObjectPath);
    // "/Game/A/B" -> "/Game/A"
    [[nodiscard]] static FString GetLongPackagePath(std::string_view LongPackageName);
};
