/*
 * Carries out file and folder operations through the error_code forms of std::filesystem, so a
 * failed call comes back as a return value, not as an exception. The single object holds no data:
 * Get hands it out and each method works from its arguments alone. Making and deleting folders
 * judge success by what is at the path afterwards, not by the error of the call. FindFiles gets
 * its listing from IterateDirectory, FindFilesRecursive walks the tree itself, and both filter
 * bare file names through MatchesWildcard.
 */
#include "Core/FileManager.h"

#include "Core/Log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>

DEFINE_LOG_CATEGORY_STATIC(LogFileManager);

namespace fs = std::filesystem;

namespace
{
// Folds ASCII letters only; other bytes, such as those of accented letters in UTF-8, must match
// exactly.
char Fold(char C) { return (C >= 'A' && C <= 'Z') ? char(C - 'A' + 'a') : C; }
}

IFileManager& IFileManager::Get()
{
    static IFileManager Instance;
    return Instance;
}

bool IFileManager::MakeDirectory(const FString& Path, bool bTree)
{
    std::error_code Error;
    if (bTree)
        fs::create_directories(Path, Error);
    else
        fs::create_directory(Path, Error);
    if (Error)
        UE_LOG(LogFileManager, Verbose, "MakeDirectory %s: %s", Path.c_str(), Error.message().c_str());
    // A folder that was already there gives true; a plain file at Path gives false.
    return fs::is_directory(Path, Error);
}

bool IFileManager::DeleteDirectory(const FString& Path, bool bRequireExists, bool bTree)
{
    std::error_code Error;
    // A file at Path is left alone and gives false, because it still exists.
    if (!fs::is_directory(Path, Error))
        return !bRequireExists && !fs::exists(Path, Error);
    if (bTree)
        fs::remove_all(Path, Error);
    else
        fs::remove(Path, Error);
    if (Error)
        UE_LOG(LogFileManager, Verbose, "DeleteDirectory %s: %s", Path.c_str(), Error.message().c_str());
    return !fs::exists(Path, Error);
}

bool IFileManager::Delete(const FString& Filename)
{
    std::error_code Error;
    // fs::remove would also take an empty folder, so folders are turned away first.
    if (fs::is_directory(Filename, Error))
        return false;
    return fs::remove(Filename, Error);
}

bool IFileManager::Move(const FString& Dest, const FString& Source)
{
    std::error_code Error;
    const fs::path Target(Dest);
    if (Target.has_parent_path())
        fs::create_directories(Target.parent_path(), Error);
    // Resets Error, so a failure to make the folder shows only through the rename failing. A
    // rename cannot cross from one file system to another.
    fs::rename(Source, Target, Error);
    if (Error)
    {
        UE_LOG(LogFileManager, Verbose, "Move %s -> %s: %s", Source.c_str(), Dest.c_str(), Error.message().c_str());
        return false;
    }
    return true;
}

bool IFileManager::MoveNoReplace(const FString& Dest, const FString& Source)
{
    if (::renameat2(AT_FDCWD, Source.c_str(), AT_FDCWD, Dest.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL and ENOSYS mean the flag or the call is not supported and lead to the fallback; any
    // other error, such as EEXIST for a taken Dest, is final.
    if (errno != EINVAL && errno != ENOSYS)
    {
        UE_LOG(LogFileManager, Verbose, "Move %s -> %s: %s", Source.c_str(), Dest.c_str(), std::strerror(errno));
        return false;
    }
    // A file system without the flag: check, then rename.
    std::error_code Error;
    // symlink_status does not follow links, so a dangling link at Dest also counts as taken.
    if (fs::exists(fs::symlink_status(Dest, Error)))
        return false;
    fs::rename(Source, Dest, Error);
    return !Error;
}

int64 IFileManager::FileSize(const FString& Filename)
{
    std::error_code Error;
    if (!fs::is_regular_file(Filename, Error))
        return -1;
    const auto Size = fs::file_size(Filename, Error);
    return Error ? -1 : int64(Size);
}

FDateTime IFileManager::GetTimeStamp(const FString& Path)
{
    std::error_code Error;
    const fs::file_time_type Time = fs::last_write_time(Path, Error);
    if (Error)
        return FDateTime::MinValue();
    using namespace std::chrono;
    const auto Since = file_clock::to_sys(Time).time_since_epoch();
    // Passes on the time since 1970 UTC in whole ticks; any finer remainder is cut off.
    return FDateTime(duration_cast<duration<int64, std::ratio<1, FDateTime::TicksPerSecond>>>(Since).count());
}

std::vector<FString> IFileManager::FindFiles(const FString& Directory, std::string_view Wildcard)
{
    std::vector<FString> Found;
    IterateDirectory(Directory, [&](const FString& Path, bool bIsDirectory) {
        const FString Name = fs::path(Path).filename().string();
        if (!bIsDirectory && MatchesWildcard(Name, Wildcard))
            Found.push_back(Name);
        return true;
    });
    return Found;
}

std::vector<FString> IFileManager::FindFilesRecursive(const FString& Directory, std::string_view Wildcard)
{
    std::vector<FString> Found;
    std::error_code Error;
    for (fs::recursive_directory_iterator It(Directory, fs::directory_options::skip_permission_denied, Error), End;
         !Error && It != End; It.increment(Error))
    {
        // Kept apart from Error, so one entry whose type cannot be read is skipped without ending
        // the walk.
        std::error_code TypeError;
        if (It->is_regular_file(TypeError) && MatchesWildcard(It->path().filename().string(), Wildcard))
            Found.push_back(It->path().string());
    }
    std::sort(Found.begin(), Found.end());
    return Found;
}

bool IFileManager::IterateDirectory(const FString& Directory, const std::function<bool(const FString&, bool)>& Visit)
{
    std::error_code Error;
    std::vector<std::pair<FString, bool>> Children;
    for (fs::directory_iterator It(Directory, Error), End; !Error && It != End; It.increment(Error))
    {
        std::error_code TypeError;
        Children.emplace_back(It->path().string(), It->is_directory(TypeError));
    }
    // The whole listing is read before the first visit, so a read error means no visits at all,
    // and Visit may add or remove files without disturbing the iterator.
    if (Error)
        return false;
    std::sort(Children.begin(), Children.end());
    for (const auto& [Path, bIsDirectory] : Children)
        if (!Visit(Path, bIsDirectory))
            break;
    return true;
}

bool IFileManager::MatchesWildcard(std::string_view Name, std::string_view Wildcard)
{
    // Greedy match with one back-track point: the last '*' seen.
    size_t N = 0, W = 0, StarW = std::string_view::npos, StarN = 0;
    while (N < Name.size())
    {
        if (W < Wildcard.size() && (Wildcard[W] == '?' || Fold(Wildcard[W]) == Fold(Name[N])))
        {
            ++N;
            ++W;
        }
        else if (W < Wildcard.size() && Wildcard[W] == '*')
        {
            // Lets the star match nothing at first and remembers where to resume.
            StarW = W++;
            StarN = N;
        }
        else if (StarW != std::string_view::npos)
        {
            // Gives the last star one more character and retries. With "aab" and "*ab", the star
            // first takes nothing and 'b' fails against the second 'a'; it then takes one 'a', and
            // "ab" matches.
            W = StarW + 1;
            N = ++StarN;
        }
        else
            return false;
    }
    // Stars left over can match nothing, so "a" fits "a**"; any other leftover means Name was too
    // short.
    while (W < Wildcard.size() && Wildcard[W] == '*')
        ++W;
    return W == Wildcard.size();
}
