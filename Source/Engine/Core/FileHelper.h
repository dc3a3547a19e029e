#pragma once
// Whole-file reading and writing. Reads decode text to UTF-8: a UTF-8 byte-order mark is dropped,
// UTF-16 (LE or BE, with its mark) is converted. Writes are atomic: the data goes to a temporary
// file in the same folder, which is then renamed over the target, so a crash leaves either the
// old file or the new one. Missing parent folders are made. Failures log and return false.

#include "Core/CoreTypes.h"

#include <string_view>
#include <vector>

class FFileHelper
{
public:
    static bool LoadFileToString(FString& Out, const FString& Path);
    // One entry per line; line ends may be LF, CR LF or CR. A final line end does not add an
    // empty last line, but empty lines inside the file are kept. An empty file gives no lines.
    static bool LoadFileToStringArray(std::vector<FString>& Out, const FString& Path);
    static bool LoadFileToArray(std::vector<uint8>& Out, const FString& Path);

    // Writes Text as it is (UTF-8, no byte-order mark, line ends untouched).
    static bool SaveStringToFile(std::string_view Text, const FString& Path);
    // Each line followed by "\n".
    static bool SaveStringArrayToFile(const std::vector<FString>& Lines, const FString& Path);
    static bool SaveArrayToFile(const std::vector<uint8>& Bytes, const FString& Path);
};
