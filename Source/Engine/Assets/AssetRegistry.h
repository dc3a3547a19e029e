#pragma once
// IAssetRegistry: which assets a content folder holds, read from the content roots and the
// code registries without loading anything.
//   IAssetRegistry::Get().GetAssetsByPath(FName("/Game/MorvekDemo/Audio/VoiceBase"), Assets);
// Folder contents are read from disk at each call, so a scan is never stale and
// ScanPathsSynchronous has nothing left to do.

#include "Assets/AssetData.h"

#include <vector>

class IAssetRegistry
{
public:
    static IAssetRegistry& Get();

    // Appends the assets directly in Folder (with bRecursive, in every folder below it too):
    // files of the content roots under the project mount (pictures and sounds; a name found in
    // several roots once, from the first root), the materials registered in code and the basic
    // shapes. (Other meshes registered in code load by path but are not listed: the mesh
    // registry cannot be enumerated.)
    // Sorted by package name without regard to case. False when Folder is not a valid folder path.
    bool GetAssetsByPath(FName Folder, std::vector<FAssetData>& OutAssets, bool bRecursive = false) const;
    // Accepted for the callers' sake: listings always read the current folders.
    void ScanPathsSynchronous(const std::vector<FString>& Paths, bool bForceRescan = false) const;
    // The asset at an object path, without loading it; invalid when there is none.
    [[nodiscard]] FAssetData GetAssetByObjectPath(std::string_view ObjectPath) const;
};
