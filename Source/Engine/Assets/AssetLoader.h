#pragma once
// FAssetLoader: object paths resolved to assets, each loaded once and kept for the process.
//
// A path (see FAssetPaths for its forms) resolves, in this order, to:
//   1. a parent material registered in code under its package path (FMaterialRegistry) -> UMaterial;
//   2. a mesh registered in code, the engine's basic shapes included (FMeshRegistry) -> UStaticMesh,
//      each slot's default material being BasicShapeMaterial for the basic shapes and the
//      engine's default material otherwise;
//   3. for "/Game/MorvekDemo/..." paths, a file under a content root: a picture -> UTexture2D
//      (sRGB, wrapped, with a full mip chain), a sound -> USoundWave.
// A loaded asset lives inside a UPackage named after its package path, so its GetPathName() is
// its object path. Map packages registered with RegisterMapPackage exist (DoesAssetExist) but
// load nothing: a map's content is built in code.
// A path that resolves to nothing loads null and logs one warning per path (none when quiet).
// Game thread only.

#include "Assets/AssetData.h"
#include "Core/CoreTypes.h"
#include "Object/WeakObjectPtr.h"

#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class UClass;
class UObject;

class FAssetLoader
{
public:
    static FAssetLoader& Get();

    // The asset at Path, loaded on first request; null when Path names none.
    UObject* LoadAsset(std::string_view Path, bool bWarnIfMissing = true);
    // The asset at Path when it has been loaded already, else null (never loads).
    [[nodiscard]] UObject* FindLoadedAsset(std::string_view Path) const;

    // Whether Path names an asset (or a registered map), without loading it.
    [[nodiscard]] bool DoesAssetExist(std::string_view Path) const;
    // The class Path would load as, without loading it; null when it names nothing loadable.
    [[nodiscard]] UClass* GetAssetClass(std::string_view Path) const;
    // The class a content file loads as, by its extension; null for a file that is no asset.
    [[nodiscard]] static UClass* GetClassOfContentFile(std::string_view Filename);

    // Every asset loaded so far, sorted by object path without regard to case.
    void GetLoadedAssets(std::vector<FAssetData>& OutAssets) const;

    void RegisterMapPackage(std::string_view PackageName);

    // Starts a new use period (a map load); every later load or find of an asset marks it used.
    void BeginUsePeriod();
    // Destroys the pictures, figures and sounds loaded from files that nothing asked for since
    // BeginUsePeriod (their packages with them); the next request loads them again. A sound still
    // playing (its samples held by a voice) and an asset marked KeepLoaded stay. A mesh its builder
    // makes again (FMeshRegistry::RegisterBuilder) goes as a picture does. Any other code mesh stays,
    // but the picture its material wears goes with the period that last asked for the mesh: the
    // next request for the mesh loads the picture again and puts it back on. Returns how many
    // were released.
    int32 ReleaseUnusedFileAssets();
    // Caches of pictures made outside the loader release with it: each hook frees what was not
    // asked for in the current use period (GetUsePeriod) and returns how many it freed.
    using FReleaseHook = std::function<int32(uint32 CurrentPeriod)>;
    void AddReleaseHook(FReleaseHook Hook) { ReleaseHooks.push_back(std::move(Hook)); }
    [[nodiscard]] uint32 GetUsePeriod() const { return UsePeriod; }
    // Keeps the loaded asset at Path through every release (a preloaded sound the game wants at
    // hand in any scene); false when Path is not loaded.
    bool KeepLoaded(std::string_view Path);

    // Logs the warning of a failed load of Path once; true when it was logged now.
    bool WarnOnce(std::string_view Path, const char* Reason);

private:
    struct FLoaded
    {
        FString ObjectPath;
        TWeakObjectPtr<UObject> Object;
        uint32 LastUsePeriod = 0;
        bool bKeep = false;
        std::vector<FString> Uses;   // keys of what it loaded as it was made: used whenever it is
        FString Picture;             // a code mesh's: the picture its own material instance wears
    };
    uint32 UsePeriod = 0;
    mutable std::unordered_map<FString, FLoaded> Loaded;   // by FAssetPaths::MakeKey; finds mark use
    std::unordered_set<FString> Warned;
    std::unordered_set<FString> MapPackages;
    std::vector<FReleaseHook> ReleaseHooks;

    // Assets being made, innermost last, with the keys each has loaded so far.
    std::vector<std::pair<FString, std::vector<FString>>> Making;

    UObject* CreateAsset(const FString& ObjectPath);
    void MarkUsed(FLoaded& Entry) const;
    void RedressMesh(UObject& Object, const FLoaded& Entry);
    [[nodiscard]] bool ShouldRelease(const UObject& Object, const FLoaded& Entry) const;
};
