/*
 * Works out where the project, its content and its saved files live, and offers text-level path
 * helpers. The project folder is searched for once per process and cached, whereas the saved
 * folder is worked out on each call from an override guarded by a mutex, then the command line,
 * then the project folder. Directory getters return a trailing '/', so callers append names
 * directly. File system queries take an error code, so a failed probe reads as "not there" instead
 * of throwing.
 */
#include "Core/Paths.h"

#include "Core/CommandLine.h"
#include "Core/Log.h"
#include "Core/Parse.h"
#include "Core/Strings.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogPaths);

namespace fs = std::filesystem;

namespace
{
// Adds a slash only when one is missing, so applying it twice changes nothing.
FString WithTrailingSlash(FString Dir)
{
    if (Dir.empty() || Dir.back() != '/')
        Dir += '/';
    return Dir;
}

bool HoldsContent(const fs::path& Dir)
{
    std::error_code Error;
    return fs::is_directory(Dir / "Content", Error);
}

// Follows the Linux link to the running program. On failure the result is empty, which makes the
// search skip the executable step.
FString ExecutableDir()
{
    std::error_code Error;
    const fs::path Exe = fs::read_symlink("/proc/self/exe", Error);
    return Error ? FString() : Exe.parent_path().string();
}

const FProjectDirSearch& ProcessProjectDirSearch()
{
    // A function-local static is initialized once, even with several threads arriving together, so
    // changing the environment variable after the first call has no effect.
    static const FProjectDirSearch Search = [] {
        FProjectDirQuery Query;
        if (const char* Env = std::getenv("MORVEK_PROJECT_DIR"))
            Query.EnvironmentDir = Env;
        Query.ExecutableDir = ExecutableDir();
#ifdef MORVEK_BUILT_SOURCE_DIR
        Query.BuiltSourceDir = MORVEK_BUILT_SOURCE_DIR;
#endif
        return FPaths::FindProjectDir(Query);
    }();
    return Search;
}

// Created on first use, so it is ready even when called during static initialization in another
// source file.
std::mutex& SavedDirMutex()
{
    static std::mutex Mutex;
    return Mutex;
}

FString& SavedDirOverride()
{
    static FString Dir;
    return Dir;
}
}

// Tries the environment folder, then the executable's folder and its parents, then the built
// source tree; the first match wins. On success Dir is set and Looked stays empty; on failure Dir
// is empty and Looked lists the places tried.
FProjectDirSearch FPaths::FindProjectDir(const FProjectDirQuery& Query)
{
    FProjectDirSearch Search;
    std::vector<FString> Looked;
    if (Query.EnvironmentDir.empty())
        Looked.push_back("MORVEK_PROJECT_DIR (not set)");
    else
    {
        const FString Dir = NormalizeFilename(Query.EnvironmentDir);
        if (HoldsContent(fs::path(Dir)))
        {
            Search.Dir = WithTrailingSlash(Dir);
            return Search;
        }
        UE_LOG(LogPaths, Warning, "MORVEK_PROJECT_DIR=%s holds no Content/ folder; looking further", Dir.c_str());
        Looked.push_back("MORVEK_PROJECT_DIR=" + Dir);
    }
    if (!Query.ExecutableDir.empty())
    {
        std::error_code Probe;
        // Climbs one folder at a time: from /p/build/bin it tests that folder, /p/build, /p and
        // then /.
        for (fs::path Dir(Query.ExecutableDir);; Dir = Dir.parent_path())
        {
            // Content alone is not enough here: CMakeLists.txt must sit beside it, so an unrelated
            // parent with a Content folder is passed over.
            if (HoldsContent(Dir) && fs::is_regular_file(Dir / "CMakeLists.txt", Probe))
            {
                Search.Dir = WithTrailingSlash(Dir.string());
                return Search;
            }
            // The parent of the root is the root itself, so without this stop the climb would
            // never end; a relative path ends at the empty path instead.
            if (Dir.empty() || Dir == Dir.root_path())
                break;
        }
        Looked.push_back(Query.ExecutableDir + " and the folders above it");
    }
    if (!Query.BuiltSourceDir.empty())
    {
        if (HoldsContent(fs::path(Query.BuiltSourceDir)))
        {
            Search.Dir = WithTrailingSlash(NormalizeFilename(Query.BuiltSourceDir));
            return Search;
        }
        Looked.push_back(Query.BuiltSourceDir + " (the source tree of this build)");
    }
    Search.Looked = Str::Join(Looked, ", ");
    return Search;
}

FString FPaths::ProjectDir()
{
    // Cached with its fallback, the working directory at the first call, so a later change of
    // working directory does not move the project.
    static const FString Dir = [] {
        const FProjectDirSearch& Search = ProcessProjectDirSearch();
        if (!Search.Dir.empty())
            return Search.Dir;
        std::error_code Error;
        return WithTrailingSlash(fs::current_path(Error).string());
    }();
    return Dir;
}

bool FPaths::HasProjectDir() { return !ProcessProjectDirSearch().Dir.empty(); }

FString FPaths::LookedForProjectDir() { return ProcessProjectDirSearch().Looked; }

FString FPaths::GeneratedContentDir()
{
#ifdef MORVEK_BUILT_GENERATED_CONTENT_DIR
    return WithTrailingSlash(MORVEK_BUILT_GENERATED_CONTENT_DIR);
#else
    return FString();
#endif
}

FString FPaths::ProjectContentDir() { return ProjectDir() + "Content/"; }

