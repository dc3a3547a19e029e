/*
 * Loads ini files on demand and keeps them in a map, so that getters and setters for the same name
 * work on one shared FConfigFile. Setters change memory only; Flush is what writes the dirty files
 * to disk. The path is fixed when an entry is made, which is why moving to another sub-folder has
 * to empty the map.
 */
#include "Core/ConfigCache.h"

#include "Core/Paths.h"
#include "Core/Strings.h"

FConfigCache& FConfigCache::Get()
{
    static FConfigCache Cache;
    return Cache;
}

namespace
{
FString& SubFolderStorage()
{
    static FString SubFolder;
    return SubFolder;
}
}

FString FConfigCache::GetFilePath(std::string_view Name)
{
    // With the sub-folder "Test", the name "Game" gives Config/Test/Game.ini under the saved
    // folder.
    const FString& Sub = SubFolderStorage();
    return FPaths::ProjectSavedDir() + "Config/" + (Sub.empty() ? FString() : Sub + "/") + FString(Name) + ".ini";
}

void FConfigCache::SetSubFolder(std::string_view SubFolder)
{
    SubFolderStorage() = FString(SubFolder);
    // Entries left here would still carry paths in the old folder and be written there. References
    // got from Find are invalid after this.
    Files.clear();
}

const FString& FConfigCache::GetSubFolder() { return SubFolderStorage(); }

FConfigFile& FConfigCache::Find(std::string_view Name)
{
    const FString Key = Str::ToLower(Name);
    auto It = Files.find(Key);
    if (It == Files.end())
    {
        It = Files.emplace(Key, FEntry{GetFilePath(Name), FConfigFile()}).first;
        // The result is not needed: a file that cannot be read stays cached as empty, and is not
        // tried again until its entry is dropped.
        It->second.File.Read(It->second.Path);
    }
    return It->second.File;
}

bool FConfigCache::GetString(std::string_view Section, std::string_view Key, FString& Out, std::string_view FileName)
{
    return Find(FileName).GetString(Section, Key, Out);
}

bool FConfigCache::GetInt(std::string_view Section, std::string_view Key, int32& Out, std::string_view FileName)
{
    return Find(FileName).GetInt(Section, Key, Out);
}

bool FConfigCache::GetBool(std::string_view Section, std::string_view Key, bool& Out, std::string_view FileName)
{
    return Find(FileName).GetBool(Section, Key, Out);
}

void FConfigCache::SetString(std::string_view Section, std::string_view Key, std::string_view Value, std::string_view FileName)
{
    Find(FileName).SetString(Section, Key, Value);
}

void FConfigCache::SetInt(std::string_view Section, std::string_view Key, int32 Value, std::string_view FileName)
{
    Find(FileName).SetInt(Section, Key, Value);
}

bool FConfigCache::Flush(bool bRemoveFromCache, std::string_view FileName)
{
    bool bOk = true;
    for (auto It = Files.begin(); It != Files.end();)
    {
        const bool bSelected = FileName.empty() || It->first == Str::ToLower(FileName);
        // Write stands before bOk so that one failed file does not stop the others from being
        // written. Clean files are skipped.
        if (bSelected && It->second.File.IsDirty())
            bOk = It->second.File.Write(It->second.Path) && bOk;
        // erase returns the next entry, so the iterator is advanced in just one of the two
        // branches.
        if (bSelected && bRemoveFromCache)
            It = Files.erase(It);
        else
            ++It;
    }
    return bOk;
}
