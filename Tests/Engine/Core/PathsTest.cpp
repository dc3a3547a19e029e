#include "Core/CommandLine.h"
#include "Core/Paths.h"

#include <gtest/gtest.h>

TEST(Paths, FilenameParts)
{
    struct FCase { const char* Path; const char* Clean; const char* Base; const char* Ext; const char* Dir; };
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
        EXPECT_EQ(!Safe.empty(), C.bAllowed) << C.Relative;
        if (!Safe.empty())
        {
            EXPECT_TRUE(FPaths::IsInsideDirectory(Safe, Content)) << Safe;
        }
    }
    EXPECT_EQ(FPaths::MakeSafeContentPath("UI\\credits.txt"), Content + "UI/credits.txt");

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
    EXPECT_TRUE(FPaths::FileExists(FPaths::ProjectDir() + "CMakeLists.txt"));
    EXPECT_FALSE(FPaths::FileExists(FPaths::ProjectContentDir()));
    EXPECT_FALSE(FPaths::DirectoryExists(FPaths::ProjectDir() + "CMakeLists.txt"));

    FPaths::SetSavedDir("");
    FCommandLine::Set("");
    EXPECT_EQ(FPaths::ProjectSavedDir(), FPaths::ProjectDir() + "Saved/");
    FCommandLine::Set("-NullRender -SavedDir=/tmp/morvek_run/./x -FixedFPS=60");
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/tmp/morvek_run/x/");
    FPaths::SetSavedDir("/tmp/override");
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/tmp/override/");
    FPaths::SetSavedDir("");
    FCommandLine::Set("");
}