FString FPaths::ProjectSavedDir()
{
    {
        // The lock covers both the test and the copy, so SetSavedDir cannot change the string
        // between them. It is released before the command line is read.
        std::lock_guard Lock(SavedDirMutex());
        if (!SavedDirOverride().empty())
            return SavedDirOverride();
    }
    FString FromCommandLine;
    // Passing false keeps commas and ')' in the folder name. A relative folder is resolved against
    // the current working directory.
    if (FParse::Value(FCommandLine::Get(), "SavedDir=", FromCommandLine, false) && !FromCommandLine.empty())
        return WithTrailingSlash(ConvertRelativePathToFull(FromCommandLine));
    return ProjectDir() + "Saved/";
}

void FPaths::SetSavedDir(std::string_view Dir)
{
    std::lock_guard Lock(SavedDirMutex());
    // An empty Dir clears the override, which brings back the command line or default folder. A
    // relative Dir stays relative.
    SavedDirOverride() = Dir.empty() ? FString() : WithTrailingSlash(NormalizeFilename(Dir));
}

void FPaths::AppendPart(FString& Out, std::string_view Part)
{
    // Leading slashes go first so that the join has exactly one: "Content/" and "/Maps" give
    // "Content/Maps". With an empty Out the part also loses its leading slash.
    while (!Part.empty() && Part.front() == '/')
        Part.remove_prefix(1);
    if (Part.empty())
        return;
    if (!Out.empty() && Out.back() != '/')
        Out += '/';
    Out += Part;
}

FString FPaths::GetCleanFilename(std::string_view Path)
{
    const size_t Slash = Path.find_last_of("/\\");
    return FString(Slash == std::string_view::npos ? Path : Path.substr(Slash + 1));
}

FString FPaths::GetBaseFilename(std::string_view Path, bool bRemovePath)
{
    const size_t Slash = Path.find_last_of("/\\");
    const size_t NameStart = Slash == std::string_view::npos ? 0 : Slash + 1;
    const size_t Dot = Path.rfind('.');
    // A dot before the name belongs to a folder, so "v1.2/Arena" keeps its full name. Only the
    // last extension goes: "Maps/Arena.v2.txt" gives "Arena.v2", or "Maps/Arena.v2" when the path
    // is kept.
    const size_t End = (Dot == std::string_view::npos || Dot < NameStart) ? Path.size() : Dot;
    return FString(Path.substr(bRemovePath ? NameStart : 0, End - (bRemovePath ? NameStart : 0)));
}

FString FPaths::GetExtension(std::string_view Path, bool bIncludeDot)
{
    // Cutting the folders off first keeps a dot in a folder name from being taken for an
    // extension.
    const FString Clean = GetCleanFilename(Path);
    const size_t Dot = Clean.rfind('.');
    if (Dot == FString::npos)
        return FString();
    return Clean.substr(bIncludeDot ? Dot : Dot + 1);
}

FString FPaths::GetPath(std::string_view Path)
{
    // The separator itself is dropped, so "Maps/Arena" gives "Maps", while a bare name gives an
    // empty string.
    const size_t Slash = Path.find_last_of("/\\");
    return Slash == std::string_view::npos ? FString() : FString(Path.substr(0, Slash));
}

bool FPaths::FileExists(std::string_view Path)
{
    std::error_code Error;
    return !Path.empty() && fs::is_regular_file(fs::path(Path), Error);
}

bool FPaths::DirectoryExists(std::string_view Path)
{
    std::error_code Error;
    return !Path.empty() && fs::is_directory(fs::path(Path), Error);
}

FString FPaths::NormalizeFilename(std::string_view Path)
{
    FString Out;
    Out.reserve(Path.size());
    for (char C : Path)
    {
        // Converted before the repeat test below, so mixed runs of both slash kinds collapse to a
        // single '/'.
        if (C == '\\')
            C = '/';
        if (C == '/' && !Out.empty() && Out.back() == '/')
            continue;
        Out += C;
    }
    return Out;
}

bool FPaths::IsRelative(std::string_view Path) { return Path.empty() || (Path[0] != '/' && Path[0] != '\\'); }

FString FPaths::ConvertRelativePathToFull(std::string_view Path)
{
    fs::path P(NormalizeFilename(Path));
    if (P.is_relative())
    {
        std::error_code Error;
        P = fs::current_path(Error) / P;
    }
    // Resolves "." and ".." by text alone, without following symbolic links: "/a/b/../c" becomes
    // "/a/c".
    FString Out = P.lexically_normal().string();
    // lexically_normal keeps a trailing '/' as an empty last element; callers add their own.
    if (Out.size() > 1 && Out.back() == '/')
        Out.pop_back();
    return Out;
}

bool FPaths::IsInsideDirectory(std::string_view Path, std::string_view Dir)
{
    const fs::path Full(ConvertRelativePathToFull(Path));
    const fs::path Root(ConvertRelativePathToFull(Dir));
    auto P = Full.begin();
    // Compares whole path elements, so "/a/bc" is not inside "/a/b" as a plain prefix test would
    // claim. A directory counts as inside itself.
    for (auto R = Root.begin(); R != Root.end(); ++R, ++P)
    {
        if (P == Full.end() || *P != *R)
            return false;
    }
    return true;
}

FString FPaths::MakeSafeContentPath(std::string_view Relative)
{
    const FString Clean = NormalizeFilename(Relative);
    // Tested on the normalized text, so a ".." written with backslashes is split out too. Any ".."
    // element is refused, even in "a/../b", which would stay inside.
    bool bEscapes = Clean.empty() || !IsRelative(Clean);
    for (const fs::path& Part : fs::path(Clean))
        bEscapes = bEscapes || Part == "..";
    if (bEscapes)
    {
        UE_LOG(LogPaths, Warning, "Refused content path '%s': it must stay inside Content/", FString(Relative).c_str());
        return FString();
    }
    // Existence is not checked; a refused path comes back empty, so callers must test for that.
    return ProjectContentDir() + Clean;
}
