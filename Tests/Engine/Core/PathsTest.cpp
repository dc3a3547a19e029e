/*
 * Checks how paths are taken apart, joined and confined to the content folder, and how the project
 * and saved folders are chosen. The first tests work on path strings; the later ones look at real
 * folders, including small project trees built under a test folder. The project search gets its
 * candidate places in a query, so it can be tried without changing the environment or moving the
 * executable. The saved folder depends on process-wide state, an override and the command line,
 * which its test clears before and after use.
 */
#include "CoreTestFolder.h"
#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Core/Strings.h"

#include <gtest/gtest.h>

TEST(Paths, FilenameParts)
{
    struct FCase { const char* Path; const char* Clean; const char* Base; const char* Ext; const char* Dir; };
    // The extension starts at the last dot of the final name, so "shot.01.png" has base "shot.01",
    // and the dot in "/a/b.c/readme" belongs to a folder. Backslashes separate too, but the folder
    // part keeps them as written. A trailing slash leaves the name empty.
    const FCase Cases[] = {
        {"Content/Data/attack_timing.json", "attack_timing.json", "attack_timing", "json", "Content/Data"},
        {"/a/b.c/readme", "readme", "readme", "", "/a/b.c"},
        {"shot.01.png", "shot.01.png", "shot.01", "png", ""},
        {"Saved\\Config\\Game.ini", "Game.ini", "Game", "ini", "Saved\\Config"},
        {"dir/", "", "", "", "dir"},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(FPaths::GetCleanFilename(C.Path), C.Clean) << C.Path;
        EXPECT_EQ(FPaths::GetBaseFilename(C.Path), C.Base) << C.Path;
        EXPECT_EQ(FPaths::GetExtension(C.Path), C.Ext) << C.Path;
        EXPECT_EQ(FPaths::GetPath(C.Path), C.Dir) << C.Path;
    }
    EXPECT_EQ(FPaths::GetExtension("a/b.png", true), ".png");
    EXPECT_EQ(FPaths::GetBaseFilename("a/b.png", false), "a/b");
    // Joining puts one slash between parts whatever slashes they bring, and an empty part adds
    // none. The root is kept, so "/" and "tmp" give "/tmp".
    EXPECT_EQ(FPaths::Combine("a/", "/b", "", "c.txt"), "a/b/c.txt");
    EXPECT_EQ(FPaths::Combine("/", "tmp"), "/tmp");
    EXPECT_EQ(FPaths::NormalizeFilename("a\\\\b//c"), "a/b/c");
    EXPECT_TRUE(FPaths::IsRelative("Data/x.json"));
    EXPECT_FALSE(FPaths::IsRelative("/etc/passwd"));
    EXPECT_EQ(FPaths::ConvertRelativePathToFull("/a/b/../c/./d"), "/a/c/d");
}

TEST(Paths, ContentPathsNeverLeaveContent)
{
    const FString Content = FPaths::ProjectContentDir();
    ASSERT_FALSE(Content.empty());
    EXPECT_EQ(Content.back(), '/');

    struct FCase { const char* Relative; bool bAllowed; };
    // Backslashes are judged like slashes, so "..\\secret" is a parent step and "\\etc\\passwd" an
    // absolute path. "Data/.." is refused although it would come back to Content itself.
    const FCase Cases[] = {
        {"Data/attack_timing.json", true},
        {"UI\\credits.txt", true},
        {"UI/../../etc/passwd", false},
        {"..", false},
        {"Data/..", false},
        {"../Content/Data/x.json", false},
        {"..\\secret", false},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"", false},
        {"Data/..hidden", true},   // a name starting with dots is not a parent step
    };
    for (const FCase& C : Cases)
    {
        const FString Safe = FPaths::MakeSafeContentPath(C.Relative);
        // An empty result is how a refusal is reported; callers have to test for it before using
        // the path.
        EXPECT_EQ(!Safe.empty(), C.bAllowed) << C.Relative;
        if (!Safe.empty())
        {
            EXPECT_TRUE(FPaths::IsInsideDirectory(Safe, Content)) << Safe;
        }
    }
    EXPECT_EQ(FPaths::MakeSafeContentPath("UI\\credits.txt"), Content + "UI/credits.txt");

    // A folder counts as inside itself, and its trailing slash is optional. Parent steps are
    // resolved before comparing, so "/p/Content/../Saved/x" is really "/p/Saved/x". A shared
    // prefix is not enough: "/p/ContentX" is a sibling.
    EXPECT_TRUE(FPaths::IsInsideDirectory("/p/Content/a", "/p/Content/"));
    EXPECT_TRUE(FPaths::IsInsideDirectory("/p/Content", "/p/Content"));
    EXPECT_FALSE(FPaths::IsInsideDirectory("/p/Content/../Saved/x", "/p/Content"));
    EXPECT_FALSE(FPaths::IsInsideDirectory("/p/ContentX/a", "/p/Content"));
    EXPECT_FALSE(FPaths::IsInsideDirectory("/p", "/p/Content"));
}

