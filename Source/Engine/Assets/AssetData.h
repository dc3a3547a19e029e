#pragma once
// FAssetData: what the asset registry and the loaded-asset list report about one asset without
// the caller needing the object: its package, folder, name and class.

#include "Core/Name.h"

#include <string_view>

class UClass;
class UObject;
struct FSoftObjectPath;

struct FAssetData
{
    FName PackageName;   // "/Game/MorvekDemo/Audio/VoiceBase/vo_base_boss_wave_0"
    FName PackagePath;   // its folder: "/Game/MorvekDemo/Audio/VoiceBase"
    FName AssetName;     // "vo_base_boss_wave_0"
    FName AssetClass;    // the class name without its prefix: "SoundWave", "Texture2D", "Material"

    FAssetData() = default;
    // From a normalized object path and the asset's class.
    FAssetData(std::string_view ObjectPath, const UClass* Class);

    [[nodiscard]] bool IsValid() const { return !PackageName.IsNone(); }
    // "/Game/A/B.B"
    [[nodiscard]] FString GetObjectPathString() const;
    [[nodiscard]] FSoftObjectPath GetSoftObjectPath() const;
    [[nodiscard]] UClass* GetClass() const;
    // The asset, loaded if needed; null when it cannot be.
    [[nodiscard]] UObject* GetAsset() const;
};
