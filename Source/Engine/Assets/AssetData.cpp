/*
 * Splits an object path into names and joins them again on request, so a record can be kept
 * without holding the object; the class and the asset are looked up from those names when asked
 * for.
 */
#include "Assets/AssetData.h"

#include "Assets/AssetLoader.h"
#include "Assets/AssetPaths.h"
#include "Assets/SoftObjectPath.h"
#include "Object/Class.h"

FAssetData::FAssetData(std::string_view ObjectPath, const UClass* Class)
    : PackageName(FAssetPaths::GetPackageName(ObjectPath))
    , PackagePath(FAssetPaths::GetPackageFolder(ObjectPath))
    , AssetName(FAssetPaths::GetAssetName(ObjectPath))
    , AssetClass(Class ? FName(Class->GetName()) : FName())
{
}

FString FAssetData::GetObjectPathString() const
{
    // "/Game/A/B" and "B" give "/Game/A/B.B".
    return IsValid() ? PackageName.ToString() + "." + AssetName.ToString() : FString();
}

FSoftObjectPath FAssetData::GetSoftObjectPath() const
{
    return FSoftObjectPath(GetObjectPathString());
}

UClass* FAssetData::GetClass() const
{
    return AssetClass.IsNone() ? nullptr : UClass::FindClass(AssetClass.ToString());
}

UObject* FAssetData::GetAsset() const
{
    return IsValid() ? FAssetLoader::Get().LoadAsset(GetObjectPathString()) : nullptr;
}
