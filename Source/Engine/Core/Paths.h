#pragma once
// Folders of the project and path-text helpers. Paths use '/' separators; folder paths returned
// by the *Dir functions end with '/'.
//   ProjectDir:        the first of these that holds Content/: MORVEK_PROJECT_DIR; the first
//                      folder at or above the executable's folder that holds both Content/ and
//                      CMakeLists.txt; the source tree the build was configured from (built in).
//                      When none does, the current folder, and HasProjectDir is false. Found once
//                      per process, so every executable of a build (game, tests, benchmarks,
//                      tools) finds the same content from any folder.
//   ProjectContentDir: ProjectDir/Content/ (every data file the game reads).
//   ProjectSavedDir:   SetSavedDir's folder, else "-SavedDir=PATH" on the command line (relative to
//                      the current folder), else ProjectDir/Saved/. Everything written goes there.

#include "Core/CoreTypes.h"

#include <string_view>

// Where FPaths::FindProjectDir looks, in this order.
struct FProjectDirQuery
{
    FString EnvironmentDir;   // MORVEK_PROJECT_DIR; empty when unset
    FString ExecutableDir;    // the walk up starts here
    FString BuiltSourceDir;   // the source tree of the build; empty when not built in
};

struct FProjectDirSearch
{
    FString Dir;      // the project folder with a trailing '/'; empty when none was found
    FString Looked;   // where the search looked, for the error when it found nothing
};

class FPaths
{
public:
    [[nodiscard]] static FString ProjectDir();
    // False when no folder of the search held the project's Content/ (ProjectDir is then the
    // current folder); LookedForProjectDir says where the search looked.
    [[nodiscard]] static bool HasProjectDir();
    [[nodiscard]] static FString LookedForProjectDir();
    // The search itself, as ProjectDir runs it on this process's environment.
    [[nodiscard]] static FProjectDirSearch FindProjectDir(const FProjectDirQuery& Query);
    // The build's generated Content/ (built in at build time, with a trailing '/'); empty when
    // this executable was built without one.
    [[nodiscard]] static FString GeneratedContentDir();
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
