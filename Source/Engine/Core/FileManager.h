#pragma once
// Folder and file operations on the real file system: IFileManager::Get().MakeDirectory(...).
// One process-wide instance; every call is independent and safe from any thread. Failures log
// at Verbose at most and return false / -1 / an empty list.

#include "Core/CoreTypes.h"
#include "Core/DateTime.h"

#include <functional>
#include <string_view>
#include <vector>

class IFileManager
{
public:
    [[nodiscard]] static IFileManager& Get();

    // bTree makes missing parents too. True when the folder exists afterwards.
    bool MakeDirectory(const FString& Path, bool bTree = false);
    // Without bTree only an empty folder is removed. True when the folder is gone afterwards
    // (a folder that was never there counts as gone unless bRequireExists).
    bool DeleteDirectory(const FString& Path, bool bRequireExists = false, bool bTree = false);
    // Removes a file; true when it was there and is gone.
    bool Delete(const FString& Filename);
    // Renames Source to Dest (replacing Dest), making Dest's folder when missing.
    bool Move(const FString& Dest, const FString& Source);
    // Renames Source to Dest only when nothing is at Dest (checked and renamed in one step where
    // the file system can); false when Dest exists or the rename fails.
    bool MoveNoReplace(const FString& Dest, const FString& Source);

    // Bytes in the file, -1 when it is missing or not a regular file.
    [[nodiscard]] int64 FileSize(const FString& Filename);
    // Last modification time (UTC); FDateTime::MinValue() when the file is missing.
    [[nodiscard]] FDateTime GetTimeStamp(const FString& Path);

    // Names (no folder part) of the regular files directly in Directory matching Wildcard, sorted by
    // byte value. The wildcard knows '*' and '?' and ignores letter case ("*.png" finds "A.PNG").
    [[nodiscard]] std::vector<FString> FindFiles(const FString& Directory, std::string_view Wildcard = "*");
    // Full paths of the matching files in Directory and every folder below it, sorted.
    [[nodiscard]] std::vector<FString> FindFilesRecursive(const FString& Directory, std::string_view Wildcard = "*");
    // Visits the direct children of Directory (full path, whether it is a folder) in sorted order
    // until Visit returns false. False when the folder cannot be read.
    bool IterateDirectory(const FString& Directory, const std::function<bool(const FString& Path, bool bIsDirectory)>& Visit);

    // True when Name matches Wildcard ('*' any run, '?' one character), letter case ignored.
    [[nodiscard]] static bool MatchesWildcard(std::string_view Name, std::string_view Wildcard);
};
