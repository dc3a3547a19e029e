// UGameplayStatics: save games by slot.
#include "Framework/GameplayStatics.h"

#include "Core/DateTime.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Framework/FrameworkLog.h"
#include "Framework/SaveGame.h"
#include "Json/Json.h"
#include "Json/JsonObjectConverter.h"
#include "Object/Class.h"

#include <filesystem>

namespace
{
// File layout: { "SaveGameClass": "UMorvekSaveGame", "UserIndex": 0, "Properties": { ... } }
constexpr const char* ClassKey = "SaveGameClass";
// Written by SaveGameToSlot; the load calls here do not read it back, so a slot loads the same for
// every UserIndex.
constexpr const char* UserIndexKey = "UserIndex";
constexpr const char* PropertiesKey = "Properties";

// "Slot1" and "v1.2" pass. An empty name, "a/b" and "a\b" are refused, and so is "v1..2", because
// two dots in a row are rejected anywhere in the name.
bool IsSafeSlotName(const FString& SlotName)
{
    return !SlotName.empty() && SlotName.find_first_of("/\\") == FString::npos && SlotName.find("..") == FString::npos;
}
}

// Every slot call gets its path here, so the name check cannot be skipped. An empty path is the
// sign of refusal, and callers must test for it before touching the disk.
FString UGameplayStatics::GetSaveGamePath(const FString& SlotName)
{
    if (!IsSafeSlotName(SlotName))
    {
        UE_LOG(LogFramework, Warning, "Save slot name \"%s\" refused", SlotName.c_str());
        return FString();
    }
    return FPaths::Combine(FPaths::ProjectSavedDir(), "SaveGames", SlotName + ".sav");
}

USaveGame* UGameplayStatics::CreateSaveGameObject(UClass* SaveGameClass)
{
    // An abstract class is refused too, since no object of it can be made.
    if (!SaveGameClass || !SaveGameClass->IsChildOf(USaveGame::StaticClass()) || SaveGameClass->IsAbstract())
    {
        UE_LOG(LogFramework, Warning, "CreateSaveGameObject: %s is not a save game class",
               SaveGameClass ? SaveGameClass->GetCppName().c_str() : "null");
        return nullptr;
    }
    return NewObject<USaveGame>(nullptr, SaveGameClass);
}

bool UGameplayStatics::SaveGameToSlot(USaveGame* SaveGameObject, const FString& SlotName, int32 UserIndex)
{
    if (!IsValid(SaveGameObject))
        return false;
    const FString Path = GetSaveGamePath(SlotName);
    if (Path.empty())
        return false;
    FJsonValue Properties = FJsonObjectConverter::UObjectToJsonObject(SaveGameObject);
    // Puts back the members that loading found in the file but not in the class. If the file held
    // "Gold" and the class has no such property, "Gold" is written out again; a name the object
    // does have keeps the object's current value.
    if (SaveGameObject->UnknownProperties.is_object())
        for (auto It = SaveGameObject->UnknownProperties.begin(); It != SaveGameObject->UnknownProperties.end(); ++It)
            if (!Properties.contains(It.key()))
                Properties[It.key()] = It.value();
    FJsonValue Root = FJsonValue::object();
    // Loading looks the class up by this exact name, so renaming a save class makes its existing
    // files Unreadable.
    Root[ClassKey] = SaveGameObject->GetClass()->GetCppName();
    Root[UserIndexKey] = UserIndex;
    Root[PropertiesKey] = std::move(Properties);
    if (!FFileHelper::SaveStringToFile(FJson::Write(Root, true), Path))
    {
        UE_LOG(LogFramework, Warning, "Could not write save slot %s", Path.c_str());
        return false;
    }
    return true;
}

