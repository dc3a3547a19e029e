/*
 * Turns a path into one live asset: LoadAsset normalizes it, looks up its lower-case key in
 * Loaded, and on a miss has CreateAsset build it from the registries or a content file.
 * CreateAsset calls LoadAsset again for materials and pictures, and the Making stack records those
 * keys as the outer asset's Uses. Loads and finds stamp an entry and its Uses with the current
 * UsePeriod. For a cleanup, call BeginUsePeriod, ask for what is still needed, then call
 * ReleaseUnusedFileAssets. Loaded holds weak pointers, so an entry can outlast its object.
 */
#include "Assets/AssetLoader.h"

#include "Assets/AssetPaths.h"
#include "Anim/AnimSequence.h"
#include "Anim/FigureFile.h"
#include "Assets/AssetsLog.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/SkeletalMesh.h"
#include "Assets/Material.h"
#include "Assets/Package.h"
#include "Assets/SoundWave.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "Audio/SoundDecoder.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Image/ImageLoader.h"
#include "Object/Class.h"
#include "Render/BasicShapes.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr std::string_view BasicShapeMaterialPath = "/Engine/BasicShapes/BasicShapeMaterial";
constexpr std::string_view DefaultMaterialPath = "/Engine/EngineMaterials/DefaultMaterial";

// Ignores case because the package name still has the spelling of the request, apart from its root
// segment.
bool IsBasicShape(std::string_view PackageName)
{
    for (std::string_view Shape : {BasicShapes::CubePath, BasicShapes::SpherePath, BasicShapes::CylinderPath,
                                   BasicShapes::ConePath, BasicShapes::PlanePath})
        if (Str::EqualsIgnoreCase(PackageName, Shape))
            return true;
    return false;
}

UClass* ClassOfFile(std::string_view File)
{
    switch (FAssetPaths::GetContentFileType(File))
    {
    case EContentFileType::Texture: return UTexture2D::StaticClass();
    case EContentFileType::Sound: return USoundWave::StaticClass();
    case EContentFileType::SkeletalMesh: return USkeletalMesh::StaticClass();
    case EContentFileType::AnimSequence: return UAnimSequence::StaticClass();
    case EContentFileType::None: break;
    }
    return nullptr;
}
}

FAssetLoader& FAssetLoader::Get()
{
    static FAssetLoader Loader;
    return Loader;
}

UObject* FAssetLoader::LoadAsset(std::string_view Path, bool bWarnIfMissing)
{
    const FString ObjectPath = FAssetPaths::NormalizeAssetPath(Path);
    if (ObjectPath.empty())
    {
        if (bWarnIfMissing)
            WarnOnce(Path, "not a valid object path");
        return nullptr;
    }
    const FString Key = FAssetPaths::MakeKey(ObjectPath);
    // Recorded before the cache lookup, so an asset that was already loaded still counts as used
    // by the one being made. A key whose load then fails stays in the list; MarkUsed and the
    // release pass look each key up and pass over one that Loaded lacks.
    if (!Making.empty())
        Making.back().second.push_back(Key);
    if (auto It = Loaded.find(Key); It != Loaded.end())
    {
        if (UObject* Object = It->second.Object.Get())
        {
            MarkUsed(It->second);
            RedressMesh(*Object, It->second);
            return Object;
        }
        Loaded.erase(It);   // destroyed by someone: load it again
    }
    Making.emplace_back(Key, std::vector<FString>());
    UObject* Asset = CreateAsset(ObjectPath);
    // Nested loads push and pop in pairs, so back() is this asset's own record again. The pop
    // comes before the failure return, or later loads would be booked to an asset that is no
    // longer being made.
    std::vector<FString> Uses = std::move(Making.back().second);
    Making.pop_back();
    if (!Asset)
    {
        if (bWarnIfMissing)
            WarnOnce(ObjectPath, "no such asset");
        return nullptr;
    }
    // Filled only when slot 0 wears a dynamic instance, which CreateAsset makes when the mesh's
    // own material and its picture have both loaded. Otherwise RedressMesh has nothing to put
    // back.
    FString Picture;
    if (const auto* Mesh = Cast<UStaticMesh>(Asset))
        if (const std::shared_ptr<const FMeshData> Data = FMeshRegistry::Get().Find(FAssetPaths::GetPackageName(ObjectPath));
            Data && !Data->TexturePath.empty() && Cast<UMaterialInstanceDynamic>(Mesh->GetMaterial(0)))
            Picture = Data->TexturePath;
    Loaded[Key] = FLoaded{ObjectPath, Asset, UsePeriod, false, std::move(Uses), std::move(Picture)};
    return Asset;
}

