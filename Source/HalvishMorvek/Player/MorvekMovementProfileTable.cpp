#include "Player/MorvekMovementProfileTable.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Json/Json.h"

#include <set>

const FMorvekProfileValues* FMorvekMovementProfileTable::Find(FName Profile) const
{
    const auto It = Profiles.find(Profile);
    return It == Profiles.end() ? nullptr : &It->second;
}

bool FMorvekMovementProfileTable::ReadFromText(const FString& Text)
{
    FJsonValue Root;
    // No context: a broken file is silently kept out, as the movement rules want.
    if (!FJson::Parse(Text, Root) || !Root.is_object())
        return false;

    Profiles.clear();

    std::set<FString, FMorvekCaseInsensitiveLess> Scaled;
    if (const FJsonValue* Keys = FJson::TryGetArray(Root, "scaledKeys"))
        for (const FJsonValue& Key : *Keys)
            if (Key.is_string())
                Scaled.insert(Key.get<FString>());

    const FJsonValue* ProfileObjects = FJson::TryGetObject(Root, "profiles");
    if (!ProfileObjects)
        return true;
    for (auto It = ProfileObjects->begin(); It != ProfileObjects->end(); ++It)
    {
        if (!It.value().is_object())
            continue;
        const FString Unit = FJson::GetString(It.value(), "unit");
        const float Factor = Str::EqualsIgnoreCase(Unit, "px") ? 4.0f : 1.0f;
        FMorvekProfileValues& Values = Profiles[FName(It.key())];
        for (auto Member = It.value().begin(); Member != It.value().end(); ++Member)
        {
            if (!Member.value().is_number())
                continue;
            const float Scale = Scaled.count(Member.key()) ? Factor : 1.0f;
            Values[Member.key()] = float(Member.value().get<double>()) * Scale;
        }
    }
    return true;
}

void FMorvekMovementProfileTable::RefreshFromFile(const FString& Path)
{
    const FDateTime Stamp = IFileManager::Get().GetTimeStamp(Path);
    if (!IsEmpty() && Stamp == LastTimeStamp)
        return;
    LastTimeStamp = Stamp;
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, Path))
        return;
    ReadFromText(Text);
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
