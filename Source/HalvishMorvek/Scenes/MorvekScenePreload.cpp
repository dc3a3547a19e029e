/*
 * Loads a scene's assets in the background from lists in a JSON file in the Data folder.
 * PreloadForScene picks a list, StartList turns it into unique paths, and a core ticker feeds
 * those through a limited number of requests at a time, keeping the finished handles until the
 * list is replaced or cleared. The "Always" list is started once and its handles are kept apart,
 * so a scene change does not drop them. The same ticker lowers a few render settings on its first
 * run.
 */
#include "Scenes/MorvekScenePreload.h"

#include "OverlayKit/MorvekOverlayImage.h"

#include "Assets/PackageName.h"
#include "Assets/StreamableHandle.h"
#include "Core/CommandLine.h"
#include "Core/ConsoleManager.h"
#include "Core/FileHelper.h"
#include "Core/Log.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Core/Ticker.h"

#include <functional>
#include <unordered_set>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekScenePreload);

namespace
{
constexpr std::string_view FileName = "scene_preload.json";
constexpr std::string_view AlwaysKey = "Always";
constexpr std::string_view GamePrefix = "/Game/";

// A variable at or above Threshold is set to NewValue and a lower one is left alone: with
// threshold 3 and new value 2, a setting of 4 becomes 2 while 1 stays 1.
struct FRenderCap
{
    const char* Variable;
    int32 Threshold;
    int32 NewValue;
};
// The settings software rendering cannot afford at their top levels.
constexpr FRenderCap RenderCaps[] = {
    {"r.AntiAliasingMethod", 4, 2},
    {"sg.GlobalIlluminationQuality", 3, 2},
    {"sg.ReflectionQuality", 3, 2},
};

bool HasSwitch(std::string_view Switch)
{
    return FParse::Param(FCommandLine::Get(), Switch);
}

bool ContainsIgnoreCase(const std::vector<FString>& Strings, std::string_view Wanted)
{
    for (const FString& S : Strings)
        if (Str::EqualsIgnoreCase(S, Wanted))
            return true;
    return false;
}

// Requests Path when its package exists; null otherwise or when the manager refuses it.
std::shared_ptr<FStreamableHandle> RequestIfExists(FStreamableManager& Manager, const FSoftObjectPath& Path)
{
    // Lists and scanned files may name assets that do not exist; those are passed over without a
    // request.
    if (!Path.IsValid() || !FPackageName::DoesPackageExist(Path.ToString()))
        return nullptr;
    return Manager.RequestAsyncLoad(Path);
}
}

// The trailing slash is needed because file names are appended to DataDir as they are.
UMorvekScenePreload::UMorvekScenePreload()
    : DataDir(FPaths::Combine(FPaths::ProjectContentDir(), "Data") + "/")
{
}

UMorvekScenePreload* UMorvekScenePreload::Get(const UObject* WorldContextObject)
{
    return WorldContextObject ? GetGameInstanceSubsystem<UMorvekScenePreload>(WorldContextObject) : nullptr;
}

void UMorvekScenePreload::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    TickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateUObject(this, &UMorvekScenePreload::TickPreload));
}

void UMorvekScenePreload::Deinitialize()
{
    // The ticker goes first, so that no later tick can start loads once the list is cleared.
    if (TickerHandle.IsValid())
    {
        FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
        TickerHandle.Reset();
    }
    ClearList();
    Super::Deinitialize();
}

// ---- Lists ----------------------------------------------------------------------------------------

