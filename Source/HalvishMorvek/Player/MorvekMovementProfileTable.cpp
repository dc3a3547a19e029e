/*
 * Turns the movement profile JSON into maps of floats and hands them out by profile name.
 * RefreshFromFile decides from the time stamp whether to load the text, ReadFromText rebuilds the
 * table from it, and Find returns a pointer into the result. Such a pointer holds only until the
 * next successful parse clears the table, so callers must copy what they want to keep.
 */
#include "Player/MorvekMovementProfileTable.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Log.h"
#include "Core/Paths.h"
#include "Json/DataFileRefusals.h"
#include "Json/Json.h"

#include <cmath>
#include <set>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekMovementProfiles);

const FMorvekProfileValues* FMorvekMovementProfileTable::Find(FName Profile) const
{
    const auto It = Profiles.find(Profile);
    return It == Profiles.end() ? nullptr : &It->second;
}

bool FMorvekMovementProfileTable::ReadFromText(const FString& Text, const FString& SourceName)
{
    FJsonValue Root;
    // A broken file is kept out (the table keeps what it had), and the log says so once.
    if (!FJson::Parse(Text, Root, SourceName.c_str()) || !Root.is_object())
    {
        UE_LOG(LogMorvekMovementProfiles, Warning, "%s is not a JSON object; the movement profiles stay as they were",
               SourceName.c_str());
        return false;
    }

    Profiles.clear();

    // Compares without regard to case, like the value maps, so a key is scaled however the two
    // places spell it.
    std::set<FString, FMorvekCaseInsensitiveLess> Scaled;
    if (const FJsonValue* Keys = FJson::TryGetArray(Root, "scaledKeys"))
        for (const FJsonValue& Key : *Keys)
            if (Key.is_string())
                Scaled.insert(Key.get<FString>());

    int32 Ignored = 0;
    FDataFileRefusals Refusals(SourceName);
    const FJsonValue* ProfileObjects = FJson::TryGetObject(Root, "profiles");
    if (!ProfileObjects)
    {
        if (FJson::Find(Root, "profiles"))
            UE_LOG(LogMorvekMovementProfiles, Warning, "%s: \"profiles\" is not an object; the table is empty", SourceName.c_str());
        return true;
    }
    for (auto It = ProfileObjects->begin(); It != ProfileObjects->end(); ++It)
    {
        if (!It.value().is_object())
            continue;
        const FString Unit = FJson::GetString(It.value(), "unit");
        const float Factor = Str::EqualsIgnoreCase(Unit, "px") ? 4.0f : 1.0f;
        // Makes the entry before any member is read, so a profile without usable numbers is still
        // found, only empty.
        FMorvekProfileValues& Values = Profiles[FName(It.key())];
        for (auto Member = It.value().begin(); Member != It.value().end(); ++Member)
        {
            if (!Member.value().is_number())
                continue;
            // In a "px" profile, a listed key written as 150 is stored as 600, while an unlisted
            // one, such as a time of 0.1, stays 0.1.
            const float Scale = Scaled.count(Member.key()) ? Factor : 1.0f;
            const double Value = Member.value().get<double>() * Scale;
            // Speeds, heights and times far past any movement: the value is left out of the profile.
            if (!(std::fabs(Value) <= 1.0e9))
            {
                ++Ignored;
                continue;
            }
            // Every member is a speed, an acceleration, a time, a share or a switch: none below 0.
            if (Value < 0.0)
            {
                Refusals.Note(It.key() + "." + Member.key(), Printf("%g", Value), "the code's value");
                continue;
            }
            Values[Member.key()] = float(Value);
        }
    }
    if (Ignored > 0)
        UE_LOG(LogMorvekMovementProfiles, Warning, "%s: %d values are not finite or beyond 1e9; those profiles use the code's values",
               SourceName.c_str(), Ignored);
    Refusals.Report(LogMorvekMovementProfiles, "the code's values stand in");
    return true;
}

void FMorvekMovementProfileTable::RefreshFromFile(const FString& Path)
{
    const FDateTime Stamp = IFileManager::Get().GetTimeStamp(Path);
    if (!IsEmpty() && Stamp == LastTimeStamp)
        return;
    // Noted before the load, so a file that fails to load or parse isn't tried again until it
    // changes, as long as the table holds something. An empty table tries on every call.
    LastTimeStamp = Stamp;
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, Path))
        return;
    ReadFromText(Text, Path);
}

FMorvekMovementProfileTable& FMorvekMovementProfileTable::Get()
{
    static FMorvekMovementProfileTable Table;
    return Table;
}

FString FMorvekMovementProfileTable::GetDefaultPath()
{
    return FPaths::Combine(FPaths::ProjectContentDir(), "Data/movement_profiles.json");
}
