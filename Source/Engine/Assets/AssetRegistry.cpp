/*
 * Answers which assets a folder holds and which class stands behind an object path. A listing
 * gathers materials, basic shapes and content files, in that order, into one map keyed by the
 * lower-case object path. The first entry under a key stays, so that order, and the order of the
 * content roots, decides which source wins. The map is local to the call and its entries are moved
 * out to the caller at the end, so no listing is kept between calls. A lookup of one path skips
 * the map and asks the asset loader.
 */
#include "Assets/AssetRegistry.h"

#include "Assets/AssetLoader.h"
#include "Assets/AssetPaths.h"
#include "Assets/Material.h"
#include "Assets/SoundWave.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "Assets/AssetsLog.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Object/Class.h"
#include "Render/BasicShapes.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"

#include <algorithm>
#include <map>

namespace
{
// Collected by key so a package found twice (two roots, two extensions) is listed once.
using FFound = std::map<FString, FAssetData>;

// The "/" added for the recursive test keeps sibling folders apart: with Folder "/Game/A", a
// package in "/Game/A/B" matches but one in "/Game/AB" does not.
bool InFolder(std::string_view PackageName, const FString& Folder, bool bRecursive)
{
    const FString PackageFolder = FAssetPaths::GetPackageFolder(PackageName);
    return Str::EqualsIgnoreCase(PackageFolder, Folder) ||
           (bRecursive && Str::StartsWith(PackageFolder, Folder + "/", true));
}

void AddFile(FFound& Found, const FString& Folder, const FString& File)
{
    UClass* Class = FAssetLoader::GetClassOfContentFile(File);
    if (!Class)
        return;
    const FString Name = FPaths::GetBaseFilename(File);
    if (FAssetPaths::NormalizeAssetPath(Folder + "/" + Name).empty())
        return;   // a file whose name cannot be a package name
    // Built on the folder as the caller spelled it and the file's own name: "/Game/A" and B.png
    // give "/Game/A/B.B".
    const FString ObjectPath = Folder + "/" + Name + "." + Name;
    Found.try_emplace(FAssetPaths::MakeKey(ObjectPath), ObjectPath, Class);
}

void ListDirectory(FFound& Found, const FString& Folder, const FString& Dir, bool bRecursive)
{
    IFileManager::Get().IterateDirectory(Dir, [&](const FString& Path, bool bIsDirectory) {
        if (!bIsDirectory)
            AddFile(Found, Folder, Path);
        else if (bRecursive)
        {
            const FString Sub = Folder + "/" + FPaths::GetCleanFilename(Path);
            // A folder whose name is not valid in a path is skipped with everything below it,
            // since no object path could name its assets.
            if (!FAssetPaths::NormalizeFolderPath(Sub).empty())
                ListDirectory(Found, Sub, Path, true);
        }
        return true;
    });
}
}

IAssetRegistry& IAssetRegistry::Get()
{
    static IAssetRegistry Registry;
    return Registry;
}

bool IAssetRegistry::GetAssetsByPath(FName FolderName, std::vector<FAssetData>& OutAssets, bool bRecursive) const
{
    const FString Folder = FAssetPaths::NormalizeFolderPath(FolderName.ToString());
    if (Folder.empty())
    {
        UE_LOG(LogAssets, Warning, "GetAssetsByPath: '%s' is not a content folder", FolderName.ToString().c_str());
        return false;
    }
    FFound Found;
    FMaterialRegistry::Get().ForEach([&](const FMaterialDefinition& Definition) {
        const FString Package = Definition.Path.ToString();
        if (InFolder(Package, Folder, bRecursive))
            Found.try_emplace(FAssetPaths::MakeKey(Package + "." + Definition.GetName()),
                              Package + "." + Definition.GetName(), UMaterial::StaticClass());
    });
    for (std::string_view Shape : {BasicShapes::CubePath, BasicShapes::SpherePath, BasicShapes::CylinderPath,
                                   BasicShapes::ConePath, BasicShapes::PlanePath})
        if (InFolder(Shape, Folder, bRecursive))
        {
            const FString ObjectPath = FAssetPaths::NormalizeAssetPath(Shape);
            Found.try_emplace(FAssetPaths::MakeKey(ObjectPath), ObjectPath, UStaticMesh::StaticClass());
        }
    FString Relative;
    // A folder outside the mount never reaches the disk and lists only materials and shapes. A
    // well-formed folder that holds nothing still returns true.
    if (FAssetPaths::ToContentRelative(Folder, Relative))
        for (const FString& Root : FAssetPaths::GetContentRoots())
        {
            const FString Dir = FAssetPaths::FindContentDirectory(Root, Relative);
            if (!Dir.empty())
                ListDirectory(Found, Folder, Dir, bRecursive);
        }
    // The map iterates by key, which gives the caseless sort order. Entries go after whatever
    // OutAssets already holds.
    for (auto& [Key, Data] : Found)
        OutAssets.push_back(std::move(Data));
    return true;
}

void IAssetRegistry::ScanPathsSynchronous(const std::vector<FString>& /*Paths*/, bool /*bForceRescan*/) const
{
}

FAssetData IAssetRegistry::GetAssetByObjectPath(std::string_view ObjectPath) const
{
    const FString Normalized = FAssetPaths::NormalizeAssetPath(ObjectPath);
    UClass* Class = Normalized.empty() ? nullptr : FAssetLoader::Get().GetAssetClass(Normalized);
    return Class ? FAssetData(Normalized, Class) : FAssetData();
}
