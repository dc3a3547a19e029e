#pragma once
// Folders of the project and path-text helpers. Paths use '/' separators; folder paths returned
// by the *Dir functions end with '/'.
//   ProjectDir:        MORVEK_PROJECT_DIR when set; else the first folder at or above the
//                      executable's folder that holds both Content/ and CMakeLists.txt; else the
//                      current folder. Found once per process.
//   ProjectContentDir: ProjectDir/Content/ (every data file the game reads).
//   ProjectSavedDir:   SetSavedDir's folder, else "-SavedDir=PATH" on the command line (relative to
//                      the current folder), else ProjectDir/Saved/. Everything written goes there.

#include "Core/CoreTypes.h"

#include <string_view>

class FPaths
{
public:
    [[nodiscard]] static FString ProjectDir();
    [[nodiscard]] static FString ProjectContentDir();
    [[nodiscard]] static FString ProjectSavedDir();
    // Overrides the Saved folder for this process (tests); an empty path clears the override.
    static void SetSavedDir(std::string_view Dir);

    // Joins parts with single '/' separators; empty parts are skipped. A later absolute part does
    // not restart the path ("a" + "/b" is "a/b").
    template <class... TParts>
    [[nodiscard]] static FString Combine(std::string_view First, TParts&&... Rest)
    {
        FString Out(First);
        (AppendPart(Out, std::string_view(Rest)), ...);
        return Out;
    }

    // "a/b/c.txt": clean "c.txt", base "c", extension "txt" (".txt" with bIncludeDot), path "a/b".
    [[nodiscard]] static FString GetCleanFilename(std::string_view Path);
    [[nodiscard]] static FString GetBaseFilename(std::string_view Path, bool bRemovePath = true);
    [[nodiscard]] static FString GetExtension(std::string_view Path, bool bIncludeDot = false);
    [[nodiscard]] static FString GetPath(std::string_view Path);

    [[nodiscard]] static bool FileExists(std::string_view Path);        // a regular file
    [[nodiscard]] static bool DirectoryExists(std::string_view Path);

    // Backslashes become '/', and repeated '/' collapse to one.
    [[nodiscard]] static FString NormalizeFilename(std::string_view Path);
    [[nodiscard]] static bool IsRelative(std::string_view Path);
    // An absolute path for Path, relative ones taken from the current folder; "." and ".." folded.
    [[nodiscard]] static FString ConvertRelativePathToFull(std::string_view Path);

    // True when Path, with "." and ".." folded, is Dir itself or lies under it. Both are compared
    // as text after making them absolute; symbolic links are not followed.
    [[nodiscard]] static bool IsInsideDirectory(std::string_view Path, std::string_view Dir);
    // ProjectContentDir + Relative, or empty (with a warning) when Relative is empty, absolute or
    // holds a ".." component: nothing named by content can reach outside Content/.
    [[nodiscard]] static FString MakeSafeContentPath(std::string_view Relative);

private:
    static void AppendPart(FString& Out, std::string_view Part);
};