TEST(Paths, ProjectAndSavedFolders)
{
    // The test runner points MORVEK_PROJECT_DIR at the source tree.
    EXPECT_TRUE(FPaths::DirectoryExists(FPaths::ProjectContentDir()));
    // Plain concatenation works here because the project folder ends with '/'.
    EXPECT_TRUE(FPaths::FileExists(FPaths::ProjectDir() + "CMakeLists.txt"));
    EXPECT_FALSE(FPaths::FileExists(FPaths::ProjectContentDir()));
    EXPECT_FALSE(FPaths::DirectoryExists(FPaths::ProjectDir() + "CMakeLists.txt"));

    // An empty override means none is set. Without clearing both it and the command line, a value
    // left by other code would hide the default, Saved/ under the project.
    FPaths::SetSavedDir("");
    FCommandLine::Set("");
    EXPECT_EQ(FPaths::ProjectSavedDir(), FPaths::ProjectDir() + "Saved/");
    FCommandLine::Set("-NullRender -SavedDir=/tmp/morvek_run/./x -FixedFPS=60");
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/tmp/morvek_run/x/");
    // The command line still holds -SavedDir at this point, so this shows that the override
    // outranks it.
    FPaths::SetSavedDir("/tmp/override");
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/tmp/override/");
    FPaths::SetSavedDir("");
    FCommandLine::Set("");
}

namespace
{
class ProjectDirSearch : public FCoreTestFolder
{
protected:
    // Three candidate projects: a source tree (Content/ and CMakeLists.txt) with a build folder
    // inside it, a folder with Content/ only, and an empty one.
    void SetUp() override
    {
        FCoreTestFolder::SetUp();
        std::filesystem::create_directories(At("tree/Content"));
        // Neither build nor build/Tests holds Content/, so a walk up from here has to pass both
        // before it reaches tree.
        std::filesystem::create_directories(At("tree/build/Tests"));
        FFileHelper::SaveStringToFile("project()\n", At("tree/CMakeLists.txt"));
        std::filesystem::create_directories(At("contentonly/Content"));
        std::filesystem::create_directories(At("contentonly/bin"));
        std::filesystem::create_directories(At("empty"));
    }
};
}

TEST_F(ProjectDirSearch, TakesTheFirstPlaceThatHoldsContent)
{
    struct FCase
    {
        const char* Name;
        const char* Env;
        const char* Exe;
        const char* Built;
        const char* Expected;   // relative to the test folder; "" for none found
    };
    // Places are tried in order: the environment folder, the folders from the executable upwards,
    // then the source tree recorded at build time. The environment folder needs just Content/, so
    // contentonly is accepted there, but the walk up also wants CMakeLists.txt and passes the same
    // folder by.
    const FCase Cases[] = {
        {"the environment wins", "contentonly", "tree/build/Tests", "tree", "contentonly/"},
        {"an environment folder without Content/ is passed over", "empty", "tree/build/Tests", "", "tree/"},
        {"the walk up finds the source tree above the build", "", "tree/build/Tests", "contentonly", "tree/"},
        {"the walk up needs CMakeLists.txt beside Content/", "", "contentonly/bin", "tree", "tree/"},
        {"a build outside the tree falls back to its source tree", "", "empty", "tree", "tree/"},
        {"nothing holds content", "empty", "empty", "empty", ""},
    };
    for (const FCase& C : Cases)
    {
        FProjectDirQuery Query;
        // An unset place stays an empty string instead of becoming a path in the test folder.
        Query.EnvironmentDir = *C.Env ? At(C.Env) : FString();
        Query.ExecutableDir = At(C.Exe);
        Query.BuiltSourceDir = *C.Built ? At(C.Built) : FString();
        const FProjectDirSearch Search = FPaths::FindProjectDir(Query);
        EXPECT_EQ(Search.Dir, *C.Expected ? At(C.Expected) : FString()) << C.Name;
        // Looked is filled in when the search fails and left empty when it succeeds, so it can
        // serve as the error text.
        EXPECT_EQ(Search.Looked.empty(), *C.Expected != '\0') << C.Name;
    }
}

TEST_F(ProjectDirSearch, NamesEveryPlaceItLookedWhenNothingHoldsContent)
{
    FProjectDirQuery Query;
    Query.ExecutableDir = At("empty");
    // This folder was never created; a place that does not exist must still be listed.
    Query.BuiltSourceDir = At("gone");
    const FString Looked = FPaths::FindProjectDir(Query).Looked;
    EXPECT_NE(Looked.find("MORVEK_PROJECT_DIR (not set)"), FString::npos) << Looked;
    EXPECT_NE(Looked.find(At("empty") + " and the folders above it"), FString::npos) << Looked;
    EXPECT_NE(Looked.find(At("gone")), FString::npos) << Looked;

    // The environment entry has two forms: "(not set)" while the field is empty, as above, and the
    // path itself once a folder was given but held no content.
    Query.EnvironmentDir = At("empty");
    EXPECT_NE(FPaths::FindProjectDir(Query).Looked.find("MORVEK_PROJECT_DIR=" + At("empty")), FString::npos);
}

TEST(Paths, TheBuildsContentIsBuiltIn)
{
    // This executable's build configured both; the generated folder is the build's Content/.
    EXPECT_TRUE(FPaths::HasProjectDir());
    // The project folder was found, so there is no list of failed places to report.
    EXPECT_TRUE(FPaths::LookedForProjectDir().empty());
    EXPECT_TRUE(Str::EndsWith(FPaths::GeneratedContentDir(), "/Content/")) << FPaths::GeneratedContentDir();
    EXPECT_NE(FPaths::GeneratedContentDir(), FPaths::ProjectContentDir());
}
