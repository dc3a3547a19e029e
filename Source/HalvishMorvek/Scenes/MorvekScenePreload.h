#pragma once
// UMorvekScenePreload: keeps the assets a scene needs loaded before it asks for them. The lists
// live in Content/Data/scene_preload.json, one object per scene name (keys without regard to
// case) plus "Always":
//   "Assets": asset references ("/Game/..." package or object paths)
//   "Scan":   file names inside the data folder whose quoted "/Game/..." strings join the assets
//   "During": scenes that load this list when they have none of their own
//   "Plates": ("Always" only) overlay pictures under Content/UI put into the picture cache
// The "Always" list is requested once, at the first tick, and kept for the game instance's life.
// A scene's list is started by the world subsystem (UMorvekScenePreloadWorld) when a world
// begins play and is requested at most MaxInFlight loads at a time, so a long list spreads over
// frames; its completed loads are kept until another list replaces it or a world with no list
// begins. The first tick also lowers three costly render settings unless "MorvekFullRender".
//
// Names read from the file never reach outside their folder: a "Scan" name or a "Plates" name
// that is absolute or holds a ".." component is ignored like a missing file. Failures are
// silent: a missing or malformed file, a missing list or an unusable entry loads nothing; a
// package that does not exist is skipped; a failed or cancelled load is dropped. Game thread only.

#include "CoreMinimal.h"
#include "Assets/SoftObjectPath.h"
#include "Assets/StreamableManager.h"
#include "Core/Delegate.h"
#include "Framework/GameInstanceSubsystem.h"
#include "Json/Json.h"

#include <memory>
#include <string_view>
#include <vector>

class FStreamableHandle;

class UMorvekScenePreload : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekScenePreload, UGameInstanceSubsystem)
public:
    UMorvekScenePreload();

    // The subsystem of the object's game instance; null without one.
    [[nodiscard]] static UMorvekScenePreload* Get(const UObject* WorldContextObject);

    // Registers TickPreload on the core ticker (bound weakly; it runs every frame, between worlds
    // too). Deinitialize removes it and clears the scene list.
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // Once per game instance: requests every existing asset of the "Always" list and loads its
    // "Plates" pictures. Nothing under "MorvekNoPreload".
    void PreloadAlways();
    // Starts the list of Scene (its own, else the last list whose "During" names it) or, when
    // there is none, clears the current list. Nothing under "MorvekNoPreload" or
    // "MorvekPreloadRecord".
    void PreloadForScene(FName Scene);
    // Replaces the current list with List's normalised, de-duplicated entries (requested by later
    // ticks). None, or the list already current, changes nothing: a running list keeps its loads.
    void StartList(FName List);
    // Cancels the loads in flight, releases the completed ones and forgets the list.
    void ClearList();
    // Per frame: the render caps on the first call, PreloadAlways, then the scene list's polling
    // and next requests. Always stays registered.
    bool TickPreload(float DeltaSeconds);

    // Appends the strings of List's "During", "Scan" and "Assets" arrays (other elements are
    // skipped); false when the file or the list is missing.
    bool ReadSceneLists(FName List, std::vector<FString>& OutDuring, std::vector<FString>& OutScan,
                        std::vector<FString>& OutAssets) const;
    // The file's root when it is readable JSON holding an object; null otherwise.
    [[nodiscard]] static std::shared_ptr<FJsonValue> ReadJsonFile(const FString& Path);
    // Appends the string elements of Object's array Key (key matched without regard to case).
    static void ReadStringArray(const FJsonValue& Object, std::string_view Key, std::vector<FString>& OutStrings);
    // Appends every quoted string of the file's text that starts with "/Game/".
    static void ScanTextFile(const FString& Path, std::vector<FString>& OutStrings);
    // The object path an asset reference stands for ("/Game/A/B" -> "/Game/A/B.B"), or empty when
    // the reference is not a plain "/Game/" path: blanks, "*", "%", "...", a ".." component, a
    // trailing "/" or an empty asset name are refused. Blanks around it and one trailing "'" are
    // removed first.
    [[nodiscard]] static FString NormalizeAssetPath(std::string_view Reference);
    // Whether a file name read from the data file stays inside the folder it is looked up in:
    // not empty, not absolute and no ".." component ('\' counts as a separator).
    [[nodiscard]] static bool IsConfinedName(std::string_view Name);
    // DataDir + "scene_preload.json".
    [[nodiscard]] FString GetFilePath() const;

    // ---- Tunables (reflected) ----
    int32 MaxInFlight = 6;                 // loads of the scene list in flight at most
    float BreakoutFadeOutSeconds = 0.12f;  // the fade to black that leaves the breakout

    // ---- State ----
    // The folder of the list file and of the "Scan" files, ending in '/' (Content/Data/ by
    // default; tests point it elsewhere).
    FString DataDir;
    FStreamableManager StreamableManager;
    std::vector<std::shared_ptr<FStreamableHandle>> AlwaysHandles;   // kept for the game instance's life
    bool bAlwaysStarted = false;
    bool bRenderCapped = false;
    std::vector<FSoftObjectPath> ListPaths;   // the current list, in file order, without duplicates
    std::vector<std::shared_ptr<FStreamableHandle>> InFlight;
    std::vector<std::shared_ptr<FStreamableHandle>> LoadedHandles;   // keep the list's assets resident
    FDelegateHandle TickerHandle;
    FName CurrentList;
    int32 NextIndex = 0;   // the next entry of ListPaths to request
    // The flow's FadeOutSeconds before the breakout shortened it; -1 when nothing is saved.
    float SavedFadeOutSeconds = -1.0f;

private:
    void ApplyRenderCaps();
    void PumpList();
};