// The status follows the progress: Missing until a file is seen, Unreadable from then on, and
// Loaded only at the end. Each early return therefore already carries the right answer.
FSaveGameLoad UGameplayStatics::LoadGameFromSlotChecked(const FString& SlotName, int32 UserIndex, UClass* ExpectedClass)
{
    (void)UserIndex;
    FSaveGameLoad Result;
    const FString Path = GetSaveGamePath(SlotName);
    // symlink_status does not follow links, so a link to a vanished target counts as present and
    // is reported as Unreadable, not Missing.
    if (Path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(Path)))
        return Result;
    Result.Status = ESaveGameLoadStatus::Unreadable;
    FString Text;
    FJsonValue Root;
    if (!FFileHelper::LoadFileToString(Text, Path) || !FJson::Parse(Text, Root, Path.c_str()) || !Root.is_object())
    {
        UE_LOG(LogFramework, Warning, "Save slot %s is unreadable", Path.c_str());
        return Result;
    }
    FString ClassName;
    const FJsonValue* Properties = FJson::TryGetObject(Root, PropertiesKey);
    UClass* Class = FJson::TryGetString(Root, ClassKey, ClassName) ? UClass::FindClass(ClassName) : nullptr;
    // The null tests come first because the class is dereferenced after them.
    if (!Class || !Properties || !Class->IsChildOf(USaveGame::StaticClass()) || Class->IsAbstract())
    {
        UE_LOG(LogFramework, Warning, "Save slot %s names no known save game class", Path.c_str());
        return Result;
    }
    // A null ExpectedClass accepts any concrete save game class, which is how LoadGameFromSlot
    // calls this.
    if (ExpectedClass && !Class->IsChildOf(ExpectedClass))
    {
        UE_LOG(LogFramework, Warning, "Save slot %s holds a %s, not a %s", Path.c_str(), Class->GetCppName().c_str(),
               ExpectedClass->GetCppName().c_str());
        return Result;
    }
    USaveGame* SaveGame = NewObject<USaveGame>(nullptr, Class);
    if (!SaveGame)
        return Result;
    FJsonObjectConverter::JsonObjectToUObjectByMember(*Properties, SaveGame, Result.WrongMembers);
    for (const FString& Member : Result.WrongMembers)
        UE_LOG(LogFramework, Warning, "Save slot %s: member \"%s\" has the wrong type and keeps its default", Path.c_str(),
               Member.c_str());
    // Kept on the object so that the next SaveGameToSlot can write them back instead of losing
    // them.
    SaveGame->UnknownProperties = FJsonObjectConverter::UnknownMembers(*Properties, SaveGame);
    Result.SaveGame = SaveGame;
    Result.Status = ESaveGameLoadStatus::Loaded;
    return Result;
}

// The all-or-nothing form of the checked load: one member of the wrong type turns the whole result
// into null.
USaveGame* UGameplayStatics::LoadGameFromSlot(const FString& SlotName, int32 UserIndex)
{
    FSaveGameLoad Load = LoadGameFromSlotChecked(SlotName, UserIndex, nullptr);
    if (Load.SaveGame && !Load.WrongMembers.empty())
    {
        // The partly read object is not handed out, so it is marked for collection here.
        Load.SaveGame->MarkAsGarbage();
        return nullptr;
    }
    return Load.SaveGame;
}

FString UGameplayStatics::MoveSaveGameAside(const FString& SlotName, int32 UserIndex)
{
    (void)UserIndex;
    const FString Path = GetSaveGamePath(SlotName);
    if (Path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(Path)))
        return FString();
    // The time stamp counts whole seconds, so two moves of one slot within a second would get the
    // same name; the loop below resolves that.
    const FString Stem = FPaths::Combine(FPaths::GetPath(Path), SlotName + ".unreadable-" + FDateTime::UtcNow().ToString("%Y%m%d-%H%M%S"));
    for (int32 Attempt = 1; Attempt <= 1000; ++Attempt)
    {
        // Attempt 1 tries the bare stem, attempt 2 adds "-2", attempt 3 "-3", up to 1000.
        const FString Aside = Attempt == 1 ? Stem + ".sav" : Printf("%s-%d.sav", Stem.c_str(), Attempt);
        // The destination comes first and the source second. Refusing to replace is what makes a
        // taken name show up as a failure, so no separate check beforehand is needed.
        if (IFileManager::Get().MoveNoReplace(Aside, Path))
            return Aside;
        if (!std::filesystem::exists(std::filesystem::symlink_status(Aside)))
            break;   // the rename failed for another reason than a name already taken
    }
    UE_LOG(LogFramework, Warning, "Could not move save slot %s aside", Path.c_str());
    return FString();
}

bool UGameplayStatics::DoesSaveGameExist(const FString& SlotName, int32 UserIndex)
{
    (void)UserIndex;
    const FString Path = GetSaveGamePath(SlotName);
    return !Path.empty() && FPaths::FileExists(Path);
}

bool UGameplayStatics::DeleteGameInSlot(const FString& SlotName, int32 UserIndex)
{
    (void)UserIndex;
    const FString Path = GetSaveGamePath(SlotName);
    // False covers a refused name, a slot with no file and a failed delete alike.
    return !Path.empty() && FPaths::FileExists(Path) && IFileManager::Get().Delete(Path);
}
