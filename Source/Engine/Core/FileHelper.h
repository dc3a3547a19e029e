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

    // Removes, from Dir itself (not below it), the temporary files a write cut off before its
    // rename left behind: "<name>.tmp<pid>_<n>" of a process that no longer runs. Nothing else is
    // touched. Logs one line per file removed; returns how many were.
    static int32 RemoveLeftoverTemporaryFiles(const FString& Dir);
    // True when FileName has the temporary files' pattern; OutPid is the writer's process id.
    [[nodiscard]] static bool IsTemporaryFileName(std::string_view FileName, int32& OutPid);
};