void UMorvekScenePreload::PreloadAlways()
{
    if (bAlwaysStarted)
        return;
    // Set before the checks below, so a missing file or list is not tried again on every tick.
    bAlwaysStarted = true;
    if (HasSwitch("MorvekNoPreload"))
        return;

    std::vector<FString> During, Scan, Assets;
    // Only Assets is used here; "During" and "Scan" have no effect in the "Always" list.
    if (!ReadSceneLists(FName(AlwaysKey), During, Scan, Assets))
        return;
    for (const FString& Asset : Assets)
    {
        const FString Path = NormalizeAssetPath(Asset);
        if (Path.empty())
            continue;
        // These requests all start at once; MaxInFlight limits only the scene lists.
        if (std::shared_ptr<FStreamableHandle> Handle = RequestIfExists(StreamableManager, FSoftObjectPath(Path)))
            AlwaysHandles.push_back(std::move(Handle));
    }

    // Read again because ReadSceneLists does not hand out "Plates".
    const std::shared_ptr<FJsonValue> Root = ReadJsonFile(GetFilePath());
    const FJsonValue* Always = Root ? FJson::TryGetObject(*Root, AlwaysKey) : nullptr;
    if (!Always)
        return;
    std::vector<FString> Plates;
    ReadStringArray(*Always, "Plates", Plates);
    for (const FString& Plate : Plates)
    {
        if (!IsConfinedName(Plate))
            continue;
        // Into the shared cache for the run; the image itself is not needed.
        FMorvekOverlayImage::KeepLoaded(Plate);
    }
}

void UMorvekScenePreload::PreloadForScene(FName Scene)
{
    // MorvekPreloadRecord turns off only the scene lists; the "Always" list still loads.
    if (HasSwitch("MorvekNoPreload") || HasSwitch("MorvekPreloadRecord"))
        return;

    FName Chosen;
    const std::shared_ptr<FJsonValue> Root = ReadJsonFile(GetFilePath());
    if (Root && !Scene.IsNone())
    {
        const FString SceneText = Scene.ToString();
        for (auto It = Root->begin(); It != Root->end(); ++It)
        {
            if (!It->is_object() || Str::EqualsIgnoreCase(It.key(), AlwaysKey))
                continue;
            if (Str::EqualsIgnoreCase(It.key(), SceneText))
            {
                Chosen = FName(It.key());
                break;   // the scene's own list wins over every "During"
            }
            std::vector<FString> During;
            ReadStringArray(*It, "During", During);
            // "During" lets one list serve several scenes: if list "A" names scene "B" there and
            // "B" has no list of its own, entering "B" chooses "A", and StartList leaves it
            // running if it is already current.
            if (ContainsIgnoreCase(During, SceneText))
                Chosen = FName(It.key());   // the last such list in the file wins
        }
    }

    // A scene without a list, or no scene name, drops what the previous list loaded.
    if (Chosen.IsNone())
        ClearList();
    else
        StartList(Chosen);
}

void UMorvekScenePreload::StartList(FName List)
{
    // Asking for the current list again keeps its progress and its loaded handles.
    if (List.IsNone() || List == CurrentList)
        return;
    ClearList();

    std::vector<FString> During, Scan, Assets;
    // The old list is already gone here, so a failed read leaves no list current.
    if (!ReadSceneLists(List, During, Scan, Assets))
        return;
    // Scanned paths are appended after the listed ones, so the listed assets are requested first.
    for (const FString& Name : Scan)
        if (IsConfinedName(Name))
            ScanTextFile(DataDir + Name, Assets);

    std::unordered_set<FString> Seen;
    for (const FString& Asset : Assets)
    {
        const FString Path = NormalizeAssetPath(Asset);
        // Compared in lower case after normalizing: "/Game/Props/Rock" and "/Game/props/rock.Rock"
        // count as one asset, and the first spelling is kept.
        if (!Path.empty() && Seen.insert(Str::ToLower(Path)).second)
            ListPaths.emplace_back(Path);
    }
    // Set even when no path was left, so the same list is not read again on the next request.
    CurrentList = List;
    NextIndex = 0;
}

void UMorvekScenePreload::ClearList()
{
    // Requests still running are cancelled and finished ones released, so this list no longer
    // holds its assets. NextIndex must be reset together with ListPaths, which it indexes.
    for (const std::shared_ptr<FStreamableHandle>& Handle : InFlight)
        if (Handle)
            Handle->CancelHandle();
    for (const std::shared_ptr<FStreamableHandle>& Handle : LoadedHandles)
        if (Handle)
            Handle->ReleaseHandle();
    InFlight.clear();
    LoadedHandles.clear();
    ListPaths.clear();
    NextIndex = 0;
    CurrentList = FName();
}

// ---- Ticking --------------------------------------------------------------------------------------

