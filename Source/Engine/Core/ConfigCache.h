#pragma once
// The game's ini files by name: FConfigCache::Get().GetInt("MorvekAudio", "VoiceOption", Out,
// "GameUserSettings"). The file "Name" is ProjectSavedDir/Config/Name.ini, read on first use
// (a missing file reads as empty) and written back by Flush. Names compare without regard to
// case; the spelling of the first request fixes the file name. Game thread only.

#include "Core/ConfigFile.h"
#include "Core/CoreTypes.h"

#include <map>
#include <string_view>

class FConfigCache
{
public:
    [[nodiscard]] static FConfigCache& Get();

    // The file, loaded on first request; never null.
    [[nodiscard]] FConfigFile& Find(std::string_view Name);
    [[nodiscard]] static FString GetFilePath(std::string_view Name);
    // Moves every ini file into ProjectSavedDir/Config/<SubFolder>/ (empty: back to Config/),
    // for runs that must neither read nor write the player's settings. Files already cached are
    // forgotten unwritten, so nothing changed before the move reaches either place.
    void SetSubFolder(std::string_view SubFolder);
    [[nodiscard]] static const FString& GetSubFolder();

    bool GetString(std::string_view Section, std::string_view Key, FString& Out, std::string_view FileName);
    bool GetInt(std::string_view Section, std::string_view Key, int32& Out, std::string_view FileName);
    bool GetBool(std::string_view Section, std::string_view Key, bool& Out, std::string_view FileName);
    void SetString(std::string_view Section, std::string_view Key, std::string_view Value, std::string_view FileName);
    void SetInt(std::string_view Section, std::string_view Key, int32 Value, std::string_view FileName);

    // Writes the changed files (only FileName when given). With bRemoveFromCache the files are
    // forgotten and read again on next use (tests, or after the Saved folder moved).
    bool Flush(bool bRemoveFromCache = false, std::string_view FileName = {});

private:
    struct FEntry
    {
        FString Path;   // fixed when first loaded
        FConfigFile File;
    };
    std::map<FString, FEntry> Files;   // key: lower-case name; nodes never move
};