// Puts back a picture that a release took while its mesh stayed. The mesh still has its material
// instance, so only the texture parameter is set again, under the name CreateAsset used. If the
// picture is still loaded, the find marks it used and the call ends. LoadAsset may insert into
// Loaded here; Entry stays valid because an unordered_map does not move its elements when it
// grows.
void FAssetLoader::RedressMesh(UObject& Object, const FLoaded& Entry)
{
    if (Entry.Picture.empty() || FindLoadedAsset(Entry.Picture))
        return;
    auto* Mesh = Cast<UStaticMesh>(&Object);
    auto* Instance = Mesh ? Cast<UMaterialInstanceDynamic>(Mesh->GetMaterial(0)) : nullptr;
    if (auto* Picture = Instance ? Cast<UTexture>(LoadAsset(Entry.Picture)) : nullptr)
        Instance->SetTextureParameterValue("BaseTexture", Picture);
}

void FAssetLoader::MarkUsed(FLoaded& Entry) const
{
    if (Entry.LastUsePeriod == UsePeriod)
        return;
    // Stamped before the Uses are followed, so an asset reached twice, or through a circle of
    // uses, is walked once a period and the recursion ends.
    Entry.LastUsePeriod = UsePeriod;
    // What the asset holds from its making (a mesh's material and picture) is used with it.
    for (const FString& Use : Entry.Uses)
        if (const auto It = Loaded.find(Use); It != Loaded.end())
            MarkUsed(It->second);
}

UObject* FAssetLoader::FindLoadedAsset(std::string_view Path) const
{
    const FString ObjectPath = FAssetPaths::NormalizeAssetPath(Path);
    if (ObjectPath.empty())
        return nullptr;
    const auto It = Loaded.find(FAssetPaths::MakeKey(ObjectPath));
    if (It == Loaded.end())
        return nullptr;
    // A query counts as a use, so DoesAssetExist and GetAssetClass can also carry a loaded asset
    // through the next release. This is why Loaded is mutable.
    MarkUsed(It->second);
    return It->second.Object.Get();
}

void FAssetLoader::BeginUsePeriod()
{
    // No entry is touched: going from 4 to 5 makes every entry stamped 4 out of date until it is
    // asked for again.
    ++UsePeriod;
}

int32 FAssetLoader::ReleaseUnusedFileAssets()
{
    // What a staying asset was made with stays with it, but for the picture of a code mesh no
    // longer asked for: no world shows the mesh, and asking for it again puts a picture back on.
    std::unordered_set<FString> Held;
    // Pointers to the keys are enough, because Loaded is neither added to nor erased from until
    // the walk below has ended.
    std::vector<const FString*> Pending;
    for (const auto& [Key, Entry] : Loaded)
        if (const UObject* Object = Entry.Object.Get(); Object && !ShouldRelease(*Object, Entry))
        {
            // The key of the one use not to hold. Take a code mesh last used in period 3 that
            // stays in period 4: its material is held, its picture is not. Had the mesh been asked
            // for in period 4, both would be held. Uses are stored as MakeKey forms, so the
            // picture's path must be converted the same way before the comparison.
            const FString Undressed = Entry.Picture.empty() || Entry.LastUsePeriod == UsePeriod
                                          ? FString()
                                          : FAssetPaths::MakeKey(FAssetPaths::NormalizeAssetPath(Entry.Picture));
            for (const FString& Use : Entry.Uses)
                if (Use != Undressed)
                    Pending.push_back(&Use);
        }
    while (!Pending.empty())
    {
        const FString& Use = *Pending.back();
        Pending.pop_back();
        // insert reports false for a key already held, so a shared material is walked once and a
        // circle of uses ends.
        if (!Held.insert(Use).second)
            continue;
        if (const auto It = Loaded.find(Use); It != Loaded.end())
            for (const FString& Inner : It->second.Uses)
                Pending.push_back(&Inner);
    }
    int32 Released = 0;
    for (auto It = Loaded.begin(); It != Loaded.end();)
    {
        UObject* Object = It->second.Object.Get();
        // Both tests are needed: Held spares an out-of-date asset that a staying one was made
        // with, and ShouldRelease spares assets that nothing uses but that must stay anyway.
        if (Object && !Held.contains(It->first) && ShouldRelease(*Object, It->second))
        {
            (Object->GetOuter() ? Object->GetOuter() : Object)->MarkAsGarbage();
            ++Released;
            Object = nullptr;
        }
        // Also reached by entries whose object was destroyed elsewhere; they are erased but not
        // counted.
        if (!Object)
        {
            It = Loaded.erase(It);
            continue;
        }
        ++It;
    }
    // The hooks get the same period number the loader judged by, and what they free is added to
    // the returned total.
    for (const FReleaseHook& Hook : ReleaseHooks)
        Released += Hook(UsePeriod);
    return Released;
}