bool UMorvekScenePreload::TickPreload(float)
{
    if (!bRenderCapped)
    {
        bRenderCapped = true;
        if (!HasSwitch("MorvekFullRender"))
            ApplyRenderCaps();
    }
    PreloadAlways();
    // Requests in flight must be pumped even after the last path was started, or their finished
    // handles would never move to LoadedHandles.
    if (NextIndex < int32(ListPaths.size()) || !InFlight.empty())
        PumpList();
    // True keeps the ticker registered; lists may be started at later scene changes.
    return true;
}

void UMorvekScenePreload::ApplyRenderCaps()
{
    for (const FRenderCap& Cap : RenderCaps)
    {
        IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Cap.Variable);
        if (Variable && Variable->GetInt() >= Cap.Threshold)
            Variable->Set(Cap.NewValue, ECVF_SetByCode);
    }
}

void UMorvekScenePreload::PumpList()
{
    // Runs backwards so that erasing an entry does not shift those still to be visited.
    for (int32 I = int32(InFlight.size()) - 1; I >= 0; --I)
    {
        const std::shared_ptr<FStreamableHandle> Handle = InFlight[size_t(I)];
        if (Handle && Handle->IsLoadingInProgress())
            continue;
        // Only completed loads are kept. A null handle, or one that stopped without completing, is
        // just erased and is not requested again.
        if (Handle && Handle->HasLoadCompleted())
            LoadedHandles.push_back(Handle);
        InFlight.erase(InFlight.begin() + I);
    }

    // Refills the free places: with a limit of 4 and 3 still loading, one more starts. A path
    // without a package takes no place, so the loop moves on to the next. With MaxInFlight at 0 or
    // below nothing is ever started.
    while (int32(InFlight.size()) < MaxInFlight && NextIndex < int32(ListPaths.size()))
    {
        const FSoftObjectPath& Path = ListPaths[size_t(NextIndex)];
        ++NextIndex;
        if (std::shared_ptr<FStreamableHandle> Handle = RequestIfExists(StreamableManager, Path))
            InFlight.push_back(std::move(Handle));
    }
}

// ---- File reading ---------------------------------------------------------------------------------

bool UMorvekScenePreload::ReadSceneLists(FName List, std::vector<FString>& OutDuring, std::vector<FString>& OutScan,
                                         std::vector<FString>& OutAssets) const
{
    const std::shared_ptr<FJsonValue> Root = ReadJsonFile(GetFilePath());
    const FJsonValue* Object = Root && !List.IsNone() ? FJson::TryGetObject(*Root, List.ToString()) : nullptr;
    if (!Object)
        return false;
    // Strings are appended to the outputs, which are not emptied first.
    ReadStringArray(*Object, "During", OutDuring);
    ReadStringArray(*Object, "Scan", OutScan);
    ReadStringArray(*Object, "Assets", OutAssets);
    return true;
}

std::shared_ptr<FJsonValue> UMorvekScenePreload::ReadJsonFile(const FString& Path)
{
    FString Text;
    // A missing or unreadable file gives null without a warning.
    if (!FPaths::FileExists(Path) || !FFileHelper::LoadFileToString(Text, Path))
        return nullptr;
    auto Root = std::make_shared<FJsonValue>();
    // Preset for text that parses but is no object, such as an array, where the parser has no
    // error to report.
    FString Why = "is not a JSON object";
    if (!FJson::TryParse(Text, *Root, Why) || !Root->is_object())
    {
        // The file is read at every scene change: the same broken text is said once.
        static std::size_t LastWarned = 0;
        // The hash covers the path and the text, so an edited file that is still broken is
        // reported again.
        const std::size_t Hash = std::hash<FString>()(Path + '\n' + Text);
        if (Hash != LastWarned)
            UE_LOG(LogMorvekScenePreload, Warning, "%s %s; nothing is preloaded", Path.c_str(), Why.c_str());
        LastWarned = Hash;
        return nullptr;
    }
    // A scene's list that is no object preloads nothing for that scene: said once for the same text.
    std::vector<FString> NotLists;
    for (auto It = Root->begin(); It != Root->end(); ++It)
        if (!It.value().is_object())
            NotLists.push_back("\"" + It.key() + "\"");
    static std::size_t LastListsWarned = 0;
    const std::size_t ListsHash = std::hash<FString>()(Path + '\n' + Text);
    if (!NotLists.empty() && ListsHash != LastListsWarned)
        UE_LOG(LogMorvekScenePreload, Warning, "%s: %d scene lists are not objects (%s); nothing is preloaded for them", Path.c_str(),
               int32(NotLists.size()), Str::Join(NotLists, ", ").c_str());
    LastListsWarned = ListsHash;
    return Root;
}

