/*
 * Answers questions about package paths by forwarding each one: the existence check goes to the
 * asset loader singleton, and the three text conversions go to FAssetPaths, which is handed
 * nothing but the path.
 */
#include "Assets/PackageName.h"

#include "Assets/AssetLoader.h"
#include "Assets/AssetPaths.h"

bool FPackageName::DoesPackageExist(std::string_view LongPackageName)
{
    return FAssetLoader::Get().DoesAssetExist(LongPackageName);
}

FString FPackageName::GetShortName(std::string_view LongPackageName)
{
    return FAssetPaths::GetAssetName(LongPackageName);
}

FString FPackageName::ObjectPathToPackageName(std::string_view ObjectPath)
{
    return FAssetPaths::GetPackageName(ObjectPath);
}

FString FPackageName::GetLongPackagePath(std::string_view LongPackageName)
{
    return FAssetPaths::GetPackageFolder(LongPackageName);
}