bool FAssetLoader::ShouldRelease(const UObject& Object, const FLoaded& Entry) const
{
    if (Entry.LastUsePeriod == UsePeriod || Entry.bKeep)
        return false;
    // Only what a file holds in memory, and meshes their builder makes again when next asked
    // for; materials and other meshes built in code stay (callers keep them for the process).
    if (Object.IsA<UTexture2D>() || Object.IsA<USkeletalMesh>())
        return true;
    // A code mesh may go only if its builder can make it again, which the registry knows by
    // package name.
    if (Object.IsA<UStaticMesh>())
        return FMeshRegistry::Get().IsBuiltOnDemand(FAssetPaths::GetPackageName(Entry.ObjectPath));
    // A sound that plays on across the travel keeps its wave, so a component that holds it can
    // still start it again.
    const auto* Sound = Cast<const USoundWave>(&Object);
    // The cast gives null for whatever is not a sound, such as a material or an animation, and
    // those stay.
    return Sound && !Sound->IsSoundDataShared();
}

bool FAssetLoader::KeepLoaded(std::string_view Path)
{
    const FString ObjectPath = FAssetPaths::NormalizeAssetPath(Path);
    // An invalid path is sent to end(), so one test below covers a bad path and an asset that was
    // not loaded.
    const auto It = ObjectPath.empty() ? Loaded.end() : Loaded.find(FAssetPaths::MakeKey(ObjectPath));
    if (It == Loaded.end() || !It->second.Object.IsValid())
        return false;
    // The flag lives in the entry and goes with it: if the object is destroyed and loaded again,
    // the new entry starts without it and KeepLoaded must be called again.
    It->second.bKeep = true;
    return true;
}

bool FAssetLoader::DoesAssetExist(std::string_view Path) const
{
    const FString ObjectPath = FAssetPaths::NormalizeAssetPath(Path);
    if (ObjectPath.empty())
        return false;
    // Maps are looked up by package key first, since registering one adds nothing that
    // GetAssetClass would find.
    return MapPackages.contains(FAssetPaths::MakeKey(FAssetPaths::GetPackageName(ObjectPath))) ||
           GetAssetClass(ObjectPath) != nullptr;
}

UClass* FAssetLoader::GetAssetClass(std::string_view Path) const
{
    const FString ObjectPath = FAssetPaths::NormalizeAssetPath(Path);
    if (ObjectPath.empty())
        return nullptr;
    if (UObject* Object = FindLoadedAsset(ObjectPath))
        return Object->GetClass();
    // The order must match CreateAsset, or the class reported could differ from the one loaded: a
    // registered material hides a mesh or file of the same path. For files only the extension
    // counts, so a damaged picture still reports a class although its load fails.
    const FString Package = FAssetPaths::GetPackageName(ObjectPath);
    if (FMaterialRegistry::Get().Find(Package))
        return UMaterial::StaticClass();
    if (FMeshRegistry::Get().Find(Package))
        return UStaticMesh::StaticClass();
    const FString File = FAssetPaths::FindPackageFile(Package);
    return File.empty() ? nullptr : ClassOfFile(File);
}