void UMorvekScenePreload::ReadStringArray(const FJsonValue& Object, std::string_view Key, std::vector<FString>& OutStrings)
{
    // A missing key or a value that is no array adds nothing, and elements that are not strings
    // are skipped.
    const FJsonValue* Array = FJson::TryGetArray(Object, Key);
    if (!Array)
        return;
    for (const FJsonValue& Element : *Array)
        if (Element.is_string())
            OutStrings.push_back(Element.get<FString>());
}

void UMorvekScenePreload::ScanTextFile(const FString& Path, std::vector<FString>& OutStrings)
{
    FString Text;
    if (!FPaths::FileExists(Path) || !FFileHelper::LoadFileToString(Text, Path))
        return;
    // With the quote included, only strings that begin with the prefix match, not ones that hold
    // it further in.
    const FString Opening = "\"" + FString(GamePrefix);
    size_t From = 0;
    for (;;)
    {
        const size_t Open = Text.find(Opening, From);
        if (Open == FString::npos)
            return;
        // Starts one past Open, or the opening quote itself would be found. From the text "Mesh":
        // "/Game/A/B.B" this takes /Game/A/B.B.
        const size_t Close = Text.find('"', Open + 1);
        if (Close == FString::npos)
            return;
        OutStrings.push_back(Text.substr(Open + 1, Close - Open - 1));
        From = Close + 1;
    }
}

// Brings a reference to the form package.asset: "/Game/Props/Rock" becomes
// "/Game/Props/Rock.Rock", while a name that already has a dot stays as it is. An unusable
// reference gives an empty string, which the callers skip.
FString UMorvekScenePreload::NormalizeAssetPath(std::string_view Reference)
{
    FString Path = Str::Trim(Reference);
    if (!Path.empty() && Path.back() == '\'')
        Path.pop_back();
    // A trailing slash means a folder, not an asset.
    if (!Str::StartsWith(Path, GamePrefix, true) || Path.back() == '/')
        return FString();
    // Spaces, wildcards, format marks and ellipses point to a pattern or prose, such as
    // "/Game/Props/Rock_%d", not to one asset.
    if (Path.find_first_of(" *%") != FString::npos || Path.find("...") != FString::npos)
        return FString();
    for (const FString& Segment : Str::Split(Path, "/"))
        if (Segment == "..")
            return FString();
    // The dot is looked for in the last segment only, so a dot in a folder name does not count as
    // an asset name.
    const FString AssetName = Path.substr(Path.rfind('/') + 1);
    if (AssetName.empty())
        return FString();
    if (AssetName.find('.') == FString::npos)
        Path += "." + AssetName;
    return Path;
}

// Refuses names that are blank, start with a slash or have a ".." part, since they are appended to
// a folder path. Backslashes count as slashes, so "..\x" is refused too, and so is "a/../b",
// although it would stay inside the folder.
bool UMorvekScenePreload::IsConfinedName(std::string_view Name)
{
    const FString Clean = Str::Replace(Name, "\\", "/");
    if (Str::Trim(Clean).empty() || Clean.front() == '/')
        return false;
    for (const FString& Part : Str::Split(Clean, "/"))
        if (Part == "..")
            return false;
    return true;
}

FString UMorvekScenePreload::GetFilePath() const
{
    return DataDir + FString(FileName);
}

MORVEK_IMPLEMENT_CLASS(UMorvekScenePreload, CLASS_None)
{
    MORVEK_PROPERTY(MaxInFlight);
    MORVEK_PROPERTY(BreakoutFadeOutSeconds);
}
