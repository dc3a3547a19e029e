// UGameplayStatics: save games by slot.
#include "Framework/GameplayStatics.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Framework/FrameworkLog.h"
#include "Framework/SaveGame.h"
#include "Json/Json.h"
#include "Json/JsonObjectConverter.h"
#include "Object/Class.h"

namespace
{
// File layout: { "SaveGameClass": "UMorvekSaveGame", "UserIndex": 0, "Properties": { ... } }
constexpr const char* ClassKey = "SaveGameClass";
constexpr const char* UserIndexKey = "UserIndex";
constexpr const char* PropertiesKey = "Properties";

bool IsSafeSlotName(const FString& SlotName)
{
    return !SlotName.empty() && SlotName.find_first_of("/\\") == FString::npos && SlotName.find("..") == FString::npos;
}
}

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
    FJsonValue Root = FJsonValue::object();
    Root[ClassKey] = SaveGameObject->GetClass()->GetCppName();
    Root[UserIndexKey] = UserIndex;
    Root[PropertiesKey] = FJsonObjectConverter::UObjectToJsonObject(SaveGameObject);
    if (!FFileHelper::SaveStringToFile(FJson::Write(Root, true), Path))
    {
        UE_LOG(LogFramework, Warning, "Could not write save slot %s", Path.c_str());
        return false;
    }
    return true;
}

USaveGame* UGameplayStatics::LoadGameFromSlot(const FString& SlotName, int32 UserIndex)
{
    (void)UserIndex;
    const FString Path = GetSaveGamePath(SlotName);
    if (Path.empty() || !FPaths::FileExists(Path))
        return nullptr;
    FString Text;
    FJsonValue Root;
    if (!FFileHelper::LoadFileToString(Text, Path) || !FJson::Parse(Text, Root, Path.c_str()) || !Root.is_object())
    {
        UE_LOG(LogFramework, Warning, "Save slot %s is unreadable", Path.c_str());
        return nullptr;
    }
    FString ClassName;
    const FJsonValue* Properties = FJson::TryGetObject(Root, PropertiesKey);
    UClass* Class = FJson::TryGetString(Root, ClassKey, ClassName) ? UClass::FindClass(ClassName) : nullptr;
    if (!Class || !Properties || !Class->IsChildOf(USaveGame::StaticClass()) || Class->IsAbstract())
    {
        UE_LOG(LogFramework, Warning, "Save slot %s names no known save game class", Path.c_str());
        return nullptr;
    }
    USaveGame* SaveGame = NewObject<USaveGame>(nullptr, Class);
    if (!SaveGame)
        return nullptr;
    if (!FJsonObjectConverter::JsonObjectToUObject(*Properties, SaveGame))
    {
        UE_LOG(LogFramework, Warning, "Save slot %s does not match %s", Path.c_str(), Class->GetCppName().c_str());
        SaveGame->MarkAsGarbage();
        return nullptr;
    }
    return SaveGame;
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
    return !Path.empty() && FPaths::FileExists(Path) && IFileManager::Get().Delete(Path);
}