UClass* FAssetLoader::GetClassOfContentFile(std::string_view Filename)
{
    return ClassOfFile(Filename);
}

void FAssetLoader::GetLoadedAssets(std::vector<FAssetData>& OutAssets) const
{
    std::vector<std::pair<FString, const FLoaded*>> Sorted;
    for (const auto& [Key, Entry] : Loaded)
        if (Entry.Object.IsValid())
            Sorted.emplace_back(Key, &Entry);
    // Loaded has no order of its own. Sorting by the lower-case key rather than ObjectPath is what
    // makes the order ignore case.
    std::sort(Sorted.begin(), Sorted.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    OutAssets.clear();
    for (const auto& [Key, Entry] : Sorted)
        OutAssets.emplace_back(Entry->ObjectPath, Entry->Object.Get()->GetClass());
}

void FAssetLoader::RegisterMapPackage(std::string_view PackageName)
{
    // Normalizing adds an object name, which GetPackageName takes off again: "/game/Maps/Arena"
    // becomes "/Game/Maps/Arena.Arena" and is stored as "/game/maps/arena", the form
    // DoesAssetExist looks up.
    const FString ObjectPath = FAssetPaths::NormalizeAssetPath(PackageName);
    if (ObjectPath.empty())
    {
        UE_LOG(LogAssets, Warning, "RegisterMapPackage: '%s' is not a valid package path", FString(PackageName).c_str());
        return;
    }
    MapPackages.insert(FAssetPaths::MakeKey(FAssetPaths::GetPackageName(ObjectPath)));
}

bool FAssetLoader::WarnOnce(std::string_view Path, const char* Reason)
{
    // Paths that differ only in case share one warning. Entries are never removed, so a path that
    // fails again after a later success stays quiet.
    if (!Warned.insert(FAssetPaths::MakeKey(Path)).second)
        return false;
    UE_LOG(LogAssets, Warning, "Failed to load '%s': %s", FString(Path).c_str(), Reason);
    return true;
}

UObject* FAssetLoader::CreateAsset(const FString& ObjectPath)
{
    const FString PackageName = FAssetPaths::GetPackageName(ObjectPath);
    // Assets built in code keep the spelling they were registered with (names are interned on
    // first use, so the request's spelling is not made into a name before that).
    auto MakePackage = [&PackageName](FName Registered = FName()) {
        return NewObject<UPackage>(nullptr, nullptr, Registered.IsNone() ? FName(PackageName) : Registered, RF_Standalone);
    };
    auto ShortName = [&ObjectPath](FName Registered = FName()) {
        return FName(FAssetPaths::GetAssetName(Registered.IsNone() ? ObjectPath : Registered.ToString()));
    };

    // The registries are asked before the disk, so an asset registered in code wins over a content
    // file at the same path.
    if (const FMaterialDefinition* Definition = FMaterialRegistry::Get().Find(PackageName))
    {
        UMaterial* Material = NewObject<UMaterial>(MakePackage(Definition->Path), ShortName(Definition->Path));
        Material->SetDefinition(Definition);
        return Material;
    }
    if (std::shared_ptr<const FMeshData> Mesh = FMeshRegistry::Get().Find(PackageName))
    {
        const FName Registered = Mesh->Name;
        UStaticMesh* StaticMesh = NewObject<UStaticMesh>(MakePackage(Registered), ShortName(Registered));
        // Loaded even when the mesh names its own material, as the fallback if that one fails. It
        // is recorded in the mesh's Uses either way.
        auto* Default = Cast<UMaterialInterface>(
            LoadAsset(IsBasicShape(PackageName) ? BasicShapeMaterialPath : DefaultMaterialPath));
        // A mesh's own material, when it names one that loads; its picture on an instance.
        if (auto* Own = Mesh->MaterialPath.empty() ? nullptr : Cast<UMaterialInterface>(LoadAsset(Mesh->MaterialPath)))
        {
            Default = Own;
            if (auto* Picture = Mesh->TexturePath.empty() ? nullptr : Cast<UTexture>(LoadAsset(Mesh->TexturePath)))
            {
                // The picture is set on an instance made for this mesh. Setting it on Own would
                // change a material that other meshes get from the loader too.
                UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Own, StaticMesh, FName("MeshMaterial"));
                Instance->SetTextureParameterValue("BaseTexture", Picture);
                Default = Instance;
            }
        }
        std::vector<FStaticMaterial> Materials(Mesh->SlotNames.size());
        for (FStaticMaterial& Slot : Materials)
            Slot.MaterialInterface = Default;
        // Mesh is given away here, so its name, paths and slot count have to be read before this
        // line.
        StaticMesh->SetMesh(std::move(Mesh), std::move(Materials));
        return StaticMesh;
    }
    const FString File = FAssetPaths::FindPackageFile(PackageName);
    if (File.empty())
        return nullptr;
    switch (FAssetPaths::GetContentFileType(File))
    {
    case EContentFileType::Texture:
    {
        UPackage* Package = MakePackage();
        UTexture2D* Texture = NewObject<UTexture2D>(Package, ShortName());
        // The package and texture exist before the file is read, so a failure has to discard the
        // package. The other file types read first and create objects only after success, which
        // leaves them nothing to undo.
        if (!Texture->InitFromFile(File, true))
        {
            Package->MarkAsGarbage();
            return nullptr;
        }
        return Texture;
    }
    case EContentFileType::Sound:
    {
        auto Data = std::make_shared<FSoundData>();
        if (!FSoundDecoder::LoadFromFile(File, *Data))
            return nullptr;
        USoundWave* Sound = NewObject<USoundWave>(MakePackage(), ShortName());
        Sound->SetSoundData(std::move(Data));
        return Sound;
    }
    case EContentFileType::SkeletalMesh:
    {
        FigureFile::FSkeletalMeshFile Figure;
        if (!FigureFile::ReadSkeletalMesh(File, Figure))
            return nullptr;
        USkeletalMesh* Mesh = NewObject<USkeletalMesh>(MakePackage(), ShortName());
        // The figure's material: its parent with the figure's texture as "BaseColorTexture".
        std::vector<FStaticMaterial> Materials(Figure.Mesh.SlotNames.size());
        // Without a material path the default is asked for at once. A path that fails to load, or
        // names something other than a material, gets the default in the second step; if that is
        // null too, the slots stay null.
        auto* Parent = Cast<UMaterialInterface>(LoadAsset(Figure.MaterialPath.empty() ? DefaultMaterialPath : Figure.MaterialPath));
        if (!Parent)
            Parent = Cast<UMaterialInterface>(LoadAsset(DefaultMaterialPath));
        UMaterialInterface* Material = Parent;
        if (Parent && !Figure.TexturePath.empty())
        {
            UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Parent, Mesh, FName("FigureMaterial"));
            Instance->SetTextureParameterValue("BaseColorTexture", Cast<UTexture>(LoadAsset(Figure.TexturePath)));
            Material = Instance;
        }
        for (FStaticMaterial& Slot : Materials)
            Slot.MaterialInterface = Material;
        // Moves the mesh out of Figure, so the slot count above had to be taken first. The name is
        // set while the data is still private to this call.
        auto MeshData = std::make_shared<FMeshData>(std::move(Figure.Mesh));
        MeshData->Name = FName(ObjectPath);
        Mesh->SetMesh(std::move(Figure.Skeleton), std::move(MeshData), std::move(Materials));
        return Mesh;
    }
    case EContentFileType::AnimSequence:
    {
        float Length = 0.0f;
        std::vector<FBoneAnimTrack> Tracks;
        if (!FigureFile::ReadAnimation(File, Length, Tracks))
            return nullptr;
        UAnimSequence* Anim = NewObject<UAnimSequence>(MakePackage(), ShortName());
        Anim->SetTracks(Length, std::move(Tracks));
        return Anim;
    }
    case EContentFileType::None: break;
    }
    return nullptr;
}
